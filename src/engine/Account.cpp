/*
 * Runs the engine of one signed-in user: it builds the per-user services, connects itself to the
 * shared transport singletons, files incoming packets and takes everything down at sign-out.
 * Packets arrive through the Receiver, are checked for whom and which conversation they concern,
 * and then go to the conversation, session, contact or group manager. Two repeating timers ask for
 * offline and lost messages in between. The uid lists lie behind listsMutex_, the user record
 * behind userMutex_ and the conversation manager behind conversationMutex_. An account is made by
 * create(), and logoutnext() ends it once, whichever path gets there first.
 */
#include "engine/Account.h"

#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/GroupMemberDirectory.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "engine/StickerSync.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "server/BigFileDownloadManager.h"
#include "server/FileUploadHelper.h"
#include "server/HttpRestHelper.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "storage/ChatKinds.h"
#include "storage/FileManager.h"
#include "storage/LoginUserArchive.h"
#include "storage/MyDataBase.h"
#include "transport/AutoReLoginDaemon.h"
#include "transport/ClientCoreSDK.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/LocalUDPSocketProvider.h"
#include "transport/TransportEnvironment.h"

#include <QPointer>

// The transport holds its receivers strongly; this forwards to the account while it lives, so
// that the transport never keeps an account alive.
class Account::Receiver : public ChatBaseEvent, public ChatTransDataEvent, public MessageQoSEvent {
public:
    explicit Receiver(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    // Holds the account for the length of one event, so it cannot be destroyed halfway through
    // `f`; once it is gone the event is dropped. If the other owners let go meanwhile, the
    // destructor runs at the end of this call, on the calling thread.
    template <class F>
    void with(F f) {
        if (auto a = account_.lock()) f(*a);
    }
    void onLoginMessage(int code) override { with([&](Account& a) { a.onLoginMessage(code); }); }
    void onLinkCloseMessage(int code) override { with([&](Account& a) { a.onLinkCloseMessage(code); }); }
    void onLoginRefused(int code) override { with([&](Account& a) { a.onLoginRefused(code); }); }
    void updateContactOnline(bool on, const QString& uid) override {
        with([&](Account& a) { a.updateContactOnline(on, uid); });
    }
    void processACKMsg(const ChatMessagePtr& p) override { with([&](Account& a) { a.processACKMsg(p); }); }
    void processCommonMsg(const ChatMessagePtr& p) override { with([&](Account& a) { a.processCommonMsg(p); }); }
    void processSystemMsg(const ChatMessagePtr& p) override { with([&](Account& a) { a.processSystemMsg(p); }); }
    void processAddFriendMsg(const ChatMessagePtr& p) override {
        with([&](Account& a) { a.processAddFriendMsg(p); });
    }
    void processAgreeFriendRequest(const ChatMessagePtr& p) override {
        with([&](Account& a) { a.processAgreeFriendRequest(p); });
    }
    void processActionMsg(const ChatMessagePtr& p) override { with([&](Account& a) { a.processActionMsg(p); }); }
    void processDidReadMsg(const ChatMessagePtr& p) override { with([&](Account& a) { a.processDidReadMsg(p); }); }
    void processConversationMsg(const ChatMessagePtr& p) override {
        with([&](Account& a) { a.processConversationMsg(p); });
    }
    void onErrorResponse(int code, const QString& m) override { with([&](Account& a) { a.onErrorResponse(code, m); }); }
    void recordOffLineMsgTime() override { with([&](Account& a) { a.recordOffLineMsgTime(); }); }
    void imLoginSuccess() override { with([&](Account& a) { a.imLoginSuccess(); }); }
    void messagesLost(const QList<MessagePtr>& l) override { with([&](Account& a) { a.messagesLost(l); }); }
    void messagesBeReceived(const MessagePtr& p, const QString& fp) override {
        with([&](Account& a) { a.messagesBeReceived(p, fp); });
    }

private:
    std::weak_ptr<Account> account_;
};

namespace {
// A function-local static is built on first use, so the mutex is ready however early another
// static initializer asks for the current account.
std::mutex& currentMutex() {
    static std::mutex m;
    return m;
}
std::weak_ptr<Account>& currentSlot() {
    static std::weak_ptr<Account> a;
    return a;
}

const QString kOtherLoginStatus = QStringLiteral("OTHERLOGINSTATUS");

// Timers come from the transport environment when it supplies a factory, else from the default
// one, so a replaced environment also drives the account's timers.
std::shared_ptr<TimerFactory> timers() {
    auto t = TransportEnvironment::current().timers;
    return t ? t : TimerFactory::defaultFactory();
}

// Turns a null QString into an empty, non-null one and leaves other strings alone.
QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// The sender part of a fingerprint "<time>-<sender>-iOS<n>".
QString fingerprintSender(const QString& fp) { return fp.section(QLatin1Char('-'), 1, 1); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

Account::Account(SharedContext* context, const IMLoginUser& user)
    : context_(context), loginUser_(user), uid_(user.userUidText()), onLoginProgress_(timers()) {}

// weak_from_this() is empty until a shared_ptr owns the object, so whatever hands out weak
// references waits for start(). An Account built without start() has no services at all.
std::shared_ptr<Account> Account::create(SharedContext* context, const IMLoginUser& user) {
    std::shared_ptr<Account> account(new Account(context, user));
    account->start();
    return account;
}

void Account::start() {
    // Must come first: it puts the shared context, the receiver and the credentials in place
    // before any service is built.
    configIMParam();
    IMLOG(QStringLiteral("account Id <%1> : %2").arg(uid_, uid_));

    httpRestHelper_ = std::make_unique<HttpRestHelper>(restClient(), this);

    queues_ = std::make_shared<QueuesManager>();
    // Without a shared context there is no upload host, and the file manager gets null in its
    // place.
    fm_ = std::make_shared<FileManager>(
        uid_, context_ ? std::make_shared<FileManagerUploadHost>(TransferContext::fromSharedContext(*context_))
                       : nullptr);
    // The write queue and the clock are set before any manager receives the database, so none can
    // use it without them.
    db_ = std::make_shared<MyDataBase>(uid_, loginUser_.accessToken);
    db_->setWriteQueue(queues_->dbQueue());
    db_->setClock([] { return TransportEnvironment::current().nowMs(); });
    // The order follows the arguments: the conversation manager needs the session manager and fm_,
    // and the contact manager keeps company with a raw pointer to httpRestHelper_, which therefore
    // has to exist already and be released after it.
    sessionsMgr_ = std::make_shared<SessionsManager>(uid_, db_, queues_, this);
    conversationManager_ = std::make_shared<ConversationManager>(uid_, db_, queues_, sessionsMgr_, this, fm_);
    contactMgr_ = ContactManager::create(uid_, httpRestHelper_.get(), db_, queues_, this);
    qunProvider_ = QunProvider::create(this, db_, queues_);
    std::weak_ptr<Account> weakSelf = weak_from_this();
    // Loads one page of a group's members. When the account or its REST helper is gone, `done`
    // still gets an answer, false with an empty page, so the asker is not left waiting.
    members_ = GroupMemberDirectory::create(
        [weakSelf](const QString& gid, int page, int size, GroupMemberDirectory::PageDone done) {
            auto a = weakSelf.lock();
            if (!a || !a->httpRestHelper_) return done(false, {});
            a->httpRestHelper_->submitGetGroupMembersListFromServer(gid, page, size, QString(), false, std::move(done));
        });
    members_->setClock([] { return TransportEnvironment::current().nowMs(); });
    downloadManager_ = std::make_unique<BigFileDownloadManager>(fm_, uid_);

    {
        // Restores the muted ids under the key that muteGid() writes; for user 42 that is
        // "mute_42".
        const QStringList stored = UserDefaults::stringList(QStringLiteral("mute_%1").arg(uid_));
        std::lock_guard<std::mutex> lock(listsMutex_);
        muteGIdRecords_ = stored;
    }

    setup();
    // Runs before the link is up, so requests, contacts and groups are asked for over HTTP at
    // once; onLoginMessage() runs it again when the sign-in is answered.
    afterLinkSucess();
    addTimer();
    // The repeating timer fires for the first time only after kLostQuerySeconds, so the first
    // query is made by hand.
    queryLostMsg();
}

void Account::configIMParam() {
    ClientCoreSDK::setENABLED_DEBUG(false);
    LocalUDPSocketProvider& provider = LocalUDPSocketProvider::sharedInstance();
    provider.setSharedContext(context_);
    // One receiver object serves all three event interfaces, and it is kept so that the destructor
    // can tell whether the core still holds this account's receiver.
    receiver_ = std::make_shared<Receiver>(weak_from_this());
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    core.setChatBaseEvent(receiver_);
    core.setChatTransDataEvent(receiver_);
    core.setMessageQoSEvent(receiver_);
    std::weak_ptr<Account> weak = weak_from_this();
    // The provider is a singleton that can outlive the account, so its block holds a weak
    // reference. The two arguments are not used: a new link simply triggers the sign-in.
    provider.setLinkServerBlock([weak](const QString&, const QString&) {
        if (auto a = weak.lock()) a->sendIMlogin();
    });
    provider.configLoginUid(uid_, loginUser_.accessToken);
}

void Account::setup() {
    std::weak_ptr<Account> weak = weak_from_this();
    // A sign-in that gets no answer in time is sent again with the user held in memory.
    onLoginProgress_.setOnLoginTimeoutObserver([weak](const QVariant&, const QVariant&) {
        IMLOG(QStringLiteral("IM连接超时返回 连接IM服务器超时，可能是网络或服务器故障，是否重试？"));
        if (auto a = weak.lock()) a->reconnect();
    });
    syncLaunchData();
}

Account::~Account() {
    refreshRosterDisposable_->dispose();
    removeTimer();
    logoutTimer_.reset();
    serverChangeTimer_.reset();
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    // Detaches only its own receiver. A newer account may have installed another one by now, and
    // clearing that would cut the new account off from the transport.
    if (receiver_ && core.chatBaseEvent() == receiver_) {
        core.setChatBaseEvent(nullptr);
        core.setChatTransDataEvent(nullptr);
        core.setMessageQoSEvent(nullptr);
    }
    // Queued work still holds the database; let it finish before the services go.
    if (queues_) queues_->drain();
    // Users go before what they use: the conversation manager before the session manager, the
    // contact manager before the REST helper it points to.
    downloadManager_.reset();
    {
        std::lock_guard<std::mutex> lock(conversationMutex_);
        conversationManager_.reset();
    }
    qunProvider_.reset();
    contactMgr_.reset();
    sessionsMgr_.reset();
    httpRestHelper_.reset();
    // The second drain catches work queued while the services were being released; the database
    // and the queues may go only after it.
    if (queues_) queues_->drain();
    db_.reset();
    queues_.reset();
}

// ---------------------------------------------------------------------------------------------
// Current account and fields

void Account::setCurrent(const std::shared_ptr<Account>& account) {
    // The slot is weak: making an account current does not keep it alive, and current() returns
    // null once the last owner has let go.
    std::lock_guard<std::mutex> lock(currentMutex());
    currentSlot() = account;
}

std::shared_ptr<Account> Account::current() {
    std::lock_guard<std::mutex> lock(currentMutex());
    return currentSlot().lock();
}

QString Account::currentLoginUserIdOfApp() {
    const auto a = current();
    return a ? a->currentLoginUserId() : QString();
}

// Returns a copy made under the lock, because an avatar change can write the record while another
// thread reads it.
IMLoginUser Account::loginUser() const {
    std::lock_guard<std::mutex> lock(userMutex_);
    return loginUser_;
}

void Account::setLoginUser(const IMLoginUser& user) {
    std::lock_guard<std::mutex> lock(userMutex_);
    loginUser_ = user;
}

// Needs no lock: the id is taken in the constructor, and setLoginUser() replaces the record
// without touching it.
QString Account::currentLoginUserId() const { return uid_; }

// The caller gets its own shared_ptr, so a manager in use survives a sign-out that resets the
// member meanwhile. After sign-out this returns null, hence the check at each call.
std::shared_ptr<ConversationManager> Account::conversationManager() const {
    std::lock_guard<std::mutex> lock(conversationMutex_);
    return conversationManager_;
}

// Without a contact manager the caller still gets a Signal, a default-constructed one, and need
// not test for null.
Signal<QList<RosterElementEntityPtr>> Account::rosterSignal() const {
    return contactMgr_ ? contactMgr_->contactListUpdatedSignal() : Signal<QList<RosterElementEntityPtr>>();
}

QStringList Account::inChatRoomIds() const {
    std::lock_guard<std::mutex> lock(listsMutex_);
    return inChatRoomIds_;
}
QStringList Account::inGroupChatRoomIds() const {
    std::lock_guard<std::mutex> lock(listsMutex_);
    return inGroupChatRoomIds_;
}
QStringList Account::addFriendsReqs() const {
    std::lock_guard<std::mutex> lock(listsMutex_);
    return addFriendsReqs_;
}
QStringList Account::muteGIdRecords() const {
    std::lock_guard<std::mutex> lock(listsMutex_);
    return muteGIdRecords_;
}
QString Account::currentFrontChattingUserUID() const {
    std::lock_guard<std::mutex> lock(listsMutex_);
    return currentFrontChattingUserUID_;
}
void Account::setCurrentFrontChattingUserUID(const QString& uid) {
    std::lock_guard<std::mutex> lock(listsMutex_);
    currentFrontChattingUserUID_ = uid;
}

bool Account::timersRunning() const {
    return (timer_ && timer_->isActive()) || (lostMsgtimer_ && lostMsgtimer_->isActive());
}

// An empty id never counts as the user, so a packet without a sender cannot pass for the user's
// own.
bool Account::isCurrentUser(const QString& uid) const { return !uid.isEmpty() && uid == uid_; }

// ---------------------------------------------------------------------------------------------
// Archive

bool Account::archiveNetworkModel() const { return archiveNetworkModel(loginUser()); }

bool Account::archiveNetworkModel(const IMLoginUser& user) { return LoginUserArchive::write(user); }

// A read error is only logged; the caller sees whatever user the archive gave and has to test the
// optional.
std::optional<IMLoginUser> Account::unarchive() {
    const auto read = LoginUserArchive::read();
    if (!read.error.isEmpty()) IMLOG(QStringLiteral("archive.da 读取失败：%1").arg(read.error));
    return read.user;
}

bool Account::deleteFile() {
    IMLOG(QStringLiteral("ArchiveFilePath = %1").arg(LoginUserArchive::filePath()));
    const bool ok = LoginUserArchive::remove();
    IMLOG(ok ? QStringLiteral("删除成功") : QStringLiteral("删除失败"));
    return ok;
}

// ---------------------------------------------------------------------------------------------
// IM sign-in

void Account::sendIMlogin() {
    const auto user = unarchive();
    if (!user || user->accessToken.isEmpty()) {
        IMLOG(QStringLiteral("没有已归档的登录用户，不发送IM登录"));
        return;
    }
    doLoginIMServer(user->userUidText(), user->accessToken);
}

// The request goes out first, then the link is marked as not connected, and then the re-login
// daemon starts and takes over further tries.
void Account::doLoginIMServer(const QString& uid, const QString& token) {
    imLogin(uid, token);
    ClientCoreSDK::sharedInstance().setConnectedToServer(false);
    AutoReLoginDaemon::sharedInstance().start(true);
}

// kOk says only that the request was sent. Whether the server takes it arrives later, through
// onLoginMessage() or onLoginRefused().
int Account::imLogin(const QString& uid, const QString& token) {
    const int code = LocalUDPDataSender::sharedInstance().sendLogin(uid, token);
    if (code == LocalUDPDataSender::kOk) IMLOG(QStringLiteral("连接IM服务器的请求已发出 ..."));
    return code;
}

// Unlike doLoginIMServer() this neither clears the connected flag nor starts the daemon; it just
// repeats the request.
void Account::reconnect() {
    const IMLoginUser user = loginUser();
    imLogin(user.userUidText(), user.accessToken);
}

// Schedules one sign-in for after a server change. The conditions are tested when the delay is
// over, not now, since the account may have signed out or the link may have come up in between.
void Account::changeIMSeverReLogin() {
    std::weak_ptr<Account> weak = weak_from_this();
    serverChangeTimer_ = timers()->createTimer([weak] {
        auto a = weak.lock();
        if (!a || a->signedOut_) return;
        ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
        // Signs in only if no login has been initialised, a receiver is still installed and the
        // link is not connected, so a sign-in already made is not repeated.
        if (!core.loginHasInit() && core.chatBaseEvent() && !core.connectedToServer()) {
            const IMLoginUser user = a->loginUser();
            a->doLoginIMServer(user.userUidText(), user.accessToken);
        }
    });
    serverChangeTimer_->start(std::chrono::milliseconds(kServerChangeDelayMs), false);
}

// ---------------------------------------------------------------------------------------------
// Timers

void Account::addTimer() {
    std::weak_ptr<Account> weak = weak_from_this();
    if (!timer_) {
        timer_ = timers()->createTimer([weak] {
            if (auto a = weak.lock()) a->queryHistoryOfflineMsg();
        });
        timer_->start(std::chrono::seconds(kOfflineQuerySeconds), true);
    }
    if (!lostMsgtimer_) {
        lostMsgtimer_ = timers()->createTimer([weak] {
            if (auto a = weak.lock()) a->queryLostMsg();
        });
        lostMsgtimer_->start(std::chrono::seconds(kLostQuerySeconds), true);
    }
}

void Account::removeTimer() {
    if (timer_) timer_->stop();
    if (lostMsgtimer_) lostMsgtimer_->stop();
    timer_.reset();
    lostMsgtimer_.reset();
}

// After sign-out the manager is null, and a late tick only raises the counter.
void Account::queryHistoryOfflineMsg() {
    ++offlineQueries_;
    if (auto cm = conversationManager()) cm->queryHistoryOfflineSessions();
}

void Account::queryLostMsg() {
    ++lostQueries_;
    if (auto cm = conversationManager()) cm->queryNotReceivedMsg();
}

// ---------------------------------------------------------------------------------------------
// Sign-out

void Account::logout() {
    ToastWindow* window = context_ ? context_->window() : nullptr;
    if (window) window->showLoadingHud();
    std::weak_ptr<Account> weak = weak_from_this();
    logoutTimer_ = timers()->createTimer([weak] {
        auto a = weak.lock();
        if (!a) return;
        if (ToastWindow* w = a->context_ ? a->context_->window() : nullptr) w->hideLoadingHud();
        a->logoutnext();
    });
    logoutTimer_->start(std::chrono::milliseconds(kLogoutDelayMs), false);
}

// The real sign-out, reached from the delayed logout() and from an expired session. signedOut_
// makes the second arrival return at once, so the server is told and observers are notified a
// single time.
void Account::logoutnext() {
    if (signedOut_) return;
    signedOut_ = true;
    // The server is told first, while the REST helper and the shared context are still in place;
    // the steps below take the context away from the provider.
    if (httpRestHelper_) httpRestHelper_->submitLogoutToServer(LogoutInfo{uid_, QStringLiteral("just at ios device!"), QStringLiteral("1")});
    if (downloadManager_) downloadManager_->clear();
    onLoginProgress_.stop();
    doLogoutIMServer();
    {
        std::lock_guard<std::mutex> lock(conversationMutex_);
        // From here on conversationManager() returns null, so timer ticks and late packets find no
        // manager and write nothing through it. A caller that already holds it finishes its work.
        conversationManager_.reset();
    }
    if (const auto& cancel = EngineServices::current().cancelLocalNotifications) cancel();
    // Deleting the archive is also what stops sendIMlogin() from signing this user in again.
    deleteFile();
    UserDefaults::remove(kOtherLoginStatus);
    cleanIMConfig();
    // Observers hear of the sign-out only after the archive, the receivers and the provider's
    // credentials are cleared, so whoever starts a new sign-in from here is not undone by those
    // steps.
    logouted_.putNext(true);
    removeTimer();
}

// The logout packet has to be sent before releaseQuillnet() releases the core.
void Account::doLogoutIMServer() {
    const int code = LocalUDPDataSender::sharedInstance().sendLoginout();
    IMLOG(QStringLiteral("注销登录请求已完成，code=%1").arg(code));
    releaseQuillnet();
}

// With the receivers gone no transport event reaches this account any more. The front conversation
// is cleared as well, since no chat of this user is open after sign-out.
void Account::releaseQuillnet() {
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    core.releaseCore();
    core.setChatBaseEvent(nullptr);
    core.setChatTransDataEvent(nullptr);
    core.setMessageQoSEvent(nullptr);
    setCurrentFrontChattingUserUID(QString());
}

// Takes back what configIMParam() set on the provider: the link block, the id with its token, and
// the shared context.
void Account::cleanIMConfig() {
    LocalUDPSocketProvider& provider = LocalUDPSocketProvider::sharedInstance();
    provider.setLinkServerBlock(nullptr);
    provider.configLoginUid(QString(), QString());
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    core.setChatBaseEvent(nullptr);
    core.setChatTransDataEvent(nullptr);
    core.setMessageQoSEvent(nullptr);
    provider.setSharedContext(nullptr);
}

// Serves both a refused sign-in and a kSessionExpired message. The notice is posted at once, while
// the sign-out is queued on the main queue, so the receivers are not detached inside the transport
// callback that led here.
void Account::signOutForExpiredSession() {
    NotificationCenter::defaultCenter().post(NotificationCenter::OTHERDEVICELOGINOUT,
                                             mlxTr(QStringLiteral("您的登录已过期，请重新登录！")));
    // Observers (the messages tab) may sign out first; the second call does nothing.
    std::weak_ptr<Account> weak = weak_from_this();
    Queue::main()->async([weak] {
        if (auto a = weak.lock()) a->logoutnext();
    });
}

// ---------------------------------------------------------------------------------------------
// Services

RosterElementEntity Account::loginRostoer() const { return IMLoginUser::initIMDataWith(loginUser()); }

// Null once the queues have been released.
std::shared_ptr<Queue> Account::dbQueue() const { return queues_ ? queues_->dbQueue() : nullptr; }

QX_HttpRestHelper* Account::restClient() const { return context_ ? context_->httpHelper() : nullptr; }

RosterElementEntityPtr Account::rosterByUid(const QString& uid) const {
    return contactMgr_ ? contactMgr_->rosterById(uid) : nullptr;
}

GroupEntityPtr Account::getGroupInfoByGid(const QString& gid) const {
    return qunProvider_ ? qunProvider_->getGroupInfoByGid(gid) : nullptr;
}

bool Account::isUserInRoster(const QString& uid) const { return contactMgr_ && contactMgr_->isUserInRoster(uid); }

// Only kSingle reads the one-to-one list and every other type reads the group list; addgId()
// splits them the same way, and the two must stay in step.
bool Account::isInChatRoom(const QString& gid, quint64 chatType) const {
    std::lock_guard<std::mutex> lock(listsMutex_);
    return (chatType == ChatType::kSingle ? inChatRoomIds_ : inGroupChatRoomIds_).contains(gid);
}

void Account::removeGroupFromList(const QString& gid) {
    if (!qunProvider_) return;
    // The group list is changed on the main queue only.
    if (Queue::main()->isCurrent()) {
        qunProvider_->remove2(gid, true);
    } else {
        // Weak, because the account may release the provider before the main queue gets to the
        // task.
        std::weak_ptr<QunProvider> weak = qunProvider_;
        Queue::main()->async([weak, gid] {
            if (auto q = weak.lock()) q->remove2(gid, true);
        });
    }
}

// Muting the same id twice stores it twice, and unmuting removes all its entries, so one unmute is
// enough.
void Account::muteGid(const QString& gid, bool mute) {
    QStringList copy;
    {
        std::lock_guard<std::mutex> lock(listsMutex_);
        if (mute)
            muteGIdRecords_.append(gid);
        else
            muteGIdRecords_.removeAll(gid);
        // The copy lets the settings be written after the lock is released, so readers of the
        // lists do not wait for the store.
        copy = muteGIdRecords_;
    }
    UserDefaults::setStringList(QStringLiteral("mute_%1").arg(uid_), copy);
}

void Account::deleteConversation(const QString& gid, qint64 chatType) {
    if (auto cm = conversationManager()) cm->deleteConversation(gid, chatType);
}

void Account::syncLaunchData() {
    syncEmoji();
    synccollectList();
}

void Account::syncEmoji() {
    // Made on first use and kept as a member, so later syncs go through the same object.
    if (!stickerSync_) stickerSync_ = std::make_unique<StickerSync>();
    stickerSync_->sync(restClient(), uid_);
}

void Account::synccollectList() {
    QX_HttpRestHelper* rest = restClient();
    // Without a shared context there is no client and the list is not asked for. The reply is only
    // logged here.
    if (!rest) return;
    rest->apiCollectlistToServer({{QStringLiteral("userUid"), uid_},
                                  {QStringLiteral("favoriteType"), QStringLiteral("0")},
                                  {QStringLiteral("pageIndex"), QStringLiteral("")},
                                  {QStringLiteral("pageSize"), QStringLiteral("")},
                                  {QStringLiteral("type"), QStringLiteral("0")}},
                                 [](const RestOutcome& outcome) {
                                     IMLOG(QStringLiteral("收藏反回的信息 result = %1").arg(outcome.ok() ? 1 : 0));
                                 });
}

// Brings the account up to date after a gap in the link: friend requests, open-conversation marks,
// member records, contacts and groups.
void Account::afterLinkSucess() {
    IMLOG(QStringLiteral(">>>>>>>>>>>>>>>"));
    fetchOfflineFriendRequest();
    {
        std::lock_guard<std::mutex> lock(listsMutex_);
        // A mark whose "out" never arrived would keep its conversation out of the unread counts,
        // so the marks start empty and are set again by new "in" actions.
        inChatRoomIds_.clear();
        inGroupChatRoomIds_.clear();
    }
    // Members may have changed while the link was down.
    if (members_) members_->forgetAll();
    fetchContactAndQunsInfo();
}

void Account::fetchContactAndQunsInfo() {
    if (contactMgr_)
        refreshRosterDisposable_->set(contactMgr_->refreshRoster().start([](const QList<RosterElementEntityPtr>&) {}));
    if (qunProvider_) qunProvider_->refreshGroupsList(nullptr);
}

// Replaces the list of pending requests with the server's and rewrites the one merged alarm that
// stands for all of them.
void Account::fetchOfflineFriendRequest() {
    if (!httpRestHelper_) return;
    std::weak_ptr<Account> weak = weak_from_this();
    httpRestHelper_->submitGetOfflineAddFriendsReqToServer(
        uid_, [weak](bool ok, const QList<RosterElementEntityPtr>& requests) {
            auto a = weak.lock();
            if (!a) return;
            QStringList nicknames;
            {
                std::lock_guard<std::mutex> lock(a->listsMutex_);
                // Emptied and refilled under one lock, so a reader sees the old list or the new
                // one and never a half-filled one. Each sender is kept once, however many requests
                // came.
                a->addFriendsReqs_.clear();
                if (ok)
                    for (const auto& r : requests)
                        if (r && !a->addFriendsReqs_.contains(r->user_uid)) a->addFriendsReqs_.append(r->user_uid);
            }
            if (!a->sessionsMgr_) return;
            if (!ok || requests.isEmpty()) {
                a->sessionsMgr_->resetAddFriendReqAlarmFlagNum();
                return;
            }
            // At most three names are shown. Five requests from A, B, C, D and E give "A,B,C等5人",
            // while exactly three give just "A,B,C".
            for (const auto& r : requests.mid(0, 3))
                if (r) nicknames << text(r->nickname);
            QString summary = nicknames.join(QLatin1Char(','));
            if (requests.size() > 3)
                summary += mlxTr(QStringLiteral("等")) + QString::number(requests.size()) + mlxTr(QStringLiteral("人"));
            // The alarm takes the time of the first request in the reply, and 0 when that entry is
            // null or its timestamp is not a number.
            const qint64 time = requests.first() ? requests.first()->beTimestamp.toLongLong() : 0;
            a->sessionsMgr_->addAddFriendReqMergeAlarm(summary, time, requests.size(), true, false);
        });
}

void Account::applicationDidBecomeActive() {
    IMLOG(ClientCoreSDK::sharedInstance().connectedToServer() ? QStringLiteral("connectedToServer")
                                                              : QStringLiteral("not connectedToServer"));
}

// ---------------------------------------------------------------------------------------------
// Link events

void Account::publishLinkState(quint64 state) { networkStatePipe_.putNext(IMNetworkContext(state)); }

// While the link is down no online change can arrive, so all contacts are shown as offline instead
// of keeping their last state.
void Account::onLinkCloseMessage(int code) {
    IMLOG(QStringLiteral("【ChatBaseEventImpl】服务器连接已断开，error：%1").arg(code));
    publishLinkState(IMNetworkContext::kClosed);
    if (contactMgr_) contactMgr_->offlineAll();
}

void Account::onLoginRefused(int code) {
    IMLOG(QStringLiteral("【ChatBaseEventImpl】服务器拒绝了登录凭证，code：%1").arg(code));
    // Both sign-in attempts of a new link are answered: one sign-out is enough.
    if (signedOut_ || loginRefused_) return;
    // Set before the sign-out is started, since that one is only queued and signedOut_ stays false
    // until it runs.
    loginRefused_ = true;
    publishLinkState(IMNetworkContext::kClosed);
    signOutForExpiredSession();
}

void Account::onLoginMessage(int) {
    IMLOG(QStringLiteral("connected to server"));
    // The stale marks and records are dropped before observers learn that the link is up, so they
    // do not act on the old ones.
    afterLinkSucess();
    publishLinkState(IMNetworkContext::kSignedIn);
}

// ---------------------------------------------------------------------------------------------
// Data events

void Account::updateContactOnline(bool online, const QString& uid) {
    if (contactMgr_) contactMgr_->updateOnline(online, uid);
}

void Account::processACKMsg(const ChatMessagePtr& packet) {
    // A receipt without a positive sequence number has nothing to settle.
    if (!packet || packet->seq <= 0) return;
    if (auto cm = conversationManager()) cm->processReceiptSeq(packet->ack, packet->seq);
}

// Sends a chat packet to the one-to-one or the group path by its type. An unknown type is logged
// and not stored.
void Account::processCommonMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    if (packet->type == ChatType::kSingle)
        queryFriedInfoAndInsertSingleChatMessage(packet);
    else if (packet->type == ChatType::kGroup)
        queryGroupInfoAndInsertChatMessage(packet);
    else
        IMLOG(QStringLiteral("未知的聊天类型 %1，消息未保存 fp=%2").arg(packet->type).arg(packet->fp));
    bool numeric = false;
    // An empty or non-numeric avatar clears `numeric`; without the test it would be stored as
    // version 0.
    const qint64 avatar = packet->avatar.toLongLong(&numeric);
    if (contactMgr_ && numeric) contactMgr_->updateAvatarVersion(avatar, packet->fid);
    // Sequence gaps are recorded where the packet is filed (insertion below), never in the
    // conversation it merely names.
}

// Finds out who the conversation is with and under which id it is kept, then stores the message. A
// friend is handled at once, anyone else after a look-up on the server.
void Account::queryFriedInfoAndInsertSingleChatMessage(const ChatMessagePtr& packet) {
    const bool fromMe = isCurrentUser(packet->fid);
    // For user 7, a message from 9 to 7 and a copy of the user's own message from 7 to 9 both give
    // peer 9, so both sides land in one conversation.
    const QString peer = fromMe ? packet->tid : packet->fid;
    if (peer.isEmpty()) {
        IMLOG(QStringLiteral("单聊消息缺少对方id，已忽略 fp=%1").arg(packet->fp));
        return;
    }
    // Copies of the user's own messages make no sound.
    const bool tone = !fromMe;
    if (auto friendEntity = rosterByUid(peer)) {
        const PacketFiling::Decision d = fileOneToOne(*packet, PacketFiling::Kind::Message);
        if (!d.accepted()) return;
        // The conversation id from the filing decision replaces the one in the packet, and it has
        // to do so before the two calls below, which work on the packet.
        packet->gId = d.gId;
        // A friend is named as the roster names them, not as their packet says (a recall notice
        // shows the name).
        if (!fromMe) {
            const QString name = friendEntity->tempName();
            packet->name = name.trimmed().isEmpty() ? peer : name;
        }
        if (auto cm = conversationManager()) {
            // The gap in the sequence is recorded before the message is added, in the same order
            // on all three insertion paths.
            cm->recordNotReceivedMsg(packet);
            cm->addChatMessageData(packet, tone && !friendEntity->mute, false);
        }
        return;
    }
    if (!contactMgr_) return;
    std::weak_ptr<Account> weak = weak_from_this();
    contactMgr_->queryFriendInfoWithUid(peer, [weak, packet, peer, tone, fromMe](bool, RosterElementEntityPtr found) {
        auto a = weak.lock();
        if (!a) return;
        // The roster is read again, because the peer may have become a friend while the look-up
        // ran. The server's record serves only when the roster has none.
        RosterElementEntityPtr user = a->rosterByUid(peer);
        if (!user) user = found;
        // The conversation follows from the peer; the server's record of the peer may name it.
        const PacketFiling::Decision d =
            a->fileOneToOne(*packet, PacketFiling::Kind::Message, user ? user->gId : QString());
        if (!d.accepted()) return;
        packet->gId = d.gId;
        bool muted = false;
        if (user) {
            if (!fromMe) {
                const QString name = user->tempName();
                packet->name = name.isEmpty() ? peer : name;
                packet->avatar = QString::number(user->avatarVersion);
            }
            // A stranger's or friend's mute setting silences the sound only; the message is stored
            // all the same.
            muted = user->mute;
        } else if (!fromMe) {
            // The receipt has gone out: keep the message under the sender's id.
            IMLOG(QStringLiteral("查询发送者信息失败，以id保存消息 uid=%1").arg(peer));
            // A name the packet brought is kept, and the bare id stands in only when there is
            // none.
            if (packet->name.isEmpty()) packet->name = peer;
        }
        if (auto cm = a->conversationManager()) {
            cm->recordNotReceivedMsg(packet);
            cm->addChatMessageData(packet, tone && !muted, false);
        }
    });
}

// A group already in the list is used straight away; an unknown one is looked up on the server
// first, and its message waits for that answer.
void Account::queryGroupInfoAndInsertChatMessage(const ChatMessagePtr& packet) {
    if (packet->gId.isEmpty()) {
        IMLOG(QStringLiteral("群消息缺少群id，已忽略 fp=%1").arg(packet->fp));
        return;
    }
    if (auto group = getGroupInfoByGid(packet->gId)) {
        insertGroupChatMessage(packet, group);
        return;
    }
    if (!qunProvider_) return;
    std::weak_ptr<Account> weak = weak_from_this();
    qunProvider_->queryGroupInfoToServer(packet->gId, [weak, packet](bool inGroup, GroupEntityPtr group) {
        auto a = weak.lock();
        if (!a) return;
        // The server relays group messages to members only: a group it does not confirm is not
        // one of this user's.
        if (!inGroup || !group) {
            IMLOG(QStringLiteral("不在该群或群信息获取失败，群消息未保存 gId=%1").arg(packet->gId));
            return;
        }
        a->insertGroupChatMessage(packet, group);
    });
}

void Account::refreshGroupAndInsertChatMessage(const ChatMessagePtr& packet) {
    // The notice of a changed owner or role: the cached record (with this user's role) is read
    // again from the server before the notice is stored; the cached one serves when that fails.
    const GroupEntityPtr cached = packet->gId.isEmpty() ? nullptr : getGroupInfoByGid(packet->gId);
    // An uncached group takes the ordinary path, which asks the server anyway; there is no cached
    // record to fall back on.
    if (!cached || !qunProvider_) {
        queryGroupInfoAndInsertChatMessage(packet);
        return;
    }
    std::weak_ptr<Account> weak = weak_from_this();
    qunProvider_->queryGroupInfoToServer(packet->gId, [weak, packet, cached](bool inGroup, GroupEntityPtr group) {
        // A failed refresh still stores the notice, with the record read before the request.
        if (auto a = weak.lock()) a->insertGroupChatMessage(packet, inGroup && group ? group : cached);
    });
}

// The last step of the group paths. It waits for the sender's record, because the name shown in
// the group is worked out from it.
void Account::insertGroupChatMessage(const ChatMessagePtr& packet, const GroupEntityPtr& group) {
    if (!group) return;
    std::weak_ptr<Account> weak = weak_from_this();
    afterSenderLookUp(packet, [weak, packet, group] {
        auto a = weak.lock();
        if (!a) return;
        // The list may have changed during the sender look-up, so its current record is preferred
        // to the one passed in. For a group not in the list the passed one has to do.
        const GroupEntityPtr listed = a->getGroupInfoByGid(packet->gId);
        const GroupEntityPtr g = listed ? listed : group;
        if (!a->fileInGroup(*packet, PacketFiling::Kind::Message).accepted()) return;
        packet->name = a->senderNameInGroup(*packet, *g);
        // Messages for managers stay hidden unless the user's role is plainly a manager's.
        const bool hidden = packet->showCus && !GroupRole::isManager(g->roleOf(a->uid_));
        const bool tone = !a->isCurrentUser(packet->fid);
        if (auto cm = a->conversationManager()) {
            cm->recordNotReceivedMsg(packet);
            cm->addChatMessageData(packet, tone, hidden);
        }
    });
}

void Account::addgId(const QString& gid, const QString& action, quint64 type) {
    std::lock_guard<std::mutex> lock(listsMutex_);
    QStringList& list = type == ChatType::kSingle ? inChatRoomIds_ : inGroupChatRoomIds_;
    if (action == QLatin1String("in")) {
        // An id stands in the list once, however many "in" actions arrive, and an action other
        // than "in" or "out" changes nothing.
        if (!list.contains(gid)) list.append(gid);
    } else if (action == QLatin1String("out")) {
        list.removeAll(gid);
    }
}

void Account::processActionMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    // The marks say which conversations this user has open (here or on another device), so
    // that their messages are not counted unread: only the user's own actions set them. A
    // peer's or another member's "in" would silence this user's unread counts.
    if (!isCurrentUser(packet->fid)) {
        IMLOG(QStringLiteral("chat action of another user ignored fid=%1 type=%2").arg(packet->fid).arg(packet->type));
        return;
    }
    // An action changes only the conversation with its sender, or a group the sender is in.
    if (!fileByChatType(*packet, PacketFiling::Kind::Action)) return;
    addgId(packet->gId, packet->action, packet->type);
    // Opening a conversation, here or on another device, also clears its unread count. "out"
    // leaves the count alone.
    if (packet->action == QLatin1String("in") && sessionsMgr_)
        sessionsMgr_->clearMessageAlarmFlagNum(packet->gId, qint64(packet->type));
}

void Account::processAddFriendMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    // Read before the fetch below, which empties and refills the list; read after it, a new sender
    // could already look known and the alarm would be lost.
    const bool known = addFriendsReqs().contains(packet->fid);
    fetchOfflineFriendRequest();
    if (!known && sessionsMgr_) sessionsMgr_->addAddFriendReqMergeAlarm(text(packet->name), packet->time, 1, true, true);
}

