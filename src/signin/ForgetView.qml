import QtQuick
import IMClient.UI
import IMClient.SignIn

// The signed-in password reset: underlined fields in a column (phone with the calling code on
// the right, image code with its refresh, SMS code with a filled "发送", the new password twice)
// and "修改密码".
Rectangle {
    id: root
    required property PasswordResetScreen controller
    color: Theme.white

    Column {
        x: 30
        y: 34
        width: root.width - 60
        spacing: 10
        QX_TextField {
            id: fPhone
            width: parent.width
            placeholder: Tr.tr("请输入手机号")
            icon: "account"
            text: root.controller.phone
            Connections {
                target: fPhone.input
                function onTextEdited() { root.controller.phone = fPhone.input.text }
            }
            Connections {
                target: fPhone.input
                function onEditingFinished() { root.controller.phoneEditingFinished() }
            }
            rightView: TextButton {
                width: 90
                height: 40
                title: root.controller.areaCode
                titleColor: Theme.black
                onClicked: root.controller.doArea()
            }
        }
        QX_TextField {
            id: fImg
            width: parent.width
            placeholder: Tr.tr("请输入图形码")
            icon: "verify"
            text: root.controller.graphicsCode
            Connections {
                target: fImg.input
                function onTextEdited() { root.controller.graphicsCode = fImg.input.text }
            }
            rightView: Row {
                width: 120
                height: 40
                Image {
                    width: 80
                    height: 40
                    source: root.controller.imageCodeSource
                }
                TextButton {
                    width: 40
                    height: 40
                    objectName: "forgetRefreshImageCode"
                    icon: "refresh"
                    onClicked: root.controller.getImageCode()
                }
            }
        }
        QX_TextField {
            id: fCode
            width: parent.width
            placeholder: Tr.tr("请输入短信验证码")
            icon: "code"
            text: root.controller.vCode
            Connections {
                target: fCode.input
                function onTextEdited() { root.controller.vCode = fCode.input.text }
            }
            rightView: Item {
                width: 90
                height: 40
                TextButton {
                    x: 20
                    y: 5
                    width: 70
                    height: 30
                    radius: 5
                    color: root.controller.counting ? Theme.textSecondary : Theme.brand
                    title: root.controller.sendTitle
                    titleColor: Theme.white
                    enabled: root.controller.sendEnabled
                    onClicked: root.controller.getSmsCode()
                }
            }
        }
        QX_TextField {
            id: fPsd
            width: parent.width
            placeholder: Tr.tr("请输入密码")
            icon: "password"
            echoMode: root.controller.passwordVisible ? TextInput.Normal : TextInput.Password
            text: root.controller.password
            Connections {
                target: fPsd.input
                function onTextEdited() { root.controller.password = fPsd.input.text }
            }
            rightView: TextButton {
                objectName: "forgetShowPassword"
                width: 40
                height: 40
                icon: root.controller.passwordVisible ? "password_shown" : "password_hidden"
                onClicked: root.controller.clickPsd()
            }
        }
        QX_TextField {
            id: fPsd2
            width: parent.width
            placeholder: Tr.tr("请确认密码")
            icon: "password"
            echoMode: root.controller.passwordConfirmVisible ? TextInput.Normal : TextInput.Password
            text: root.controller.passwordConfirm
            Connections {
                target: fPsd2.input
                function onTextEdited() { root.controller.passwordConfirm = fPsd2.input.text }
            }
            rightView: TextButton {
                objectName: "forgetShowPasswordConfirm"
                width: 40
                height: 40
                icon: root.controller.passwordConfirmVisible ? "password_shown" : "password_hidden"
                onClicked: root.controller.click2Psd()
            }
        }
        Item {
            width: 1
            height: 10
        }
        DoneButton {
            width: parent.width
            title: Tr.tr("修改密码")
            onClicked: root.controller.doForgetPwd()
        }
    }
}
