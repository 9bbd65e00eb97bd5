/*
 * Runs the create-group picker from loading the friends to opening the new group's chat. The
 * roster goes through the view model, which returns letter sections, and showSections turns these
 * into rows. A tap flips the friend's shared mark, then updates the picked list and the picture
 * strip together, then the row. Finishing goes through the name prompt to one createGroup request,
 * whose reply swaps the picker for the chat.
 */
#include "groups/create/QunSelectMemberViewController.h"

#include "foundation/Json.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "storage/IMLoginUser.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace groups {

QunSelectMemberViewController::QunSelectMemberViewController(std::shared_ptr<QunService> service, QString gid,
                                                             QObject* parent)
    : BaseViewController(QStringLiteral("QunSelectMemberView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)),
      gidForInit_(std::move(gid)) {
    setTitle(mlxTr(QStringLiteral("选择联系人")));
}

// Covers the whole roster taken at load rather than just the picks; a picker that never loaded has
// an empty list and touches no marks.
QunSelectMemberViewController::~QunSelectMemberViewController() {
    for (const RosterElementEntityPtr& f : allContactArr_)
        if (f) f->isSel = false;
}

void QunSelectMemberViewController::viewDidLoad() {
    viewModel_ = std::make_unique<ContactViewModel>(context().timers());
    // Subscribed before the first resetRosters below so that no published sections are missed;
    // whileAlive drops a delivery that arrives after the screen is gone.
    disposableSet().add(viewModel_->rostersChangedSignal().deliverOnMainQueue().start(
        whileAlive([this](const SectionList& sections) { showSections(sections); })));
    allContactArr_ = service_ ? service_->rosterList() : QList<RosterElementEntityPtr>();
    // Old marks must go before the rows are built, because each row copies isSel.
    for (const RosterElementEntityPtr& f : allContactArr_)
        if (f) f->isSel = false;
    viewModel_->resetRosters(allContactArr_);
    // The model publishes its sections later, so the full list is also shown directly to avoid an
    // empty screen until then.
    showSections(ContactViewModel::sectionsOf(allContactArr_));
}

void QunSelectMemberViewController::showSections(const SectionList& sections) {
    QList<FriendPickRow> rows;
    QStringList letters;
    for (const SectionIndex& section : sections) {
        letters << section.indexTitle();
        for (const RosterElementEntityPtr& f : section.rosters())
            if (f) rows.append(FriendPickRow::of(*f, section.indexTitle()));
    }
    friends_.sync(rows);
    // The index letters are announced only when they differ, while the rows are synced on each
    // call.
    if (letters != indexes_) {
        indexes_ = letters;
        emit indexesChanged();
    }
}

// Zero hides the strip when nothing is picked. Three picks give 47 * 3 + 4 = 145; eight are capped
// at six and give 47 * 6 + 4 = 286, the rest being reached by scrolling.
int QunSelectMemberViewController::stripWidth() const {
    const int n = int(selectArr_.size());
    return n == 0 ? 0 : kStripItem * std::min(n, kStripVisible) + 4;
}

// With three picks the title reads "完成(3)"; with none the count is left out.
QString QunSelectMemberViewController::doneTitle() const {
    const QString done = mlxTr(QStringLiteral("完成"));
    return selectArr_.isEmpty() ? done : QStringLiteral("%1(%2)").arg(done).arg(selectArr_.size());
}

QStringList QunSelectMemberViewController::getSelectedItemsSimple() const {
    QStringList out;
    // No null check is needed: entries come only from friendById results that the callers have
    // already checked.
    for (const RosterElementEntityPtr& f : selectArr_) out << f->user_uid;
    return out;
}

// Searches the whole roster, not the search results, so a picture in the strip can be unpicked
// while the search hides that friend's row. It returns the shared record itself, so a mark set on
// it is seen outside this screen.
RosterElementEntityPtr QunSelectMemberViewController::friendById(const QString& uid) const {
    for (const RosterElementEntityPtr& f : allContactArr_)
        if (f && f->user_uid == uid) return f;
    return nullptr;
}

// A toggle that keeps selectArr_ and picked_ in step, with the same friends in the same order. It
// leaves isSel alone: the caller flips the mark exactly once for each call, or mark and list would
// disagree.
void QunSelectMemberViewController::addSelectData(const RosterElementEntityPtr& f) {
    if (selectArr_.contains(f)) {
        selectArr_.removeAll(f);
        picked_.remove(f->user_uid);
    } else {
        selectArr_.append(f);
        picked_.append({f->user_uid, ui::AvatarImages::url(ui::AvatarImages::kUser, f->user_uid,
                                                           f->avatarVersion > 0 ? f->avatarVersion : 0, f->nickname)});
    }
    emit pickedChanged();
}

void QunSelectMemberViewController::refreshRow(const RosterElementEntityPtr& f) {
    friends_.update(f->user_uid, [&](FriendPickRow& row) { row.selected = f->isSel; });
}

void QunSelectMemberViewController::selectFriend(const QString& uid) {
    const RosterElementEntityPtr f = friendById(uid);
    if (!f) return;
    // Flipped before refreshRow, which copies the mark into the row.
    f->isSel = !f->isSel;
    addSelectData(f);
    refreshRow(f);
}

void QunSelectMemberViewController::unpickFromStrip(const QString& uid) {
    const RosterElementEntityPtr f = friendById(uid);
    // Since addSelectData toggles, a late tap on a friend who is no longer picked would pick them
    // again without this check.
    if (!f || !selectArr_.contains(f)) return;
    f->isSel = !f->isSel;
    addSelectData(f);
    refreshRow(f);
}

void QunSelectMemberViewController::openFriendInfo(const QString& uid) {
    if (!service_) return;
    Toast* toast = context().toast();
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    // whileAlive guards only this screen; the toast has its own lifetime and may be gone when the
    // reply comes.
    const QPointer<Toast> guard(toast);
    service_->getFriendInfo(uid, whileAlive([this, guard](bool ok, const RosterElementEntityPtr& user) {
        if (guard) guard->removeToast();
        if (!ok || !user) return;
        ViewControllerFactory::goFriendInfoViewController(navigationController(), user, false);
    }));
}

void QunSelectMemberViewController::textDidChange(const QString& text) {
    if (text != searchText_) {
        searchText_ = text;
        emit searchTextChanged();
    }
    // Text that arrives before viewDidLoad is kept but not searched, as there is no model yet.
    if (!viewModel_) return;
    const QString query = text.toUpper();
    if (query.isEmpty()) {
        searchArr_.clear();
        viewModel_->resetRosters(allContactArr_);
        // Clearing the search restores the full list at once instead of waiting for the model; the
        // rows are built anew from isSel, so picks made during the search show their marks.
        showSections(ContactViewModel::sectionsOf(allContactArr_));
        return;
    }
    searchArr_.clear();
    for (const RosterElementEntityPtr& f : allContactArr_) {
        if (!f) continue;
        const bool found = f->nickname.contains(query) ||
                           IMLoginUser::transformToPinyin(f->nickname).toUpper().contains(query) ||
                           f->buddyRemark.contains(query);
        if (found) searchArr_.append(f);
    }
    // The list follows when the model publishes the sections.
    viewModel_->resetRosters(searchArr_);
}

void QunSelectMemberViewController::done() {
    if (selectArr_.isEmpty()) return;
    setNamePromptOpen(true);
}

void QunSelectMemberViewController::cancelName() { setNamePromptOpen(false); }

void QunSelectMemberViewController::confirmName(const QString& name) {
    // Closed before the length check, so after a refused name the user has to press "完成" again.
    setNamePromptOpen(false);
    // size() counts UTF-16 units, so 30 passes and 31 is refused, and a character outside the
    // basic plane, such as many emoji, counts as two.
    if (name.size() > kMaxNameLength) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("群名称最多允许30个字符")));
        return;
    }
    subitActiongname(name);
}

