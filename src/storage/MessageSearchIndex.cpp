/*
 * Copies the text of chat messages into two FTS5 tables and turns a search text into a MATCH query
 * on them. open() comes first: it registers the SQL function and the tokenizer on the connection,
 * then creates the tables or rebuilds them. catchUp() moves rows from "message" into both tables
 * and advances the stored mark, called by a search or by blocks that runScheduledStep() handles on
 * the queue; forget() takes rows out again. Both must build row id and text by the same
 * expressions, or a removal would not match what was added. A recursive mutex guards the shared
 * state, since the methods call one another while holding it.
 */
#include "storage/MessageSearchIndex.h"

#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "storage/SqliteDb.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

// Raised when what the index holds for a row changes; the index is then built anew.
// 1: trigrams without positions under the message's row id. 2: trigrams with positions and their
// prefixes of one and two characters. 3: trigrams with positions, and a second table of single
// characters and pairs, both under the conversation's and the message's row ids.
constexpr qint64 kFormat = 3;
const QString kTag = QStringLiteral("MessageSearchIndex");

// im_search_text(txt): the text as the index holds it.
void searchTextFunction(sqlite3_context* ctx, int /*argc*/, sqlite3_value** argv) {
    // The text is fetched before its length: sqlite3_value_text may convert the value to UTF-8,
    // and sqlite3_value_bytes then counts the bytes of that converted form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!p) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = sqlite3_value_bytes(argv[0]);
    // The result is passed with an explicit length, so the two extra bytes are for the padding
    // alone and no terminator is stored.
    auto* out = static_cast<char*>(sqlite3_malloc(n + 2));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // Folding byte by byte leaves other characters intact, because the bytes of a multi-byte UTF-8
    // sequence are all 0x80 or above and cannot fall between 'A' and 'Z'.
    for (int i = 0; i < n; ++i) out[i] = (p[i] >= 'A' && p[i] <= 'Z') ? static_cast<char>(p[i] + 32) : p[i];
    // "Hi" becomes "hi" and two padding bytes, which gives the trigrams "hi\x01" and "i\x01\x01";
    // without the padding a text this short would have no trigram.
    out[n] = out[n + 1] = '\x01';
    // SQLite takes over the buffer here and releases it with sqlite3_free, the counterpart of the
    // sqlite3_malloc above.
    sqlite3_result_text(ctx, out, n + 2, sqlite3_free);
}

// The pattern's side of the folding in searchTextFunction. The two must change together, and a
// change to what is stored also needs a new kFormat.
uint foldAscii(uint c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// The parts of SQLite's full-text extension interface this file uses (its fts5.h is not installed).
struct Fts5Tokenizer;
// Handed to SQLite as its own structure, so the order and signatures of the members have to match
// the FTS5 interface exactly.
struct fts5_tokenizer {
    int (*xCreate)(void*, const char** azArg, int nArg, Fts5Tokenizer** ppOut);
    void (*xDelete)(Fts5Tokenizer*);
    int (*xTokenize)(Fts5Tokenizer*, void* pCtx, int flags, const char* pText, int nText,
                     int (*xToken)(void* pCtx, int tflags, const char* pToken, int nToken, int iStart, int iEnd));
};
// Used only through a pointer that SQLite supplies, which is why the leading members are enough;
// their order must stay as it is.
struct fts5_api {
    int iVersion;
    int (*xCreateTokenizer)(fts5_api* pApi, const char* zName, void* pContext, fts5_tokenizer* pTokenizer,
                            void (*xDestroy)(void*));
    // (further members not used)
};
// FTS5 sets this bit when the text comes from a MATCH expression and not from a row being stored
// or removed.
constexpr int kTokenizeQuery = 0x0001;

// Every text the short-pattern index holds has this token: the empty pattern asks for it.
constexpr char kEveryTextToken = '\x02';

// The tokenizer's two kinds, told apart by the instance xCreate hands out.
char gTrigrams;
char gShortGrams;

// The arguments are the words after the tokenizer's name in the table definition: "im_trigram
// short" arrives with args[0] as "short", plain "im_trigram" with none. The instance is just the
// address of one of two static bytes, so nothing is allocated and tokenizerDelete has nothing to
// release.
int tokenizerCreate(void*, const char** args, int count, Fts5Tokenizer** out) {
    const bool shortGrams = count > 0 && args[0] && qstrcmp(args[0], "short") == 0;
    *out = reinterpret_cast<Fts5Tokenizer*>(shortGrams ? &gShortGrams : &gTrigrams);
    return SQLITE_OK;
}
void tokenizerDelete(Fts5Tokenizer*) {}

// Byte length of the UTF-8 sequence at p (a stray byte counts as one character).
int charBytes(const char* p, int left) {
    // The leading byte's high bits give the length: 0xE4 >> 4 is 0xE, so three bytes. The cap at
    // `left` keeps a sequence cut off at the end inside the buffer, and since the result is at
    // least 1 while bytes remain, the loops over a text always advance.
    const auto c = static_cast<unsigned char>(*p);
    const int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, left);
}

