// Live events of the engine: list changes by key, the conversation list published as row changes,
// every open dialog model receiving the engine's events, and notifications reaching their
// observers on the main thread whatever thread posts them.
#include "EngineFixture.h"
#include "StubAccountDelegate.h"

#include "engine/ConversationManager.h"
#include "engine/DialogViewModel.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/SessionsManager.h"
#include "foundation/ListChanges.h"
#include "storage/ChatKinds.h"
#include "storage/ChatListTable.h"
#include "storage/MyDataBase.h"
#include "storage/Dialog.h"

#include <QThread>
#include <thread>

using namespace enginetest;

namespace {

// ---------------------------------------------------------------------------------------------
// List changes

struct Item {
    // Identity of a row: the key lambda in changesOf returns it. Items sharing a key count as one
    // row, and content alone decides whether that row was updated.
    QString key;
    int content = 0;
};

ListChanges<Item> changesOf(const QList<Item>& before, const QList<Item>& after) {
    return listChanges<Item>(
        before, after, [](const Item& i) { return i.key; },
        [](const Item& a, const Item& b) { return a.content == b.content; });
}

// One item per character, all with content 0, so "abc" stands for three rows and two such lists
// can differ in membership and order but not in content.
QList<Item> items(const QString& keys) {
    QList<Item> out;
    for (const QChar c : keys) out.append({QString(c), 0});
    return out;
}

// The enum value of a kind is the index into "IRMU", so the letters have to stay in the order of
// the enumerators; reordering either one breaks the expected strings below.
QString kinds(const ListChanges<Item>& changes) {
    QString out;
    for (const auto& c : changes) out += QStringLiteral("IRMU").at(int(c.kind));
    return out;
}

TEST(ListChangesTest, ReplayingTheChangesGivesTheNewListWithSingleRowSteps) {
    struct Case {
        const char* what;
        QString before;
        QString after;
        QString kinds;  // I inserted, R removed, M moved, U updated
    };
    // Moves are counted while the target is filled from the top. For "abcd" to "bcda", b, c and d
    // each go up one row (bacd, bcad, bcda), hence three moves and not one. In the mixed case b
    // and d are removed, giving ace; e moves up (eac), c moves up (eca), then x is inserted at row
    // 2 (ecxa).
    const Case cases[] = {
        {"nothing", "abc", "abc", ""},
        {"one new on top", "abc", "dabc", "I"},
        {"one gone", "abcd", "abd", "R"},
        {"last to the top", "abcd", "dabc", "M"},
        {"top to the end", "abcd", "bcda", "MMM"},
        {"two swapped", "ab", "ba", "M"},
        {"from nothing", "", "abc", "III"},
        {"to nothing", "abc", "", "RRR"},
        {"mixed", "abcde", "ecxa", "RRMMI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Item> before = items(c.before);
        const QList<Item> after = items(c.after);
        const auto changes = changesOf(before, after);
        EXPECT_EQ(kinds(changes), c.kinds);
        QList<Item> replayed = before;
        // The kinds alone would not show a wrong row index. Replaying the steps on the old list
        // does, since one misplaced row changes the final order of the keys.
        applyListChanges(replayed, changes);
        QString keys;
        for (const Item& i : replayed) keys += i.key;
        EXPECT_EQ(keys, c.after);
    }
}

TEST(ListChangesTest, AChangedItemIsAnUpdateInPlaceAndDuplicatesOrEmptyKeysAreSkipped) {
    QList<Item> after = items("abc");
    after[1].content = 7;
    auto changes = changesOf(items("abc"), after);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].kind, ListChange<Item>::Updated);
    EXPECT_EQ(changes[0].key, QStringLiteral("b"));
    // An update names the row it belongs to in the new list, and its value carries the new item,
    // so a view can repaint row 1 without looking anything up.
    EXPECT_EQ(changes[0].to, 1);
    EXPECT_EQ(changes[0].value.content, 7);

