// The message cell's geometry (own and peer's, with and without a reply preview or a name line),
// the read marks, the send-state controls, the notice cell, taps by position, links and copy,
// and the list model: one "me" for cells, sizes, marks and items, rows by fingerprint, media
// changes reported as row changes.
#include "chat/ChatScreens.h"
#include "chat/list/ChatMediaItem.h"
#include "chat/list/MessageCellLayout.h"
#include "chat/list/MessageListModel.h"
#include "chat/list/MessageMediaItems.h"
#include "chat/list/MessageTextDocument.h"
#include "chat/stickers/StickerSets.h"
#include "foundation/CustomFontSizeTool.h"
#include "foundation/MLXLanguageManager.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// Counts a signal's emissions and keeps the arguments of the last one.
template <typename Object, typename... Args>
struct Spy {
    // The class and the argument types are deduced from the signal pointer, so the signal has to
    // be declared in the object's own static class. QAbstractItemModel::dataChanged on a
    // MessageListModel would deduce two classes and not compile; such signals are connected with
    // plain lambdas below. The lambda holds this, so a Spy must stay at its address for as long as
    // the object can emit.
    Spy(Object* object, void (Object::*signal)(Args...)) {
        QObject::connect(object, signal, [this](Args... args) {
            ++count;
            last = std::make_tuple(std::decay_t<Args>(args)...);
        });
    }
    int count = 0;
    // Decayed, because a reference argument is only sure to live during the emission; these copies
    // can be read afterwards. Before the first emission they are default values, so check count
    // first.
    std::tuple<std::decay_t<Args>...> last;
};

// The base case of the geometry tests: a bubble of 100 by 40 under a top label of 25, so without a
// reply or a name line it spans y 25 to 65. The expected rectangles below are worked out from
// these numbers and change with them.
MessageCellInput input(bool outgoing, bool reply = false, double nameLine = 0) {
    MessageCellInput in;
    in.cellWidth = 359;
    in.outgoing = outgoing;
    in.bubbleSize = QSizeF(100, 40);
    in.cellTopLabelHeight = 25;
    in.bubbleTopLabelHeight = nameLine;
    in.hasReply = reply;
    in.timeTextWidth = 30;
    return in;
}

TEST(MessageCellGeometry, OwnMessageStandsAtTheRightWithTimeAndMarkInTheBubblesCorner) {
    const MessageCellGeometry g = MessageCellLayout::layout(input(true));
    // Own cells are laid out from the right edge inwards: the avatar starts at 359 - 36 = 323, the
    // bubble ends at 319 and so starts at 219.
    EXPECT_EQ(g.avatar, QRectF(323, 25, 36, 36));
    EXPECT_EQ(g.bubble, QRectF(219, 25, 100, 40));  // 4 left of the avatar
    EXPECT_EQ(g.textView, QRectF(219, 25, 96, 40));
    EXPECT_EQ(g.readMark, QRectF(293, 43, 16, 16));  // 10 in from the right, 6 up from the bottom
    EXPECT_EQ(g.timeLabel, QRectF(260, 43, 30, 16));
    // The background reaches 3 past the label on the left (260 - 3 = 257) and 3 past the read mark
    // on the right (309 + 3 = 312), hence 55 wide.
    EXPECT_EQ(g.timeBackground, QRectF(257, 43, 55, 16));
    // Spinner and resend button take the same place: both end at 209, 10 left of the bubble, and
    // both are centred on its middle at y 45 (30 + 15 and 35 + 10).
    EXPECT_EQ(g.activityIndicator, QRectF(179, 30, 30, 30));
    EXPECT_EQ(g.resendButton, QRectF(189, 35, 20, 20));
    EXPECT_DOUBLE_EQ(g.cellHeight, 65);
}

