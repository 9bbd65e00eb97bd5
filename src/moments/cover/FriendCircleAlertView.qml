import QtQuick
import IMClient.UI

// The picture-source sheet: the camera (type 0 with the second line "照片或视频"), the album, a
// band and "取消", on a white panel with rounded top corners that slides in from below the
// screen over a dimmed area. It only reports the choice; the owner opens the picker. A tap on
// the dimmed area, the band or "取消" closes it without a choice.
Item {
    id: root
    property int type: 0
    property bool open: false
    readonly property real panelHeight: height < 812 ? 165 : 185
    readonly property real shownTop: height - 165 - (height < 812 ? 0 : 20)
    readonly property Item panel: panel
    signal album()
    signal camera()
    signal dismissed()

    visible: open || slide.running
    z: 30

    Rectangle {
        objectName: "sheetDim"
        anchors.fill: parent
        color: Theme.black
        opacity: root.open ? 0.4 : 0
        Behavior on opacity { enabled: UiSettings.animations; NumberAnimation { duration: 200 } }
        TapHandler { onTapped: root.dismissed() }
    }
    Rectangle {
        id: panel
        objectName: "sheetPanel"
        width: root.width
        height: root.panelHeight + 10
        y: root.open ? root.shownTop : root.height
        radius: 10
        color: Theme.white
        Behavior on y { enabled: UiSettings.animations; NumberAnimation { id: slide; duration: 200 } }
        TapHandler { onTapped: root.dismissed() }

        Item {
            objectName: "sheetCamera"
            width: parent.width; height: 56
            Column {
                anchors.centerIn: parent
                spacing: 6
                TextLabel {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Tr.tr("拍摄")
                    font: Fonts.system(17)
                    color: Theme.moments.sheetCamera
                }
                TextLabel {
                    visible: root.type === 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Tr.tr("照片或视频")
                    font: Fonts.system(11)
                    color: Theme.moments.sheetHint
                }
            }
            TapHandler { onTapped: { root.dismissed(); root.camera() } }
        }
        Rectangle { y: 56; width: parent.width; height: 0.5; color: Theme.moments.sheetLine }
        Item {
            objectName: "sheetAlbum"
            y: 56.5; width: parent.width; height: 51
            TextLabel {
                anchors.centerIn: parent
                text: Tr.tr("从手机相册选择")
                font: Fonts.system(17)
                color: Theme.moments.sheetText
            }
            TapHandler { onTapped: { root.dismissed(); root.album() } }
        }
        Rectangle { objectName: "sheetBand"; y: 107.5; width: parent.width; height: 7; color: Theme.moments.sheetBand }
        Item {
            objectName: "sheetCancel"
            y: 114.5; width: parent.width; height: 51
            TextLabel {
                anchors.centerIn: parent
                text: Tr.tr("取消")
                font: Fonts.system(17)
                color: Theme.moments.sheetText
            }
            TapHandler { onTapped: root.dismissed() }
        }
    }
}
