// Opening a long conversation and paging back through it, as the user feels it: 100,000 stored
// messages of mixed kinds (text with sticker tokens, pictures, voices, files, videos, replies,
// notices, recalls) in one conversation; the real chat screen (controller and QML view, offscreen,
// software rendering) opened to its first rendered frame, then paged back 1,000 messages step by
// step. Printed beside raw sqlite3 reading the same rows page by page in the same run.
//
// Per paging step the main thread's work is timed: the pull-down's own step, the page's arrival
// and the frame drawn after it. The store's read runs on the database queue and is not counted
// there. The delays of the screen (0.5 s header, 0.6 s before a store page) run on a manual clock
// advanced by the bench, never waited for; between two steps the bench lets the work the screen
// does ahead (texts of the next page measured on a worker thread) finish, untimed, as the header's
// half second does for a user.
//
// Then 1,000 messages arrive while the chat shows that history (scrolled up): per message the main
// thread's time for its change and the frame after it (incoming_median_ms, incoming_worst_ms,
// incoming_cpu_median_ms), and how often the window was built from scratch meanwhile
// (incoming_window_rebuilds, goal 0; IMBENCH_CHAT_INCOMING overrides the count).
//
// Counters: first_screen_ms (goal < 50), page_median_ms and page_worst_ms (goal: worst < 16),
// page_cpu_median_ms and page_cpu_worst_ms (the same steps in the main thread's processor time,
// steadier on a loaded machine),
// sqlite_page_median_ms and sqlite_page_worst_ms, text_measurements (each text measured once:
// equal to the distinct texts shown). IMBENCH_CHAT_MESSAGES and IMBENCH_CHAT_PAGED override the
// counts; IMBENCH_CHAT_VERBOSE=1 prints every paging step.

#include "chat/ChatScreens.h"
#include "chat/list/ChatLayout.h"
#include "chat/screen/ChatDialogSource.h"
#include "chat/screen/ChatViewController.h"
#include "chat/screen/ChatWarmUp.h"
#include "engine/ConversationManager.h"
#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "foundation/Timer.h"
#include "foundation/UserDefaults.h"
#include "storage/MyDataBase.h"
#include "ui/UiModule.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

const QString kUid = QStringLiteral("10001");
const QString kPeer = QStringLiteral("10002");
const QString kGid = QStringLiteral("10001_10002");

// The main thread's own processor time: unlike the clock, not lengthened by other work on a busy
// machine.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

qint64 envCount(const char* name, qint64 fallback) {
    const char* env = std::getenv(name);
    return env ? std::max<qint64>(100, std::atoll(env)) : fallback;
}

// Timers that fire only when the bench advances them.
class ManualTimers final : public TimerFactory {
public:
    struct State {
        std::function<void()> fire;
        qint64 due = -1;
    };
    class ManualTimer final : public Timer {
    public:
        ManualTimer(ManualTimers* owner, std::shared_ptr<State> state) : owner_(owner), state_(std::move(state)) {}
        ~ManualTimer() override { state_->due = -1; }
        void start(std::chrono::milliseconds interval, bool) override { state_->due = owner_->now_ + interval.count(); }
        void stop() override { state_->due = -1; }
        bool isActive() const override { return state_->due >= 0; }

    private:
        ManualTimers* owner_;
        std::shared_ptr<State> state_;
    };
    std::unique_ptr<Timer> createTimer(std::function<void()> onFire) override {
        auto state = std::make_shared<State>();
        state->fire = std::move(onFire);
        states_.push_back(state);
        return std::make_unique<ManualTimer>(this, state);
    }
    void advance(qint64 ms) {
        now_ += ms;
        for (size_t i = 0; i < states_.size(); ++i) {
            auto state = states_[i];
            if (state->due >= 0 && state->due <= now_) {
                state->due = -1;
                state->fire();
            }
        }
        states_.erase(std::remove_if(states_.begin(), states_.end(), [](const auto& s) { return s.use_count() == 1; }),
                      states_.end());
    }

private:
    qint64 now_ = 0;
    std::vector<std::shared_ptr<State>> states_;
};

