import QtQuick
import IMClient.UI

// The member list and pickers: a band with the search field, the members as QunsMemTableCell
// rows with the load-more footer, and the empty hint while the full list is empty.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    Rectangle {
        id: band
        width: root.width
        height: 48
        color: Theme.groupMembers.searchBand
        MemberSearchField {
            objectName: "memberSearch"
            x: 16
            y: 10
            width: parent.width - 32
            height: 30
            placeholder: Tr.tr("搜索群成员")
            text: root.controller.searchText
            onEdited: (t) => root.controller.searchText = t
            onAccepted: root.controller.searchReturn(text)
        }
    }

    ListView {
        id: list
        objectName: "memberList"
        y: band.height + 10
        width: root.width
        height: root.height - y
        clip: true
        visible: !root.controller.emptyHintShown
        model: root.controller.members
        delegate: QunsMemTableCell {
            required property string uid
            required avatar
            required name
            required ownerShown
            required ordinaryShown
            required myselfShown
            required mutedShown
            required adminShown
            required checkShown
            required checked
            required ownerWidth
            required myselfWidth
            objectName: "memberRow"
            width: list.width
            onClicked: root.controller.selectMember(uid)
        }
        footer: LoadMoreFooter {
            objectName: "memberFooter"
            width: list.width
            footerState: root.controller.footerState
            onLoad: root.controller.loadMore()
        }
        onAtYEndChanged: if (atYEnd && count > 0 && root.controller.footerState === 0) root.controller.loadMore()
    }

    Column {
        objectName: "emptyHint"
        visible: root.controller.emptyHintShown
        width: root.width
        anchors.centerIn: parent
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 100
            name: "chatting_list_no_lover_icon"
        }
        Item { width: 1; height: 25 }
        TextLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.tr("暂无更多数据")
            color: Theme.groupMembers.emptyText
            font: Fonts.system(20)
        }
        Item { width: 1; height: 8 }
        TextLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.tr("请回到主界面添加好友")
            color: Theme.groupMembers.emptyText
            font: Fonts.system(14)
        }
    }
}