    // The second "a" has content 1. Had it counted, an update of "a" would appear, so the empty
    // result shows that the first item of a key wins and that the empty key adds no row.
    changes = changesOf(items("ab"), {{"a", 0}, {"", 0}, {"b", 0}, {"a", 1}});
    EXPECT_TRUE(changes.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The conversation list as row changes

ChatMessagePtr message(const QString& gid, const QString& txt, qint64 time) {
    auto m = std::make_shared<ChatMessage>();
    m->type = ChatType::kSingle;
    m->msgType = MsgType::kText;
    // The sender is 77 and the receiver 42, the uid the fixture gives its SessionsManager, so
    // these are incoming messages.
    m->fid = QStringLiteral("77");
    m->tid = QStringLiteral("42");
    m->gId = gid;
    m->txt = txt;
    m->time = time;
    m->name = QStringLiteral("Bob");
    // Built from conversation and time, so two messages of one conversation need different times
    // to have different fingerprints.
    m->fp = QStringLiteral("fp-%1-%2").arg(gid).arg(time);
    return m;
}

class SessionsChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        installStubTransport(clock);
        sessions = std::make_shared<SessionsManager>("42", stub.db_, stub.queues_, &stub);
        // The handler takes the lock because batches may be published from a queue's thread while
        // the test thread empties the list in taken().
        keep = sessions->subscribeSessionsChanges().start([this](const SessionsChanges& c) {
            std::lock_guard<std::mutex> lock(mutex);
            batches.append(c);
        });
    }
    void TearDown() override {
        // The subscription ends first, as its handler writes into this fixture. Work still queued
        // then runs to its end before the transport environment it may use is reset.
        keep->dispose();
        stub.queues_->drain();
        TransportEnvironment::reset();
    }
    // The batches published since the last call, once the queued work ran.
    QList<SessionsChanges> taken() {
        // A change runs on the database queue and queues its reload there.
        for (int i = 0; i < 3; ++i) stub.queues_->drain();
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(batches, {});
    }
    // One string per change: kind, key, old row, new row. A side that does not apply is -1, so an
    // insertion at the top reads "I 0/a -1>0" and a removal "R 0/c 1>-1". The key joins the chat
    // type and the conversation id.
    static QStringList describe(const SessionsChanges& changes) {
        QStringList out;
        for (const auto& c : changes)
            out << QStringLiteral("%1 %2 %3>%4").arg(QStringLiteral("IRMU").at(int(c.kind))).arg(c.key).arg(c.from).arg(c.to);
        return out;
    }

    // Declared first and so destroyed last, after the stub that holds the database and the manager
    // working on it.
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    StubAccountDelegate stub;
    std::shared_ptr<SessionsManager> sessions;
    // Disposed in TearDown rather than left to its destructor: the mutex and the batches are
    // declared below it and would be gone before it.
    DisposablePtr keep;
    std::mutex mutex;
    QList<SessionsChanges> batches;
};

TEST_F(SessionsChangesTest, AConversationChangeInsertsMovesUpdatesOrRemovesItsOwnRowOnly) {
    const qint64 t = clock->nowMs();
    EXPECT_TRUE(taken().isEmpty()) << "an empty list publishes nothing";

    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList changes;
    };
    // Each step starts from the rows the previous one left. After three messages the order is c,
    // b, a, so a moves from 2 to 0 and is then updated at 0. That leaves a, c, b: the read mark
    // finds b at row 2, and the deletion takes c from row 1.
    const Step steps[] = {
        {"first conversation", [&] { sessions->addChatMessageAlarm(message("a", "hi", t), "A", 1); }, {"I 0/a -1>0"}},
        {"second one on top", [&] { sessions->addChatMessageAlarm(message("b", "yo", t + 10), "B", 1); },
         {"I 0/b -1>0"}},
        {"third one on top", [&] { sessions->addChatMessageAlarm(message("c", "hey", t + 20), "C", 0); },
         {"I 0/c -1>0"}},
        {"a new message moves its row up and updates it",
         [&] { sessions->addChatMessageAlarm(message("a", "again", t + 30), "A", 1); }, {"M 0/a 2>0", "U 0/a -1>0"}},
        {"a read mark updates in place", [&] { sessions->clearMessageAlarmFlagNum("b", 0); }, {"U 0/b -1>2"}},
        {"a deletion removes the row", [&] { sessions->deleteMessageDtoWithGId("c", 0); }, {"R 0/c 1>-1"}},
        {"a reload without change publishes nothing", [&] { sessions->loadSessions(); }, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const auto got = taken();
        QStringList all;
        // Batches are joined before comparing, so the test fixes the order of the row changes but
        // not how they are split into batches.
        for (const auto& b : got) all += describe(b);
        EXPECT_EQ(all, s.changes);
    }

    // A late subscriber gets the current rows as insertions, in order.
    QList<SessionsChanges> late;
    // The current rows are delivered while start() runs: the size is checked on the next line
    // without draining a queue. The handler refers to a local list, which is why the subscription
    // is disposed before the test ends.
    auto d = sessions->subscribeSessionsChanges().start([&](const SessionsChanges& c) { late.append(c); });
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(describe(late[0]), (QStringList{"I 0/a -1>0", "I 0/b -1>1"}));
    d->dispose();
}

