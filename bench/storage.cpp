// Storage paths users feel: storing incoming messages, loading a history page, chat-record
// search, the conversation list and opening a large database. Each store figure is printed beside
// a raw sqlite3 baseline of the same rows measured in the same run.
//
// The large database (1,000,000 messages over 1,000 conversations) is built once per run in a
// temporary folder; IMBENCH_MESSAGES overrides its size. It is left without statistics (no ANALYZE),
// as a client's database is until the client first closes it (PRAGMA optimize); the searches run
// again after that. Each chat-record search is printed beside the LIKE scan of the same phrase, and
// so are the search screens' queries (BM_SearchScreens: the conversations' counts, the detail's
// first page), which must give exactly the scan's results.

#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "foundation/UserDefaults.h"
#include "storage/MyDataBase.h"

#include "RandomText.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

const QString kUid = QStringLiteral("10001");
constexpr int kConversations = 1000;

qint64 largeMessageCount() {
    const char* env = std::getenv("IMBENCH_MESSAGES");
    return env ? std::max<qint64>(kConversations, std::atoll(env)) : 1'000'000;
}

using benchtext::randomText;

// An incoming message as the transport hands it over.
ChatMessage incoming(qint64 n, int conversation, qint64 time, std::mt19937& rng) {
    ChatMessage m;
    const bool group = conversation % 4 == 0;
    m.type = group ? 2 : 0;
    m.gId = QStringLiteral("conv-%1").arg(conversation);
    m.fid = QStringLiteral("%1").arg(20000 + conversation);
    m.tid = kUid;
    m.name = QStringLiteral("user %1").arg(conversation);
    m.avatar = QStringLiteral("1700000000000");
    m.route = QStringLiteral("2");
    m.msgType = 5;
    m.txt = randomText(rng);
    m.time = time;
    m.fp = QStringLiteral("%1-%2-iOS%3").arg(time).arg(m.fid).arg(n % 100);
    m.seq = group ? n : 0;
    m.sendStatus = 3;
    return m;
}

// A data folder of its own for each database.
struct Folder {
    QTemporaryDir dir;
    Folder() {
        AppPaths::setDataDir(dir.path());
        UserDefaults::reload();
    }
};

// ---- raw sqlite3 baseline -----------------------------------------------------------------

