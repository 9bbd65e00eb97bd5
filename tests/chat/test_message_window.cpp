// The chat screen's window over the loaded messages, driven by the engine's changes: each change
// lands in the row it concerns or only moves the window's start, the rows always equal the
// loaded messages from the start on (less the hidden ones), and the window is built from scratch
// only while it has no row. Long texts: the bubble lays out the beginning, measured off the main
// thread.
#include "ChatScreenFixture.h"
#include "chat/list/MessageListModel.h"
#include "chat/list/MessageWindow.h"
#include "support/Wait.h"

using namespace testsupport;
using chat::MessageListModel;
using chat::MessageWindow;

namespace {

using Change = ListChange<ChatMessagePtr>;

Change inserted(int at, const ChatMessagePtr& m) { return {Change::Inserted, m->fp, -1, at, m}; }
Change removed(int from, const ChatMessagePtr& m) { return {Change::Removed, m->fp, from, -1, m}; }
Change updated(int at, const ChatMessagePtr& m) { return {Change::Updated, m->fp, -1, at, m}; }

class MessageWindowTest : public ::testing::Test {
protected:
    MessageWindowTest() { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }
    QStringList rows() const { return fps(model.window().shown()); }
    // What the rows must be: the loaded messages from the start on, less the hidden ones.
    QStringList expected(const QSet<QString>& hidden = {}) const {
        QStringList out;
        const ChatMessageList& all = model.window().loaded();
        for (int i = model.window().start(); i < all.size(); ++i)
            if (!hidden.contains(all[i]->fp) && !(hidesRecalled && all[i]->revoked)) out << all[i]->fp;
        return out;
    }
    MessageListModel model;
    bool hidesRecalled = false;
};

TEST_F(MessageWindowTest, ChangesLandInTheirRowsOrOnlyMoveTheStart) {
    model.window().setLoaded(conversation(30));
    EXPECT_TRUE(rows().isEmpty());  // no window before it is built
    model.window().build(20);
    ASSERT_EQ(rows(), fpRange(11, 30));
    ASSERT_EQ(model.window().rebuilds(), 1);

    auto m31 = chatMessage(31);
    auto early = chatMessage(100);
    early->fp = QStringLiteral("early");
    auto m20 = chatMessage(20);
    m20->txt = QStringLiteral("edited");
    auto m5 = model.window().loaded().at(4);
    struct Step {
        const char* what;
        MessageWindow::Changes changes;
        QStringList arrived;  // what came into the window or changed in it
    };
    const Step steps[] = {
        {"a new message at the end", {inserted(30, m31)}, {"m31"}},
        {"an older one before the window's first", {inserted(10, early)}, {}},
        {"one in the middle of the window", {inserted(15, chatMessage(200))}, {"m200"}},
        {"a loaded message above the window goes", {removed(4, m5)}, {}},
        {"a row changes in place", {updated(19, m20)}, {"m20"}},
        {"a row goes", {removed(20, m20)}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(fps(model.window().apply(s.changes)), s.arrived);
        EXPECT_EQ(rows(), expected());
    }
    EXPECT_EQ(rows().first(), QStringLiteral("m11"));  // the window kept its first row
    EXPECT_EQ(model.window().rebuilds(), 1);
}

TEST_F(MessageWindowTest, PagingTrimmingHidingAndRecalledMessages) {
    hidesRecalled = true;
    model.window().setHidesRecalled(true);
    ChatMessageList all = conversation(50);
    all[35]->revoked = true;
    model.window().setLoaded(all);
    model.window().build(20);
    EXPECT_EQ(rows(), expected());
    EXPECT_EQ(rows().size(), 19);  // m36 is recalled

    EXPECT_EQ(model.window().extendFront(20), 20);
    EXPECT_EQ(model.window().start(), 10);
    EXPECT_EQ(rows(), expected());
    EXPECT_EQ(model.window().extendFront(20), 10);
    EXPECT_EQ(model.window().extendFront(20), 0);  // everything loaded is shown

    EXPECT_EQ(model.window().trimFront(20), 29);
    EXPECT_EQ(rows().size(), 20);
    EXPECT_EQ(rows(), expected());

    // A recall changes its message in place: the row leaves; a message no longer recalled comes back.
    auto recalled = std::make_shared<ChatMessage>(*all[45]);
    recalled->revoked = true;
    model.window().apply({updated(45, recalled)});
    EXPECT_FALSE(rows().contains(QStringLiteral("m46")));
    auto back = std::make_shared<ChatMessage>(*recalled);
    back->revoked = false;
    model.window().apply({updated(45, back)});
    EXPECT_EQ(rows(), expected());

    // The edit menu's delete: the row only.
    const int row = model.rowOf(QStringLiteral("m40"));
    model.window().hideRow(row);
    EXPECT_EQ(rows(), expected({QStringLiteral("m40")}));
    EXPECT_EQ(model.window().loaded().size(), 50);
    EXPECT_EQ(model.window().rebuilds(), 1);
}

TEST_F(MessageWindowTest, AWholeListIsTakenInAsItsChanges) {
    model.window().setLoaded(conversation(25));
    model.window().build(20);
    const ChatMessagePtr firstRow = model.messageAt(0);
    // A history answer: an older page in front and one new message.
    ChatMessageList older = conversation(25);
    for (const auto& m : older) m->fp = QStringLiteral("old-") + m->fp;
    ChatMessageList answer = older + model.window().loaded();
    answer.append(chatMessage(26));
    model.window().setLoaded(answer);
    EXPECT_EQ(model.window().loaded().size(), 51);
    EXPECT_EQ(model.messageAt(0), firstRow);
    EXPECT_EQ(rows(), expected());
    EXPECT_EQ(rows().last(), QStringLiteral("m26"));
    EXPECT_EQ(model.window().rebuilds(), 1);
}

TEST_F(MessageWindowTest, ALongTextShowsItsBeginningAndIsMeasuredOffTheMainThread) {
    auto word = chatMessage(1);
    word->txt = QString(1 << 20, QLatin1Char('w'));
    auto shortOne = chatMessage(2);
    model.window().setLoaded({word, shortOne});
    model.window().build(20);
    const QString shown = model.data(model.index(0), MessageListModel::TextRole).toString();
    EXPECT_EQ(shown, QString(MessageListModel::kBubbleTextLimit, QLatin1Char('w')) + QChar(0x2026));
    EXPECT_EQ(model.messageAt(0)->txt.size(), 1 << 20);  // the whole stays for copying
    EXPECT_EQ(model.pendingMeasures(), 1);  // the short one was measured in place
    const double estimate = model.rowHeight(0);
    EXPECT_GT(estimate, 0);
    ASSERT_TRUE(waitUntil([&] { return model.pendingMeasures() == 0; }, 20000));
    EXPECT_GT(model.rowHeight(0), 100);  // a bubble of many lines
    // The bounded text, measured as shown.
    chat::DocumentTextMeasurer measurer;
    const chat::ChatLayoutMetrics& layout = model.metrics();
    const double textWidth = layout.itemWidth() - 36 - layout.messageBubbleLeftRightMargin - 34;
    const QSizeF direct = measurer.measure(shown + QStringLiteral("99:9"), layout.messageBubbleFont, textWidth, false);
    EXPECT_NEAR(model.bubbleSizeAt(0).height(), std::ceil(direct.height()) + 16, 1.0);

    // Text shorter than the limit is shown whole; a cut never splits a surrogate pair.
    const QString pair = QString(MessageListModel::kBubbleTextLimit - 1, QLatin1Char('a')) + QString::fromUtf8("😀");
    EXPECT_EQ(MessageListModel::bubbleText(QStringLiteral("short")), QStringLiteral("short"));
    EXPECT_EQ(MessageListModel::bubbleText(pair + QStringLiteral("tail")),
              QString(MessageListModel::kBubbleTextLimit - 1, QLatin1Char('a')) + QChar(0x2026));
}

}  // namespace