TEST(MessageCellGeometry, PeersMessageStandsAtTheLeft) {
    const MessageCellGeometry g = MessageCellLayout::layout(input(false));
    EXPECT_EQ(g.avatar, QRectF(0, 25, 36, 36));
    EXPECT_EQ(g.bubble, QRectF(40, 25, 100, 40));
    EXPECT_EQ(g.avatar.top(), g.bubble.top());  // one-to-one, no name line
    // The label is the 30 of the time text plus 10 and ends 6 inside the bubble: 140 - 6 - 40 =
    // 94. There is no read mark to cover, so the background only adds 3 on each side, 91 to 137.
    EXPECT_EQ(g.timeLabel, QRectF(94, 43, 40, 16));
    EXPECT_EQ(g.timeBackground, QRectF(91, 43, 46, 16));
    // In a group the avatar stands 15 points above the end of the 20-point name line.
    const MessageCellGeometry group = MessageCellLayout::layout(input(false, false, 20));
    // The name line moves the bubble from 25 to 45 but the avatar only from 25 to 30, so the two
    // no longer start level. The label's width is the cell's less 80.
    EXPECT_EQ(group.messageBubbleTopLabel, QRectF(0, 25, 279, 20));
    EXPECT_DOUBLE_EQ(group.avatar.top(), 45 - 15);
    EXPECT_DOUBLE_EQ(group.bubble.top(), 45);
}

TEST(MessageCellGeometry, AReplyPreviewPutsTheBubble50PointsLower) {
    const MessageCellGeometry own = MessageCellLayout::layout(input(true, true));
    EXPECT_DOUBLE_EQ(own.bubble.top(), 25 + 50);
    EXPECT_EQ(own.replyBar, QRectF(359 - 54, 25 + 13, 4, 34));  // 50 from the cell's right edge
    EXPECT_DOUBLE_EQ(own.replyName.right(), own.replyBar.left() - 10);
    // The name runs leftwards from the bar: its right edge is 305 - 10 = 295 and its width 251.3,
    // so it starts at 43.7.
    EXPECT_DOUBLE_EQ(own.replyName.width(), 0.7 * 359);
    EXPECT_EQ(own.replyText.top(), 25 + 27);
    EXPECT_EQ(own.replyText.height(), 25);
    const MessageCellGeometry peer = MessageCellLayout::layout(input(false, true));
    // The peer's side is no plain mirror image. The bar stands 6 right of the bubble's edge at 40,
    // the name starts 10 after the bar's end at 50, and it fills the cell up to 10 from the right
    // (60 + 289 = 349) instead of taking 0.7 of the width.
    EXPECT_EQ(peer.replyBar, QRectF(46, 38, 4, 34));
    EXPECT_EQ(peer.replyName, QRectF(60, 30, 289, 22));
    // rowHeight has to agree with the layout: 25 + 40 = 65, and the preview's 50 counts for the
    // row as well as for the bubble's top. Without it the next row would run into the bubble.
    EXPECT_DOUBLE_EQ(MessageCellLayout::rowHeight(input(false, true)), 65 + 50);
    EXPECT_DOUBLE_EQ(MessageCellLayout::rowHeight(input(false, false)), 65);
}

TEST(MessageCellGeometry, TapsReportAvatarBubbleOrCell) {
    const MessageCellGeometry g = MessageCellLayout::layout(input(false));
    // The avatar covers x 0 to 36, the bubble x 40 to 140; a point in neither, such as x 250,
    // belongs to the cell.
    EXPECT_EQ(g.hitTest({10, 30}), QStringLiteral("avatar"));
    EXPECT_EQ(g.hitTest({60, 40}), QStringLiteral("bubble"));
    EXPECT_EQ(g.hitTest({250, 40}), QStringLiteral("cell"));
    // Laying out the same input twice changes nothing.
    EXPECT_EQ(MessageCellLayout::layout(input(false)).toVariantMap(), g.toVariantMap());
}

