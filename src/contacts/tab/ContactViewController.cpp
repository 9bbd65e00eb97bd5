/*
 * Shows the friend list with its badge, menu, delete sheet and remark swipe, or serves as the
 * target picker when a picture is forwarded. The roster goes from ContactsService into viewModel_,
 * which sends back finished sections on the main queue; setSections() stores them and
 * refreshTable() updates rows, count and empty hint together. Changes of the live status skip the
 * grouping and only refresh the rows. In forward mode a tapped friend becomes contactid_ and gid_,
 * a card asks for confirmation, and sendClick() sends the picture held by the Singleton.
 */
#include "contacts/tab/ContactViewController.h"

#include "contacts/tab/FriendProfileTap.h"
#include "contacts/user/PalService.h"
#include "contacts/user/UserEditRemarkViewController.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/services/ContactsService.h"
#include "ui/Toast.h"

// Only "1" turns on forward mode; any other text gives the normal contacts list. The mode is read
// again in viewDidLoad(), selectRow() and clickSearcAction().
ContactViewController::ContactViewController(const QString& isForward, QObject* parent)
    : ShowNavBarViewController(QStringLiteral("ContactView"), QStringLiteral("Contacts"), parent),
      forward_(isForward == QLatin1String("1")) {
    setNavigationTitle();
}

ContactViewController::~ContactViewController() {
    // The roster subscription feeds the view model from other threads: end it before the model goes.
    disposableSet().dispose();
    // These two subscriptions are kept outside disposableSet(), so the call above does not end
    // them.
    deleteFriendDisposable_->dispose();
    friendsLiveStatusChangeDisposable_->dispose();
}

void ContactViewController::setNavigationTitle() { setTitle(mlxTr(QStringLiteral("通讯录"))); }

// ---- the life of the screen ----

void ContactViewController::viewDidLoad() {
    setNavigationTitle();
    // The tab bar names its roots by the tab after a language change; the bar shows "通讯录".
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] { setNavigationTitle(); });
    if (!forward_)
        navigationItem()->addRightIconItem(QStringLiteral("moreButton"), QStringLiteral("person1_white"),
                                           [this] { doOpenMoreFunctions(); });

    // The view model has to exist before the subscriptions below, which capture or use it.
    viewModel_ = std::make_shared<ContactViewModel>(context().timers());
    if (const auto contacts = context().service<ContactsService>()) {
        // The list is handed over on whatever thread delivers it, so the callback holds the model
        // by shared pointer and touches nothing of the screen.
        disposableSet().add(contacts->rosterListChanges().start(
            [model = viewModel_](const QList<RosterElementEntityPtr>& list) { model->resetRosters(list); }));
        friendsLiveStatusChangeDisposable_->set(contacts->liveStatusChanges().deliverOnMainQueue().start(
            whileAlive([this](const QList<QStringList>& list) { friendsLiveStatusChange(list); })));
    }
    // The way back to the screen: sections are delivered on the main queue, where rows_ may be
    // changed, and whileAlive drops those that arrive after the screen is gone.
    disposableSet().add(viewModel_->rostersChangedSignal().deliverOnMainQueue().start(
        whileAlive([this](const SectionList& sections) { setSections(sections); })));

    // The badge as stored when the header is built: the stored value itself, no cap.
    const QVariant stored = UserDefaults::value(QStringLiteral("frendCount"));
    // A missing value or one that is not a number converts to 0 and hides the badge. A stored 150
    // shows as "150" here, while a later notification with 150 shows "99+".
    if (stored.toLongLong() > 0)
        setBadge(stored.toString(), true);
    else
        setBadge(QString(), false);
    NotificationCenter::defaultCenter().addObserver(NotificationCenterFactory::AddFrendNum, this,
                                                    [this](const QVariant& object, const QVariantMap&) {
                                                        addFrendNumAction(object);
                                                    });
    // Brings rows, count and empty hint into line before the first sections arrive.
    refreshTable();
}

void ContactViewController::viewWillAppear() {
    // Nothing is returned here; a new list reaches the screen through the roster subscription made
    // in viewDidLoad().
    if (const auto contacts = context().service<ContactsService>()) contacts->refreshRosterList();
}

// Otherwise the menu would still be open on return to this screen.
void ContactViewController::viewDidDisappear() { setMenuOpen(false); }