// Picks 7 and 9 with creator 3 give the members 7, 9, 3. No picks give an empty array even when
// the creator is known.
QString QunSelectMemberViewController::membersJson(const QStringList& pickedUids, const QString& creatorUid) {
    QVariantList members;
    for (const QString& uid : pickedUids) members.append(QVariantMap{{IMLoginUser::userUidStrKey, uid}});
    if (!creatorUid.isEmpty() && !pickedUids.isEmpty())
        members.append(QVariantMap{{IMLoginUser::userUidStrKey, creatorUid}});
    return QString::fromUtf8(KTZToolKits::toJSONBytesWithArray(members));
}

void QunSelectMemberViewController::subitActiongname(const QString& name) {
    Toast* toast = context().toast();
    if (selectArr_.isEmpty()) {
        if (toast) toast->showToastWarn(mlxTr(QStringLiteral("请选择要加入群聊的好友！")));
        return;
    }
    if (!service_ || submitting_) return;
    // Set before the request because createGroup can answer inside the call when there is no REST
    // client; setting it afterwards would leave the picker blocked for good.
    submitting_ = true;
    if (toast) toast->showGlobalHUD(true);
    const QString me = service_->loginRostoer().user_uid;
    const QPointer<Toast> guard(toast);
    service_->createGroup(me, name, membersJson(getSelectedItemsSimple(), me),
                          whileAlive([this, guard](bool ok, const GroupEntityPtr& group) {
                              // Cleared ahead of the early returns so that a failed attempt can be
                              // repeated.
                              submitting_ = false;
                              if (guard) guard->showGlobalHUD(false);
                              if (!ok || !group) return;  // the REST client showed the server's message
                              if (guard) guard->showUserDefineToast_OK(mlxTr(QStringLiteral("建群成功")));
                              NavigationController* nav = navigationController();
                              if (!nav) return;
                              // The chat takes the picker's place: leaving it returns to the opener.
                              Routes::GroupChatArgs chat;
                              chat.gid = group->g_id;
                              chat.gname = group->g_name;
                              BaseViewController* screen =
                                  ViewControllerFactory::create<Routes::GroupChat>(chat, ViewControllerFactory::environmentOf(nav));
                              // Another screen may have been opened over the picker while the
                              // request ran. Then the chat is pushed on top and the picker taken
                              // out from beneath: list, picker, info becomes list, info, chat. The
                              // stack is read after the push so that it already holds the chat.
                              if (nav->topViewController() == this) {
                                  nav->replaceTopViewController(screen, true);
                              } else {
                                  nav->pushViewController(screen, true);
                                  QList<BaseViewController*> stack = nav->viewControllers();
                                  if (stack.removeAll(this) > 0) nav->setViewControllers(stack, false);
                              }
                          }));
}

void QunSelectMemberViewController::setNamePromptOpen(bool open) {
    if (namePromptOpen_ == open) return;
    namePromptOpen_ = open;
    emit namePromptOpenChanged();
}

}  // namespace groups