// Turns the acceptance into an ordinary one-to-one message with a greeting that starts with the
// sender's name, so it opens the conversation. The pending requests are then fetched again, as
// this may change them.
void Account::processAgreeFriendRequest(const ChatMessagePtr& packet) {
    if (!packet) return;
    packet->txt = text(packet->name) + mlxTr(QStringLiteral("已经是好友,开始聊天吧!"));
    queryFriedInfoAndInsertSingleChatMessage(packet);
    fetchOfflineFriendRequest();
}

void Account::processDidReadMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    // A read mark marks messages of the conversation with its sender (or of a group it is in).
    if (!fileByChatType(*packet, PacketFiling::Kind::ReadMark)) return;
    if (auto cm = conversationManager()) cm->messageDidRead(packet);
}

// Repeats on this device what the user did to a conversation on another one: read, pinned, deleted
// or muted it.
void Account::processConversationMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    // Only the user's own other devices may change this user's conversations.
    if (!isCurrentUser(packet->fid)) {
        IMLOG(QStringLiteral("会话操作不是来自当前用户，已忽略 msgType=%1 fid=%2").arg(packet->msgType).arg(packet->fid));
        return;
    }
    if (!sessionsMgr_) return;
    const qint64 type = qint64(packet->type);
    switch (packet->msgType) {
    case MsgType::kClearUnread:
        // An empty conversation id means all conversations, but only for this operation; the ones
        // below ignore a packet without an id.
        if (!packet->gId.isEmpty()) {
            sessionsMgr_->resetMessageAlarmFlagNum(packet->gId, 0, type);
            sessionsMgr_->clearMessageAlarmFlagNum(packet->gId, type);
        } else {
            sessionsMgr_->clearUnreadMessages();
        }
        break;
    case MsgType::kPin: {
        if (packet->gId.isEmpty()) break;
        // Only the id and the type are filled in, which are what names the conversation.
        MessageDto row;
        row.gId = packet->gId;
        row.type = qint32(type);
        sessionsMgr_->setAlwaysTop(packet->pin, row);
        break;
    }
    case MsgType::kDeleteConversation:
        if (!packet->gId.isEmpty()) sessionsMgr_->deleteMessageDtoWithGId(packet->gId, type);
        break;
    case MsgType::kMute:
        if (packet->gId.isEmpty()) break;
        if (packet->type == ChatType::kGroup) {
            if (qunProvider_) qunProvider_->updateGroupUnnotify(packet->mute, packet->gId);
        } else if (contactMgr_) {
            // The contact manager's switch goes by user id, so the conversation id is first turned
            // into its friend. Without such a friend nothing is switched.
            if (auto f = contactMgr_->rosterByGId(packet->gId)) contactMgr_->updateFriendUnnotify(packet->mute, f->user_uid);
        }
        // Reloads the conversation list so that its rows pick up the new mute state.
        sessionsMgr_->loadSessions();
        break;
    default:
        break;
    }
}

