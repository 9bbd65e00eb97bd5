/*
 * Shows a group's members and mutes or unmutes the one tapped. The pager fetches members and
 * reports through its changed callback, which rebuilds the rows and then signals the view. A tap
 * stores the member's id in sheetFor_, which is what keeps the sheet open; a choice reads that id,
 * closes the sheet and sends the request. When the server agrees, the new state is written back
 * into the member entities the rows are built from.
 */
#include "groups/manage/GroupMuteViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "ui/Toast.h"

namespace groups {

// The pager is built from service_ and gidForInit_ because the parameters are already moved from;
// this relies on both members being declared before pager_.
GroupMuteViewController::GroupMuteViewController(std::shared_ptr<GroupManageService> service, QString gid,
                                                 QObject* parent)
    : BaseViewController(QStringLiteral("GroupMuteView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)),
      gidForInit_(std::move(gid)),
      pager_(groupMemberPager(kPageSize, service_, gidForInit_)) {
    setTitle(mlxTr(QStringLiteral("选择群成员")));
    // The rows are rebuilt before the signal, so its handlers find rows that match the pager's new
    // state.
    pager_.changed = [this] {
        showRows();
        emit listChanged();
    };
    pager_.failed = [this] {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("数据加载失败！")));
    };
}

// A title's position here is the index chooseMute expects, so both must keep the order of
// kMuteChoices.
QStringList GroupMuteViewController::choiceTitles() {
    QStringList out;
    for (const MuteChoice& c : kMuteChoices) out << QString::fromUtf8(c.title);
    return out;
}

void GroupMuteViewController::viewDidLoad() { pager_.loadMoreFull(); }

void GroupMuteViewController::showRows() {
    // With no group record the owner id stays empty and no row gets the owner badge.
    const GroupEntityPtr group = service_ ? service_->getGroupInfoByGid(gidForInit_) : nullptr;
    const QString ownerUid = group ? group->g_owner_user_uid : QString();
    const QString myUid = service_ ? service_->loginRostoer().user_uid : QString();
    const qint64 version = service_ ? service_->loginAvatarVersion() : 0;
    QList<GroupMuteRow> rows;
    for (const GroupMemberEntityPtr& m : pager_.shown())
        if (m) rows.append(GroupMuteRow::of(*m, ownerUid, myUid, version));
    rows_.sync(rows);
}

void GroupMuteViewController::loadMore() { pager_.loadMore(); }

void GroupMuteViewController::searchReturn(const QString& text) { pager_.search(text); }

void GroupMuteViewController::textDidChange(const QString& text) {
    if (text.isEmpty()) pager_.clearSearch();
}

// Looks in the list now shown, so a member who is absent from the current search results gives
// null.
GroupMemberEntityPtr GroupMuteViewController::memberById(const QString& uid) const {
    for (const GroupMemberEntityPtr& m : pager_.shown())
        if (m && m->user_uid == uid) return m;
    return nullptr;
}

void GroupMuteViewController::groupMenberMuted(const QString& uid) {
    if (!memberById(uid)) return;
    sheetFor_ = uid;
    emit sheetChanged();
}

void GroupMuteViewController::cancelSheet() {
    if (sheetFor_.isEmpty()) return;
    sheetFor_.clear();
    emit sheetChanged();
}

void GroupMuteViewController::chooseMute(int index) {
    // The member is looked up first because cancelSheet clears sheetFor_. The index is checked
    // after that, so an index out of range still closes the sheet but sends nothing. Index 3 sends
    // "1440".
    const GroupMemberEntityPtr member = memberById(sheetFor_);
    cancelSheet();
    if (!member || index < 0 || index >= int(kMuteChoices.size())) return;
    muted(member, QString::fromLatin1(kMuteChoices[size_t(index)].timeText));
}

void GroupMuteViewController::muted(const GroupMemberEntityPtr& member, const QString& timeText) {
    if (!member || !service_) return;
    const MuteRequest request = MuteRequest::forTime(timeText);
    if (Toast* toast = context().toast()) toast->showLoadingWithContent(QStringLiteral(""));
    // The callback holds the member by shared pointer, so the entity outlives a list that is
    // reloaded before the reply.
    service_->muteMember(member->g_id.isEmpty() ? gidForInit_ : member->g_id, member->user_uid, request.minutes,
                         request.lift, whileAlive([this, member, request](bool ok) {
        Toast* toast = context().toast();
        if (toast) toast->removeToast();
        if (!ok) return;
        const bool maySpeak = request.lifts();
        if (toast)
            toast->showUserDefineToast_OK(maySpeak ? mlxTr(QStringLiteral("解除禁言成功")) : mlxTr(QStringLiteral("禁言成功")));
        // The flag means "may speak": choice 7 ("99") has lift false, so it stores false here and
        // the row's muted becomes true.
        member->memberBannedState = maySpeak;
        // The same member in the other list (a search result and its full-list row) too.
        pager_.updateEverywhere(member->user_uid, [maySpeak](GroupMemberEntityPtr& m) {
            if (m) m->memberBannedState = maySpeak;
        });
    }));
}

}  // namespace groups
