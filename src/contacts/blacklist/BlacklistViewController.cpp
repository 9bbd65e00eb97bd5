/*
 * Shows the blacklist with tickable rows and sends the ticked users off in one removal request.
 * The fetched entries stay in blackList_ as the server's maps, and flag_ runs parallel to it with
 * "1" for a ticked entry and "0" otherwise. A tap changes flag_, from which the visible rows and
 * the button's count are derived again. The button collects the ticked ids, and the reply either
 * closes the screen or leaves it as it was for another try.
 */
#include "contacts/blacklist/BlacklistViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace contacts {
namespace {

const QString kRemoveButton = QStringLiteral("removeButton");

// Ids may arrive as JSON numbers, which can be held as doubles. Going through a 64-bit integer
// keeps the plain digits, so 400069.0 becomes "400069", where a double's own text form may switch
// to an exponent. A missing value gives an empty text.
QString textOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    return v.toString();
}

}  // namespace

BlacklistRowModel::BlacklistRowModel(QObject* parent)
    : RowListModel({{"userUid", [](const BlacklistRow& r) { return QVariant(r.userUid); }},
                    {"nickname", [](const BlacklistRow& r) { return QVariant(r.nickname); }},
                    {"avatar", [](const BlacklistRow& r) { return QVariant(r.avatar); }},
                    {"ticked", [](const BlacklistRow& r) { return QVariant(r.ticked); }}},
                   [](const BlacklistRow& r) { return r.rowId; }, parent) {}

BlacklistViewController::BlacklistViewController(std::shared_ptr<ContactSearchService> service, QObject* parent)
    : BaseViewController(QStringLiteral("BlacklistView"), QStringLiteral("Contacts"), parent),
      service_(std::move(service)) {
    setTitle(mlxTr(QStringLiteral("通讯录黑名单")));
    // The title and the counted button text are set as finished strings, so both must be built
    // again when the language changes.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        setTitle(mlxTr(QStringLiteral("通讯录黑名单")));
        updateRemoveButton();
    });
    navigationItem()->addRightItem(kRemoveButton, QStringLiteral(MLX_KEY("移除")), [this] { removeClick(); });
}

void BlacklistViewController::viewDidLoad() { blackFriend(); }

void BlacklistViewController::blackFriend() {
    if (!service_) return;
    // The reply can come after the screen is gone, hence whileAlive around a callback that uses
    // this.
    service_->fetchBlacklist(whileAlive([this](const QVariantList& list) {
        if (list.isEmpty()) return;
        // Adds the entries of the list one by one behind those already held; it does not replace
        // them, so a second fetch extends the table.
        blackList_.append(list);
        refreshTable();
    }));
}

// Brings flag_ up to the length of blackList_ and leaves existing ticks alone: with 2 flags and 5
// entries, three "0" are added.
void BlacklistViewController::refreshTable() {
    while (flag_.size() < blackList_.size()) flag_.append(QStringLiteral("0"));
    updateRows();
}

void BlacklistViewController::updateRows() {
    QList<BlacklistRow> rows;
    for (qsizetype i = 0; i < blackList_.size(); ++i) {
        const QVariantMap e = blackList_.at(i).toMap();
        BlacklistRow row;
        row.userUid = textOf(e.value(QStringLiteral("userUid")));
        row.nickname = e.value(QStringLiteral("nickname")).toString();
        const qint64 version = service_ ? service_->avatarVersion(row.userUid) : 0;
        row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, row.userUid, version, row.nickname);
        row.ticked = i < flag_.size() && flag_.at(i) == QLatin1String("1");
        // The place is part of the key, so two entries with the same user id still have distinct
        // rows: "0:400069" and "2:400069".
        row.rowId = QStringLiteral("%1:%2").arg(i).arg(row.userUid);
        rows.append(row);
    }
    rows_.setRows(rows);
}

int BlacklistViewController::tickedCount() const { return int(flag_.count(QStringLiteral("1"))); }

QString BlacklistViewController::removeTitle() const {
    const int n = tickedCount();
    const QString remove = mlxTr(QStringLiteral("移除"));
    return n > 0 ? QStringLiteral("%1(%2)").arg(remove).arg(n) : remove;
}

void BlacklistViewController::updateRemoveButton() {
    if (BarButtonItem* item = navigationItem()->item(kRemoveButton)) {
        const int n = tickedCount();
        // Without ticks the item gets the same key it was created with; with two ticks it gets the
        // translated text and the count, "移除(2)".
        item->setText(n > 0 ? removeTitle() : QStringLiteral(MLX_KEY("移除")));
    }
}

void BlacklistViewController::chooseClick(int row) {
    if (row < 0 || row >= flag_.size()) return;
    flag_[row] = flag_.at(row) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    updateRows();
    updateRemoveButton();
}

void BlacklistViewController::removeClick() {
    // Together with the disabled button this keeps a second request from starting before the reply
    // to the first.
    if (removing_) return;
    BarButtonItem* button = navigationItem()->item(kRemoveButton);
    if (button) button->setEnabled(false);
    // Collected afresh on each tap, so ids from a refused attempt are not sent twice.
    friendUidArray_.clear();
    for (qsizetype i = 0; i < flag_.size() && i < blackList_.size(); ++i)
        if (flag_.at(i) == QLatin1String("1"))
            friendUidArray_.append(
                QVariantMap{{QStringLiteral("userUid"), blackList_.at(i).toMap().value(QStringLiteral("userUid"))}});
    if (friendUidArray_.isEmpty() || !service_) {
        // Nothing was sent, so no reply will come to enable the button again; it has to happen
        // here.
        if (button) button->setEnabled(true);
        return;
    }
    removing_ = true;
    IMLOG(QStringLiteral("removing %1 users from the blacklist").arg(friendUidArray_.size()));
    service_->removeFromBlacklist(
        UIUtilsFomateJsonArrWithArray(friendUidArray_),
        whileAlive([this](bool ok) {
            // Reset before the result is looked at, so that success and failure both leave the
            // screen ready for a new request.
            removing_ = false;
            if (BarButtonItem* b = navigationItem()->item(kRemoveButton)) b->setEnabled(true);
            Toast* toast = context().toast();
            if (!ok) {
                if (toast) toast->showToastWarn(mlxTr(QStringLiteral("移除黑名单失败")));
                return;
            }
            if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("移除黑名单成功")));
            // Pops only while this screen is on top; if another one was pushed during the request,
            // the pop would close that one instead.
            if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
                nav->popViewControllerAnimated(true);
        }));
}

// Ids are written as strings even when they came as numbers: 1, 2, 3 gives
// [{"userUid":"3"},{"userUid":"2"},{"userUid":"1"}], and an empty list gives [].
QString BlacklistViewController::UIUtilsFomateJsonArrWithArray(const QVariantList& array) {
    QJsonArray out;
    for (qsizetype i = array.size() - 1; i >= 0; --i)
        out.append(QJsonObject{{QStringLiteral("userUid"), textOf(array.at(i).toMap().value(QStringLiteral("userUid")))}});
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

}  // namespace contacts
