import QtQuick
import IMClient.UI

// The application's own confirm alert: a white box 280 wide over a light dim, title, message and
// one or two buttons. The alert object (ConfirmAlertView in C++) gets the taps.
Rectangle {
    id: root
    required property ConfirmAlertView alert

    color: Theme.alert.scrim

    // Swallows taps outside the box.
    MouseArea { anchors.fill: parent }

    FontMetrics { id: titleMetrics; font: titleLabel.font }
    FontMetrics { id: messageMetrics; font: messageLabel.font }

    Rectangle {
        id: box
        objectName: "confirmAlertBox"
        width: 280
        height: buttons.Frame.maxY
        anchors.centerIn: parent
        color: Theme.alert.box
        radius: 5
        clip: true

        NumberAnimation on scale {
            running: UiSettings.animations
            from: 0.9
            to: 1
            duration: 250
            easing.type: Easing.OutBack
            easing.overshoot: 0.8
        }

        readonly property real titleBottom: root.alert.hasTitle ? titleLabel.Frame.maxY : 0
        readonly property real messageBottom: root.alert.hasMessage ? messageLabel.Frame.maxY : titleBottom

        TextLabel {
            id: titleLabel
            objectName: "confirmAlertTitle"
            visible: root.alert.hasTitle
            text: root.alert.title
            font: Fonts.bold(16)
            color: Theme.alert.title
            width: Math.min(implicitWidth, 240)
            x: (280 - width) / 2
            y: 20
            height: visible ? contentHeight + 10 : 0
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeightMode: Text.FixedHeight
            lineHeight: titleMetrics.height + 3
        }
        TextLabel {
            id: messageLabel
            objectName: "confirmAlertMessage"
            visible: root.alert.hasMessage
            text: root.alert.message
            font: Fonts.system(14)
            color: Theme.alert.message
            width: Math.min(implicitWidth, 260)
            x: (280 - width) / 2
            y: root.alert.hasTitle ? box.titleBottom + 10 : 20
            height: visible ? contentHeight : 0
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeightMode: Text.FixedHeight
            lineHeight: messageMetrics.height + 3
        }
        Rectangle {
            id: separator
            x: 0
            y: box.messageBottom + 20
            width: 280
            height: 1
            color: Theme.alert.line
        }
        Item {
            id: buttons
            y: separator.Frame.maxY
            width: 280
            height: 45
            readonly property bool both: root.alert.hasSure && root.alert.hasCancel

            Rectangle {
                objectName: "confirmAlertSure"
                visible: root.alert.hasSure
                x: 0
                width: buttons.both ? 139 : 280
                height: 45
                color: sureArea.pressed ? Theme.alert.pressed : Theme.alert.button
                TextLabel {
                    anchors.centerIn: parent
                    text: root.alert.sureTitle
                    font: Fonts.system(17)
                    color: buttons.both ? Theme.brand : Theme.systemBlue
                }
                MouseArea {
                    id: sureArea
                    anchors.fill: parent
                    onClicked: root.alert.buttonEvent(2)
                }
            }
            Rectangle {
                visible: buttons.both
                x: 139
                width: 1
                height: 45
                color: Theme.alert.line
            }
            Rectangle {
                objectName: "confirmAlertCancel"
                visible: root.alert.hasCancel
                x: buttons.both ? 140 : 0
                width: buttons.both ? 140 : 280
                height: 45
                color: cancelArea.pressed ? Theme.alert.pressed : Theme.alert.button
                TextLabel {
                    anchors.centerIn: parent
                    text: root.alert.cancelTitle
                    font: Fonts.system(17)
                    color: buttons.both ? Theme.alert.cancel : Theme.systemBlue
                }
                MouseArea {
                    id: cancelArea
                    anchors.fill: parent
                    onClicked: root.alert.buttonEvent(1)
                }
            }
        }
    }
}
