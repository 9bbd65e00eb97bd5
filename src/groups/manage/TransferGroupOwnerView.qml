import QtQuick
import IMClient.UI
import IMClient.Contacts

// Choosing the new owner: the search band, the members but the user (or the search results) with
// a check box each, and the bottom bar with "完成".
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    ManageSearchBand {
        id: band
        objectName: "transferSearchBand"
        width: parent.width
        onEdited: (text) => root.controller.textDidChange(text)
        onAccepted: (text) => root.controller.searchReturn(text)
    }
    ListView {
        id: list
        objectName: "transferList"
        anchors { top: band.bottom; left: parent.left; right: parent.right; bottom: bar.top }
        clip: true
        model: root.controller.rows
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: band.endEditing()
        onAtYEndChanged: if (atYEnd && count > 0) root.controller.loadMore()
        delegate: ContactMsgTableCell {
            required property var model
            width: ListView.view.width
            avatar: model.avatar
            name: model.name
            selected: model.selected
            onClicked: { band.endEditing(); root.controller.selectMember(model.rowId) }
            onAvatarClicked: root.controller.openMemberInfo(model.rowId)
        }
        footer: LoadMoreFooter {
            objectName: "transferFooter"
            width: list.width
            footerState: root.controller.footerState
            onLoad: root.controller.loadMore()
        }
    }
    Rectangle {
        id: bar
        objectName: "transferBottomBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 47
        color: Theme.groupManage.strip
        Rectangle {
            objectName: "transferDoneButton"
            anchors.right: parent.right
            anchors.rightMargin: 11
            y: 12
            width: Math.max(72, doneLabel.implicitWidth + 16)
            height: 30
            radius: 4
            color: doneArea.pressed ? Theme.brandPressed : Theme.brand
            TextLabel {
                id: doneLabel
                anchors.centerIn: parent
                text: Tr.tr("完成")
                color: Theme.white
                font: Fonts.bold(15)
            }
            MouseArea {
                id: doneArea
                anchors.fill: parent
                onClicked: { band.endEditing(); root.controller.done() }
            }
        }
    }
}
