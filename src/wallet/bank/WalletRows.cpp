/*
 * Ties the fields of WalletRow to the role names that QML delegates read, one getter per role, and
 * gives the base list model a function that returns a row's id.
 */
#include "wallet/bank/WalletRows.h"

namespace wallet {

// Delegates find roles by these strings, so renaming one here breaks them.
WalletRowModel::WalletRowModel(QObject* parent)
    : RowListModel({{"id", [](const WalletRow& r) { return QVariant(r.id); }},
                    {"title", [](const WalletRow& r) { return QVariant(r.title); }},
                    {"detail", [](const WalletRow& r) { return QVariant(r.detail); }},
                    {"amount", [](const WalletRow& r) { return QVariant(r.amount); }},
                    {"extra", [](const WalletRow& r) { return QVariant(r.extra); }},
                    {"icon", [](const WalletRow& r) { return QVariant(r.icon); }},
                    {"month", [](const WalletRow& r) { return QVariant(r.month); }},
                    {"gold", [](const WalletRow& r) { return QVariant(r.gold); }}},
                   [](const WalletRow& r) { return r.id; }, parent) {}

}  // namespace wallet
