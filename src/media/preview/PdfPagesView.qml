import QtQuick
import QtQuick.Pdf
import IMClient.UI

// The pages of a PDF, one under the other, as wide as the screen. Loaded by the document preview
// only for a PDF, so that Qt PDF is not loaded before one is shown.
Item {
    id: root
    property url source
    clip: true

    PdfDocument {
        id: document
        source: root.source
    }
    ListView {
        objectName: "pdfPages"
        anchors.fill: parent
        spacing: 8
        model: document.status === PdfDocument.Ready ? document.pageCount : 0
        // Each page is one frame of the document read as a picture (Qt PDF's picture reader).
        delegate: Rectangle {
            required property int index
            readonly property size pagePoints: document.pagePointSize(index)
            width: root.width
            height: pagePoints.width > 0 ? root.width * pagePoints.height / pagePoints.width : root.width
            color: Theme.white
            Image {
                anchors.fill: parent
                sourceSize.width: root.width * 2
                fillMode: Image.PreserveAspectFit
                currentFrame: parent.index
                source: root.source
            }
        }
    }
    TextLabel {
        objectName: "pdfError"
        visible: document.status === PdfDocument.Error
        anchors.centerIn: parent
        color: Theme.textSecondary
        font: Fonts.system(14)
        text: Tr.tr("文件无法打开")
    }
}