struct RawDb {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    // tuned: the client's own settings (write-ahead log and its pragmas); else sqlite3's defaults.
    RawDb(const QString& path, bool tuned) {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        sqlite3_exec(db,
                     tuned ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=4000"
                           : "PRAGMA journal_mode=DELETE",
                     nullptr, nullptr, nullptr);
        const char* sql =
            "INSERT INTO message (account_uid, fid, tid, uid, name, txt, msg_type, send_status, type, fp, remind, "
            "avatar, time, is_bot, is_showCus, source_fp, brief_id, offline_msg_page, g_id, media, width, height, "
            "route, red_id, redpack_type, redpack_state, meida_runtime, meida_album, media_file_length, media_name, "
            "media_md5, did_read, revoked, seq) VALUES (?1, ?2, ?3, '', ?4, ?5, ?6, ?7, ?8, ?9, '', ?10, ?11, 0, 0, "
            "'', '', 0, ?12, '', 0, 0, ?13, 0, 0, 0, 0, '', 0, '', '', 0, 0, ?14)";
        sqlite3_prepare_v2(db, sql, -1, &insert, nullptr);
    }
    ~RawDb() {
        sqlite3_finalize(insert);
        sqlite3_close_v2(db);
    }
    void add(const ChatMessage& m) {
        auto text = [this](int i, const QString& s) {
            const QByteArray b = s.toUtf8();
            sqlite3_bind_text(insert, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        };
        text(1, kUid);
        text(2, m.fid);
        text(3, m.tid);
        text(4, m.name);
        text(5, m.txt);
        sqlite3_bind_int64(insert, 6, static_cast<qint64>(m.msgType));
        sqlite3_bind_int64(insert, 7, m.sendStatus);
        sqlite3_bind_int64(insert, 8, static_cast<qint64>(m.type));
        text(9, m.fp);
        text(10, m.avatar);
        sqlite3_bind_int64(insert, 11, m.time);
        text(12, m.gId);
        text(13, m.route);
        sqlite3_bind_int64(insert, 14, m.seq);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
};

// ---- storing ------------------------------------------------------------------------------

void BM_StoreOneByOne(benchmark::State& state) {
    Folder folder;
    MyDataBase db(kUid, QStringLiteral("t"));
    std::mt19937 rng(1);
    qint64 n = 0;
    for (auto _ : state) {
        ++n;
        benchmark::DoNotOptimize(db.chatMsgHistoryTable()->insertMessage(
            incoming(n, static_cast<int>(n % kConversations), 1'700'000'000'000 + n, rng)));
    }
    state.SetItemsProcessed(n);
}

// As the engine stores them: each incoming message handed to the account's database queue on
// its own. Messages arrive in bursts of range(0) (a busy group, a reconnect); the queue shares
// one commit among the messages waiting in it.
void BM_StoreOneByOneOnDbQueue(benchmark::State& state) {
    Folder folder;
    MyDataBase db(kUid, QStringLiteral("t"));
    auto queue = SerialQueue::create(QStringLiteral("com.im.db.queue"));
    db.setWriteQueue(queue);
    std::mt19937 rng(1);
    qint64 n = 0;
    const qint64 burst = state.range(0);
    for (auto _ : state) {
        ++n;
        ChatMessage m = incoming(n, static_cast<int>(n % kConversations), 1'700'000'000'000 + n, rng);
        queue->async([&db, m = std::move(m)] { db.chatMsgHistoryTable()->insertMessage(m); });
        if (n % burst == 0) queue->sync([] {});
    }
    queue->sync([] {});
    state.SetItemsProcessed(n);
}

void BM_StoreBatch(benchmark::State& state) {
    Folder folder;
    MyDataBase db(kUid, QStringLiteral("t"));
    std::mt19937 rng(1);
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChatMessageList batch;
        for (int i = 0; i < state.range(0); ++i, ++n)
            batch << std::make_shared<ChatMessage>(incoming(n, static_cast<int>(n % kConversations), 1'700'000'000'000 + n, rng));
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.chatMsgHistoryTable()->insertMessages(batch));
    }
    state.SetItemsProcessed(n);
}

void BM_RawSqlite(benchmark::State& state) {
    Folder folder;
    { MyDataBase schema(kUid, QStringLiteral("t")); }  // the same file format and indexes
    RawDb raw(MyDataBase::dbPath(), state.range(1) != 0);
    std::mt19937 rng(1);
    qint64 n = 0;
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ChatMessage> rows;
        rows.reserve(batch);
        for (int i = 0; i < batch; ++i, ++n)
            rows.push_back(incoming(n, static_cast<int>(n % kConversations), 1'700'000'000'000 + n, rng));
        state.ResumeTiming();
        if (batch > 1) sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
        for (const ChatMessage& m : rows) raw.add(m);
        if (batch > 1) sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(n);
}

// ---- the large database -------------------------------------------------------------------

// Phrases added to every `every`-th message of the large database (from the `at`-th on).
struct RarePhrase {
    const char* text;
    int every;
    int at;
};
const RarePhrase kRarePhrases[] = {
    {"needle", 997, 0}, {"鑫", 4999, 1}, {"台风", 2999, 2}, {"QJ", 3001, 3}, {"龙卷风", 1999, 4}, {"Zanzibar", 5003, 5},
};

struct LargeDb {
    Folder folder;
    std::unique_ptr<MyDataBase> db;
    qint64 messages = 0;
    qint64 firstTime = 1'600'000'000'000;

