import QtQuick
import IMClient.UI
import IMClient.SignIn

// The web sign-in confirmation: the headline, the warning (or the server's message), "登录"
// and "取消登录".
Rectangle {
    id: root
    required property QRcodeLoginViewController controller
    color: Theme.white

    Icon {
        id: icon
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height / 2 - 150
        name: "desktop"
        size: 100
    }
    TextLabel {
        id: headline
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: icon.bottom
        anchors.topMargin: 30
        text: root.controller.headline
        color: Theme.signIn.qrMark
        font: Fonts.bold(27)
    }
    TextLabel {
        objectName: "qrDescri"
        x: 15
        width: root.width - 30
        anchors.top: headline.bottom
        anchors.topMargin: 30
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.controller.descriText
        color: Theme.signIn.qrWarning
        font: Fonts.bold(13)
    }
    TextButton {
        id: confirm
        objectName: "qrLogin"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 160
        width: 167
        height: 36
        radius: 5
        color: Theme.brand
        title: Tr.tr("登录")
        titleColor: Theme.white
        onClicked: root.controller.qRdoLogin()
    }
    TextButton {
        objectName: "qrCancel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: confirm.bottom
        anchors.topMargin: 20
        width: 167
        height: 36
        title: Tr.tr("取消登录")
        titleColor: Theme.signIn.qrCancel
        onClicked: root.controller.cancelClick()
    }
}
