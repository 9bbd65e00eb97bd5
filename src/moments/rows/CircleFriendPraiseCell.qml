import QtQuick
import IMClient.UI

// The praise row of a post's detail: a grey panel 9 in from the row's edges, the praise icon, and
// one 33-point avatar per praise, several per line (PraiseRowLayout). A tap on an avatar reports
// that praiser's user id.
Item {
    id: root
    // Each element {uid, avatar, x, y}: placed by the screen's model from PraiseRowLayout.
    required property var praises
    signal clickAvtar(string uid)

    Rectangle {
        x: 9; width: root.width - 18; height: root.height
        color: Theme.groupedBackground
        Icon { x: 10; y: 10; name: "comment_list_praise_icon"; size: 11 }
    }
    Repeater {
        model: root.praises
        delegate: Avatar {
            required property var modelData
            required property int index
            objectName: "praiseAvatar" + index
            x: modelData.x; y: modelData.y
            size: 33
            radius: 4
            source: modelData.avatar
            TapHandler { onTapped: root.clickAvtar(modelData.uid) }
        }
    }
}
