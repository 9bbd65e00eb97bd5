/*
 * Screen tests built on the fixture start by making rows with menuMessage and handing them to
 * open, which puts them in a fresh conversation source and shows a real chat screen over it. The
 * test then drives the screen through its list model: longPress raises the menu, menuTypes and
 * menuTitles read it, choose picks an entry. Source and services write to one shared call log, so
 * a test can check the order of calls across both. Requests that are held stay in vectors with
 * their callbacks, and the screen gets no answer until the test runs the callback. The helpers
 * that read the screen need open first and stop being usable after close.
 */
#pragma once
// The one-to-one chat screen on a navigation stack for the tests of its long-press menu, drafts
// and red packets: the recording fakes of TalkFakes.h extended by what those need (recall, delete,
// red-packet state and chat draft on the conversation; the red-packet and favourite requests on
// the services, held until the test answers them). The network clock is the fake clock, and no
// tap opener is installed, so a red-packet tap reaches the screen's own opening.
#include "TalkFakes.h"

#include "chat/ChatScreens.h"
#include "chat/talk/TalkViewController.h"
#include "foundation/MLXLanguageManager.h"
#include "storage/Dialog.h"
#include "storage/IMLoginUser.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/UIWindow.h"
#include "wallet/WalletScreens.h"
#include "wallet/redpacket/OpenHongCard.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace talktest {

inline const QString kMenuMe = QStringLiteral("10001");
inline const QString kMenuPeer = QStringLiteral("10002");
// The friend record and each row of menuMessage carry this same id, so the rows belong to the
// conversation that open shows.
inline const QString kMenuGid = QStringLiteral("c2c-7");

// Answers at once and records each call it overrides. It keeps no state of its own beyond the
// draft: recalling, deleting or saving leaves the stored rows and the draft as the test set them.
class MenuDialogSource : public FakeDialogSource {
public:
    using FakeDialogSource::FakeDialogSource;
    QString draft;  // what findChatDraft answers

    // The line is logged before the callback runs, so whatever the callback logs comes after it.
    // The callback gets 0 inside this call, not later from the queue.
    void withDraw(const ChatMessagePtr& m, std::function<void(int)> done) override {
        log(QStringLiteral("withDraw:") + m->fp);
        if (done) done(0);
    }
    void deleteMessage(const ChatMessagePtr& m) override { log(QStringLiteral("delete:") + m->fp); }
    void updateRedPackState(qint64 state, qint64 redId, const QString& gid) override {
        log(QStringLiteral("redState:%1:%2:%3").arg(state).arg(redId).arg(gid));
    }
    // Gives the same draft for whatever gid and type are asked; the log line shows which ones the
    // screen used.
    QString findChatDraft(const QString& gid, qint64 type) const override {
        log(QStringLiteral("findDraft:%1:%2").arg(gid).arg(type));
        return draft;
    }
    // The saved text goes only into the log, so a later findChatDraft still answers the draft
    // given to open.
    void updateChatDraft(const QString& text, const QString& name, const QString& tid, const QString& gid,
                         qint64 type) override {
        log(QStringLiteral("saveDraft:%1|%2|%3|%4|%5").arg(text, name, tid, gid).arg(type));
    }

    // Set by open after construction. While it is null, the overrides above still answer but
    // record nothing.
    std::shared_ptr<Calls> calls;

private:
    void log(const QString& line) const {
        if (calls) calls->add(line);
    }
};

// Splits the requests in two kinds: red-packet and favourite requests wait for the test, while
// group bans and member removal succeed before the call returns.
class MenuServices : public FakeTalkServices {
public:
    using FakeTalkServices::FakeTalkServices;
    std::shared_ptr<Calls> log;
    // Requests waiting for the test's answer.
    std::vector<std::pair<QVariantMap, ObjectReply>> redChecks, redOpens;
    // Each entry pairs the request body with its callback; the test answers by calling the second
    // part. Nothing here removes an entry, so the first request stays at index 0 even after it is
    // answered.
    std::vector<std::pair<QVariantMap, std::function<void(bool)>>> favourites;

