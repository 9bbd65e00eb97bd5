// The message list's geometry without a view: bubble sizes through a fake measurer (what is
// measured, the minimum width, the insets, the cache and the video exception), notices, media
// sizes, day texts at their boundaries, keeping the list at the bottom and the pull-down trigger,
// and the real measurer against the document the bubble shows.
#include "chat/ChatScreens.h"
#include "chat/list/AudioMediaItem.h"
#include "chat/list/ChatBubbleImageFactory.h"
#include "chat/list/ChatLayout.h"
#include "chat/list/ChatMediaItem.h"
#include "chat/list/ChatPhotoMediaItem.h"
#include "chat/list/MessageMediaItems.h"
#include "chat/list/MessageTextDocument.h"
#include "chat/stickers/StickerSets.h"
#include "engine/ChatMessageHelpers.h"
#include "foundation/CustomFontSizeTool.h"
#include "foundation/MLXLanguageManager.h"
#include "support/TestSupport.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// Records every measurement; a text is 7 points per character, 20 per line, wrapped at maxWidth.
class FakeMeasurer : public BubbleTextMeasurer {
public:
    // One recorded measure() call. The tests read these records to see which text, font family,
    // width limit and sticker flag the calculator asked for.
    struct Call {
        QString text;
        QString family;
        double maxWidth;
        bool stickers;
    };
    // With the formula, "hi99:9" has 6 characters and gives 42 x 20.4. An empty text still counts
    // as one line because of the max with 1, so it is 0 wide and 20.4 high.
    QSizeF measure(const QString& text, const QFont& font, double maxWidth, bool stickers) const override {
        // Recorded before the fixed size is looked at, so calls.size() counts measurements in
        // tests that set fixed as well.
        calls.push_back({text, font.family(), maxWidth, stickers});
        if (fixed) return *fixed;
        const double width = 7.0 * text.size();
        const int lines = std::max(1, int(std::ceil(width / maxWidth)));
        return QSizeF(std::min(width, maxWidth), 20.0 * lines + 0.4);
    }
    // Mutable because measure() is const in the interface but has to record its calls.
    mutable std::vector<Call> calls;
    // When set, replaces the formula's result for each later call, whatever the text. Tests use it
    // to feed exact fractions into the rounding.
    std::optional<QSizeF> fixed;
};

// The default time is the same for every message built without one. Two such messages with equal
// text and sender share a cache entry, so a test that needs a fresh measurement must vary the
// text, the sender or the time.
ChatMessage message(quint64 msgType, const QString& txt, const QString& fid, qint64 time = 1700000000000) {
    ChatMessage m;
    m.msgType = msgType;
    m.txt = txt;
    m.fid = fid;
    m.time = time;
    return m;
}

class BubbleSizes : public ::testing::Test {
protected:
    // The members below are already initialized when this body runs; the font is then set on the
    // finished layout, before any test measures with it.
    BubbleSizes() {
        chat::registerQmlTypes();
        layout.messageBubbleFont = UIFont::fontWithName(QStringLiteral("Helvetica Neue"), 16);
    }
    // The calculator gets the address of the caller's message, and "me" as the signed-in user, so
    // a message whose fid is "me" is an own one.
    QSizeF size(const ChatMessage& m, const ChatMediaItem* item = nullptr) {
        return calculator.messageBubbleSize({&m, item, QStringLiteral("me")}, layout);
    }
    // Must stay declared before calculator: members are initialized in declaration order, and the
    // calculator's initializer takes this pointer. The test keeps its own share so it can read the
    // calls and set fixed sizes.
    std::shared_ptr<FakeMeasurer> fake = std::make_shared<FakeMeasurer>();
    // The explicit minimum of 40 keeps the expected widths in these tests independent of the
    // bubble pictures.
    ChatBubblesSizeCalculator calculator{fake, 40};
    ChatLayoutMetrics layout = ChatLayoutMetrics::standard(375);
};

TEST_F(BubbleSizes, OwnTextLeavesRoomForTimeAndMarkOthersForTheTimeOnly) {
    size(message(5, QStringLiteral("hi"), QStringLiteral("me")));
    size(message(5, QStringLiteral("hi"), QStringLiteral("peer")));
    ASSERT_EQ(fake->calls.size(), 2u);
    // The suffix is measured together with the text, so it can also push the text onto another
    // line. An own message reserves 7 characters here, one from somebody else 4.
    EXPECT_EQ(fake->calls[0].text, QStringLiteral("hi 99:99 "));
    EXPECT_EQ(fake->calls[1].text, QStringLiteral("hi99:9"));
    // The widest text: 375 - 16 - 36 - 40 - 34.
    EXPECT_DOUBLE_EQ(fake->calls[0].maxWidth, 249);
    EXPECT_FALSE(fake->calls[0].stickers);
}

