import QtQuick
import IMClient.UI

// The load-more footer of the paged member lists: `state` 0 idle, 1 refreshing, 2 no more data
// (a pager's FooterState). A tap while idle asks for the next page (`load`).
Item {
    id: root
    property int footerState: 0
    signal load()
    height: 44

    TextLabel {
        objectName: "footerText"
        anchors.centerIn: parent
        text: root.footerState === 1 ? Tr.tr("正在加载更多的数据...")
            : root.footerState === 2 ? Tr.tr("已经全部加载完毕") : Tr.tr("点击或上拉加载更多")
        color: Theme.groupMembers.footerText
        font: Fonts.system(14)
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.footerState === 0
        onClicked: root.load()
    }
}
