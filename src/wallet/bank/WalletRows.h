#pragma once
// The rows of the wallet's lists (cards, bills, movements, top-ups, detail rows): one row type
// whose fields each list uses as it needs.

#include "ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>

namespace wallet {

struct WalletRow {
    QString id;
    QString title = {};
    QString detail = {};     // second line (time, masked number)
    QString amount = {};
    QString extra = {};      // refund line, status
    QString icon = {};       // icon name or picture address
    QString month = {};      // the month header the row opens ("" for none)
    bool gold = false;
    bool operator==(const WalletRow&) const = default;
};

// Roles: id, title, detail, amount, extra, icon, month, gold.
class WalletRowModel : public ui::RowListModel<WalletRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to a wallet screen")
public:
    explicit WalletRowModel(QObject* parent = nullptr);
};

}  // namespace wallet
