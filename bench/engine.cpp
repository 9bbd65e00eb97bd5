// The incoming path users feel: 100,000 text messages over 1,000 conversations through the
// engine (parse the received bytes, drop duplicates, store, count, fold into the conversation
// list), fed from a loopback feeder. Printed beside the storage alone (the same rows inserted one
// by one on the database queue) measured in the same run. Counters: messages per second, the
// time from the first message until the conversation list holding all of them is published, and
// how many list loads ran (a burst must not reload once per message).
//
// IMBENCH_ENGINE_MESSAGES overrides the message count.

#include "engine/ConversationManager.h"
#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "storage/MyDataBase.h"
#include "transport/MessageFactory.h"
#include "transport/QoS4ReciveDaemon.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

const QString kUid = QStringLiteral("10001");
constexpr int kConversations = 1000;

qint64 messageCount() {
    const char* env = std::getenv("IMBENCH_ENGINE_MESSAGES");
    return env ? std::max<qint64>(kConversations, std::atoll(env)) : 100'000;
}

struct Folder {
    QTemporaryDir dir;
    Folder() {
        AppPaths::setDataDir(dir.path());
        UserDefaults::reload();
    }
};

// The received frames, as the server would send them.
QList<QByteArray> frames(qint64 count) {
    QList<QByteArray> out;
    out.reserve(count);
    for (qint64 n = 0; n < count; ++n) {
        ChatMessage m;
        const int conversation = int(n % kConversations);
        m.type = 0;
        m.msgType = 5;
        m.route = QStringLiteral("2");
        m.gId = QStringLiteral("conv-%1").arg(conversation);
        m.fid = QString::number(20000 + conversation);
        m.tid = kUid;
        m.name = QStringLiteral("user %1").arg(conversation);
        m.txt = QStringLiteral("message %1 of the feeder").arg(n);
        m.fp = QStringLiteral("feed-%1").arg(n);
        m.time = 1'700'000'000'000 + n;
        m.seq = n / kConversations + 1;
        out << MessageFactory::toBytes(m);
    }
    return out;
}

void BM_EngineIncoming(benchmark::State& state) {
    const qint64 count = messageCount();
    const QList<QByteArray> input = frames(count);
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        auto queues = std::make_shared<QueuesManager>();
        auto db = std::make_shared<MyDataBase>(kUid, QStringLiteral("t"));
        db->setWriteQueue(queues->dbQueue());
        auto sessions = std::make_shared<SessionsManager>(kUid, db, queues, nullptr);
        auto cm = std::make_shared<ConversationManager>(kUid, db, queues, sessions, nullptr);
        queues->drain();
        QoS4ReciveDaemon::sharedInstance().clear();
        const int loadsBefore = sessions->loadCount();

        // Published when the list's unread total holds every message.
        std::mutex mutex;
        std::condition_variable cv;
        bool complete = false;
        std::chrono::steady_clock::time_point publishedAt;
        auto sub = sessions->allUnReadMessagesCountSignal().start([&](const QList<qint64>& totals) {
            if (totals.value(0) < count) return;
            std::lock_guard<std::mutex> lock(mutex);
            if (!complete) publishedAt = std::chrono::steady_clock::now();
            complete = true;
            cv.notify_all();
        });
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        qint64 stored = 0;
        for (const QByteArray& bytes : input) {
            ChatMessagePtr m = MessageFactory::initWithReceiveData(bytes);
            if (!m) continue;
            auto& seen = QoS4ReciveDaemon::sharedInstance();
            if (seen.hasRecieved(m->fp)) continue;
            seen.addRecieved(m);
            m->sendStatus = 3;
            cm->addChatMessageData(m, false, false);
            ++stored;
        }
        queues->drain();
        {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait_for(lock, std::chrono::seconds(60), [&] { return complete; });
        }
        const auto end = std::chrono::steady_clock::now();

        state.PauseTiming();
        sub->dispose();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.counters["msgs_per_s"] = double(stored) / seconds;
        state.counters["list_published_ms"] =
            complete ? std::chrono::duration<double, std::milli>(publishedAt - start).count() : -1.0;
        state.counters["list_loads"] = sessions->loadCount() - loadsBefore;
        state.SetItemsProcessed(stored);
        cm.reset();
        sessions.reset();
        queues->drain();
        state.ResumeTiming();
    }
}

// Baseline: the storage alone, the same rows inserted one by one on the database queue.
void BM_StorageBaseline(benchmark::State& state) {
    const qint64 count = messageCount();
    const QList<QByteArray> input = frames(count);
    ChatMessageList messages;
    for (const QByteArray& b : input) messages << MessageFactory::initWithReceiveData(b);
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        auto queues = std::make_shared<QueuesManager>();
        auto db = std::make_shared<MyDataBase>(kUid, QStringLiteral("t"));
        db->setWriteQueue(queues->dbQueue());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (const auto& m : messages)
            queues->dbQueue()->async([db, m] { db->chatMsgHistoryTable()->insertMessage(*m); });
        queues->drain();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["msgs_per_s"] = double(messages.size()) / seconds;
        state.SetItemsProcessed(messages.size());
    }
}

}  // namespace

BENCHMARK(BM_StorageBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_EngineIncoming)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    Log::setEnabled(false);  // the engine's diagnostic lines would swamp the figures
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
