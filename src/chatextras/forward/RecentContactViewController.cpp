/*
 * Lists the recent chats and sends the shared picture to the one chosen. A tap records the target
 * in three fields and opens the confirmation card; the send then reads those fields together with
 * the picture's address and size from the shared record. Because that record can change while the
 * card is open, it is checked both when the card opens and when the send is made. The card closes
 * as soon as the send is handed over, the screen only after the report.
 */
#include "chatextras/forward/RecentContactViewController.h"

#include "chatextras/forward/ForwardRule.h"
#include "chatextras/forward/ForwardService.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/services/ContactsService.h"
#include "shell/services/GroupsService.h"
#include "storage/ChatKinds.h"
#include "ui/AvatarImageProvider.h"

using namespace chatextras;

RecentContactRowModel::RecentContactRowModel(QObject* parent)
    : RowListModel({{"title", [](const RecentContactRow& r) { return QVariant(r.title); }},
                    {"avatar", [](const RecentContactRow& r) { return QVariant(r.avatar); }},
                    {"group", [](const RecentContactRow& r) { return QVariant(r.dto.type == ChatType::kGroup); }}},
                   [](const RecentContactRow& r) { return r.key; }, parent) {}

RecentContactViewController::RecentContactViewController(QObject* parent)
    : BaseViewController(QStringLiteral("RecentContactView"), QStringLiteral("ChatExtras"), parent) {
    setTitle(mlxTr(QStringLiteral("最近联系人")));
}

// Stops a pending list read before the row model it would fill is destroyed.
RecentContactViewController::~RecentContactViewController() { disposableSet().dispose(); }

void RecentContactViewController::viewDidLoad() {
    if (const auto service = context().service<ForwardService>())
        disposableSet().add(service->sessionsOnce().deliverOnMainQueue().start(
            whileAlive([this](const QList<MessageDto>& sessions) { sessionsLoaded(sessions); })));
}

void RecentContactViewController::sessionsLoaded(const QList<MessageDto>& sessions) {
    const auto contacts = context().service<ContactsService>();
    QList<RecentContactRow> rows;
    for (const MessageDto& d : sessions) {
        // Only chats can receive the picture.
        if (d.type != ChatType::kSingle && d.type != ChatType::kGroup) continue;
        RecentContactRow row;
        // The type is part of the key, so a one-to-one chat and a group with the same conversation
        // id stay separate rows: type 2 with id 77 gives "2/77", type 0 gives "0/77".
        row.key = QStringLiteral("%1/%2").arg(d.type).arg(d.gId);
        row.dto = d;
        row.title = d.name;
        row.title.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        if (d.type == ChatType::kGroup && !d.gId.isEmpty()) {
            // Version 0 is passed because the conversation entry is all that is read here, not the
            // group itself.
            row.avatar = ui::AvatarImages::url(ui::AvatarImages::kGroup, d.gId, 0, row.title);
        } else if (d.type == ChatType::kSingle && contacts) {
            // The picture address is built only for a friend the roster knows and who has a
            // picture file; otherwise it stays empty.
            const RosterElementEntityPtr f = contacts->rosterById(d.tid);
            if (f && !f->userAvatarFileName.isEmpty())
                row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, d.tid, contacts->avatarVersion(d.tid), row.title);
        }
        rows << row;
    }
    rows_.sync(rows);
}

// ---- the two entries ----

void RecentContactViewController::chooseContacts() {
    ViewControllerFactory::open<Routes::ContactForward>(navigationController(), {});
}

void RecentContactViewController::chooseGroups() {
    // The group list reads its mode from the record when it is made; the plain list is the
    // default again for whoever opens it next.
    Singleton::sharedSingleton().setIsForward(QStringLiteral("1"));
    ViewControllerFactory::goGroupListController(navigationController());
    Singleton::sharedSingleton().setIsForward(QStringLiteral("0"));
}

// ---- a recent chat ----

void RecentContactViewController::selectRow(int row) {
    // Refuses a new target once a send has started, so the chosen fields keep describing that
    // send.
    if (sending_ || row < 0 || row >= rows_.rowCount()) return;
    const MessageDto& d = rows_.at(row).dto;
    if (d.type == ChatType::kGroup) {
        // A group without an id or a name is ignored and the previous choice stays untouched.
        if (d.gId.isEmpty() || d.name.isEmpty()) return;
        sendflag_ = 1;
        groupid_ = d.gId;
        contactid_.clear();
    } else {
        // Only a friend the roster holds.
        const auto contacts = context().service<ContactsService>();
        const RosterElementEntityPtr f = contacts ? contacts->rosterById(d.tid) : nullptr;
        if (!f || f->user_uid != d.tid) return;
        sendflag_ = 0;
        contactid_ = f->user_uid;
        // The conversation id comes from the roster entry, not from the tapped row. Both ids are
        // replaced together with the flag, so nothing of an earlier group choice remains.
        groupid_ = f->gId;
    }
    forwardClick();
}

void RecentContactViewController::forwardClick() {
    const Singleton& share = Singleton::sharedSingleton();
    if (!share.checkShareable(context().toast())) return;
    // Clears the picture of an earlier card first, so the new card never opens with an old image
    // while the load is running.
    cardImage_ = QImage();
    cardOpen_ = true;
    emit cardChanged();
    // A picture that cannot be loaded leaves the card without it; "发送" still sends.
    const QString path = share.imgpath();
    // The load may finish late. Its result is dropped if the card has closed, the image is null,
    // or the record now names another picture; the captured path is what makes the last case
    // visible.
    context().loadImage(path, whileAlive([this, path](const QImage& image) {
        if (!cardOpen_ || image.isNull() || path != Singleton::sharedSingleton().imgpath()) return;
        cardImage_ = image;
        emit cardChanged();
    }));
}

// Returning early when the card is already closed avoids a needless change signal.
void RecentContactViewController::closeCard() {
    if (!cardOpen_) return;
    cardOpen_ = false;
    cardImage_ = QImage();
    emit cardChanged();
}

void RecentContactViewController::cancelClick() { closeCard(); }

void RecentContactViewController::sendClick() {
    const auto service = context().service<ForwardService>();
    if (!cardOpen_ || sending_ || !service) return;
    const Singleton& share = Singleton::sharedSingleton();
    // If the record no longer holds a picture that can be shared, the card closes and nothing is
    // sent; `sending_` is still false, so another chat can be chosen.
    if (!share.checkShareable(context().toast())) return closeCard();
    const bool group = sendflag_ == 1;
    QString senderName = service->myNickname();
    // Starts from the user's own nickname and replaces it only for a group with a nickname set
    // there; without the groups service the own nickname stands.
    if (group)
        if (const auto groups = context().service<GroupsService>())
            senderName = forwardSenderName(ChatType::kGroup, groups->getGroupInfoByGid(groupid_), senderName);
    sending_ = true;
    // A group send passes "0" as the recipient and names the group through the conversation id
    // alone, while a friend send fills both. There is no opener to confirm to, hence the null
    // confirmation, which the completion skips before it navigates.
    service->sendImageFile(share.imgpath(), group ? QStringLiteral("0") : contactid_, groupid_, senderName,
                           group ? ChatType::kGroup : ChatType::kSingle, share.width(), share.height(),
                           forwardReported(*this, nullptr, [this] { navigationController()->popBack(1, this, true); }));
    closeCard();
}
