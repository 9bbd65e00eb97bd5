/*
 * Runs the transport singletons against fakes and records both directions of traffic. SetUp resets
 * them, installs an environment built on the fake clock and the fixture's fields, then registers
 * one account for all three event roles. Events from the transport end up in the account's lists,
 * and written frames, parsed as JSON, in `frames`. The environment's callbacks read the user id
 * and server address at the time of the call, so a test can change either field midway.
 */
#pragma once
// Shared helpers of the transport tests: an account stand-in that records the transport's events,
// a network monitor under the test's control, and a fixture that gives every test fresh
// transport singletons on a fake clock and records the frames handed to the socket.

#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "transport/ChatEvents.h"
#include "transport/ClientCoreSDK.h"
#include "transport/LocalUDPSocketProvider.h"
#include "transport/TransportEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <gtest/gtest.h>

class RecordingAccount : public ChatBaseEvent, public ChatTransDataEvent, public MessageQoSEvent {
public:
    QList<int> loginMessages;
    QList<int> linkCloses;
    QList<int> loginRefusals;
    QList<std::pair<bool, QString>> online;
    QList<ChatMessagePtr> acks, common, system, addFriend, agreeFriend, actions, didRead, conversation;
    int offlineTimeRecords = 0;
    int imLoginSuccesses = 0;
    // Each report is kept as one element, so the size counts reports, not messages: reports of 3
    // and 1 messages give size 2.
    QList<QList<MessagePtr>> lost;
    QList<std::pair<MessagePtr, QString>> received;

    void onLoginMessage(int code) override { loginMessages.append(code); }
    void onLinkCloseMessage(int code) override { linkCloses.append(code); }
    void onLoginRefused(int code) override { loginRefusals.append(code); }
    void updateContactOnline(bool on, const QString& uid) override { online.append({on, uid}); }
    void processACKMsg(const ChatMessagePtr& p) override { acks.append(p); }
    void processCommonMsg(const ChatMessagePtr& p) override { common.append(p); }
    void processSystemMsg(const ChatMessagePtr& p) override { system.append(p); }
    void processAddFriendMsg(const ChatMessagePtr& p) override { addFriend.append(p); }
    void processAgreeFriendRequest(const ChatMessagePtr& p) override { agreeFriend.append(p); }
    void processActionMsg(const ChatMessagePtr& p) override { actions.append(p); }
    void processDidReadMsg(const ChatMessagePtr& p) override { didRead.append(p); }
    void processConversationMsg(const ChatMessagePtr& p) override { conversation.append(p); }
    // Error responses leave no trace here, so a test cannot check them through this account.
    void onErrorResponse(int, const QString&) override {}
    void recordOffLineMsgTime() override { ++offlineTimeRecords; }
    void imLoginSuccess() override { ++imLoginSuccesses; }
    void messagesLost(const QList<MessagePtr>& l) override { lost.append(l); }
    void messagesBeReceived(const MessagePtr& p, const QString& fp) override { received.append({p, fp}); }

    // Looks only at the fingerprint handed over with the event, not at the packet; a fingerprint
    // received twice still has two elements in `received`.
    bool wasReceived(const QString& fp) const {
        for (const auto& r : received)
            if (r.second == fp) return true;
        return false;
    }
};

class FakeReachability : public ReachabilityMonitor {
public:
    int current = 1;
    // Lets a test play a network change: set `current`, then call this with the new status, since
    // changing `current` alone notifies nobody. It is empty before startNotifier and after
    // stopNotifier, and calling an empty std::function throws.
    std::function<void(int)> onChange;
    int status() const override { return current; }
    void startNotifier(std::function<void(int)> cb) override { onChange = std::move(cb); }
    void stopNotifier() override { onChange = nullptr; }
};

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClientCoreSDK::resetTransportForTests();
        clock = std::make_shared<testsupport::FakeClock>();
        TransportEnvironment env;
        // One clock object serves as both network time and timer source, so the two cannot drift
        // apart in a test.
        env.networkClock = clock;
        env.timers = clock;
        env.currentLoginUserId = [this] { return currentUid; };
        env.imServerAddress = [this] { return imAddress; };
        env.clientLanguage = [] { return QStringLiteral("en-US"); };
        env.makeReachability = [this] {
            auto r = std::make_unique<FakeReachability>();
            // The caller owns the monitor; the fixture keeps a plain pointer to the latest one
            // made. It is null until the transport asks for a monitor and must not be used after
            // the owner has destroyed it.
            reachability = r.get();
            return r;
        };
        TransportEnvironment::install(env);
        account = std::make_shared<RecordingAccount>();
        ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
        core.setChatBaseEvent(account);
        core.setChatTransDataEvent(account);
        core.setMessageQoSEvent(account);
        QObject::connect(&LocalUDPSocketProvider::sharedInstance(), &LocalUDPSocketProvider::frameWritten,
                         [this](const QByteArray& bytes, bool) {
                             // Bytes that do not parse as a JSON object are added as an empty
                             // object, so `frames` still gains one element per signal.
                             frames.append(QJsonDocument::fromJson(bytes).object());
                         });
    }

    void TearDown() override {
        // The singletons are reset while the environment is still installed, and the environment
        // goes last.
        ClientCoreSDK::resetTransportForTests();
        TransportEnvironment::reset();
    }

    // Frames handed to the socket with the given route.
    QList<QJsonObject> framesOfRoute(const QString& route) const {
        QList<QJsonObject> out;
        // Routes are compared as strings: a frame with a numeric route reads as an empty string
        // here and does not match "4". The order of writing is kept.
        for (const auto& f : frames)
            if (f.value("route").toString() == route) out.append(f);
        return out;
    }

    // Declared first, so the private folder is in place before SetUp runs and is removed after the
    // fields below are destroyed.
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock;
    std::shared_ptr<RecordingAccount> account;
    FakeReachability* reachability = nullptr;
    QString currentUid = QStringLiteral("42");
    QString imAddress;
    QList<QJsonObject> frames;
};
