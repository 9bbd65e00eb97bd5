// The texts and marks of the conversation rows, worked out from the published conversations.

#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"
#include "shell/app/AppWindow.h"
#include "shell/tabs/ConversationRowModel.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

namespace {

// Checks how a conversation record turns into what its row shows, with no server involved. The
// fixture pins the language and the clock, builds a record with dto() and a context with
// context(), and the table tests hand both to the static rowFor and compare the fields of the
// returned row. A further test holds records in a model instance to check order, role names and
// the refresh on a new context. The last two tests work without the fixture: one lists the swipe
// actions for each type, the other loads the row's QML item and measures its edges.
const QDateTime kNow(QDate(2026, 6, 15), QTime(12, 0), Qt::LocalTime);

class ConversationRows : public ::testing::Test {
protected:
    // The expected texts are Chinese and the times relative to kNow, so both are pinned before
    // each test and the results do not depend on the machine.
    ConversationRows() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        TimeTool::setNowProvider([] { return kNow; });
    }
    // The clock override is set through a static function and would outlive the fixture, so an
    // empty provider takes it away again.
    ~ConversationRows() override { TimeTool::setNowProvider({}); }

    // Builds a record with the fields the cases vary as parameters and the rest fixed. Its tid,
    // 200, differs from the context's own user id, 100.
    static MessageDto dto(qint32 type, const QString& msg, qint64 num = 0) {
        MessageDto d;
        d.type = type;
        d.gId = QStringLiteral("g1");
        d.tid = QStringLiteral("200");
        d.name = QStringLiteral("name");
        d.msg = msg;
        d.num = num;
        // 3600 * 1000 milliseconds is one hour, so the record dates from 11:00 on the pinned day.
        d.time = kNow.toMSecsSinceEpoch() - 3600 * 1000;
        return d;
    }
    // The mute function ignores the record it is asked about and returns the flag for all of them.
    // What differs between rows then comes from their type alone. The flag is captured by value
    // because the function is called after this helper has returned.
    static ConversationRowContext context(bool muted = false) {
        ConversationRowContext c;
        c.myUserId = QStringLiteral("100");
        c.isMuted = [muted](const MessageDto&) { return muted; };
        return c;
    }
};

// Covers which text wins on the last-message line. For type 2 with unread messages a mention comes
// first, then the draft, then the message. Type 0 knows the draft but no mentions, and type 3
// shows its message even when a draft is set.
TEST_F(ConversationRows, LastMessageLine) {
    struct Case {
        const char* what;
        MessageDto d;
        QString prefix;
        QString text;
    };
    // Takes the record by value and returns the changed copy, so a case states only what differs
    // from dto().
    auto with = [](MessageDto d, auto change) { change(d); return d; };
    // The remind field is a comma-separated list compared entry by entry. With own id 100,
    // "300,100" matches, while "1000,10" does not, although the digits 100 occur in it. An entry
    // of -1 wins over the own id even when it comes second, as in "100,-1". With num 0 no mention
    // shows.
    const std::vector<Case> cases = {
        {"plain text", dto(0, "hi"), "", "hi"},
        {"recall notice", with(dto(2, "张三 recalled"), [](MessageDto& d) { d.msgType = 98; }), "", "撤回一条消息"},
        {"empty recall notice stays empty", with(dto(2, ""), [](MessageDto& d) { d.msgType = 98; }), "", ""},
        {"chat draft", with(dto(0, "hi"), [](MessageDto& d) { d.edit = "later"; }), "[草稿]", "later"},
        {"chat never shows mentions", with(dto(0, "hi", 3), [](MessageDto& d) { d.remind = "-1,100"; }), "", "hi"},
        {"group draft without mention", with(dto(2, "a: hi", 2), [](MessageDto& d) { d.edit = "x"; d.remind = "300"; }),
         "[草稿]", "x"},
        {"mention of me beats the draft", with(dto(2, "a: hi", 2), [](MessageDto& d) { d.edit = "x"; d.remind = "300,100"; }),
         "[有人@我]", "a: hi"},
        {"mention of everyone with my id", with(dto(2, "a: hi", 1), [](MessageDto& d) { d.remind = "100,-1"; }),
         "[@所有人]", "a: hi"},
        {"mention hidden once read", with(dto(2, "a: hi", 0), [](MessageDto& d) { d.remind = "100"; }), "", "a: hi"},
        {"mention with recall text", with(dto(2, "a recalled", 1), [](MessageDto& d) { d.msgType = 98; d.remind = "-1"; }),
         "[@所有人]", "撤回一条消息"},
        {"my id must match a whole mark", with(dto(2, "hi", 1), [](MessageDto& d) { d.remind = "1000,10"; }), "", "hi"},
        {"friend request ignores draft", with(dto(3, "req"), [](MessageDto& d) { d.edit = "x"; }), "", "req"},
    };
    for (const auto& c : cases) {
        const ConversationRow row = ConversationRowModel::rowFor(c.d, context());
        EXPECT_EQ(row.messagePrefix, c.prefix) << c.what;
        EXPECT_EQ(row.messageText, c.text) << c.what;
    }
}

