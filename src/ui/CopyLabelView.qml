import QtQuick
import IMClient.UI

// A label with a copy menu after a long press (1 s).
Rectangle {
    id: root
    required property string text
    property alias font: label.font
    property alias textColor: label.color
    property alias wrapMode: label.wrapMode
    readonly property CopyLabel copier: copier
    color: copier.backgroundColor
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    CopyLabel { id: copier; text: root.text }

    TextLabel {
        id: label
        objectName: "copyLabelText"
        anchors.fill: parent
        text: copier.text
        font: Fonts.system(15)
        wrapMode: Text.Wrap
    }
    MouseArea {
        objectName: "copyLabelArea"
        anchors.fill: parent
        onPressed: {
            copier.dismissMenu()
            copier.press()
        }
        onReleased: copier.release()
        onCanceled: copier.release()
    }
    // The menu: one item, "拷贝" (this title is not looked up).
    Rectangle {
        objectName: "copyMenu"
        visible: copier.menuVisible
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.top
        anchors.bottomMargin: 6
        width: copyTitle.implicitWidth + 28
        height: 36
        radius: 7
        color: Theme.kit.copyMenu
        TextLabel {
            id: copyTitle
            anchors.centerIn: parent
            color: Theme.kit.menuText
            font: Fonts.system(14)
            text: "拷贝" // not-ui-text: the copy menu keeps this title in every language
        }
        MouseArea {
            objectName: "copyMenuItem"
            anchors.fill: parent
            onClicked: copier.customCopy()
        }
    }
}
