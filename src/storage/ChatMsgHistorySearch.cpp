// The chat-record search over the message table: the summaries per conversation, one
// conversation's pages of hits, and the scan the index falls back to.
#include "storage/ChatMsgHistoryTable.h"

#include "foundation/Log.h"
#include "storage/MessageSearchIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

// The inner LIMIT stops counting one row past the bound, so a huge conversation costs no more than
// a small one. With rows = 500 at most 501 rows are read, and a count of 501 answers false. A
// bound of zero or less and a failed query also answer false, which leaves the index in use.
bool ChatMsgHistoryTable::conversationRowsAtMost(const QString& gId, qint64 rows) {
    if (rows <= 0) return false;
    SqliteStatement st = prepare(QStringLiteral(
        "SELECT count(*) FROM (SELECT 1 FROM message WHERE account_uid = ? AND g_id = ? LIMIT ?)"));
    st.bindAll(accountId_, gId, rows + 1);
    return st.step() && st.int64(0) <= rows;
}

// Builds the FROM and WHERE part of a search together with its bind values, in placeholder order.
// The column list stays open as %3 until prepareMatches fills it in, so one source serves both
// whole rows and summaries. Candidates that are still valid in the result tell the caller that the
// index took part and that a failed query can be retried as a scan.
ChatMsgHistoryTable::MatchSource ChatMsgHistoryTable::matchSource(const QString& text, const QString* targetId,
                                                                 const SearchCursor* after, SearchMethod method) {
    MatchSource source;
    const QString like = MessageSearchIndex::likePattern(text);
    // A conversation with few rows is read directly, even when the index is usable. Without a
    // target this shortcut does not apply.
    if (method == SearchMethod::Index && searchIndex_ && searchIndex_->isUsable() &&
        !(targetId && conversationRowsAtMost(*targetId, searchIndex_->conversationScanRows()))) {
        searchIndex_->prepareSearch();
        source.candidates = MessageSearchIndex::candidatesFor(text);
        if (targetId && source.candidates.isValid()) {
            // One conversation's hits are the row id ranges of its numbers in the index.
            QStringList ranges;
            // One conversation id can have several numbers here, as the index keeps a separate
            // entry per chat type and peer. Each of them adds a range of its own.
            SqliteStatement convs = prepare(
                QStringLiteral("SELECT id FROM message_search_conv WHERE conv_account = ? AND conv_g_id = ?"),
                QStringLiteral("ChatMsgHistoryTable-search"));
            convs.bindAll(accountId_, *targetId);
            while (convs.step()) {
                // An index row id carries the conversation number above kRowBits and the message
                // row id below. Number 3 therefore covers 3 << kRowBits up to that value with the
                // kRowIdMask bits set.
                const qint64 low = convs.int64(0) << MessageSearchIndex::kRowBits;
                ranges << QStringLiteral("%1 AND rowid BETWEEN %2 AND %3")
                              .arg(source.candidates.sql)
                              .arg(low)
                              .arg(low | MessageSearchIndex::kRowIdMask);
            }
            // An incomplete list of ranges would silently lose hits, so the index is given up and
            // the plain filter reads the table.
            if (convs.failed()) {
                source.candidates = {};
            } else {
                // Each range repeats the candidate query with its own placeholder, so the match
                // expression is bound once per range: three ranges need three copies.
                const QString expression = source.candidates.binds.value(0);
                source.candidates.binds.clear();
                for (qsizetype i = 0; i < ranges.size(); ++i) source.candidates.binds << expression;
                // A conversation the index does not know yet still needs valid SQL inside IN
                // (...). This query yields no rows, and the branch for rows above the mark can
                // still find its messages.
                source.candidates.sql = ranges.isEmpty() ? QStringLiteral("SELECT NULL WHERE 0")
                                                         : ranges.join(QStringLiteral(" UNION ALL "));
            }
        } else if (searchIndex_->isInMostRows(source.candidates)) {
            // When the text occurs in most rows, going through the candidates saves nothing over
            // reading the rows directly.
            source.candidates = {};
        }
    }
    // The full condition also applies to index candidates, so the index only narrows the rows and
    // LIKE decides. The cursor compares time first and row id second: after (1000, 7) the row
    // (1000, 8) passes, while (1000, 7) does not come again.
    const QString filter =
        QStringLiteral("account_uid = ?%1 AND msg_type = 5 AND revoked = 0 AND txt LIKE ? ESCAPE '\\'%2")
            .arg(targetId ? QStringLiteral(" AND g_id = ?") : QString(),
                 after ? QStringLiteral(" AND (time > ? OR (time = ? AND _id > ?))") : QString());
    // The order must follow the placeholders in the filter: account, conversation, pattern, then
    // the cursor with its time bound twice.
    const auto bindFilter = [&] {
        source.binds << accountId_;
        if (targetId) source.binds << *targetId;
        source.binds << like;
        if (after) source.binds << after->time << after->time << after->rowId;
    };
    if (source.candidates.isValid()) {
        // The candidates from the index, then the rows above its mark that it does not hold yet.
        // Both by row id: left to itself the planner walks the account's rows or the time index.
        source.sql = QStringLiteral("SELECT %3 FROM message NOT INDEXED WHERE _id IN (%1) AND %2 UNION ALL SELECT %3 "
                                    "FROM message NOT INDEXED WHERE _id > (SELECT last_row FROM message_search_mark "
                                    "WHERE id = 0) AND %2")
                         .arg(source.candidates.sql, filter);
        // The candidates' placeholders come first in the SQL, followed by the filter once in each
        // half of the UNION ALL, hence the two bindFilter calls.
        for (const QString& b : source.candidates.binds) source.binds << b;
        bindFilter();
        bindFilter();
    } else {
        source.sql = QStringLiteral("SELECT %3 FROM message WHERE ") + filter;
        bindFilter();
    }
    return source;
}

