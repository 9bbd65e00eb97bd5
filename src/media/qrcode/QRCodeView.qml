import QtQuick
import IMClient.UI
import IMClient.Media

// A QR-code card: a white card with the avatar, the name (with the certified and sex badges on
// the user's own card), a line of text, the code picture from the server and the invitation
// under it. The bar's button opens the sheet (share, save); a save grabs the card as drawn.
Rectangle {
    id: root
    required property QRCodeViewController controller
    color: Theme.qrcode.screen
    enabled: controller.touchEnabled

    Connections {
        target: root.controller
        function onGrabRequested() {
            card.grabToImage(function (result) { root.controller.savePhotoToalbum(result.image) })
        }
    }

    Rectangle {
        id: card
        objectName: "qrCard"
        x: 30
        y: 30
        width: root.width - 60
        height: 450
        radius: 5
        color: Theme.qrcode.card

        Avatar {
            objectName: "qrAvatar"
            x: 30
            y: 20
            size: 60
            source: root.controller.avatar
        }

        Row {
            x: 100
            y: 40
            spacing: 2
            TextLabel {
                objectName: "qrName"
                width: Math.min(implicitWidth, root.width - 200)
                elide: Text.ElideRight
                color: Theme.qrcode.name
                font: Fonts.named("Helvetica", 16)
                text: root.controller.nickname
            }
            Icon {
                objectName: "qrCertified"
                visible: !root.controller.isGroup && root.controller.certified
                y: 2
                name: "myqrcode_dui"
                size: 16
            }
            Icon {
                objectName: "qrSex"
                visible: !root.controller.isGroup
                y: 2
                name: root.controller.female ? "myqrcode_girl" : "myqrcode_boy"
                size: 16
            }
        }

        TextLabel {
            objectName: "qrDescri"
            x: 100
            y: 64
            width: Math.min(200, card.width - 110)
            height: 30
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: Theme.qrcode.descri
            font: Fonts.system(12)
            text: root.controller.descri
        }

        Rectangle {
            id: code
            objectName: "qrCodeArea"
            x: 20
            y: 90
            width: root.width - 100
            height: width
            color: Theme.qrcode.codeEmpty
            PictureItem {
                objectName: "qrCodeImage"
                anchors.fill: parent
                visible: root.controller.hasCode
                image: root.controller.codeImage
            }
        }

        TextLabel {
            objectName: "qrInvite"
            x: 20
            y: code.y + code.height + 10
            width: root.width - 100
            height: 20
            horizontalAlignment: Text.AlignHCenter
            color: Theme.qrcode.invite
            font: Fonts.system(12)
            text: root.controller.bottomText
        }
    }

    ActionSheet {
        objectName: "qrSheet"
        anchors.fill: parent
        open: root.controller.sheetOpen
        actions: root.controller.sheetEntries
        onChosen: (index) => root.controller.sheetChosen(index)
        onCancelled: root.controller.sheetChosen(-1)
    }
}
