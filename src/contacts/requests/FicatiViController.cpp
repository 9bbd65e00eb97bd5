/*
 * Turns the server's friend requests into table rows and reports them back to the contacts
 * service. verificationDatas_ is the source: loaded fills it, clearAddFriendReqItems thins it, and
 * refreshUI derives rows_ and tableVisible_ from it. viewDidLoad has to run before viewWillAppear,
 * because it creates the observer that viewWillAppear attaches. Changes made while the observer is
 * detached reach the rows through the refreshUI call in viewWillAppear.
 */
#include "contacts/requests/FicatiViController.h"

#include "contacts/tab/ContactRowModel.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/services/ContactsService.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace {

// The key is the entity's address in hexadecimal, so two requests from one user stay distinct. It
// identifies a request only while that entity is alive and must not be stored beyond that.
QString rowId(const RosterElementEntityPtr& r) { return QString::number(quintptr(r.get()), 16); }

}  // namespace

FicatiViController::FicatiViController(QObject* parent)
    : BaseViewController(QStringLiteral("FicatiView"), QStringLiteral("Contacts"), parent) {
    setTitle(mlxTr(QStringLiteral("加好友请求")));
}

FicatiViController::~FicatiViController() {
    // The observer exists only once viewDidLoad has run; a screen destroyed before that has none
    // to detach.
    if (tableDatasObserver_) verificationDatas_.removeObserver(tableDatasObserver_);
    // The handler registered in viewDidLoad captures a raw this, so it has to be gone before the
    // object is.
    NotificationCenterFactory::processCompleteFriendReq_REMOVE(this);
}

void FicatiViController::viewDidLoad() {
    setTitle(mlxTr(QStringLiteral("加好友请求")));
    verificationDatas_.clear();
    refreshUI();
    loadDatas();
    QPointer<FicatiViController> self(this);
    tableDatasObserver_ = Requests::makeObserver([self](int, const RosterElementEntityPtr&) {
        if (self) self->refreshUI();
    });
    NotificationCenterFactory::processCompleteFriendReq_ADD(
        this, [this](const QVariant& object, const QVariantMap&) { clearAddFriendReqItems(object); });
}

void FicatiViController::viewWillAppear() {
    verificationDatas_.addObserver(tableDatasObserver_);
    refreshUI();
}

void FicatiViController::viewDidDisappear() { verificationDatas_.removeObserver(tableDatasObserver_); }

// ---- loading ----

void FicatiViController::loadDatas() {
    const auto contacts = context().service<ContactsService>();
    if (!contacts) return;
    contacts->fetchFriendRequests(whileAlive([this](const QList<RosterElementEntityPtr>& list) { loaded(list); }));
}

void FicatiViController::loaded(const QList<RosterElementEntityPtr>& reply) {
    QList<RosterElementEntityPtr> list;
    // Nulls are dropped here because the loops below and summaryOf dereference the entries
    // unchecked.
    for (const auto& r : reply)
        if (r) list << r;
    const auto contacts = context().service<ContactsService>();
    QStringList uids;
    // Ids are per user, while the entry's count is per request: two requests from A and one from B
    // give two ids and a count of 3.
    for (const auto& r : list)
        if (!uids.contains(r->user_uid)) uids << r->user_uid;
    contacts->addFriendRequestIds(uids);

    verificationDatas_.clear();
    for (const auto& r : list) verificationDatas_.add(r, true);

    if (!list.isEmpty())
        contacts->setFriendRequestEntry(summaryOf(list), timeMsOf(list.first()->beTimestamp), list.size());
    else
        contacts->clearFriendRequestEntry();
}

// The number is the total, not the remainder: five requests from A, B, C, D and E give "A,B,C等5人"
// before translation. Entries must not be null; an empty list gives an empty text.
QString FicatiViController::summaryOf(const QList<RosterElementEntityPtr>& requests) {
    QString summary;
    for (const auto& r : requests.mid(0, 3))
        summary = summary.isEmpty() ? r->nickname : QStringLiteral("%1,%2").arg(summary, r->nickname);
    if (requests.size() > 3)
        summary += mlxTr(QStringLiteral("等")) + QString::number(requests.size()) + mlxTr(QStringLiteral("人"));
    return summary;
}

