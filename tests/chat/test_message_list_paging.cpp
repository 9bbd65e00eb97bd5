// What paging back through a long conversation costs, step by step, without changing what is
// shown: bubble masks drawn once per size and side (and the same pixels as a fresh one), the
// list's pictures decoded once, a red packet's view drawn again only when it changes, a bubble's
// text filled once when its cell is made, parts of a cell a row does not show never made, and a
// page inserted at the front measuring only its own rows.
#include "chat/ChatScreens.h"
#include "chat/list/ChatBubbleImageFactory.h"
#include "chat/list/ChatLayout.h"
#include "chat/list/MaskedImageItem.h"
#include "MessageListDemo.h"
#include "chat/list/MessageListModel.h"
#include "chat/list/MessageMediaItems.h"
#include "chat/list/MessageTextDocument.h"
#include "chat/stickers/StickerSets.h"
#include "foundation/MLXLanguageManager.h"
#include "support/QmlHarness.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QQuickItem>
#include <QSet>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// The mask as it was drawn before any was kept: the same steps, straight from the bubble picture.
QImage freshMask(QSize px, bool outgoing) {
    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QImage bubble = ChatBubbleImageFactory().bubbleImage(outgoing).messageBubbleImage();
    // The bubble is drawn 2 in from the sides and 5 from top and bottom: a mask of 163 by 145 gets
    // a bubble of 159 by 135 and a transparent rim.
    const QRect layer(2, 5, px.width() - 4, px.height() - 10);
    const int sw = bubble.width(), sh = bubble.height();
    // The margins leave one column and one row to stretch. A picture 40 wide gives cx = 19 and a
    // right margin of 20, so 39 columns are kept and 1 stretches; the row lies at two thirds of
    // the height, so 30 high gives cy = 19 and 10 below. The clamp matters for tiny pictures: a
    // width of 1 would give -1.
    const int cx = std::clamp(int(sw * 0.5) - 1, 0, sw - 1);
    const int cy = std::clamp(int(sh / 1.5) - 1, 0, sh - 1);
    QPainter p(&out);
    p.drawImage(layer.topLeft(), drawNinePatch(bubble, QMargins(cx, cy, sw - cx - 1, sh - cy - 1), layer.size()));
    return out;
}

TEST(PagingCosts, EachBubbleMaskIsDrawnOncePerSizeAndSideAndLooksTheSame) {
    chat::registerQmlTypes();
    const ChatMediaViewBubbleImageMasker masker;
    struct Case {
        QSizeF size;
        bool outgoing;
    };
    // The same size comes once for each side, so masks kept by size alone would fail the
    // comparison with the fresh one. The width of 131.5 is no whole number of pixels, which is why
    // freshMask is given the size of the returned mask and not the requested one.
    const Case cases[] = {{{163, 145}, true}, {{163, 145}, false}, {{248, 100}, true}, {{131.5, 200}, false}};
    for (const Case& c : cases) {
        const int before = ChatMediaViewBubbleImageMasker::masksDrawn();
        const QImage first = masker.mask(c.size, c.outgoing);
        // The counter runs on for the whole process, so only differences are compared. The first
        // call may draw nothing if this mask was asked for earlier; the second must add nothing in
        // either case.
        const int drawn = ChatMediaViewBubbleImageMasker::masksDrawn() - before;
        const QImage again = masker.mask(c.size, c.outgoing);
        EXPECT_LE(drawn, 1) << c.size.width();
        EXPECT_EQ(ChatMediaViewBubbleImageMasker::masksDrawn() - before, drawn) << c.size.width();
        EXPECT_EQ(again, first);
        EXPECT_EQ(first, freshMask(first.size(), c.outgoing)) << c.size.width() << (c.outgoing ? " out" : " in");
    }
    // A masked view composed twice at one size asks for one mask.
    MaskedImageItem item;
    item.setFillColor(Qt::gray);
    item.setMasked(true);
    // This first compose may draw the mask, so the counter is read only after it.
    item.compose(QSizeF(150, 120), 1);
    const int before = ChatMediaViewBubbleImageMasker::masksDrawn();
    for (int i = 0; i < 5; ++i) item.compose(QSizeF(150, 120), 1);
    EXPECT_EQ(ChatMediaViewBubbleImageMasker::masksDrawn(), before);
}

