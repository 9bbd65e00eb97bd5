import QtQuick
import IMClient.UI

// The stand-in opening card of a red packet over a dimmed background: the sender's avatar and
// name, the greeting and the round open button. A tap on the background dismisses it while the
// card allows.
Item {
    id: root
    required property QtObject card
    anchors.fill: parent
    visible: card.shown

    Rectangle {
        objectName: "hongCardScrim"
        anchors.fill: parent
        color: Theme.redPacketCard.dim
        MouseArea {
            anchors.fill: parent
            onClicked: root.card.backgroundTapped()
        }
    }

    Rectangle {
        id: panel
        objectName: "hongCard"
        width: Math.min(parent.width - 60, 300)
        height: width * 1.45
        anchors.centerIn: parent
        radius: 12
        color: Theme.redPacketCard.card
        clip: true
        scale: root.card.shown ? 1 : 0.6
        Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutBack } }
        MouseArea { anchors.fill: parent }  // taps on the card do not reach the background

        Rectangle {
            // The lid's curve.
            width: parent.width * 1.6
            height: width
            radius: width / 2
            x: (parent.width - width) / 2
            y: parent.height * 0.62 - height
            color: Theme.redPacketCard.top
        }

        Column {
            anchors.top: parent.top
            anchors.topMargin: 36
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 40
            spacing: 10

            Avatar {
                objectName: "hongCardAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                source: root.card.avatarSource
                size: 52
                round: true
            }
            TextLabel {
                objectName: "hongCardSender"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.tr("%1的红包").replace("%1", root.card.fromNickname)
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
                font: Fonts.bold(20)
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }

        Rectangle {
            id: openButton
            objectName: "hongCardOpen"
            width: 86
            height: 86
            radius: 43
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.62 - height / 2
            color: Theme.redPacketCard.button
            border.color: Theme.redPacketCard.buttonBorder
            border.width: 2
            TextLabel {
                anchors.centerIn: parent
                text: Tr.tr("開")
                color: Theme.redPacketCard.buttonText
                font: Fonts.bold(text.length > 1 ? 20 : 34)
            }
            RotationAnimation on rotation {
                id: spin
                running: false
                from: 0
                to: 360
                duration: 600
                loops: Animation.Infinite
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    spin.start()
                    root.card.openTapped()
                }
            }
        }
    }
}
