import QtQuick
import IMClient.UI

// The agreement line with its check box: the two links ("-1" the service agreement, "-2" the
// privacy terms) and the box that shows the agreement state. The line is in the user's language.
Item {
    id: root
    property bool agreed: false
    // The widest the line may be; a longer line wraps.
    property real maxWidth: 335
    signal checkPressed()
    signal linkActivated(string link)
    height: Math.max(20, line.height)
    width: box.width + 1 + line.width

    Icon {
        id: box
        objectName: "agreementBox"
        size: 16
        anchors.verticalCenter: parent.verticalCenter
        name: root.agreed ? "login_checkon" : "login_checkoff"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            onClicked: root.checkPressed()
        }
    }
    // Styled text of our own: its parts are fixed texts from the translation tables.
    Text {
        id: line
        objectName: "agreementLine"
        x: box.width + 1
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.maxWidth - box.width - 1)
        wrapMode: Text.Wrap
        textFormat: Text.StyledText
        linkColor: Theme.link
        color: Theme.signIn.fieldBorder
        font: Fonts.named("Helvetica", 12)
        text: Tr.tr("已阅读并理解同意") + "<a href=\"-1\">" + Tr.tr("用户协议") + "</a>" + Tr.tr("和")
              + "<a href=\"-2\">" + Tr.tr("隐私政策") + "</a>"
        onLinkActivated: (link) => root.linkActivated(link)
        // The links are the line's only taps: a press outside them reaches nothing else.
        MouseArea {
            anchors.fill: parent
            cursorShape: line.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
            acceptedButtons: Qt.NoButton
        }
    }
}
