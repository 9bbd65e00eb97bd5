import QtQuick
import IMClient.UI

// A row with a title and a QR-code picture at the right, opening the code.
// QrRow { title: Tr.tr("群二维码"); onTapped: controller.showQrCode() }
DisclosureRow {
    id: row
    property string qrImage: "mine_qrcode"
    titleColor: Theme.kit.rowTitle
    titleFont: Fonts.system(15)
    accessory: Component {
        Icon {
            objectName: "rowQr"
            size: 18
            name: row.qrImage
        }
    }
}
