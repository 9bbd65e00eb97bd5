import QtQuick
import IMClient.UI

// The mute list: the search band, the members (or the search results) with their badges and
// marks, and the sheet of mute choices for a tapped member.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    ManageSearchBand {
        id: band
        objectName: "muteSearchBand"
        width: parent.width
        onEdited: (text) => root.controller.textDidChange(text)
        onAccepted: (text) => { root.controller.searchReturn(text); band.endEditing() }
    }
    ListView {
        id: list
        objectName: "muteList"
        anchors { top: band.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        model: root.controller.rows
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: band.endEditing()
        onAtYEndChanged: if (atYEnd && count > 0) root.controller.loadMore()
        delegate: GroupMuteTableViewCell {
            required property var model
            width: ListView.view.width
            avatar: model.avatar
            name: model.name
            owner: model.owner
            manager: model.manager
            me: model.me
            muted: model.muted
            nameCentred: model.nameCentred
            meBadgeLeft: model.meBadgeLeft
            onClicked: { band.endEditing(); root.controller.groupMenberMuted(model.uid) }
        }
        footer: Item { width: list.width; height: 30 }
    }
    ActionSheet {
        objectName: "muteSheet"
        anchors.fill: parent
        open: root.controller.sheetOpen
        actions: root.controller.choiceTitles.map(t => Tr.tr(t))
        onChosen: (index) => root.controller.chooseMute(index)
        onCancelled: root.controller.cancelSheet()
    }
}