// The conversation through the engine's history path (the store's pages on the database queue,
// the list handed to the main thread), as the dialog model does it.
class StoreSource final : public chat::ChatDialogSource {
public:
    explicit StoreSource(std::shared_ptr<ConversationManager> cm) : cm_(std::move(cm)) {}
    void loadChatMessageHistory(ListBlock done) override {
        ++requests;
        cm_->loadChatMessageHistory(kGid, 0, cursor_, [this, done](bool ok, const ChatMessageList& page, ChatMsgHistoryTable::HistoryCursor next) {
            if (!ok) return;
            Queue::main()->async([this, done, page, next] {
                QElapsedTimer t;
                t.start();
                const double cpu = threadCpuMs();
                cursor_ = next;
                ChatMessageList all = page;
                all += loaded_;
                loaded_ = all;
                ++answered;
                done(loaded_);
                arrivalMs = double(t.nsecsElapsed()) / 1e6;
                arrivalCpuMs = threadCpuMs() - cpu;
            });
        });
    }
    void refreshMessage(ChangesBlock changes) override { changes_ = std::move(changes); }
    // A message arriving as the engine hands it over: inserted after the loaded ones.
    void arrive(const ChatMessagePtr& m) {
        ListChange<ChatMessagePtr> c;
        c.kind = ListChange<ChatMessagePtr>::Inserted;
        c.key = m->fp;
        c.to = int(loaded_.size());
        c.value = m;
        loaded_.append(m);
        if (changes_) changes_({c});
    }
    QString loginUid() const override { return kUid; }
    qint64 peerReadSeq(const QString&) const override { return 0; }
    qint64 ownReadSeq(const QString&) const override { return 1LL << 40; }
    void raiseOwnReadSeq(const QString&, qint64) override {}
    void sendDidReadMsg(const QString&, const QString&, const QString&, qint64, quint64) override {}
    void resetFlagNum(qint64) override {}
    void sendImageFile(const QString&, qint64, qint64) override {}
    void findHistoryMessage(const QString&, std::function<void(const ChatMessagePtr&)> done) override { done(nullptr); }
    void sendAction(const QString&) override {}

    int requests = 0;
    int answered = 0;
    double arrivalMs = 0;
    double arrivalCpuMs = 0;

private:
    std::shared_ptr<ConversationManager> cm_;
    ChatMsgHistoryTable::HistoryCursor cursor_;
    ChatMessageList loaded_;
    ChangesBlock changes_;
};

ChatMessageList mixedConversation(qint64 count) {
    ChatMessageList out;
    out.reserve(count);
    for (qint64 n = 0; n < count; ++n) {
        auto m = std::make_shared<ChatMessage>();
        const bool mine = n % 3 == 0;
        m->type = 0;
        m->gId = kGid;
        m->fid = mine ? kUid : kPeer;
        m->tid = mine ? kPeer : kUid;
        m->name = mine ? QStringLiteral("Me") : QStringLiteral("Ann");
        m->fp = QStringLiteral("bench-%1").arg(n);
        m->time = 1'700'000'000'000 + n * 1000;
        m->seq = n + 1;
        m->sendStatus = mine ? 1 : 3;
        switch (n % 10) {
        case 0: case 1: case 2: case 3:
            m->msgType = 5;
            m->txt = QStringLiteral("message %1: see you at the station [微笑] around %2").arg(n).arg(n % 24);
            break;
        case 4:
            m->msgType = 5;
            m->txt = QStringLiteral("a reply to the one before (%1)").arg(n);
            m->sourceFp = QStringLiteral("bench-%1").arg(n - 1);
            break;
        case 5:
            m->msgType = 6;
            m->media = QStringLiteral("https://bench.invalid/p%1.png").arg(n);
            m->width = 600;
            m->height = 800;
            break;
        case 6:
            m->msgType = 15;
            m->media = QStringLiteral("https://bench.invalid/v%1.amr").arg(n);
            m->mediaRuntime = 1 + n % 50;
            break;
        case 7:
            m->msgType = 14;
            m->media = QStringLiteral("https://bench.invalid/f%1.pdf").arg(n);
            m->mediaName = QStringLiteral("report-%1.pdf").arg(n);
            m->mediaFileLength = 123456 + n;
            break;
        case 8:
            m->msgType = 16;
            m->media = QStringLiteral("https://bench.invalid/m%1.mp4").arg(n);
            m->mediaAlbum = QStringLiteral("https://bench.invalid/c%1.png").arg(n);
            break;
        default:
            m->msgType = n % 20 == 9 ? 10 : 5;
            m->txt = QStringLiteral("notice or text %1 with a longer line that wraps over two lines in the bubble").arg(n);
            break;
        }
        out.append(m);
    }
    return out;
}