TEST_F(BubbleSizes, WidthAndHeightAddTheInsetsAndNeverGoBelowTheMinimum) {
    struct Case {
        QSizeF measured;
        QSizeF expected;
    };
    // The width is the measured one rounded up, plus 34, at least 40, plus 2. The height is
    // rounded up, plus 16: in the last case 60.5 becomes 61 and then 77, and 249 becomes 283 and
    // then 285.
    const Case cases[] = {
        {{0, 0}, {42, 16}},            // minimum 40 + 2; height + 16
        {{5.2, 19.1}, {42, 36}},       // widened to whole points first: 6 + 34 < 40
        {{100, 20}, {136, 36}},        // 100 + 34 + 2
        {{249, 60.5}, {285, 77}},
    };
    int n = 0;
    for (const Case& c : cases) {
        fake->fixed = c.measured;
        // The counter gives each case its own text. Sender and time are equal, so with one shared
        // text the second case would get the first one's cached size.
        EXPECT_EQ(size(message(5, QStringLiteral("t%1").arg(n++), QStringLiteral("peer"))), c.expected)
            << c.measured.width() << "x" << c.measured.height();
    }
}

TEST_F(BubbleSizes, TheDefaultMinimumIsTheCompactBubblePicturesWidth) {
    ChatBubblesSizeCalculator standard(fake);
    // Rules out a width of zero, with which the comparison below could hold without any picture
    // having been measured.
    ASSERT_GT(ChatBubbleImageFactory::minimumBubbleWidth(), 0);
    EXPECT_EQ(standard.minimumBubbleWidth(), ChatBubbleImageFactory::minimumBubbleWidth());
    fake->fixed = QSizeF(0, 0);
    const ChatMessage m = message(5, QStringLiteral("x"), QStringLiteral("peer"));
    // Never narrower than the minimum + 2 (nor than the insets + 2).
    EXPECT_EQ(standard.messageBubbleSize({&m, nullptr, QStringLiteral("me")}, layout).width(),
              std::max(34, ChatBubbleImageFactory::minimumBubbleWidth()) + 2);
}

TEST_F(BubbleSizes, NoticesAre44WiderAnd8TallerThanTheirText) {
    // Both sides are rounded up before the margins are added: 120.3 becomes 121 + 44 = 165, and
    // 19.6 becomes 20 + 8 = 28.
    fake->fixed = QSizeF(120.3, 19.6);
    for (quint64 type : {8ull, 10ull, 30ull, 31ull, 90ull, 95ull, 98ull}) {
        // Cleared for each type, so the count of one below belongs to this notice alone.
        fake->calls.clear();
        EXPECT_EQ(size(message(type, QStringLiteral("notice %1").arg(type), QStringLiteral("peer"))), QSizeF(165, 28))
            << type;
        ASSERT_EQ(fake->calls.size(), 1u);
        EXPECT_EQ(fake->calls[0].text, QStringLiteral("notice %1").arg(type));  // no room for a time
        // A notice's text may be 315 wide: 375 - 16 leaves 359, less the 44 that the notice adds
        // around its text.
        EXPECT_DOUBLE_EQ(fake->calls[0].maxWidth, 359 - 44);
    }
    // An empty notice is not an error: it keeps its bare margins of 44 x 8, with no minimum bubble
    // width applied.
    fake->fixed = QSizeF(0, 0);
    EXPECT_EQ(size(message(98, QString(), QStringLiteral("x"))), QSizeF(44, 8));
}