void Account::onErrorResponse(int code, const QString& message) {
    IMLOG(QStringLiteral("【ChatTransDataEventImpl】收到服务端错误消息，errorCode=%1, errorMsg=%2").arg(code).arg(message));
}

void Account::recordOffLineMsgTime() {
    if (auto cm = conversationManager()) cm->recordOffLineMsgTime();
}

// The sign-in progress is told first. Then sending resumes, and the offline conversations are
// asked for right away instead of at the next timer tick.
void Account::imLoginSuccess() {
    onLoginProgress_.onSuccess();
    if (auto cm = conversationManager()) {
        cm->continueToSendmsg();
        cm->queryHistoryOfflineSessions();
    }
}

// ---------------------------------------------------------------------------------------------
// System messages

bool Account::acceptsSystemMessage(const ChatMessagePtr& p) const {
    const quint64 t = p->msgType;
    // No sender, or the user's own id as sender, counts as the server here, so the user's other
    // devices pass as well.
    const bool fromServer = p->fid.isEmpty() || isCurrentUser(p->fid);
    auto reject = [&](const QString& why) {
        IMLOG(QStringLiteral("系统消息不属于当前用户，已忽略 msgType=%1 fid=%2：%3").arg(t).arg(p->fid, why));
        return false;
    };
    switch (t) {
    case MsgType::kFriendRemoved:
    case MsgType::kFriendRemovedToo: {
        // A friendship ends between the user and one other user, in their one-to-one conversation.
        if (p->type != ChatType::kSingle) return reject(QStringLiteral("not a one-to-one conversation"));
        if (!isCurrentUser(p->fid) && !isCurrentUser(p->tid)) return reject(QStringLiteral("not a party"));
        // For user 7, a packet from 9 to 7 and one from 7 to 9 both give 9. One from 7 to 7 leaves
        // no other user and is refused.
        const QString other = isCurrentUser(p->fid) ? p->tid : p->fid;
        if (other.isEmpty() || isCurrentUser(other)) return reject(QStringLiteral("no other user"));
        return true;
    }
    case MsgType::kAvatarChanged:
        // A user announces their own avatar; this user's own record changes only from the server
        // or the user's own devices.
        if (p->tid.isEmpty()) return reject(QStringLiteral("no tid"));
        // For user 7: target 7 sent by 9 is refused, target 9 sent by 9 is taken, and target 9
        // sent by 12 is refused.
        if (isCurrentUser(p->tid) ? !fromServer : !(p->fid.isEmpty() || p->fid == p->tid))
            return reject(QStringLiteral("avatar of another user"));
        return true;
    case MsgType::kRejected:
    case MsgType::kMutedNotice:
        // The rejected message names its sender in the fingerprint: "1000-7-iOS3" belongs to user
        // 7. Without a fingerprint only the sender rule below applies.
        if (!p->sourceFp.isEmpty() && !isCurrentUser(fingerprintSender(p->sourceFp)))
            return reject(QStringLiteral("rejected message is not ours"));
        if (!fromServer) return reject(QStringLiteral("sent by a user"));
        return true;
    case MsgType::kSessionExpired:
        if (!fromServer || !isCurrentUser(p->tid)) return reject(QStringLiteral("not for this user"));
        return true;
    default:
        break;
    }
    // Group notices: only for a group this user is in.
    if (p->gId.isEmpty()) return reject(QStringLiteral("no group"));
    // May be null for a group not loaded yet. The server's notices return before the null test,
    // and the later types need a listed group.
    const GroupEntityPtr group = getGroupInfoByGid(p->gId);
    // The group's own words come from the server; the group is checked on insertion.
    if (t == MsgType::kGroupNotice || t == MsgType::kGroupChanged || t == MsgType::kGroupNoticeToo)
        return fromServer || reject(QStringLiteral("sent by a user"));
    // A recall needs no listed group here; processCommonMsg() files it by its chat type.
    if (t == MsgType::kRecall) return true;
    if (!group) return reject(QStringLiteral("not in the group"));
    if (t == MsgType::kRemovedFromGroup && !fromServer) return reject(QStringLiteral("sent by a user"));
    if (t == MsgType::kMemberRemoved || t == MsgType::kGroupDismissed) {
        // An empty sender must not match an empty owner id, hence the first test.
        const bool byOwner = !p->fid.isEmpty() && p->fid == group->g_owner_user_uid;
        if (!fromServer && !byOwner) return reject(QStringLiteral("not by the owner"));
    }
    return true;
}

