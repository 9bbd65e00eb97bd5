pragma Singleton
import QtQuick

// The client's colours and metrics, by name: color: Theme.brand, height: Theme.rowHeight.
// Views hold no colour of their own (ThemeCheck in tests/ui fails on a colour literal in a view
// outside this file): a new colour gets a name here, in the group of the screens that use it.
QtObject {
    // ---- the palette ----
    readonly property color brand: "#076FFF"          // bars, main buttons, selected marks
    readonly property color brandPressed: Qt.darker(brand, 1.15)
    readonly property color link: "#4995FF"
    readonly property color systemBlue: "#007AFF"     // alert buttons
    readonly property color danger: "#FF3B30"         // destructive actions, drafts
    readonly property color badge: "#F74C31"          // unread counts
    readonly property color badgeMuted: "#C8C8C8"     // unread counts of a muted chat
    readonly property color success: "#2DB84D"
    readonly property color online: "#4CD964"
    readonly property color white: "#FFFFFF"
    readonly property color black: "#000000"

    readonly property color text: "#333333"
    readonly property color textStrong: "#001227"     // titles and names
    readonly property color textSecondary: "#999999"
    readonly property color textMuted: "#B4B4B4"      // placeholders, the chevron's text
    readonly property color textHint: "#707071"
    readonly property color textCaption: "#7F7F80"
    readonly property color textDisabled: "#A6A6A6"
    readonly property color chevron: "#C7C7CC"

    readonly property color separator: "#E6E6E6"
    readonly property color separatorLight: "#EEEEEE"
    readonly property color hairline: "#E0E0E0"

    readonly property color background: "#F5F7FA"         // plain screens
    readonly property color groupedBackground: "#F6F6F6"  // grouped tables (me, settings)
    readonly property color webBackground: "#EFEFF4"
    readonly property color fieldBackground: "#F2F2F2"
    readonly property color avatarPlaceholder: "#E6E8EB"
    readonly property color scrim: "#80000000"        // under pop-ups and sheets
    readonly property color scrimDark: "#B3000000"    // under the first-launch guide
    readonly property color hud: "#CC000000"          // toasts and HUD boxes

    // ---- metrics (points) ----
    readonly property int barHeight: 64               // status area and navigation bar
    readonly property int tabBarHeight: 49
    readonly property int rowHeight: 72               // conversation and contact rows
    readonly property int cellHeight: 50              // disclosure rows
    readonly property int separatorWidth: 1
    readonly property int avatarSide: 48
    readonly property int avatarRadius: 8
    readonly property int margin: 15
    readonly property int iconSize: 24

    // ---- the bars ----
    readonly property QtObject bar: QtObject {
        readonly property color background: "#076FFF"
        readonly property color title: "#FFFFFF"
    }
    readonly property QtObject tabBar: QtObject {
        readonly property color background: "#FAFAFA"
        readonly property color line: "#E6E6E6"
        readonly property color selected: "#076FFF"
        readonly property color normal: "#929292"
        readonly property color badge: "#FF0028"
    }

    // ---- the messages tab ----
    readonly property QtObject messages: QtObject {
        readonly property color pinnedRow: "#F7F7F7"
        readonly property color banner: "#FFF1EF"
        readonly property color bannerText: "#FF3720"
        readonly property color menu: "#4C4C4C"
        readonly property color menuLine: "#E8EAEE"
        readonly property color emptyText: "#A5A7A5"
        readonly property color searchBackground: "#F0F1F3"
        readonly property color mention: "#FEA356"
        readonly property color time: "#CCCCCC"
        readonly property color preview: "#A8A8A8"
        readonly property color swipeDelete: "#FB3D3A"
        readonly property color swipeMarkRead: "#FC9B27"
        readonly property color swipeMute: "#007AFF"
        readonly property color swipePin: "#C7C7CC"
        readonly property color badgeMutedChat: "#A5A5A5"
        readonly property color badgeMutedGroup: "#AAAAAA"
        readonly property color menuPressed: "#5A5A5A"
        readonly property color badge: "#F74C31"
        readonly property color entryPicture: "#3D8AF7"   // friend requests and notices without an avatar
    }

    // ---- the me pages ----
    readonly property QtObject me: QtObject {
        readonly property color header: "#DDE8F8"
        readonly property color boy: "#4A90E2"
        readonly property color girl: "#F36C9A"
        readonly property color name: "#080808"
        readonly property color detail: "#787878"
        readonly property color entry: "#0B0B0B"
        readonly property color mineBackground: "#EDEDED"
        readonly property color mineName: "#525252"
        readonly property color mineId: "#878787"
        readonly property color wallet: "#FA9D3B"
        readonly property color album: "#3D8AF7"
        readonly property color sticker: "#F5B400"
        readonly property color settings: "#6E7B8B"
    }

    // ---- the discover tab and web pages ----
    readonly property QtObject discover: QtObject {
        readonly property color background: "#F6F6F6"
        readonly property color rowPressed: "#EDEDED"
        readonly property color circle: "#3CB371"
        readonly property color capsule: "#F2FFFFFF"
        readonly property color capsuleBorder: "#DDDDDD"
        readonly property color closeBackground: "#E5E5E5"
    }
    readonly property QtObject web: QtObject {
        readonly property color progress: "#00FF00"
        readonly property color floatTarget: "#5A585A"
        readonly property color menuText: "#0D0D0D"
        readonly property color statusStrip: "#2772F5"
        readonly property color panel: "#D2D2D2"
        readonly property color panelText: "#424242"
        readonly property color pageProgress: "#4CD964"
        readonly property color pullText: "#929292"
    }

    // ---- the signed-out screens ----
    readonly property QtObject signIn: QtObject {
        readonly property color fieldBorder: "#B4B4B4"
        readonly property color codeLine: "#D9D9D9"
        readonly property color optionText: "#101010"
        readonly property color optionHint: "#9C9C9C"
        readonly property color areaLine: "#EBEBEB"
        readonly property color version: "#AAAAAA"
        readonly property color qrMark: "#1879FF"
        readonly property color qrWarning: "#FA3C3C"
        readonly property color qrCancel: "#475D8B"
        readonly property color optionWarning: "#FF0000"
        readonly property color optionLine: "#F2F2F2"
    }

    // ---- alerts and the guide ----
    readonly property QtObject alert: QtObject {
        readonly property color title: "#333333"
        readonly property color message: "#999999"
        readonly property color cancel: "#030303"
        readonly property color scrim: "#99CCCCCC"        // under the confirm alert
        readonly property color line: "#99CCCCCC"
        readonly property color box: "#FFFFFF"
        readonly property color button: "#33FFFFFF"
        readonly property color pressed: "#E6E6E6"
        readonly property color systemScrim: "#66000000"  // under the system alert
        readonly property color systemBox: "#F7F7F7"
        readonly property color systemLine: "#CCCCCC"
        readonly property color systemPressed: "#D9D9D9"
    }
    // ---- the shared kit (src/ui): HUDs, menus, sheets, rows ----
    readonly property QtObject kit: QtObject {
        readonly property color hudBox: "#BF4B4B4B"       // HUDs with a picture
        readonly property color hudText: "#FFFFFF"
        readonly property color scrollTop: "#73000000"
        readonly property color copyMenu: "#333333"
        readonly property color menu: "#4C4C4C"           // the anchored pop-up menu
        readonly property color menuPressed: "#5E5E5E"
        readonly property color menuText: "#FFFFFF"
        readonly property color menuLine: "#5A5A5A"
        readonly property color row: "#FFFFFF"            // disclosure and swipe rows
        readonly property color rowPressed: "#EDEDED"
        readonly property color sheet: "#F2F2F2"          // the action sheet's back and gap
        readonly property color sheetText: "#333333"
        readonly property color demoBackground: "#D8D8D8"
        readonly property color notice: "#5C6B8A"         // the marquee notice line
        readonly property color guideText: "#FFFFFF"
        readonly property color guideDisc: "#33FFFFFF"      // behind the guide pages' pictures
        readonly property color groupMark: "#FFFFFF"
    }
    // ---- the settings screens (src/profile) ----
    readonly property QtObject settings: QtObject {
        readonly property color background: "#EDEDED"     // privacy, notice and icon screens
        readonly property color title: "#0D0D0D"          // the settings list's titles
        readonly property color rowTitle: "#2B2B2B"       // privacy and add-me rows
        readonly property color switchOn: "#076FFF"
        readonly property color switchOff: "#E3E3E6"
        readonly property color knob: "#FFFFFF"
        readonly property color knobBorder: "#D1D1D6"
        readonly property color logoName: "#525252"
        readonly property color version: "#AAAAAA"
        readonly property color field: "#F7F7F7"
        readonly property color hint: "#B2B2B2"
        readonly property color rulerLine: "#C7C7CC"
        readonly property color dialogTitle: "#111111"
        readonly property color dialogText: "#6D6D6B"
        readonly property color dialogLine: "#E8E5E8"
        readonly property color languageText: "#333333"
        readonly property color languageBackground: "#F6F6F6"
    }
    readonly property var guideTints: ["#076FFF", "#2DB84D", "#F74C31", "#8E44AD"]
    // ---- the media tools: browser, player, camera, crop, document preview ----
    readonly property QtObject media: QtObject {
        readonly property color stage: "#000000"            // behind pictures and videos
        readonly property color text: "#FFFFFF"
        readonly property color dimText: "#9F9F9F"
        readonly property color remind: "#B3000000"         // the remind text's box
        readonly property color barTop: "#00000000"         // the player's bottom bar, top to bottom
        readonly property color barBottom: "#99000000"
        readonly property color trackDone: "#FFFFFF"
        readonly property color trackRest: "#80D3D3D3"
        readonly property color thumb: "#FFFFFF"
        readonly property color button: "#33FFFFFF"
        readonly property color shutter: "#FFFFFF"
        readonly property color recording: "#FF3B30"
        readonly property color cropShade: "#99000000"       // outside the crop box
        readonly property color cropLine: "#FFFFFF"
        readonly property color docIcon: "#4995FF"
        readonly property color docText: "#F5F7FA"          // the plain-text preview's page
    }
    // ---- the chat: the recording overlay and the full-screen voice recorder ----
    readonly property QtObject voice: QtObject {
        readonly property color hud: "#444444"               // the recording overlay
        readonly property color hudText: "#FFFFFF"
        readonly property color level: "#FFFFFF"             // the overlay's level bars
        readonly property color levelOff: "#66FFFFFF"
        readonly property color cancel: "#FF6B5E"            // the overlay's cancel picture
        readonly property color backdrop: "#B0000000"        // behind the full-screen recorder
        readonly property color ring: "#4CD964"
        readonly property color ringTrack: "#33FFFFFF"
        readonly property color sendButton: "#2DB84D"
        readonly property color sendButtonPressed: "#25993F"
        readonly property color text: "#FFFFFF"
        readonly property color timeShadow: "#DD0E0F0F"
        readonly property color cancelButton: "#F2F2F2"
        readonly property color cancelButtonPressed: "#D9D9D9"
        readonly property color cancelText: "#222222"
        readonly property color meterOn: "#FFFFFF"
        readonly property color meterOff: "#4DFFFFFF"
        readonly property color notice: "#FFFFFF"            // the microphone notice's card
        readonly property color noticeTint: "#FF3300"
        readonly property color noticeText: "#333333"
    }
}
