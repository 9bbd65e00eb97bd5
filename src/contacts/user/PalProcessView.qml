import QtQuick
import IMClient.UI

// "验证请求": who asks (a tap opens their information) and with what words, then "前往验证" and "拒绝".
Rectangle {
    id: root
    required property var controller
    color: Theme.userInfo.background

    Rectangle {
        id: card
        width: root.width
        height: 220
        color: Theme.userInfo.card

        Item {
            id: touch
            objectName: "requesterArea"
            y: 20
            width: parent.width
            height: 80
            Avatar {
                id: face
                objectName: "requesterAvatar"
                x: 21
                y: 10
                size: 58
                radius: 7
                source: root.controller.avatar
            }
            TextLabel {
                id: name
                objectName: "requesterName"
                x: face.x + face.width + 18
                y: face.y
                height: face.height * 0.55
                width: Math.min(implicitWidth, root.width - 140)
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: root.controller.nickname
                color: Theme.userInfo.name
                font: Fonts.bold(18)
            }
            Icon {
                id: cert
                objectName: "requesterCert"
                visible: root.controller.certified
                name: "myqrcode_dui"
                size: 14
                x: name.x + name.width + 2
                width: visible ? 14 : 0
                anchors.verticalCenter: name.verticalCenter
            }
            Icon {
                objectName: "requesterSex"
                name: root.controller.male ? "male_icon" : "female_icon"
                size: 14
                x: cert.x + cert.width + 2
                anchors.verticalCenter: name.verticalCenter
            }
            TextLabel {
                objectName: "requesterId"
                x: name.x
                y: name.y + name.height
                height: face.height - name.height
                verticalAlignment: Text.AlignVCenter
                text: root.controller.uidText
                color: Theme.userInfo.detail
                font: Fonts.system(15)
            }
            MouseArea {
                anchors.fill: parent
                enabled: !root.controller.lookingUp
                onClicked: root.controller.clickSeeFriendInfo()
            }
        }
        Rectangle {
            x: 22
            y: touch.y + touch.height + 24
            width: parent.width - 44
            height: 72
            radius: 5
            color: Theme.userInfo.field
            clip: true
            TextLabel {
                objectName: "requestWords"
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 8
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                text: root.controller.words
                color: Theme.userInfo.fieldText
                font: Fonts.system(13)
            }
        }
    }
    Rectangle {
        id: agree
        objectName: "agreeButton"
        y: card.height + 8
        width: root.width
        height: 50
        color: agreeArea.pressed ? Theme.kit.rowPressed : Theme.userInfo.card
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("前往验证")
            color: Theme.brand
            font: Fonts.bold(16)
        }
        MouseArea {
            id: agreeArea
            anchors.fill: parent
            onClicked: root.controller.clickAgree()
        }
    }
    Rectangle {
        objectName: "rejectButton"
        y: agree.y + agree.height + 8
        width: root.width
        height: 50
        color: rejectArea.pressed ? Theme.kit.rowPressed : Theme.userInfo.card
        opacity: root.controller.rejecting ? 0.5 : 1
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("拒绝")
            color: Theme.userInfo.destructive
            font: Fonts.bold(16)
        }
        MouseArea {
            id: rejectArea
            anchors.fill: parent
            enabled: !root.controller.rejecting
            onClicked: root.controller.clickReject()
        }
    }
}