TEST_F(SessionsChangesTest, AnOlderMessageNeverTakesARowBackInTime) {
    const qint64 t = clock->nowMs();
    sessions->addChatMessageAlarm(message("a", "the newest words", t + 100), "A", 1);
    taken();
    // A notice that was late (older than the row's last message): counted, never shown.
    auto notice = message("a", "joined long ago", t);
    // Type and sender differ from those of the stored text as well as the time, so any field
    // copied from the late notice into the row would show in the checks below.
    notice->msgType = 98;
    notice->fid = QStringLiteral("99");
    sessions->addChatMessageAlarm(notice, "A", 1);
    taken();
    MessageDtoPtr row;
    // Reading on the database queue keeps the lookup in order with the writes queued there, and
    // sync() has filled row before the next line looks at it.
    stub.queues_->dbQueue()->sync([&] { row = stub.db_->chatListTable()->findMessageDto("a", 0); });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->msg, QStringLiteral("the newest words"));
    EXPECT_EQ(row->msgType, MsgType::kText);
    EXPECT_EQ(row->fid, QStringLiteral("77"));
    EXPECT_EQ(row->time, t + 100);
    EXPECT_EQ(row->replyFp, QStringLiteral("fp-a-%1").arg(t + 100));
    // Both messages were added with a count of 1, so the unread number reaches 2 although the row
    // still shows the newer text.
    EXPECT_EQ(row->num, 2);
}

// ---------------------------------------------------------------------------------------------
// Notifications

TEST(NotificationThreadTest, APostFromAWorkerThreadReachesItsObserverOnTheMainThread) {
    QObject observer;
    // The default center is shared by the whole process, so the name has to be one that nothing
    // else posts.
    const QString name = QStringLiteral("__test_worker_post__");
    QList<QThread*> threads;
    QStringList objects;
    const auto c = NotificationCenter::defaultCenter().addObserver(name, &observer, [&](const QVariant& o, const QVariantMap&) {
        threads << QThread::currentThread();
        objects << o.toString();
    });
    std::thread worker([&] { NotificationCenter::defaultCenter().post(name, QStringLiteral("from worker")); });
    worker.join();
    // The worker has already ended here, but its post is still waiting for the main thread. The
    // wait lets the event loop run, which is what delivers it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !threads.isEmpty(); }));
    EXPECT_EQ(threads.value(0), QCoreApplication::instance()->thread());
    EXPECT_EQ(objects, QStringList{"from worker"});

    // On the main thread the observer runs at once.
    NotificationCenter::defaultCenter().post(name, QStringLiteral("from main"));
    // No wait comes before this check, so a post from the main thread has to call the observer
    // before post() returns.
    EXPECT_EQ(objects, (QStringList{"from worker", "from main"}));

    // A worker's post for an observer gone by the time it arrives runs nothing.
    auto* gone = new QObject;
    int late = 0;
    const auto c2 = NotificationCenter::defaultCenter().addObserver(name, gone, [&](const QVariant&, const QVariantMap&) { ++late; });
    std::thread again([&] { NotificationCenter::defaultCenter().post(name, QStringLiteral("late")); });
    again.join();
    // Deleted after the worker has posted but before the main thread handles events again, so the
    // delivery is still pending when its observer goes away.
    delete gone;
    // The first observer listens to the same name, and its third entry marks the arrival of the
    // worker's post. Without that sign, a zero in late could merely mean that nothing had been
    // delivered yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return objects.size() == 3; }));
    EXPECT_EQ(late, 0);
    // Both handlers refer to locals of this test, so no connection may outlive it.
    QObject::disconnect(c);
    QObject::disconnect(c2);
}

// ---------------------------------------------------------------------------------------------
// Dialog models against the local server

class LiveDialogTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A failed ASSERT leaves just the function it stands in, so the base SetUp and signIn()
        // return here even after a fatal failure. Going on would use an account that was not set
        // up.
        if (HasFatalFailure()) return;
        signIn();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(peer.open(server->imAddress()));
        ASSERT_EQ(peer.signIn(demo2.uid, demo2.token), 200);
        roster = account->contactMgr()->rosterById(demo2.uid);
        ASSERT_TRUE(roster);
        // The roster entry may have no gId yet; its chatid then names the conversation the peer
        // writes to.
        chatId = roster->gId.isEmpty() ? roster->chatid : roster->gId;
    }
    QString peerSends(const QString& text) {
        // The counter keeps fingerprints apart when the test clock has not moved between two
        // sends. The caller gets the fingerprint back to recognise the message in a model.
        const QString fp = QStringLiteral("live-%1-%2").arg(clock->nowMs()).arg(++sent);
        peer.send({{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", demo2.uid}, {"tid", demo1.uid},
                   {"gId", chatId}, {"txt", text}, {"fp", fp}, {"time", clock->nowMs()}, {"name", "Demo Two"}});
        return fp;
    }

    RawImClient peer;
    RosterElementEntityPtr roster;
    QString chatId;
    int sent = 0;
};