TEST(ReadMarks, OnlyAOneToOneMessageTheyHaveReadShowsRead) {
    struct Case {
        qint64 seq, maxRead;
        quint64 chatType;
        const char* image;
    };
    // Read needs chat type 0, a sequence number other than 0, and that number not above the
    // highest one read. 7 against 7 is read and 7 against 6 is not; 0 against 9 stays unread
    // although 0 is below 9, and so does 3 against 9 in chat type 2.
    const Case cases[] = {
        {7, 7, 0, "message_didread_icon"}, {7, 6, 0, "message_unread_icon"}, {0, 9, 0, "message_unread_icon"},
        {1, 1, 0, "message_didread_icon"}, {3, 9, 2, "message_unread_icon"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageCellLayout::readMarkImage(c.seq, c.maxRead, c.chatType), QLatin1String(c.image))
            << c.seq << " " << c.maxRead << " " << c.chatType;
    // The number is the send status: the mark belongs to an own message at 1, the spinner to 0 and
    // the resend button to 2.
    EXPECT_TRUE(MessageCellLayout::readMarkVisible(true, 1));
    EXPECT_FALSE(MessageCellLayout::readMarkVisible(true, 0));
    EXPECT_FALSE(MessageCellLayout::readMarkVisible(true, 2));
    EXPECT_FALSE(MessageCellLayout::readMarkVisible(false, 1));
    EXPECT_FALSE(MessageCellLayout::readMarkVisible(false, 3));
    EXPECT_TRUE(MessageCellLayout::spinnerVisible(0));
    EXPECT_TRUE(MessageCellLayout::resendVisible(2));
}

TEST(NoticeCellGeometry, APlateCentredWithTheTimeInItsCorner) {
    const NoticeCellGeometry g = NoticeCellGeometry::layout(359, QSizeF(165, 28), 25);
    // Centred means (359 - 165) / 2 = 97. The text keeps 165 - 7 - 37 = 121 by 28 - 8 = 20, and
    // the time label ends flush with the plate at 262, 2 above its bottom.
    EXPECT_EQ(g.plate, QRectF(97, 25, 165, 28));
    EXPECT_EQ(g.textView, QRectF(104, 29, 121, 20));  // insets 4, 7, 4, 37
    EXPECT_EQ(g.timeLabel, QRectF(222, 33, 40, 18));
    EXPECT_DOUBLE_EQ(g.cellHeight, 53);
}

TEST(MessageText, LinksAreHttpOrHttpsOnlyAndTheRestStaysPlainText) {
    const QString text = QStringLiteral("<b>x</b> see https://a.example/p?q=1, www.b.example. javascript:alert(1) "
                                        "ftp://c.example file:///etc/passwd http://");
    const QList<TextLink> links = MessageTextDocument::detectLinks(text);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].address, QStringLiteral("https://a.example/p?q=1"));
    EXPECT_EQ(links[1].address, QStringLiteral("http://www.b.example"));
    QTextDocument doc;
    MessageTextDocument::fill(&doc, text, UIFont::systemFontOfSize(16), Qt::blue);
    EXPECT_EQ(doc.toPlainText(), text);  // markup of the peer stays text
    // The scheme at the start decides, whatever its case. Searching for the word http would
    // wrongly accept these two, which only contain it further on.
    EXPECT_FALSE(MessageTextDocument::isOpenableAddress(QStringLiteral("javascript:alert('http://x')")));
    EXPECT_FALSE(MessageTextDocument::isOpenableAddress(QStringLiteral("file:///tmp/https")));
    EXPECT_TRUE(MessageTextDocument::isOpenableAddress(QStringLiteral("HTTPS://a.example")));
}

TEST(MessageText, CopyGivesTheStickerTokensBack) {
    chat::registerQmlTypes();
    testsupport::ScopedDataDir dataDir;
    // The sticker manager is shared by the whole process, so the empty array is written first and
    // then reloaded; otherwise sets left by an earlier test could still be in use.
    ASSERT_TRUE(StickerSetFile::writeDataArr({}));
    StickerDataManager::sharedInstance().reload();
    MessageTextDocument doc;
    doc.setFont(UIFont::systemFontOfSize(16));
    doc.setText(QStringLiteral("a[微笑]b[大笑] https://x.example"));
    int images = 0;
    for (QTextBlock b = doc.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) images += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    EXPECT_EQ(images, 2);
    EXPECT_EQ(doc.copyText(), QStringLiteral("a[微笑]b[大笑] https://x.example"));
    doc.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a[微笑]b[大笑] https://x.example"));
    // The position is looked up in the document because each sticker is one character there: https
    // starts at 5, whereas in the message it starts at 11.
    const int link = int(doc.document()->toPlainText().indexOf(QStringLiteral("https")));
    EXPECT_EQ(doc.linkAt(link + 2), QStringLiteral("https://x.example"));
    EXPECT_EQ(doc.linkAt(0), QString());
}

// Status 1 is the one at which an own message shows its read mark, so the role tests need not set
// it. The model compares fid with the id from setMeId to tell own messages from the peer's.
ChatMessagePtr msg(const QString& fp, quint64 type, const QString& fid, qint64 time, const QString& txt = QString()) {
    auto m = std::make_shared<ChatMessage>();
    m->fp = fp;
    m->msgType = type;
    m->fid = fid;
    m->time = time;
    m->txt = txt;
    m->sendStatus = 1;
    return m;
}