// "im_trigram": each run of three characters, at consecutive positions, so that a phrase of them
// is an exact substring test. "im_trigram short": kEveryTextToken, then each character and each
// run of two (without positions, only whether a text has them). A query is its trigrams, or, for
// one or two characters, itself.
int tokenizerTokenize(Fts5Tokenizer* self, void* ctx, int flags, const char* text, int n,
                      int (*token)(void*, int, const char*, int, int, int)) {
    if (n <= 0) return SQLITE_OK;
    const bool shortGrams = reinterpret_cast<char*>(self) == &gShortGrams;
    // Counting stops at three characters, enough to choose. A short query goes out whole as one
    // token, which has to equal a token stored by the branch below; a longer one on the trigram
    // table falls through to the same loop that indexes texts, so both sides cut alike.
    if (flags & kTokenizeQuery) {
        int count = 0;
        for (int at = 0; at < n && count < 3; at += charBytes(text + at, n - at)) ++count;
        if (count < 3 || shortGrams) return token(ctx, 0, text, n, 0, n);
    } else if (shortGrams) {
        int rc = token(ctx, 0, &kEveryTextToken, 1, 0, 0);
        // "ab" yields "a", "ab", "b"; the last character has no successor and so starts no pair.
        // An error code from the callback ends the loop and is returned to FTS5.
        for (int at = 0; rc == SQLITE_OK && at < n;) {
            const int one = charBytes(text + at, n - at);
            rc = token(ctx, 0, text + at, one, at, at + one);
            if (rc == SQLITE_OK && at + one < n) {
                const int two = one + charBytes(text + at + one, n - at - one);
                rc = token(ctx, 0, text + at, two, at, at + two);
            }
            at += one;
        }
        return rc;
    }
    // A ring of the latest character starts, as characters differ in byte length. For "你好ab" the
    // starts are 0, 3, 6, 7: the third character completes bytes 0 to 7, the fourth reads back
    // start 3 and completes bytes 3 to 8 (ends exclusive).
    int starts[4];
    int count = 0;
    for (int at = 0; at < n; at += charBytes(text + at, n - at)) {
        starts[count % 4] = at;
        ++count;
        if (count >= 3) {
            const int from = starts[(count - 3) % 4];
            const int end = at + charBytes(text + at, n - at);
            const int rc = token(ctx, 0, text + from, end - from, from, end);
            if (rc != SQLITE_OK) return rc;
        }
    }
    return SQLITE_OK;
}

fts5_tokenizer gTokenizer = {&tokenizerCreate, &tokenizerDelete, &tokenizerTokenize};

// FTS5 gives out its interface by writing it through a pointer bound to the SELECT below. The
// prepare fails when SQLite has no FTS5. This must succeed on a connection before a table naming
// "im_trigram" can be created or used there.
bool registerTokenizer(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) != SQLITE_OK) return false;
    // SQLite checks the type name, so the string must be exactly "fts5_api_ptr"; with another one
    // `api` would stay null.
    sqlite3_bind_pointer(st, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
    if (!api || api->iVersion < 2) return false;
    return api->xCreateTokenizer(api, "im_trigram", nullptr, &gTokenizer, nullptr) == SQLITE_OK;
}