    QString loginNickname() const override { return QStringLiteral("Demo One"); }
    // The reply is moved into the vector, which then owns it. A test that never answers leaves the
    // screen in its waiting state.
    void getRedPacks(const QVariantMap& params, ObjectReply reply) override {
        add(QStringLiteral("getRedPacks:") + json(params));
        redChecks.emplace_back(params, std::move(reply));
    }
    void openRedPacks(const QVariantMap& params, ObjectReply reply) override {
        add(QStringLiteral("openRedPacks:") + json(params));
        redOpens.emplace_back(params, std::move(reply));
    }
    void addFavorite(const QVariantMap& body, std::function<void(bool)> done) override {
        add(QStringLiteral("addFavorite:") + json(body));
        favourites.emplace_back(body, std::move(done));
    }
    void syncEmoji() override { add(QStringLiteral("syncEmoji")); }
    void groupBanned(const QVariantMap& body, std::function<void(bool)> done) override {
        add(QStringLiteral("groupBanned:") + json(body));
        if (done) done(true);
    }
    // The ids are joined with commas, so removing 1 and 2 from g7 logs "removeMembers:g7:1,2".
    void removeMembers(const QString& gid, const QStringList& uids, std::function<void(bool, const QString&)> done) override {
        add(QStringLiteral("removeMembers:%1:%2").arg(gid, uids.join(QLatin1Char(','))));
        if (done) done(true, QStringLiteral("1"));
    }
    // Only g7 counts as a listed group; the one-to-one id of this fixture does not.
    bool isInGroupList(const QString& gid) const override { return gid == u"g7"; }
    QString avatarBaseAddress = QStringLiteral("http://127.0.0.1:9/avatars/");
    QString avatarBase() const override { return avatarBaseAddress; }

    // A QVariantMap is ordered by key, so the text does not depend on the order in which the
    // screen filled the map: b then a still gives {"a":2,"b":1}. Tests can compare whole log
    // lines.
    static QString json(const QVariantMap& map) {
        return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
    }

private:
    void add(const QString& line) {
        if (log) log->add(line);
    }
};

// A message of the conversation: "text" from the peer unless `mine`, sent `ageMs` before `now`.
inline ChatMessagePtr menuMessage(const QString& fp, quint64 msgType, bool mine, qint64 now, qint64 ageMs = 5000) {
    auto m = std::make_shared<ChatMessage>();
    m->fp = fp;
    m->msgType = msgType;
    m->type = 0;
    // Sender and receiver swap together, so a row is always between the same two users.
    m->fid = mine ? kMenuMe : kMenuPeer;
    m->tid = mine ? kMenuPeer : kMenuMe;
    m->gId = kMenuGid;
    m->name = mine ? QStringLiteral("Demo One") : QStringLiteral("Demo Two");
    m->txt = msgType == 7 ? QStringLiteral("恭喜发财，大吉大利") : QStringLiteral("text of ") + fp;  // not-ui-text: sample data
    m->media = msgType == 6 ? QStringLiteral("http://127.0.0.1:9/download/p.png") : QString();
    m->sendStatus = mine ? 1 : 3;
    // With the fixture's starting clock of 1765000000000 and the default age, the time is
    // 1764999995000. Pass a larger age to test what depends on how old a message is.
    m->time = now - ageMs;
    return m;
}

