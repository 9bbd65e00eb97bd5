#pragma once
// Catching up over REST on the messages that arrived while the device was off the IM link.
// A sync window (read time .. sign-in time) is recorded before every IM sign-in; after the
// sign-in and every 20 s the server is asked which conversations changed in each stored window
// (the briefs); each changed conversation gets its list row and its messages page by page:
// pages 1 to 5 at once, later pages when the chat history reaches them. All bookkeeping lives in
// the offline-sync tables, so an interrupted catch-up resumes after a restart.

#include "server/RestEndpoints.h"
#include "storage/ChatKinds.h"
#include "storage/ChatMessage.h"
#include "storage/GroupEntity.h"
#include "storage/OfflineMsgBriefTable.h"
#include "storage/RosterElementEntity.h"

#include <QSemaphore>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>

class AccountDelegate;
class MyDataBase;
class QueuesManager;
class SessionsManager;

class OfflineMessageSync : public std::enable_shared_from_this<OfflineMessageSync> {
public:
    static constexpr int kMaxPagesInFlight = 15;
    // Pages below this one fetch their successor at once.
    static constexpr qint64 kAutoPages = 5;
    // A failed page is asked twice more.
    static constexpr int kPageRetries = 2;
    // The window ends this long after the sign-in.
    static constexpr qint64 kWindowSlackMs = 2000;

    using Post = std::function<void(const QVariantMap& body, const RestEndpoints::ObjectOrNothing& done)>;

    struct Env {
        QString loginUid;
        std::shared_ptr<MyDataBase> db;
        std::shared_ptr<QueuesManager> queues;
        std::shared_ptr<SessionsManager> sessions;
        AccountDelegate* delegate = nullptr;
        std::function<qint64()> nowMs;
        Post postBrief;  // "api/msg/brief"
        Post postPage;   // "api/msg/query"
        // Seams into the rest of the engine; each may be empty.
        std::function<void(const QString& gid)> deleteGroup;            // dissolved or removed
        // On the database queue, for the oldest message stored from the last page of a conversation:
        // the gap since start below it, recorded once per conversation (the lost-sequence repair).
        std::function<void(MyDataBase& db, const ChatMessage& oldest)> bridgeGap;
        std::function<void(const QString& uid)> removeFriend;           // blocked or deleted friend
        std::function<void(const QString& gid, qint64 seq)> raiseReadSeq;  // peer's read sequence
        std::function<void(const QString& gid)> forgetReadSeq;
        // Do-not-disturb of a conversation: a group (chat type 2) or the peer of a one-to-one
        // conversation (chat type 0).
        std::function<void(qint64 chatType, const QString& gid, const QString& peer, bool mute)> setMute;
        std::function<void(const QString& uid, const QString& avatar)> updateAvatar;
        // Whether the roster holds the friend of a one-to-one conversation id.
        std::function<bool(const QString& gid)> rosterHasConversation;
        // One group from the server: (the user is in it, the group or null), on the main thread.
        // Without it an unknown group is not listed.
        std::function<void(const QString& gid, std::function<void(bool, GroupEntityPtr)> done)> fetchGroup;
        // One user from the server: (the user is a friend, the user or null), on the main thread.
        // Without it an unknown peer is not listed.
        std::function<void(const QString& uid, std::function<void(bool, RosterElementEntityPtr)> done)> fetchUser;
        // An open chat of the conversation reloads.
        std::function<void(const QString& gid, qint64 chatType)> reload;
    };

    struct PageRequest {
        qint64 chatType = ChatType::kSingle;
        QString readTime;
        QString gId;
        qint64 page = 1;
        qint64 pageSize = 0;
        QString currTime;
        qint64 briefId = 0;
        int retryCount = 0;
    };

    explicit OfflineMessageSync(Env env);
    ~OfflineMessageSync();

    // Before every IM sign-in.
    void recordOffLineMsgTime();
    // After the sign-in and on the 20-second timer.
    void queryHistoryOfflineSessions();
    void syncOfflineSessions(const QString& readTime, const QString& currTime);
    // Page request through the offline queue, at most kMaxPagesInFlight outstanding.
    void queryOfflineMsg(const PageRequest& request);
    // The next page of a brief, asked by the chat history (no queue, no retries).
    void loadOfflineMsgFromServer(const PageRequest& request);
    // The time of the newest received or delivered message, as text ("" when none).
    QString lastReadSessionsTime();

    // Stops the offline queue waiting for a free request slot.
    void stop() { stopped_ = true; }

    // Diagnostics and tests.
    int pageRequestCount() const { return pageRequests_; }
    int failedPageCount() const { return failedPages_; }
    int briefRequestCount() const { return briefRequests_; }

private:
    void storeSessionsAndLoadSyncOfflineMsg(const QVariantList& entries, const QString& readTime,
                                            const QString& currTime, qint64 pageSize, const QVariantList& infoNumber,
                                            const QVariantList& blockOrDeleteFriends);
    // The conversation row of a brief entry (its "num" is the unread count it sets). A new row
    // without a known name takes `fallbackName`.
    void updateMessageDtoAndSyncMessagesWithBrief(const QVariantMap& entry, MyDataBase& db,
                                                  const QString& fallbackName = QString());
    // Succeeds at once for a known group or friend, else after fetching it from the server; the
    // name is the fetched peer's when it is no friend.
    void queryGroupInfoOrFriendInfo(qint64 chatType, const QString& gid, const QString& fid, const QString& tid,
                                    std::function<void(bool ok, const QString& name)> done);
    // Fetches the group and names its conversation row after the reply.
    void renameFromServer(const QString& gid);
    GroupEntityPtr getGroupEntity(const QString& gid) const;
    // On the database queue.
    void asyncProcessMessages(const QVariantMap& data, const PageRequest& request, MyDataBase& db);
    void checkHasMore(const PageRequest& request, qint64 pages, bool isEnd, bool autoNext, MyDataBase& db);
    void pageArrived(const QVariantMap& data, const PageRequest& request);
    QVariantMap pageBody(const PageRequest& request) const;
    void onDb(std::function<void(MyDataBase&)> work);
    QString groupRole(const QString& gid) const;

    Env env_;
    QSemaphore inFlight_{kMaxPagesInFlight};
    std::atomic<bool> stopped_{false};
    std::atomic<int> pageRequests_{0};
    std::atomic<int> failedPages_{0};
    std::atomic<int> briefRequests_{0};
};