// The preview is the first line that has words in it, cut at kPreviewLimit UTF-16 units with an
// ellipsis added after a cut. A carriage return before the line feed must not stay on the end.
TEST_F(ConversationRows, ThePreviewIsTheFirstLineAndNoLongerThanARowHolds) {
    const QString word(1 << 20, QLatin1Char('x'));  // one word of 1 MiB
    // The emoji takes two UTF-16 units and starts at the last place inside the limit, so a plain
    // cut would keep only its first half. The expected preview drops the whole pair: kPreviewLimit
    // - 1 letters, then the ellipsis.
    const QString surrogate = QString(ConversationRowModel::kPreviewLimit - 1, QLatin1Char('a')) + QString::fromUtf8("😀b");
    struct Case {
        QString msg;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("first\nsecond"), QStringLiteral("first")},
        {QStringLiteral("windows\r\nline"), QStringLiteral("windows")},
        {QStringLiteral("no break"), QStringLiteral("no break")},
        // Blank lines before the text: its first line with words.
        {QStringLiteral("\n\r\n  \nafter blank lines\nmore"), QStringLiteral("after blank lines")},
        {QStringLiteral("\u2028一段以换行开头的消息"), QStringLiteral("一段以换行开头的消息")},
        {word, QString(ConversationRowModel::kPreviewLimit, QLatin1Char('x')) + QChar(0x2026)},
        {surrogate, QString(ConversationRowModel::kPreviewLimit - 1, QLatin1Char('a')) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConversationRowModel::rowFor(dto(0, c.msg), context()).messageText, c.shown) << c.msg.left(40).toStdString();
        // The same text goes through the draft field as well. The message itself is just "m", so a
        // match proves that the draft was shortened by the same rules.
        MessageDto draft = dto(0, QStringLiteral("m"));
        draft.edit = c.msg;
        EXPECT_EQ(ConversationRowModel::rowFor(draft, context()).messageText, c.shown);
    }
}

// The badge depends on the unread number alone, while colour and mute icon also depend on the
// type.
TEST_F(ConversationRows, BadgeMuteAndAvatar) {
    struct Case {
        qint32 type;
        qint64 num;
        bool mutedRecord;
        bool badge;
        QString badgeText;
        QString colour;
        bool muteIcon;
        QString avatar;
    };
    // A count of 150 is written out in full, and -1 counts as none: no badge, text "0". Being
    // muted changes the colour and shows the icon for types 0 and 2 only; a muted type 3 with one
    // unread message keeps the plain "badge" colour and has no icon.
    const std::vector<Case> cases = {
        {0, 0, false, false, "0", "badge", false, "default_avatar"},
        {0, 150, false, true, "150", "badge", false, "default_avatar"},
        {0, 2, true, true, "2", "badgeMutedChat", true, "default_avatar"},
        {2, 5, true, true, "5", "badgeMutedGroup", true, "msg_group_default"},
        {2, -1, false, false, "0", "badge", false, "msg_group_default"},
        {3, 1, true, true, "1", "badge", false, "main_alarms_sns_addfriendrequest_message_icon"},
        {4, 0, true, false, "0", "badge", false, "main_alarms_sns_addfriendreject2r_message_icon"},
        {6, 0, false, false, "0", "badge", false, "main_alarms_sns_undefine_icon"},
        {7, 0, false, false, "0", "badge", false, "main_alarms_sns_undefine_icon"},
        {8, 0, false, false, "0", "badge", false, "default_avatar"},
    };
    for (const auto& c : cases) {
        const ConversationRow row = ConversationRowModel::rowFor(dto(c.type, "m", c.num), context(c.mutedRecord));
        const QString where = QStringLiteral("type %1 num %2").arg(c.type).arg(c.num);
        EXPECT_EQ(row.badgeVisible, c.badge) << where.toStdString();
        EXPECT_EQ(row.badgeText, c.badgeText) << where.toStdString();
        EXPECT_EQ(row.badgeColor, c.colour) << where.toStdString();
        EXPECT_EQ(row.muted, c.muteIcon) << where.toStdString();
        EXPECT_EQ(row.avatarImage, c.avatar) << where.toStdString();
    }
}

