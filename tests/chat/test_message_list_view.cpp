// The message list page with the sample conversation: every view loads without QML warnings, every
// kind of row is there with its view, taps on avatar, bubble, beside the bubble, a link and the
// resend button raise their events and a notice raises none, the text shown is the text measured,
// and screenshots in Chinese and English.
#include "chat/ChatScreens.h"
#include "chat/list/AudioMediaItem.h"
#include "chat/list/ChatMediaItem.h"
#include "chat/list/FaSoundHelper.h"
#include "MessageListDemo.h"
#include "chat/list/ChatPhotoMediaItem.h"
#include "chat/list/MessageMediaItems.h"
#include "foundation/MLXLanguageManager.h"
#include "chat/stickers/StickerSets.h"
#include "support/QmlHarness.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QQmlProperty>
#include <QQuickItem>
#include <QGuiApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// A fixed moment handed to each demo in place of the device's clock, so that the sample does not
// shift from one run to the next.
const QDateTime kToday(QDate(2026, 12, 17), QTime(18, 0));

// Voices of the sample: nothing is downloaded or played here.
class SampleVoices : public VoiceAccount {
public:
    QString currentLoginUserId() const override { return MessageListDemo::kMe; }
    // Reports failure at once, within the call, so a voice item is never left waiting for a
    // download. The callback may be empty, hence the check.
    void downloadCommonFile(const QString&, const QString&, Progress, Complete complete) override {
        if (complete) complete(false, QString());
    }
    void showToastWarn(const QString&) override {}
    // No file manager here, so code that asks for one through this account has to cope with null.
    std::shared_ptr<FileManager> fileManager() const override { return nullptr; }
};

// Members are set up in declaration order: the data directory, the stickers, then the demo. The
// constructor body runs after all three.
class MessageListPage : public ::testing::Test {
protected:
    testsupport::ScopedDataDir dataDir;
    // The built-in stickers, before the sample is measured.
    struct Stickers {
        // A member with a constructor, not code in the fixture's body, because the body would run
        // too late: the demo member is built before it. Moving this below demo would build the
        // sample before the stickers are reloaded.
        Stickers() {
            StickerSetFile::writeDataArr({});
            StickerDataManager::sharedInstance().reload();
        }
    } stickers;
    MessageListPage() {
        chat::registerQmlTypes();
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        // The directory may not exist yet, and the screenshots are written into it.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    ~MessageListPage() override {
        // The screenshot test leaves English behind, so the language is put back here, also when a
        // test stops early.
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        StickerDataManager::sharedInstance().reload();
    }

    // Loads the demo page with the fixture's demo as its controller. The harness is a local of the
    // test, so it is destroyed before the demo and the page does not outlive its controller.
    QQuickItem* load(testsupport::QmlHarness& h) {
        QQuickItem* root = h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MessageListDemoView"),
                                                                     QStringLiteral("IMClient.ChatDemos")),
                                  {{QStringLiteral("controller"), QVariant::fromValue(&demo)}});
        h.settle();
        return root;
    }
    // Scrolls a named sample row to the middle and returns its cell, or null if the list, the row
    // or the cell is missing. A list view creates cells just around the visible part and may drop
    // those left behind, so a cell should be fetched right before use and not kept across another
    // call.
    QQuickItem* cell(testsupport::QmlHarness& h, const QString& sample) {
        const int row = demo.rowOfSample(sample);
        auto* list = h.find(QStringLiteral("messageList"));
        if (!list || row < 0) return nullptr;
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
        h.settle();
        // Cells are named by the message's fp, so they can be found whatever their position. A row
        // is drawn either as a message or as a notice, which is why both names are tried.
        const QString fp = demo.model()->messageAt(row)->fp;
        QQuickItem* c = h.find(QStringLiteral("messageCell_") + fp);
        return c ? c : h.find(QStringLiteral("noticeCell_") + fp);
    }
    // Sends a left press and release at a point given in the item's own coordinates. The events go
    // to the window, not to the item, so the scene decides what is hit, just as with a real tap.
    void clickAt(testsupport::QmlHarness& h, QQuickItem* item, QPointF local) {
        const QPointF scene = item->mapToScene(local);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The buttons argument holds the state after the event: the left button is down after
            // the press, and none is after the release.
            QMouseEvent event(type, scene, scene, h.window().mapToGlobal(scene), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                              QPointingDevice::primaryPointingDevice());
            QGuiApplication::sendEvent(&h.window(), &event);
        }
        h.settle();
    }
    // Looks up a named rectangle in a map held by the cell; the result is in cell coordinates,
    // ready for clickAt(). An unknown name gives an empty rectangle, whose center is (0, 0).
    QRectF rect(QQuickItem* cellItem, const char* name) {
        return cellItem->property("g").toMap().value(QLatin1String(name)).toRectF();
    }

    // Declared last because its construction relies on the data directory and the stickers above.
    MessageListDemo demo{kToday};
};

