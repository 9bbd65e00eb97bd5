import QtQuick
import IMClient.UI

// A row with a title and its value at the right, and a chevron when it opens an editor.
// ValueRow { title: Tr.tr("群名称"); value: controller.groupName; chevron: controller.canEdit; onTapped: ... }
DisclosureRow {
    property string value
    chevron: false
    detail: value
    titleColor: Theme.kit.rowTitle
    titleFont: Fonts.system(15)
    detailColor: Theme.kit.rowValue
    detailFont: Fonts.system(15)
}
