#include "shell/tabs/MessageViewController.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/QunProvider.h"
#include "foundation/AppPaths.h"
#include "foundation/BasicTool.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "server/AppConfig.h"
#include "server/FileDownloadHelper.h"
#include "server/ImageCache.h"
#include "server/SharedContext.h"
#include "shell/app/AvatarSource.h"
#include "shell/app/LaunchAdvert.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "storage/ChatKinds.h"
#include "transport/ClientCoreSDK.h"
#include "ui/AvatarImageProvider.h"
#include "ui/BasicToolFeedback.h"
#include "ui/UIWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>

namespace {

const QString kOtherLoginStatus = QStringLiteral("OTHERLOGINSTATUS");

// The account's own services. Holds the account weakly: the tab never keeps a signed-out
// account alive.
class AccountTabServices final : public MessageTabServices {
public:
    explicit AccountTabServices(const std::shared_ptr<Account>& account) : account_(account) {}

    std::shared_ptr<Account> account() const override { return account_.lock(); }
    QString currentLoginUserId() const override {
        const auto a = account();
        return a ? a->currentLoginUserId() : QString();
    }
    QStringList muteGIdRecords() const override {
        const auto a = account();
        return a ? a->muteGIdRecords() : QStringList();
    }
    RosterElementEntityPtr rosterById(const QString& uid) const override {
        const auto a = account();
        return a && a->contactMgr() ? a->contactMgr()->rosterById(uid) : nullptr;
    }
    QString restBaseUrl() const override {
        const auto a = account();
        return a && a->sharedContext() ? a->sharedContext()->ipServer()->BASE_URL : QString();
    }

    void setMsgPin(const QVariantMap& body) override {
        if (auto* rest = restClient()) rest->setMsgPin(body, nullptr);
    }
    void clearUnreadMsg(const QVariantMap& body) override {
        if (auto* rest = restClient()) rest->clearUnreadMsg(body, nullptr);
    }
    void deleteConversation(const QVariantMap& body) override {
        if (auto* rest = restClient()) rest->deleteConversation(body, nullptr);
    }
    void submitMuteInfo(const QString& userUid, const QString& gId, int type, bool mute,
                        std::function<void(bool)> complete) override {
        if (auto* rest = restClient()) {
            rest->submitMuteInfoToServer(userUid, gId, type, mute, complete);
        } else if (complete) {
            complete(false);
        }
    }
    void fetchOpenSAdv(const QVariantMap& body, std::function<void(const QVariant&)> onSuccess) override {
        const auto a = account();
        if (!a || !a->sharedContext() || !a->sharedContext()->httpHelper()) return;
        a->sharedContext()->httpHelper()->apiOpenSAdvToServer(body, [onSuccess](const RestOutcome& outcome) {
            if (outcome.ok() && onSuccess) onSuccess(outcome.object);
        });
    }

    void loadSessions() override {
        if (auto s = sessions()) s->loadSessions();
    }
    void loadUnReadCount() override {
        if (auto s = sessions()) s->loadUnReadCount();
    }
    void setAlwaysTop(bool pin, const MessageDto& dto) override {
        if (auto s = sessions()) s->setAlwaysTop(pin, dto);
    }
    void markReadOrUnread(const MessageDtoPtr& dto, bool hasRead) override {
        if (auto s = sessions()) s->markReadOrUnread(dto, hasRead);
    }
    void clearUnreadMessages() override {
        if (auto s = sessions()) s->clearUnreadMessages();
    }
    void deleteMessageDto(const MessageDtoPtr& dto) override {
        if (auto s = sessions()) s->deleteMessageDto(dto);
    }
    void sendDidReadMsg(const QString& gid, const QString& fid, const QString& tid, qint64 seq,
                        quint64 chatType) override {
        const auto a = account();
        if (const auto cm = a ? a->conversationManager() : nullptr) cm->sendDidReadMsg(gid, fid, tid, seq, chatType);
    }
    void updateGroupUnnotify(bool mute, const QString& gid) override {
        const auto a = account();
        if (a && a->qunProvider()) a->qunProvider()->updateGroupUnnotify(mute, gid);
    }
    void clearGroupAvatarCache(const QString& gid) override {
        const auto a = account();
        if (!a || !a->sharedContext()) return;
        FileDownloadHelper helper(a->currentLoginUserId(), TransferContext::fromSharedContext(*a->sharedContext()));
        helper.clearGroupAvatarCache(gid);
    }
    void logoutnext() override {
        if (const auto a = account()) a->logoutnext();
    }

private:
    QX_HttpRestHelper* restClient() const {
        const auto a = account();
        return a ? a->restClient() : nullptr;
    }
    std::shared_ptr<SessionsManager> sessions() const {
        const auto a = account();
        return a ? a->sessionsMgr() : nullptr;
    }

