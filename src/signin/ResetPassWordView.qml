import QtQuick
import IMClient.UI
import IMClient.SignIn

// The signed-out password reset: phone with calling code, the new password twice, the image
// code, the SMS code, "修改密码" and "返回登录".
Rectangle {
    id: root
    required property PasswordResetScreen controller
    color: Theme.white

    Flickable {
        anchors.fill: parent
        contentHeight: form.height + 30
        boundsBehavior: Flickable.StopAtBounds
        clip: true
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
                    text: Tr.tr("重置密码")
                    color: Theme.brand
                    font: Fonts.bold(26)
                }
            }
            CaptionedTextField {
                width: form.width
                caption: Tr.tr("手机")
                inputName: "resetPhoneNO"
                text: root.controller.phone
                placeholder: Tr.tr("请输入电话号码")
                leftView: areaButton
                onEdited: (t) => root.controller.phone = t
                onEditingDone: root.controller.phoneEditingFinished()
            }
            CaptionedTextField {
                width: form.width
                caption: Tr.tr("密码")
                inputName: "resetPassword"
                secure: !root.controller.passwordVisible
                text: root.controller.password
                placeholder: Tr.tr("请输入密码")
                onEdited: (t) => root.controller.password = t
                rightView: TextButton {
                    width: 60
                    height: 40
                    icon: root.controller.passwordVisible ? "password_shown" : "password_hidden"
                    onClicked: root.controller.clickPsd()
                }
            }
            CaptionedTextField {
                width: form.width
                caption: Tr.tr("密码")
                inputName: "resetPasswordConfirm"
                secure: !root.controller.passwordConfirmVisible
                text: root.controller.passwordConfirm
                placeholder: Tr.tr("请确认密码")
                onEdited: (t) => root.controller.passwordConfirm = t
                rightView: TextButton {
                    width: 60
                    height: 40
                    icon: root.controller.passwordConfirmVisible ? "password_shown" : "password_hidden"
                    onClicked: root.controller.click2Psd()
                }
            }
            CaptionedTextField {
                width: form.width
                caption: Tr.tr("图形码")
                inputName: "resetGraphicsCode"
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
                            objectName: "resetGraphicsCodeBtn"
                            anchors.fill: parent
                            onClicked: root.controller.getImageCode()
                        }
                    }
                }
            }
            CaptionedTextField {
                width: form.width
                caption: Tr.tr("验证码")
                inputName: "resetVCode"
                text: root.controller.vCode
                placeholder: Tr.tr("请输入验证码")
                onEdited: (t) => root.controller.vCode = t
                rightView: TextButton {
                    objectName: "resetCodeMsgBtn"
                    width: 60
                    height: 40
                    title: root.controller.sendTitle
                    enabled: root.controller.sendEnabled
                    titleColor: root.controller.sendEnabled ? Theme.brand : Theme.textStrong
                    onClicked: root.controller.getSmsCode()
                }
            }
            Item {
                width: 1
                height: 7
            }
            Rectangle {
                objectName: "resetDoneBtn"
                width: form.width
                height: 40
                radius: 20
                color: Theme.brand
                TextLabel {
                    anchors.centerIn: parent
                    text: Tr.tr("修改密码")
                    color: Theme.white
                    font: Fonts.system(18)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.doForgetPwd()
                }
            }
            TextButton {
                objectName: "resetBackLoginBtn"
                width: form.width
                height: 40
                radius: 20
                border.width: 1
                border.color: Theme.signIn.fieldBorder
                title: Tr.tr("返回登录")
                onClicked: root.controller.backLogin()
            }
        }
    }
    Item {
        id: areaButton
        width: 60
        height: 40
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
            anchors.fill: parent
            onClicked: root.controller.doArea()
        }
    }
}
