/*
 * Lists the friends found for a keyword, with chat and delete actions on each row. setFrendLists
 * keeps the records in frendLists_ and derives one row per user from them; the actions go back
 * from a row to its record through friendAtRow. The view controller owns the table, fills it on
 * load and refills it each time it appears. Deletion goes from doDeleteFriend through a
 * confirmation sheet to deleteConfirmed, which asks the service and shows the result as a toast.
 */
#include "contacts/search/FindKeywordTable.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/Alerts.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace contacts {

// The last function gives userUid as the row key, which is why setFrendLists must not produce two
// rows for one user.
KeywordRowModel::KeywordRowModel(QObject* parent)
    : RowListModel({{"userUid", [](const KeywordRow& r) { return QVariant(r.userUid); }},
                    {"name", [](const KeywordRow& r) { return QVariant(r.name); }},
                    {"avatar", [](const KeywordRow& r) { return QVariant(r.avatar); }},
                    {"online", [](const KeywordRow& r) { return QVariant(r.online); }},
                    {"unread", [](const KeywordRow& r) { return QVariant(r.unread); }},
                    {"unreadVisible", [](const KeywordRow& r) { return QVariant(r.unreadVisible); }}},
                   [](const KeywordRow& r) { return r.userUid; }, parent) {}

FindKeywordTable::FindKeywordTable(std::shared_ptr<ContactSearchService> service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {}

FindKeywordTable::~FindKeywordTable() {
    // Drops the outcome of a deletion still under way, since there is no table left to report it.
    if (deleteFriendDisposable_) deleteFriendDisposable_->dispose();
}

void FindKeywordTable::setFrendLists(const QList<RosterElementEntityPtr>& list) {
    frendLists_ = list;
    // The loops here and in friendAtRow dereference the entries unchecked and rely on this.
    frendLists_.removeAll(nullptr);
    const bool empty = frendLists_.isEmpty();
    // The flag can be taken from the friends instead of the rows: a list that is not empty yields
    // at least one row.
    if (empty != notDataVisible_) {
        notDataVisible_ = empty;
        emit notDataVisibleChanged();
    }
    QList<KeywordRow> rows;
    for (const RosterElementEntityPtr& r : frendLists_) {
        KeywordRow row;
        row.userUid = r->user_uid;
        row.name = r->tempName();
        row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, r->user_uid, r->avatarVersion, row.name);
        row.online = r->liveStatus != 0;
        const qint64 unread = service_ ? service_->unreadCount(r->user_uid) : 0;
        row.unreadVisible = unread > 0;
        // An unread count of 3 gives a visible "3"; zero or less gives a hidden "0".
        row.unread = unread > 0 ? QString::number(unread) : QStringLiteral("0");
        // One row per user.
        bool seen = false;
        // The first record of a user wins, and friendAtRow also returns the first, so a row's
        // actions use the record it was drawn from.
        for (const KeywordRow& k : rows) seen = seen || k.userUid == row.userUid;
        if (!seen) rows.append(row);
    }
    rows_.setRows(rows);
}

RosterElementEntityPtr FindKeywordTable::friendAtRow(int row) const {
    // Rows merge a user's duplicates: the row's user, not the list's entry of that index.
    if (row < 0 || row >= rows_.rowCount()) return nullptr;
    // For friends A, A, B the rows are A, B: row 1 is B, while entry 1 of the list is still A.
    const QString uid = rows_.at(row).userUid;
    for (const RosterElementEntityPtr& r : frendLists_)
        if (r->user_uid == uid) return r;
    return nullptr;
}

void FindKeywordTable::selectRow(int row) {
    const RosterElementEntityPtr ree = friendAtRow(row);
    if (!ree || !screen_) return;
    ViewControllerFactory::open<Routes::Chat>(screen_->navigationController(), {ree, {}});
}

void FindKeywordTable::doDeleteFriend(int row) {
    const RosterElementEntityPtr ree = friendAtRow(row);
    if (!ree) return;
    const QString title = QStringLiteral("%1“%2”，%3。")
                              .arg(mlxTr(QStringLiteral("删除")), ree->nickname, mlxTr(QStringLiteral("同时删除聊天记录")));
    auto* sheet = new UIAlertController(title, QString());
    sheet->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Cancel);
    QPointer<FindKeywordTable> self(this);
    // Captures the record, not the row number, so the confirmation deletes the friend named in the
    // title even if the rows were refilled while the sheet was open.
    sheet->addAction(mlxTr(QStringLiteral("确认删除好友")), UIAlertController::Destructive, [self, ree] {
        if (self) self->deleteConfirmed(ree);
    });
    sheet->present(screen_ ? screen_->context().window() : nullptr);
}

void FindKeywordTable::deleteConfirmed(const RosterElementEntityPtr& ree) {
    if (!service_) return;
    QPointer<FindKeywordTable> self(this);
    // The service may call back before it returns, so the callback must not depend on
    // deleteFriendDisposable_ being set. It checks self because the table can be gone by then.
    deleteFriendDisposable_ = service_->deleteFriend(ree->user_uid, ree->gId, 3, [self](bool ok) {
        if (!self) return;
        Toast* toast = self->screen_ ? self->screen_->context().toast() : nullptr;
        if (!toast) return;
        if (ok)
            toast->showUserDefineToast_OK(mlxTr(QStringLiteral("删除成功")));
        else
            toast->showToastWarn(mlxTr(QStringLiteral("删除失败")));
    });
}

void FindKeywordTable::touchesBegan() {
    if (toucheView_) toucheView_();
}

FindKeywordViewController::FindKeywordViewController(Routes::FindKeywordArgs args,
                                                     std::shared_ptr<ContactSearchService> service, QObject* parent)
    : BaseViewController(QStringLiteral("FindKeywordView"), QStringLiteral("Contacts"), parent),
      args_(std::move(args)), table_(std::move(service)) {
    // The table needs its screen for navigation, the window and toasts; without one selectRow does
    // nothing.
    table_.setScreen(this);
    setTitle(mlxTr(QStringLiteral("搜索结果")));
    // mlxTr gives the text at the time of the call, so the title has to be set again after a
    // language change.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("搜索结果"))); });
}

// Has to come before the first viewWillAppear, which refills the table from its own list and not
// from args_.
void FindKeywordViewController::viewDidLoad() { table_.setFrendLists(args_.frendLists); }

// Unread counts may have changed while a chat was open.
void FindKeywordViewController::viewWillAppear() { table_.setFrendLists(table_.frendLists()); }

}  // namespace contacts
