import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Media

// The document preview under the bar: PDF pages (PdfPagesView, loaded only for a PDF), a picture
// fitted to the screen, plain text, or a panel with the file's icon, name and size.
Rectangle {
    id: root
    required property var controller
    color: Theme.background

    Loader {
        objectName: "previewPdf"
        anchors.fill: parent
        active: root.controller.kind === "pdf"
        source: active ? "PdfPagesView.qml" : ""
        onLoaded: item.source = Qt.binding(() => root.controller.fileUrl)
    }

    PictureItem {
        objectName: "previewPicture"
        visible: root.controller.kind === "picture"
        readonly property real scale: root.controller.picture.width > 0
            ? Math.min(root.width / root.controller.picture.width, root.height / root.controller.picture.height, 1) : 0
        width: root.controller.picture.width * scale
        height: root.controller.picture.height * scale
        anchors.centerIn: parent
        image: root.controller.picture
    }

    ScrollView {
        objectName: "previewTextScroll"
        visible: root.controller.kind === "text"
        anchors.fill: parent
        contentWidth: availableWidth
        Rectangle {
            width: root.width
            implicitHeight: textItem.implicitHeight + 32
            color: Theme.media.docText
            TextLabel {
                id: textItem
                objectName: "previewText"
                x: 16
                y: 16
                width: root.width - 32
                wrapMode: Text.Wrap
                color: Theme.text
                font: Fonts.system(14)
                text: root.controller.kind === "text" ? root.controller.text : ""
            }
        }
    }

    Column {
        objectName: "previewPanel"
        visible: root.controller.kind === "unknown" || root.controller.kind === "missing"
        anchors.centerIn: parent
        width: root.width - 60
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.controller.iconName
            size: 72
        }
        TextLabel {
            objectName: "previewName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.textStrong
            font: Fonts.system(16)
            text: root.controller.fileName
        }
        TextLabel {
            objectName: "previewSize"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: Theme.textSecondary
            font: Fonts.system(13)
            text: root.controller.kind === "missing" ? Tr.tr("文件不存在") : root.controller.sizeText
        }
        TextLabel {
            objectName: "previewHint"
            visible: root.controller.kind === "unknown"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: Fonts.system(13)
            text: Tr.tr("此文件暂不支持预览，可用其他应用打开")
        }
    }
}
