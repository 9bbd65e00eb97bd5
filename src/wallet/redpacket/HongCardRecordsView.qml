import QtQuick
import IMClient.UI
import IMClient.Wallet

// The red-packet records: the red bar, the two tabs on a red strip, and the list (pull down to
// load page 1 again; the end of the list loads the next page). "暂无记录" while it is empty.
Rectangle {
    id: root
    required property HongCardViewController controller
    color: Theme.white

    RedTitleBar {
        id: bar
        title: Tr.tr("红包记录")
        onBack: root.controller.back()
    }
    Rectangle {
        id: tabs
        y: bar.height
        width: parent.width
        height: 40
        color: Theme.redPacket.bar
        Repeater {
            model: [Tr.tr("收到的红包"), Tr.tr("发出的红包")]
            Item {
                objectName: index === 0 ? "receivedTab" : "sentTab"
                x: index * tabs.width / 2
                width: tabs.width / 2
                height: tabs.height
                TextLabel {
                    anchors.centerIn: parent
                    text: modelData
                    font: Fonts.system(14)
                    color: root.controller.receivedTab === (index === 0) ? Theme.redPacket.barText : Theme.redPacket.tabNormal
                }
                TapHandler { onTapped: root.controller.selectRedType(index === 0) }
            }
        }
    }
    ListView {
        id: list
        objectName: "records"
        anchors { top: tabs.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        model: root.controller.rows
        onAtYEndChanged: if (atYEnd && count > 0 && !root.controller.noMoreData) root.controller.loadMore()
        onDragEnded: if (contentY - originY < -60) root.controller.refresh()
        delegate: ModifyListCell {
            width: list.width
            name: model.name
            amount: model.amount
            credit: model.received
            date: model.date
        }
    }
    TextLabel {
        objectName: "emptyLabel"
        visible: root.controller.empty
        anchors.centerIn: parent
        text: Tr.tr("暂无记录")
        font: Fonts.system(15)
        color: Theme.redPacket.empty
    }
}
