#pragma once
// "通讯录黑名单": the users the signed-in user blacklisted, in the server's order, each with a
// tick; "移除" takes the ticked ones off the blacklist in one request and puts them back in the
// roster. A removal in flight disables the button, so each tap sends one request; a refused
// removal keeps the ticks.

#include "contacts/search/ContactSearchService.h"
#include "shell/navigation/BaseViewController.h"
#include "ui/RowListModel.h"

#include <QStringList>
#include <QVariantList>
#include <memory>

namespace contacts {

struct BlacklistRow {
    QString rowId;  // the row's place and the user id
    QString userUid;
    QString nickname;
    QString avatar;
    bool ticked = false;
    bool operator==(const BlacklistRow&) const = default;
};

// Roles: userUid, nickname, avatar, ticked.
class BlacklistRowModel : public ui::RowListModel<BlacklistRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the blacklist")

public:
    explicit BlacklistRowModel(QObject* parent = nullptr);
    void setRows(const QList<BlacklistRow>& rows) { sync(rows); }
};

class BlacklistViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(BlacklistRowModel* rows READ rows CONSTANT)

public:
    explicit BlacklistViewController(std::shared_ptr<ContactSearchService> service, QObject* parent = nullptr);

    BlacklistRowModel* rows() { return &rows_; }
    const QVariantList& blackList() const { return blackList_; }
    const QStringList& flag() const { return flag_; }
    // The right bar button's text as shown ("移除" or "移除(n)").
    QString removeTitle() const;
    bool removing() const { return removing_; }

    void viewDidLoad() override;
    // Asks the server for the blacklist.
    void blackFriend();
    // A tap on row i (its tick button or anywhere on the row).
    Q_INVOKABLE void chooseClick(int row);
    // The right bar button.
    void removeClick();

    // {"userUid": id} objects as a JSON array text without white space, in reverse order.
    static QString UIUtilsFomateJsonArrWithArray(const QVariantList& array);

private:
    void refreshTable();
    void updateRows();
    void updateRemoveButton();
    int tickedCount() const;

    std::shared_ptr<ContactSearchService> service_;
    BlacklistRowModel rows_;
    QVariantList blackList_;
    QStringList flag_;
    QVariantList friendUidArray_;
    bool removing_ = false;
};

}  // namespace contacts
