/*
 * Offers the rows of the group information screen to the view as named roles, each read straight
 * from one member of the row record, while RowListModel supplies the list itself.
 */
#include "groups/info/QunViewInfoCell.h"

namespace groups {

namespace {
// Pairs a role name with a pointer to a member, so the value's type follows from the field. That
// type must be one QVariant can hold.
template <class T>
ui::RowListModel<QunViewInfoCell>::Role role(const char* name, T QunViewInfoCell::*field) {
    return {name, [field](const QunViewInfoCell& r) { return QVariant::fromValue(r.*field); }};
}
}  // namespace

// The view finds values by these strings, and some differ from the member's name: `row` is
// "rowIndex", `height` is "rowHeight". The last function gives a row's id.
QunViewInfoRowModel::QunViewInfoRowModel(QObject* parent)
    : RowListModel({role("rowId", &QunViewInfoCell::id),
                    role("section", &QunViewInfoCell::section),
                    role("rowIndex", &QunViewInfoCell::row),
                    role("title", &QunViewInfoCell::title),
                    role("info", &QunViewInfoCell::info),
                    role("avatar", &QunViewInfoCell::avatar),
                    role("showInfo", &QunViewInfoCell::showInfo),
                    role("showSwitch", &QunViewInfoCell::showSwitch),
                    role("showQr", &QunViewInfoCell::showQr),
                    role("showHead", &QunViewInfoCell::showHead),
                    role("showLine", &QunViewInfoCell::showLine),
                    role("showArrow", &QunViewInfoCell::showArrow),
                    role("switchOn", &QunViewInfoCell::switchOn),
                    role("switchEnabled", &QunViewInfoCell::switchEnabled),
                    role("notice", &QunViewInfoCell::notice),
                    role("noticeText", &QunViewInfoCell::noticeText),
                    role("noticeEmpty", &QunViewInfoCell::noticeEmpty),
                    role("rowHeight", &QunViewInfoCell::height),
                    role("gapAbove", &QunViewInfoCell::gapAbove)},
                   [](const QunViewInfoCell& r) { return r.id; }, parent) {}

}  // namespace groups