TEST_F(MessageListPage, EveryKindOfRowShowsItsView) {
    // 375 points is also the layout width used by the size tests.
    testsupport::QmlHarness h(QSize(375, 812));
    ASSERT_TRUE(load(h));
    EXPECT_EQ(demo.title(), QStringLiteral("消息列表"));
    for (const char* sample : {"friendNotice", "peerSticker", "ownReply", "picture", "gif", "video", "file",
                               "redPacket", "redPacketOpened", "recall", "ownRead", "ownSending", "ownFailed"}) {
        // Each pass scrolls the list, so all these delegates are really created and any warning
        // from them reaches the check at the end.
        QQuickItem* c = cell(h, QLatin1String(sample));
        ASSERT_TRUE(c) << sample;
        EXPECT_GT(c->height(), 0) << sample;
    }
    // Media rows load their item's view (a picture that arrived, not the placeholder).
    for (const char* sample : {"picture", "gif", "video", "file", "redPacket", "redPacketOpened"}) {
        const int row = demo.rowOfSample(QLatin1String(sample));
        // Asked from the model, so no scrolling is needed. A row without media would give null and
        // stop the test here.
        ChatMediaItem* item = demo.model()->mediaItemAt(row);
        ASSERT_TRUE(item) << sample;
        EXPECT_FALSE(item->mediaViewComponent().isEmpty()) << sample;
    }
    EXPECT_TRUE(qobject_cast<RedPacketMediaItem*>(demo.model()->mediaItemAt(demo.rowOfSample(QStringLiteral("redPacketOpened"))))->dimmed());
    // The row must be scrolled into view first, because find() searches the items that exist and
    // the file name belongs to this cell.
    QQuickItem* file = cell(h, QStringLiteral("file"));
    ASSERT_TRUE(file);
    EXPECT_EQ(h.find(QStringLiteral("fileName"))->property("text").toString(), QStringLiteral("季度报告.docx"));
    // The reply preview shows the quoted sender and text.
    QQuickItem* reply = cell(h, QStringLiteral("ownReply"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(h.find(QStringLiteral("replyName"))->property("text").toString(), QStringLiteral("Ann"));
    // Checked last, so that it covers loading the page as well as each row visited above.
    EXPECT_EQ(h.warnings(), QStringList());
}

TEST_F(MessageListPage, TheTextShownIsTheTextMeasured) {
    testsupport::QmlHarness h(QSize(375, 812));
    ASSERT_TRUE(load(h));
    QQuickItem* c = cell(h, QStringLiteral("peerSticker"));
    ASSERT_TRUE(c);
    QQuickItem* text = nullptr;
    // Several cells on screen have a text of this name, so the one inside the wanted cell is
    // picked by ancestry.
    for (QQuickItem* t : h.findAll(QStringLiteral("messageText")))
        if (c->isAncestorOf(t)) text = t;
    ASSERT_TRUE(text);
    // The bubble is the measured text plus the insets: the shown document fits it exactly.
    const QSizeF bubble = demo.model()->bubbleSizeAt(demo.rowOfSample(QStringLiteral("peerSticker")));
    // The shown height may be fractional while the bubble was rounded up before its 16 points were
    // added, hence the ceil and the tolerance of one point.
    const double contentHeight = text->property("contentHeight").toDouble();
    EXPECT_NEAR(bubble.height() - 16, std::ceil(contentHeight), 1.0);
    // 34 is what the bubble adds to the text's width at the sides. Text wider than the rest would
    // wrap differently from how it was measured.
    EXPECT_LE(text->property("contentWidth").toDouble(), bubble.width() - 34);
    // Peer markup is shown as the characters it is.
    EXPECT_TRUE(text->property("text").toString().contains(QStringLiteral("<b>不是标记</b>")));
}

TEST_F(MessageListPage, TapsRaiseTheRightEvents) {
    testsupport::QmlHarness h(QSize(375, 812));
    ASSERT_TRUE(load(h));
    QQuickItem* c = cell(h, QStringLiteral("picture"));
    ASSERT_TRUE(c);
    const int picture = demo.rowOfSample(QStringLiteral("picture"));
    // The events carry the row and a detail: the sender's id for an avatar, the message type for a
    // bubble (6 for this picture), and nothing more for the empty space beside it.
    clickAt(h, c, rect(c, "avatar").center());
    EXPECT_EQ(demo.lastEvent(), QStringLiteral("avatar:%1:%2").arg(picture).arg(MessageListDemo::kPeer));
    clickAt(h, c, rect(c, "bubble").center());
    EXPECT_EQ(demo.lastEvent(), QStringLiteral("bubble:%1:6").arg(picture));
    // The peer's bubble sits on the left, so a point 20 from the right edge at the bubble's height
    // lies in the same cell but outside the bubble.
    clickAt(h, c, QPointF(c->width() - 20, rect(c, "bubble").center().y()));
    EXPECT_EQ(demo.lastEvent(), QStringLiteral("cell:%1").arg(picture));

    QQuickItem* failed = cell(h, QStringLiteral("ownFailed"));
    ASSERT_TRUE(failed);
    clickAt(h, failed, rect(failed, "resendButton").center());
    EXPECT_EQ(demo.lastEvent(), QStringLiteral("resend:") + demo.model()->messageAt(demo.rowOfSample(QStringLiteral("ownFailed")))->fp);

    // A notice takes no taps.
    const int before = int(demo.events().size());
    QQuickItem* notice = cell(h, QStringLiteral("recall"));
    ASSERT_TRUE(notice);
    clickAt(h, notice, QPointF(notice->width() / 2, notice->height() - 10));
    EXPECT_EQ(int(demo.events().size()), before);

    // A tap on the link opens the link; elsewhere in the text it is a bubble tap.
    QQuickItem* sticker = cell(h, QStringLiteral("peerSticker"));
    ASSERT_TRUE(sticker);
    QQuickItem* text = nullptr;
    for (QQuickItem* t : h.findAll(QStringLiteral("messageText")))
        if (sticker->isAncestorOf(t)) text = t;
    ASSERT_TRUE(text);
    QRectF linkRect;
    // Find the link by asking the text where its links are.
    for (double y = 2; y < text->height() && linkRect.isNull(); y += 4)
        for (double x = 2; x < text->width(); x += 4) {
            QVariant address;
            // The text's linkAt is called by name, with its arguments and result passed as
            // QVariant. An empty answer means that there is no link at that point.
            QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QVariant, address), Q_ARG(QVariant, x),
                                      Q_ARG(QVariant, y));
            if (!address.toString().isEmpty()) {
                // A one-point rectangle at the first hit. It is no longer null, so the outer loop
                // ends too; the break leaves just the inner one.
                linkRect = QRectF(x, y, 1, 1);
                break;
            }
        }
    // Without a hit there would be nothing to click, and the test stops instead of tapping a
    // meaningless point.
    ASSERT_FALSE(linkRect.isNull());
    clickAt(h, text, linkRect.center());
    EXPECT_EQ(demo.lastEvent(), QStringLiteral("link:https://example.org/album"));
    // The start of the text lies outside the link, so the tap falls through to the bubble and
    // reports type 5, a text message.
    clickAt(h, text, QPointF(2, 2));
    EXPECT_EQ(demo.lastEvent(), QStringLiteral("bubble:%1:5").arg(demo.rowOfSample(QStringLiteral("peerSticker"))));

    // The menu's long press is one second; the avatar's the platform's half second.
    EXPECT_EQ(h.find(QStringLiteral("cellTapArea"))->property("pressAndHoldInterval").toInt(), 1000);
    EXPECT_EQ(h.find(QStringLiteral("avatarArea"))->property("pressAndHoldInterval").toInt(), 500);
    EXPECT_EQ(h.warnings(), QStringList());
}

