#pragma once
// The rows of the group information screen as its view draws them. Every row but the notice row
// is the information row cell: a title on the left and, on the right, any of an information text,
// a two-image switch, a small QR-code sign, a 60-point head image and a disclosure arrow, with a
// 1-point line along the bottom. The screen that fills a row says which of them show; the profile
// screen draws its rows with the same cell (QunViewInfoCell.qml).

#include "ui/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace groups {

struct QunViewInfoCell {
    QString id;  // the row's title key: one row per title, and taps go by it
    int section = 0;
    int row = 0;
    QString title;  // looked up
    QString info;
    QString avatar;  // the head image (group avatar row)
    bool showInfo = false;
    bool showSwitch = false;
    bool showQr = false;
    bool showHead = false;
    bool showLine = false;
    bool showArrow = false;
    bool switchOn = false;
    bool switchEnabled = true;
    bool notice = false;      // the notice row (its own layout)
    QString noticeText;       // the notice, or the hint when there is none
    bool noticeEmpty = false;
    int height = 50;
    int gapAbove = 0;  // the previous section's footer and this section's header, above a first row
};

class QunViewInfoRowModel : public ui::RowListModel<QunViewInfoCell> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the group information screen")
public:
    explicit QunViewInfoRowModel(QObject* parent = nullptr);
};

}  // namespace groups