// The conversation of a row, as the searches group hits ("message_search_conv").
const QString kConvOfRow = QStringLiteral(
    "c.conv_account IS m.account_uid AND c.conv_g_id IS m.g_id AND c.conv_type IS m.type AND c.conv_target IS "
    "(CASE WHEN m.type = 2 THEN m.g_id WHEN m.fid = m.account_uid THEN m.tid ELSE m.fid END)");

QString fromCodePoints(const QList<uint>& cps, qsizetype from, qsizetype n) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData() + from), n);
}

}  // namespace

// Only keeps the connection; until open() succeeds the index counts as unusable.
MessageSearchIndex::MessageSearchIndex(SqliteDb* db) : db_(db) {}

MessageSearchIndex::~MessageSearchIndex() = default;

// Can be called on a new, an outdated or a current file. usable_ is set only at the very end, so a
// failure at any step leaves the index off and the searches scanning.
bool MessageSearchIndex::open() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    usable_ = false;
    if (!db_) return false;
    if (sqlite3_create_function_v2(db_->handle(), "im_search_text", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, &searchTextFunction,
                                   nullptr, nullptr, nullptr) != SQLITE_OK ||
        !registerTokenizer(db_->handle())) {
        db_->printErrorForDebug(kTag);
        IMLOG(QStringLiteral("[sqlite-MyDataBase] 无法建立消息搜索索引，聊天记录搜索将逐条比对"));
        return false;
    }
    // Positions (detail=full) make a phrase of trigrams an exact substring test. The short patterns
    // need no positions: their table is kept without them, at a fraction of the size.
    const QString createIndex = QStringLiteral(
        "CREATE VIRTUAL TABLE IF NOT EXISTS message_fts USING fts5(body, content='', tokenize='im_trigram', "
        "detail=full, columnsize=0)");
    const QString createShortIndex = QStringLiteral(
        "CREATE VIRTUAL TABLE IF NOT EXISTS message_fts_short USING fts5(body, content='', tokenize='im_trigram "
        "short', detail=none, columnsize=0)");
    bool ok = db_->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS message_search_mark (id INTEGER PRIMARY KEY "
                                       "CHECK (id = 0), last_row INTEGER NOT NULL, format INTEGER NOT NULL)"),
                        kTag) &&
              db_->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS message_search_conv (id INTEGER PRIMARY KEY, "
                                       "conv_account TEXT, conv_g_id TEXT, conv_type INTEGER, conv_target TEXT)"),
                        kTag) &&
              db_->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS message_search_conv_key ON message_search_conv "
                                       "(conv_account, conv_g_id, conv_type, conv_target)"),
                        kTag);
    // -1 stands for a missing mark row, as in a new file. A failed read is told apart by failed(),
    // so that an error does not set off a rebuild of a good index.
    qint64 stored = -1;
    if (ok) {
        SqliteStatement format =
            db_->prepare(QStringLiteral("SELECT format FROM message_search_mark WHERE id = 0"), kTag);
        if (format.step()) stored = format.int64(0);
        ok = !format.failed();
    }
    if (ok && stored != kFormat) {
        // A new file, or one indexed in an older way: built anew from the first row, in the background.
        if (stored >= 0) IMLOG(QStringLiteral("[sqlite-MyDataBase] 搜索索引格式 %1 → %2，重建").arg(stored).arg(kFormat));
        // Tables, conversations and mark are replaced in one transaction: if a step fails, the old
        // format number remains and the next open() tries again. With last_row at 0, every message
        // counts as not yet indexed.
        ok = db_->transaction([&] {
            if (!db_->exec(QStringLiteral("DROP TABLE IF EXISTS message_fts"), kTag) ||
                !db_->exec(QStringLiteral("DROP TABLE IF EXISTS message_fts_short"), kTag) ||
                !db_->exec(createIndex, kTag) || !db_->exec(createShortIndex, kTag) ||
                !db_->exec(QStringLiteral("DELETE FROM message_search_conv"), kTag))
                return false;
            SqliteStatement reset = db_->prepare(
                QStringLiteral("INSERT OR REPLACE INTO message_search_mark (id, last_row, format) VALUES (0, 0, ?)"), kTag);
            reset.bind(1, kFormat);
            return reset.exec();
        });
    }
    // For a file already in the current format this restores a table that is absent; after a
    // rebuild it changes nothing.
    ok = ok && db_->exec(createIndex, kTag) && db_->exec(createShortIndex, kTag);
    if (!ok) {
        IMLOG(QStringLiteral("[sqlite-MyDataBase] 无法建立消息搜索索引，聊天记录搜索将逐条比对"));
        return false;
    }
    usable_ = true;
    return true;
}

