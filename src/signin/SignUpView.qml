import QtQuick
import IMClient.UI
import IMClient.SignIn

// The registration screen: phone mode (phone, password, invitation, image code, SMS code) or
// account mode (account, nickname, password, invitation), "立即注册", "返回登录" and the
// agreement line.
Rectangle {
    id: root
    required property SignUpController controller
    color: Theme.white

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: 40
        contentHeight: form.height + 30
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        MouseArea {
            width: root.width
            height: form.height + 30
            onClicked: root.forceActiveFocus()
        }
        Column {
            id: form
            x: 44
            y: 20
            width: root.width - 88
            spacing: 13
            Row {
                height: 50
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "login_logo"
                    size: 40
                }
                TextLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.tr("注册")
                    color: Theme.brand
                    font: Fonts.bold(26)
                }
            }
            CaptionedTextField {
                width: form.width
                caption: root.controller.useMobileRegister ? Tr.tr("手机") : Tr.tr("账号")
                inputName: "signUpPhoneNO"
                text: root.controller.userName
                placeholder: root.controller.useMobileRegister ? Tr.tr("请输入电话号码") : Tr.tr("请输入账号-注册")
                leftView: root.controller.useMobileRegister ? areaButton : null
                onEdited: (t) => { if (!root.controller.userNameEdited(t)) undoEdit() }
                onEditingDone: root.controller.userNameEditingFinished()
            }
            CaptionedTextField {
                width: form.width
                visible: !root.controller.useMobileRegister
                caption: Tr.tr("昵称")
                inputName: "signUpNickname"
                text: root.controller.nickname
                placeholder: Tr.tr("请输入昵称")
                onEdited: (t) => root.controller.nickname = t
            }
            CaptionedTextField {
                width: form.width
                caption: Tr.tr("密码")
                inputName: "signUpPassword"
                secure: !root.controller.passwordVisible
                text: root.controller.password
                placeholder: Tr.tr("请输入密码")
                onEdited: (t) => root.controller.password = t
                rightView: TextButton {
                    width: 60
                    height: 40
                    objectName: "signUpEyeBtn"
                    icon: root.controller.passwordVisible ? "password_shown" : "password_hidden"
                    onClicked: root.controller.clickPsd()
                }
            }
            CaptionedTextField {
                width: form.width
                visible: root.controller.inviteSwitch
                caption: Tr.tr("邀请码")
                inputName: "signUpInviteCode"
                text: root.controller.inviteCode
                placeholder: Tr.tr("请输入邀请码")
                onEdited: (t) => root.controller.inviteCode = t
            }
            CaptionedTextField {
                width: form.width
                visible: root.controller.useMobileRegister
                caption: Tr.tr("图形码")
                inputName: "signUpGraphicsCode"
                text: root.controller.graphicsCode
                placeholder: Tr.tr("请输入图形码")
                onEdited: (t) => root.controller.graphicsCode = t
                rightView: Item {
                    width: 80
                    height: 40
                    Rectangle {
                        y: 7
                        width: 60
                        height: 25
                        color: Theme.fieldBackground
                        Image {
                            anchors.fill: parent
                            source: root.controller.imageCodeSource
                        }
                        MouseArea {
                            objectName: "graphicsCodeBtn"
                            anchors.fill: parent
                            onClicked: root.controller.getImageCode()
                        }
                    }
                }
            }
            CaptionedTextField {
                width: form.width
                visible: root.controller.useMobileRegister
                caption: Tr.tr("验证码")
                inputName: "signUpVCode"
                text: root.controller.vCode
                placeholder: Tr.tr("请输入验证码")
                onEdited: (t) => root.controller.vCode = t
                rightView: Item {
                    width: 60
                    height: 40
                    Rectangle {
                        y: 10
                        width: 0.5
                        height: 20
                        color: Theme.signIn.codeLine
                    }
                    TextButton {
                        objectName: "codeMsgBtn"
                        anchors.fill: parent
                        title: root.controller.sendTitle
                        enabled: root.controller.sendEnabled
                        titleColor: root.controller.sendEnabled ? Theme.brand : Theme.textStrong
                        onClicked: root.controller.getSmsCode()
                    }
                }
            }
            Item {
                width: 1
                height: 7
            }
            Rectangle {
                objectName: "registerPsdBtn"
                width: form.width
                height: 40
                radius: 20
                color: Theme.brand
                TextLabel {
                    anchors.centerIn: parent
                    text: Tr.tr("立即注册")
                    color: Theme.white
                    font: Fonts.system(18)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.doRegister()
                }
            }
            TextButton {
                objectName: "backLoginBtn"
                width: form.width
                height: 40
                title: Tr.tr("返回登录")
                fontSize: 15
                onClicked: root.controller.backLogin()
            }
        }
    }
    Item {
        id: areaButton
        width: 60
        height: 40
        visible: root.controller.useMobileRegister
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            TextLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.areaCode
                color: Theme.textHint
                font: Fonts.bold(14)
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "area_down_arrow"
                size: 18
            }
        }
        MouseArea {
            objectName: "signUpAreaBtn"
            anchors.fill: parent
            onClicked: root.controller.doArea()
        }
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
}
