#include "storage/MessageSearchIndex.h"

#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "storage/SqliteDb.h"

#include <QSet>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Raised when what the index holds for a row changes; the index is then built anew.
constexpr qint64 kFormat = 1;
constexpr int kMaxTrigrams = 16;
const QString kTag = QStringLiteral("MessageSearchIndex");

// im_search_text(txt): the text as the index holds it.
void searchTextFunction(sqlite3_context* ctx, int /*argc*/, sqlite3_value** argv) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!p) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = sqlite3_value_bytes(argv[0]);
    auto* out = static_cast<char*>(sqlite3_malloc(n + 2));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = (p[i] >= 'A' && p[i] <= 'Z') ? static_cast<char>(p[i] + 32) : p[i];
    out[n] = out[n + 1] = '\x01';
    sqlite3_result_text(ctx, out, n + 2, sqlite3_free);
}

uint foldAscii(uint c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

QString fromCodePoints(const QList<uint>& cps, qsizetype from, qsizetype n) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData() + from), n);
}

}  // namespace

MessageSearchIndex::MessageSearchIndex(SqliteDb* db) : db_(db) {}

MessageSearchIndex::~MessageSearchIndex() = default;

bool MessageSearchIndex::open() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    usable_ = false;
    if (!db_) return false;
    if (sqlite3_create_function_v2(db_->handle(), "im_search_text", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, &searchTextFunction,
                                   nullptr, nullptr, nullptr) != SQLITE_OK) {
        db_->printErrorForDebug(kTag);
        return false;
    }
    const QString createIndex = QStringLiteral(
        "CREATE VIRTUAL TABLE IF NOT EXISTS message_fts USING fts5(body, content='', tokenize='trigram "
        "case_sensitive 1', detail=none, columnsize=0)");
    bool ok = db_->exec(createIndex, kTag) &&
              db_->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS message_search_mark (id INTEGER PRIMARY KEY "
                                       "CHECK (id = 0), last_row INTEGER NOT NULL, format INTEGER NOT NULL)"),
                        kTag);
    if (ok) {
        SqliteStatement seed = db_->prepare(
            QStringLiteral("INSERT OR IGNORE INTO message_search_mark (id, last_row, format) VALUES (0, 0, ?)"), kTag);
        seed.bind(1, kFormat);
        ok = seed.exec();
    }
    if (ok) {
        SqliteStatement format =
            db_->prepare(QStringLiteral("SELECT format FROM message_search_mark WHERE id = 0"), kTag);
        const qint64 stored = format.step() ? format.int64(0) : kFormat;
        format.reset();
        if (stored != kFormat) {
            IMLOG(QStringLiteral("[sqlite-MyDataBase] 搜索索引格式 %1 → %2，重建").arg(stored).arg(kFormat));
            ok = db_->transaction([&] {
                if (!db_->exec(QStringLiteral("DROP TABLE IF EXISTS message_fts"), kTag) || !db_->exec(createIndex, kTag))
                    return false;
                SqliteStatement reset = db_->prepare(
                    QStringLiteral("UPDATE message_search_mark SET last_row = 0, format = ? WHERE id = 0"), kTag);
                reset.bind(1, kFormat);
                return reset.exec();
            });
        }
    }
    // Per connection: the search reads the trigrams a short pattern begins from here.
    ok = ok && db_->exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.message_fts_instance USING "
                                        "fts5vocab(main, message_fts, instance)"),
                         kTag);
    if (!ok) {
        IMLOG(QStringLiteral("[sqlite-MyDataBase] 无法建立消息搜索索引，聊天记录搜索将逐条比对"));
        return false;
    }
    usable_ = true;
    return true;
}

void MessageSearchIndex::close() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    usable_ = false;
    db_ = nullptr;
}

qint64 MessageSearchIndex::mark() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!usable_) return -1;
    SqliteStatement st = db_->prepare(QStringLiteral("SELECT last_row FROM message_search_mark WHERE id = 0"), kTag);
    return st.step() ? st.int64(0) : -1;
}

qint64 MessageSearchIndex::backlog() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const qint64 m = mark();
    if (m < 0) return 0;
    SqliteStatement st = db_->prepare(QStringLiteral("SELECT max(_id) FROM message"), kTag);
    const qint64 top = st.step() ? st.int64(0) : 0;
    return std::max<qint64>(0, top - m);
}

bool MessageSearchIndex::catchUp(qint64 limit, qint64 chunk) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!usable_) return false;
    qint64 covered = 0;
    while (covered < limit) {
        const qint64 want = std::min(std::max<qint64>(1, chunk), limit - covered);
        qint64 step = 0;
        const bool ok = db_->transaction([&] {
            SqliteStatement top = db_->prepare(QStringLiteral("SELECT (SELECT last_row FROM message_search_mark WHERE "
                                                              "id = 0), (SELECT max(_id) FROM message)"),
                                               kTag);
            if (!top.step()) return false;
            const qint64 from = top.int64(0);
            const qint64 newest = top.int64(1);
            top.reset();
            if (newest <= from) return true;
            const qint64 to = std::min(newest, from + want);
            SqliteStatement add = db_->prepare(
                QStringLiteral("INSERT INTO message_fts (rowid, body) SELECT _id, im_search_text(txt) FROM message "
                               "WHERE _id > ? AND _id <= ? AND msg_type = 5 AND revoked = 0"),
                kTag);
            add.bindAll(from, to);
            if (!add.exec()) return false;
            SqliteStatement move = db_->prepare(QStringLiteral("UPDATE message_search_mark SET last_row = ? WHERE id = 0"), kTag);
            move.bind(1, to);
            if (!move.exec()) return false;
            step = to - from;
            return true;
        });
        if (!ok) return false;
        if (step == 0) break;
        covered += step;
    }
    return true;
}