// Tells whether a conversation id belongs to a given user. The roster answers for friends;
// otherwise the stored conversation row does, by its peer id. Empty ids never match.
bool Account::isConversationWith(const QString& gid, const QString& uid) {
    if (gid.isEmpty() || uid.isEmpty()) return false;
    if (const auto f = rosterByUid(uid); f && f->gId == gid) return true;
    if (!sessionsMgr_) return false;
    const MessageDtoPtr row = sessionsMgr_->syncFindMessageDto(gid, ChatType::kSingle);
    return row && row->tid == uid;
}

void Account::processSystemMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    if (!packet->sourceFp.isEmpty()) {
        bool ok = false;
        // Moves a notice behind the message it refers to. With the fingerprint "1000-7-iOS1", a
        // packet time of 990 or 1000 becomes 1001, and 1005 stays. A fingerprint without a leading
        // number changes nothing.
        const qint64 t = packet->sourceFp.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (ok && t >= packet->time) packet->time = t + 1;
    }
    if (!acceptsSystemMessage(packet)) return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const QString gid = packet->gId;
    // Membership or roles changed: the member records are read again when next needed.
    if (members_ && !gid.isEmpty() &&
        (packet->msgType == MsgType::kGroupNotice || packet->msgType == MsgType::kGroupNoticeToo ||
         packet->msgType == MsgType::kMemberRemoved || packet->msgType == MsgType::kRemovedFromGroup ||
         packet->msgType == MsgType::kGroupDismissed))
        members_->forget(gid);
    switch (packet->msgType) {
    case MsgType::kFriendRemoved:
    case MsgType::kFriendRemovedToo: {
        const QString other = isCurrentUser(packet->fid) ? packet->tid : packet->fid;
        // Only the conversation with that user goes, whatever conversation the packet names.
        if (sessionsMgr_ && isConversationWith(gid, other))
            sessionsMgr_->deleteMessageDtoWithGId(gid, qint64(packet->type));
        else if (!gid.isEmpty())
            IMLOG(QStringLiteral("会话不属于 %1，未删除 gId=%2").arg(other, gid));
        if (contactMgr_) {
            contactMgr_->deleteContactWithUid1(other);
            // The local deletion shows at once, and the refresh then brings the roster in line
            // with the server.
            refreshRosterDisposable_->set(contactMgr_->refreshRoster().start([](const QList<RosterElementEntityPtr>&) {}));
        }
        center.post(NotificationCenter::deleteFriend, other);
        break;
    }
    case MsgType::kAvatarChanged: {
        bool numeric = false;
        const qint64 version = packet->avatar.toLongLong(&numeric);
        if (contactMgr_) {
            if (numeric) contactMgr_->updateAvatarVersion(version, packet->tid);
            refreshRosterDisposable_->set(contactMgr_->refreshRoster().start([](const QList<RosterElementEntityPtr>&) {}));
        }
        center.post(NotificationCenter::K_MsgType_UPDATE_AVATAR, packet->tid);
        // The user's own avatar is also in the sign-in record, so it is changed there and
        // archived; otherwise the next start would read the old version.
        if (isCurrentUser(packet->tid) && numeric) {
            {
                std::lock_guard<std::mutex> lock(userMutex_);
                loginUser_.avatarVersion = packet->avatar;
            }
            // Called outside the block above because it copies the record through loginUser(),
            // which takes userMutex_ again; the mutex is not recursive, so holding it here would
            // deadlock.
            archiveNetworkModel();
        }
        break;
    }
    case MsgType::kRejected:
        if (auto cm = conversationManager()) cm->processSystemMsg_90_91_92(packet);
        break;
    case MsgType::kMutedNotice: {
        center.post(NotificationCenter::MUTEDNOTICE, QVariant::fromValue(packet));
        const GroupEntityPtr group = getGroupInfoByGid(gid);
        // A notice that names a source message, or arrives in a group where the cached role is
        // "2", goes the way of a rejected message. Any other is stored as an ordinary chat
        // message.
        if (!packet->sourceFp.isEmpty() || (group && group->role == QLatin1String("2"))) {
            if (auto cm = conversationManager()) cm->processSystemMsg_90_91_92(packet);
        } else {
            processCommonMsg(packet);
        }
        break;
    }
    case MsgType::kRemovedFromGroup:
        // Observers hear of it before the group's messages are deleted, so an open screen can
        // react first.
        center.post(NotificationCenter::NC_For_NotInGroup, gid, {{QStringLiteral("alert"), mlxTr(QStringLiteral("您已不在本群"))}});
        if (auto cm = conversationManager()) {
            cm->deleteGroupMsgInfo(gid);
            cm->processSystemMsg_90_91_92(packet);
        }
        break;
    case MsgType::kGroupNotice:
        queryGroupInfoAndInsertChatMessage(packet);
        break;
    case MsgType::kGroupNoticeToo:
        refreshGroupAndInsertChatMessage(packet);
        break;
    case MsgType::kGroupChanged:
        // A packet may carry a new name, a new avatar or both, and an empty field means no change.
        // The name goes to the conversation list and the group list, so that both show the same
        // one.
        if (!packet->gName.isEmpty()) {
            if (sessionsMgr_) sessionsMgr_->updateChatName(packet->gName, gid, ChatType::kGroup);
            center.post(NotificationCenter::editGroupName, QVariant::fromValue(packet));
            if (qunProvider_) qunProvider_->updateGroupName(packet->gName, gid);
        }
        if (!packet->avatar.isEmpty() && qunProvider_) qunProvider_->updateGroupAvatar(packet->avatar, gid);
        queryGroupInfoAndInsertChatMessage(packet);
        break;
    case MsgType::kMemberRemoved:
        NotificationCenterFactory::resetGroupAvatarCache_POST(gid);
        // Only when the removed member is this user do the group and its messages go from this
        // device; for another member the group stays.
        if (isCurrentUser(packet->uid)) {
            if (qunProvider_) qunProvider_->remove2(gid);
            if (auto cm = conversationManager()) cm->deleteGroupMsgInfo(gid);
            center.post(NotificationCenter::QuitOrDismissGroupComplete, gid,
                        {{QStringLiteral("alert"), mlxTr(QStringLiteral("您已不在本群"))}});
        }
        {
            std::lock_guard<std::mutex> lock(listsMutex_);
            inGroupChatRoomIds_.removeAll(gid);
        }
        // Runs for both cases. If this user was removed and the group is no longer listed, the
        // server is asked and the notice is stored only if it confirms membership.
        queryGroupInfoAndInsertChatMessage(packet);
        break;
    case MsgType::kGroupDismissed:
        if (qunProvider_) qunProvider_->remove2(gid);
        // The conversation goes with the group, so unlike the other group notices no message is
        // inserted; it would bring the conversation back.
        if (sessionsMgr_) sessionsMgr_->deleteMessageDtoWithGId(gid, qint64(packet->type));
        center.post(NotificationCenter::QuitOrDismissGroupComplete, gid,
                    {{QStringLiteral("alert"), mlxTr(QStringLiteral("群已经解散"))}});
        break;
    case MsgType::kRecall:
        // A recall is filed like a message, which also gives it the sender's name as the roster or
        // the group knows it.
        processCommonMsg(packet);
        break;
    case MsgType::kSessionExpired:
        signOutForExpiredSession();
        break;
    default:
        IMLOG(QStringLiteral("未处理的系统消息类型 %1").arg(packet->msgType));
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Delivery events

void Account::messagesLost(const QList<MessagePtr>& lost) {
    IMLOG(QStringLiteral("【QoS丢包通知】收到系统的未实时送达消息通知，当前共有%1个包QoS保证机制结束，判定为【无法实时送达】！")
              .arg(lost.size()));
    ChatSoundPlayer::playMessageSentAlert();
    // The alert sounds in any case, but the manager is called only with messages to mark.
    if (!lost.isEmpty())
        if (auto cm = conversationManager()) cm->messagesLosted(lost);
}

// The counterpart of messagesLost(): passes on the fingerprint of a message whose delivery was
// confirmed.
void Account::messagesBeReceived(const MessagePtr& packet, const QString& fp) {
    if (auto cm = conversationManager()) cm->processMessagesBeReceived(packet, fp);
}