void ContactViewController::backBtnPressed() {
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- the list ----

void ContactViewController::refreshContactlist(const QList<RosterElementEntityPtr>& list) {
    // The view model is made in viewDidLoad(), so a list passed in earlier is dropped.
    if (viewModel_) viewModel_->resetRosters(list);
}

void ContactViewController::setSections(const SectionList& sections) {
    sections_ = sections;
    refreshTable();
}

void ContactViewController::refreshTable() {
    // The count comes from the view model and not from rows_, which leaves out repeated user ids.
    // It is set before the signal at the end, as the view reads count, hint and letters from there
    // on.
    count_ = viewModel_ ? viewModel_->count() : 0;
    rows_.setSections(sections_);
    rows_.refreshEntities();
    emptyHintVisible_ = count_ <= 0;
    emit sectionsChanged();
}

void ContactViewController::friendsLiveStatusChange(const QList<QStringList>& list) {
    // What the list holds is not read: it only tells that something changed, and the states are
    // taken again from the roster records in the rows. An empty list means no work.
    if (list.isEmpty()) return;
    rows_.refreshEntities();
}

QStringList ContactViewController::indexTitles() const {
    // The letters of the sections shown, so that every letter leads to a section on screen.
    QStringList out;
    for (const SectionIndex& s : sections_) out << s.indexTitle();
    return out;
}

QString ContactViewController::countText() const {
    return QStringLiteral(" %1 %2").arg(count_).arg(mlxTr(QStringLiteral("个好友")));
}

// ---- the badge ----

void ContactViewController::addFrendNumAction(const QVariant& number) {
    // A notification without a number counts as 0. So 100 gives "99+", 99 gives "99", and 0 or
    // less hides the badge.
    const qint64 n = number.isValid() ? number.toLongLong() : 0;
    if (n >= 100)
        setBadge(QStringLiteral("99+"), true);
    else if (n <= 0)
        setBadge(QStringLiteral("0"), false);
    else
        setBadge(QString::number(n), true);
}

void ContactViewController::setBadge(const QString& text, bool visible) {
    // Leaves early so that an unchanged badge sends no signal.
    if (text == badgeText_ && visible == badgeVisible_) return;
    badgeText_ = text;
    badgeVisible_ = visible;
    emit badgeChanged();
}

// ---- taps ----

void ContactViewController::selectRow(int row) {
    const RosterElementEntityPtr f = rows_.entityAt(row);
    // entityAt() gives null for a row out of range, so a tap that comes after the list has shrunk
    // ends here.
    if (!f) return;
    if (forward_) {
        contactid_ = f->user_uid;
        gid_ = f->gId;
        forwardClick();
        return;
    }
    ViewControllerFactory::goChatViewController(f, navigationController());
}

void ContactViewController::tapAvatar(int row) { contacts::openFriendProfile(*this, rows_.entityAt(row)); }

QVariantList ContactViewController::swipeActions(int row) const {
    if (!rows_.entityAt(row)) return {};
    return {QVariantMap{{QStringLiteral("kind"), QStringLiteral("remark")},
                        {QStringLiteral("title"), mlxTr(QStringLiteral("备注"))}}};
}

void ContactViewController::commitSwipe(int row) {
    const RosterElementEntityPtr f = rows_.entityAt(row);
    NavigationController* nav = navigationController();
    // Both are checked before the editor is made, since it is created without a parent and handed
    // straight to the navigation controller.
    if (!f || !nav) return;
    // The remark editor of this subsystem; the swipe deletes nothing.
    if (const auto service = context().service<contacts::PalService>())
        nav->pushViewController(new contacts::UserEditRemarkViewController(service, f));
}

void ContactViewController::clickSearcAction() {
    Routes::SearchContactArgs args;
    // Passes forward mode on, so that a tap in the search also asks on a card instead of opening
    // the chat.
    if (forward_) args.isForward = QStringLiteral("1");
    ViewControllerFactory::open<Routes::SearchContact>(navigationController(), args);
}

void ContactViewController::clickNewFriendsAction() {
    ViewControllerFactory::goVerificationsViewController(navigationController());
}

void ContactViewController::clickGroupChatAtion() {
    // This flag lives in the shared Singleton and outlasts the screens, so it is set before the
    // group list opens rather than left at the value of an earlier use.
    Singleton::sharedSingleton().setIsForward(QStringLiteral("0"));
    ViewControllerFactory::goGroupListController(navigationController());
}

void ContactViewController::fingerTappedLayoutTableEmptyHint() {
    ViewControllerFactory::goFindFriendViewController(navigationController());
}

// ---- the menu ----

QVariantList ContactViewController::menuItems() const {
    return {QVariantMap{{QStringLiteral("title"), mlxTr(QStringLiteral("消息群发"))},
                        {QStringLiteral("image"), QStringLiteral("contact_friend_qf")}},
            QVariantMap{{QStringLiteral("title"), mlxTr(QStringLiteral("添加好友"))},
                        {QStringLiteral("image"), QStringLiteral("contact_friend_add")}}};
}

void ContactViewController::doOpenMoreFunctions() { setMenuOpen(!menuOpen_); }

void ContactViewController::closeMenu() { setMenuOpen(false); }

void ContactViewController::setMenuOpen(bool open) {
    // Closing a closed menu, as viewDidDisappear() often does, sends no signal.
    if (open == menuOpen_) return;
    menuOpen_ = open;
    emit menuOpenChanged();
}

// Positions count from 1 in the order of menuItems(): 1 is the group message, 2 adds a friend. Any
// other number just closes the menu.
void ContactViewController::chooseMenuItem(int position) {
    setMenuOpen(false);
    NavigationController* nav = navigationController();
    if (position == 1) {
        // A message to all friends needs at least one section of them; without any, a warning
        // appears and this screen stays.
        if (sections_.isEmpty()) {
            if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("您还没有好友")));
            return;
        }
        ViewControllerFactory::open<Routes::AllSend>(nav, {});
    } else if (position == 2) {
        ViewControllerFactory::goFindFriendViewController(nav);
    }
}