TEST_F(MessageListPage, ReadMarksAndSendStates) {
    testsupport::QmlHarness h(QSize(375, 812));
    ASSERT_TRUE(load(h));
    // Looks for a named item inside one cell, as other cells have items of the same name. A
    // missing item counts as not visible, so the negative checks hold whether the cell hides the
    // item or never creates it.
    auto visible = [&](QQuickItem* c, const QString& name) {
        for (QQuickItem* i : h.findAll(name))
            if (c->isAncestorOf(i)) return i->isVisible();
        return false;
    };
    QQuickItem* read = cell(h, QStringLiteral("ownRead"));
    ASSERT_TRUE(read);
    // A message that was read shows the mark and no spinner; one still being sent shows the
    // opposite. The peer's message has no read mark.
    EXPECT_TRUE(visible(read, QStringLiteral("readMark")));
    EXPECT_FALSE(visible(read, QStringLiteral("sendingSpinner")));
    QQuickItem* sending = cell(h, QStringLiteral("ownSending"));
    EXPECT_FALSE(visible(sending, QStringLiteral("readMark")));
    EXPECT_TRUE(visible(sending, QStringLiteral("sendingSpinner")));
    QQuickItem* failed = cell(h, QStringLiteral("ownFailed"));
    EXPECT_TRUE(visible(failed, QStringLiteral("resendButton")));
    QQuickItem* peer = cell(h, QStringLiteral("peerSticker"));
    EXPECT_FALSE(visible(peer, QStringLiteral("readMark")));
    EXPECT_EQ(h.warnings(), QStringList());
}