class ListModel : public ::testing::Test {
protected:
    ListModel() {
        chat::registerQmlTypes();
        model.setTimestampFormatter(&formatter);
        // An item is 16 narrower than the view: 414 gives 398 in a later test, and 375 gives the
        // 359 used in input().
        model.setViewWidth(375);
    }
    QVariant role(int row, MessageListModel::Role r) { return model.data(model.index(row), r); }
    // Now is fixed at noon on 2 May 2024, so day2 is headed 今天 and day1 05/01 on whatever day the
    // tests run. The model is given this object's address and members are destroyed in reverse
    // order, so keep it declared before the model.
    ChatTimestampFormatter formatter{[] { return QDateTime(QDate(2024, 5, 2), QTime(12, 0)); }};
    MessageListModel model;
    const qint64 day1 = QDateTime(QDate(2024, 5, 1), QTime(9, 0)).toMSecsSinceEpoch();
    const qint64 day2 = QDateTime(QDate(2024, 5, 2), QTime(9, 0)).toMSecsSinceEpoch();
};

TEST_F(ListModel, OneMeDecidesCellsMarksAndItemsAlsoWhenItArrivesLate) {
    // Offline start: no id yet, then the account's signed-in id.
    model.setMessages({msg(QStringLiteral("a"), 5, QStringLiteral("u1"), day1, QStringLiteral("hi")),
                       msg(QStringLiteral("b"), 14, QStringLiteral("u1"), day1 + 1000)});
    // Without an id nobody's message is own. setMeId has to judge the rows already present again,
    // or sides, marks and media masks would disagree. The media item is asked for anew after the
    // change, so the test holds whether the model alters it or replaces it.
    EXPECT_FALSE(role(0, MessageListModel::OwnRole).toBool());
    EXPECT_FALSE(model.mediaItemAt(1)->appliesMediaViewMaskAsOutgoing());
    model.setMeId(QStringLiteral("u1"));
    EXPECT_TRUE(role(0, MessageListModel::OwnRole).toBool());
    EXPECT_TRUE(role(0, MessageListModel::ReadMarkVisibleRole).toBool());
    EXPECT_TRUE(model.mediaItemAt(1)->appliesMediaViewMaskAsOutgoing());
    EXPECT_GT(model.geometryAt(0).avatar.x(), 300);  // outgoing side
}

TEST_F(ListModel, DateHeadersNameLinesAndRowsByFingerprint) {
    model.setChatType(2);
    model.setMeId(QStringLiteral("me"));
    auto first = msg(QStringLiteral("a"), 5, QStringLiteral("p"), day1, QStringLiteral("one"));
    first->name = QStringLiteral("Ann");
    model.setMessages({first, msg(QStringLiteral("b"), 5, QStringLiteral("me"), day1 + 60000, QStringLiteral("two")),
                       msg(QStringLiteral("c"), 98, QStringLiteral("p"), day2)});
    // A row has a date header when its day differs from that of the row before: b follows a by one
    // minute and has none, c starts the next day.
    EXPECT_EQ(role(0, MessageListModel::DateTextRole).toString(), QStringLiteral("05/01"));
    EXPECT_EQ(role(1, MessageListModel::DateTextRole).toString(), QString());
    EXPECT_EQ(role(2, MessageListModel::DateTextRole).toString(), QStringLiteral("今天"));
    EXPECT_EQ(role(0, MessageListModel::NameTextRole).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(role(1, MessageListModel::NameTextRole).toString(), QString());  // own
    EXPECT_EQ(role(2, MessageListModel::KindRole).toString(), QStringLiteral("notice"));
    EXPECT_EQ(role(0, MessageListModel::ReadMarkSourceRole).toUrl().fileName(), QStringLiteral("message_unread_icon.png"));

    int inserted = 0, changed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    // z is one second older than a and of the same day, so it takes over the day's header.
    // Reporting the insertion is not enough: a, now row 1, must also be reported through
    // dataChanged, or its cell would keep the old header.
    model.insertMessages(0, {msg(QStringLiteral("z"), 5, QStringLiteral("p"), day1 - 1000, QStringLiteral("zero"))});
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(model.rowOf(QStringLiteral("a")), 1);
    EXPECT_EQ(role(1, MessageListModel::DateTextRole).toString(), QString());  // lost its header
    EXPECT_GE(changed, 1);
    model.removeMessage(QStringLiteral("z"));
    EXPECT_EQ(role(0, MessageListModel::DateTextRole).toString(), QStringLiteral("05/01"));
    EXPECT_EQ(model.rowOf(QStringLiteral("c")), 2);
}

TEST_F(ListModel, AMediaItemsChangeIsAChangeOfItsRowOnly) {
    model.setMeId(QStringLiteral("me"));
    auto red = msg(QStringLiteral("r"), 7, QStringLiteral("p"), day1, QStringLiteral("恭喜发财"));
    model.setMessages({msg(QStringLiteral("a"), 5, QStringLiteral("p"), day1, QStringLiteral("x")), red});
    auto* item = qobject_cast<RedPacketMediaItem*>(model.mediaItemAt(1));
    ASSERT_TRUE(item);
    QList<std::pair<int, int>> changed;
    // Connected only after setMessages, so what is recorded comes from setRedPackState alone. A
    // range wider than row 1 would make the view refresh rows that did not change.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { changed.append({a.row(), b.row()}); });
    item->setRedPackState(1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], std::make_pair(1, 1));
    EXPECT_TRUE(item->dimmed());
}