TEST(PagingCosts, TheListsPicturesAreDecodedOnce) {
    chat::registerQmlTypes();
    // Comparing pixels would not do here: a second decoding gives an equal picture, but under
    // another cacheKey.
    const QImage a = ChatListImages::image(QStringLiteral("chatting_send_pic_faild"));
    const QImage b = ChatListImages::image(QStringLiteral("chatting_send_pic_faild"));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.cacheKey(), b.cacheKey());  // one decoded picture, shared
    EXPECT_TRUE(ChatListImages::image(QStringLiteral("no_such_picture")).isNull());
    EXPECT_TRUE(ChatListImages::image(QString()).isNull());
}

TEST(PagingCosts, ARedPacketsViewIsDrawnAgainOnlyWhenItChanges) {
    chat::registerQmlTypes();
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    RedPacketMediaItem red(1, 2, QStringLiteral("恭喜发财"), QImage(1, 1, QImage::Format_RGB32), 0, nullptr);
    const QImage first = red.viewImage();
    // Keys tell whether the view was kept, pixels whether it is right. renderView is compared by
    // pixels because a fresh drawing has a key of its own.
    EXPECT_EQ(red.viewImage().cacheKey(), first.cacheKey());
    EXPECT_EQ(first, red.renderView(2.0));  // the kept view is the drawn one
    red.setRedPackState(1);
    const QImage dimmed = red.viewImage();
    EXPECT_NE(dimmed.cacheKey(), first.cacheKey());
    EXPECT_EQ(dimmed, red.renderView(2.0));
    // Another language names the kind differently: drawn again.
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    // No setter of the item was called since the last view, so viewImage has to notice the new
    // language by itself, or it would go on returning the Chinese drawing. The language is set
    // back afterwards because later tests share it.
    const QImage english = red.viewImage();
    EXPECT_EQ(english, red.renderView(2.0));
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

TEST(PagingCosts, ABubblesTextIsFilledOnceWhenItsCellIsMade) {
    chat::registerQmlTypes();
    testsupport::QmlHarness h(QSize(375, 200));
    // Read before loading, because the fill happens while the component is made. The document is
    // given a text document, a font size, a link colour and a text; filling at each of them would
    // count more than 1, so the fill has to wait until all are set.
    const int before = MessageTextDocument::fillCount();
    QQuickItem* root = h.loadInline(R"(
import QtQuick
import IMClient.Chat
TextEdit {
    id: edit
    objectName: "shown"
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    width: 200
    MessageTextDocument {
        objectName: "doc"
        textDocument: edit.textDocument
        font.pixelSize: 16
        linkColor: "blue"
        text: "see https://example.org and more"
    }
}
)");
    ASSERT_TRUE(root);
    h.settle();
    EXPECT_EQ(MessageTextDocument::fillCount() - before, 1);
    // Still filled again on every later change.
    auto* doc = root->findChild<MessageTextDocument*>(QStringLiteral("doc"));
    ASSERT_TRUE(doc);
    // Once the cell is made, a setter fills at once: the count is read without a settle in
    // between.
    doc->setText(QStringLiteral("another"));
    EXPECT_EQ(MessageTextDocument::fillCount() - before, 2);
    EXPECT_EQ(root->property("text").toString(), QStringLiteral("another"));
    EXPECT_EQ(h.warnings(), QStringList());
}

// Counts every text it measures.
class CountingMeasurer final : public BubbleTextMeasurer {
public:
    // Hands the work on to the real measurer, so the geometry the test compares is the genuine
    // one. The base class declares measure const, which is why the list it writes to is mutable.
    QSizeF measure(const QString& text, const QFont& font, double maxWidth, bool stickers) const override {
        texts.push_back(text);
        return real.measure(text, font, maxWidth, stickers);
    }
    mutable QStringList texts;
    DocumentTextMeasurer real;
};

// Odd numbers are own messages and even ones the peer's. They lie one minute apart, so the order
// of n is also the order of time, and the fingerprint leads back from n to its row.
ChatMessagePtr text(int n) {
    auto m = std::make_shared<ChatMessage>();
    m->msgType = 5;
    m->fid = n % 2 ? QStringLiteral("me") : QStringLiteral("peer");
    m->fp = QStringLiteral("fp%1").arg(n);
    m->txt = QStringLiteral("message number %1").arg(n);
    m->time = 1'700'000'000'000 + qint64(n) * 60'000;
    m->sendStatus = 1;
    return m;
}

TEST(PagingCosts, APageAtTheFrontMeasuresOnlyItsOwnRowsAndLeavesTheOthersAlone) {
    chat::registerQmlTypes();
    MessageListModel model;
    model.setMeId(QStringLiteral("me"));
    model.setViewWidth(375);
    auto measurer = std::make_shared<CountingMeasurer>();
    // Id, width and measurer are set before the messages, so the 20 measurements counted below all
    // come from setMessages, one for each row.
    model.setMeasurer(measurer);
    ChatMessageList shown;
    for (int n = 100; n < 120; ++n) shown.append(text(n));
    model.setMessages(shown);
    ASSERT_EQ(measurer->texts.size(), 20);
    std::vector<MessageCellGeometry> before;
    for (int i = 0; i < 20; ++i) before.push_back(model.geometryAt(i));

    QList<std::pair<int, int>> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { changed.append({a.row(), b.row()}); });
    for (int page = 0; page < 5; ++page) {
        ChatMessageList older;
        // The pages go back in time, but each is in ascending order: page 0 holds 80 to 99, page 4
        // holds 0 to 19. Inserted at row 0, they end up as 100 rows in sequence before the first
        // 20.
        for (int n = 80 - page * 20; n < 100 - page * 20; ++n) older.append(text(n));
        measurer->texts.clear();
        model.insertMessages(0, older);
        // The new rows' texts, each once; none of the rows already there.
        EXPECT_EQ(measurer->texts.size(), 20) << page;
        EXPECT_EQ(QSet<QString>(measurer->texts.begin(), measurer->texts.end()).size(), 20) << page;
        for (const QString& t : measurer->texts) {
            // The space after the text matters: without it, message number 1 would also pass as
            // the beginning of message number 10.
            const bool ofThePage = std::any_of(older.begin(), older.end(), [&](const ChatMessagePtr& m) {
                return t.startsWith(m->txt + QLatin1Char(' ')) || t == m->txt + QStringLiteral("99:9");
            });
            EXPECT_TRUE(ofThePage) << t.toStdString();
        }
    }
    // Rows that were there keep their geometry, and only the row next to a page is looked at again.
    // (the first of them lost its date header to the older rows of its day).
    EXPECT_EQ(model.geometryAt(100).bubble.size(), before[0].bubble.size());
    // Five pages of 20 move old row i to 100 + i. The loop starts at 1 because row 0 lost its
    // header and its bubble may stand higher, so only that bubble's size is compared.
    for (int i = 1; i < 20; ++i) EXPECT_EQ(model.geometryAt(100 + i).bubble, before[size_t(i)].bubble) << i;
    // Each notice must name a single row; one spanning the list would make the view refresh cells
    // that did not change.
    for (const auto& [from, to] : changed) {
        EXPECT_EQ(from, to);
    }
    EXPECT_EQ(model.rowCount(), 120);
    EXPECT_EQ(model.rowOf(QStringLiteral("fp0")), 0);
    EXPECT_EQ(model.rowOf(QStringLiteral("fp119")), 119);
}