TEST_F(MessageListPage, ScreenshotsInChineseAndEnglish) {
    auto voices = std::make_shared<SampleVoices>();
    // Set before the samples below are built, since they take their voice items from it. The
    // lambda holds a share of the account, so the account lives as long as the factory is
    // installed.
    MessageListDemo::setVoiceItemFactory([voices](const ChatMessage& m, QObject* parent) -> ChatMediaItem* {
        return AudioMediaItem::fromMessage(m, voices, parent);
    });
    // Removes the factory on every way out, including a failed assertion that returns early, so
    // later tests do not inherit it.
    struct Reset {
        ~Reset() { MessageListDemo::setVoiceItemFactory(nullptr); }
    } reset;
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        MLXLanguageManager::setUserLanguage(language);
        // Built anew for each language, after the switch, so that texts chosen during construction
        // are in that language too. The fixture's own demo was made before the factory was set and
        // is not used here.
        MessageListDemo sample(kToday);
        ASSERT_GE(sample.rowOfSample(QStringLiteral("voice")), 0);
        // Declared after the sample, so the page is torn down before the controller it refers to.
        testsupport::QmlHarness h(QSize(375, 812));
        ASSERT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MessageListDemoView"),
                                                              QStringLiteral("IMClient.ChatDemos")),
                           {{QStringLiteral("controller"), QVariant::fromValue(&sample)}}));
        h.settle();
        auto* list = h.find(QStringLiteral("messageList"));
        ASSERT_TRUE(list);
        // The list is longer than the window, so its two ends are captured separately. Each move
        // is followed by settle() so that the cells are in place before the picture is taken.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        h.settle();
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/message-list-top-%1.png").arg(language)));
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        h.settle();
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/message-list-bottom-%1.png").arg(language)));
        EXPECT_EQ(h.warnings(), QStringList());
    }
}

}  // namespace

namespace {

TEST_F(MessageListPage, EveryViewOfTheListLoadsWithoutWarnings) {
    // The items live on the stack for the whole test, while each harness lives for one pass of the
    // loop. No view can therefore outlast the item it shows.
    ChatMediaItem base;
    // One description serves both the file and the video item.
    FileMeta meta;
    meta.fileName = QStringLiteral("a.zip");
    meta.fileLength = 2048;
    mlFileMediaItem file(meta);
    VideoMediaItem video(meta, MessageListDemo::videoCover());
    RedPacketMediaItem red(1, 2, QStringLiteral("hi"), QImage(1, 1, QImage::Format_RGB32), 0, nullptr);
    ChatPhotoMediaItem photo(MessageListDemo::picture());
    // Maps each view to the properties it needs from the start. The items are passed as QObject
    // pointers, whatever their class, and ChatBubble gets none, so it must load on its defaults.
    const std::map<QString, QVariantMap> views = {
        {QStringLiteral("MediaPlaceholder"), {{QStringLiteral("mediaItem"), QVariant::fromValue<QObject*>(&base)}}},
        {QStringLiteral("ChatBubble"), {}},
        {QStringLiteral("PhotoBubble"), {{QStringLiteral("mediaItem"), QVariant::fromValue<QObject*>(&photo)}}},
        {QStringLiteral("RedPacketBubble"), {{QStringLiteral("mediaItem"), QVariant::fromValue<QObject*>(&red)}}},
        {QStringLiteral("FileBubble"), {{QStringLiteral("mediaItem"), QVariant::fromValue<QObject*>(&file)}}},
        {QStringLiteral("VideoBubble"), {{QStringLiteral("mediaItem"), QVariant::fromValue<QObject*>(&video)}}},
        {QStringLiteral("MessageListView"), {{QStringLiteral("listModel"), QVariant::fromValue(demo.model())}}},
        {QStringLiteral("MessageListDemoView"), {{QStringLiteral("controller"), QVariant::fromValue(&demo)}}},
    };
    for (const auto& [name, properties] : views) {
        // Adds the view's name to any failure below; without it a failed check would not say which
        // pass it came from.
        SCOPED_TRACE(qPrintable(name));
        // A fresh harness for each view keeps the warnings apart, so one view's warning is not
        // reported against the next.
        testsupport::QmlHarness h(QSize(375, 400));
        // The demo page belongs to its own module; the other views come from the chat module
        // itself.
        const QString module = name == u"MessageListDemoView" ? QStringLiteral("IMClient.ChatDemos") : QStringLiteral("IMClient.Chat");
        EXPECT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(name, module), properties));
        h.settle();
        EXPECT_EQ(h.warnings(), QStringList());
    }
    // MessageCell and SystemNoticeCell are the list's delegates: loaded by MessageListView above.
}

}  // namespace
