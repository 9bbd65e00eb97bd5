import QtQuick
import IMClient.UI
import IMClient.Contacts

// The keyword result table: one contact row per user with the online tag and the unread badge;
// a tap opens the chat, a press and hold offers to delete the friend. "无搜索结果" when empty.
Rectangle {
    id: root
    required property FindKeywordViewController controller
    readonly property FindKeywordTable table: controller.table
    color: Theme.white

    ListView {
        objectName: "keywordRows"
        anchors.fill: parent
        clip: true
        model: root.table.rows
        delegate: ContactTableCell {
            id: cell
            required property int index
            required name
            required avatar
            required property bool online
            required property string unread
            required property bool unreadVisible
            width: ListView.view.width
            showSeparator: false
            statusVisible: true
            statusOnline: online
            statusText: online ? Tr.tr("在线") : Tr.tr("离线")
            countText: unread
            countVisible: unreadVisible
            onClicked: root.table.selectRow(index)
            onPressed: root.table.touchesBegan()
            onPressAndHold: root.table.doDeleteFriend(index)
        }
    }
    TextButton {
        objectName: "notData"
        visible: root.table.notDataVisible
        x: (root.width - 100) / 2
        y: 120
        width: 100
        height: 30
        title: Tr.tr("无搜索结果")
        titleColor: Theme.black
        fontSize: 18
        bold: true
    }
}