TEST_F(ListModel, PicturesAreFetchedOnlyOverHttpOrHttps) {
    QStringList fetched;
    // The loader must be in place before setMessages, which starts the fetches. It calls done at
    // once, so the first item is complete when setMessages returns and nothing has to be waited
    // for.
    model.setImageLoader([&](const QString& address, auto done) {
        fetched << address;
        done(QImage(20, 10, QImage::Format_RGB32), QUrl());
    });
    auto p1 = msg(QStringLiteral("1"), 6, QStringLiteral("p"), day1);
    p1->media = QStringLiteral("https://img.example/a.png");
    auto p2 = msg(QStringLiteral("2"), 6, QStringLiteral("p"), day1);
    // The refused addresses hold http or https in a folder, a relative path or a file name, not as
    // their scheme. The last one comes in mediaAlbum instead of media, so that field is held to
    // the same rule.
    p2->media = QStringLiteral("file:///etc/https/passwd");
    auto p3 = msg(QStringLiteral("3"), 6, QStringLiteral("p"), day1);
    p3->media = QStringLiteral("../../http/x.png");
    auto v = msg(QStringLiteral("4"), 16, QStringLiteral("p"), day1);
    v->mediaAlbum = QStringLiteral("ftp://img.example/http.png");
    model.setMessages({p1, p2, p3, v});
    EXPECT_EQ(fetched, QStringList{QStringLiteral("https://img.example/a.png")});
    EXPECT_TRUE(model.mediaItemAt(0)->loadComplete());
    EXPECT_FALSE(model.mediaItemAt(1)->loadComplete());
    // Without a picture the cell shows the placeholder.
    EXPECT_EQ(role(1, MessageListModel::MediaComponentRole).toUrl(), ChatMediaItem::placeholderComponent());
}

TEST_F(ListModel, ARecallNoticeReadsNameAndTheLookedUpText) {
    auto recall = msg(QStringLiteral("r"), 98, QStringLiteral("p"), day1);
    recall->name = QStringLiteral("Ann");
    // The message has no txt of its own; the row's text is put together from the sender's name, a
    // space and the looked-up words.
    model.setMessages({recall});
    EXPECT_EQ(role(0, MessageListModel::TextRole).toString(), QStringLiteral("Ann 撤回一条消息"));
}

TEST_F(ListModel, TapsRaiseTheirEventsAndNoticesTakeNone) {
    model.setMeId(QStringLiteral("me"));
    model.setMessages({msg(QStringLiteral("a"), 5, QStringLiteral("p"), day1, QStringLiteral("hello")),
                       msg(QStringLiteral("n"), 8, QStringLiteral("p"), day1, QStringLiteral("notice"))});
    Spy avatar(&model, &MessageListModel::didTapAvatar);
    Spy bubble(&model, &MessageListModel::didTapMessageBubble);
    Spy cell(&model, &MessageListModel::didTapCell);
    Spy longPress(&model, &MessageListModel::didLongPressCell);
    // Taps are given in the cell's coordinates, so the points come from its geometry; x 300 lies
    // past the short bubble. Row 1 is a notice whose tap and long press must be dropped, or one of
    // the counts below would reach 2.
    const MessageCellGeometry g = model.geometryAt(0);
    model.tapAt(0, g.avatar.center().x(), g.avatar.center().y());
    model.tapAt(0, g.bubble.center().x(), g.bubble.center().y());
    model.tapAt(0, 300, g.bubble.center().y());
    model.tapAt(1, 150, 30);
    model.longPressCell(1);
    model.longPressCell(0);
    EXPECT_EQ(avatar.count, 1);
    EXPECT_EQ(bubble.count, 1);
    ASSERT_EQ(cell.count, 1);
    EXPECT_EQ(std::get<1>(cell.last), QPointF(300, g.bubble.center().y()));
    EXPECT_EQ(longPress.count, 1);
    Spy link(&model, &MessageListModel::didTapLink);
    // openLink applies the http or https rule itself, so an address handed to it directly is
    // checked too.
    model.openLink(0, QStringLiteral("javascript:alert(1)"));
    model.openLink(0, QStringLiteral("https://ok.example"));
    EXPECT_EQ(link.count, 1);
}