// Puts the column list into the source, and the source into the surrounding statement at %SOURCE.
// Both halves of a UNION ALL get the same columns. Only the values in source.binds are bound, so
// neither columns nor around may bring placeholders of their own.
SqliteStatement ChatMsgHistoryTable::prepareMatches(const MatchSource& source, const QString& columns,
                                                    const QString& around) {
    QString inner = source.sql;
    inner.replace(QStringLiteral("%3"), columns);
    SqliteStatement st = prepare(QString(around).replace(QStringLiteral("%SOURCE"), inner),
                                 QStringLiteral("ChatMsgHistoryTable-search"));
    int i = 0;
    for (const QVariant& b : source.binds) st.bind(++i, b);
    return st;
}

// Returns whole messages, oldest first, optionally starting after a cursor. Null text or a closed
// database gives an empty list, and a limit of 0 or less means no limit.
ChatMessageList ChatMsgHistoryTable::findTextMessages(const QString& text, const QString* targetId,
                                                      SearchMethod method, const SearchCursor* after, int limit,
                                                      SearchCursor* next) {
    ChatMessageList out;
    if (text.isNull() || !db_) return out;
    const MatchSource source = matchSource(text, targetId, after, method);
    // The sort key must be the same pair the cursor filter compares, otherwise pages would skip or
    // repeat rows. The row id settles the order of messages with equal times.
    QString around = QStringLiteral("%SOURCE ORDER BY time ASC, _id ASC");
    if (limit > 0) around += QStringLiteral(" LIMIT %1").arg(limit);
    SqliteStatement st = prepareMatches(source, QStringLiteral("*"), around);
    ColumnCache columns;
    SearchCursor last;
    while (st.step()) {
        out.append(transformMessageWithRs(st, columns));
        last = SearchCursor{out.last()->time, st.int64(QStringLiteral("_id"))};
    }
    if (st.failed()) {
        // Rows read before the error are dropped, since the scan starts again from the same cursor
        // and would deliver them twice. The scan uses no candidates, so a second failure ends here
        // with an empty list.
        out.clear();
        // A damaged index does not stop the search.
        if (source.candidates.isValid())
            return findTextMessages(text, targetId, SearchMethod::Scan, after, limit, next);
    }
    // An empty page leaves the caller's cursor as it was.
    if (next && !out.isEmpty()) *next = last;
    return out;
}