TEST_F(BubbleSizes, OneMeasurementPerCachedMessageAndEveryPassForVideo) {
    const ChatMessage text = message(5, QStringLiteral("hello"), QStringLiteral("peer"));
    size(text);
    // Answered from the cache, so the call count stays at one.
    size(text);
    EXPECT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(calculator.cachedCount(), 1);

    // Same text, sender and time: one entry, one size, even for another message.
    ChatMessage twin = text;
    // The fp is not part of the cache key, so changing it neither adds an entry nor causes a
    // measurement.
    twin.fp = QStringLiteral("other-fp");
    size(twin);
    EXPECT_EQ(fake->calls.size(), 1u);

    // A video is measured on every pass: its preview may arrive after the first one.
    ChatMessage video = message(16, QString(), QStringLiteral("peer"));
    VideoMediaItem item(FileMeta{}, QImage());
    EXPECT_EQ(size(video, &item), QSizeF(163, 145));
    // The message itself is unchanged. The new size appears because the item is asked again, not
    // because a key differs.
    item.setImage(QImage(720, 1280, QImage::Format_RGB32));
    EXPECT_EQ(size(video, &item), QSizeF(130.5, 200));
    // A picture keeps its first size until its key changes (a new picture changes its hash).
    ChatMessage picture = message(6, QString(), QStringLiteral("peer"), 1700000001000);
    picture.width = 100;
    picture.height = 100;
    ChatPhotoMediaItem photo;
    EXPECT_EQ(size(picture, &photo), QSizeF(145, 145));
    picture.width = 400;  // same key: the cached size
    EXPECT_EQ(size(picture, &photo), QSizeF(145, 145));
    // The new picture changes the key, so the size is worked out again, and from the message's
    // fields rather than the picture's pixels: 400 x 100 scaled to a width of 145 gives 36.25. The
    // picture's own 4 x 2 would have given 72.5.
    photo.setImage(QImage(4, 2, QImage::Format_RGB32));
    EXPECT_EQ(size(picture, &photo), QSizeF(145, 36.25));

    // Emptying the cache makes the next pass measure the same text again, which brings the total
    // to two calls.
    calculator.prepareForResettingLayout();
    EXPECT_EQ(calculator.cachedCount(), 0);
    size(text);
    EXPECT_EQ(fake->calls.size(), 2u);
}

TEST_F(BubbleSizes, TheCacheHoldsAtMost200Sizes) {
    // Text and time both differ for each message, so there are 250 distinct keys and 50 of them
    // cannot stay. Which ones go is not checked here.
    for (int i = 0; i < 250; ++i) size(message(5, QStringLiteral("m%1").arg(i), QStringLiteral("peer"), i));
    EXPECT_EQ(calculator.cachedCount(), 200);
}

TEST_F(BubbleSizes, StickerTextIsMeasuredWithThePicturesInHelveticaNeue16) {
    // Stands first so that the sticker file is written and reloaded while the test's data
    // directory is in place.
    testsupport::ScopedDataDir dataDir;
    ASSERT_TRUE(StickerSetFile::writeDataArr({}));  // the built-in set
    StickerDataManager::sharedInstance().reload();
    // An empty answer means that the set does not know the description. It is turned into an empty
    // string so that the assertion below stops the test with a readable message.
    const QString desc = StickerDataManager::sharedInstance().interceptField(QStringLiteral("[微笑]")).isEmpty()
                             ? QString()
                             : QStringLiteral("[微笑]");
    ASSERT_FALSE(desc.isEmpty()) << "the built-in set has 微笑";
    size(message(5, QStringLiteral("ok ") + desc, QStringLiteral("peer")));
    // Brackets alone do not make a sticker: an unknown name is measured as plain text, with the
    // sticker flag off.
    size(message(5, QStringLiteral("[no such sticker]"), QStringLiteral("peer")));
    ASSERT_EQ(fake->calls.size(), 2u);
    EXPECT_TRUE(fake->calls[0].stickers);
    EXPECT_EQ(fake->calls[0].family, QStringLiteral("Helvetica Neue"));
    EXPECT_FALSE(fake->calls[1].stickers);
}

TEST_F(BubbleSizes, OneMeDecidesOwnAlsoWithoutATransport) {
    // The signed-in id given to the calculator decides; an empty one makes nobody "own".
    const ChatMessage m = message(5, QStringLiteral("hi"), QStringLiteral("u1"));
    calculator.messageBubbleSize({&m, nullptr, QString()}, layout);
    EXPECT_EQ(fake->calls.back().text, QStringLiteral("hi99:9"));
    // Needed because the signed-in user is not part of the key. Without the reset the second call
    // would get the cached size, and calls.back() would still be the first measurement.
    calculator.prepareForResettingLayout();
    calculator.messageBubbleSize({&m, nullptr, QStringLiteral("u1")}, layout);
    EXPECT_EQ(fake->calls.back().text, QStringLiteral("hi 99:99 "));
}

// One item and the size it should report. The item is built by a function because each case needs
// a fresh one, and messageSize stands for the width and height carried by the message.
struct MediaCase {
    const char* what;
    std::function<std::unique_ptr<ChatMediaItem>()> make;
    QSizeF messageSize;
    QSizeF expected;
};