// ---- forward mode ----

void ContactViewController::forwardClick() {
    // Clears the previous picture before the card opens, so that it never shows beside the new
    // target while the next one loads.
    cardImage_ = QImage();
    cardOpen_ = true;
    emit cardChanged();
    const QString path = Singleton::sharedSingleton().imgpath();
    if (path.isEmpty()) return;
    context().loadImage(path, [this, path](const QImage& image) {
        // Loading takes time: by now the card may be closed or another picture may have been
        // shared. Comparing the path with the current one keeps an old image off the card.
        if (!cardOpen_ || image.isNull() || path != Singleton::sharedSingleton().imgpath()) return;
        cardImage_ = image;
        emit cardChanged();
    });
}

void ContactViewController::closeCard() {
    // Makes a second close harmless and silent, since both the cancel and send paths end here.
    if (!cardOpen_) return;
    cardOpen_ = false;
    cardImage_ = QImage();
    emit cardChanged();
}

void ContactViewController::cancelClick() { closeCard(); }

void ContactViewController::sendClick() {
    if (!cardOpen_) return;
    const Singleton& share = Singleton::sharedSingleton();
    // If the picture fails the check, the card closes, nothing is sent and the screen stays where
    // it is.
    if (!share.checkShareable(context().toast())) return closeCard();
    if (const auto contacts = context().service<ContactsService>())
        contacts->sendPictureToFriend(share.imgpath(), contactid_, gid_, share.width(), share.height());
    closeCard();
    // Back to the screen that started the share (the recent-conversation picker lies between),
    // never past the root.
    if (NavigationController* nav = navigationController()) nav->popBack(2, this, true);
}

// ---- deleting a friend ----

void ContactViewController::doDeleteFriend(int row) {
    const RosterElementEntityPtr f = rows_.entityAt(row);
    if (!f) return;
    // The record itself is remembered, not just the row: a roster update may move the rows while
    // the sheet is open, and the confirmation must still delete the friend named in the title.
    deleting_ = f;
    deleteRow_ = row;
    // One call to arg() with all three texts fills them in a single pass, so a nickname that
    // itself contains "%3" stays as it is. Chained calls would replace it.
    deleteSheetTitle_ = QStringLiteral("%1“%2”，%3。")
                            .arg(mlxTr(QStringLiteral("删除")), f->nickname, mlxTr(QStringLiteral("同时删除聊天记录")));
    emit deleteSheetChanged();
}

void ContactViewController::cancelDeleteFriend() {
    // -1 stands for no row, as no sheet is open any more.
    deleteRow_ = -1;
    deleting_.reset();
    emit deleteSheetChanged();
}

void ContactViewController::confirmDeleteFriend() {
    // Copied first, because cancelDeleteFriend() resets deleting_. Closing the sheet before the
    // request also means that a second confirmation finds no friend and ends below.
    const RosterElementEntityPtr f = deleting_;
    cancelDeleteFriend();
    const auto contacts = context().service<ContactsService>();
    if (!f || !contacts) return;
    // The answer comes back on the main queue, where the toast is shown, and is ignored once the
    // screen is gone. It only reports the result; the rows are not touched here.
    deleteFriendDisposable_->set(contacts->deleteFriend(f->user_uid, f->gId, 3).deliverOnMainQueue().start(
        whileAlive([this](bool ok) {
            if (Toast* toast = context().toast()) {
                if (ok)
                    toast->showUserDefineToast_OK(mlxTr(QStringLiteral("删除成功")));
                else
                    toast->showToastWarn(mlxTr(QStringLiteral("删除失败")));
            }
        })));
}