// A block still waiting on the queue finds usable_ false and returns before touching db_. The
// connection is not kept, so a later open() on this object returns false.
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

// Counts row ids, not messages: gaps and rows of other types are included. The result is held at 0
// because the mark can be above the newest row, for example mark 500 after deletions have left 480
// as the highest id.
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
    bool tooLarge = false;
    while (covered < limit) {
        // With a limit of 10000 and a chunk of 4000 the steps are 4000, 4000 and 2000. A chunk of
        // 0 or less is raised to 1, so a step cannot move the mark backwards.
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
            // Nothing above the mark: the transaction succeeds with `step` still 0, which ends the
            // loop below and makes the call a success.
            if (newest <= from) return true;
            const qint64 to = std::min(newest, from + want);
            // A larger id would run into the bits that hold the conversation's number.
            if (to > kRowIdMask) {
                // Row ids past what an index row id can carry: searches scan from here on.
                tooLarge = true;
                return false;
            }
            // The rows' conversations first, then the rows under their conversations' row ids.
            SqliteStatement convs = db_->prepare(
                QStringLiteral("INSERT INTO message_search_conv (conv_account, conv_g_id, conv_type, conv_target) "
                               "SELECT DISTINCT m.account_uid, m.g_id, m.type, CASE WHEN m.type = 2 THEN m.g_id WHEN "
                               "m.fid = m.account_uid THEN m.tid ELSE m.fid END FROM message m WHERE m._id > ? AND "
                               "m._id <= ? AND m.msg_type = 5 AND m.revoked = 0 AND NOT EXISTS (SELECT 1 FROM "
                               "message_search_conv c WHERE %1)")
                    .arg(kConvOfRow),
                kTag);
            // The range excludes `from` and includes `to`, so consecutive steps neither overlap
            // nor leave a gap. kConvOfRow compares with IS, under which two NULLs are equal; with
            // "=", a row with a NULL column would be given a new conversation on every step and
            // then fail to join it.
            convs.bindAll(from, to);
            if (!convs.exec()) return false;
            SqliteStatement topConv = db_->prepare(QStringLiteral("SELECT max(id) FROM message_search_conv"), kTag);
            // kMaxConversation is 2^22 - 1, or 4194303, which keeps the shifted row id below 2^62
            // and therefore positive.
            if (topConv.step() && topConv.int64(0) > kMaxConversation) {
                tooLarge = true;
                return false;
            }
            topConv.reset();
            // Message 7 of conversation 3 gets the row id 3 * 2^40 + 7 in both tables; and'ing it
            // with kRowIdMask gives 7 back. Both inserts and the new mark share one transaction,
            // so the tables cannot get ahead of the mark.
            for (const char* table : {"message_fts", "message_fts_short"}) {
                SqliteStatement add = db_->prepare(
                    QStringLiteral("INSERT INTO %3 (rowid, body) SELECT (c.id << %1) | m._id, im_search_text(m.txt) "
                                   "FROM message m JOIN message_search_conv c ON %2 WHERE m._id > ? AND m._id <= ? AND "
                                   "m.msg_type = 5 AND m.revoked = 0")
                        .arg(kRowBits)
                        .arg(kConvOfRow, QLatin1String(table)),
                    kTag);
                add.bindAll(from, to);
                if (!add.exec()) return false;
            }
            // The mark moves to the end of the range even if no row in it was a text message;
            // otherwise such a range would be read again each time.
            SqliteStatement move = db_->prepare(QStringLiteral("UPDATE message_search_mark SET last_row = ? WHERE id = 0"), kTag);
            move.bind(1, to);
            if (!move.exec()) return false;
            step = to - from;
            return true;
        });
        // Set inside the transaction but acted on here, after it has ended. Turning usable_ off
        // stops further attempts, as the ids would be too large every time.
        if (tooLarge) {
            IMLOG(QStringLiteral("[sqlite-MyDataBase] 消息行号超出搜索索引范围，聊天记录搜索将逐条比对"));
            usable_ = false;
        }
        if (!ok) return false;
        if (step == 0) break;
        covered += step;
    }
    return true;
}

