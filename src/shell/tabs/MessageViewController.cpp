/*
 * Shows the conversation list and turns taps, swipes and the "+" menu into service calls and new
 * screens. List changes take two steps: viewDidLoad applies each batch to sessions_ and queues it
 * in pending_, and showSessions later applies the queue to shown_ and the row model. Keeping two
 * lists lets the rows stand still while a swipe is open, with isFirst_ as the flag and
 * reloadTimer_ as the time limit. Row numbers coming from the view therefore refer to shown_, not
 * to sessions_. The title follows the transport core where one is given, else the link state.
 */
#include "shell/tabs/MessageViewController.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/BasicTool.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "server/AppConfig.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/services/ContactsService.h"
#include "shell/services/ConversationsService.h"
#include "shell/services/GroupsService.h"
#include "storage/ChatKinds.h"
#include "transport/ClientCoreSDK.h"
#include "ui/AvatarImageProvider.h"
#include "ui/BasicToolFeedback.h"

namespace {

const QString kOtherLoginStatus = QStringLiteral("OTHERLOGINSTATUS");

// What a row needs from the roster and the groups.
ConversationRowContext rowContextOf(const ScreenContext& context) {
    // The functions stored here look their data up on every call, so after a change of the mute
    // list or of an avatar the rows only need a refresh, not a new context.
    ConversationRowContext ctx;
    if (const auto conversations = context.service<ConversationsService>()) ctx.myUserId = conversations->myUserId();
    const auto contacts = context.service<ContactsService>();
    const auto groups = context.service<GroupsService>();
    ctx.isMuted = [contacts, groups](const MessageDto& d) {
        if (!groups) return false;
        const QStringList muted = groups->muteGIdRecords();
        if (d.type == ChatType::kSingle) {
            // A friend missing from the roster counts as not muted.
            const auto f = contacts ? contacts->rosterById(d.tid) : nullptr;
            // A one-to-one chat is matched by the gId of the friend's roster entry, not by the gId
            // of the row.
            return f && !f->gId.isEmpty() && muted.contains(f->gId);
        }
        if (d.type == ChatType::kGroup) {
            const auto g = groups->getGroupInfoByGid(d.gId);
            return g && !g->g_id.isEmpty() && muted.contains(g->g_id);
        }
        return false;
    };
    ctx.avatarVersion = [contacts, groups](const MessageDto& d) -> std::optional<qint64> {
        if (d.type == ChatType::kSingle) {
            // Someone outside the roster has no avatar version at all, whereas a group that cannot
            // be found gets version 0 below. clearGroupAvatarCache treats both as 0.
            if (d.tid.isEmpty() || !contacts || !contacts->rosterById(d.tid)) return std::nullopt;
            return contacts->avatarVersion(d.tid);
        }
        if (d.type == ChatType::kGroup && !d.gId.isEmpty()) {
            const auto g = groups ? groups->getGroupInfoByGid(d.gId) : nullptr;
            // The group's version is text: "12" gives 12, and text that is no number gives 0.
            return g ? g->groupAvatarVersion.toLongLong() : 0;
        }
        return std::nullopt;
    };
    return ctx;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

MessageViewController::MessageViewController(ClientCoreSDK* transportCore, QObject* parent)
    : ShowNavBarViewController(QStringLiteral("MessageView"), QStringLiteral("Shell"), parent), core_(transportCore) {
    // This already asks connected(), so core_ has to be set in the initialiser list.
    updateTitle();
    // The bar's right side: "+" outermost, then search.
    navigationItem()->addRightIconItem(QStringLiteral("addButton"), QStringLiteral("nav_add"), [this] { doAddFriends(); });
    navigationItem()->addRightIconItem(QStringLiteral("searchButton"), QStringLiteral("nav_search"), [this] { searchAction(); });
    // The tab bar retitles its roots when the language changes; keep the link state in it.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] { updateTitle(); });
}

MessageViewController::~MessageViewController() {
    NotificationCenterFactory::resetGroupAvatarCache_REMOVE(this);
    // The timer exists only once viewDidLoad has run; a screen destroyed before that has none.
    if (reloadTimer_) reloadTimer_->stop();
    disposableSet().dispose();
}

void MessageViewController::viewDidLoad() {
    // The rows need their context before the subscriptions below bring the first entries.
    model_.setContext(rowContextOf(context()));
    // When the wait ends the swipe flag is dropped before the rows change, so that later batches
    // are shown directly again.
    reloadTimer_ = context().timers()->createTimer(whileAlive([this] {
        setIsFirst(false);
        showSessions();
    }));

    // Observers first, then the two subscriptions.
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(NotificationCenter::OTHERDEVICELOGINOUT, this,
                       [this](const QVariant& object, const QVariantMap&) { otherDeviceLoginOut(object.toString()); });
    // A user's new avatar version: the rows of that user's chats.
    center.addObserver(NotificationCenter::K_MsgType_UPDATE_AVATAR, this, [this](const QVariant& object, const QVariantMap&) {
        model_.refreshAvatar(ui::AvatarImages::kUser, object.toString());
    });
    NotificationCenterFactory::resetGroupAvatarCache_ADD(
        this, [this](const QVariant& object, const QVariantMap&) { clearGroupAvatarCache(object.toString()); });

    if (const auto conversations = conversationsService()) {
        disposableSet().add(conversations->linkState().deliverOnMainQueue().start(
            whileAlive([this](const IMNetworkContext& link) {
                // Any state other than signed in counts as down, and the title then says that the
                // app is connecting.
                setLinkUp(link.state() == IMNetworkContext::kSignedIn);
                refreshNetworkStatusShow();
            })));
        disposableSet().add(conversations->sessionsChanges().deliverOnMainQueue().start(
            whileAlive([this](const SessionsChanges& changes) {
                // The screen's own copies of the entries.
                SessionsChanges copy = changes;
                // Copying keeps later edits of the service's entries from changing rows
                // unannounced. A change without a value has nothing to copy and passes as it is.
                for (auto& c : copy)
                    if (c.value) c.value = std::make_shared<MessageDto>(*c.value);
                // sessions_ takes the batch now, while pending_ collects batches in order of
                // arrival, so shown_ later goes through the same steps. The two share the copied
                // entries with each other, not with the service.
                applyListChanges(sessions_, copy);
                pending_ += copy;
                refreshTable();
            })));
    }

    // A take-over recorded before the screen was loaded signs out without a text. On the next
    // turn: the screen loads while the tab bar and the signed-in state are being set up, and
    // signing out in the middle of that leaves the builder with an account that is gone.
    if (UserDefaults::value(kOtherLoginStatus).toBool()) {
        // The flag is read again when the queued call runs, because it may have been cleared in
        // between. The empty text makes otherDeviceLoginOut sign out without a dialog.
        QMetaObject::invokeMethod(this, whileAlive([this] {
                                      if (UserDefaults::value(kOtherLoginStatus).toBool()) otherDeviceLoginOut(QString());
                                  }),
                                  Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------------
// Texts

QString MessageViewController::emptyHint() const { return mlxTr(QStringLiteral("没有新消息")); }

QString MessageViewController::netbadHint() const {
    return mlxTr(QStringLiteral("无法连接到服务器，请检查您的网络配置."));
}

QVariantList MessageViewController::menuItems() const {
    // The order is tied to chooseMenuItem, which counts from 1: adding a friend is position 1 and
    // marking everything read is 4.
    return {
        QVariantMap{{"title", mlxTr(QStringLiteral("添加好友"))}, {"image", "main_alarms_friend"}},
        QVariantMap{{"title", mlxTr(QStringLiteral("创建群聊"))}, {"image", "main_alarms_group"}},
        QVariantMap{{"title", mlxTr(QStringLiteral("扫一扫"))}, {"image", "main_alarms_san"}},
        QVariantMap{{"title", mlxTr(QStringLiteral("一键已读"))}, {"image", "main_alarms_clear"}},
    };
}

bool MessageViewController::ishideSystmeMsg(quint64 msgType) { return ChatMessage::isAdminOnlyNotice(msgType); }

// ---------------------------------------------------------------------------------------------
// Appearance and title

void MessageViewController::viewWillAppear() {
    const auto conversations = conversationsService();
    if (conversations) conversations->loadSessions();
    // The banner depends on the network type and not on the conversations, so it is refreshed even
    // without the service.
    refreshNetworkStatusShow();
    if (conversations) conversations->loadUnReadCount();
}

void MessageViewController::viewDidAppear() {
    // Without this guard a second appearance with no disappearance between would connect the slots
    // twice.
    if (!observingCore_) {
        // Set even when there is no core, because setLinkUp reads this flag as a sign that the tab
        // is visible.
        observingCore_ = true;
        if (core_) {
            coreObservers_ << connect(core_, &ClientCoreSDK::connectedToServerChanged, this,
                                      [this](bool) { updateTitle(); });
            coreObservers_ << connect(core_, &ClientCoreSDK::localDeviceNetworkOkChanged, this,
                                      [this](bool) { refreshNetworkStatusShow(); });
        }
    }
    // The title may have gone stale while nothing was observed, so it is worked out once on each
    // appearance.
    updateTitle();
}

void MessageViewController::viewDidDisappear() {
    if (observingCore_) {
        observingCore_ = false;
        // Only the stored connections are cut, so the language connection made in the constructor
        // stays.
        for (const auto& c : coreObservers_) disconnect(c);
        coreObservers_.clear();
    }
    closeMenu();
}

void MessageViewController::setLinkUp(bool up) {
    if (linkUp_ == up) return;
    linkUp_ = up;
    // Without the transport core the title follows the link state while the tab is visible.
    if (!core_ && observingCore_) updateTitle();
}

// Where a core is given its own flag decides and linkUp_ has no say.
bool MessageViewController::connected() const { return core_ ? core_->connectedToServer() : linkUp_; }

void MessageViewController::updateTitle() {
    const QString title = mlxTr(QStringLiteral("消息"));
    // Connected, the title is the plain word; otherwise the state follows in brackets, as in
    // 消息(连接中). Passing both texts in one arg call keeps a percent sign in the first from being
    // taken for a placeholder.
    setTitle(connected() ? title : QStringLiteral("%1(%2)").arg(title, mlxTr(QStringLiteral("连接中"))));
}

// ---------------------------------------------------------------------------------------------
// The list

void MessageViewController::setIsFirst(bool value) {
    // Clearing the flag does not itself show the waiting changes: they come with the timer or with
    // the next refreshTable.
    if (isFirst_ == value) return;
    isFirst_ = value;
    emit swipeOpenChanged();
}

void MessageViewController::setEmpty(bool empty) {
    if (empty_ == empty) return;
    empty_ = empty;
    emit emptyChanged();
}

void MessageViewController::refreshTable() {
    // The table or the empty hint at once; only the rows wait while a swipe is open.
    setEmpty(sessions_.isEmpty());
    // Before viewDidLoad there is no timer that could show the rows later, so they change at once.
    // A running timer is not restarted below, so a steady flow of changes cannot push the update
    // beyond the first deadline.
    if (!isFirst_ || !reloadTimer_) {
        showSessions();
        return;
    }
    // A row's swipe actions are open: the rows change 2 s later, once.
    if (!reloadTimer_->isActive()) reloadTimer_->start(std::chrono::milliseconds(kDeferredReloadMs), false);
}

void MessageViewController::showSessions() {
    // The rows take the changes one by one; the list behind them follows the same changes.
    const SessionsChanges changes = std::exchange(pending_, {});
    // pending_ was emptied before anything is applied, so a batch that arrives during the update
    // waits for the next round instead of being lost or applied twice.
    applyListChanges(shown_, changes);
    model_.applyChanges(changes);
    // refreshTable judged emptiness by sessions_; here it is judged by the rows now on screen.
    setEmpty(shown_.isEmpty());
}

MessageDtoPtr MessageViewController::shownAt(int row) const {
    // The view may pass a row number that the list no longer has; null tells the callers to do
    // nothing.
    return row >= 0 && row < shown_.size() ? shown_.at(row) : nullptr;
}

bool MessageViewController::isMutedId(const QString& gId) const {
    return groupsService() && !gId.isEmpty() && groupsService()->muteGIdRecords().contains(gId);
}

QVariantList MessageViewController::swipeActions(int row) {
    // The flag goes up before the row is looked up, so list changes are held back from the moment
    // the actions are requested.
    setIsFirst(true);
    const MessageDtoPtr d = shownAt(row);
    if (!d) return {};
    QVariantList out;
    for (const ConversationSwipeAction& a : ConversationRowModel::swipeActionsFor(*d, isMutedId(d->gId))) {
        // A colour name of Theme.messages.
        QString tint;
        switch (a.kind) {
        case ConversationSwipeAction::Delete: tint = QStringLiteral("swipeDelete"); break;      // RGB 251, 61, 58
        case ConversationSwipeAction::MarkRead: tint = QStringLiteral("swipeMarkRead"); break;  // RGB 252, 155, 39
        case ConversationSwipeAction::Mute: tint = QStringLiteral("swipeMute"); break;          // system blue
        case ConversationSwipeAction::Pin: tint = QStringLiteral("swipePin"); break;            // system default
        }
        // The kind travels to the view as an int and comes back as the argument of
        // performSwipeAction.
        out << QVariantMap{{"kind", int(a.kind)}, {"title", a.title}, {"tint", tint}};
    }
    return out;
}

void MessageViewController::performSwipeAction(int row, int kind) {
    // The shared pointer keeps the entry alive even if an action below replaces it in the list.
    const MessageDtoPtr d = shownAt(row);
    if (!d) return;
    // Only the actions the row offers.
    bool offered = false;
    for (const ConversationSwipeAction& a : ConversationRowModel::swipeActionsFor(*d, isMutedId(d->gId)))
        offered = offered || int(a.kind) == kind;
    // The offer is worked out from the entry as it is now, so a button built from an earlier
    // state, or a kind the row does not have, does nothing.
    if (!offered) return;
    switch (kind) {
    case ConversationSwipeAction::Pin:
        // Pinning drops the swipe flag here because updateCovnersationPin does not. markRead and
        // deleteRow drop it themselves, and toggleMute leaves it set.
        setIsFirst(false);
        updateCovnersationPin(*d);
        break;
    case ConversationSwipeAction::MarkRead: markRead(d, d->num); break;
    case ConversationSwipeAction::Mute: toggleMute(*d); break;
    case ConversationSwipeAction::Delete: deleteRow(d); break;
    default: break;
    }
}

void MessageViewController::tableDidScroll() { setIsFirst(false); }

void MessageViewController::selectRow(int row) {
    if (const MessageDtoPtr d = shownAt(row)) chatWithMessageDto(*d);
}

// ---------------------------------------------------------------------------------------------
// Row actions

void MessageViewController::chatWithMessageDto(const MessageDto& dto) {
    NavigationController* n = navigationController();
    switch (dto.type) {
    case ChatType::kFriendRequest: ViewControllerFactory::goVerificationsViewController(n); return;
    case ChatType::kSingle: {
        RosterElementEntityPtr user = contactsService() ? contactsService()->rosterById(dto.tid) : nullptr;
        // Someone missing from the roster can still be chatted with: a temporary entry takes the
        // name, gId and user id from the row. It is not added to the roster here.
        if (!user) {
            user = std::make_shared<RosterElementEntity>();
            user->nickname = dto.name;
            user->gId = dto.gId;
            user->user_uid = dto.tid;
        }
        ViewControllerFactory::goChatViewController(user, n);
        return;
    }
    case ChatType::kGroup: ViewControllerFactory::goGroupChattingViewController(n, dto.gId, dto.name); return;
    case ChatType::kNotice:
        BasicToolFeedback::showAlert(dto.name, dto.msg, mlxTr(QStringLiteral("知道了")), context().window());
        return;
    case ChatType::kGuide:
        if (Toast* t = context().toast()) t->showGuideView();
        return;
    case ChatType::kHelp: {
        // The language chosen in the app ("AppleLanguages"), else the device's.
        QStringList languages = UserDefaults::stringList(QStringLiteral("AppleLanguages")).mid(0, 1);
        if (languages.isEmpty() || languages.first().isEmpty()) languages = MLXLanguage::systemPreferredLanguages();
        // Of the stored languages only the first counts, so a list with English first and Chinese
        // second opens the English page.
        const bool chinese = BasicTool::isChineseSimple(languages);
        const QString path = chinese ? QStringLiteral("/clause/qna_cn.html") : QStringLiteral("/clause/qna.html");
        // The web view loads only full addresses: the page lives on the REST host.
        QString base = conversationsService() ? conversationsService()->restBaseUrl() : QString();
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        // The path starts with a slash, which is why trailing slashes were cut from the base: one
        // ending in "/api/" gives "/api/clause/qna.html" and not a double slash.
        ViewControllerFactory::goWebViewController(base + path, chinese ? mlxTr(QStringLiteral("常见问题"))
                                                                        : QStringLiteral("FAQ"),
                                                   n);
        return;
    }
    default:
        if (Toast* t = context().toast()) t->showToastWarn(mlxTr(QStringLiteral("此\"消息\"类型尚未实现！")));
        return;
    }
}

void MessageViewController::updateCovnersationPin(const MessageDto& dto) {
    const auto conversations = conversationsService();
    if (!conversations) return;
    // Both calls take the new state from dto.isTop, so a pinned entry is unpinned in both places
    // and the other way round.
    conversations->setMsgPin(dto.gId, dto.type, !dto.isTop);
    conversations->setAlwaysTop(!dto.isTop, dto);
}

void MessageViewController::clearUnreadMsg(const QString& gId, qint64 type) {
    if (const auto conversations = conversationsService()) conversations->clearUnreadMsg(gId, type);
}

void MessageViewController::deleteConversation(const MessageDtoPtr& dto) {
    const auto conversations = conversationsService();
    if (!conversations || !dto) return;
    conversations->deleteMessageDto(dto);
    // An entry without a gId names no conversation to delete, so only its list entry goes.
    if (!dto->gId.isEmpty()) conversations->deleteConversation(dto->gId, dto->type);
}

void MessageViewController::markRead(const MessageDtoPtr& dto, qint64 unreadShown) {
    setIsFirst(false);
    const auto conversations = conversationsService();
    if (!conversations || !dto) return;
    // The unread count decides the direction. With 3 unread, the count is cleared and the last
    // call gets true; with 0, nothing is cleared and it gets false.
    const bool hadUnread = unreadShown > 0;
    if (hadUnread) {
        // Read receipts go out for one-to-one chats only; a group is just cleared.
        if (dto->type == ChatType::kSingle) conversations->sendDidReadMsg(dto->gId, dto->tid, dto->seq, quint64(dto->type));
        clearUnreadMsg(dto->gId, dto->type);
    }
    conversations->markReadOrUnread(dto, hadUnread);
}

void MessageViewController::toggleMute(const MessageDto& dto) {
    const auto groups = groupsService();
    if (!groups) return;
    const bool mute = !isMutedId(dto.gId);
    // The request may finish after the entry behind dto has gone, so the callback gets its own
    // copy of the id.
    const QString gid = dto.gId;
    // Weak pointers keep a request in flight from holding the services alive.
    std::weak_ptr<GroupsService> weakGroups = groups;
    std::weak_ptr<ConversationsService> weakConversations = conversationsService();
    // The local state follows once the request completes, whatever its outcome.
    groups->submitMuteInfo(gid, dto.type, mute, [this, self = QPointer<MessageViewController>(this), weakGroups,
                                                 weakConversations, mute, gid](bool) {
        // The services are updated even if the screen has closed in the meantime. Only the row
        // refresh needs the screen, so model_ is touched behind the check of self.
        if (const auto g = weakGroups.lock()) g->updateGroupUnnotify(mute, gid);
        if (const auto c = weakConversations.lock()) c->loadUnReadCount();
        if (self) model_.refresh();
    });
}

void MessageViewController::deleteRow(const MessageDtoPtr& dto) {
    setIsFirst(false);
    if (!dto) return;
    // The swipe has been closed by now, but a system entry stays in the list and the user only
    // gets a warning.
    if (SessionsManager::isSystemDefineAlarm(dto->type)) {
        if (Toast* t = context().toast()) t->showToastWarn(mlxTr(QStringLiteral("这是系统消息，无法删除！")));
        return;
    }
    deleteConversation(dto);
}

// ---------------------------------------------------------------------------------------------
// "+" menu and search

void MessageViewController::setMenuOpen(bool open) {
    if (menuOpen_ == open) return;
    menuOpen_ = open;
    emit menuOpenChanged();
}

void MessageViewController::doAddFriends() { setMenuOpen(true); }

void MessageViewController::closeMenu() { setMenuOpen(false); }

void MessageViewController::chooseMenuItem(int position) {
    // The menu closes first, so a position without an action still dismisses it.
    closeMenu();
    NavigationController* n = navigationController();
    switch (position) {
    case 1: ViewControllerFactory::goFindFriendViewController(n); break;
    case 2:
        ViewControllerFactory::open<Routes::GroupSelectMember>(n, {QString()}, true);
        break;
    case 3: ViewControllerFactory::open<Routes::ScanQRCode>(n, {}, true); break;
    case 4: markAllRead(); break;
    default: break;
    }
}

void MessageViewController::markAllRead() {
    const auto conversations = conversationsService();
    if (!conversations) return;
    clearUnreadMsg(QString(), 0);
    // The loop below reads num from shown_, which holds the screen's own copies, so clearing the
    // service's entries does not by itself hide which chats had unread messages.
    conversations->clearUnreadMessages();
    // Read receipts for the one-to-one conversations that showed unread messages.
    for (const MessageDtoPtr& d : shown_)
        if (d->type == ChatType::kSingle && d->num > 0) conversations->sendDidReadMsg(d->gId, d->tid, d->seq, quint64(d->type));
}

void MessageViewController::searchAction() {
    ViewControllerFactory::open<Routes::SearchChatRecord>(navigationController(), {}, false);
}

// ---------------------------------------------------------------------------------------------
// Banner, take-over, group avatars

void MessageViewController::refreshNetworkStatusShow() {
    // A source set in networkType_ takes precedence over AppConfig. Only the exact text "no
    // network" shows the banner; an empty or different type hides it.
    const QString type = networkType_ ? networkType_() : AppConfig::netconnType();
    showNetbadHintLayout(type == QLatin1String("no network"));
}

void MessageViewController::showNetbadHintLayout(bool show) {
    if (netbadVisible_ == show) return;
    netbadVisible_ = show;
    emit netbadVisibleChanged();
}

void MessageViewController::otherDeviceLoginOut(const QString& text) {
    std::weak_ptr<ConversationsService> conversations = conversationsService();
    // The closure holds the service weakly and captures no this, so the dialog may call it after
    // the screen has gone; if the service has gone too, nothing happens.
    auto signOut = [conversations] {
        if (const auto c = conversations.lock()) c->logoutnext();
    };
    Toast* toast = context().toast();
    // With a text the sign-out is handed to the dialog. Without a text, or with no toast to show
    // it, it happens at once.
    if (toast && !text.isEmpty()) {
        toast->showLogoutWarn(text, signOut);
    } else {
        signOut();
    }
}

void MessageViewController::clearGroupAvatarCache(const QString& gid) {
    IMLOG(QStringLiteral("clear group avatar cache: gId=%1").arg(gid));
    if (gid.isEmpty()) return;
    if (groupsService()) groupsService()->clearGroupAvatarCache(gid);
    // The picture of the version the row shows goes; the row asks for it again.
    qint64 version = 0;
    // The cached picture is filed under its version, so the version has to be found before it can
    // be dropped. A group without a row, or without a known version, uses 0.
    if (const int row = model_.indexOf(SessionsManager::keyOf(ChatType::kGroup, gid));
        row >= 0 && model_.context().avatarVersion)
        version = model_.context().avatarVersion(model_.sessionAt(row)).value_or(0);
    ui::AvatarImages::instance().forget(ui::AvatarImages::kGroup, gid, version);
}