TEST_F(ListModel, APullPastTheTopAsksOnceUntilTheScreenEndsRefreshing) {
    int asked = 0;
    QObject::connect(&model, &MessageListModel::loadEarlierRequested, [&] { ++asked; });
    // A pull of 20 is too short, one of 80 asks on release. The second 80 and the wheel's 100 fall
    // into the running refresh and add nothing. After endRefreshing a wheel of 60 asks again, so a
    // screen has to call it when its page has arrived.
    model.pulled(20);
    model.released();
    EXPECT_EQ(asked, 0);
    model.pulled(80);
    model.released();
    model.pulled(80);
    model.released();
    model.wheelAtTop(100, true);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(model.refreshing());
    model.endRefreshing();
    model.wheelAtTop(60, true);
    EXPECT_EQ(asked, 2);
    // A width change re-lays the rows out; the same width does nothing.
    int changed = 0;
    QObject::connect(&model, &MessageListModel::configurationChanged, [&] { ++changed; });
    model.setViewWidth(375);
    model.setViewWidth(414);
    EXPECT_EQ(changed, 1);
    EXPECT_DOUBLE_EQ(model.metrics().itemWidth(), 398);
}

TEST(MediaItemBase, FlagPlaceholderEqualityCopyAndMemoryWarning) {
    chat::registerQmlTypes();
    ChatMediaItem item;  // outgoing by default
    EXPECT_TRUE(item.appliesMediaViewMaskAsOutgoing());
    EXPECT_EQ(item.description(), QStringLiteral("<ChatMediaItem: appliesMediaViewMaskAsOutgoing=YES>"));
    item.markPlaceholderBuilt();
    Spy changed(&item, &ChatMediaItem::changed);
    const int generation = item.viewGeneration();
    item.setAppliesMediaViewMaskAsOutgoing(true);  // the same value still drops the placeholder
    EXPECT_FALSE(item.hasCachedPlaceholder());
    EXPECT_EQ(item.viewGeneration(), generation + 1);
    EXPECT_EQ(changed.count, 1);

    RedPacketMediaItem a(1, 0, QStringLiteral("x"), QImage(2, 2, QImage::Format_RGB32), 0, nullptr);
    RedPacketMediaItem b(2, 0, QStringLiteral("y"), QImage(), 0, nullptr);
    // Number, text and picture of a and b differ and do not count, so isEqual cannot tell two
    // packets apart. Nor is it symmetric: the argument must be of the receiver's class or derived
    // from it, so the base item accepts a packet but not the other way round.
    EXPECT_TRUE(a.isEqual(&b));  // same class and flag
    EXPECT_TRUE(item.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&item));
    b.setAppliesMediaViewMaskAsOutgoing(false);
    EXPECT_FALSE(a.isEqual(&b));

    item.setText(QStringLiteral("t"));
    item.setLoadComplete(true);
    // A copy starts out not loaded and without the text, even when the source has both.
    auto copy = item.copy();
    EXPECT_FALSE(copy->loadComplete());
    EXPECT_TRUE(copy->text().isEmpty());
    EXPECT_EQ(item.encode().value(QStringLiteral("appliesMediaViewMaskAsOutgoing")).toBool(), true);

    VideoMediaItem video(FileMeta{}, QImage());
    const int before = video.viewGeneration();
    // The call names no item, yet it has to reach the video that is alive at this moment.
    ChatMediaItem::postMemoryWarning();
    EXPECT_EQ(video.viewGeneration(), before + 1);
}

