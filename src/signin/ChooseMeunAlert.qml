import QtQuick
import IMClient.UI
import IMClient.SignIn

// The server-line chooser over the sign-in screen: a white panel with the title, the subtitle,
// the warning, one row per line with its check mark, and "确认"; the arrow and the hint under
// the panel on its first showing.
Item {
    id: root
    required property ChooseMeunAlertView chooser
    visible: root.chooser.shown

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        MouseArea {
            objectName: "chooserBackground"
            anchors.fill: parent
            onClicked: root.chooser.dismiss()
        }
    }
    Rectangle {
        id: panel
        objectName: "chooserPanel"
        width: 280
        height: root.chooser.panelHeight
        anchors.centerIn: parent
        radius: 5
        color: Theme.white
        MouseArea { anchors.fill: parent }

        TextLabel {
            id: titleLabel
            anchors.horizontalCenter: parent.horizontalCenter
            height: 35
            verticalAlignment: Text.AlignVCenter
            text: root.chooser.title
            color: Theme.signIn.optionText
            font: Fonts.bold(16)
        }
        TextButton {
            objectName: "chooserClose"
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: titleLabel.verticalCenter
            width: 35
            height: 35
            icon: "config_close"
            onClicked: root.chooser.dismiss()
        }
        TextLabel {
            id: subTitle
            anchors.top: titleLabel.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: 250
            height: 22
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.chooser.subTitle
            color: Theme.signIn.optionHint
            font: Fonts.bold(12)
        }
        TextLabel {
            id: warning
            anchors.top: subTitle.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: 250
            height: 20
            horizontalAlignment: Text.AlignHCenter
            text: Tr.tr("请选择非内/测试线路")
            color: Theme.signIn.optionWarning
            font: Fonts.bold(12)
        }
        ListView {
            anchors.top: warning.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: root.chooser
            delegate: Item {
                required property int index
                required property string name
                required property bool selected
                width: panel.width
                height: 45
                TextLabel {
                    anchors.centerIn: parent
                    width: 180
                    horizontalAlignment: Text.AlignHCenter
                    text: parent.name
                    color: Theme.signIn.optionText
                    font: Fonts.bold(16)
                }
                Icon {
                    objectName: "chooserCheck"
                    anchors.right: parent.right
                    anchors.rightMargin: 17
                    anchors.verticalCenter: parent.verticalCenter
                    size: 20
                    name: parent.selected ? "common_check_box_big_on" : "common_check_box_big_off"
                }
                Rectangle {
                    x: 40
                    anchors.bottom: parent.bottom
                    width: 220
                    height: 0.5
                    color: Theme.signIn.optionLine
                }
                MouseArea {
                    objectName: "chooserRow"
                    anchors.fill: parent
                    onClicked: root.chooser.selectRow(parent.index)
                }
            }
        }
        Rectangle {
            objectName: "chooserConfirm"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            width: 180
            height: 36
            radius: 18
            color: Theme.brand
            TextLabel {
                anchors.centerIn: parent
                text: Tr.tr("确认")
                color: Theme.white
                font: Fonts.bold(16)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.chooser.confirmAction()
            }
        }
    }
    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: panel.bottom
        anchors.topMargin: 20
        visible: root.chooser.isFirst
        name: "guide_arrow"
        size: 60
    }
    TextLabel {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: panel.bottom
        anchors.topMargin: 100
        visible: root.chooser.isFirst
        text: Tr.tr("选择相应的线路，点击确认")
        color: Theme.white
        font: Fonts.system(15)
    }
}
