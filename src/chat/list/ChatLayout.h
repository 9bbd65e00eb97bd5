#pragma once
// The geometry of the message list: the fixed metrics of the layout, the bubble-size calculator
// with its 200-entry cache, the day texts of the date headers (on the network clock), keeping the
// list at the bottom while it grows, and the pull-down trigger that loads older messages.
// Everything here is pure: text is measured through BubbleTextMeasurer, whose real side lays out
// the very QTextDocument the bubble shows (MessageTextDocument) and whose fake serves the tables.

#include "storage/ChatMessage.h"

#include <QCache>
#include <QDateTime>
#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace chat {

class ChatMediaItem;

// ChatCollectionViewFlowLayout's values; nothing changes them after creation.
struct ChatLayoutMetrics {
    double viewWidth = 375;                      // the list's width
    QMarginsF sectionInset{8, 10, 8, 10};        // left, top, right, bottom
    double minimumLineSpacing = 4;
    QFont messageBubbleFont;                     // "Helvetica Neue" 16, scaled
    double messageBubbleLeftRightMargin = 40;    // 240 with the pad idiom
    QMarginsF textViewFrameInsets{0, 0, 4, 0};   // left, top, right, bottom
    QMarginsF textViewTextContainerInsets{14, 7, 14, 7};
    QSizeF incomingAvatarViewSize{36, 36};
    QSizeF outgoingAvatarViewSize{36, 36};

    // The defaults with the bubble font of the font scale in force now.
    static ChatLayoutMetrics standard(double viewWidth, bool padIdiom = false);
    double itemWidth() const { return viewWidth - sectionInset.left() - sectionInset.right(); }
};

// Measures a message text the way its bubble lays it out (QSizeF of the used rectangle).
class BubbleTextMeasurer {
public:
    virtual ~BubbleTextMeasurer() = default;
    // `stickers`: the text's tokens become inline sticker pictures of the font's line height.
    virtual QSizeF measure(const QString& text, const QFont& font, double maxWidth, bool stickers) const = 0;
};

// Lays out a QTextDocument filled exactly as the bubble's (MessageTextDocument::fill).
class DocumentTextMeasurer : public BubbleTextMeasurer {
public:
    QSizeF measure(const QString& text, const QFont& font, double maxWidth, bool stickers) const override;
};

// What a bubble lays out of a text: all of it up to `limit` characters, else its beginning (cut
// before a surrogate pair or a line break is never split) and "…".
QString boundedBubbleText(const QString& text, int limit);
inline constexpr int kBubbleTextLimit = 3000;

// What a text or notice bubble measures: the text (with room for the time), its font, the width
// it wraps at and whether its sticker tokens become pictures.
struct BubbleTextRequest {
    QString text;
    QFont font;
    double maxWidth = 0;
    bool stickers = false;
};

// The data a size needs: the message, its media item (media messages) and the one "me".
struct BubbleSizeQuery {
    const ChatMessage* message = nullptr;
    const ChatMediaItem* mediaItem = nullptr;
    QString meId;  // the account's signed-in id
};

// Measures a text in place of the calculator's measurer; sets *estimate when the size is only an
// estimate (such a size is not cached).
using BubbleTextMeasure =
    std::function<QSizeF(const QString& text, const QFont& font, double maxWidth, bool stickers, bool* estimate)>;

class ChatBubblesSizeCalculator {
public:
    static constexpr int kCacheLimit = 200;
    static constexpr int kAdditionalInset = 2;

    // minimumBubbleWidth < 0: the width of the compact bubble picture ("bubble_min").
    explicit ChatBubblesSizeCalculator(std::shared_ptr<const BubbleTextMeasurer> measurer,
                                       int minimumBubbleWidth = -1, bool usesFixedWidthBubbles = false);

    // The bubble's size (Algorithms of the layout): cached by messageHash, video always measured.
    QSizeF messageBubbleSize(const BubbleSizeQuery& query, const ChatLayoutMetrics& layout,
                             const BubbleTextMeasure& measure = {});
    // What the size of a text or notice message measures; nothing for a media message.
    std::optional<BubbleTextRequest> textRequestOf(const ChatMessage& message, const QString& meId,
                                                   const ChatLayoutMetrics& layout);
    // The key of the cache: messageHash with the media item's mediaHash.
    static uint messageHash(const ChatMessage& message, const ChatMediaItem* item);
    // Empties the cache (memory warning, reset of the layout).
    void prepareForResettingLayout() { cache_.clear(); }
    double textBubbleWidth(const ChatLayoutMetrics& layout, double viewHeight = 0);

    int minimumBubbleWidth() const { return minimumBubbleWidth_; }
    const std::shared_ptr<const BubbleTextMeasurer>& measurer() const { return measurer_; }
    int additionalInset() const { return kAdditionalInset; }
    int cachedCount() const { return int(cache_.count()); }
    QString description() const;

private:
    std::shared_ptr<const BubbleTextMeasurer> measurer_;
    QCache<uint, QSizeF> cache_{kCacheLimit};
    int minimumBubbleWidth_ = 0;
    bool usesFixedWidthBubbles_ = false;
    double layoutWidthForFixedWidthBubbles_ = 0;
};

// Day texts of the date headers: "今天", "MM/dd" within the year, "yyyy/M/d" otherwise; the current
// day is the network clock's.
class ChatTimestampFormatter {
public:
    using Now = std::function<QDateTime()>;
    // The process-wide instance on GRealTimeUtil's realDate().
    static ChatTimestampFormatter& sharedFormatter();
    explicit ChatTimestampFormatter(Now now) : now_(std::move(now)) {}

    // Empty for an invalid date.
    static QString getDateTimeString(const QDateTime& date, const QDateTime& now);
    QString attributedTimestampForDate(const QDateTime& date) const;
    QString timeForDate(const QDateTime& date) const;  // hours and minutes, "%02d:%02d"
    void setNow(Now now) { now_ = std::move(now); }

private:
    Now now_;
};

// Keeping the list at the bottom: the content offset for a new content height.
double contentOffsetForContentHeight(double currentHeight, double newHeight, double frameHeight, double offsetY);

// The pull-down header: a drag or wheel that goes past the top by the trigger distance asks once
// for older messages; it is ready again after endRefreshing().
class RefreshHeaderTrigger {
public:
    static constexpr double kTriggerDistance = 54;
    // While dragging: how far the list is pulled past its top (>= 0). Returns the alpha of the
    // header (0..1, automatic alpha with the pull distance).
    double pulled(double distancePastTop);
    // The finger lifts: true when this starts refreshing.
    bool released();
    // A wheel turn at the top: `delta` > 0 upward (angle delta / 8 in points). True when this
    // starts refreshing.
    bool wheel(double deltaUp, bool atTop);
    bool refreshing() const { return refreshing_; }
    void endRefreshing();

private:
    double distance_ = 0;
    double wheelAccumulated_ = 0;
    bool refreshing_ = false;
};

}  // namespace chat