TEST_F(LiveDialogTest, TwoDialogModelsOfOneConversationBothReceiveALiveMessage) {
    auto first = DialogViewModel::create(Dialog::c2cDialog(roster), account);
    auto second = DialogViewModel::create(Dialog::c2cDialog(roster), account);
    QList<DialogViewModel::MessageChanges> firstChanges, secondChanges;
    first->onMessagesChanged([&](const DialogViewModel::MessageChanges& c) { firstChanges << c; });
    second->onMessagesChanged([&](const DialogViewModel::MessageChanges& c) { secondChanges << c; });

    const QString fp = peerSends(QStringLiteral("to both"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->messages().size() == 1 && second->messages().size() == 1; }));
    EXPECT_EQ(first->messages().first()->fp, fp);
    EXPECT_EQ(second->messages().first()->fp, fp);
    // Each model reports one batch with one insertion, so the message is neither announced twice
    // nor delivered as a reload of the list.
    for (const auto* changes : {&firstChanges, &secondChanges}) {
        ASSERT_EQ(changes->size(), 1);
        ASSERT_EQ(changes->first().size(), 1);
        EXPECT_EQ(changes->first().first().kind, ListChange<ChatMessagePtr>::Inserted);
        EXPECT_EQ(changes->first().first().key, fp);
    }

    // A screen that ends its subscriptions stops following; the other goes on.
    first->subscriptions()->dispose();
    const QString next = peerSends(QStringLiteral("only the second"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return second->messages().size() == 2; }));
    EXPECT_EQ(second->messages().last()->fp, next);
    // The second model having the message does not prove that the first was passed over; a
    // delivery to it could still be queued. Draining the main queue gives such a delivery its
    // chance before the size is checked.
    testsupport::drainMainQueue();
    EXPECT_EQ(first->messages().size(), 1);

    // A model that goes away leaves the engine without its handlers.
    second.reset();
    peerSends(QStringLiteral("nobody listens"));
    auto third = DialogViewModel::create(Dialog::c2cDialog(roster), account);
    const QString last = peerSends(QStringLiteral("the third"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !third->messages().isEmpty(); }));
    EXPECT_EQ(third->messages().last()->fp, last);
}

TEST_F(LiveDialogTest, AnOrdinaryMemberDoesNotSeeLiveNoticesMemberRemovalsAndRecalls) {
    struct Role {
        const char* gid;
        const char* role;
        QStringList shown;  // the message types the open group chat adds
    } roles[] = {
        {"g-member", "2", {"5"}},
        {"g-admin", "1", {"8", "95", "98", "5"}},
        {"g-owner", "0", {"8", "95", "98", "5"}},
    };
    for (const auto& r : roles) {
        SCOPED_TRACE(r.role);
        auto group = std::make_shared<GroupEntity>();
        group->g_id = r.gid;
        group->g_name = r.gid;
        group->role = r.role;
        // The record's owner agrees with the role, as the server's records do.
        group->g_owner_user_uid = QLatin1String(r.role) == QLatin1String("0") ? demo1.uid : demo2.uid;
        // The group is stored before the model is created, so that its role can be found when the
        // model decides what to show.
        account->qunProvider()->putGroup(group);
        auto model = DialogViewModel::create(Dialog::groupDialog(r.gid, r.gid), account);
        qint64 time = clock->nowMs();
        for (const quint64 type : {MsgType::kSystemNotice, MsgType::kMemberRemoved, MsgType::kRecall, MsgType::kText}) {
            auto m = std::make_shared<ChatMessage>();
            m->type = ChatType::kGroup;
            m->msgType = type;
            m->fid = demo2.uid;
            m->tid = QStringLiteral("0");
            m->gId = r.gid;
            // Times rise by one per message, which gives the four messages a definite order even
            // though the clock stands still.
            m->time = ++time;
            m->fp = QStringLiteral("%1-%2").arg(r.gid).arg(type);
            // Messages go straight into the model, without the server, so the result depends on
            // the role and the type alone.
            model->refreshMessage(m, QString());
        }
        testsupport::drainMainQueue();
        QStringList shown;
        for (const auto& m : model->messages()) shown << QString::number(m->msgType);
        EXPECT_EQ(shown, r.shown);
    }
}

}  // namespace