    LargeDb() {
        messages = largeMessageCount();
        db = std::make_unique<MyDataBase>(kUid, QStringLiteral("t"));
        std::mt19937 rng(7);
        ChatMessageList batch;
        for (qint64 n = 0; n < messages; ++n) {
            ChatMessage m = incoming(n, static_cast<int>(n % kConversations), firstTime + n * 10, rng);
            for (const RarePhrase& r : kRarePhrases)
                if (n % r.every == r.at) m.txt += QLatin1Char(' ') + QString::fromUtf8(r.text);
            if (m.type == 2 && n % 13 == 0) m.msgType = 8;  // administrator-only notices between messages
            batch << std::make_shared<ChatMessage>(std::move(m));
            if (batch.size() == 10000) {
                db->chatMsgHistoryTable()->insertMessages(batch);
                batch.clear();
            }
        }
        db->chatMsgHistoryTable()->insertMessages(batch);
        for (int c = 0; c < kConversations; ++c) {
            MessageDto d;
            d.gId = QStringLiteral("conv-%1").arg(c);
            d.type = c % 4 == 0 ? 2 : 0;
            d.name = QStringLiteral("user %1").arg(c);
            d.msg = QStringLiteral("last message");
            d.msgType = 5;
            d.time = firstTime + (messages - kConversations + c) * 10;
            d.isTop = c % 50 == 0;
            d.num = c % 7;
            db->chatListTable()->insertAlarmHistory(&d);
        }
        // What the background build does on the database queue, in one go.
        const auto t0 = std::chrono::steady_clock::now();
        db->searchIndex()->catchUp();
        indexBuildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        db->db()->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    double indexBuildSeconds = 0;
    qint64 lastTime() const { return firstTime + messages * 10; }
};

LargeDb& large() {
    static LargeDb instance;
    return instance;
}

void reportLatency(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_HistoryPage(benchmark::State& state) {
    LargeDb& l = large();
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> conv(0, kConversations - 1);
    std::uniform_int_distribution<qint64> at(l.firstTime + (l.messages / 2) * 10, l.lastTime());
    std::vector<double> us;
    for (auto _ : state) {
        const int c = conv(rng);
        // Members see group history with the administrator-only notices left out.
        const QString role = QStringLiteral("2");
        const auto t0 = std::chrono::steady_clock::now();
        ChatMessageList page = l.db->chatMsgHistoryTable()->findHistroyMessages(
            QStringLiteral("conv-%1").arg(c), role, c % 4 == 0 ? 2 : 0, at(rng), {});
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(page);
        if (page.size() < 35) state.SkipWithError("short page");
    }
    reportLatency(state, us);
    state.counters["messages"] = static_cast<double>(l.messages);
}

// Rare and common phrases of 1, 2, 3 and more characters. The rare ones (and a phrase made of two
// common words, and one not there) come first; each common one is in a large share of all
// messages (each of the 18 words is in about a quarter of them), where building the messages found
// costs more than finding them.
const char* const kSearchPhrases[] = {"鑫", "台风", "qj", "龙卷风", "needle", "zanzibar", "项目 update", "not there",
                                      "好", "e",    "好的", "ok",     "明天见", "meeting"};
constexpr int kRareSearchPhrases = 8;

// range(0): the phrase; range(1): 1 through the index, 0 the LIKE scan of every text message.
void BM_ChatRecordSearch(benchmark::State& state) {
    LargeDb& l = large();
    const QString phrase = QString::fromUtf8(kSearchPhrases[state.range(0)]);
    const auto method = state.range(1) ? ChatMsgHistoryTable::SearchMethod::Index : ChatMsgHistoryTable::SearchMethod::Scan;
    std::vector<double> us;
    qint64 hits = 0;
    qint64 found = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto result = l.db->chatMsgHistoryTable()->searchRecordWithText(phrase, method);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        hits = result.size();
        found = 0;
        for (const ChatRecordInfoPtr& hit : result) found += hit->messages.size();
        benchmark::DoNotOptimize(result);
    }
    reportLatency(state, us);
    state.SetLabel(QStringLiteral("\"%1\" %2").arg(phrase, method == ChatMsgHistoryTable::SearchMethod::Index
                                                                ? QStringLiteral("index")
                                                                : QStringLiteral("scan"))
                       .toStdString());
    state.counters["conversations_hit"] = static_cast<double>(hits);
    state.counters["messages_found"] = static_cast<double>(found);
    state.counters["share_pct"] = 100.0 * static_cast<double>(found) / static_cast<double>(l.messages);
    state.counters["index_build_s"] = l.indexBuildSeconds;
    SqliteStatement stats = l.db->db()->prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"));
    state.counters["statistics"] = stats.step() ? static_cast<double>(stats.int64(0)) : 0;
}

void rareSearchArgs(benchmark::internal::Benchmark* b) {
    for (int phrase = 0; phrase < kRareSearchPhrases; ++phrase)
        for (int index : {1, 0}) b->Args({phrase, index});
}

void commonSearchArgs(benchmark::internal::Benchmark* b) {
    for (int phrase = kRareSearchPhrases; phrase < static_cast<int>(std::size(kSearchPhrases)); ++phrase)
        for (int index : {1, 0}) b->Args({phrase, index});
}

// ---- what the search screens ask ------------------------------------------------------------

// The chat-record search screen (every conversation's count and newest hit, the lone hits' texts)
// and the detail's first page of 20, for rare and common patterns; beside them, in the same run,
// the full scan of the same phrase, whose results they must equal (the benchmark fails otherwise).
// The empty text (a cleared field) lists every conversation with a text message.
// Memory: the growth of the peak resident size during the screen's search.
const char* const kScreenPhrases[] = {"zanzibar", "needle", "台风", "龙卷风", "项目 update", "明天见", "好的", "c", "k", "e", ""};

double statusMb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
// Lets the peak resident size start again from the current one.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

QString summaryKey(const ChatRecordInfo& h) {
    return QStringLiteral("%1/%2/%3/%4/%5/%6")
        .arg(h.targetId, h.gId)
        .arg(h.isGroup)
        .arg(static_cast<qint64>(h.date))
        .arg(h.hitCount())
        .arg(h.hitCount() == 1 && !h.messages.isEmpty() ? h.messages.first()->fp : QString());
}

void BM_SearchScreens(benchmark::State& state) {
    LargeDb& l = large();
    ChatMsgHistoryTable* table = l.db->chatMsgHistoryTable();
    const QString phrase = QString::fromUtf8(kScreenPhrases[state.range(0)]);
    std::vector<double> searchUs, pageUs;
    double growthMb = 0;
    QList<ChatRecordInfoPtr> summaries;
    ChatMessageList firstPage;
    for (auto _ : state) {
        resetPeak();
        const double before = statusMb("VmRSS:");
        auto t0 = std::chrono::steady_clock::now();
        summaries = table->searchRecordSummaries(phrase);
        searchUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        t0 = std::chrono::steady_clock::now();
        firstPage = summaries.isEmpty() ? ChatMessageList() : table->searchRecordPage(phrase, summaries.first()->gId);
        pageUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        growthMb = std::max(growthMb, statusMb("VmHWM:") - before);
    }
    // The full scan of the same phrase, and the comparison.
    const auto t0 = std::chrono::steady_clock::now();
    QList<ChatRecordInfoPtr> scan = table->searchRecordWithText(phrase, ChatMsgHistoryTable::SearchMethod::Scan);
    const double scanMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::stable_sort(scan.begin(), scan.end(),
                     [](const ChatRecordInfoPtr& a, const ChatRecordInfoPtr& b) { return a->date > b->date; });
    bool same = scan.size() == summaries.size();
    qint64 found = 0;
    for (qsizetype i = 0; i < scan.size(); ++i) {
        found += scan[i]->messages.size();
        if (same && summaryKey(*scan[i]) != summaryKey(*summaries[i])) same = false;
    }
    if (same && !scan.isEmpty()) {
        const ChatMessageList& all = scan.first()->messages;
        same = firstPage.size() == std::min<qsizetype>(all.size(), ChatMsgHistoryTable::kSearchPageSize);
        for (qsizetype i = 0; same && i < firstPage.size(); ++i) same = firstPage[i]->fp == all[i]->fp;
    }
    scan.clear();
    if (!same) state.SkipWithError("a result differs from the scan's");
    std::vector<double> sorted = searchUs;
    std::sort(sorted.begin(), sorted.end());
    state.SetLabel(QStringLiteral("\"%1\"").arg(phrase).toStdString());
    state.counters["search_ms"] = sorted[sorted.size() / 2] / 1000.0;
    state.counters["first_search_ms"] = searchUs.front() / 1000.0;
    state.counters["first_page_ms"] = *std::max_element(pageUs.begin(), pageUs.end()) / 1000.0;
    state.counters["scan_ms"] = scanMs;
    state.counters["share_pct"] = 100.0 * static_cast<double>(found) / static_cast<double>(l.messages);
    state.counters["conversations_hit"] = static_cast<double>(summaries.size());
    state.counters["peak_growth_mb"] = growthMb;
    // What the index costs: its size beside the whole file's, and its build.
    SqliteStatement index = l.db->db()->prepare(QStringLiteral(
        "SELECT (SELECT sum(length(block)) FROM message_fts_data) + (SELECT sum(length(block)) FROM "
        "message_fts_short_data), (SELECT page_count * page_size FROM "
        "pragma_page_count(), pragma_page_size())"));
    if (index.step()) {
        state.counters["index_mb"] = static_cast<double>(index.int64(0)) / 1048576.0;
        state.counters["file_mb"] = static_cast<double>(index.int64(1)) / 1048576.0;
    }
    state.counters["index_build_s"] = l.indexBuildSeconds;
}

void screenSearchArgs(benchmark::internal::Benchmark* b) {
    for (int phrase = 0; phrase < static_cast<int>(std::size(kScreenPhrases)); ++phrase) b->Arg(phrase);
}

void BM_ConversationList(benchmark::State& state) {
    LargeDb& l = large();
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QList<MessageDto> all;
        for (int top : {1, 0})
            for (const MessageDtoPtr& d : l.db->chatListTable()->findHistory(top)) all << *d;
        std::stable_sort(all.begin(), all.end(), MessageDto::lessThan);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (all.size() != kConversations) state.SkipWithError("wrong list size");
    }
    reportLatency(state, us);
}

