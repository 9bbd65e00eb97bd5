/*
 * Works out how large a message bubble is, what the date headers say and how the list scrolls. For
 * a size, messageBubbleSize looks in its cache, then has textRequestOf decide which text, font and
 * width to measure, and adds the insets to the result; media messages take their size from a media
 * item. The cache key covers the message but not the layout, so prepareForResettingLayout() has to
 * be called when metrics or fonts change. The day-text, offset and refresh code each work on their
 * own.
 */
#include "chat/list/ChatLayout.h"

#include "chat/list/ChatBubbleImageFactory.h"
#include "chat/list/ChatMediaItem.h"
#include "chat/list/MessageTextDocument.h"
#include "chat/stickers/StickerSets.h"
#include "engine/ChatMessageHelpers.h"
#include "foundation/CustomFontSizeTool.h"
#include "foundation/GRealTimeUtil.h"
#include "foundation/MLXLanguageManager.h"

#include <QTextDocument>
#include <cmath>

namespace chat {

ChatLayoutMetrics ChatLayoutMetrics::standard(double viewWidth, bool padIdiom) {
    ChatLayoutMetrics m;
    m.viewWidth = viewWidth;
    m.messageBubbleFont = UIFont::fontWithName(QStringLiteral("Helvetica Neue"), 16);
    m.messageBubbleLeftRightMargin = padIdiom ? 240 : 40;
    return m;
}

QSizeF DocumentTextMeasurer::measure(const QString& text, const QFont& font, double maxWidth, bool stickers) const {
    QTextDocument doc;
    doc.setTextWidth(maxWidth);  // first, so that the fill lays the text out once, at this width
    MessageTextDocument::fill(&doc, text, font, QColor(), stickers);
    // The used rectangle: the widest line, the laid-out height.
    return QSizeF(std::min(doc.idealWidth(), maxWidth), doc.size().height());
}

// Lengths are in UTF-16 units. If the last unit kept would be the first half of a surrogate pair,
// it is dropped too: limit 5 with such a half at index 4 keeps 4 units and adds the ellipsis.
QString boundedBubbleText(const QString& text, int limit) {
    if (text.size() <= limit) return text;
    qsizetype cut = limit;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

namespace {
// The rectangle widened outward to whole points.
QSizeF integral(QSizeF s) { return QSizeF(std::ceil(s.width() - 1e-9), std::ceil(s.height() - 1e-9)); }
constexpr quint64 kVideo = 16;
}  // namespace

ChatBubblesSizeCalculator::ChatBubblesSizeCalculator(std::shared_ptr<const BubbleTextMeasurer> measurer,
                                                     int minimumBubbleWidth, bool usesFixedWidthBubbles)
    : measurer_(measurer ? std::move(measurer) : std::make_shared<DocumentTextMeasurer>()),
      minimumBubbleWidth_(minimumBubbleWidth < 0 ? ChatBubbleImageFactory::minimumBubbleWidth() : minimumBubbleWidth),
      usesFixedWidthBubbles_(usesFixedWidthBubbles) {}

uint ChatBubblesSizeCalculator::messageHash(const ChatMessage& message, const ChatMediaItem* item) {
    // The kind too: two messages of one sender in the same millisecond (a voice and a file) must
    // not share a size.
    return uint(qHashMulti(0, ChatMessageHelpers::messageHash(message, item ? item->mediaHash() : 0u), message.msgType));
}

// With fixed-width bubbles the first positive result is kept for the calculator's life. A 375 by
// 600 view gives insets 8 + 8 + 2 = 18 and a width of min(357, 582) = 357.
double ChatBubblesSizeCalculator::textBubbleWidth(const ChatLayoutMetrics& layout, double viewHeight) {
    if (!usesFixedWidthBubbles_) return layout.itemWidth();
    if (layoutWidthForFixedWidthBubbles_ > 0) return layoutWidthForFixedWidthBubbles_;
    const double insets = layout.sectionInset.left() + layout.sectionInset.right() + kAdditionalInset;
    layoutWidthForFixedWidthBubbles_ = std::floor(std::min(layout.viewWidth - insets, viewHeight - insets));
    return layoutWidthForFixedWidthBubbles_;
}

std::optional<BubbleTextRequest> ChatBubblesSizeCalculator::textRequestOf(const ChatMessage& m, const QString& meId,
                                                                           const ChatLayoutMetrics& layout) {
    if (ChatMessageHelpers::isMediaMessage(m)) return std::nullopt;
    const QString shown = boundedBubbleText(m.txt, kBubbleTextLimit);
    // A notice leaves no room for an avatar or the time; the 44 taken off here is added back in
    // messageBubbleSize.
    if (ChatMessageHelpers::isSystmeMsg(m)) return BubbleTextRequest{shown, layout.messageBubbleFont, textBubbleWidth(layout) - 44, false};
    const bool own = !meId.isEmpty() && m.fid == meId;
    const double avatarWidth = own ? layout.outgoingAvatarViewSize.width() : layout.incomingAvatarViewSize.width();
    const QMarginsF& c = layout.textViewTextContainerInsets;
    const QMarginsF& f = layout.textViewFrameInsets;
    const double horizontal = c.left() + c.right() + f.left() + f.right() + kAdditionalInset;
    // With the default metrics at width 375 this is 359 - 36 - 40 - 34 = 249, the 34 being 14 + 14
    // + 4 + 2.
    const double maxTextWidth = textBubbleWidth(layout) - avatarWidth - layout.messageBubbleLeftRightMargin - horizontal;
    // Room for the time printed inside the bubble.
    const QString measuredText = own ? QStringLiteral("%1 %2 ").arg(shown, QStringLiteral("99:99")) : shown + QStringLiteral("99:9");
    const bool stickers = !StickerDataManager::sharedInstance().interceptField(shown).isEmpty();
    const QFont font = stickers ? UIFont::fontWithName(QStringLiteral("Helvetica Neue"), 16) : layout.messageBubbleFont;
    return BubbleTextRequest{measuredText, font, maxTextWidth, stickers};
}

QSizeF ChatBubblesSizeCalculator::messageBubbleSize(const BubbleSizeQuery& query, const ChatLayoutMetrics& layout,
                                                    const BubbleTextMeasure& measure) {
    if (!query.message) return {};
    const ChatMessage& m = *query.message;
    const uint key = messageHash(m, query.mediaItem);
    // Video skips the lookup, so its size is worked out on each call. A hit is copied out, since
    // the cache owns the entry and may drop it on a later insert.
    if (m.msgType != kVideo)
        if (const QSizeF* cached = cache_.object(key)) return *cached;

    // Only a caller's measure function can set this; sizes from measurer_ are cached.
    bool estimate = false;
    QSizeF size;
    if (const std::optional<BubbleTextRequest> r = textRequestOf(m, query.meId, layout)) {
        const QSizeF raw = measure ? measure(r->text, r->font, r->maxWidth, r->stickers, &estimate)
                                   : measurer_->measure(r->text, r->font, r->maxWidth, r->stickers);
        // Rounds up to whole points, with 1e-9 of slack against floating-point noise: 120.2
        // becomes 121, 120.0000000001 stays 120.
        const QSizeF measured = integral(raw);
        if (ChatMessageHelpers::isSystmeMsg(m)) {
            size = QSizeF(std::max(measured.width() + 44, 1.0), measured.height() + 8);
        } else {
            const QMarginsF& c = layout.textViewTextContainerInsets;
            const QMarginsF& f = layout.textViewFrameInsets;
            const double horizontal = c.left() + c.right() + f.left() + f.right() + kAdditionalInset;
            // kAdditionalInset counts twice, once within horizontal and once after the minimum is
            // applied. Text of 100 by 20 with the default insets gives 100 + 34 + 2 = 136 wide, if
            // the minimum is at most 134, and 20 + 14 + 2 = 36 high.
            const double width = std::max(measured.width() + horizontal, double(minimumBubbleWidth_)) + kAdditionalInset;
            const double height = measured.height() + c.top() + c.bottom() + f.top() + f.bottom() + kAdditionalInset;
            size = QSizeF(width, height);
        }
    } else {
        size = query.mediaItem ? query.mediaItem->handleSize(QSizeF(double(qint64(m.width)), double(qint64(m.height))))
                               : ChatMediaItem(true).handleSize({});
    }
    if (!estimate) cache_.insert(key, new QSizeF(size));
    return size;
}

QString ChatBubblesSizeCalculator::description() const {
    return QStringLiteral("<ChatBubblesSizeCalculator: cache=<QCache: %1/%2>, minimumBubbleWidth=%3 usesFixedWidthBubbles=%4>")
        .arg(cache_.count())
        .arg(cache_.maxCost())
        .arg(minimumBubbleWidth_)
        .arg(usesFixedWidthBubbles_ ? 1 : 0);
}

// ---- day texts ----

ChatTimestampFormatter& ChatTimestampFormatter::sharedFormatter() {
    static ChatTimestampFormatter formatter([] { return GRealTimeUtil::shareInstance()->realDate(); });
    return formatter;
}

// Both times are turned to local time first, so "today" changes at local midnight. Month 3, day 5
// reads 03/05 within the current year; in another year it follows the year without padding.
QString ChatTimestampFormatter::getDateTimeString(const QDateTime& date, const QDateTime& now) {
    if (!date.isValid()) return QString();
    const QDate d = date.toLocalTime().date();
    const QDate n = now.toLocalTime().date();
    if (d.year() != n.year()) return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
    if (d == n) return mlxTr(QStringLiteral("今天"));
    return QStringLiteral("%1/%2").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString ChatTimestampFormatter::attributedTimestampForDate(const QDateTime& date) const {
    return getDateTimeString(date, now_ ? now_() : QDateTime::currentDateTime());
}

QString ChatTimestampFormatter::timeForDate(const QDateTime& date) const {
    if (!date.isValid()) return QString();
    const QTime t = date.toLocalTime().time();
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// ---- the list's scrolling ----

double contentOffsetForContentHeight(double currentHeight, double newHeight, double frameHeight, double offsetY) {
    // Only a list exactly at its bottom moves: content 1000, frame 600 and offset 400, growing to
    // 1050, gives 450, while offset 399 stays. A first fill, from height 0, leaves the offset
    // alone.
    if (currentHeight != 0 && newHeight > currentHeight && currentHeight - frameHeight - offsetY == 0)
        return offsetY + (newHeight - currentHeight);
    return offsetY;
}

// Remembers the distance for released(). A pull of 27 gives alpha 0.5.
double RefreshHeaderTrigger::pulled(double distancePastTop) {
    distance_ = std::max(0.0, distancePastTop);
    return refreshing_ ? 1.0 : std::min(1.0, distance_ / kTriggerDistance);
}

bool RefreshHeaderTrigger::released() {
    const bool start = !refreshing_ && distance_ >= kTriggerDistance;
    distance_ = 0;
    if (start) refreshing_ = true;
    return start;
}

// Adds up turns until they reach the trigger: three of 20 make 60, so the third starts refreshing.
// A downward turn or leaving the top clears the sum; a zero turn at the top keeps it.
bool RefreshHeaderTrigger::wheel(double deltaUp, bool atTop) {
    if (refreshing_ || !atTop || deltaUp <= 0) {
        if (deltaUp < 0 || !atTop) wheelAccumulated_ = 0;
        return false;
    }
    wheelAccumulated_ += deltaUp;
    if (wheelAccumulated_ < kTriggerDistance) return false;
    wheelAccumulated_ = 0;
    refreshing_ = true;
    return true;
}

// Has to be called however the loading ended: until then neither released() nor wheel() can start
// another refresh.
void RefreshHeaderTrigger::endRefreshing() {
    refreshing_ = false;
    distance_ = 0;
    wheelAccumulated_ = 0;
}

}  // namespace chat
