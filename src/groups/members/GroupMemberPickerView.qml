import QtQuick
import IMClient.UI
import IMClient.Contacts

// The invite and remove pickers: a white bar with the strip of picked pictures and the search
// field, the candidates (or the search results) as picker rows with the load-more footer, and
// the bottom bar with "完成".
Rectangle {
    id: root
    required property var controller
    color: Theme.groupMembers.pickerBackground

    Rectangle {
        id: topBar
        width: root.width
        height: 51
        color: Theme.white

        ListView {
            id: strip
            objectName: "pickedStrip"
            width: root.controller.stripWidth
            height: 50
            orientation: ListView.Horizontal
            spacing: 10
            leftMargin: 14
            clip: true
            model: root.controller.picked
            delegate: MemberAvatarCollectionCell {
                required property string uid
                required avatar
                onTapped: root.controller.selectCandidate(uid)
            }
        }
        MemberSearchField {
            id: search
            objectName: "pickerSearch"
            x: strip.width
            y: 7
            width: topBar.width - x - 7
            height: 34
            icon: ""
            leftViewWidth: 8
            placeholder: Tr.tr("搜索")
            text: root.controller.searchText
            onEdited: (t) => root.controller.searchText = t
            onAccepted: root.controller.searchReturn(text)
        }
        Rectangle {
            width: parent.width
            height: 0.5
            anchors.bottom: parent.bottom
            color: Theme.groupMembers.line
        }
    }

    Rectangle {
        y: list.y
        width: list.width
        height: list.height
        color: Theme.white
    }
    ListView {
        id: list
        objectName: "candidateList"
        y: topBar.height
        width: root.width
        height: root.height - topBar.height - 47
        clip: true
        model: root.controller.candidates
        delegate: ContactMsgTableCell {
            id: row
            objectName: "candidateRow"
            required property string uid
            required name
            required avatar
            required selected
            width: list.width
            onClicked: {
                search.input.focus = false
                root.controller.selectCandidate(row.uid)
            }
            onAvatarClicked: root.controller.openInfo(row.uid)
        }
        footer: LoadMoreFooter {
            objectName: "pickerFooter"
            width: list.width
            footerState: root.controller.footerState
            onLoad: root.controller.loadMore()
        }
        onAtYEndChanged: if (atYEnd && count > 0 && root.controller.footerState === 0) root.controller.loadMore()
    }

    Rectangle {
        id: bottomBar
        y: list.y + list.height
        width: root.width
        height: root.height - y
        color: Theme.groupMembers.pickerBackground
        TextButton {
            id: doneButton
            objectName: "doneBtn"
            anchors.right: parent.right
            anchors.rightMargin: 11
            y: 12
            width: Math.max(72, implicitWidth)
            height: 30
            radius: 4
            color: Theme.brand
            enabled: root.controller.doneEnabled
            title: root.controller.doneTitle
            titleColor: Theme.white
            fontSize: 15
            bold: true
            onClicked: root.controller.done()
        }
    }
}
