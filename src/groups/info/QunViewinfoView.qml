import QtQuick
import IMClient.UI

// The group information screen: the member strip, the rows in their sections (grey gaps between
// sections), the footer, and the action sheet of the interval or the avatar source. The strip and
// the footer are views of other parts, loaded with their objects as `controller`.
Rectangle {
    id: root
    required property var controller
    color: Theme.groupInfo.background

    Flickable {
        id: flick
        objectName: "groupInfoTable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: flick.width

            Loader {
                id: stripLoader
                objectName: "groupInfoStrip"
                width: parent.width
                active: root.controller.strip !== null && root.controller.stripView.toString().length > 0
                function reload() {
                    if (active) setSource(root.controller.stripView, { controller: root.controller.strip })
                }
                onActiveChanged: reload()
                Component.onCompleted: reload()
            }

            Repeater {
                objectName: "groupInfoRows"
                model: root.controller.rows
                delegate: Column {
                    id: rowItem
                    required property int index
                    required property string rowId
                    required property string title
                    required property string info
                    required property string avatar
                    required property bool showInfo
                    required property bool showSwitch
                    required property bool showQr
                    required property bool showHead
                    required property bool showLine
                    required property bool showArrow
                    required property bool switchOn
                    required property bool switchEnabled
                    required property bool notice
                    required property string noticeText
                    required property bool noticeEmpty
                    required property int rowHeight
                    required property int gapAbove
                    width: column.width
                    visible: rowHeight > 0

                    Item { width: 1; height: rowItem.gapAbove }

                    QunViewInfoCell {
                        objectName: "row_" + rowItem.rowId
                        visible: !rowItem.notice
                        width: column.width
                        height: rowItem.notice ? 0 : rowItem.rowHeight
                        title: rowItem.title
                        info: rowItem.info
                        avatar: rowItem.avatar
                        showInfo: rowItem.showInfo
                        showSwitch: rowItem.showSwitch
                        showQr: rowItem.showQr
                        showHead: rowItem.showHead
                        showLine: rowItem.showLine
                        showArrow: rowItem.showArrow
                        switchOn: rowItem.switchOn
                        switchEnabled: rowItem.switchEnabled
                        onTapped: root.controller.didSelectRow(rowItem.index)
                        onSwitchClicked: root.controller.switchClicked(rowItem.index)
                    }

                    Rectangle {
                        objectName: rowItem.notice ? "row_" + rowItem.rowId : ""
                        visible: rowItem.notice
                        width: column.width
                        height: rowItem.notice ? rowItem.rowHeight : 0
                        color: Theme.white
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.controller.didSelectRow(rowItem.index)
                        }
                        TextLabel {
                            x: 20
                            y: 6
                            width: parent.width - 55
                            height: 25
                            verticalAlignment: Text.AlignVCenter
                            text: rowItem.title
                            color: Theme.groupInfo.noticeTitle
                            font: Fonts.named("Helvetica", 16)
                        }
                        Icon {
                            x: parent.width - 30
                            y: 22
                            size: 20
                            name: "r_arrow"
                        }
                        TextLabel {
                            objectName: "noticeText"
                            x: 20
                            y: 28
                            width: parent.width - 55
                            height: 34
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                            text: rowItem.noticeText
                            color: Theme.groupInfo.noticeText
                            font: Fonts.named("Helvetica", 13)
                        }
                    }
                }
            }

            Item { width: 1; height: root.controller.sectionCount > 0 ? 10 : 0 }

            Loader {
                id: footerLoader
                objectName: "groupInfoFooter"
                width: parent.width
                active: root.controller.footer !== null && root.controller.footerView.toString().length > 0
                function reload() {
                    if (active) setSource(root.controller.footerView, { controller: root.controller.footer })
                }
                onActiveChanged: reload()
                Connections {
                    target: root.controller
                    function onPartsChanged() { footerLoader.reload(); stripLoader.reload() }
                }
                Component.onCompleted: reload()
            }
            Item { width: 1; height: 20 }
        }
    }

    ActionSheet {
        objectName: "groupInfoSheet"
        anchors.fill: parent
        open: root.controller.sheetOpen
        actions: root.controller.sheetActions
        onChosen: index => root.controller.sheetChose(index)
        onCancelled: root.controller.sheetCancelled()
    }
}
