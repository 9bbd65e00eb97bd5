import QtQuick
import IMClient.UI

// One comment of a post's detail: a grey panel 10 in from the row's edges, the comment icon on the
// first comment only, the commenter's avatar (the only part that takes taps), name, relative time
// and one line of text cut at its end.
Item {
    id: root
    required property bool first
    required property string avatar
    required property string name
    required property string time
    required property string content  // markup
    signal clickAvtar()

    Rectangle {
        id: panel
        x: 10; width: root.width - 20; height: root.height
        color: Theme.groupedBackground

        Icon { visible: root.first; x: 10; y: 10; name: "comment_list_icon"; size: 11 }
        Avatar {
            id: avatar
            objectName: "commentAvatar"
            x: 30; y: 4
            size: 33
            radius: 4
            source: root.avatar
            TapHandler { onTapped: root.clickAvtar() }
        }
        TextLabel {
            id: name
            x: avatar.x + avatar.width + 7; y: avatar.y
            width: timeLabel.x - 10 - x
            text: root.name
            font: Fonts.system(14)
            color: Theme.moments.name
            elide: Text.ElideRight
        }
        TextLabel {
            id: timeLabel
            x: panel.width - 10 - width
            width: 150
            anchors.verticalCenter: name.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: root.time
            font: Fonts.system(11)
            color: Theme.textDetail
        }
        TextLabel {
            objectName: "commentText"
            x: name.x; y: name.y + name.height + 5
            width: panel.width - 10 - x
            // Markup made in C++ (escaped, stickers as pictures).
            textFormat: Text.StyledText
            text: root.content
            font: Fonts.system(14)
            color: Theme.moments.commentText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
