import QtQuick
import IMClient.UI

// The agreement line with its check box: the two links ("-1" user agreement, "-2" privacy
// policy) and the box that shows the agreement state. The line is shown as it stands.
Item {
    id: root
    property bool agreed: false
    signal checkPressed()
    signal linkActivated(string link)
    height: 20
    width: box.width + 1 + line.implicitWidth

    Rectangle {
        id: box
        objectName: "agreementBox"
        width: 16
        height: 16
        anchors.verticalCenter: parent.verticalCenter
        radius: 8
        border.width: 1
        border.color: root.agreed ? "#076FFF" : "#b4b4b4"
        color: root.agreed ? "#076FFF" : "white"
        TextLabel {
            anchors.centerIn: parent
            visible: root.agreed
            text: "✓"
            color: "white"
            font: Fonts.bold(11)
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            onClicked: root.checkPressed()
        }
    }
    // Rich text, but fixed: nothing from outside is shown in it.
    Text {
        id: line
        objectName: "agreementLine"
        x: box.width + 1
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.StyledText
        linkColor: "#4995ff"
        color: "#b4b4b4"
        font: Fonts.named("Helvetica", 12)
        text: "已阅读并理解同意<a href=\"-1\">用户协议</a>和<a href=\"-2\">隐私政策</a>" // not-ui-text: shown as it stands
        onLinkActivated: (link) => root.linkActivated(link)
    }
}
