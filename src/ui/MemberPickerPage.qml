import QtQuick
import IMClient.UI

// A picker of people: a white bar with the strip of picked avatars and the search field beside it,
// the candidates (or the search hits) as picker rows, an optional footer under them (load more),
// and the bottom bar with the done button. The screen owns every state; the page reports taps.
//
// Models: `picked` rows have the roles rowId and avatar; `candidates` rows rowId, name, avatar and
// selected (a picker row model).
// MemberPickerPage { picked: controller.picked; candidates: controller.candidates
//                    doneTitle: controller.doneTitle; doneEnabled: controller.doneEnabled
//                    onToggled: (id) => controller.selectCandidate(id); onDone: controller.done() }
Rectangle {
    id: root
    property var picked
    property var candidates
    property string searchText
    property string searchPlaceholder: Tr.tr("搜索")
    property string doneTitle: Tr.tr("完成")
    property bool doneEnabled: false
    // The strip's share of the bar: it grows with the picked avatars up to about two thirds.
    property real stripWidth: Math.min(root.width * 2 / 3, strip.count * 47 + 14)
    property Component footer: null
    signal searchEdited(string text)
    signal searchAccepted(string text)
    signal toggled(string rowId)
    signal avatarTapped(string rowId)
    signal pickedTapped(string rowId)
    signal done()
    // The list was scrolled to its end (a paged list loads its next page).
    signal reachedEnd()

    color: Theme.kit.pickerPage

    Rectangle {
        id: topBar
        width: root.width
        height: 51
        color: Theme.white

        ListView {
            id: strip
            objectName: "pickedStrip"
            width: root.stripWidth
            height: 50
            orientation: ListView.Horizontal
            spacing: 10
            leftMargin: 14
            clip: true
            model: root.picked
            delegate: Item {
                id: cell
                required property string rowId
                required property string avatar
                width: 37
                height: 50
                Avatar {
                    anchors.centerIn: parent
                    size: 37
                    radius: 3
                    source: cell.avatar
                }
                MouseArea {
                    objectName: "pickedCellArea"
                    anchors.fill: parent
                    onClicked: root.pickedTapped(cell.rowId)
                }
            }
        }
        SearchField {
            id: search
            objectName: "pickerSearch"
            x: strip.width
            y: 7
            width: topBar.width - x - 7
            height: 34
            icon: root.stripWidth > 14 ? "" : "contact_index_search"
            placeholder: root.searchPlaceholder
            text: root.searchText
            onEdited: (t) => root.searchEdited(t)
            onAccepted: root.searchAccepted(search.text)
        }
        Rectangle {
            width: parent.width
            height: 0.5
            anchors.bottom: parent.bottom
            color: Theme.kit.pickerLine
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
        model: root.candidates
        delegate: PickerRow {
            id: row
            objectName: "candidateRow"
            required property string rowId
            required name
            required avatar
            required selected
            width: list.width
            onClicked: {
                search.endEditing()
                root.toggled(row.rowId)
            }
            onAvatarClicked: root.avatarTapped(row.rowId)
        }
        footer: root.footer
        onAtYEndChanged: if (atYEnd && count > 0) root.reachedEnd()
    }

    Rectangle {
        id: bottomBar
        y: list.y + list.height
        width: root.width
        height: root.height - y
        color: Theme.kit.pickerPage
        TextButton {
            objectName: "pickerDone"
            anchors.right: parent.right
            anchors.rightMargin: 11
            y: 12
            width: Math.max(72, implicitWidth)
            height: 30
            radius: 4
            color: Theme.brand
            enabled: root.doneEnabled
            title: root.doneTitle
            titleColor: Theme.white
            fontSize: 15
            bold: true
            onClicked: root.done()
        }
    }
}