// The bubble text measurer, counting its work (each shown text should be measured once). It is
// also called from the worker threads that measure ahead.
class CountingMeasurer final : public chat::BubbleTextMeasurer {
public:
    QSizeF measure(const QString& text, const QFont& font, double maxWidth, bool stickers) const override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++count;
            distinct.insert(text);
        }
        return real.measure(text, font, maxWidth, stickers);
    }
    mutable std::mutex mutex;
    mutable int count = 0;
    mutable QSet<QString> distinct;
    chat::DocumentTextMeasurer real;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Stored {
    QTemporaryDir dir;
    std::shared_ptr<QueuesManager> queues = std::make_shared<QueuesManager>();
    std::shared_ptr<MyDataBase> db;
    std::shared_ptr<SessionsManager> sessions;
    std::shared_ptr<ConversationManager> cm;
    QString dbFile;
    Stored(qint64 count) {
        AppPaths::setDataDir(dir.path());
        UserDefaults::reload();
        db = std::make_shared<MyDataBase>(kUid, QStringLiteral("t"));
        db->setWriteQueue(queues->dbQueue());
        const ChatMessageList all = mixedConversation(count);
        queues->dbQueue()->sync([&] { db->chatMsgHistoryTable()->insertMessages(all); });
        sessions = std::make_shared<SessionsManager>(kUid, db, queues, nullptr);
        cm = std::make_shared<ConversationManager>(kUid, db, queues, sessions, nullptr);
        queues->drain();
        dbFile = MyDataBase::dbPath();
    }
};

