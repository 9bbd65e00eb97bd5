pragma Singleton
import QtQuick

// The client's colours and metrics, by name: color: Theme.brand, height: Theme.rowHeight.
// The colours are a small set of roles (brand, text, separator, canvas, ...); the groups of the
// screen areas below name what their screens need and refer to a role (switchOn: theme.brand),
// keeping a colour of their own only where no role is it. Views hold no colour of their own
// (ThemeCheck in tests/ui fails on a colour literal in a view outside this file, and on a group
// colour equal to a role's): a new colour is a role, or a name in the group of its screens.
QtObject {
    id: theme

    // ---- the colour roles: every colour of the client is one of these, or a shade of its own in a
    // group below (ThemeCheck fails on a group colour that equals a role's: refer to the role) ----
    readonly property color brand: "#076FFF"              // bars, main buttons, selected marks, switches on
    readonly property color link: "#4995FF"               // links and document icons
    readonly property color accent: "#51A6F8"             // reply bars and names
    readonly property color systemBlue: "#007AFF"         // alert buttons
    readonly property color danger: "#FF3B30"             // destructive actions, drafts, recording
    readonly property color destructive: "#FF0000"        // "delete" and "leave" texts
    readonly property color badge: "#F74C31"              // unread counts
    readonly property color badgeMuted: "#C8C8C8"         // unread counts of a muted chat
    readonly property color success: "#2DB84D"            // confirmations, the group-chat entry
    readonly property color online: "#4CD964"             // online marks, progress
    readonly property color warning: "#FA9D3B"            // orange marks (wallet, new friends)
    readonly property color gold: "#F4C126"               // owner badges
    readonly property color yellow: "#FFCC00"             // administrator badges (the system yellow)
    readonly property color white: "#FFFFFF"
    readonly property color black: "#000000"
    readonly property color menu: "#4C4C4C"               // the dark pop-up menus
    readonly property color textTitle: "#0D0D0D"          // row titles of the grouped screens
    readonly property color textStrong: "#001227"         // titles and names
    readonly property color text: "#333333"               // body text
    readonly property color textBody: "#555555"           // secondary body text
    readonly property color textDark: "#666666"           // empty-list texts
    readonly property color textHint: "#707071"
    readonly property color textDetail: "#787878"         // values and details at a row's right
    readonly property color textGray: "#888888"           // captions and notes
    readonly property color textSecondary: "#999999"
    readonly property color textLight: "#AAAAAA"          // times, counts, versions
    readonly property color textMuted: "#B4B4B4"          // placeholders, offline marks
    readonly property color chevron: "#C7C7CC"            // chevrons, borders of light controls
    readonly property color separator: "#E6E6E6"
    readonly property color separatorLight: "#EEEEEE"
    readonly property color line: "#E8EAEE"               // lines between list rows
    readonly property color frame: "#D9D9D9"              // frames, code lines, picker lines
    readonly property color background: "#F5F7FA"         // plain screens
    readonly property color canvas: "#EDEDED"             // behind grouped rows, the chat
    readonly property color groupedBackground: "#F6F6F6"  // grouped tables of the me and discover tabs
    readonly property color webBackground: "#EFEFF4"      // section headers, web pages
    readonly property color fieldBackground: "#F2F2F2"    // fields, sheets
    readonly property color avatarPlaceholder: "#E6E8EB"
    readonly property color scrim: "#80000000"            // under pop-ups and sheets
    readonly property color shade: "#99000000"            // under media bars and crop boxes
    readonly property color scrimDark: "#B3000000"        // under the first-launch guide
    readonly property color hud: "#CC000000"              // toasts and HUD boxes
    readonly property color glass: "#33FFFFFF"            // white at 20 % over dark pictures
    readonly property color brandPressed: Qt.darker(brand, 1.15)

    // ---- older names of roles ----
    readonly property color textCaption: textDetail
    readonly property color textDisabled: textLight
    readonly property color hairline: separator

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
        readonly property color background: theme.brand
        readonly property color title: theme.white
    }
    readonly property QtObject tabBar: QtObject {
        readonly property color background: theme.background
        readonly property color line: theme.separator
        readonly property color selected: theme.brand
        readonly property color normal: theme.textSecondary
        readonly property color badge: "#FF0028"
    }

    // ---- the messages tab ----
    readonly property QtObject messages: QtObject {
        readonly property color pinnedRow: theme.groupedBackground
        readonly property color banner: "#FFF1EF"
        readonly property color bannerText: "#FF3720"
        readonly property color menu: theme.menu
        readonly property color menuLine: theme.line
        readonly property color emptyText: theme.textLight
        readonly property color searchBackground: theme.webBackground
        readonly property color mention: "#FEA356"
        readonly property color time: theme.chevron
        readonly property color preview: theme.textLight
        readonly property color swipeDelete: "#FB3D3A"
        readonly property color swipeMarkRead: "#FC9B27"
        readonly property color swipeMute: theme.systemBlue
        readonly property color swipePin: theme.chevron
        readonly property color badgeMutedChat: theme.textLight
        readonly property color badgeMutedGroup: theme.textLight
        readonly property color menuPressed: theme.textBody
        readonly property color badge: theme.badge
        readonly property color entryPicture: "#3D8AF7"       // friend requests and notices without an avatar
    }

    // ---- the me pages ----
    readonly property QtObject moments: QtObject {
        readonly property color name: "#516590"
        readonly property color commentText: "#1D1D1D"
        readonly property color action: "#5488FF"
        readonly property color menu: "#606060"
        readonly property color menuLine: "#4B4D4E"
        readonly property color divider: "#80E0E0E0"
        readonly property color separator: "#ECECEC"
        readonly property color picturePlaceholder: theme.avatarPlaceholder
        readonly property color moreBackground: theme.groupedBackground
        readonly property color coverBackground: "#C9D6E3"
        readonly property color coverMark: "#E8EEF4"
        readonly property color panel: theme.separator
        readonly property color sheetCamera: "#101010"
        readonly property color sheetText: "#0F0F0F"
        readonly property color sheetHint: "#9C9C9C"
        readonly property color sheetLine: "#E8E8E8"
        readonly property color sheetBand: theme.groupedBackground
        readonly property color coverScreen: theme.canvas
        // One user's posts, the album, the post detail and the picture pager.
        readonly property color yearText: "#1A1A1A"
        readonly property color monthText: "#010101"
        readonly property color positionText: "#6E6E6E"
        readonly property color countText: "#7B7B7B"
        readonly property color userBar: theme.brand
        readonly property color userBarTitle: theme.groupedBackground
        readonly property color noData: theme.textSecondary
        readonly property color albumLink: "#506591"
        readonly property color detailName: "#526692"
        readonly property color detailTime: theme.textLight
        readonly property color pagerTop: "#0F0F0F"
        readonly property color pagerText: "#CCCCCC"
        readonly property color pagerBottom: "#171717"
        readonly property color pagerPanel: "#40000000"
        readonly property color pagerSheet: "#ECECEC"
        readonly property color pagerConfirm: "#114AFD"
        readonly property color sampleText: theme.online
        readonly property color sampleComments: theme.yellow
        readonly property color sampleComment: theme.danger
        readonly property color gridBackground: "#0F000000"  // the publish grid: black at 6 %
    }
    readonly property QtObject me: QtObject {
        readonly property color header: "#DDE8F8"
        readonly property color boy: "#4A90E2"
        readonly property color girl: "#F36C9A"
        readonly property color name: theme.textTitle
        readonly property color detail: theme.textDetail
        readonly property color entry: theme.textTitle
        readonly property color mineBackground: theme.canvas
        readonly property color mineName: theme.textBody
        readonly property color mineId: theme.textGray
        readonly property color wallet: theme.warning
        readonly property color album: "#3D8AF7"
        readonly property color sticker: "#F5B400"
        readonly property color settings: "#6E7B8B"
    }

    // ---- the discover tab and web pages ----
    readonly property QtObject discover: QtObject {
        readonly property color background: theme.groupedBackground
        readonly property color rowPressed: theme.canvas
        readonly property color circle: "#3CB371"
        readonly property color capsule: "#F2FFFFFF"
        readonly property color capsuleBorder: theme.frame
        readonly property color closeBackground: theme.separator
    }
    readonly property QtObject web: QtObject {
        readonly property color progress: "#00FF00"
        readonly property color floatTarget: "#5A585A"
        readonly property color menuText: theme.textTitle
        readonly property color statusStrip: "#2772F5"
        readonly property color panel: theme.frame
        readonly property color panelText: "#424242"
        readonly property color pageProgress: theme.online
        readonly property color pullText: theme.textSecondary
    }

    // ---- the signed-out screens ----
    readonly property QtObject signIn: QtObject {
        readonly property color fieldBorder: theme.textMuted
        readonly property color codeLine: theme.frame
        readonly property color optionText: theme.textTitle
        readonly property color optionHint: theme.textSecondary
        readonly property color areaLine: theme.canvas
        readonly property color version: theme.textLight
        readonly property color qrMark: "#1879FF"
        readonly property color qrWarning: "#FA3C3C"
        readonly property color qrCancel: "#475D8B"
        readonly property color optionWarning: theme.destructive
        readonly property color optionLine: theme.fieldBackground
    }

    // ---- alerts and the guide ----
    readonly property QtObject alert: QtObject {
        readonly property color title: theme.text
        readonly property color message: theme.textSecondary
        readonly property color cancel: "#030303"
        readonly property color scrim: "#99CCCCCC"            // under the confirm alert
        readonly property color line: "#99CCCCCC"
        readonly property color box: theme.white
        readonly property color button: theme.glass
        readonly property color pressed: theme.separator
        readonly property color systemScrim: "#66000000"      // under the system alert
        readonly property color systemBox: theme.groupedBackground
        readonly property color systemLine: theme.chevron
        readonly property color systemPressed: theme.frame
    }
    // ---- the shared kit (src/ui): HUDs, menus, sheets, rows ----
    readonly property QtObject kit: QtObject {
        readonly property color hudBox: "#BF4B4B4B"           // HUDs with a picture
        readonly property color hudText: theme.white
        readonly property color scrollTop: "#73000000"
        readonly property color copyMenu: theme.text
        readonly property color menu: theme.menu              // the anchored pop-up menu
        readonly property color menuPressed: theme.textDark
        readonly property color menuText: theme.white
        readonly property color menuLine: theme.textBody
        readonly property color row: theme.white              // disclosure and swipe rows
        readonly property color rowPressed: theme.canvas
        readonly property color sheet: theme.fieldBackground  // the action sheet's back and gap
        readonly property color sheetText: theme.text
        readonly property color demoBackground: theme.frame
        readonly property color notice: "#5C6B8A"             // the marquee notice line
        readonly property color guideText: theme.white
        readonly property color guideDisc: theme.glass        // behind the guide pages' pictures
        readonly property color groupMark: theme.white
        readonly property color cardShade: "#8C000000"        // under the pop-up card (black at 55 %)
        readonly property color card: theme.white
        readonly property color cardLine: theme.chevron
        readonly property color cardCancel: theme.black
        readonly property color cardPictureBack: theme.fieldBackground
        readonly property color switchOn: theme.brand         // the switch, its knob and border when off
        readonly property color switchOff: theme.separator
        readonly property color knob: theme.white
        readonly property color knobBorder: theme.frame
        readonly property color rowTitle: theme.text          // the row family's titles and values
        readonly property color rowValue: theme.textDetail
        readonly property color search: theme.white           // the search field and its placeholder
        readonly property color searchText: theme.black
        readonly property color searchPlaceholder: theme.textMuted
        readonly property color field: theme.fieldBackground  // the form field's box, caption and hint
        readonly property color fieldText: theme.textTitle
        readonly property color fieldCaption: theme.textHint
        readonly property color pickerRowPressed: theme.webBackground  // the picker rows and page
        readonly property color pickerLine: theme.canvas
        readonly property color pickerName: theme.textStrong
        readonly property color pickerPage: theme.canvas
        readonly property color pickerFooter: theme.textSecondary
    }
    // ---- the contacts tab and the friend-request list (src/contacts) ----
    readonly property QtObject contacts: QtObject {
        readonly property color searchText: theme.textLight
        readonly property color title: theme.textStrong       // header rows
        readonly property color headerLine: theme.canvas
        readonly property color sectionTitle: theme.textDark
        readonly property color sectionBackground: theme.webBackground  // section headers and the footer count
        readonly property color rowSelected: theme.webBackground
        readonly property color separator: theme.line
        readonly property color online: theme.brand
        readonly property color offline: theme.textMuted
        readonly property color emptyText: theme.textDark
        readonly property color emptyIcon: "#C7CBD3"
        readonly property color newFriend: theme.warning      // behind the header rows' pictures
        readonly property color groupChat: theme.success
        readonly property color requestBackground: theme.background
        readonly property color requestSelected: theme.line
        readonly property color requestTitle: theme.text
        readonly property color requestText: theme.textSecondary
        readonly property color requestDate: "#BBBDC1"
        readonly property color requestEmpty: theme.textLight
    }
    // ---- the settings screens (src/profile) ----
    readonly property QtObject settings: QtObject {
        readonly property color background: theme.canvas      // privacy, notice and icon screens
        readonly property color title: theme.textTitle        // the settings list's titles
        readonly property color rowTitle: theme.text          // privacy and add-me rows
        readonly property color switchOn: theme.brand
        readonly property color switchOff: theme.separator
        readonly property color knob: theme.white
        readonly property color knobBorder: theme.frame
        readonly property color logoName: theme.textBody
        readonly property color version: theme.textLight
        readonly property color field: theme.groupedBackground
        readonly property color hint: theme.textMuted
        readonly property color rulerLine: theme.chevron
        readonly property color dialogTitle: theme.textTitle
        readonly property color dialogText: theme.textHint
        readonly property color dialogLine: theme.separator
        readonly property color languageText: theme.text
        readonly property color languageBackground: theme.groupedBackground
    }
    readonly property var guideTints: [brand, success, badge, "#8E44AD"]
    // ---- the media tools: browser, player, camera, crop, document preview ----
    // the QR-code scanner and cards (src/media/qrcode)
    readonly property QtObject qrcode: QtObject {
        readonly property color stage: theme.black
        readonly property color mask: "#4D000000"             // black at 30 % over the camera picture
        readonly property color scanLine: theme.online
        readonly property color text: theme.white
        readonly property color screen: theme.groupedBackground
        readonly property color card: theme.white
        readonly property color name: theme.textStrong
        readonly property color descri: theme.textSecondary
        readonly property color invite: theme.text
        readonly property color codeEmpty: theme.groupedBackground
        readonly property color clear: "#00000000"
    }
    readonly property QtObject media: QtObject {
        readonly property color stage: theme.black            // behind pictures and videos
        readonly property color text: theme.white
        readonly property color dimText: theme.textSecondary
        readonly property color remind: theme.scrimDark       // the remind text's box
        readonly property color barTop: "#00000000"           // the player's bottom bar, top to bottom
        readonly property color barBottom: theme.shade
        readonly property color trackDone: theme.white
        readonly property color trackRest: "#80D3D3D3"
        readonly property color thumb: theme.white
        readonly property color button: theme.glass
        readonly property color shutter: theme.white
        readonly property color recording: theme.danger
        readonly property color cropShade: theme.shade        // outside the crop box
        readonly property color cropLine: theme.white
        readonly property color docIcon: theme.link
        readonly property color docText: theme.background     // the plain-text preview's page
    }
    // ---- the big-file viewer (src/media/bigfile) ----
    readonly property QtObject bigFile: QtObject {
        readonly property color background: theme.white
        readonly property color name: "#35373B"
        readonly property color size: "#4E94FF"
        readonly property color hint: "#979CA6"
        readonly property color progress: "#6ACD26"
        readonly property color track: "#D4D5D1"
        readonly property color open: "#42C958"              // RGB 66, 201, 88
        readonly property color pause: "#BF3532"             // RGB 191, 53, 50
        readonly property color download: "#19B4E4"          // RGB 25, 180, 228: download and resume
        readonly property color buttonText: theme.white
        readonly property color icon: theme.link
    }
    // ---- the location pickers: the position panel in place of a map (src/media/location) ----
    readonly property QtObject location: QtObject {
        readonly property color background: theme.white
        readonly property color ground: "#F1EFE9"             // the panel, a street map's paper
        readonly property color grid: "#DDD9CF"
        readonly property color mark: theme.brand
        readonly property color markRing: theme.white
        readonly property color accuracy: "#33076FFF"         // the brand at 20 %
        readonly property color readout: "#E6FFFFFF"          // behind the coordinates
        readonly property color readoutText: theme.text
        readonly property color waiting: theme.textSecondary
        readonly property color address: "#2B2B2B"            // RGB 43, 43, 43
        readonly property color send: theme.brand
        readonly property color sendText: theme.white
        readonly property color hiddenButton: theme.success
    }
    // ---- the chat: the recording overlay and the full-screen voice recorder ----
    readonly property QtObject voice: QtObject {
        readonly property color hud: theme.menu               // the recording overlay
        readonly property color hudText: theme.white
        readonly property color level: theme.white            // the overlay's level bars
        readonly property color levelOff: "#66FFFFFF"
        readonly property color cancel: "#FF6B5E"             // the overlay's cancel picture
        readonly property color backdrop: "#B0000000"         // behind the full-screen recorder
        readonly property color ring: theme.online
        readonly property color ringTrack: theme.glass
        readonly property color sendButton: theme.success
        readonly property color sendButtonPressed: "#25993F"
        readonly property color text: theme.white
        readonly property color timeShadow: "#DD0E0F0F"
        readonly property color cancelButton: theme.fieldBackground
        readonly property color cancelButtonPressed: theme.frame
        readonly property color cancelText: "#222222"
        readonly property color meterOn: theme.white
        readonly property color meterOff: "#4DFFFFFF"
        readonly property color notice: theme.white           // the microphone notice's card
        readonly property color noticeTint: "#FF3300"
        readonly property color noticeText: theme.text
    }
    // ---- the chat: the message list, its cells and media bubbles (src/chat/list) ----
    readonly property QtObject chatList: QtObject {
        readonly property color background: theme.canvas      // behind the message list
        readonly property color bubbleLightGray: theme.separator  // a media item's busy plate
        readonly property color spinner: theme.textDetail
        readonly property color topLabel: theme.textLight     // date headers and sender names
        readonly property color dateHeader: theme.frame       // the plate behind a date header
        readonly property color dateHeaderText: theme.white
        readonly property color textOwn: theme.white          // text in an own bubble
        readonly property color textOther: "#1F1F1F"
        readonly property color linkOwn: theme.white
        readonly property color linkOther: theme.link         // 69, 161, 248
        readonly property color timeOwn: theme.white
        readonly property color timeOther: theme.textLight
        readonly property color timeMedia: theme.white
        readonly property color timePlate: theme.shade        // black at 60 % behind a media time
        readonly property color timeRedPacket: theme.textGray
        readonly property color replyBar: theme.accent
        readonly property color replyName: theme.accent
        readonly property color replyText: theme.textBody
        readonly property color noticeHeader: theme.textLight  // a notice's date strip
        readonly property color noticeHeaderText: theme.text
        readonly property color noticeText: theme.white
        readonly property color noticeTime: "#B88A28"
        readonly property color fileIconOwn: theme.white
        readonly property color fileIconOther: theme.webBackground
        readonly property color fileTextOwn: theme.white
        readonly property color fileSizeOwn: theme.separatorLight
        readonly property color fileTextOther: "#212121"      // grey 33
        readonly property color redPanel: "#D85940"
        readonly property color redKind: theme.white
        readonly property color redKindText: theme.textDetail
        readonly property color redBlessing: theme.white
        readonly property color pressed: "#14000000"          // over a pressed bubble
        readonly property color demoTitle: theme.text
    }
    // ---- the user screens: information, remarks, friend requests, the finder (src/contacts/user) ----
    readonly property QtObject userInfo: QtObject {
        readonly property color background: theme.canvas
        readonly property color card: theme.white
        readonly property color name: theme.textTitle
        readonly property color detail: theme.textDetail
        readonly property color title: theme.textTitle
        readonly property color value: theme.textDetail
        readonly property color line: theme.canvas
        readonly property color caption: theme.textHint
        readonly property color field: theme.groupedBackground
        readonly property color fieldText: theme.textTitle
        readonly property color online: theme.brand
        readonly property color offline: theme.textMuted
        readonly property color destructive: theme.destructive
        readonly property color switchOff: theme.separator
        readonly property color switchKnob: theme.white
        readonly property color finderBackground: theme.canvas
        readonly property color searchHint: theme.textLight
        readonly property color notFound: theme.textDetail
        readonly property color disabled: "#8CB7F9"           // the accent while a request runs
        readonly property color rowLine: theme.line           // under a settings-style row
    }
    // ---- the chat: the input bar, the sticker and more panels, the reply bar ----
    readonly property QtObject input: QtObject {
        readonly property color bar: theme.white
        readonly property color composer: theme.white
        readonly property color composerBorder: theme.chevron
        readonly property color composerText: theme.black
        readonly property color holdDown: theme.white
        readonly property color holdDownPressed: theme.separatorLight
        readonly property color holdDownText: theme.textBody
        readonly property color holdDownBorder: theme.textLight
        readonly property color send: theme.brand
        readonly property color sendText: theme.white
        readonly property color emojiPanel: theme.separator
        readonly property color emojiTabs: theme.fieldBackground
        readonly property color emojiTabSelected: theme.white
        readonly property color emojiDelete: theme.white
        readonly property color emojiName: theme.textDetail
        readonly property color builtInTab: theme.black
        readonly property color moreTitle: "#7A7E81"
        readonly property color morePage: "#858E98"
        readonly property color morePageOther: theme.chevron
        readonly property color moreIconBack: theme.white
        readonly property color moreIconBorder: theme.separator
        readonly property color reply: theme.white
        readonly property color replyLine: theme.accent
        readonly property color replyName: theme.accent
        readonly property color replyText: theme.textBody
        readonly property color demoList: theme.canvas
    }
    // ---- the groups list, the create-group picker and the join page (src/groups) ----
    readonly property QtObject groups: QtObject {
        readonly property color name: theme.text
        readonly property color creator: theme.textSecondary
        readonly property color separator: theme.line
        readonly property color rowSelected: theme.webBackground
        readonly property color emptyText: theme.textDark
        readonly property color ownerBadge: "#FF9500"
        readonly property color pickerBackground: theme.canvas
        readonly property color line: theme.frame
        readonly property color sectionTitle: "#3C8DFD"
        readonly property color sectionBackground: theme.groupedBackground
        readonly property color placeholder: theme.textLight
        readonly property color panelLine: theme.chevron
        readonly property color memberCount: theme.textLight
    }
    // ---- the contact search, its result lists, the blacklist and the friend pickers (src/contacts) ----
    readonly property QtObject contactSearch: QtObject {
        readonly property color background: theme.background  // the search screen
        readonly property color header: theme.chevron         // the "群组/联系人" header
        readonly property color headerLine: theme.separatorLight
        readonly property color separator: theme.line
        readonly property color rowSelected: theme.webBackground
        readonly property color highlight: "#114AFD"          // the searched text in the result list
        readonly property color resultBackground: theme.canvas  // the result list
        readonly property color recordText: theme.textLight   // a hit's message line
        readonly property color sectionTitle: theme.textSecondary
        readonly property color online: "#42C958"
        readonly property color offline: theme.textMuted
        readonly property color blacklistBackground: theme.canvas
        readonly property color line: theme.separator         // the blacklist rows' line
        readonly property color pickerLine: theme.canvas
        readonly property color pickerHeader: theme.textDark
        readonly property color selectAll: theme.textBody
        readonly property color resultName: theme.text
        readonly property color resultContent: theme.textSecondary
        readonly property color sexBadge: "#12B7F5"
        readonly property color cardLine: theme.chevron
        readonly property color cancel: theme.black
        readonly property color sectionHeader: theme.textDetail  // the chat-record search's headers
        readonly property color messageTitle: "#727272"         // a matching message's conversation
        readonly property color messageTime: theme.textLight
    }

    // ---- mass sending (src/chatextras/masssend) ----
    readonly property QtObject massSend: QtObject {
        readonly property color bar: "#F8F8F8"        // the page switch and the bottom bar
        readonly property color selected: "#0000FF"   // the chosen page's title and mark
        readonly property color background: theme.canvas
        readonly property color prompt: "#7A7A7A"     // the counts line
        readonly property color counter: theme.textLight
    }

    // ---- voice bubbles ----
    readonly property QtObject voiceBubble: QtObject {
        readonly property color durationOwn: theme.separatorLight
        readonly property color durationOther: theme.link
        readonly property color progress: theme.brand         // RGB 7, 111, 255
    }

    // ---- the member lists, pickers and the all-members grid (src/groups/members) ----
    readonly property QtObject groupMembers: QtObject {
        readonly property color name: theme.text
        readonly property color idText: theme.textSecondary
        readonly property color ownerBadge: theme.gold
        readonly property color ordinaryBadge: theme.brand    // RGB 7, 111, 255
        readonly property color myselfBadge: theme.textSecondary
        readonly property color mutedBadge: "#D34E27"
        readonly property color adminBadge: theme.yellow      // the system yellow
        readonly property color rowSelected: theme.webBackground
        readonly property color separator: theme.line         // RGB 232, 234, 238
        readonly property color searchBand: theme.webBackground  // the grouped-table background
        readonly property color emptyText: theme.textDark
        readonly property color tileBadge: "#F7CD0F"          // RGB 247, 205, 15
        readonly property color pickerBackground: theme.canvas
        readonly property color line: theme.frame
        readonly property color placeholder: theme.textLight
        readonly property color footerText: theme.textSecondary
    }

    // ---- the member strip, the group name, nickname and notice editors, the notice view (src/groups) ----
    readonly property QtObject groupEdit: QtObject {
        readonly property color background: theme.canvas      // the editors' grey, RGB 237
        readonly property color field: theme.white
        readonly property color fieldBorder: theme.frame      // the edit box's frame
        readonly property color note: theme.textSecondary     // the limit notes, the counter
        readonly property color tipLine: theme.webBackground
        readonly property color footNote: theme.textSecondary  // "本群建立者及管理员可编辑" and its lines
        readonly property color heading: theme.textTitle
        readonly property color line: theme.canvas
        readonly property color editorName: theme.textTitle
        readonly property color editorTime: theme.textGray
        readonly property color tileName: theme.textGray
        readonly property color badge: "#F7CD0F"              // RGB 247, 205, 15
        readonly property color moreText: theme.textDark
        readonly property color tileBorder: theme.frame
        readonly property color readOnlyText: theme.textDark
    }

    // ---- the chat screen (src/chat/screen) ----
    readonly property QtObject chatScreen: QtObject {
        readonly property color background: theme.canvas      // RGB 237, behind the list
        readonly property color bottomBox: theme.groupedBackground
        readonly property color unreadButton: theme.brand     // the unread-count button's plate
        readonly property color unreadText: theme.white
        readonly property color unreadShadow: "#33000000"
        readonly property color noticeBar: "#FFF7E0"          // the strip above the list
        readonly property color noticeText: "#8A6D3B"
        readonly property color noticeLine: "#F0E2B8"
        readonly property color dateLabel: "#4D000000"        // black at alpha 0.3, the floating day label
        readonly property color dateLabelText: theme.white
    }

    // ---- leaving and dissolving, the owner transfer and the mute list (src/groups/manage) ----
    readonly property QtObject groupManage: QtObject {
        readonly property color strip: theme.canvas           // between the footer's buttons, the bottom bar
        readonly property color exit: theme.destructive       // "退出本群", "解散本群"
        readonly property color dialogTitle: theme.textTitle
        readonly property color dialogMessage: theme.textHint
        readonly property color dialogLine: theme.separator
        readonly property color name: theme.textStrong
        readonly property color ownerBadge: theme.gold
        readonly property color meBadge: theme.textSecondary
        readonly property color managerBadge: theme.yellow    // the system yellow
        readonly property color mutedMark: theme.textDetail
        readonly property color separator: theme.canvas
    }

    // ---- the group information screen and its row cell (src/groups/info) ----
    readonly property QtObject groupInfo: QtObject {
        readonly property color background: theme.canvas      // the table and the gaps between sections
        readonly property color title: theme.textTitle
        readonly property color info: theme.textDetail
        readonly property color line: theme.separatorLight
        readonly property color noticeTitle: "#767158"        // RGB 118, 113, 88
        readonly property color noticeText: "#2772EC"         // RGB 39, 114, 236
        readonly property color switchOn: theme.brand
        readonly property color switchOff: theme.separator
        readonly property color knobBorder: theme.frame
    }

    // ---- the group chat's notice line and mute cover (src/chat/group) ----
    readonly property QtObject groupChat: QtObject {
        readonly property color coverBorder: theme.frame
        readonly property color coverText: theme.textLight
        readonly property color noticeBackground: "#F0F4FF"
        readonly property color noticeText: "#5C6B8A"
        readonly property color sendWaiting: theme.chevron    // the send button counting down
        readonly property color sendWaitingText: theme.white
    }

    // ---- red packets and the pay password (src/wallet) ----
    readonly property QtObject redPacket: QtObject {
        readonly property color bar: "#DB5940"                // the red title bar and the send button
        readonly property color barText: theme.white
        readonly property color canvas: theme.webBackground
        readonly property color field: theme.white
        readonly property color fieldText: theme.text
        readonly property color kindSelected: "#DB5940"
        readonly property color kindNormal: theme.textSecondary
        readonly property color kindLine: "#B82518"           // RGB 184, 37, 24
        readonly property color hint: theme.textSecondary
        readonly property color tabNormal: "#F2C6BD"           // the unselected records tab
        readonly property color headerBackground: "#F0F0F0"
        readonly property color headerTop: "#D85940"           // the detail's red top
        readonly property color amount: theme.black
        readonly property color summary: theme.textGray
        readonly property color summaryBackground: theme.white
        readonly property color best: "#F9CC11"
        readonly property color time: theme.textSecondary
        readonly property color received: "#E7A11E"           // RGB 231, 161, 30
        readonly property color sent: theme.black
        readonly property color rowLine: "#DDDDDD"
        readonly property color empty: theme.textSecondary
        // the six-cell digit entry and the pay-password screen
        readonly property color pinCell: "#ECECEC"
        readonly property color pinDot: theme.black
        readonly property color pinTitle: "#1A1A1A"
        readonly property color buttonOn: theme.brand
        readonly property color buttonOnText: theme.white
        readonly property color buttonOff: "#ECECEC"
        readonly property color buttonOffText: "#BCBCBC"
        readonly property color popup: theme.white
        readonly property color popupTitle: theme.text
        readonly property color paid: theme.success
    }

    // ---- the wallet home, cards, withdrawal and bills (src/wallet/bank) ----
    readonly property QtObject walletHome: QtObject {
        readonly property color canvas: theme.canvas
        readonly property color table: theme.groupedBackground
        readonly property color cardTop: "#4593FF"
        readonly property color cardBottom: "#5F85F6"
        readonly property color gold: "#FDD671"               // RGB 253, 214, 113: amounts on the card
        readonly property color divider: "#D5D5D5"
        readonly property color menuIcon: theme.brand
        readonly property color title: "#1A1A1A"
        readonly property color label: "#525252"              // RGB 82
        readonly property color notice: theme.danger
        readonly property color panel: "#DCDCDC"              // RGB 220: the card panel, the idle button
        readonly property color buttonOn: "#07A7F4"           // RGB 7, 167, 244
        readonly property color caption: "#6D6D6D"
        readonly property color cardIcon: "#C0392B"
        readonly property color month: "#222222"
        readonly property color billTitle: "#191919"
        readonly property color billTime: "#B7B7B7"
        readonly property color billGold: "#FFB000"
        readonly property color refund: "#DD3D3D"
        readonly property color billIn: "#2DB36B"
        readonly property color billOut: theme.brand
        readonly property color billRed: "#DB5940"
        readonly property color detailName: "#838383"
        readonly property color detailValue: "#242424"
        readonly property color tileText: "#4F4F4F"
        readonly property color scrim: "#33000000"            // black at 0.2 under the sheets
        readonly property color popupScrim: theme.hud          // black at 0.8 under the fee pop-up
        readonly property color moneyIn: "#2DB36B"
        readonly property color expenseTime: theme.textDark
        readonly property color safetyText: "#080808"
        readonly property color safetyState: "#797979"
    }

    // ---- the red-packet opening card (src/wallet/redpacket) ----
    readonly property QtObject redPacketCard: QtObject {
        readonly property color dim: theme.scrim              // over the chat behind the card
        readonly property color card: "#E8453C"
        readonly property color top: "#F25A4E"
        readonly property color text: "#FFE2B1"
        readonly property color button: "#EBCD9A"
        readonly property color buttonBorder: "#D9B77E"
        readonly property color buttonText: theme.text
        readonly property color close: theme.white
    }

    // ---- forwarding and the picture share (src/chatextras/forward) ----
    readonly property QtObject forward: QtObject {
        readonly property color band: "#F7F7F7"               // the "最近聊天" band and pinned chats
        readonly property color bandTitle: theme.black
        readonly property color newChat: theme.brand
        readonly property color title: theme.textStrong
        readonly property color line: theme.line
        readonly property color countBackground: theme.webBackground
        readonly property color count: theme.black
        readonly property color emptyText: theme.textDark
        readonly property color shareBackground: theme.canvas
        readonly property color shareText: "#2B2B2B"          // RGB 43, 43, 43
        readonly property color shareBand: theme.canvas
        readonly property color shareBandText: theme.textGray
    }

    // ---- the sticker store, its set lists and the sticker management page (src/chatextras/stickers) ----
    readonly property QtObject stickers: QtObject {
        readonly property color background: theme.white
        readonly property color tab: theme.systemBlue             // the tab switch's border and selected half
        readonly property color tabSelectedText: theme.white
        readonly property color sectionTitle: theme.black
        readonly property color seeMore: theme.black
        readonly property color setName: "#5488FF"                // RGB 84, 136, 255
        readonly property color addButton: theme.brand
        readonly property color addButtonText: theme.white
        readonly property color tileBack: theme.avatarPlaceholder // under a picture until it loads
        readonly property color placeholder: theme.textMuted
        readonly property color popup: theme.white
        readonly property color popupLine: theme.badgeMuted       // RGB 200, 200, 200
        readonly property color popupCancel: theme.black
        readonly property color popupAction: theme.brand
        readonly property color manaBackground: theme.canvas      // RGB 237, 237, 237
        readonly property color manaTitle: theme.black
        readonly property color manaLine: theme.separator
    }
}