// What a sign-in reads: the newest received time (offline sync) and the messages still sending.
void BM_SignInQueries(benchmark::State& state) {
    LargeDb& l = large();
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(l.db->chatMsgHistoryTable()->latestReceiveMsgTime());
        benchmark::DoNotOptimize(l.db->chatMsgHistoryTable()->fetchSendingStatus());
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    reportLatency(state, us);
}

void BM_OpenLargeDatabase(benchmark::State& state) {
    LargeDb& l = large();
    l.db.reset();
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        MyDataBase db(kUid, QStringLiteral("t"));
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (!db.isOpen()) state.SkipWithError("not open");
    }
    reportLatency(state, us);
    l.db = std::make_unique<MyDataBase>(kUid, QStringLiteral("t"));
}

}  // namespace

// Raw sqlite3, 100 rows per transaction, with sqlite3's default settings and with the client's.
BENCHMARK(BM_RawSqlite)->Args({100, 0})->ArgNames({"batch", "tuned"})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawSqlite)->Args({100, 1})->ArgNames({"batch", "tuned"})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawSqlite)->Args({1, 1})->ArgNames({"batch", "tuned"})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StoreOneByOne)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StoreOneByOneOnDbQueue)->Arg(100)->ArgName("burst")->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20000);
BENCHMARK(BM_StoreBatch)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HistoryPage)->Unit(benchmark::kMicrosecond)->Iterations(2000);
// The search screens first, while the process has not yet grown by a full scan's messages.
BENCHMARK(BM_SearchScreens)->Apply(screenSearchArgs)->ArgName("phrase")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChatRecordSearch)->Apply(rareSearchArgs)->ArgNames({"phrase", "index"})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChatRecordSearch)->Apply(commonSearchArgs)->ArgNames({"phrase", "index"})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConversationList)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_SignInQueries)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_OpenLargeDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);
// The same searches once closing the database has recorded its statistics.
BENCHMARK(BM_ChatRecordSearch)->Name("BM_ChatRecordSearchAfterOptimize")->Apply(rareSearchArgs)->ArgNames({"phrase", "index"})->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    Log::setEnabled(false);  // the tables' diagnostic lines would swamp the figures
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
