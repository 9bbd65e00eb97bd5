#pragma once
// The root object of one signed-in user. It configures the IM transport for the user and
// receives all of its events, owns the per-user services (queues, database, message engine,
// conversation list, roster, groups, downloads), runs the engine's two periodic queries and
// carries out sign-out. Lives on the main thread; not reused after sign-out.
//
//     auto account = Account::create(context, user);   // after Account::archiveNetworkModel(user)
//     account->logouted().start([](bool) { ... back to the sign-in screen ... });

#include "engine/AccountDelegate.h"
#include "engine/NeighbourServices.h"
#include "engine/OnLoginProgress.h"
#include "engine/PacketFiling.h"
#include "engine/QueuesManager.h"
#include "foundation/Disposable.h"
#include "foundation/Signal.h"
#include "foundation/Timer.h"
#include "foundation/ValuePipe.h"
#include "storage/IMLoginUser.h"
#include "transport/ChatEvents.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class BigFileDownloadManager;
class Dialog;
class DialogViewModel;
class ContactManager;
class ConversationManager;
class FileManager;
class GroupMemberDirectory;
class HttpRestHelper;
class MyDataBase;
class QunProvider;
class SessionsManager;
class SharedContext;
class StickerSync;

class Account : public ChatBaseEvent,
                public ChatTransDataEvent,
                public MessageQoSEvent,
                public AccountDelegate,
                public std::enable_shared_from_this<Account> {
public:
    static constexpr int kOfflineQuerySeconds = 20;
    static constexpr int kLostQuerySeconds = 60;
    static constexpr int kLogoutDelayMs = 2000;
    static constexpr int kServerChangeDelayMs = 2000;

    // Configures the transport, builds the services, requests the launch data, fetches roster,
    // groups and friend requests, starts the timers and queries lost messages once.
    static std::shared_ptr<Account> create(SharedContext* context, const IMLoginUser& user);
    ~Account() override;
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    // ---- the application's current account (the shell sets it) ----
    static void setCurrent(const std::shared_ptr<Account>& account);
    static std::shared_ptr<Account> current();
    // The current account's user id, or null when there is none.
    static QString currentLoginUserIdOfApp();

    // ---- fields ----
    SharedContext* sharedContext() const { return context_; }
    IMLoginUser loginUser() const;
    void setLoginUser(const IMLoginUser& user);
    QString currentLoginUserId() const override;
    std::shared_ptr<QueuesManager> queues() const override { return queues_; }
    std::shared_ptr<MyDataBase> database() const { return db_; }
    std::shared_ptr<ContactManager> contactMgr() const override { return contactMgr_; }
    std::shared_ptr<QunProvider> qunProvider() const override { return qunProvider_; }
    std::shared_ptr<SessionsManager> sessionsMgr() const { return sessionsMgr_; }
    // The members of the user's groups as last read from the server.
    std::shared_ptr<GroupMemberDirectory> groupMembers() const override { return members_; }
    // Null after sign-out.
    std::shared_ptr<ConversationManager> conversationManager() const;
    std::shared_ptr<FileManager> fileManager() const { return fm_; }
    BigFileDownloadManager* downloadManager() const { return downloadManager_.get(); }
    OnLoginProgress& onLoginProgress() { return onLoginProgress_; }

    Signal<bool> logouted() const { return logouted_.signal(); }
    // Link state: 0 closed, 1 signed in.
    Signal<IMNetworkContext> serverLinkStateChanged() const { return networkStatePipe_.signal(); }
    Signal<QList<RosterElementEntityPtr>> rosterSignal() const;

    QStringList inChatRoomIds() const;
    QStringList inGroupChatRoomIds() const;
    QStringList addFriendsReqs() const;
    QStringList muteGIdRecords() const override;
    QString currentFrontChattingUserUID() const;
    void setCurrentFrontChattingUserUID(const QString& uid);
    bool isSignedOut() const { return signedOut_; }
    bool timersRunning() const;

    // ---- signed-in user archive ("archive.da", token in the secret store) ----
    bool archiveNetworkModel() const;
    static bool archiveNetworkModel(const IMLoginUser& user);
    static std::optional<IMLoginUser> unarchive();
    static bool deleteFile();

    // ---- IM sign-in ----
    void sendIMlogin();
    void doLoginIMServer(const QString& uid, const QString& token);
    int imLogin(const QString& uid, const QString& token);
    void reconnect();
    // After a server-line change: signs in again 2 s later unless connected.
    void changeIMSeverReLogin();

    // ---- timers ----
    void addTimer();
    void removeTimer();
    void queryHistoryOfflineMsg();
    void queryLostMsg();

    // ---- sign-out ----
    // Waits 2 s (the progress display's time), then logoutnext.
    void logout();
    void logoutnext();
    // The IM sign-out packet and the transport's release only.
    void doLogoutIMServer();
    void releaseQuillnet();
    void cleanIMConfig();

    // ---- services ----
    RosterElementEntity loginRostoer() const override;
    std::shared_ptr<Queue> dbQueue() const override;
    MyDataBase* myDb() const override { return db_.get(); }
    HttpRestHelper* httpRestHelper() const override { return httpRestHelper_.get(); }
    QX_HttpRestHelper* restClient() const override;
    RosterElementEntityPtr rosterByUid(const QString& uid) const override;
    GroupEntityPtr getGroupInfoByGid(const QString& gid) const override;
    bool isUserInRoster(const QString& uid) const;
    bool isInChatRoom(const QString& gid, quint64 chatType) const override;
    void removeGroupFromList(const QString& gid) override;
    void muteGid(const QString& gid, bool mute) override;
    void deleteConversation(const QString& gid, qint64 chatType);
    void syncLaunchData();
    void syncEmoji();
    void synccollectList();
    void afterLinkSucess();
    void fetchContactAndQunsInfo();
    void fetchOfflineFriendRequest();
    void applicationDidBecomeActive();
    // The chat screen's model of one conversation, made afresh on every call.
    std::shared_ptr<DialogViewModel> dialogViewModel(const std::shared_ptr<Dialog>& dialog);
    // [unread total, friend-request count] of the conversation list; the tabs' badges follow it.
    Signal<QList<qint64>> unReadCountSignal() const;
    // The conversation list's two row updates, queued on the database queue; they do nothing once
    // the account is gone.
    void addChatMsgAlarmForLocal(const QString& gid, const QString& targetId, const QString& text,
                                 const QString& name, qint64 chatType, quint64 msgType);
    void addChatMessageAlarm(const ChatMessagePtr& message, const QString& name, qint64 flagNumToAdd);
    // Reads every conversation's do-not-disturb state from the server's briefs, then reloads the
    // conversation list.
    void loadMute();
    // One brief reply's do-not-disturb states: a friend's ("type" 0) or a group's ("type" 2).
    void applyMuteBriefs(const QVariantMap& reply);

    // ---- transport events ----
    void onLoginMessage(int code) override;
    void onLinkCloseMessage(int code) override;
    void onLoginRefused(int code) override;
    void updateContactOnline(bool online, const QString& uid) override;
    void processACKMsg(const ChatMessagePtr& packet) override;
    void processCommonMsg(const ChatMessagePtr& packet) override;
    void processSystemMsg(const ChatMessagePtr& packet) override;
    void processAddFriendMsg(const ChatMessagePtr& packet) override;
    void processAgreeFriendRequest(const ChatMessagePtr& packet) override;
    void processActionMsg(const ChatMessagePtr& packet) override;
    void processDidReadMsg(const ChatMessagePtr& packet) override;
    void processConversationMsg(const ChatMessagePtr& packet) override;
    void onErrorResponse(int code, const QString& message) override;
    void recordOffLineMsgTime() override;
    void imLoginSuccess() override;
    void messagesLost(const QList<MessagePtr>& lost) override;
    void messagesBeReceived(const MessagePtr& packet, const QString& fp) override;

    // Insertion steps of the handlers.
    void queryFriedInfoAndInsertSingleChatMessage(const ChatMessagePtr& packet);
    void queryGroupInfoAndInsertChatMessage(const ChatMessagePtr& packet);
    void refreshGroupAndInsertChatMessage(const ChatMessagePtr& packet);
    void insertGroupChatMessage(const ChatMessagePtr& packet, const GroupEntityPtr& group);

    // Counters of the two periodic queries (diagnostics and tests).
    int offlineQueryCount() const { return offlineQueries_; }
    int lostQueryCount() const { return lostQueries_; }

private:
    class Receiver;
    Account(SharedContext* context, const IMLoginUser& user);
    void start();
    void configIMParam();
    void setup();
    void publishLinkState(quint64 state);
    void addgId(const QString& gid, const QString& action, quint64 type);
    bool isCurrentUser(const QString& uid) const;
    // Checks a system message against the signed-in user; false (and a log line) when it is not
    // meant for this user.
    bool acceptsSystemMessage(const ChatMessagePtr& packet) const;
    // Whether gid is the one-to-one conversation with the user (by the roster or the stored row).
    bool isConversationWith(const QString& gid, const QString& uid);
    void signOutForExpiredSession();

    // Filing of received packets (AccountFiling.cpp): which conversation a packet may change,
    // logged when it is dropped or filed elsewhere than it named.
    PacketFiling::Decision fileOneToOne(const ChatMessage& packet, PacketFiling::Kind kind,
                                        const QString& serverConversation = {}) const;
    PacketFiling::Decision fileInGroup(const ChatMessage& packet, PacketFiling::Kind kind) const;
    // Files a read mark or an action by its chat type and points it at the conversation it may
    // change; false when it may change none.
    bool fileByChatType(ChatMessage& packet, PacketFiling::Kind kind) const;
    // Runs next once the member records of the packet's group know its sender, or have been read
    // again without finding it (or could not be read).
    void afterSenderLookUp(const ChatMessagePtr& packet, std::function<void()> next);
    // The name the group message's sender is shown under, from the device's records.
    QString senderNameInGroup(const ChatMessage& packet, const GroupEntity& group) const;

    SharedContext* context_;
    mutable std::mutex userMutex_;
    IMLoginUser loginUser_;
    QString uid_;

    ValuePipe<bool> logouted_;
    ValuePipe<IMNetworkContext> networkStatePipe_;
    std::shared_ptr<MetaDisposable> refreshRosterDisposable_ = std::make_shared<MetaDisposable>();
    std::unique_ptr<HttpRestHelper> httpRestHelper_;
    OnLoginProgress onLoginProgress_;
    std::shared_ptr<QueuesManager> queues_;
    std::shared_ptr<FileManager> fm_;
    std::shared_ptr<MyDataBase> db_;
    std::shared_ptr<SessionsManager> sessionsMgr_;
    mutable std::mutex conversationMutex_;
    std::shared_ptr<ConversationManager> conversationManager_;
    std::shared_ptr<ContactManager> contactMgr_;
    std::shared_ptr<QunProvider> qunProvider_;
    std::shared_ptr<GroupMemberDirectory> members_;
    std::unique_ptr<BigFileDownloadManager> downloadManager_;
    std::unique_ptr<StickerSync> stickerSync_;
    std::shared_ptr<Receiver> receiver_;

    mutable std::mutex listsMutex_;
    QStringList inChatRoomIds_;
    QStringList inGroupChatRoomIds_;
    QStringList addFriendsReqs_;
    QStringList muteGIdRecords_;
    QString currentFrontChattingUserUID_;

    std::unique_ptr<Timer> timer_;
    std::unique_ptr<Timer> lostMsgtimer_;
    std::unique_ptr<Timer> logoutTimer_;
    std::unique_ptr<Timer> serverChangeTimer_;
    std::atomic<int> offlineQueries_{0};
    std::atomic<int> lostQueries_{0};
    bool signedOut_ = false;
    bool loginRefused_ = false;  // the expired-sign-in sign-out is under way
};
