import QtQuick
import IMClient.UI
import IMClient.Shell

// One section of the chat-record search: nothing without hits; else its header, up to three hit
// rows, and below them the "more" footer when there are more hits, or an 8-point gap.
Column {
    id: root
    property string title
    property string moreTitle
    property int count: 0
    property var rows: null
    signal rowClicked(int row)
    signal moreClicked()

    visible: root.count > 0

    SearchChatRecordHeaderView {
        width: root.width
        title: root.title
    }
    Repeater {
        model: root.rows
        ChatRecordCell {
            required property int index
            required title
            required content
            required hasContent
            required avatar
            required lastInSection
            width: root.width
            onClicked: root.rowClicked(index)
        }
    }
    SearchChatRecordFooterView {
        objectName: "moreFooter"
        visible: root.count > 3
        width: root.width
        title: root.moreTitle
        onClicked: root.moreClicked()
    }
    Item {
        visible: root.count > 0 && root.count <= 3
        width: root.width
        height: 8
    }
}
