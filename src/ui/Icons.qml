pragma Singleton
import QtQuick

// The icons by the image names the screens use: each name maps to a glyph of the Material Icons
// font (Debian's fonts-material-design-icons-iconfont, by its ligature name) and the colour it is
// drawn in. A view shows one with Icon { name: "tab_msg" }; C++ hands image names to its views,
// never glyphs. A new picture is a new row here (IconTableTest checks every row's glyph exists in
// the font and every name the views and controllers use has a row).
QtObject {
    readonly property string family: "Material Icons"

    // name: [glyph, colour]
    readonly property var table: ({
        // the tab bar (selected tabs draw in Theme.tabBar.selected)
        "tab_msg": ["chat_bubble", Theme.tabBar.normal],
        "tab_friend": ["people", Theme.tabBar.normal],
        "tab_fx": ["explore", Theme.tabBar.normal],
        "tab_wd": ["person", Theme.tabBar.normal],
        // the navigation bar
        "nav_back": ["arrow_back_ios_new", Theme.bar.title],
        "nav_close": ["close", Theme.bar.title],
        "nav_add": ["add", Theme.bar.title],
        "nav_search": ["search", Theme.bar.title],
        "nav_more": ["more_horiz", Theme.bar.title],
        // rows
        "row_chevron": ["chevron_right", Theme.chevron],
        "row_mute": ["notifications_off", Theme.textMuted],
        "check_on": ["check_circle", Theme.brand],
        "check_off": ["radio_button_unchecked", Theme.textMuted],
        "check_mark": ["check", Theme.white],
        // fields
        "password_shown": ["visibility", Theme.textMuted],
        "password_hidden": ["visibility_off", Theme.textMuted],
        "field_search": ["search", Theme.textSecondary],
        "refresh": ["refresh", Theme.textSecondary],
        // states and pictures
        "no_network": ["error", Theme.messages.bannerText],
        "empty_chats": ["forum", Theme.textMuted],
        "qr_code": ["qr_code", Theme.textSecondary],
        "desktop": ["desktop_windows", Theme.signIn.qrMark],
        "certified": ["verified", Theme.brand],
        "sex_male": ["male", Theme.white],
        "sex_female": ["female", Theme.white]
    })

    function glyph(name) {
        const row = table[name]
        return row ? row[0] : ""
    }
    function colour(name) {
        const row = table[name]
        return row ? row[1] : Theme.text
    }
    function has(name) {
        return table[name] !== undefined
    }
}