// A failure here is not reported: the mark then shows the search which rows it still has to scan
// itself.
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

// Meant to follow open(): before it, the queue is remembered but no work starts. A backlog of even
// one row is scheduled here, without waiting for kBatchRows. The queue is held weakly, so the
// index does not keep it alive.
void MessageSearchIndex::setQueue(const std::shared_ptr<Queue>& queue) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    queue_ = queue;
    if (!usable_ || !queue) return;
    pending_ = backlog();
    if (pending_ > 0) scheduleLocked();
}

// Stores of 150 and then 60 rows bring pending_ to 210, and the second call schedules a step. Only
// a block is queued here; no index row is written in the caller's transaction.
void MessageSearchIndex::noteStored(qint64 rows) {
    if (rows <= 0) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    pending_ += rows;
    storedSinceOptimize_ += rows;
    if (pending_ >= kBatchRows) scheduleLocked();
}

// Stays true between the chunks of a long build, because runScheduledStep() clears the flag and
// sets it again under one lock. It is also true while an ordinary batch waits on the queue.
bool MessageSearchIndex::isBuilding() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return scheduled_;
}

// Called with mutex_ held. scheduled_ allows one waiting block at a time. The block holds a weak
// pointer, so the index may be destroyed before it runs; weak_from_this() needs the object to be
// owned by a shared_ptr, or the block would do nothing.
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
    // Cleared first, since scheduleLocked() would otherwise refuse to queue the next chunk.
    scheduled_ = false;
    if (!usable_) return;
    // One chunk per block lets other work on the queue run in between.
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

// The condition goes into the SQL before the other arguments, so it must not contain "%2" to "%4",
// which would be replaced too. Columns need the alias "m" where message_search_conv could make
// them ambiguous. True also when the index is off, so that a recall or deletion can go ahead.
bool MessageSearchIndex::forget(const QString& where, const std::function<void(SqliteStatement&)>& bind) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!usable_) return true;
    // A contentless index takes a row out by its row id and the exact text it was given.
    bool ok = true;
    // Rows above the mark are left out because they were never added, and FTS5 must not be told to
    // delete an entry it does not hold.
    for (const char* table : {"message_fts", "message_fts_short"}) {
        SqliteStatement st = db_->prepare(
            QStringLiteral("INSERT INTO %4 (%4, rowid, body) SELECT 'delete', (c.id << %2) | m._id, "
                           "im_search_text(m.txt) FROM message m JOIN message_search_conv c ON %3 WHERE (%1) AND "
                           "m.msg_type = 5 AND m.revoked = 0 AND m._id <= (SELECT last_row FROM message_search_mark "
                           "WHERE id = 0)")
                .arg(where)
                .arg(kRowBits)
                .arg(kConvOfRow, QLatin1String(table)),
            kTag);
        // Runs once for each table, so the callback must give the same values both times.
        if (bind) bind(st);
        ok = ok && st.exec();
    }
    if (ok) return true;
    // The searches count hits from the index alone, so it must not keep a row it should have let go:
    // it is emptied and built anew in the background, and searches scan meanwhile.
    IMLOG(QStringLiteral("[sqlite-MyDataBase] 消息搜索索引移除失败，重建"));
    // The conversations keep their numbers, and catchUp() adds only the absent ones. Setting the
    // mark to 0 makes searches treat all rows as not indexed.
    const bool reset = db_->exec(QStringLiteral("INSERT INTO message_fts (message_fts) VALUES ('delete-all')"), kTag) &&
                       db_->exec(QStringLiteral("INSERT INTO message_fts_short (message_fts_short) VALUES ('delete-all')"),
                                 kTag) &&
                       db_->exec(QStringLiteral("UPDATE message_search_mark SET last_row = 0 WHERE id = 0"), kTag);
    if (!reset) usable_ = false;
    // Queues nothing by itself: with pending_ at kBatchRows, the next noteStored() of even one row
    // schedules the rebuild.
    pending_ = std::max<qint64>(pending_, kBatchRows);
    return reset;
}