// For example, "1700000000" becomes 1700000000000, and "1700000000000" comes back unchanged. Text
// that is not a number, or a value of zero or less, gives 0, which rowOf shows as an empty date.
qint64 FicatiViController::timeMsOf(const QString& beTimestamp) {
    bool ok = false;
    const qint64 value = beTimestamp.trimmed().toLongLong(&ok);
    if (!ok || value <= 0) return 0;
    return value > 2000000000LL ? value : value * 1000;
}

// ---- the rows ----

FicatRow FicatiViController::rowOf(const RosterElementEntityPtr& r, qint64 avatarVersion) {
    FicatRow row;
    row.id = rowId(r);
    row.uid = r->user_uid;
    row.title = r->nickname;
    // The two-argument arg fills both places in one pass, so a nickname containing "%2" is kept
    // literally.
    row.content = r->beDesc.isEmpty()
                      ? QStringLiteral("%1 %2").arg(r->nickname, mlxTr(QStringLiteral("邀请您成为好友")))
                      : r->beDesc;
    const qint64 ms = timeMsOf(r->beTimestamp);
    row.date = ms > 0 ? TimeTool::getTimeStringAutoShort2(TimeTool::stringToDate(QString::number(ms)), false)
                      : QString();
    row.avatarVersion = avatarVersion;
    // Ids from replies go into an avatar address only when they are plain ids.
    if (ContactRowModel::isPlainId(r->user_uid))
        row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, r->user_uid, avatarVersion, r->nickname);
    return row;
}

void FicatiViController::refreshUI() {
    const auto contacts = context().service<ContactsService>();
    QList<FicatRow> rows;
    for (const auto& r : verificationDatas_.getDataList())
        if (r) rows << rowOf(r, contacts ? contacts->avatarVersion(r->user_uid) : 0);
    rows_.sync(rows);
    const bool visible = !rows.isEmpty();
    // The one signal notifies both tableVisible and emptyHintVisible, which are opposites, and is
    // sent only on a real change.
    if (visible != tableVisible_) {
        tableVisible_ = visible;
        emit tableVisibleChanged();
    }
}

// Goes from row to request by key rather than by index, since refreshUI skips null entries and the
// rows can lag behind the list. A request that has left the list opens nothing.
void FicatiViController::selectRow(int row) {
    if (row < 0 || row >= rows_.rowCount()) return;
    const QString id = rows_.at(row).id;
    for (const auto& r : verificationDatas_.getDataList())
        if (r && rowId(r) == id) {
            ViewControllerFactory::goFriendReqProcessViewController(navigationController(), r);
            return;
        }
}

// ---- after processing ----

void FicatiViController::clearAddFriendReqItems(const QVariant& object) {
    if (!object.isValid() || object.isNull()) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("无效数据")));
        return;
    }
    const QString uid = object.toMap().value(QStringLiteral("uid")).toString();
    const auto contacts = context().service<ContactsService>();
    // Runs backwards so that a removal does not shift the entries still to be visited; one user
    // may have several requests here.
    for (qsizetype i = verificationDatas_.count() - 1; i >= 0; --i) {
        const RosterElementEntityPtr r = verificationDatas_.get(i);
        if (!r || r->user_uid != uid) continue;
        verificationDatas_.remove(i, true);
        if (contacts) contacts->removeFriendRequestId(uid);
    }
    if (!contacts) return;
    const QList<RosterElementEntityPtr> rest = verificationDatas_.getDataList();
    if (!rest.isEmpty() && rest.first())
        contacts->setFriendRequestEntry(rest.first()->nickname, timeMsOf(rest.first()->beTimestamp), rest.size());
    else
        contacts->clearFriendRequestEntry();
}
