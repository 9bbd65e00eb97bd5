/*
 * Turns search hits into what a result row shows: text cut into highlight pieces, a model exposing
 * the rows' fields as roles, and the line under the title. chatRecordContent builds that line
 * through highlightSegments, so one matching message and a plain count reach the label in the same
 * shape.
 */
#include "shell/search/ChatRecordCell.h"

#include "foundation/BasicTool.h"
#include "foundation/MLXLanguageManager.h"

// Walks the match positions with `from` marking the first character not yet emitted. For text
// "abcab" and search "ab", positions 0 and 3 give "ab" (hit), "c", "ab" (hit); the empty gap
// before the first match is dropped by `piece`. The positions must ascend without overlapping, or
// the gap length p - from turns negative.
QVariantList highlightSegments(const QString& text, const QString& search) {
    QVariantList out;
    const auto piece = [&out](const QString& t, bool hit) {
        if (!t.isEmpty()) out.append(QVariantMap{{QStringLiteral("text"), t}, {QStringLiteral("hit"), hit}});
    };
    qsizetype from = 0;
    for (qsizetype p : BasicTool::calculateSubStringCount(text, search)) {
        piece(text.mid(from, p - from), false);
        piece(text.mid(p, search.size()), true);
        from = p + search.size();
    }
    piece(text.mid(from), false);
    return out;
}

ChatRecordRowModel::ChatRecordRowModel(QObject* parent)
    : RowListModel({{"rowId", [](const ChatRecordRow& r) { return QVariant(r.rowId); }},
                    {"title", [](const ChatRecordRow& r) { return QVariant(r.title); }},
                    {"content", [](const ChatRecordRow& r) { return QVariant(r.content); }},
                    {"hasContent", [](const ChatRecordRow& r) { return QVariant(!r.content.isEmpty()); }},
                    {"avatar", [](const ChatRecordRow& r) { return QVariant(r.avatar); }},
                    {"isGroup", [](const ChatRecordRow& r) { return QVariant(r.isGroup); }},
                    {"lastInSection", [](const ChatRecordRow& r) { return QVariant(r.lastInSection); }}},
                   [](const ChatRecordRow& r) { return r.rowId; }, parent) {}

QVariantList chatRecordContent(const ChatRecordInfo& hit, const QString& searchText) {
    const int count = hit.hitCount();
    if (count < 1) return {};
    if (count == 1) {
        // Copes with a count of 1 whose message list is empty or holds null: the text is then
        // empty, which yields no pieces and so no content line.
        const ChatMessagePtr m = hit.messages.isEmpty() ? nullptr : hit.messages.first();
        return highlightSegments(m ? m->txt : QString(), searchText);
    }
    return highlightSegments(QStringLiteral(" %1%2").arg(count).arg(mlxTr(QStringLiteral("条相关的记录"))), QString());
}