    std::weak_ptr<Account> account_;
};

QString avatarBaseOf(const Account& account) {
    return account.sharedContext() ? account.sharedContext()->ipServer()->ALIYUNOSS : QString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

std::shared_ptr<MessageTabServices> MessageViewController::servicesFor(const std::shared_ptr<Account>& account) {
    return account ? std::make_shared<AccountTabServices>(account) : nullptr;
}

MessageViewController::Inputs MessageViewController::fromAccount(const std::shared_ptr<Account>& account) {
    Inputs in;
    if (!account) return in;
    if (const auto sessions = account->sessionsMgr()) in.sessions = sessions->subscribeSessionsChanges();
    in.linkState = account->serverLinkStateChanged();
    in.services = servicesFor(account);
    in.transportCore = &ClientCoreSDK::sharedInstance();

    std::weak_ptr<Account> weak = account;
    ConversationRowContext& ctx = in.rowContext;
    ctx.myUserId = account->currentLoginUserId();
    ctx.isMuted = [weak](const MessageDto& d) {
        const auto a = weak.lock();
        if (!a) return false;
        const QStringList muted = a->muteGIdRecords();
        if (d.type == ChatType::kSingle) {
            // A friend missing from the roster counts as not muted.
            const auto f = a->contactMgr() ? a->contactMgr()->rosterById(d.tid) : nullptr;
            return f && !f->gId.isEmpty() && muted.contains(f->gId);
        }
        if (d.type == ChatType::kGroup) {
            const auto g = a->qunProvider() ? a->qunProvider()->getGroupInfoByGid(d.gId) : nullptr;
            return g && !g->g_id.isEmpty() && muted.contains(g->g_id);
        }
        return false;
    };
    ctx.avatarVersion = [weak](const MessageDto& d) -> std::optional<qint64> {
        const auto a = weak.lock();
        if (!a) return std::nullopt;
        if (d.type == ChatType::kSingle) {
            const auto contacts = a->contactMgr();
            if (d.tid.isEmpty() || !contacts || !contacts->rosterById(d.tid)) return std::nullopt;
            return contacts->avatarVersion(d.tid);
        }
        if (d.type == ChatType::kGroup && !d.gId.isEmpty()) {
            const auto g = a->qunProvider() ? a->qunProvider()->getGroupInfoByGid(d.gId) : nullptr;
            return g ? g->groupAvatarVersion.toLongLong() : 0;
        }
        return std::nullopt;
    };
    // The avatar provider's pictures come from this configuration's avatar base.
    shell::installAvatarSource({[weak]() -> QString {
                                    const auto a = weak.lock();
                                    return a ? avatarBaseOf(*a) : QString();
                                },
                                nullptr, nullptr});
    return in;
}

MessageViewController::MessageViewController(Inputs inputs, QObject* parent)
    : ShowNavBarViewController(QStringLiteral("MessageView"), QStringLiteral("Shell"), parent), in_(std::move(inputs)) {
    if (!in_.timers) in_.timers = TimerFactory::defaultFactory();
    if (!in_.imageCache) in_.imageCache = &ImageCache::shared();
    if (!in_.loadImage) in_.loadImage = [](const QString& url, std::function<void(const QImage&)> done) {
        FileDownloadHelper::downloadImage(url, done);
    };
    core_ = in_.transportCore;

    model_.setContext(in_.rowContext);

    QPointer<MessageViewController> self(this);
    reloadTimer_ = in_.timers->createTimer([self] {
        if (!self) return;
        self->setIsFirst(false);
        self->showSessions();
    });
    updateTitle();
    // The bar's right side: "+" outermost, then search.
    navigationItem()->addRightItem(QStringLiteral("addButton"), QStringLiteral("+"), [this] { doAddFriends(); })
        ->setTextStyle(24, false);
    navigationItem()->addRightItem(QStringLiteral("searchButton"), QStringLiteral("\u2315"), [this] { searchAction(); })
        ->setTextStyle(18, false);
    // The tab bar retitles its roots when the language changes; keep the link state in it.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] { updateTitle(); });

    // Observers first, then the two subscriptions.
    auto& center = NotificationCenter::defaultCenter();
    observers_ << center.addObserver(NotificationCenter::OTHERDEVICELOGINOUT, this,
                                     [self](const QVariant& object, const QVariantMap&) {
                                         const QString text = object.toString();
                                         if (self) QMetaObject::invokeMethod(self, [self, text] {
                                                 if (self) self->otherDeviceLoginOut(text);
                                             });
                                     });
    // A user's new avatar version: the rows of that user's chats.
    observers_ << center.addObserver(NotificationCenter::K_MsgType_UPDATE_AVATAR, this,
                                     [self](const QVariant& object, const QVariantMap&) {
                                         if (self) self->model_.refreshAvatar(ui::AvatarImages::kUser, object.toString());
                                     });

    disposableSet().add(in_.linkState.deliverOnMainQueue().start([self](const IMNetworkContext& link) {
        if (!self) return;
        self->setLinkUp(link.state() == IMNetworkContext::kSignedIn);
        self->refreshNetworkStatusShow();
    }));
    disposableSet().add(in_.sessions.deliverOnMainQueue().start([self](const SessionsChanges& changes) {
        if (!self) return;
        // The screen's own copies of the entries.
        SessionsChanges copy = changes;
        for (auto& c : copy)
            if (c.value) c.value = std::make_shared<MessageDto>(*c.value);
        applyListChanges(self->sessions_, copy);
        self->pending_ += copy;
        self->refreshTable();
    }));

    NotificationCenterFactory::resetGroupAvatarCache_ADD(this, [self](const QVariant& object, const QVariantMap&) {
        const QString gid = object.toString();
        if (self) QMetaObject::invokeMethod(self, [self, gid] {
                if (self) self->clearGroupAvatarCache(gid);
            });
    });

    // A take-over recorded before the screen was built signs out without a text. On the next
    // turn: the screen is built while the tab bar and the signed-in state are being set up, and
    // signing out in the middle of that leaves the builder with an account that is gone.
    if (UserDefaults::value(kOtherLoginStatus).toBool()) {
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && UserDefaults::value(kOtherLoginStatus).toBool()) self->otherDeviceLoginOut(QString());
            },
            Qt::QueuedConnection);
    }
    getOpenSAdv();
}