// Owns everything a screen needs for one test. The screen holds plain pointers to the keyboard and
// the window's surroundings, so the destructor drops the navigation stack itself, before the
// members are destroyed in reverse order.
class TalkMenuFixture : public ::testing::Test {
protected:
    TalkMenuFixture() {
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        chat::registerQmlTypes();
        // The wallet's opening card over the chats.
        wallet::registerQmlTypes();
        wallet::OpenHongCard::install();
        // The maker, the tap gates and the login clock are static and outlive a test, so they are
        // set to a known state here.
        chat::ChatMediaOpener::installMaker(nullptr);
        chat::TalkBaseViewController::resetTapGates();
        // The lambda holds its own reference to the clock instead of the fixture, so the clock
        // lives as long as it is installed.
        IMLoginUser::setClock([clock = clock] { return QDateTime::fromMSecsSinceEpoch(clock->nowMs(), Qt::UTC); });
        stack.timers = clock;
        stack.window = &window;
        services->log = calls;
        friendRecord->user_uid = kMenuPeer;
        friendRecord->nickname = QStringLiteral("Demo Two");
        friendRecord->gId = kMenuGid;
    }
    ~TalkMenuFixture() override {
        stack.nav.reset();
        // Runs what the teardown queued while the fake clock is still installed; only then is the
        // clock taken away.
        testsupport::drainMainQueue();
        IMLoginUser::setClock(nullptr);
        chat::TalkBaseViewController::resetTapGates();
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    }

    chat::TalkViewController* open(const ChatMessageList& stored = {}, const QString& draft = {}) {
        // A new source for each open keeps rows and draft of an earlier screen out of this one.
        // The services and the call log carry on, so their entries add up.
        source = std::make_shared<MenuDialogSource>(calls, kMenuMe);
        source->calls = calls;
        source->stored = stored;
        source->draft = draft;
        chat::ChatScreenDependencies deps;
        deps.dialog = Dialog::c2cDialog(friendRecord);
        deps.source = source;
        deps.timers = clock;
        deps.keyboard = &keyboard;
        screen = new chat::TalkViewController(friendRecord, std::move(deps), services);
        stack.show(screen);
        // Lets work queued while showing finish, so the test sees a settled screen.
        testsupport::drainMainQueue();
        return screen;
    }
    // Closes the screen (as leaving the chat does) and drops it.
    void close() {
        // Called by hand while the screen still exists, since dropping the stack comes next.
        // Clearing the pointer afterwards makes a second close skip this step.
        if (screen) screen->viewWillDisappear();
        stack.nav.reset();
        testsupport::drainMainQueue();
        screen = nullptr;
    }
    int rowOf(const QString& fp) const { return screen->listModel()->rowOf(fp); }
    // Needs an open screen and the fp of a row in its list.
    void longPress(const QString& fp) { screen->listModel()->longPressCell(rowOf(fp)); }
    // A hidden menu gives an empty list, whereas menuTitles reads the entries without asking
    // whether the menu is visible.
    QList<quint64> menuTypes() const {
        QList<quint64> out;
        if (!screen->isMenuVisible()) return out;
        for (const QVariant& e : screen->menuEntries()) out << e.toMap().value(QStringLiteral("type")).toULongLong();
        return out;
    }
    QStringList menuTitles() const {
        QStringList out;
        for (const QVariant& e : screen->menuEntries()) out << e.toMap().value(QStringLiteral("title")).toString();
        return out;
    }
    // Chooses the entry of `type` from the open menu.
    void choose(quint64 type) {
        // The types keep the order of the entries, so an index here is an index in the menu: with
        // types 1 and 3, choosing 3 presses entry 1. A closed menu gives -1 and fails the
        // assertion, which leaves only this method, not the calling test.
        const QList<quint64> types = menuTypes();
        const int index = int(types.indexOf(type));
        ASSERT_GE(index, 0) << "no entry " << type;
        screen->chooseMenuEntry(index);
    }
    qint64 now() const { return clock->nowMs(); }

    testsupport::ScopedDataDir dataDir;
    // Declared before the window, whose initialiser reads it; the call log likewise comes before
    // the services.
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>(1765000000000);
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<MenuServices> services = std::make_shared<MenuServices>(calls);
    std::shared_ptr<MenuDialogSource> source;
    chat::ManualKeyboardSource keyboard;
    RosterElementEntityPtr friendRecord = std::make_shared<RosterElementEntity>();
    chat::TalkViewController* screen = nullptr;
};

}  // namespace talktest
