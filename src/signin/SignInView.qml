import QtQuick
import IMClient.UI
import IMClient.SignIn

// The sign-in screen: user name (with the calling code in phone mode), password or SMS code,
// "立即登录", the forgotten-password and registration links, the switch-line button, the version
// and the agreement line; the first-launch guide and the server-line chooser above them.
Rectangle {
    id: root
    required property SignInViewController controller
    color: Theme.white

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    // The heading: the logo where the heading label stands.
    Icon {
        objectName: "signInLogo"
        x: 42
        y: 77
        name: "login_logo"
        size: 40
    }

    TextLabel {
        id: caption
        objectName: "phoneLabel"
        x: 44
        y: 177
        text: root.controller.useMobileRegister ? Tr.tr("手机") : Tr.tr("账号")
        color: Theme.textCaption
        font: Fonts.bold(14)
    }
    RoundTextField {
        id: userField
        inputName: "phoneNOTF"
        x: 44
        anchors.top: caption.bottom
        anchors.topMargin: 12
        width: root.width - 88
        fontSize: 13
        text: root.controller.userName
        placeholder: root.controller.useMobileRegister ? Tr.tr("请输入电话号码") : Tr.tr("请输入账号")
        leftView: root.controller.useMobileRegister ? areaButton : null
        onEdited: (t) => root.controller.userName = t
    }
    Item {
        id: areaButton
        width: 60
        height: 41
        visible: root.controller.useMobileRegister
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            TextLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.areaCode
                color: Theme.textHint
                font: Fonts.bold(13)
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "area_down_arrow"
                size: 18
            }
        }
        MouseArea {
            objectName: "areaBtn"
            anchors.fill: parent
            onClicked: root.controller.doArea()
        }
    }

    Item {
        id: modeRow
        x: 44
        width: userField.width
        anchors.top: userField.bottom
        anchors.topMargin: 10
        height: 30
        TextButton {
            objectName: "psdBtn"
            x: root.controller.loginType === 0 ? 0 : modeRow.width - width - 4
            height: 30
            alignment: root.controller.loginType === 0 ? Text.AlignLeft : Text.AlignRight
            title: Tr.tr("密码")
            bold: true
            titleColor: root.controller.loginType === 0 ? Theme.textCaption : Theme.brand
            onClicked: root.controller.changeLogInType(0)
        }
        TextButton {
            objectName: "vcodeBtn"
            visible: root.controller.useMobileRegister
            x: root.controller.loginType === 1 ? 0 : modeRow.width - width - 4
            height: 30
            alignment: root.controller.loginType === 1 ? Text.AlignLeft : Text.AlignRight
            title: Tr.tr("验证码")
            bold: true
            titleColor: root.controller.loginType === 1 ? Theme.textCaption : Theme.brand
            onClicked: root.controller.changeLogInType(1)
        }
    }

    RoundTextField {
        id: psdField
        inputName: "psdTF"
        visible: root.controller.loginType === 0
        x: 44
        anchors.top: userField.bottom
        anchors.topMargin: 43
        width: userField.width
        secure: !root.controller.passwordVisible
        text: root.controller.password
        placeholder: Tr.tr("请输入密码")
        onEdited: (t) => root.controller.password = t
        rightView: TextButton {
            objectName: "eyeBtn"
            width: 60
            height: 41
            icon: root.controller.passwordVisible ? "password_shown" : "password_hidden"
            onClicked: root.controller.clickPsd()
        }
    }
    RoundTextField {
        id: codeField
        inputName: "vCodeTF"
        visible: root.controller.loginType === 1
        x: 44
        y: psdField.y
        width: userField.width
        radius: 22
        text: root.controller.smsCode
        placeholder: Tr.tr("请输入验证码")
        onEdited: (t) => root.controller.smsCode = t
        rightView: Item {
            width: 60
            height: 41
            Rectangle {
                y: 12
                width: 0.5
                height: 20
                color: Theme.signIn.codeLine
            }
            TextButton {
                objectName: "sendCodeBtn"
                anchors.fill: parent
                title: root.controller.sendTitle
                enabled: root.controller.sendEnabled
                titleColor: root.controller.sendEnabled ? Theme.brand : Theme.textStrong
                onClicked: root.controller.sendClick()
            }
        }
    }

    Rectangle {
        id: loginButton
        objectName: "loginButton"
        x: 44
        anchors.top: psdField.bottom
        anchors.topMargin: 38
        width: userField.width
        height: 41
        radius: 20.5
        color: Theme.brand
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("立即登录")
            color: Theme.white
            font: Fonts.system(17)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.controller.MX_beginLogin()
        }
    }
    TextButton {
        objectName: "forgetPasswordBtn"
        visible: root.controller.useMobileRegister
        x: 44
        anchors.top: loginButton.bottom
        anchors.topMargin: 10
        width: userField.width
        height: 41
        title: Tr.tr("忘记密码")
        fontSize: 15
        onClicked: root.controller.doForgetPassword()
    }

    TextButton {
        id: registerButton
        objectName: "registerButton"
        x: 44
        y: root.height - (root.height >= 812 ? 120 : 100) - height
        width: userField.width
        height: 41
        radius: 20.5
        border.width: 1  // half a point on a 2x screen; a half pixel draws with gaps here
        border.color: Theme.signIn.fieldBorder
        title: Tr.tr("立即注册")
        fontSize: 17
        onClicked: root.controller.doRegister()
    }
    TextButton {
        id: changeServerBtn
        objectName: "changeServerBtn"
        x: 44
        y: root.height - (root.height >= 812 ? 80 : 60) - height
        width: userField.width
        height: 30
        title: Tr.tr("切换线路")
        onClicked: root.controller.changeServerAction()
    }
    TextLabel {
        objectName: "versionLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: changeServerBtn.bottom
        anchors.topMargin: 4
        text: root.controller.versionText
        color: Theme.signIn.version
        font: Fonts.system(12)
    }
    AgreementLine {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: 11
        y: root.height - (root.height >= 812 ? 35 : 15) - height
        maxWidth: root.width - 40
        agreed: root.controller.agreed
        onCheckPressed: root.controller.checkPressed()
        onLinkActivated: (link) => root.controller.openAgreementLink(link)
    }

    // The first-launch guide: points at the switch-line button.
    CoachMark {
        objectName: "signInGuide"
        anchors.fill: parent
        visible: root.controller.guideVisible
        target: changeServerBtn
        avoid: [registerButton]
        text: Tr.tr("网络不稳定，请点击“切换线路”")
        onDismissed: root.controller.dismissGuide()
    }

    ChooseMeunAlert {
        anchors.fill: parent
        chooser: root.controller.chooser
    }
}