// Gives one record per peer with its hit count and newest time, newest first. An exact index query
// is tried first through summariesFromIndex. Otherwise SQLite groups the rows from matchSource,
// which may still use the index to narrow them. Only records with a single hit get their message
// loaded.
QList<ChatRecordInfoPtr> ChatMsgHistoryTable::searchRecordSummaries(const QString& text, SearchMethod method) {
    QList<ChatRecordInfoPtr> hits;
    if (text.isNull() || !db_) return hits;
    if (method == SearchMethod::Index && searchIndex_ && searchIndex_->isUsable()) {
        searchIndex_->prepareSearch();
        const MessageSearchIndex::Query query = MessageSearchIndex::queryFor(text);
        // Indexed hits are counted there without being checked against the text again, so the
        // query has to be exact.
        if (query.exact && summariesFromIndex(text, query, &hits)) return hits;
        // summariesFromIndex can fail after it has appended records, and those must not mix with
        // the ones built below.
        hits.clear();
    }
    // Counted per conversation row and peer by SQLite; nothing but the counts, the times and the
    // row of a lone hit leaves it.
    const MatchSource source = matchSource(text, nullptr, nullptr, method);
    // The peer of a one-to-one message is whichever side is not this account: for account A, a
    // message from A to B and the reply from B to A both count under B. The account id is written
    // into the column list with its quotes doubled, because prepareMatches binds only the values
    // of the source.
    SqliteStatement st = prepareMatches(
        source, QStringLiteral("g_id, type, CASE WHEN type = 2 THEN g_id WHEN fid = '%1' THEN tid ELSE fid END AS target, "
                               "time, _id")
                    .arg(QString(accountId_).replace(QLatin1Char('\''), QStringLiteral("''"))),
        QStringLiteral("SELECT g_id, type = 2, target, count(*), max(time), min(time), max(_id) FROM (%SOURCE) "
                       "GROUP BY g_id, type = 2, target"));
    struct Group {
        ChatRecordInfoPtr hit;
        qint64 firstTime = 0;
        qint64 loneRow = 0;
        QString firstGId;  // where the oldest hit is
    };
    QHash<QString, Group> byTarget;
    QList<QString> order;
    while (st.step()) {
        const QString gId = st.text(0);
        const bool isGroup = st.int64(1) != 0;
        const QString target = st.text(2);
        const qint64 count = st.int64(3), newest = st.int64(4), oldest = st.int64(5);
        // Several rows can share one target, for instance when messages with the same peer are
        // stored under different conversation ids. They are merged into one record here.
        Group& g = byTarget[target];
        if (!g.hit) {
            g.hit = std::make_shared<ChatRecordInfo>();
            g.hit->isGroup = isGroup;
            g.hit->targetId = target;
            g.hit->date = static_cast<double>(newest);
            g.firstTime = oldest;
            g.firstGId = gId;
            // The record takes its conversation id and chat type from the place of its oldest hit.
            // When two conversations start at the same time, the lower row id wins, and only then
            // are the extra queries run.
            order << target;
        } else if (oldest < g.firstTime || (oldest == g.firstTime && firstHitRow(text, gId, oldest) <
                                                                          firstHitRow(text, g.firstGId, g.firstTime))) {
            g.firstTime = oldest;
            g.firstGId = gId;
            g.hit->isGroup = isGroup;
        }
        g.hit->matchCount += static_cast<int>(count);
        g.hit->date = std::max(g.hit->date, static_cast<double>(newest));
        // This is max(_id) of the latest group read, so it identifies the hit only when the total
        // count is 1. It is used in no other case.
        g.loneRow = st.int64(6);
    }
    // A failure with index candidates is retried as a scan. If the scan itself fails, the partial
    // groups are discarded.
    if (st.failed()) {
        if (source.candidates.isValid()) return searchRecordSummaries(text, SearchMethod::Scan);
        return {};
    }
    // The scan's conversation order is that of their oldest hits; newest hit first, then that.
    QHash<QString, qint64> tieRows;
    const auto firstRow = [&](const Group& g) {
        auto it = tieRows.find(g.hit->targetId);
        if (it == tieRows.end()) it = tieRows.insert(g.hit->targetId, firstHitRow(text, g.firstGId, g.firstTime));
        return *it;
    };
    // The pointers into the hash stay valid because every target in order is already a key, so the
    // lookups below insert nothing.
    std::vector<Group*> sorted;
    for (const QString& t : order) {
        Group& g = byTarget[t];
        g.hit->gId = g.firstGId;
        sorted.push_back(&g);
    }
    // With equal newest times, the target whose oldest hit is earlier comes first: first times 100
    // and 200 put the 100 ahead. Row ids are queried only if those times are equal too.
    std::sort(sorted.begin(), sorted.end(), [&](const Group* a, const Group* b) {
        if (a->hit->date != b->hit->date) return a->hit->date > b->hit->date;
        if (a->firstTime != b->firstTime) return a->firstTime < b->firstTime;
        return firstRow(*a) < firstRow(*b);
    });
    // The lone hits are shown with their text: those rows alone are read whole.
    QHash<qint64, ChatRecordInfoPtr> lone;
    for (Group* g : sorted) {
        hits << g->hit;
        if (g->hit->matchCount == 1) lone.insert(g->loneRow, g->hit);
    }
    if (!lone.isEmpty()) {
        // The ids are integers from the database, so they can be joined into the SQL without
        // binding.
        QStringList ids;
        for (auto it = lone.cbegin(); it != lone.cend(); ++it) ids << QString::number(it.key());
        SqliteStatement rows = prepare(QStringLiteral("SELECT * FROM message WHERE _id IN (%1)").arg(ids.join(QLatin1Char(','))),
                                       QStringLiteral("ChatMsgHistoryTable-search"));
        ColumnCache columns;
        while (rows.step())
            if (const ChatRecordInfoPtr hit = lone.value(rows.int64(QStringLiteral("_id"))))
                hit->messages = {transformMessageWithRs(rows, columns)};
    }
    return hits;
}

