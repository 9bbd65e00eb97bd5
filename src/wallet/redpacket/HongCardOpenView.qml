import QtQuick
import IMClient.UI

// The opening card of a red packet over a dimmed chat: the sender's avatar and name, the greeting,
// the round open button that spins while the packet opens, and the close mark below the card. A
// tap on the background or the close mark dismisses it while the card allows.
Item {
    id: root
    required property QtObject card
    anchors.fill: parent
    visible: card.shown

    readonly property bool tall: height >= 812
    readonly property int extra: tall ? 50 : 0

    Rectangle {
        objectName: "hongCardScrim"
        anchors.fill: parent
        color: Theme.redPacketCard.dim
        TapHandler { onTapped: root.card.backgroundTapped() }
    }

    Rectangle {
        id: panel
        objectName: "hongCard"
        width: Math.min(270 + root.extra, parent.width - 40)
        height: 450 + root.extra
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(10, (parent.height - height) / 2 - 30)
        radius: 12
        color: Theme.redPacketCard.top
        scale: root.card.shown ? 1 : 0.6
        Behavior on scale { enabled: UiSettings.animations; NumberAnimation { duration: 180; easing.type: Easing.OutBack } }
        TapHandler {}  // taps on the card do not reach the background

        // The pocket below the lid's curve, its bottom corners rounded with the card's.
        Item {
            id: pocket
            y: 320 + root.extra / 2
            width: parent.width
            height: parent.height - y - parent.radius
            clip: true
            Rectangle {
                width: pocket.width * 1.6
                height: width
                radius: width / 2
                x: (pocket.width - width) / 2
                color: Theme.redPacketCard.card
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius * 2
            radius: parent.radius
            color: Theme.redPacketCard.card
        }

        Column {
            anchors.top: parent.top
            anchors.topMargin: 40
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 20
            spacing: 12

            Avatar {
                objectName: "hongCardAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                source: root.card.avatarSource
                size: 60
                round: false
            }
            TextLabel {
                objectName: "hongCardSender"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.card.fromNickname + Tr.tr("的红包")
                color: Theme.redPacketCard.text
                font: Fonts.system(15)
                elide: Text.ElideRight
            }
            TextLabel {
                objectName: "hongCardGreeting"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.card.text.length > 0 ? root.card.text : Tr.tr("恭喜发财，大吉大利")
                color: Theme.redPacketCard.text
                font: Fonts.bold(22)
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }

        Rectangle {
            id: openButton
            objectName: "hongCardOpen"
            width: 86 + root.extra / 2
            height: width
            radius: width / 2
            anchors.horizontalCenter: parent.horizontalCenter
            y: 300 + root.extra / 2 - height / 2 + 20
            color: Theme.redPacketCard.button
            border.color: Theme.redPacketCard.buttonBorder
            border.width: 2
            TextLabel {
                anchors.centerIn: parent
                text: Tr.tr("開")
                color: Theme.redPacketCard.buttonText
                font: Fonts.bold(text.length > 1 ? 20 : 34)
            }
            // The flip while the packet opens.
            transform: Rotation {
                id: flip
                origin.x: openButton.width / 2
                axis { x: 0; y: 1; z: 0 }
            }
            NumberAnimation {
                id: spin
                target: flip
                property: "angle"
                from: 0
                to: 360
                duration: 1200
                loops: Animation.Infinite
                running: false
            }
            TapHandler {
                onTapped: {
                    if (UiSettings.animations) spin.start()
                    root.card.openTapped()
                }
            }
        }
    }

    Item {
        objectName: "hongCardClose"
        width: 30; height: 30
        anchors.horizontalCenter: panel.horizontalCenter
        y: panel.y + panel.height + 40 - height / 2
        Icon { anchors.centerIn: parent; name: "close_red_icon"; size: 30 }
        TapHandler { onTapped: root.card.backgroundTapped() }
    }
}
