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
        readonly property color cardShade: "#8C000000"      // under the pop-up card (black at 55 %)
        readonly property color card: "#FFFFFF"
        readonly property color cardLine: "#C8C8C8"
        readonly property color cardCancel: "#000000"
        readonly property color cardPictureBack: "#F2F2F2"
    }
    // ---- the contacts tab and the friend-request list (src/contacts) ----
    readonly property QtObject contacts: QtObject {
        readonly property color searchText: "#A8A8A8"
        readonly property color title: "#001227"           // header rows
        readonly property color headerLine: "#EBEBEB"
        readonly property color sectionTitle: "#676767"
        readonly property color sectionBackground: "#EFEFF4"   // section headers and the footer count
        readonly property color rowSelected: "#F1F2F7"
        readonly property color separator: "#E8EAEE"
        readonly property color online: "#076FFF"
        readonly property color offline: "#B2B2B2"
        readonly property color emptyText: "#666666"
        readonly property color emptyIcon: "#C7CBD3"
        readonly property color newFriend: "#FA9D3B"       // behind the header rows' pictures
        readonly property color groupChat: "#2DB84D"
        readonly property color requestBackground: "#F5F7FA"
        readonly property color requestSelected: "#E7E9EF"
        readonly property color requestTitle: "#35373B"
        readonly property color requestText: "#999B9F"
        readonly property color requestDate: "#BBBDC1"
        readonly property color requestEmpty: "#A5A7AB"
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
    // ---- the chat: the message list, its cells and media bubbles (src/chat/list) ----
    readonly property QtObject chatList: QtObject {
        readonly property color background: "#EDEDED"        // behind the message list
        readonly property color bubbleLightGray: "#E2E3E8"   // a media item's busy plate
        readonly property color spinner: "#7A7B80"
        readonly property color topLabel: "#A3A3A3"          // date headers and sender names
        readonly property color dateHeader: "#D6D6D6"        // the plate behind a date header
        readonly property color dateHeaderText: "#FFFFFF"
        readonly property color textOwn: "#FFFFFF"           // text in an own bubble
        readonly property color textOther: "#1F1F1F"
        readonly property color linkOwn: "#FFFFFF"
        readonly property color linkOther: "#45A1F8"          // 69, 161, 248
        readonly property color timeOwn: "#FFFFFF"
        readonly property color timeOther: "#A8A8A8"
        readonly property color timeMedia: "#FFFFFF"
        readonly property color timePlate: "#99000000"       // black at 60 % behind a media time
        readonly property color timeRedPacket: "#8E8E8E"
        readonly property color replyBar: "#51A6F8"
        readonly property color replyName: "#51A6F8"
        readonly property color replyText: "#515151"
        readonly property color noticeHeader: "#AAAAAA"      // a notice's date strip
        readonly property color noticeHeaderText: "#333333"
        readonly property color noticeText: "#FFFFFF"
        readonly property color noticeTime: "#B88A28"
        readonly property color fileIconOwn: "#FFFFFF"
        readonly property color fileIconOther: "#EFEFF4"
        readonly property color fileTextOwn: "#FFFFFF"
        readonly property color fileSizeOwn: "#F0F0F0"      // grey 240
        readonly property color fileTextOther: "#212121"    // grey 33
        readonly property color redPanel: "#D85940"
        readonly property color redKind: "#FFFFFF"
        readonly property color redKindText: "#808080"
        readonly property color redBlessing: "#FFFFFF"
        readonly property color pressed: "#14000000"        // over a pressed bubble
        readonly property color demoTitle: "#333333"
    }
    // ---- the user screens: information, remarks, friend requests, the finder (src/contacts/user) ----
    readonly property QtObject userInfo: QtObject {
        readonly property color background: "#EDEDED"
        readonly property color card: "#FFFFFF"
        readonly property color name: "#080808"
        readonly property color detail: "#787878"
        readonly property color title: "#0D0D0D"
        readonly property color value: "#797979"
        readonly property color line: "#ECECEC"
        readonly property color caption: "#747474"
        readonly property color field: "#F7F7F7"
        readonly property color fieldText: "#080808"
        readonly property color online: "#076FFF"
        readonly property color offline: "#B2B2B2"
        readonly property color destructive: "#FF0000"
        readonly property color switchOff: "#E5E5EA"
        readonly property color switchKnob: "#FFFFFF"
        readonly property color finderBackground: "#EDEDED"
        readonly property color searchHint: "#A8A8A8"
        readonly property color notFound: "#808080"
        readonly property color disabled: "#8CB7F9"         // the accent while a request runs
        readonly property color rowLine: "#E8EAEE"          // under a settings-style row
    }
    // ---- the chat: the input bar, the sticker and more panels, the reply bar ----
    readonly property QtObject input: QtObject {
        readonly property color bar: "#FFFFFF"
        readonly property color composer: "#FFFFFF"
        readonly property color composerBorder: "#CCCCCC"
        readonly property color composerText: "#000000"
        readonly property color holdDown: "#FFFFFF"
        readonly property color holdDownPressed: "#EEEEEE"
        readonly property color holdDownText: "#555555"
        readonly property color holdDownBorder: "#AAAAAA"
        readonly property color send: "#076FFF"
        readonly property color sendText: "#FFFFFF"
        readonly property color emojiPanel: "#E6E6E6"
        readonly property color emojiTabs: "#F2F2F2"
        readonly property color emojiTabSelected: "#FFFFFF"
        readonly property color emojiDelete: "#FFFFFF"
        readonly property color emojiName: "#808080"
        readonly property color builtInTab: "#000000"
        readonly property color moreTitle: "#7A7E81"
        readonly property color morePage: "#858E98"
        readonly property color morePageOther: "#BEC3C8"
        readonly property color moreIconBack: "#FFFFFF"
        readonly property color moreIconBorder: "#E0E0E0"
        readonly property color reply: "#FFFFFF"
        readonly property color replyLine: "#51A6F8"
        readonly property color replyName: "#51A6F8"
        readonly property color replyText: "#515151"
        readonly property color demoList: "#EBEBEB"
    }
    // ---- the groups list, the create-group picker and the join page (src/groups) ----
    readonly property QtObject groups: QtObject {
        readonly property color name: "#35373B"
        readonly property color creator: "#999B9F"
        readonly property color separator: "#E8EAEE"
        readonly property color rowSelected: "#F1F2F7"
        readonly property color emptyText: "#666666"
        readonly property color ownerBadge: "#FF9500"
        readonly property color pickerBackground: "#EDEDED"
        readonly property color line: "#D9D9D9"
        readonly property color sectionTitle: "#3C8DFD"
        readonly property color sectionBackground: "#F7F7F7"
        readonly property color placeholder: "#ABABAB"
        readonly property color panelLine: "#C8C8C8"
        readonly property color memberCount: "#AAAAAA"
    }
    // ---- the contact search, its result lists, the blacklist and the friend pickers (src/contacts) ----
    readonly property QtObject contactSearch: QtObject {
        readonly property color background: "#FBFBFB"       // the search screen
        readonly property color header: "#CCCCCC"           // the "群组/联系人" header
        readonly property color headerLine: "#EEEEEE"
        readonly property color separator: "#E8EAEE"
        readonly property color rowSelected: "#F1F2F7"
        readonly property color highlight: "#114AFD"        // the searched text in the result list
        readonly property color resultBackground: "#EDEDED" // the result list
        readonly property color recordText: "#A8A8A8"       // a hit's message line
        readonly property color sectionTitle: "#999999"
        readonly property color online: "#42C958"
        readonly property color offline: "#B2B2B2"
        readonly property color blacklistBackground: "#EDEDED"
        readonly property color line: "#E5E5E5"             // the blacklist rows' line
        readonly property color pickerLine: "#EBEBEB"
        readonly property color pickerHeader: "#676767"
        readonly property color selectAll: "#555555"
        readonly property color resultName: "#35373B"
        readonly property color resultContent: "#999B9F"
        readonly property color sexBadge: "#12B7F5"
        readonly property color cardLine: "#C8C8C8"
        readonly property color cancel: "#000000"
    }

    // ---- voice bubbles ----
    readonly property QtObject voiceBubble: QtObject {
        readonly property color durationOwn: "#F0F0F0"     // grey 240 on the own bubble
        readonly property color durationOther: "#4E94FF"   // RGB 78, 148, 255
        readonly property color progress: "#076FFF"        // RGB 7, 111, 255
    }

    // ---- the member lists, pickers and the all-members grid (src/groups/members) ----
    readonly property QtObject groupMembers: QtObject {
        readonly property color name: "#35373B"
        readonly property color idText: "#999B9F"
        readonly property color ownerBadge: "#F4C126"
        readonly property color ordinaryBadge: "#076FFF"    // RGB 7, 111, 255
        readonly property color myselfBadge: "#9A9CA0"
        readonly property color mutedBadge: "#D34E27"
        readonly property color adminBadge: "#FFCC00"       // the system yellow
        readonly property color rowSelected: "#F1F2F7"      // RGB 241, 242, 247
        readonly property color separator: "#E8EAEE"        // RGB 232, 234, 238
        readonly property color searchBand: "#EFEFF4"       // the grouped-table background
        readonly property color emptyText: "#666666"
        readonly property color tileBadge: "#F7CD0F"        // RGB 247, 205, 15
        readonly property color pickerBackground: "#EDEDED"
        readonly property color line: "#D9D9D9"
        readonly property color placeholder: "#ABABAB"
        readonly property color footerText: "#999999"
    }

    // ---- the member strip, the group name, nickname and notice editors, the notice view (src/groups) ----
    readonly property QtObject groupEdit: QtObject {
        readonly property color background: "#EDEDED"       // the editors' grey, RGB 237
        readonly property color field: "#FFFFFF"
        readonly property color fieldBorder: "#D8D8D8"      // the edit box's frame
        readonly property color note: "#9B9B9B"             // the limit notes, the counter
        readonly property color tipLine: "#ECEEF2"
        readonly property color footNote: "#919191"         // "本群建立者及管理员可编辑" and its lines
        readonly property color heading: "#0D0D0D"
        readonly property color line: "#ECECEC"             // RGB 236
        readonly property color editorName: "#161616"
        readonly property color editorTime: "#838383"
        readonly property color tileName: "#898989"
        readonly property color badge: "#F7CD0F"            // RGB 247, 205, 15
        readonly property color moreText: "#666666"
        readonly property color tileBorder: "#DDDDDD"
        readonly property color readOnlyText: "#666666"
    }

    // ---- the chat screen (src/chat/screen) ----
    readonly property QtObject chatScreen: QtObject {
        readonly property color background: "#EDEDED"       // RGB 237, behind the list
        readonly property color bottomBox: "#F5F5F5"        // RGB 245, the panels' box
        readonly property color unreadButton: "#076FFF"     // the unread-count button's plate
        readonly property color unreadText: "#FFFFFF"
        readonly property color unreadShadow: "#33000000"
        readonly property color noticeBar: "#FFF7E0"        // the strip above the list
        readonly property color noticeText: "#8A6D3B"
        readonly property color noticeLine: "#F0E2B8"
        readonly property color dateLabel: "#4D000000"      // black at alpha 0.3, the floating day label
        readonly property color dateLabelText: "#FFFFFF"
    }

    // ---- leaving and dissolving, the owner transfer and the mute list (src/groups/manage) ----
    readonly property QtObject groupManage: QtObject {
        readonly property color strip: "#EDEDED"            // between the footer's buttons, the bottom bar
        readonly property color exit: "#FF0000"             // "退出本群", "解散本群"
        readonly property color dialogTitle: "#111111"
        readonly property color dialogMessage: "#6D6D6B"
        readonly property color dialogLine: "#E8E5E8"
        readonly property color name: "#001227"
        readonly property color ownerBadge: "#F4C126"
        readonly property color meBadge: "#9A9CA0"
        readonly property color managerBadge: "#FFCC00"     // the system yellow
        readonly property color mutedMark: "#797979"
        readonly property color separator: "#EBEBEB"
    }

    // ---- the group information screen and its row cell (src/groups/info) ----
    readonly property QtObject groupInfo: QtObject {
        readonly property color background: "#EDEDED"       // the table and the gaps between sections
        readonly property color title: "#0D0D0D"
        readonly property color info: "#797979"
        readonly property color line: "#EEEEEE"
        readonly property color noticeTitle: "#767158"      // RGB 118, 113, 88
        readonly property color noticeText: "#2772EC"       // RGB 39, 114, 236
        readonly property color switchOn: "#076FFF"
        readonly property color switchOff: "#E5E5EA"
        readonly property color knobBorder: "#D1D1D6"
    }

    // ---- the group chat's notice line and mute cover (src/chat/group) ----
    readonly property QtObject groupChat: QtObject {
        readonly property color coverBorder: "#D3D3D3"
        readonly property color coverText: "#AAAAAA"
        readonly property color noticeBackground: "#F0F4FF"
        readonly property color noticeText: "#5C6B8A"
        readonly property color sendWaiting: "#C7C7CC"      // the send button counting down
        readonly property color sendWaitingText: "#FFFFFF"
    }

    // ---- the red-packet opening card (src/chat/redpacket) ----
    readonly property QtObject redPacketCard: QtObject {
        readonly property color dim: "#80000000"            // over the chat behind the card
        readonly property color card: "#E8453C"
        readonly property color top: "#F25A4E"
        readonly property color text: "#FFE2B1"
        readonly property color button: "#EBCD9A"
        readonly property color buttonBorder: "#D9B77E"
        readonly property color buttonText: "#3C3C3C"
    }
}