TEST(PagingCosts, ARowMakesOnlyThePartsItShows) {
    chat::registerQmlTypes();
    testsupport::ScopedDataDir dataDir;
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    // Declared before the harness so that it is destroyed after it: the loaded view holds a
    // pointer to the demo as its controller.
    MessageListDemo demo(QDateTime(QDate(2026, 12, 17), QTime(18, 0)));
    testsupport::QmlHarness h(QSize(375, 812));
    ASSERT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MessageListDemoView"), QStringLiteral("IMClient.ChatDemos")),
                       {{QStringLiteral("controller"), QVariant::fromValue(&demo)}}));
    h.settle();
    auto* list = h.find(QStringLiteral("messageList"));
    ASSERT_TRUE(list);
    auto partsOf = [&](const QString& sample, const QString& part) {
        const int row = demo.rowOfSample(sample);
        // Mode 1 is ListView.Center. A ListView only makes the cells in or near its viewport, so
        // the row has to be brought into view and settled before its cell is looked up.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
        h.settle();
        QQuickItem* cell = h.find(QStringLiteral("messageCell_") + demo.model()->messageAt(row)->fp);
        int n = 0;
        // findAll also returns the parts of the neighbouring cells, so only those inside this
        // row's cell are counted.
        for (QQuickItem* i : h.findAll(part))
            if (cell && cell->isAncestorOf(i)) ++n;
        return n;
    };
    struct Case {
        const char* sample;
        const char* part;
        int made;
    };
    // The three rows that do show a part prove that its name is right, so that a 0 for ownRead
    // means the part was not made.
    const Case cases[] = {
        {"ownRead", "sendingSpinner", 0}, {"ownRead", "resendButton", 0}, {"ownRead", "replyText", 0},
        {"ownSending", "sendingSpinner", 1}, {"ownFailed", "resendButton", 1}, {"ownReply", "replyText", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(partsOf(QLatin1String(c.sample), QLatin1String(c.part)), c.made) << c.sample << " " << c.part;
    EXPECT_EQ(h.warnings(), QStringList());
}

TEST(PagingCosts, AReusedCellShowsItsNewRowsViewAndText) {
    chat::registerQmlTypes();
    testsupport::ScopedDataDir dataDir;
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    MessageListDemo demo(QDateTime(QDate(2026, 12, 17), QTime(18, 0)));
    // A short list: cells leave the view and come back for other rows.
    testsupport::QmlHarness h(QSize(375, 260));
    ASSERT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MessageListDemoView"), QStringLiteral("IMClient.ChatDemos")),
                       {{QStringLiteral("controller"), QVariant::fromValue(&demo)}}));
    h.settle();
    auto* list = h.find(QStringLiteral("messageList"));
    ASSERT_TRUE(list);
    MessageListModel* model = demo.model();
    // Once down the list and once back up, so that a cell can follow a row of another kind from
    // either direction.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const int at = pass == 0 ? row : model->rowCount() - 1 - row;
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, at), Q_ARG(int, 1));
            h.settle();
            const QString fp = model->messageAt(at)->fp;
            QQuickItem* cell = nullptr;
            // A hidden item may still carry the name, so the visible one is taken.
            for (QQuickItem* c : h.findAll(QStringLiteral("messageCell_") + fp))
                if (c->isVisible()) cell = c;
            if (!cell) continue;  // a notice
            SCOPED_TRACE(qPrintable(QStringLiteral("row %1 pass %2").arg(at).arg(pass)));
            // A media row's view shows this row's item; a text row's text is this row's text.
            QQuickItem* view = nullptr;
            for (QQuickItem* v : h.findAll(QStringLiteral("mediaView")))
                if (cell->isAncestorOf(v)) view = v;
            ASSERT_TRUE(view);
            // In a media row the view has to be bound to the very item the model holds. In a text
            // row it has to be empty, or the media of the row that used the cell before would
            // still be showing.
            if (ChatMediaItem* item = model->mediaItemAt(at)) {
                auto* shown = view->property("item").value<QObject*>();
                ASSERT_TRUE(shown);
                EXPECT_EQ(shown->property("mediaItem").value<QObject*>(), item);
            } else {
                EXPECT_FALSE(view->property("item").value<QObject*>());
                QQuickItem* text = nullptr;
                for (QQuickItem* t : h.findAll(QStringLiteral("messageText")))
                    if (cell->isAncestorOf(t)) text = t;
                ASSERT_TRUE(text);
                QVariant shown;
                // A QML function hands its result back as a QVariant. The copied text is compared,
                // not the displayed one, because stickers are pictures on display and only copying
                // turns them back into the tokens found in txt.
                QMetaObject::invokeMethod(text, "copyText", Q_RETURN_ARG(QVariant, shown));
                EXPECT_EQ(shown.toString(), model->messageAt(at)->txt);
            }
        }
    }
    EXPECT_EQ(h.warnings(), QStringList());
}

}  // namespace