TEST(MediaSizes, EveryItemAnswersItsDisplaySize) {
    // Pictures keep their proportions within 145 x 200: 720 x 1280 gives 200 * 720 / 1280 = 112.5
    // wide, and 1280 x 720 gives 145 * 720 / 1280 = 81.5625 high. A video is 18 wider than such a
    // picture and takes its proportions from the preview, as the message size is zero in those
    // cases.
    const MediaCase cases[] = {
        {"base", [] { return std::make_unique<ChatMediaItem>(); }, {999, 1}, {210, 150}},
        {"picture upright", [] { return std::make_unique<ChatPhotoMediaItem>(); }, {720, 1280}, {112.5, 200}},
        {"picture wide", [] { return std::make_unique<ChatPhotoMediaItem>(); }, {1280, 720}, {145, 81.5625}},
        {"picture square", [] { return std::make_unique<ChatPhotoMediaItem>(); }, {300, 300}, {145, 145}},
        {"picture without a size", [] { return std::make_unique<ChatPhotoMediaItem>(); }, {0, 0}, {145, 145}},
        {"red packet", [] { return std::make_unique<RedPacketMediaItem>(1, 2, QString(), QImage(), 0, nullptr); },
         {1, 1}, {248, 100}},
        {"file", [] { return std::make_unique<mlFileMediaItem>(FileMeta{}); }, {1, 1}, {240, 74}},
        {"video upright", [] { return std::make_unique<VideoMediaItem>(FileMeta{}, QImage(720, 1280, QImage::Format_RGB32)); },
         {0, 0}, {130.5, 200}},
        {"video wide", [] { return std::make_unique<VideoMediaItem>(FileMeta{}, QImage(1280, 720, QImage::Format_RGB32)); },
         {0, 0}, {163, 81.5625}},
        {"video without a preview", [] { return std::make_unique<VideoMediaItem>(FileMeta{}, QImage()); }, {0, 0}, {163, 145}},
        {"money", [] { return std::make_unique<MoneyMediaItem>(); }, {5, 5}, {210, 150}},
    };
    for (const MediaCase& c : cases) EXPECT_EQ(c.make()->handleSize(c.messageSize), c.expected) << c.what;
    // Voice: min(2 x seconds, 120) + 60, then + 60 for an own voice (the list's "me") or + 40.
    struct Voice {
        double seconds;
        bool own;
        QSizeF expected;
    };
    // An own voice of 75 seconds is capped at 120, so it is 120 + 60 + 60 = 240 wide, the same as
    // one of 60 seconds. At 0 seconds the fixed parts remain: 120 for an own voice, 100 for
    // another's.
    for (const Voice& v : {Voice{0, true, {120, 40}}, Voice{0, false, {100, 40}}, Voice{60, true, {240, 40}},
                           Voice{60, false, {220, 40}}, Voice{75, true, {240, 40}}}) {
        AudioMediaItem voice(QStringLiteral("https://a.example/v.amr"), v.seconds, nullptr, QStringLiteral("u"));
        // Set before asking for the size, since the direction decides between the extra 60 and the
        // extra 40.
        voice.setAppliesMediaViewMaskAsOutgoing(v.own);
        EXPECT_EQ(voice.handleSize({}), v.expected) << v.seconds << (v.own ? " own" : " other");
    }
    // A static switch shared by all items. The default size grows by half: 210 x 150 becomes 315 x
    // 225.
    ChatMediaItem::setPadIdiom(true);
    EXPECT_EQ(ChatMediaItem().handleSize({}), QSizeF(315, 225));
    // Set back because later tests in the same process would otherwise get the larger sizes.
    ChatMediaItem::setPadIdiom(false);
}

TEST(DayTexts, TodayMonthDayOrFullDateOnTheGivenClock) {
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    // Builds a local date and time, at noon unless an hour is given, for cases where just the day
    // matters.
    const auto at = [](int y, int mo, int d, int h = 12, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); };
    struct Case {
        QDateTime date;
        QDateTime now;
        const char* expected;
    };
    // Calendar days are compared, not elapsed hours: two minutes across midnight already turn "今天"
    // into "03/09". Another year gives the full date even two days later. Month and day are padded
    // to two digits in the short form but not in the full one.
    const Case cases[] = {
        {at(2024, 3, 10, 0, 0), at(2024, 3, 10, 18), "今天"},
        {at(2024, 3, 9, 23, 59), at(2024, 3, 10, 0, 1), "03/09"},
        {at(2023, 12, 31), at(2024, 1, 2), "2023/12/31"},
        {at(2023, 1, 5), at(2024, 6, 1), "2023/1/5"},
        {at(2024, 1, 1), at(2024, 5, 20), "01/01"},
        {at(2024, 11, 30), at(2024, 5, 20), "11/30"},  // a later day of the year: month/day too
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatTimestampFormatter::getDateTimeString(c.date, c.now), QString::fromUtf8(c.expected))
            << c.date.toString(Qt::ISODate).toStdString();
    // An invalid date gives an empty string instead of a made-up day.
    EXPECT_EQ(ChatTimestampFormatter::getDateTimeString(QDateTime(), at(2024, 1, 1)), QString());

    // The current day comes from the clock given (the network clock in the app), not the device's.
    ChatTimestampFormatter formatter([&] { return at(2030, 7, 1); });
    EXPECT_EQ(formatter.attributedTimestampForDate(at(2030, 7, 1, 8)), QStringLiteral("今天"));
    EXPECT_EQ(formatter.attributedTimestampForDate(at(2030, 6, 30, 8)), QStringLiteral("06/30"));
    EXPECT_EQ(formatter.timeForDate(at(2030, 6, 30, 8, 5)), QStringLiteral("08:05"));
    // The formatter built above is used again: the word for today follows the language set at the
    // time of the call, not at construction.
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    EXPECT_EQ(formatter.attributedTimestampForDate(at(2030, 7, 1, 8)), QStringLiteral("Today"));
    // The language is process-wide, so it is put back for the tests that follow.
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

