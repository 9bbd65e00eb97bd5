import QtQuick
import IMClient.UI

// A bottom sheet of actions and a cancel button over a scrim, over the area it fills: an optional
// title, one row per action ({title[, destructive]} or a plain title), a gap, "取消". A tap on an
// action reports its index (`chosen`, from 0); "取消" or a tap on the scrim reports `cancelled`.
//   ActionSheet { anchors.fill: parent; open: controller.sheetOpen; actions: [Tr.tr("拍照"), Tr.tr("从相册选择")] }
Item {
    id: root
    required property var actions
    property string title
    property bool open: false
    readonly property Item sheet: sheet
    signal chosen(int index)
    signal cancelled()

    visible: open
    z: 30

    FontMetrics { id: metrics; font: Fonts.system(17) }
    readonly property real rowHeight: Math.max(56, Math.ceil(metrics.height) + 30)

    Rectangle {
        objectName: "actionSheetScrim"
        anchors.fill: parent
        color: Theme.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: root.cancelled()
        }
    }
    Rectangle {
        id: sheet
        objectName: "actionSheet"
        width: parent.width
        height: column.height
        y: root.open ? root.height - height : root.height
        color: Theme.kit.sheet
        Behavior on y { enabled: UiSettings.animations; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            width: parent.width
            spacing: 0
            Rectangle {
                visible: root.title.length > 0
                width: parent.width
                height: visible ? titleLabel.height + 28 : 0
                color: Theme.kit.row
                TextLabel {
                    id: titleLabel
                    objectName: "actionSheetTitle"
                    anchors.centerIn: parent
                    width: parent.width - 2 * Theme.margin
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.title
                    color: Theme.textSecondary
                    font: Fonts.system(13)
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: Theme.separatorWidth
                    color: Theme.separator
                }
            }
            Repeater {
                model: root.actions
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property string label: typeof modelData === "string" ? modelData : modelData.title
                    readonly property bool destructive: typeof modelData !== "string" && modelData.destructive === true
                    objectName: "actionSheetItem" + index
                    width: column.width
                    height: root.rowHeight
                    color: area.pressed ? Theme.kit.rowPressed : Theme.kit.row
                    TextLabel {
                        anchors.centerIn: parent
                        text: row.label
                        color: row.destructive ? Theme.danger : Theme.kit.sheetText
                        font: Fonts.system(17)
                    }
                    Rectangle {
                        visible: row.index < root.actions.length - 1
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: Theme.separatorWidth
                        color: Theme.separator
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        onClicked: root.chosen(row.index)
                    }
                }
            }
            Item { width: parent.width; height: 8 }
            Rectangle {
                objectName: "actionSheetCancel"
                width: parent.width
                height: root.rowHeight
                color: cancelArea.pressed ? Theme.kit.rowPressed : Theme.kit.row
                TextLabel {
                    anchors.centerIn: parent
                    text: Tr.tr("取消")
                    color: Theme.kit.sheetText
                    font: Fonts.system(17)
                }
                MouseArea {
                    id: cancelArea
                    anchors.fill: parent
                    onClicked: root.cancelled()
                }
            }
        }
    }
}