namespace {

// One conversation's hits as the index and the rows above its mark give them.
struct ConversationHits {
    QString gId;
    // Kept as a variant so that a missing type stays distinct from type 0, both in the lookup key
    // and when bound with IS.
    QVariant type;
    QString target;
    // Must be ascending, as the time walk looks rows up here by binary search.
    std::vector<qint64> ids;                          // indexed hits, ascending
    std::vector<std::pair<qint64, qint64>> unindexed;  // (time, row id) of hits above the mark
    // Unset means not worked out yet. A conversation whose hits have no time gets 0.
    std::optional<qint64> newest, oldest;
    qint64 count() const { return static_cast<qint64>(ids.size() + unindexed.size()); }
};

// Conversations with at most this many indexed hits have their hits' times read by row id; the
// others walk their rows by time from the newest (or oldest) until they meet a hit.
constexpr size_t kReadHitTimes = 48;

}  // namespace

// Builds the summaries from row ids in the index plus the rows stored after its mark, reading as
// few message rows as possible. Hits are collected per conversation, dated, merged by peer and
// sorted in the order of the scan. False means the result is unusable and the caller has to search
// another way; out may already hold some records by then.
bool ChatMsgHistoryTable::summariesFromIndex(const QString& text, const MessageSearchIndex::Query& query,
                                             QList<ChatRecordInfoPtr>* out) {
    const QString tag = QStringLiteral("ChatMsgHistoryTable-search");
    const qint64 mark = searchIndex_->mark();
    if (mark < 0) return false;
    // The account's conversations in the index.
    std::vector<ConversationHits> convs;
    // Both maps hold positions in convs, not pointers, because the vector grows while they are in
    // use and may move its elements.
    QHash<qint64, size_t> byConvId;
    QHash<QString, size_t> byKey;
    // The two trailing flags keep a null id apart from an empty one, which would otherwise give
    // the same key.
    const auto keyOf = [](const QString& gId, const QVariant& type, const QString& target) {
        return QStringLiteral("%1\x1f%2\x1f%3\x1f%4%5")
            .arg(gId, type.isNull() ? QString() : type.toString(), target)
            .arg(gId.isNull() ? 0 : 1)
            .arg(target.isNull() ? 0 : 1);
    };
    // These bounds span the account's conversation numbers. A highConv of -1 means the index has
    // none for it, and the hit query is skipped.
    qint64 lowConv = std::numeric_limits<qint64>::max(), highConv = -1;
    {
        SqliteStatement st = prepare(QStringLiteral("SELECT id, conv_g_id, conv_type, conv_target FROM "
                                                    "message_search_conv WHERE conv_account = ?"),
                                     tag);
        st.bind(1, accountId_);
        while (st.step()) {
            ConversationHits c;
            c.gId = st.text(1);
            c.type = st.isNull(2) ? QVariant() : QVariant(st.int64(2));
            c.target = st.text(3);
            const qint64 id = st.int64(0);
            lowConv = std::min(lowConv, id);
            highConv = std::max(highConv, id);
            byConvId.insert(id, convs.size());
            byKey.insert(keyOf(c.gId, c.type, c.target), convs.size());
            convs.push_back(std::move(c));
        }
        if (st.failed()) return false;
    }
    // The hits: row ids only, conversation after conversation.
    if (highConv >= 0) {
        // The range may include numbers of other accounts. If this account has 3 and 9, hits of a
        // foreign 5 come back too and are dropped below because byConvId does not know them.
        SqliteStatement st = prepare(
            QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ? AND rowid >= ? AND rowid <= ?").arg(query.table), tag);
        st.bindAll(query.expression, lowConv << MessageSearchIndex::kRowBits,
                   (highConv << MessageSearchIndex::kRowBits) | MessageSearchIndex::kRowIdMask);
        qint64 currentConv = -1;
        ConversationHits* current = nullptr;
        while (st.step()) {
            const qint64 rowid = st.int64(0);
            const qint64 conv = rowid >> MessageSearchIndex::kRowBits;
            // Hits of one conversation arrive together, so the hash is consulted only when the
            // number changes. The pointer holds because convs does not grow in this loop.
            if (conv != currentConv) {
                currentConv = conv;
                const auto it = byConvId.constFind(conv);
                current = it == byConvId.cend() ? nullptr : &convs[*it];
            }
            if (current) current->ids.push_back(rowid & MessageSearchIndex::kRowIdMask);
        }
        if (st.failed()) return false;
    }
    // Rows stored since the index was last brought up to date (by row id: left to itself the planner
    // would walk all the account's rows).
    {
        // These rows are not in the index yet, so the scan's full condition is applied to them
        // here.
        SqliteStatement st = prepare(
            QStringLiteral("SELECT g_id, type, CASE WHEN type = 2 THEN g_id WHEN fid = account_uid THEN tid ELSE fid END, "
                           "time, _id FROM message NOT INDEXED WHERE _id > ? AND account_uid = ? AND msg_type = 5 AND "
                           "revoked = 0 "
                           "AND txt LIKE ? ESCAPE '\\'"),
            tag);
        st.bindAll(mark, accountId_, MessageSearchIndex::likePattern(text));
        while (st.step()) {
            const QString gId = st.text(0), target = st.text(2);
            const QVariant type = st.isNull(1) ? QVariant() : QVariant(st.int64(1));
            const QString key = keyOf(gId, type, target);
            auto it = byKey.find(key);
            // A conversation that began after the mark has no entry yet. Its position is recorded
            // before the push, when size() is still the index it will get.
            if (it == byKey.end()) {
                ConversationHits c;
                c.gId = gId;
                c.type = type;
                c.target = target;
                it = byKey.insert(key, convs.size());
                convs.push_back(std::move(c));
            }
            convs[*it].unindexed.emplace_back(st.int64(3), st.int64(4));
        }
        if (st.failed()) return false;
    }
    // The times of the hits of conversations with few of them, in one query.
    {
        // Passing the ids as one JSON array needs a single bound value, however many conversations
        // contribute. Ten conversations with 48 hits each make one query of 480 ids.
        QJsonArray few;
        for (const ConversationHits& c : convs)
            if (!c.ids.empty() && c.ids.size() <= kReadHitTimes)
                for (qint64 id : c.ids) few.append(id);
        if (!few.isEmpty()) {
            // The lowest 64-bit value stands for a row without a time, and also for an id the
            // query did not return.
            QHash<qint64, qint64> times;
            SqliteStatement st = prepare(QStringLiteral("SELECT m._id, m.time FROM json_each(?) j JOIN message m ON "
                                                        "m._id = j.value"),
                                         tag);
            st.bind(1, QString::fromUtf8(QJsonDocument(few).toJson(QJsonDocument::Compact)));
            while (st.step()) times.insert(st.int64(0), st.isNull(1) ? std::numeric_limits<qint64>::min() : st.int64(1));
            if (st.failed()) return false;
            for (ConversationHits& c : convs) {
                if (c.ids.empty() || c.ids.size() > kReadHitTimes) continue;
                for (qint64 id : c.ids) {
                    const qint64 t = times.value(id, std::numeric_limits<qint64>::min());
                    if (t == std::numeric_limits<qint64>::min()) continue;  // no time: max() and min() skip it
                    c.newest = c.newest ? std::max(*c.newest, t) : t;
                    c.oldest = c.oldest ? std::min(*c.oldest, t) : t;
                }
                // No hit had a time. Setting 0 marks the conversation as done, so it is not walked
                // later on that account.
                if (!c.newest) c.newest = c.oldest = 0;
            }
        }
    }
    // The lambdas below return times and cannot leave the function themselves, so they record
    // errors here. The flag is checked after sorting, as the sort can still run queries.
    bool failed = false;
    // The newest (or oldest) hit time of a conversation: its rows walked by time until a hit.
    const auto walk = [&](ConversationHits& c, bool newest) -> qint64 {
        std::optional<qint64> found;
        if (!c.ids.empty()) {
            // IS also matches a null id or type, which = would not. SQLite sorts nulls lowest:
            // descending they come last and do no harm, but ascending they would be met first and
            // are filtered out.
            SqliteStatement st = prepare(
                QStringLiteral("SELECT _id, time FROM message WHERE account_uid = ? AND g_id IS ? AND type IS ?%1 "
                               "ORDER BY time %2, _id %2")
                    .arg(newest ? QString() : QStringLiteral(" AND time IS NOT NULL"),
                         newest ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                tag);
            st.bindAll(accountId_, c.gId, c.type);
            // Bounds the walk when the hits lie far from the starting end. With 49 hits the limit
            // is 256 rows, with 100 hits it is 400.
            const size_t limit = std::max<size_t>(c.ids.size() * 4, 256);
            size_t steps = 0;
            while (st.step()) {
                if (std::binary_search(c.ids.begin(), c.ids.end(), st.int64(0))) {
                    found = st.isNull(1) ? 0 : st.int64(1);
                    break;
                }
                if (++steps > limit) break;
            }
            if (st.failed()) failed = true;
            if (!found) {
                // Walked too far: every hit's time by row id.
                QJsonArray ids;
                for (qint64 id : c.ids) ids.append(id);
                // max() and min() ignore missing times and give null when no hit has one, which
                // becomes 0 as in the walk.
                SqliteStatement all = prepare(
                    QStringLiteral("SELECT %1(m.time) FROM json_each(?) j JOIN message m ON m._id = j.value")
                        .arg(newest ? QStringLiteral("max") : QStringLiteral("min")),
                    tag);
                all.bind(1, QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
                if (all.step()) found = all.isNull(0) ? 0 : all.int64(0);
                if (all.failed()) failed = true;
            }
        }
        // Hits above the mark were not part of the walk's lookup, so their times are compared
        // here. For a conversation without indexed hits they are the only source.
        for (const auto& [time, id] : c.unindexed) found = !found ? time : newest ? std::max(*found, time) : std::min(*found, time);
        return found.value_or(0);
    };
    const auto newestOf = [&](ConversationHits& c) {
        // The times read in bulk cover indexed hits only, so a conversation that also has newer
        // rows is worked out again through walk.
        if (!c.newest || !c.unindexed.empty()) c.newest = walk(c, true);
        return *c.newest;
    };
    const auto oldestOf = [&](ConversationHits& c) {
        if (!c.oldest || !c.unindexed.empty()) c.oldest = walk(c, false);
        return *c.oldest;
    };
    // Hits grouped as the scan groups them: by peer, the record taking the chat type and the
    // conversation id of the conversation that holds the oldest hit.
    struct Target {
        ChatRecordInfoPtr hit;
        std::vector<size_t> convs;
        // This and firstRow are filled only when a merge or a tie in the sort needs them, since
        // each may cost queries.
        std::optional<qint64> firstTime;
        std::optional<qint64> firstRow;
    };
    std::vector<Target> targets;
    QHash<QString, size_t> byTarget;
    for (size_t i = 0; i < convs.size(); ++i) {
        // Conversations known to the index but without a hit are left out, so each target has at
        // least one conversation with a hit.
        if (convs[i].count() == 0) continue;
        auto it = byTarget.find(convs[i].target);
        if (it == byTarget.end()) {
            it = byTarget.insert(convs[i].target, targets.size());
            Target t;
            t.hit = std::make_shared<ChatRecordInfo>();
            t.hit->targetId = convs[i].target;
            targets.push_back(std::move(t));
        }
        targets[*it].convs.push_back(i);
    }
    // The oldest hit of a target: its time and row, and where it is.
    const auto settleFirst = [&](Target& t) {
        // Both the merge and the sort may ask for this, and the second request must not repeat the
        // queries.
        if (t.firstTime) return;
        size_t best = t.convs.front();
        qint64 bestTime = oldestOf(convs[best]);
        std::optional<qint64> bestRow;
        for (size_t k = 1; k < t.convs.size(); ++k) {
            ConversationHits& c = convs[t.convs[k]];
            const qint64 time = oldestOf(c);
            if (time > bestTime) continue;
            if (time == bestTime) {
                // The row of the current best is looked up only on a tie and kept for further
                // ties. With times 100, 100 and 90, the rows of the first two are compared, then
                // 90 wins outright and the remembered row is dropped.
                if (!bestRow) bestRow = firstHitRow(text, convs[best].gId, bestTime);
                const qint64 row = firstHitRow(text, c.gId, time);
                if (row >= *bestRow) continue;
                bestRow = row;
            } else {
                bestRow.reset();
            }
            best = t.convs[k];
            bestTime = time;
        }
        t.firstTime = bestTime;
        t.hit->gId = convs[best].gId;
        t.hit->isGroup = convs[best].type.toLongLong() == 2 && !convs[best].type.isNull();
    };
    for (Target& t : targets) {
        double date = 0;
        bool dated = false;
        for (size_t i : t.convs) {
            ConversationHits& c = convs[i];
            t.hit->matchCount += static_cast<int>(c.count());
            const double d = static_cast<double>(newestOf(c));
            // The first time is taken as it is, not compared with the initial 0.
            date = dated ? std::max(date, d) : d;
            dated = true;
        }
        t.hit->date = date;
        // With a single conversation there is nothing to choose between, so the search for the
        // oldest hit is put off and may never be needed.
        if (t.convs.size() == 1) {
            const ConversationHits& c = convs[t.convs.front()];
            t.hit->gId = c.gId;
            t.hit->isGroup = c.type.toLongLong() == 2 && !c.type.isNull();
        } else {
            settleFirst(t);
        }
    }
    // targets gets no more elements from here on, so the pointers stay valid.
    std::vector<Target*> sorted;
    for (Target& t : targets) sorted.push_back(&t);
    // Same order as the scan: newest hit first, then the earlier oldest hit, then its lower row
    // id. The later criteria are worked out only for records whose dates are equal.
    std::sort(sorted.begin(), sorted.end(), [&](Target* a, Target* b) {
        if (a->hit->date != b->hit->date) return a->hit->date > b->hit->date;
        settleFirst(*a);
        settleFirst(*b);
        if (*a->firstTime != *b->firstTime) return *a->firstTime < *b->firstTime;
        if (!a->firstRow) a->firstRow = firstHitRow(text, a->hit->gId, *a->firstTime);
        if (!b->firstRow) b->firstRow = firstHitRow(text, b->hit->gId, *b->firstTime);
        return *a->firstRow < *b->firstRow;
    });
    if (failed) return false;
    // The lone hits are shown with their text: those rows alone are read whole.
    QHash<qint64, ChatRecordInfoPtr> lone;
    for (Target* t : sorted) {
        out->append(t->hit);
        if (t->hit->matchCount != 1) continue;
        // A count of 1 means one conversation with one hit, held either in ids or in unindexed, so
        // exactly one row is entered for the record.
        for (size_t i : t->convs) {
            const ConversationHits& c = convs[i];
            if (!c.ids.empty()) lone.insert(c.ids.front(), t->hit);
            if (!c.unindexed.empty()) lone.insert(c.unindexed.front().second, t->hit);
        }
    }
    if (!lone.isEmpty()) {
        QStringList ids;
        for (auto it = lone.cbegin(); it != lone.cend(); ++it) ids << QString::number(it.key());
        SqliteStatement rows =
            prepare(QStringLiteral("SELECT * FROM message WHERE _id IN (%1)").arg(ids.join(QLatin1Char(','))), tag);
        ColumnCache columns;
        while (rows.step())
            if (const ChatRecordInfoPtr hit = lone.value(rows.int64(QStringLiteral("_id"))))
                hit->messages = {transformMessageWithRs(rows, columns)};
        // Without this, records with a single hit could be returned without their message.
        if (rows.failed()) return false;
    }
    return true;
}

// Finds the lowest row id among the hits of a conversation at one exact time, to settle ties. The
// conditions repeat those of the search, so a message that does not match cannot decide the order.
// A failed query gives 0.
qint64 ChatMsgHistoryTable::firstHitRow(const QString& text, const QString& gId, qint64 time) {
    SqliteStatement st = prepare(QStringLiteral("SELECT min(_id) FROM message WHERE account_uid = ? AND g_id = ? AND time = ? "
                                                "AND msg_type = 5 AND revoked = 0 AND txt LIKE ? ESCAPE '\\'"));
    st.bindAll(accountId_, gId, time, MessageSearchIndex::likePattern(text));
    return st.step() ? st.int64(0) : 0;
}

// Reads one page of a conversation's hits. The cursor written to next is passed as after for the
// following page. The limit is raised to at least 1 because findTextMessages takes 0 as no limit.
ChatMessageList ChatMsgHistoryTable::searchRecordPage(const QString& text, const QString& gId, SearchCursor after,
                                                      int limit, SearchCursor* next, SearchMethod method) {
    return findTextMessages(text, &gId, method, &after, std::max(1, limit), next);
}

// Loads every hit with its full message and groups them by peer, unlike searchRecordSummaries,
// which mostly returns counts. Messages arrive oldest first, so the records are ordered by their
// oldest hit, and each takes its conversation id from that message.
QList<ChatRecordInfoPtr> ChatMsgHistoryTable::searchRecordWithText(const QString& text, SearchMethod method) {
    QList<ChatRecordInfoPtr> hits;
    QHash<QString, ChatRecordInfoPtr> byTarget;
    for (ChatMessagePtr& m : findTextMessages(text, nullptr, method)) {
        const bool isGroup = m->type == 2;
        const QString target = isGroup ? m->gId : (m->fid == accountId_ ? m->tid : m->fid);
        ChatRecordInfoPtr& hit = byTarget[target];
        if (!hit) {
            hit = std::make_shared<ChatRecordInfo>();
            hit->gId = m->gId;
            hit->isGroup = isGroup;
            hit->date = static_cast<double>(m->time);
            hit->targetId = target;
            hits.append(hit);
        }
        if (static_cast<double>(m->time) > hit->date) hit->date = static_cast<double>(m->time);
        // The message is moved out of the temporary list, so its time has to be read before this.
        hit->messages.append(std::move(m));
    }
    return hits;
}

// Returns all hits of one conversation at once, oldest first, without paging.
ChatMessageList ChatMsgHistoryTable::searchRecordWithText(const QString& text, const QString& targetId,
                                                          SearchMethod method) {
    return findTextMessages(text, &targetId, method);
}