TEST(RedPacketItem, KindLabelsBlessingAndDimming) {
    chat::registerQmlTypes();
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    struct Case {
        qint64 type;
        const char* label;
    };
    // Only 2 and 4 have labels of their own here; 0, 1, 3 and the unknown 9 fall back to the
    // ordinary one. The two leading spaces belong to the label.
    for (const Case& c : {Case{2, "  拼手气红包"}, Case{4, "  口令红包"}, Case{0, "  普通红包"}, Case{1, "  普通红包"},
                          Case{3, "  普通红包"}, Case{9, "  普通红包"}})
        EXPECT_EQ(RedPacketMediaItem::kindTextForType(c.type), QString::fromUtf8(c.label)) << c.type;
    RedPacketMediaItem fallback(1, 2, QString(), QImage(1, 1, QImage::Format_RGB32), 0,
                                [] { return QStringLiteral("恭喜发财，大吉大利"); });
    EXPECT_EQ(fallback.blessingText(), QStringLiteral("恭喜发财，大吉大利"));
    // A null callback is allowed: with no text either, the blessing is simply empty.
    RedPacketMediaItem none(1, 2, QString(), QImage(), 0, nullptr);
    EXPECT_EQ(none.blessingText(), QString());
    EXPECT_TRUE(none.mediaViewComponent().isEmpty());  // no preview: the placeholder

    RedPacketMediaItem opened(1, 2, QStringLiteral("hi"), QImage(1, 1, QImage::Format_RGB32), 1, nullptr);
    EXPECT_TRUE(opened.dimmed());  // dim from the first display
    const QImage dim = opened.renderView(1);
    opened.setRedPackState(0);
    const QImage full = opened.renderView(1);
    // The panel's pixel: half opacity when dimmed.
    EXPECT_EQ(qAlpha(full.pixel(100, 5)), 255);
    // Half of 255 is 127.5, and the tolerance of 2 leaves room for rounding. The 255 on the
    // undimmed view shows that the panel covers this pixel fully, so the drop comes from dimming.
    EXPECT_NEAR(qAlpha(dim.pixel(100, 5)), 128, 2);
}

TEST(FileItem, IconsByEndingCaseSensitiveAndSizes) {
    chat::registerQmlTypes();
    struct Case {
        const char* name;
        const char* icon;
    };
    // Endings are matched with their case: app.ipa gets IPA, but setup.IPA falls to FILE, as do
    // xlsx and a name without an ending. The icon need not be named like the ending: doc and docx
    // both get world.
    const Case cases[] = {
        {"report.docx", "world"}, {"data.xlsx", "FILE"}, {"setup.IPA", "FILE"}, {"app.ipa", "IPA"},
        {"a.apk", "apk"},         {"b.dmg", "dmg"},      {"c.excel", "excel"},  {"d.exe", "exe"},
        {"e.json", "json"},       {"f.rar", "rar"},      {"g.txt", "txt"},      {"h.world", "world"},
        {"i.doc", "world"},       {"j.xml", "xml"},      {"k.zip", "zip"},      {"noext", "FILE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mlFileMediaItem::iconForFileName(QLatin1String(c.name)), QLatin1String(c.icon)) << c.name;
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    FileMeta meta;
    meta.fileName = QStringLiteral("a.txt");
    // 1023 and 1024 stand on either side of the step from whole bytes to KB with two decimals.
    meta.fileLength = 1023;
    EXPECT_EQ(mlFileMediaItem(meta).fileSizeText(), QStringLiteral("1023字节"));
    meta.fileLength = 1024;
    EXPECT_EQ(mlFileMediaItem(meta).fileSizeText(), QStringLiteral("1.00KB"));
    EXPECT_TRUE(mlFileMediaItem(std::nullopt).mediaViewComponent().isEmpty());
}

TEST(VideoItem, PlayIconSitsCentredLessTheTail) {
    VideoMediaItem video(FileMeta{}, QImage(1280, 720, QImage::Format_RGB32));
    // The bubble is 163 wide, its tail 6 and the icon 40, which gives 58.5. An incoming bubble has
    // its tail on the left, so the icon moves by those 6 to 64.5.
    EXPECT_DOUBLE_EQ(video.playIconX(), (163 - 6 - 40) / 2.0);
    video.setAppliesMediaViewMaskAsOutgoing(false);
    EXPECT_DOUBLE_EQ(video.playIconX(), (163 - 6 - 40) / 2.0 + 6);
}

}  // namespace