MessageViewController::~MessageViewController() {
    for (const auto& c : observers_) disconnect(c);
    for (const auto& c : coreObservers_) disconnect(c);
    NotificationCenterFactory::resetGroupAvatarCache_REMOVE(this);
    if (reloadTimer_) reloadTimer_->stop();
    disposableSet().dispose();
}

// ---------------------------------------------------------------------------------------------
// Texts

QString MessageViewController::emptyHint() const { return mlxTr(QStringLiteral("没有新消息")); }

QString MessageViewController::netbadHint() const {
    return mlxTr(QStringLiteral("无法连接到服务器，请检查您的网络配置."));
}

QVariantList MessageViewController::menuItems() const {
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
    if (in_.services) in_.services->loadSessions();
    refreshNetworkStatusShow();
    if (in_.services) in_.services->loadUnReadCount();
    if (NavigationController* n = nav()) n->setNavigationBarHidden(false, true);
}

void MessageViewController::viewDidAppear() {
    if (!observingCore_) {
        observingCore_ = true;
        if (core_) {
            coreObservers_ << connect(core_, &ClientCoreSDK::connectedToServerChanged, this,
                                      [this](bool) { updateTitle(); });
            coreObservers_ << connect(core_, &ClientCoreSDK::localDeviceNetworkOkChanged, this,
                                      [this](bool) { refreshNetworkStatusShow(); });
        }
    }
    updateTitle();
}

