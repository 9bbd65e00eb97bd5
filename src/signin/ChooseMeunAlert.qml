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
        color: "#80000000"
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
        color: "white"
        MouseArea { anchors.fill: parent }

        TextLabel {
            id: titleLabel
            anchors.horizontalCenter: parent.horizontalCenter
            height: 35
            verticalAlignment: Text.AlignVCenter
            text: root.chooser.title
            color: "#101010"
            font: Fonts.bold(16)
        }
        TextButton {
            objectName: "chooserClose"
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: titleLabel.verticalCenter
            width: 35
            height: 35
            title: "✕"
            titleColor: "#9C9C9C"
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
            color: "#9C9C9C"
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
            color: "red"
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
                    color: "#101010"
                    font: Fonts.bold(16)
                }
                Rectangle {
                    objectName: "chooserCheck"
                    anchors.right: parent.right
                    anchors.rightMargin: 17
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 10
                    border.width: 1
                    border.color: parent.selected ? "#076FFF" : "#CCCCCC"
                    color: parent.selected ? "#076FFF" : "white"
                }
                Rectangle {
                    x: 40
                    anchors.bottom: parent.bottom
                    width: 220
                    height: 0.5
                    color: "#F2F2F2"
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
            color: "#076FFF"
            TextLabel {
                anchors.centerIn: parent
                text: Tr.tr("确认")
                color: "white"
                font: Fonts.bold(16)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.chooser.confirmAction()
            }
        }
    }
    TextLabel {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: panel.bottom
        anchors.topMargin: 20
        visible: root.chooser.isFirst
        text: "⬆"
        color: "white"
        font: Fonts.system(40)
    }
    TextLabel {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: panel.bottom
        anchors.topMargin: 100
        visible: root.chooser.isFirst
        text: Tr.tr("选择相应的线路，点击确认")
        color: "white"
        font: Fonts.system(15)
    }
}