// The older the message, the coarser its time: 30 seconds ago reads as just now, 10:00 on the same
// day as a clock time, 4 March of the same year as "3-4" and of the year before as "25-3-4",
// without leading zeros.
TEST_F(ConversationRows, TitleAndTime) {
    struct Case {
        QDateTime at;
        QString text;
    };
    const std::vector<Case> cases = {
        {kNow.addSecs(-30), "刚刚"},
        {kNow.addSecs(-2 * 3600), "10:00"},
        {QDateTime(QDate(2026, 3, 4), QTime(9, 5), Qt::LocalTime), "3-4"},
        {QDateTime(QDate(2025, 3, 4), QTime(9, 5), Qt::LocalTime), "25-3-4"},
    };
    for (const auto& c : cases) {
        MessageDto d = dto(0, "m");
        d.time = c.at.toMSecsSinceEpoch();
        EXPECT_EQ(ConversationRowModel::rowFor(d, context()).timeText, c.text) << c.at.toString().toStdString();
    }
    MessageDto d = dto(0, "m");
    d.name = QStringLiteral("two\nlines\n");
    d.isTop = true;
    // The context is left empty here, with no user id and no mute function filled in, and a row
    // must still come out.
    const ConversationRow row = ConversationRowModel::rowFor(d, {});
    // Line breaks are removed and not replaced by a space, so "two\nlines\n" becomes "twolines".
    EXPECT_EQ(row.title, QStringLiteral("twolines"));
    EXPECT_TRUE(row.pinned);
    EXPECT_FALSE(row.strangerFlagVisible);
}

// Reads the model the way a QML delegate does, by role name, so a renamed role fails here even if
// the C++ enum still compiles.
TEST_F(ConversationRows, ModelKeepsPublishedOrderAndRoles) {
    ConversationRowModel model;
    model.setContext(context());
    MessageDto older = dto(0, "old");
    older.gId = QStringLiteral("a");
    MessageDto pinned = dto(2, "top", 4);
    pinned.gId = QStringLiteral("b");
    pinned.isTop = true;
    model.setSessions({older, pinned});  // shown as published, not re-sorted
    ASSERT_EQ(model.rowCount(), 2);
    const QHash<int, QByteArray> roles = model.roleNames();
    // Looks the role number up backwards from its name, then asks for that row's data.
    auto value = [&](int row, const char* role) { return model.data(model.index(row), roles.key(role)); };
    EXPECT_EQ(value(0, "conversationId").toString(), QStringLiteral("a"));
    EXPECT_EQ(value(1, "badgeText").toString(), QStringLiteral("4"));
    EXPECT_TRUE(value(1, "pinned").toBool());
    EXPECT_EQ(value(1, "conversationType").toInt(), 2);
    // Only rows 0 and 1 exist. A row past the end must give an invalid value and not read beyond
    // the list.
    EXPECT_FALSE(model.data(model.index(5), roles.key("title")).isValid());

    model.setContext(context(true));  // rows follow a changed mute state
    EXPECT_TRUE(value(1, "muted").toBool());
    model.setSessions({});
    EXPECT_EQ(model.count(), 0);
}

}  // namespace