TEST(ListScrolling, StaysAtTheBottomOnlyWhenItWasThere) {
    struct Case {
        double current, next, frame, offset, expected;
    };
    // Being at the bottom means offset = current - frame, here 1000 - 600 = 400, and the new
    // offset is then 1200 - 600 = 600. After shrinking to 900 the offset stays at 400 although the
    // new bottom would be 300. An empty list keeps its 0 and does not jump to 600.
    const Case cases[] = {
        {1000, 1200, 600, 400, 600},  // at the bottom: follows the growth
        {1000, 1200, 600, 399, 399},  // scrolled up by one point: stays
        {1000, 900, 600, 400, 400},   // shrinking: stays
        {0, 1200, 600, 0, 0},         // no content yet
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(contentOffsetForContentHeight(c.current, c.next, c.frame, c.offset), c.expected);
}

TEST(ListScrolling, APullOrAWheelPastTheTopAsksOnceForOlderMessages) {
    RefreshHeaderTrigger header;
    // The result is the share of the pull needed: 27 is half, so a full pull is 54. Letting go at
    // half asks for nothing, while the 60 below is enough.
    EXPECT_DOUBLE_EQ(header.pulled(27), 0.5);
    EXPECT_FALSE(header.released());
    header.pulled(60);
    EXPECT_TRUE(header.released());
    EXPECT_TRUE(header.refreshing());
    header.pulled(80);
    EXPECT_FALSE(header.released());  // one request until it ends
    // Must be called once the older messages have arrived or failed; until then further pulls are
    // ignored.
    header.endRefreshing();
    EXPECT_FALSE(header.wheel(30, true));
    EXPECT_FALSE(header.wheel(30, false));  // away from the top starts over
    // The 30 from before the reset no longer counts. The next step brings the sum to 60 and fires.
    EXPECT_FALSE(header.wheel(30, true));
    EXPECT_TRUE(header.wheel(30, true));
}

TEST(RealMeasurer, MeasuresTheDocumentTheBubbleShows) {
    chat::registerQmlTypes();
    testsupport::ScopedDataDir dataDir;
    ASSERT_TRUE(StickerSetFile::writeDataArr({}));
    StickerDataManager::sharedInstance().reload();
    const QFont font = UIFont::fontWithName(QStringLiteral("Helvetica Neue"), 16);
    DocumentTextMeasurer measurer;
    const QString text = QStringLiteral("see https://example.org/a?b=1 [微笑] and a line long enough to wrap twice in the bubble");
    const QSizeF measured = measurer.measure(text, font, 200, true);
    QTextDocument shown;
    // Filled by the same function that the bubble uses, with the same text, font and width. That
    // is why the heights can be compared exactly instead of within a tolerance.
    MessageTextDocument::fill(&shown, text, font, QColor(Qt::blue));
    shown.setTextWidth(200);
    EXPECT_DOUBLE_EQ(measured.height(), shown.size().height());
    EXPECT_LE(measured.width(), 200);
    // More than two font heights proves that the text really wrapped; otherwise the comparison
    // above would cover a single line at most.
    EXPECT_GT(measured.height(), QFontMetricsF(font).height() * 2);
    // Plain one-liner: a single line's height.
    const QSizeF one = measurer.measure(QStringLiteral("hi99:9"), font, 249, false);
    // The factor leaves room for line spacing but stays below two lines, so an unexpected wrap
    // would be noticed.
    EXPECT_LT(one.height(), QFontMetricsF(font).height() * 1.6);
}

}  // namespace