// Waits (processing the main queue) until the condition holds.
template <class F>
bool spinUntil(F done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_ChatOpenAndPageBack(benchmark::State& state) {
    const qint64 count = envCount("IMBENCH_CHAT_MESSAGES", 100'000);
    const qint64 pageBack = envCount("IMBENCH_CHAT_PAGED", 1'000);
    Stored stored(count);
    QQmlEngine engine;
    ui::setupEngine(engine);
    chat::registerQmlTypes();

    // A first opening loads and compiles the view's types, as the application has done once any
    // chat was open; it is reported apart (first_screen_cold_ms).
    double cold = 0;
    {
        auto timers = std::make_shared<ManualTimers>();
        auto source = std::make_shared<StoreSource>(stored.cm);
        chat::ChatScreenDependencies deps;
        deps.source = source;
        deps.timers = timers;
        chat::ManualKeyboardSource keyboard;
        deps.keyboard = &keyboard;
        QQuickWindow window;
        window.resize(375, 667);
        QElapsedTimer open;
        open.start();
        auto* screen = new chat::ChatViewController(deps);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Chat/ChatScreenView.qml")));
        QObject* object = component.createWithInitialProperties({{"controller", QVariant::fromValue(screen)}}, engine.rootContext());
        if (auto* root = qobject_cast<QQuickItem*>(object)) {
            root->setParentItem(window.contentItem());
            root->setSize(QSizeF(375, 667));
            window.show();
            screen->viewDidLoad();
            screen->viewWillAppear();
            screen->viewDidAppear();
            spinUntil([&] { return source->answered >= 1 && screen->listModel()->rowCount() > 0; });
            QCoreApplication::processEvents();
            window.grabWindow();
            cold = double(open.nsecsElapsed()) / 1e6;
        }
        delete object;
        delete screen;
        QCoreApplication::processEvents();
    }

    for (auto _ : state) {
        auto timers = std::make_shared<ManualTimers>();
        auto source = std::make_shared<StoreSource>(stored.cm);
        chat::ChatScreenDependencies deps;
        deps.source = source;
        deps.timers = timers;
        chat::ManualKeyboardSource keyboard;
        deps.keyboard = &keyboard;

        QQuickWindow window;
        window.resize(375, 667);
        auto measurer = std::make_shared<CountingMeasurer>();

        QElapsedTimer open;
        open.start();
        auto* screen = new chat::ChatViewController(deps);
        screen->listModel()->setMeasurer(measurer);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Chat/ChatScreenView.qml")));
        if (component.isError()) {
            state.SkipWithError(component.errorString().toStdString().c_str());
            return;
        }
        QObject* object = component.createWithInitialProperties({{"controller", QVariant::fromValue(screen)}}, engine.rootContext());
        auto* root = qobject_cast<QQuickItem*>(object);
        if (!root) {
            state.SkipWithError("the view did not load");
            return;
        }
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(375, 667));
        window.show();
        screen->viewDidLoad();
        screen->viewWillAppear();
        screen->viewDidAppear();
        if (!spinUntil([&] { return source->answered >= 1 && screen->listModel()->rowCount() > 0; })) {
            state.SkipWithError("the first page never came");
            return;
        }
        const double beforeFrame = double(open.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents();
        window.grabWindow();  // the first rendered frame
        const double firstScreen = double(open.nsecsElapsed()) / 1e6;

        // Paging back, step by step (IMBENCH_CHAT_VERBOSE=1 prints every step).
        const bool verbose = std::getenv("IMBENCH_CHAT_VERBOSE") != nullptr;
        std::vector<double> steps, handlerParts, frameParts, cpuSteps;
        const int startRows = screen->listModel()->rowCount();
        while (screen->listModel()->rowCount() - startRows < pageBack) {
            const int rows = screen->listModel()->rowCount();
            const int answeredBefore = source->answered;
            QElapsedTimer step;
            step.start();
            const double cpuStart = threadCpuMs();
            screen->loadMessages();
            double work = double(step.nsecsElapsed()) / 1e6;
            double cpu = threadCpuMs() - cpuStart;
            const bool fromStore = screen->listModel()->rowCount() == rows;
            if (fromStore) {
                timers->advance(600);  // the store page is asked for
                if (!spinUntil([&] { return source->answered > answeredBefore; })) break;
                work += source->arrivalMs;
                cpu += source->arrivalCpuMs;
                // Its rows come in once their texts are measured on a worker thread: the turn
                // that brings them is timed too.
                QElapsedTimer wait;
                wait.start();
                while (screen->listModel()->rowCount() == rows && wait.elapsed() < 2000) {
                    QElapsedTimer turn;
                    turn.start();
                    const double cpuTurn = threadCpuMs();
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    if (screen->listModel()->rowCount() != rows) {
                        work += double(turn.nsecsElapsed()) / 1e6;
                        cpu += threadCpuMs() - cpuTurn;
                    }
                }
            }
            QElapsedTimer frame;
            frame.start();
            const double cpuFrame = threadCpuMs();
            QCoreApplication::processEvents();
            window.grabWindow();
            const double frameMs = double(frame.nsecsElapsed()) / 1e6;
            cpu += threadCpuMs() - cpuFrame;
            cpuSteps.push_back(cpu);
            handlerParts.push_back(work);
            frameParts.push_back(frameMs);
            work += frameMs;
            timers->advance(500);
            // The header takes half a second before the next pull: what the screen does ahead in
            // that time (the next texts measured off the main thread) is done, not timed.
            spinUntil([&] { return screen->listModel()->pendingMeasures() == 0; }, 500);
            steps.push_back(work);
            if (verbose)
                std::fprintf(stderr, "step %zu: rows %d -> %d, %s, handler %.2f ms, frame %.2f ms, main-thread cpu %.2f ms\n",
                             steps.size(), rows, screen->listModel()->rowCount(), fromStore ? "store page" : "loaded page",
                             work - frameMs, frameMs, cpu);
            if (screen->listModel()->rowCount() == rows) break;  // the history ended
        }
        const int shownRows = screen->listModel()->rowCount();

        // Messages arriving while the chat shows history (the list is scrolled up): each on the
        // main thread, its change and the frame after it; the window is never rebuilt.
        const qint64 incoming = envCount("IMBENCH_CHAT_INCOMING", 1'000);
        const int rebuildsBefore = screen->listModel()->window().rebuilds();
        const bool showingHistory = !screen->automaticallyScrollsToMostRecentMessage();
        const int topRowBefore = screen->listModel()->rowCount() > 0 ? 0 : -1;
        const QString topFp = topRowBefore == 0 ? screen->listModel()->messageAt(0)->fp : QString();
        std::vector<double> arrivals, arrivalCpu;
        for (qint64 n = 0; n < incoming; ++n) {
            auto m = std::make_shared<ChatMessage>();
            m->type = 0;
            m->gId = kGid;
            m->fid = kPeer;
            m->tid = kUid;
            m->name = QStringLiteral("Ann");
            m->fp = QStringLiteral("incoming-%1").arg(n);
            m->time = 1'800'000'000'000 + n * 1000;
            m->seq = count + 1 + n;
            m->sendStatus = 3;
            m->msgType = 5;
            m->txt = QStringLiteral("incoming %1 while reading history [微笑]").arg(n);
            QElapsedTimer t;
            t.start();
            const double cpu = threadCpuMs();
            source->arrive(m);
            QCoreApplication::processEvents();
            window.grabWindow();
            arrivals.push_back(double(t.nsecsElapsed()) / 1e6);
            arrivalCpu.push_back(threadCpuMs() - cpu);
        }

        // Raw sqlite3 over the same rows, page by page on the same cursor.
        std::vector<double> raw;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(stored.dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT * FROM message WHERE account_uid = ? AND g_id = ? AND type = 0 AND revoked = 0 "
                               "AND time <= ? AND (time < ? OR _id < ?) ORDER BY time DESC, _id DESC LIMIT 20",
                               -1, &st, nullptr);
            const QByteArray uid = kUid.toUtf8(), gid = kGid.toUtf8();
            sqlite3_int64 time = std::numeric_limits<sqlite3_int64>::max(), rowId = std::numeric_limits<sqlite3_int64>::max();
            int read = 0;
            while (st && read < shownRows) {
                QElapsedTimer t;
                t.start();
                sqlite3_reset(st);
                sqlite3_bind_text(st, 1, uid.constData(), -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 2, gid.constData(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(st, 3, time);
                sqlite3_bind_int64(st, 4, time);
                sqlite3_bind_int64(st, 5, rowId);
                int got = 0;
                const int columns = sqlite3_column_count(st);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    ++got;
                    for (int c = 0; c < columns; ++c) {
                        if (sqlite3_column_type(st, c) == SQLITE_TEXT) (void)sqlite3_column_text(st, c);
                        const char* name = sqlite3_column_name(st, c);
                        if (std::strcmp(name, "time") == 0) time = sqlite3_column_int64(st, c);
                        else if (std::strcmp(name, "_id") == 0) rowId = sqlite3_column_int64(st, c);
                    }
                }
                raw.push_back(double(t.nsecsElapsed()) / 1e6);
                read += got;
                if (got == 0) break;
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);

        state.counters["first_screen_ms"] = firstScreen;
        state.counters["first_frame_ms"] = firstScreen - beforeFrame;
        state.counters["first_screen_cold_ms"] = cold;
        state.counters["page_steps"] = double(steps.size());
        state.counters["page_handler_median_ms"] = median(handlerParts);
        state.counters["page_frame_median_ms"] = median(frameParts);
        state.counters["page_median_ms"] = median(steps);
        state.counters["page_worst_ms"] = steps.empty() ? 0 : *std::max_element(steps.begin(), steps.end());
        state.counters["page_cpu_median_ms"] = median(cpuSteps);
        state.counters["page_cpu_worst_ms"] = cpuSteps.empty() ? 0 : *std::max_element(cpuSteps.begin(), cpuSteps.end());
        state.counters["rows_shown"] = shownRows;
        state.counters["distinct_texts"] = double(measurer->distinct.size());
        state.counters["sqlite_page_median_ms"] = median(raw);
        state.counters["sqlite_page_worst_ms"] = raw.empty() ? 0 : *std::max_element(raw.begin(), raw.end());
        state.counters["text_measurements"] = double(measurer->count);
        state.counters["incoming_messages"] = double(arrivals.size());
        state.counters["incoming_showing_history"] = showingHistory ? 1 : 0;
        state.counters["incoming_median_ms"] = median(arrivals);
        state.counters["incoming_worst_ms"] = arrivals.empty() ? 0 : *std::max_element(arrivals.begin(), arrivals.end());
        state.counters["incoming_cpu_median_ms"] = median(arrivalCpu);
        state.counters["incoming_window_rebuilds"] = screen->listModel()->window().rebuilds() - rebuildsBefore;
        state.counters["incoming_top_row_kept"] =
            !topFp.isEmpty() && screen->listModel()->rowCount() > 0 && screen->listModel()->messageAt(0)->fp == topFp ? 1 : 0;
        delete object;
        delete screen;
        QCoreApplication::processEvents();
    }
}


// ---- the first chat of a process (child processes) ----------------------------------------------

// One process: a window, the engine, a short conversation; with "prepared" the chat screens are
// readied as the application does after its first frame (ChatWarmUp, waited for), then the chat
// view is opened to its first rendered frame. Prints "first chat: <ms>".
int runFirstChat(bool prepared) {
    Stored stored(1'000);
    QQmlEngine engine;
    ui::setupEngine(engine);
    chat::registerQmlTypes();
    QQuickWindow window;
    window.resize(375, 667);
    engine.setIncubationController(window.incubationController());
    window.show();
    // What the main tabs' first frame has done before any chat: text drawn on the main thread.
    {
        QQmlComponent text(&engine);
        text.setData("import QtQuick\nText { text: \"消息 Messages 你好 12:30\" }", QUrl());
        std::unique_ptr<QObject> item(text.create());
        if (auto* quick = qobject_cast<QQuickItem*>(item.get())) quick->setParentItem(window.contentItem());
        window.grabWindow();
    }
    if (prepared) {
        chat::ChatWarmUp* warmUp = chat::ChatWarmUp::start(engine, window.contentItem());
        if (!spinUntil([&] { return warmUp->isFinished(); })) return 3;
    }
    QCoreApplication::processEvents();
    // The first opening, then a second one in the same process (the warm figure beside it).
    for (const char* label : {"first chat", "second chat"}) {
        auto timers = std::make_shared<ManualTimers>();
        auto source = std::make_shared<StoreSource>(stored.cm);
        chat::ChatScreenDependencies deps;
        deps.source = source;
        deps.timers = timers;
        chat::ManualKeyboardSource keyboard;
        deps.keyboard = &keyboard;
        QElapsedTimer open;
        open.start();
        auto* screen = new chat::ChatViewController(deps);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Chat/ChatScreenView.qml")));
        QObject* object =
            component.createWithInitialProperties({{"controller", QVariant::fromValue(screen)}}, engine.rootContext());
        auto* root = qobject_cast<QQuickItem*>(object);
        if (!root) return 4;
        const double created = double(open.nsecsElapsed()) / 1e6;
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(375, 667));
        screen->viewDidLoad();
        screen->viewWillAppear();
        screen->viewDidAppear();
        if (!spinUntil([&] { return source->answered >= 1 && screen->listModel()->rowCount() > 0; })) return 5;
        const double listed = double(open.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents();
        window.grabWindow();
        std::printf("%s: %.2f (view made %.2f, rows in %.2f)\n", label, double(open.nsecsElapsed()) / 1e6, created,
                    listed);
        std::fflush(stdout);
        delete object;
        delete screen;
        QCoreApplication::processEvents();
    }
    return 0;
}

// The first chat opened in a fresh process, without and with the chat screens readied ahead
// (first_chat_cold_ms, first_chat_prepared_ms: goal under 60), and the second chat of the same
// process (first_chat_warm_ms), the median of 5 processes each.
void BM_FirstChatInProcess(benchmark::State& state) {
    // The first and second opening's times printed by a child, or -1.
    auto runChild = [](const char* mode) -> std::pair<double, double> {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-chat"), QString::fromLatin1(mode)});
        if (!child.waitForFinished(120000)) return {-1, -1};
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const auto figure = [&out](const QString& label) {
            const int at = out.indexOf(label);
            bool ok = false;
            const double v = at < 0 ? 0 : out.mid(at + label.size()).section(QLatin1Char(' '), 0, 0).toDouble(&ok);
            return ok ? v : -1.0;
        };
        return {figure(QStringLiteral("first chat: ")), figure(QStringLiteral("second chat: "))};
    };
    for (auto _ : state) {
        std::vector<double> cold, prepared, warm;
        for (int i = 0; i < 5; ++i) {
            const auto c = runChild("cold");
            const auto p = runChild("prepared");
            if (c.first < 0 || p.first < 0 || p.second < 0) {
                state.SkipWithError("a first-chat process failed");
                return;
            }
            cold.push_back(c.first);
            prepared.push_back(p.first);
            warm.push_back(p.second);
        }
        state.counters["first_chat_cold_ms"] = median(cold);
        state.counters["first_chat_prepared_ms"] = median(prepared);
        state.counters["first_chat_warm_ms"] = median(warm);
        std::printf("first chat in a process: %.1f ms cold, %.1f ms with the chat screens readied (goal under 60); "
                    "the second chat %.1f ms\n",
                    median(cold), median(prepared), median(warm));
    }
}

}  // namespace

BENCHMARK(BM_ChatOpenAndPageBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FirstChatInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    Log::setEnabled(false);
    if (argc > 2 && std::strcmp(argv[1], "--first-chat") == 0) return runFirstChat(std::strcmp(argv[2], "prepared") == 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