void MessageViewController::viewDidDisappear() {
    if (observingCore_) {
        observingCore_ = false;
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

bool MessageViewController::connected() const { return core_ ? core_->connectedToServer() : linkUp_; }

void MessageViewController::updateTitle() {
    const QString title = mlxTr(QStringLiteral("消息"));
    setTitle(connected() ? title : QStringLiteral("%1(%2)").arg(title, mlxTr(QStringLiteral("连接中"))));
}

// ---------------------------------------------------------------------------------------------
// The list

void MessageViewController::setIsFirst(bool value) {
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
    if (!isFirst_) {
        showSessions();
        return;
    }
    // A row's swipe actions are open: the rows change 2 s later, once.
    if (!reloadTimer_->isActive()) reloadTimer_->start(std::chrono::milliseconds(kDeferredReloadMs), false);
}

void MessageViewController::showSessions() {
    // The rows take the changes one by one; the list behind them follows the same changes.
    const SessionsChanges changes = std::exchange(pending_, {});
    applyListChanges(shown_, changes);
    model_.applyChanges(changes);
    setEmpty(shown_.isEmpty());
}

MessageDtoPtr MessageViewController::shownAt(int row) const {
    return row >= 0 && row < shown_.size() ? shown_.at(row) : nullptr;
}

bool MessageViewController::isMutedId(const QString& gId) const {
    return in_.services && !gId.isEmpty() && in_.services->muteGIdRecords().contains(gId);
}

QVariantList MessageViewController::swipeActions(int row) {
    setIsFirst(true);
    const MessageDtoPtr d = shownAt(row);
    if (!d) return {};
    QVariantList out;
    for (const ConversationSwipeAction& a : ConversationRowModel::swipeActionsFor(*d, isMutedId(d->gId))) {
        QString color;
        switch (a.kind) {
        case ConversationSwipeAction::Delete: color = QStringLiteral("#FB3D3A"); break;    // RGB 251, 61, 58
        case ConversationSwipeAction::MarkRead: color = QStringLiteral("#FC9B27"); break;  // RGB 252, 155, 39
        case ConversationSwipeAction::Mute: color = QStringLiteral("#007AFF"); break;      // system blue
        case ConversationSwipeAction::Pin: color = QStringLiteral("#C7C7CC"); break;       // system default
        }
        out << QVariantMap{{"kind", int(a.kind)}, {"title", a.title}, {"color", color}};
    }
    return out;
}

void MessageViewController::performSwipeAction(int row, int kind) {
    const MessageDtoPtr d = shownAt(row);
    if (!d) return;
    // Only the actions the row offers.
    bool offered = false;
    for (const ConversationSwipeAction& a : ConversationRowModel::swipeActionsFor(*d, isMutedId(d->gId)))
        offered = offered || int(a.kind) == kind;
    if (!offered) return;
    switch (kind) {
    case ConversationSwipeAction::Pin:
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
    const auto acct = account();
    NavigationController* n = nav();
    switch (dto.type) {
    case ChatType::kFriendRequest: ViewControllerFactory::goVerificationsViewController(n, acct); return;
    case ChatType::kSingle: {
        RosterElementEntityPtr user = in_.services ? in_.services->rosterById(dto.tid) : nullptr;
        if (!user) {
            user = std::make_shared<RosterElementEntity>();
            user->nickname = dto.name;
            user->gId = dto.gId;
            user->user_uid = dto.tid;
        }
        ViewControllerFactory::goChatViewController(user, n, acct);
        return;
    }
    case ChatType::kGroup: ViewControllerFactory::goGroupChattingViewController(n, dto.gId, dto.name, acct); return;
    case ChatType::kNotice:
        BasicToolFeedback::showAlert(dto.name, dto.msg, mlxTr(QStringLiteral("知道了")), window());
        return;
    case ChatType::kGuide:
        if (UIWindow* w = window()) w->toast()->showGuideView();
        return;
    case ChatType::kHelp: {
        const QStringList languages =
            in_.preferredLanguages ? in_.preferredLanguages() : MLXLanguage::systemPreferredLanguages();
        const bool chinese = BasicTool::isChineseSimple(languages);
        const QString path = chinese ? QStringLiteral("/clause/qna_cn.html") : QStringLiteral("/clause/qna.html");
        // The web view loads only full addresses: the page lives on the REST host.
        QString base = in_.services ? in_.services->restBaseUrl() : QString();
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        ViewControllerFactory::goWebViewController(base + path, chinese ? mlxTr(QStringLiteral("常见问题"))
                                                                        : QStringLiteral("FAQ"),
                                                   n);
        return;
    }
    default:
        if (UIWindow* w = window()) w->toast()->showToastWarn(mlxTr(QStringLiteral("此\"消息\"类型尚未实现！")));
        return;
    }
}

void MessageViewController::updateCovnersationPin(const MessageDto& dto) {
    if (!in_.services) return;
    in_.services->setMsgPin({{"userUid", in_.services->currentLoginUserId()},
                             {"gId", dto.gId},
                             {"type", dto.type},
                             {"pin", dto.isTop ? QStringLiteral("false") : QStringLiteral("true")}});
    in_.services->setAlwaysTop(!dto.isTop, dto);
}

void MessageViewController::clearUnreadMsg(const QString& gId, qint64 type) {
    if (!in_.services) return;
    QVariantMap body{{"userUid", in_.services->currentLoginUserId()}};
    if (!gId.isEmpty()) {
        body.insert("gId", gId);
        body.insert("type", type);
    }
    in_.services->clearUnreadMsg(body);
}

void MessageViewController::deleteConversation(const MessageDtoPtr& dto) {
    if (!in_.services || !dto) return;
    in_.services->deleteMessageDto(dto);
    if (dto->gId.isEmpty()) return;
    in_.services->deleteConversation(
        {{"userUid", in_.services->currentLoginUserId()}, {"gId", dto->gId}, {"type", dto->type}});
}

void MessageViewController::markRead(const MessageDtoPtr& dto, qint64 unreadShown) {
    setIsFirst(false);
    if (!in_.services || !dto) return;
    const bool hadUnread = unreadShown > 0;
    if (hadUnread) {
        if (dto->type == ChatType::kSingle)
            in_.services->sendDidReadMsg(dto->gId, in_.services->currentLoginUserId(), dto->tid, dto->seq,
                                         quint64(dto->type));
        clearUnreadMsg(dto->gId, dto->type);
    }
    in_.services->markReadOrUnread(dto, hadUnread);
}

void MessageViewController::toggleMute(const MessageDto& dto) {
    if (!in_.services) return;
    const bool mute = !isMutedId(dto.gId);
    const QString gid = dto.gId;
    QPointer<MessageViewController> self(this);
    std::weak_ptr<MessageTabServices> services = in_.services;
    // The local state follows once the request completes, whatever its outcome.
    in_.services->submitMuteInfo(in_.services->currentLoginUserId(), gid, dto.type, mute,
                                 [self, services, mute, gid](bool) {
                                     if (const auto s = services.lock()) {
                                         s->updateGroupUnnotify(mute, gid);
                                         s->loadUnReadCount();
                                     }
                                     if (self) self->model_.refresh();
                                 });
}

void MessageViewController::deleteRow(const MessageDtoPtr& dto) {
    setIsFirst(false);
    if (!dto) return;
    if (SessionsManager::isSystemDefineAlarm(dto->type)) {
        if (UIWindow* w = window()) w->toast()->showToastWarn(mlxTr(QStringLiteral("这是系统消息，无法删除！")));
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
    closeMenu();
    const auto acct = account();
    NavigationController* n = nav();
    switch (position) {
    case 1: ViewControllerFactory::goFindFriendViewController(n, acct); break;
    case 2:
        ViewControllerFactory::open<Routes::GroupSelectMember>(n, {QString()}, acct, true);
        break;
    case 3: ViewControllerFactory::open<Routes::ScanQRCode>(n, {}, acct, true); break;
    case 4: markAllRead(); break;
    default: break;
    }
}

void MessageViewController::markAllRead() {
    if (!in_.services) return;
    clearUnreadMsg(QString(), 0);
    in_.services->clearUnreadMessages();
    // Read receipts for the one-to-one conversations that showed unread messages.
    const QString me = in_.services->currentLoginUserId();
    for (const MessageDtoPtr& d : shown_)
        if (d->type == ChatType::kSingle && d->num > 0) in_.services->sendDidReadMsg(d->gId, me, d->tid, d->seq, quint64(d->type));
}

void MessageViewController::searchAction() {
    ViewControllerFactory::open<Routes::SearchChatRecord>(nav(), {}, account(), false);
}

// ---------------------------------------------------------------------------------------------
// Banner, take-over, group avatars, launch adverts

void MessageViewController::refreshNetworkStatusShow() {
    const QString type = in_.networkType ? in_.networkType() : AppConfig::netconnType();
    showNetbadHintLayout(type == QLatin1String("no network"));
}

void MessageViewController::showNetbadHintLayout(bool show) {
    if (netbadVisible_ == show) return;
    netbadVisible_ = show;
    emit netbadVisibleChanged();
}

void MessageViewController::otherDeviceLoginOut(const QString& text) {
    std::weak_ptr<MessageTabServices> services = in_.services;
    auto signOut = [services] {
        if (const auto s = services.lock()) s->logoutnext();
    };
    UIWindow* w = window();
    if (w && !text.isEmpty()) {
        w->toast()->showLogoutWarn(text, signOut);
    } else {
        signOut();
    }
}

void MessageViewController::clearGroupAvatarCache(const QString& gid) {
    IMLOG(QStringLiteral("clear group avatar cache: %1").arg(gid));
    if (gid.isEmpty()) return;
    if (in_.services) in_.services->clearGroupAvatarCache(gid);
    // The picture of the version the row shows goes; the row asks for it again.
    qint64 version = 0;
    if (const int row = model_.indexOf(SessionsManager::keyOf(ChatType::kGroup, gid));
        row >= 0 && in_.rowContext.avatarVersion)
        version = in_.rowContext.avatarVersion(model_.sessionAt(row)).value_or(0);
    ui::AvatarImages::instance().forget(ui::AvatarImages::kGroup, gid, version);
}

QByteArray MessageViewController::launchAdvertFile(const QVariantList& entries) {
    const QVariantMap file{{"arr", entries}, {"dic1", "dic1"}};
    return QJsonDocument::fromVariant(file).toJson(QJsonDocument::Compact);
}

void MessageViewController::getOpenSAdv() {
    if (!in_.services) return;
    QPointer<MessageViewController> self(this);
    in_.services->fetchOpenSAdv({{"userUid", in_.services->currentLoginUserId()}}, [self](const QVariant& data) {
        const QString path = QDir(AppPaths::documentsDir()).filePath(LaunchAdvert::fileName());
        if (data.typeId() != QMetaType::QVariantList) {
            IMLOG(QStringLiteral("launch advert list is not a list; dic.plist kept"));
            return;
        }
        const QVariantList entries = data.toList();
        if (entries.isEmpty()) {
            QFile::remove(path);
            return;
        }
        if (self) self->preloadAdvertImages(entries);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(launchAdvertFile(entries)) < 0 || !file.commit())
            IMLOG(QStringLiteral("launch advert list not written: %1").arg(file.errorString()));
    });
}

void MessageViewController::preloadAdvertImages(const QVariantList& entries) {
    ImageCache* cache = in_.imageCache;
    for (const QVariant& entry : entries) {
        const QString urls = entry.toMap().value(QStringLiteral("urls")).toString();
        for (const QString& raw : urls.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString url = raw.trimmed();
            if (url.isEmpty()) continue;
            if (!cache->imageFromMemory(url).isNull() || !cache->imageFromDisk(url).isNull()) continue;
            in_.loadImage(url, [cache, url](const QImage& image) {
                if (!image.isNull()) cache->store(image, url);
            });
        }
    }
}

// ---------------------------------------------------------------------------------------------

UIWindow* MessageViewController::window() const { return in_.window ? in_.window : UIWindow::keyWindow(); }

NavigationController* MessageViewController::nav() const { return navigationController(); }

std::shared_ptr<Account> MessageViewController::account() const {
    return in_.services ? in_.services->account() : nullptr;
}
