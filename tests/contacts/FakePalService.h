/*
 * Lets a test play the server for the user screens by hand. A request is logged under its
 * operation name and its reply is parked; for most operations answer or answerFlag then runs the
 * oldest one waiting under that name. Changes to local data, such as putFriend, take no reply:
 * some alter the roster here, others are only logged. The fixture registers this service with the
 * screen stack and points it at the stack's log, so screens reach it there and the calls land in
 * one sequence.
 */
#pragma once
// A PalService that records every call into a call log and keeps the replies for the test to
// give, plus a roster of its own; and the fixture of the user screens' tests: Chinese as the
// device language, a fake clock, a window whose toasts the tests read.

#include "contacts/user/PalService.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "support/CallLog.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QHash>
#include <gtest/gtest.h>

namespace contactstest {

class FakePalService : public contacts::PalService {
public:
    std::shared_ptr<testsupport::CallLog> log = std::make_shared<testsupport::CallLog>();
    RosterElementEntity self;
    QHash<QString, RosterElementEntityPtr> roster;
    // Replies still to be given, by operation, oldest first.
    QHash<QString, QList<Reply>> pending;
    // Completions that take a bare bool, queued by submitMuteInfo and deleteFriend. Use answerFlag
    // for these; answer does not see them.
    QHash<QString, QList<std::function<void(bool)>>> pendingFlags;
    std::function<void()> onlineChanged;

    FakePalService() {
        self.user_uid = QStringLiteral("1001");
        self.nickname = QStringLiteral("演示一");
        self.chatid = QStringLiteral("demo1");
    }

    // Answers the oldest open request of the operation; false when there is none.
    bool answer(const QString& op, const std::optional<QVariant>& data = QVariant(QVariantMap())) {
        auto& list = pending[op];
        if (list.isEmpty()) return false;
        // Taken off the queue before it runs, because the reply may request the same operation
        // again; that request then waits for the next answer. An empty reply is dropped but still
        // counts as answered.
        Reply reply = list.takeFirst();
        if (reply) reply(data);
        return true;
    }
    bool answerFlag(const QString& op, bool ok) {
        auto& list = pendingFlags[op];
        if (list.isEmpty()) return false;
        auto done = list.takeFirst();
        if (done) done(ok);
        return true;
    }
    // Works for operations sent through post, which logs the "body" key; deleteFriend, for
    // example, gives an empty map. So does an operation never requested, and count tells the two
    // apart.
    QVariantMap lastBody(const QString& op) const {
        const auto calls = log->callsOf(op);
        return calls.isEmpty() ? QVariantMap() : calls.last().value(QStringLiteral("body")).toMap();
    }
    int count(const QString& op) const { return int(log->callsOf(op).size()); }

    RosterElementEntity me() const override { return self; }
    void find(const QVariantMap& body, Reply r) override { post(QStringLiteral("find"), body, r); }
    void addFriend(const QVariantMap& body, Reply r) override { post(QStringLiteral("addFriend"), body, r); }
    void agreeAddFriend(const QVariantMap& body, Reply r) override { post(QStringLiteral("agreeAddFriend"), body, r); }
    void refuseAddFriend(const QVariantMap& body, Reply r) override { post(QStringLiteral("refuseAddFriend"), body, r); }
    void friendRemark(const QVariantMap& body, Reply r) override { post(QStringLiteral("friendRemark"), body, r); }
    void removeBlacklist(const QVariantMap& body, Reply r) override { post(QStringLiteral("removeBlacklist"), body, r); }
    void updateUser(const QVariantMap& body, Reply r) override { post(QStringLiteral("updateUser"), body, r); }
    void submitMuteInfo(const QString& userUid, const QString& gId, int type, bool mute,
                        std::function<void(bool)> done) override {
        // The flag is logged as the text "true" or "false", whereas updateFriendUnnotify and
        // muteGid log a bool, so expectations must use the matching type.
        log->record(QStringLiteral("submitMuteInfo"),
                    {{"userUid", userUid}, {"gId", gId}, {"type", type}, {"mute", mute ? "true" : "false"}});
        pendingFlags[QStringLiteral("submitMuteInfo")].append(std::move(done));
    }
    // Leaves the roster alone even after a successful answer; deleteContact is the call that
    // removes the entry.
    void deleteFriend(const QString& friendUid, const QString& gId, int type, std::function<void(bool)> done) override {
        log->record(QStringLiteral("deleteFriend"), {{"friendUid", friendUid}, {"gId", gId}, {"type", type}});
        pendingFlags[QStringLiteral("deleteFriend")].append(std::move(done));
    }