MessageSearchIndex::Query MessageSearchIndex::queryFor(const QString& text) {
    Query out;
    if (text.contains(QChar(u'\0'))) return out;
    // Code points, not UTF-16 units, are counted, to agree with charBytes(): an emoji and a letter
    // are three units but two characters, and so belong to the short table.
    QList<uint> cps = text.toUcs4();
    for (uint& c : cps) c = foldAscii(c);
    QString folded = fromCodePoints(cps, 0, cps.size());
    out.shortPattern = cps.size() < 3;
    out.table = out.shortPattern ? QStringLiteral("message_fts_short") : QStringLiteral("message_fts");
    if (text.isEmpty()) {
        out.expression = QStringLiteral("\"%1\"").arg(QLatin1Char(kEveryTextToken));
        out.exact = true;
        return out;
    }
    // The padding and the every-text token are in the index too: a pattern holding them only narrows.
    out.exact = !folded.contains(QChar(u'\x01')) && !folded.contains(QLatin1Char(kEveryTextToken));
    // In an FTS5 string a quote is doubled, so say "hi" becomes "say ""hi""" and is matched as
    // plain text, with no query operators in it.
    out.expression = QLatin1Char('"') + folded.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return out;
}

// The mask takes the conversation's number off, so the subquery gives row ids of "message". The
// expression is bound as a parameter and not put into the SQL.
MessageSearchIndex::Candidates MessageSearchIndex::candidatesFor(const QString& text) {
    Candidates out;
    const Query query = queryFor(text);
    if (!query.isValid()) return out;
    out.sql = QStringLiteral("SELECT rowid & %1 FROM %2 WHERE %2 MATCH ?").arg(kRowIdMask).arg(query.table);
    out.binds << query.expression;
    out.shortPattern = query.shortPattern;
    out.exact = query.exact;
    return out;
}

bool MessageSearchIndex::isInMostRows(const Candidates& candidates) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!usable_ || !candidates.shortPattern) return false;
    SqliteStatement rows = db_->prepare(QStringLiteral("SELECT max(_id) FROM message"), kTag);
    // The highest row id stands in for the number of rows, which saves a full count. Below 2000
    // ids the answer is false without running the pattern.
    const qint64 half = (rows.step() ? rows.int64(0) : 0) / 2;
    rows.reset();
    if (half < 1000) return false;
    SqliteStatement st =
        db_->prepare(QStringLiteral("SELECT count(*) FROM (%1 LIMIT ?)").arg(candidates.sql), kTag);
    int i = 0;
    for (const QString& b : candidates.binds) st.bind(++i, b);
    // The limit stops the count once the answer is known: with a highest id of 10000, half is 5000
    // and at most 5001 candidates are read. It is bound last because its "?" follows those of the
    // subquery.
    st.bind(++i, half + 1);
    return st.step() && st.int64(0) > half;
}

// "50%_a" becomes "%50\%\_a%". SQLite has no default escape character, so the LIKE using this
// needs ESCAPE '\'.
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