void MessageSearchIndex::prepareSearch() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!usable_) return;
    const qint64 rows = backlog();
    if (rows > 0 && rows <= searchCatchUpRows_ && catchUp()) pending_ = 0;
}

qint64 MessageSearchIndex::conversationScanRows() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return conversationScanRows_;
}

void MessageSearchIndex::setConversationScanRows(qint64 rows) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    conversationScanRows_ = rows;
}

void MessageSearchIndex::setSearchCatchUpLimit(qint64 rows) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    searchCatchUpRows_ = rows;
}

void MessageSearchIndex::setQueue(const std::shared_ptr<Queue>& queue) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    queue_ = queue;
    if (!usable_ || !queue) return;
    pending_ = backlog();
    if (pending_ > 0) scheduleLocked();
}

void MessageSearchIndex::noteStored(qint64 rows) {
    if (rows <= 0) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    pending_ += rows;
    storedSinceOptimize_ += rows;
    if (pending_ >= kBatchRows) scheduleLocked();
}

bool MessageSearchIndex::isBuilding() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return scheduled_;
}

void MessageSearchIndex::scheduleLocked() {
    if (scheduled_ || !usable_) return;
    auto queue = queue_.lock();
    if (!queue) return;
    scheduled_ = true;
    std::weak_ptr<MessageSearchIndex> weak = weak_from_this();
    queue->async([weak] {
        if (auto self = weak.lock()) self->runScheduledStep();
    });
}

void MessageSearchIndex::runScheduledStep() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    scheduled_ = false;
    if (!usable_) return;
    if (!catchUp(kChunkRows)) {
        // Tried again after the next batch of stores; searches scan what is not indexed.
        IMLOG(QStringLiteral("[sqlite-MyDataBase] 消息搜索索引更新失败，稍后重试"));
        pending_ = 0;
        return;
    }
    if (backlog() > 0) {
        scheduleLocked();
    } else {
        pending_ = 0;
        if (storedSinceOptimize_ >= kOptimizeAfterRows && !db_->isInTransaction()) {
            storedSinceOptimize_ = 0;
            db_->exec(QStringLiteral("PRAGMA optimize"), QStringLiteral("MyDataBase-optimize"));
        }
    }
}

bool MessageSearchIndex::forget(const QString& where, const std::function<void(SqliteStatement&)>& bind) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!usable_) return true;
    SqliteStatement st = db_->prepare(
        QStringLiteral("INSERT INTO message_fts (message_fts, rowid, body) SELECT 'delete', _id, im_search_text(txt) "
                       "FROM message WHERE (%1) AND msg_type = 5 AND revoked = 0 AND _id <= (SELECT last_row FROM "
                       "message_search_mark WHERE id = 0)")
            .arg(where),
        kTag);
    if (bind) bind(st);
    return st.exec();
}

MessageSearchIndex::Candidates MessageSearchIndex::candidatesFor(const QString& text) {
    Candidates out;
    if (text.isEmpty() || text.contains(QChar(u'\0'))) return out;
    QList<uint> cps = text.toUcs4();
    for (uint& c : cps) c = foldAscii(c);
    const qsizetype n = cps.size();
    if (n >= 3) {
        // Every trigram of the pattern must be in a matching text; a few spread over a long
        // pattern narrow as well as all of them.
        QStringList terms;
        QSet<QString> seen;
        const qsizetype count = n - 2;
        const qsizetype take = std::min<qsizetype>(count, kMaxTrigrams);
        for (qsizetype k = 0; k < take; ++k) {
            const qsizetype at = take == 1 ? 0 : k * (count - 1) / (take - 1);
            QString t = fromCodePoints(cps, at, 3);
            if (seen.contains(t)) continue;
            seen.insert(t);
            terms << QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        }
        out.sql = QStringLiteral("SELECT rowid FROM message_fts WHERE message_fts MATCH ?");
        out.binds << terms.join(QStringLiteral(" AND "));
        return out;
    }
    // One or two characters: the texts holding a trigram that begins with them.
    QString upper = fromCodePoints(cps, 0, n);
    const char32_t top = 0x10FFFF;
    for (qsizetype i = n; i < 3; ++i) upper += QString::fromUcs4(&top, 1);
    out.sql = QStringLiteral("SELECT doc FROM temp.message_fts_instance WHERE term >= ? AND term <= ?");
    out.binds << fromCodePoints(cps, 0, n) << upper;
    out.shortPattern = true;
    return out;
}

bool MessageSearchIndex::isInMostRows(const Candidates& candidates) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!usable_ || !candidates.shortPattern) return false;
    SqliteStatement rows = db_->prepare(QStringLiteral("SELECT max(_id) FROM message"), kTag);
    const qint64 half = (rows.step() ? rows.int64(0) : 0) / 2;
    rows.reset();
    if (half < 1000) return false;
    SqliteStatement st =
        db_->prepare(QStringLiteral("SELECT count(*) FROM (%1 LIMIT ?)").arg(candidates.sql), kTag);
    int i = 0;
    for (const QString& b : candidates.binds) st.bind(++i, b);
    st.bind(++i, half + 1);
    return st.step() && st.int64(0) > half;
}

QString MessageSearchIndex::likePattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}