    RosterElementEntityPtr rosterById(const QString& uid) const override { return roster.value(uid); }
    // The user must not be null. An entry with the same user_uid is replaced, so rosterById
    // returns this object from now on.
    void putFriend(const RosterElementEntityPtr& user) override {
        log->record(QStringLiteral("putFriend"), {{"uid", user->user_uid}, {"isFriend", user->isFriend}});
        roster.insert(user->user_uid, user);
    }
    void deleteContact(const QString& uid, const QString& gId) override {
        log->record(QStringLiteral("deleteContact"), {{"uid", uid}, {"gId", gId}});
        roster.remove(uid);
    }
    // Logged only: the roster entry keeps its old buddyRemark, so a test looks for the new text in
    // the log.
    void updateBuddyRemark(const QString& remark, const QString& uid) override {
        log->record(QStringLiteral("updateBuddyRemark"), {{"remark", remark}, {"uid", uid}});
    }
    void updateFriendUnnotify(bool mute, const QString& uid) override {
        log->record(QStringLiteral("updateFriendUnnotify"), {{"mute", mute}, {"uid", uid}});
    }
    void muteGid(const QString& gId, bool mute) override { log->record(QStringLiteral("muteGid"), {{"gId", gId}, {"mute", mute}}); }
    void refreshRoster() override { log->record(QStringLiteral("refreshRoster")); }
    void refreshGroupsList() override { log->record(QStringLiteral("refreshGroupsList")); }
    void updateChatName(const QString& name, const QString& gId, int type) override {
        log->record(QStringLiteral("updateChatName"), {{"name", name}, {"gId", gId}, {"type", type}});
    }
    void deleteMaxReadSeq(const QString& gId) override { log->record(QStringLiteral("deleteMaxReadSeq"), {{"gId", gId}}); }
    // The reply goes to countReplies, out of reach of answer and answerFlag; the test calls it
    // directly.
    void resourceCounts(const QString& uid, std::function<void(bool, int, int)> done) override {
        log->record(QStringLiteral("resourceCounts"), {{"uid", uid}});
        countReplies.append(std::move(done));
    }
    QList<std::function<void(bool, int, int)>> countReplies;
    // Holds one observer: a later call replaces the earlier callback. The disposable's action
    // empties onlineChanged, so check it before calling, and it captures `this`, so it must not
    // run after the service is gone.
    DisposablePtr observeOnlineStatus(std::function<void()> changed) override {
        onlineChanged = std::move(changed);
        return std::make_shared<ActionDisposable>([this] { onlineChanged = nullptr; });
    }

private:
    void post(const QString& op, const QVariantMap& body, Reply reply) {
        log->record(op, {{"body", body}});
        pending[op].append(std::move(reply));
    }
};

// Builds an entry but puts it in no roster. By default isFriend is a null string, not "1". The
// chatid follows from the id: "2001" gives "id2001".
inline RosterElementEntityPtr user(const QString& uid, const QString& nickname, const QString& isFriend = QString(),
                                   const QString& gId = QString()) {
    auto u = std::make_shared<RosterElementEntity>();
    u->user_uid = uid;
    u->nickname = nickname;
    u->isFriend = isFriend;
    u->gId = gId;
    u->chatid = QStringLiteral("id") + uid;
    return u;
}

class UserScreensTest : public ::testing::Test {
protected:
    UserScreensTest() : clock_(std::make_shared<testsupport::FakeClock>()) {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        TimerFactory::setDefaultFactory(clock_);
        window_ = std::make_unique<UIWindow>(clock_);
        UIWindow::setKeyWindow(window_.get());
        stack_.window = window_.get();
        stack_.timers = clock_;
        // Must happen before a screen makes a call: earlier entries would stay in the service's
        // first log and be absent from the stack's.
        service_->log = stack_.log;
        stack_.services.set<contacts::PalService>(service_);
    }
    ~UserScreensTest() override {
        // Order matters: the screens go while the window and the service still exist, and the key
        // window is cleared before its window is freed, so the raw pointer does not dangle. The
        // later lines undo process-wide settings that would otherwise reach the next test.
        stack_.nav.reset();
        UIWindow::setKeyWindow(nullptr);
        window_.reset();
        TimerFactory::setDefaultFactory(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
        MLXLanguageManager::resetSystemLanguage();
    }
    QStringList toasts() const { return window_->toast()->texts(); }

    testsupport::ScopedDataDir dir_;
    std::shared_ptr<testsupport::FakeClock> clock_;
    std::unique_ptr<UIWindow> window_;
    testsupport::ScreenStack stack_;
    std::shared_ptr<FakePalService> service_ = std::make_shared<FakePalService>();
};

}  // namespace contactstest