namespace {

// Types 0, 1 and 2 offer delete, mute and pin, with mark-as-read added only while there are unread
// messages; the other types tested offer delete alone, even when pinned or unread. The mute and
// pin titles name the change to be made, so a muted, pinned chat offers to undo both. The lists
// are compared in order.
TEST(ConversationSwipeActions, PerTypeUnreadMuteAndPin) {
    MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
    struct Case {
        qint32 type;
        qint64 num;
        bool top;
        bool muted;
        QStringList titles;
    };
    const std::vector<Case> cases = {
        {0, 3, false, false, {"删除", "设为已读", "消息静默", "置顶"}},
        {0, 0, true, true, {"删除", "取消静默", "取消置顶"}},
        {1, 1, false, false, {"删除", "设为已读", "消息静默", "置顶"}},
        {2, 0, false, true, {"删除", "取消静默", "置顶"}},
        {3, 5, false, false, {"删除"}},
        {7, 0, true, false, {"删除"}},
        {8, 1, false, false, {"删除"}},
    };
    for (const auto& c : cases) {
        MessageDto d;
        d.type = c.type;
        d.num = c.num;
        d.isTop = c.top;
        QStringList titles;
        for (const auto& a : ConversationRowModel::swipeActionsFor(d, c.muted)) titles << a.title;
        EXPECT_EQ(titles, c.titles) << "type " << c.type << " num " << c.num;
    }
}

}  // namespace

namespace {

// The row's layout: the stranger flag takes no space when hidden, and the title and the
// last-message line end 60 points before the right edge.
TEST(ConversationRowView, StrangerFlagAndTextEdges) {
    MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
    // Five characters repeated 20 times make 100, far more than a row 375 wide can hold, so the
    // right edges measured below come from the layout and not from the length of the text.
    const QString longText = QString(QStringLiteral("很长的标题")).repeated(20);
    struct Case {
        bool flag;
        qreal flagWidth;
        qreal titleX;
    };
    // Without the flag the title starts where the flag would, at 83. With it, the flag ends at 83
    // + 16 = 99 and the title starts at 102, which leaves a gap of 3.
    for (const Case& c : {Case{false, 0, 83}, Case{true, 16, 102}}) {
        testsupport::QmlHarness harness;
        shell::setupEngine(harness.engine());
        QQuickItem* row = harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("ConversationRow"),
                                                                          QStringLiteral("IMClient.Shell")),
                                       {{"width", 375},
                                        {"title", longText},
                                        {"messageText", longText},
                                        {"timeText", "10:00"},
                                        {"strangerFlagVisible", c.flag}});
        ASSERT_TRUE(row);
        harness.settle();
        QQuickItem* flag = harness.find(QStringLiteral("rowStrangerFlag"));
        QQuickItem* title = harness.find(QStringLiteral("rowTitle"));
        QQuickItem* line = harness.find(QStringLiteral("rowMessageLine"));
        // The checks below read through all three pointers, so a missing item has to end the test
        // here.
        ASSERT_TRUE(flag && title && line);
        // A hidden flag keeps its place and height; only its width drops to 0.
        EXPECT_EQ(flag->x(), 83) << c.flag;
        EXPECT_EQ(flag->width(), c.flagWidth) << c.flag;
        EXPECT_EQ(flag->height(), 16) << c.flag;
        EXPECT_EQ(flag->isVisible(), c.flag);
        if (c.flag) {
            EXPECT_EQ(flag->childItems().value(0)->property("text").toString(), QStringLiteral("陌"));
        }
        EXPECT_EQ(title->x(), c.titleX) << c.flag;
        // The right edge is fixed at 315, so the flag takes its space from the title: 315 - 83 =
        // 232 wide without it, 315 - 102 = 213 with it.
        EXPECT_EQ(title->x() + title->width(), 375 - 60) << c.flag;
        // The message line starts at 83 in both cases, so the flag moves only the title.
        EXPECT_EQ(line->x(), 83) << c.flag;
        EXPECT_EQ(line->x() + line->width(), 375 - 60) << c.flag;
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

}  // namespace
