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
        "nav_home": ["home", Theme.bar.title],
        // the shell: bar buttons, the "+" menu, the me and discover rows, the web pages
        "nav_refresh": ["refresh", Theme.bar.title],
        "main_alarms_friend": ["person_add", Theme.white],
        "main_alarms_group": ["group_add", Theme.white],
        "main_alarms_san": ["qr_code_scanner", Theme.white],
        "main_alarms_clear": ["done_all", Theme.white],
        "my_wallet": ["account_balance_wallet", Theme.me.wallet],
        "my_photo": ["photo_library", Theme.me.album],
        "my_bq": ["emoji_emotions", Theme.me.sticker],
        "my_set": ["settings", Theme.me.settings],
        "mine_wallet": ["account_balance_wallet", Theme.me.wallet],
        "mine_album": ["photo_library", Theme.me.album],
        "mine_bq": ["emoji_emotions", Theme.me.sticker],
        "mine_set": ["settings", Theme.me.settings],
        "find_friend": ["camera", Theme.discover.circle],
        "find_sys": ["qr_code_scanner", Theme.brand],
        "groupIcon": ["public", Theme.brand],
        "capsule_open": ["chevron_left", Theme.white],
        "capsule_close": ["close", Theme.textStrong],
        "page_more": ["more_horiz", Theme.textStrong],
        "page_close": ["radio_button_checked", Theme.textStrong],
        "page_packup": ["expand_more", Theme.web.panelText],
        "page_refresh": ["refresh", Theme.web.panelText],
        "float_ball": ["public", Theme.white],
        "float_target": ["picture_in_picture_alt", Theme.white],
        "default_avatar": ["person", Theme.white],
        "msg_group_default": ["groups", Theme.white],
        "main_alarms_sns_addfriendrequest_message_icon": ["person_add", Theme.white],
        "main_alarms_sns_addfriendreject2r_message_icon": ["person_remove", Theme.white],
        "main_alarms_sns_undefine_icon": ["notifications", Theme.white],
        // rows
        "row_chevron": ["chevron_right", Theme.chevron],
        "row_mute": ["notifications_off", Theme.textMuted],
        "check_on": ["check_circle", Theme.brand],
        "check_off": ["radio_button_unchecked", Theme.textMuted],
        "check_mark": ["check", Theme.white],
        // fields
        "password_shown": ["visibility", Theme.textMuted],
        "password_hidden": ["visibility_off", Theme.textMuted],
        "account": ["phone_iphone", Theme.textSecondary],
        "verify": ["verified_user", Theme.textSecondary],
        "code": ["sms", Theme.textSecondary],
        "password": ["lock", Theme.textSecondary],
        "field_search": ["search", Theme.textSecondary],
        "refresh": ["refresh", Theme.textSecondary],
        // states and pictures
        "no_network": ["error", Theme.messages.bannerText],
        "empty_chats": ["forum", Theme.textMuted],
        "qr_code": ["qr_code", Theme.textSecondary],
        "desktop": ["desktop_windows", Theme.signIn.qrMark],
        "certified": ["verified", Theme.brand],
        "sex_male": ["male", Theme.white],
        "sex_female": ["female", Theme.white],
        // the shared kit (src/ui): HUD pictures, the back-to-top button, the group mark, the guide
        "toast_warn": ["error_outline", Theme.kit.hudText],
        "toast_error": ["highlight_off", Theme.kit.hudText],
        "Checkmark": ["check_circle", Theme.success],
        "back_to_top": ["arrow_upward", Theme.white],
        "group_mark": ["groups", Theme.kit.groupMark],
        "app_mark": ["chat_bubble", Theme.white],
        "guide_chat": ["forum", Theme.kit.guideText],
        "guide_contacts": ["contacts", Theme.kit.guideText],
        "guide_discover": ["explore", Theme.kit.guideText],
        "guide_secure": ["verified_user", Theme.kit.guideText],
        // the signed-out screens
        "login_logo": ["forum", Theme.brand],
        "area_down_arrow": ["arrow_drop_down", Theme.textHint],
        "login_checkon": ["check_circle", Theme.brand],
        "login_checkoff": ["radio_button_unchecked", Theme.textMuted],
        "config_close": ["close", Theme.textSecondary],
        "guide_arrow": ["arrow_upward", Theme.white],
        "common_check_box_big_on": ["check_circle", Theme.brand],
        "common_check_box_big_off": ["radio_button_unchecked", Theme.chevron],
        "treaty_empty": ["description", Theme.textMuted],
        // the settings screens (src/profile)
        "right_arrow": ["chevron_right", Theme.chevron],
        "r_arrow": ["chevron_right", Theme.chevron],
        "system-icon": ["smartphone", Theme.brand],
        "china-icon": ["flag", Theme.danger],
        "usa-icon": ["flag", Theme.systemBlue],
        "indonesia-icon": ["flag", Theme.badge],
        "ic_lan_vi": ["flag", Theme.success],
        "about_logo": ["forum", Theme.white],
        // the web page's action panel
        "web_float": ["picture_in_picture_alt", Theme.text],
        "web_refresh": ["refresh", Theme.text],
        "web_copy": ["content_copy", Theme.text],
        // the media tools: browser, player, camera, crop and document preview
        "browse_save": ["file_download", Theme.white],
        "back_nav": ["arrow_back_ios_new", Theme.white],
        "three_point": ["more_horiz", Theme.white],
        "media_play": ["play_circle_outline", Theme.white],
        // the toggle shows what a tap does: "play" while playing is the pause mark, and the other way round
        "player_mini_play_iphone": ["pause", Theme.white],
        "player_mini_pause_iphone": ["play_arrow", Theme.white],
        "file_share_icon": ["share", Theme.bar.title],
        "camera_close": ["close", Theme.white],
        "ic_scan_album": ["photo_library", Theme.white],
        "ic_scan_light_off": ["flash_off", Theme.white],
        "ic_scan_light": ["flash_on", Theme.white],
        "myqrcode_girl": ["female", Theme.me.girl],
        "myqrcode_boy": ["male", Theme.me.boy],
        "camera_none": ["no_photography", Theme.media.dimText],
        "camera_photo": ["photo_camera", Theme.white],
        "camera_video": ["videocam", Theme.white],
        // the big-file viewer, by the end of the file's name (src/media/bigfile)
        "file_apk": ["android", Theme.bigFile.icon],
        "file_dmg": ["album", Theme.bigFile.icon],
        "file_excel": ["table_chart", Theme.bigFile.icon],
        "file_exe": ["settings_applications", Theme.bigFile.icon],
        "file_json": ["data_object", Theme.bigFile.icon],
        "file_rar": ["archive", Theme.bigFile.icon],
        "file_txt": ["description", Theme.bigFile.icon],
        "file_world": ["article", Theme.bigFile.icon],
        "file_xml": ["code", Theme.bigFile.icon],
        "file_zip": ["folder_zip", Theme.bigFile.icon],
        "file_IPA": ["phone_iphone", Theme.bigFile.icon],
        "file_FILE": ["insert_drive_file", Theme.bigFile.icon],
        // the location pickers' position mark in heading mode (src/media/location)
        "location_heading": ["navigation", Theme.location.mark],
        "doc_unknown": ["insert_drive_file", Theme.media.docIcon],
        "doc_missing": ["error_outline", Theme.textMuted],
        "browse_failed": ["broken_image", Theme.media.dimText],
        // the moments publish screen: the grid's add tile and delete badge, the position row
        "img_add": ["add", Theme.textMuted],
        "img_delete": ["cancel", Theme.danger],
        "friend_address": ["place", Theme.moments.name],
        "album_empty": ["photo_library", Theme.textMuted],
        // the groups list, the create-group picker and the join page (src/groups)
        "create_group": ["group_add", Theme.bar.title],
        "groupchat_grous_list_item_owner2": ["star", Theme.groups.ownerBadge],
        "main_alarms_list_item_icon_notify": ["notifications_off", Theme.textMuted],
        "myqrcode_dui": ["verified", Theme.brand],
        "common_list_view_right_arrow": ["chevron_right", Theme.chevron],
        "chatting_list_no_lover_icon": ["groups", Theme.textMuted],
        // the user screens (src/contacts/user)
        "male_icon": ["male", Theme.me.boy],
        "female_icon": ["female", Theme.me.girl],
        "myqrcode_dui": ["verified", Theme.brand],
        "textflied_clear": ["cancel", Theme.textMuted],
        "contact_index_search": ["search", Theme.userInfo.searchHint],
        "search_footer_icon": ["search", Theme.brand],
        "add_contact_qrcode": ["qr_code", Theme.brand],
        "common_list_view_right_arrow": ["chevron_right", Theme.chevron],
        "common_list_view_right_arrow_small": ["chevron_right", Theme.chevron],
        // the chat's voice recording
        "recordVoice": ["mic", Theme.voice.hudText],
        "RecordCancel": ["undo", Theme.voice.cancel],
        "chatting_list_view_record_frame_btn_speech": ["mic", Theme.voice.text],
        // the chat's message list (src/chat/list)
        "chat_pull_arrow": ["arrow_downward", Theme.chatList.topLabel],
        // the chat's input bar, sticker and more panels, reply bar and message menu
        "chat_voice_normal": ["keyboard_voice", Theme.textHint],
        "chat_keyboard_normal": ["keyboard", Theme.textHint],
        "im_input_expression_normal": ["sentiment_satisfied", Theme.textHint],
        "im_input_more": ["add_circle_outline", Theme.textHint],
        "collection_emotion": ["star", Theme.me.sticker],
        "smile.png": ["mood", Theme.input.builtInTab],
        "delegate": ["backspace", Theme.textHint],
        "replyIcon": ["reply", Theme.input.replyLine],
        "replyCancel": ["cancel", Theme.textMuted],
        "chat_photo_ic": ["photo", Theme.input.moreTitle],
        "chat_plus_func_image_pressed": ["photo", Theme.brand],
        "chat_ca_ic": ["photo_camera", Theme.input.moreTitle],
        "chat_plus_func_photo_pressed": ["photo_camera", Theme.brand],
        "chat_video_ic": ["videocam", Theme.input.moreTitle],
        "chat_plus_func_video_pressed": ["videocam", Theme.brand],
        "chat_red_ic": ["redeem", Theme.danger],
        "chat_plus_func_red_pressed": ["redeem", Theme.brand],
        "chat_plus_func_video_normal": ["apps", Theme.input.moreTitle],
        "im_longPress_revoke": ["undo", Theme.kit.menuText],
        "im_longPress_ear": ["hearing", Theme.kit.menuText],
        "im_longPress_forward": ["forward", Theme.kit.menuText],
        "im_longPress_delete": ["delete", Theme.kit.menuText],
        "im_longPress_quote": ["format_quote", Theme.kit.menuText],
        "im_longPress_multi": ["emoji_emotions", Theme.kit.menuText],
        "im_longPress_transfer": ["translate", Theme.kit.menuText],
        "im_longPress_share": ["share", Theme.kit.menuText],
        "im_longPress_copy": ["content_copy", Theme.kit.menuText],
        "im_longPress_read": ["block", Theme.kit.menuText],
        "im_longPress_reply": ["reply", Theme.kit.menuText],
        "microphone_access": ["mic_off", Theme.voice.noticeTint],
        // the pop-up card
        "card_close": ["cancel", Theme.white],
        "card_picture": ["image", Theme.textMuted],
        // the contacts tab and the friend-request list
        "person1_white": ["person_add", Theme.white],
        "contact_friend_qf": ["campaign", Theme.kit.menuText],
        "affiche_info_blue_icon": ["campaign", Theme.link],
        "contact_friend_add": ["person_add", Theme.kit.menuText],
        "contact_new_friend": ["person_add", Theme.white],
        "contact_qunliao": ["groups", Theme.white],
        "no_chat": ["notifications_none", Theme.contacts.emptyIcon],
        // the contact search, the blacklist and the friend pickers (src/contacts)
        "search_clear": ["cancel", Theme.textMuted],
        "blacklist_on": ["check_circle", Theme.danger],
        "blacklist_off": ["radio_button_unchecked", Theme.chevron],
        // the member lists, pickers and the all-members grid (src/groups/members)
        "search": ["search", Theme.groupMembers.idText],
        "common_box_on": ["check_box", Theme.brand],
        "group_add": ["add", Theme.groupMembers.idText],
        "group_del": ["remove", Theme.groupMembers.idText],
        // the group information row cell (src/groups/info)
        "mine_qrcode": ["qr_code", Theme.groupInfo.info],
        // the sticker store (src/chatextras/stickers): a sticker or cover not loaded yet
        "h1.jpg": ["insert_emoticon", Theme.stickers.placeholder],
        // the friend circle (src/moments)
        "post_more": ["more_horiz", Theme.moments.name],
        "post_like_icon": ["favorite_border", Theme.white],
        "post_comment_icon": ["chat_bubble_outline", Theme.white],
        "post_xin": ["favorite", Theme.moments.name],
        "circlecamera": ["photo_camera", Theme.white],
        "back_withe": ["arrow_back_ios_new", Theme.white],
        // red packets (src/wallet)
        "close_red_icon": ["highlight_off", Theme.redPacketCard.close],
        "detail_red_icon": ["redeem", Theme.redPacketCard.text],
        "pin_close": ["close", Theme.redPacket.popupTitle],
        "comment_list_praise_icon": ["favorite_border", Theme.moments.name],
        "comment_list_icon": ["chat_bubble_outline", Theme.moments.name],
        "moments_cover": ["landscape", Theme.moments.coverMark],
        // the wallet home, cards, bills (src/wallet/bank)
        "wallet_bankcard": ["credit_card", Theme.walletHome.menuIcon],
        "wallet_pay_password": ["lock", Theme.walletHome.menuIcon],
        "wallet_recharge_record": ["receipt", Theme.walletHome.menuIcon],
        "wallet_safe_ensure": ["verified_user", Theme.walletHome.menuIcon],
        "wallet_num_refresh_btn": ["refresh", Theme.white],
        "wallet_recharge": ["add_circle_outline", Theme.brand],
        "wallet_withdraw": ["account_balance", Theme.brand],
        "safety_text": ["security", Theme.brand],
        "eye": ["visibility", Theme.walletHome.menuIcon],
        "safety_wallet": ["account_balance_wallet", Theme.walletHome.menuIcon],
        "icon_add": ["add", Theme.walletHome.title],
        "white_close": ["close", Theme.white],
        "white_arrow": ["expand_more", Theme.white],
        "combo": ["account_balance", Theme.walletHome.cardIcon],
        "glyrecharge": ["add_circle", Theme.walletHome.billIn],
        "thirdrecharge": ["payment", Theme.walletHome.billIn],
        "sendRedenvelope": ["redeem", Theme.walletHome.billRed],
        "glywithdraw": ["account_balance", Theme.walletHome.billOut],
        "grabRedenveope": ["card_giftcard", Theme.walletHome.billRed],
        "backRedenveope": ["undo", Theme.walletHome.billRed],
        "selfwithdraw": ["account_balance", Theme.walletHome.billOut],
        "refuseexit": ["block", Theme.walletHome.billOut]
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
