// The chat-record search and detail headless, against the contacts' recording search service:
//  - names: friends (nickname, pinyin key, remark), then groups; Latin case as typed;
//  - sections of 0, 1, 3 and 4 hits: at most three rows, the last without a line, the "more"
//    footer's whole list and type; conversations newest hit first;
//  - a stale search finishing last is dropped;
//  - taps: a name opens its chat, a lone hit the chat at its message, more hits the detail;
//  - the detail: pages as the list reaches its end, a search again, stale pages dropped, rows
//    opening the chat with or without the message;
//  - highlights after an emoji and in another letter case.
#include "MassSendFixture.h"

#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "support/RouteRecorder.h"

namespace test_chat_record_screens {
namespace {

using namespace masssendtest;
using chatextras::ChatRecordDetailVC;
using chatextras::SearchChatRecordVC;

QString titleText(const QVariantList& segments) {
    QString out;
    for (const QVariant& s : segments) out += s.toMap().value(QStringLiteral("text")).toString();
    return out;
}
QStringList hits(const QVariantList& segments) {
    QStringList out;
    for (const QVariant& s : segments)
        if (s.toMap().value(QStringLiteral("hit")).toBool()) out << s.toMap().value(QStringLiteral("text")).toString();
    return out;
}

class ChatRecords : public MassSendTest {
protected:
    ChatRecords() {
        search->addFriend(QStringLiteral("2002"), QStringLiteral("王芳"));
        search->addFriend(QStringLiteral("2003"), QStringLiteral("Lily"), QStringLiteral("同事小王"));
        search->addFriend(QStringLiteral("2004"), QStringLiteral("Wang Lei"));
        search->addGroup(QStringLiteral("g1"), QStringLiteral("项目群"));
        search->addGroup(QStringLiteral("g2"), QStringLiteral("王家亲戚"));
    }
    SearchChatRecordVC* openSearch() {
        showOpener();
        return open<SearchChatRecordVC, Routes::SearchChatRecord>({});
    }
    // Runs the chat-record search asked for `at` (the last one by default) with its hits.
    void answer(QList<ChatRecordInfoPtr> records, int at = -1) {
        ASSERT_FALSE(search->searches.isEmpty());
        const auto done = search->searches.value(at < 0 ? search->searches.size() - 1 : at);
        done(std::move(records));
    }
    static QStringList targets(const QList<ChatRecordInfoPtr>& list) {
        QStringList out;
        for (const ChatRecordInfoPtr& h : list) out << h->targetId;
        return out;
    }
};

TEST_F(ChatRecords, NamesAreFriendsThenGroupsByNamePinyinOrRemark) {
    SearchChatRecordVC* screen = openSearch();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->navigationItem()->barHidden());
    struct Case {
        const char* text;
        QStringList names;  // target ids
    };
    const Case cases[] = {
        {"王", {"2002", "2003", "g2"}},  // 王芳, the remark 同事小王, 王家亲戚
        {"wang", {"2002", "2004", "g2"}},  // pinyin keys, and "Wang Lei" folded into its key
        {"Wang", {"2004"}},                // as typed only
        {"小王", {"2003"}},
        {"Lily", {"2003"}},                // the nickname, though the remark is the title
        {"项目", {"g1"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        screen->clickSubmit(QString::fromUtf8(c.text));
        answer({});
        EXPECT_EQ(targets(screen->contactOrGroups()), c.names);
        EXPECT_EQ(screen->searchText(), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(search->searchedTexts.last(), QString()) << "an empty field searches the history too";
}

TEST_F(ChatRecords, SectionsShowAtMostThreeRowsAndTheirFooterOpensTheWholeList) {
    testsupport::RouteRecorder<Routes::SearchContactMore> more;
    SearchChatRecordVC* screen = openSearch();
    struct Case {
        int records;
        int rows;
        bool footer;
    };
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {3, 3, false}, {4, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        QList<ChatRecordInfoPtr> records;
        // Oldest hit first, as the service may give them: the screen lists the newest first.
        for (int i = 0; i < c.records; ++i)
            records << recordHit(QStringLiteral("30%1").arg(i), i % 2 == 1, i + 1, 1000.0 + i, QStringLiteral("会议"));
        screen->clickSubmit(QStringLiteral("会议"));
        answer(records);
        EXPECT_EQ(screen->recordCount(), c.records);
        ASSERT_EQ(screen->recordRows()->count(), c.rows);
        for (int r = 0; r < c.rows; ++r)
            EXPECT_EQ(screen->recordRows()->at(r).lastInSection, r == c.records - 1) << r;
        if (c.records > 0) {
            EXPECT_EQ(screen->chatRecords().first()->targetId, QStringLiteral("30%1").arg(c.records - 1));
        }
        if (c.footer) {
            screen->moreRecords();
            ASSERT_EQ(more.count<Routes::SearchContactMore>(), 1u);
            EXPECT_EQ(more.last<Routes::SearchContactMore>().dataList.size(), 4);
            EXPECT_EQ(more.last<Routes::SearchContactMore>().type, 1);
            EXPECT_EQ(more.last<Routes::SearchContactMore>().searchText, QStringLiteral("会议"));
        }
    }
    // The content line: a lone hit's text highlighted, else the count.
    screen->clickSubmit(QStringLiteral("会议"));
    answer({recordHit(QStringLiteral("2002"), false, 1, 5.0, QStringLiteral("😀会议，会议")),
            recordHit(QStringLiteral("g1"), true, 5, 4.0)});
    EXPECT_EQ(titleText(screen->recordRows()->at(0).content), QStringLiteral("😀会议，会议"));
    EXPECT_EQ(hits(screen->recordRows()->at(0).content), (QStringList{"会议", "会议"})) << "after an emoji too";
    EXPECT_EQ(titleText(screen->recordRows()->at(1).content), QStringLiteral(" 5条相关的记录"));
    EXPECT_EQ(titleText(screen->recordRows()->at(0).title), QStringLiteral("王芳"));
    EXPECT_EQ(titleText(screen->recordRows()->at(1).title), QStringLiteral("项目群"));
    EXPECT_TRUE(hits(screen->recordRows()->at(1).title).isEmpty()) << "conversation titles are not highlighted";

    // Names: the title highlighted.
    screen->clickSubmit(QStringLiteral("王"));
    answer({});
    EXPECT_EQ(screen->contactRows()->count(), 3);
    EXPECT_EQ(hits(screen->contactRows()->at(0).title), QStringList{"王"});
}

TEST_F(ChatRecords, AnOlderSearchFinishingLastIsDropped) {
    SearchChatRecordVC* screen = openSearch();
    screen->clickSubmit(QStringLiteral("项"));
    screen->clickSubmit(QStringLiteral("项目"));
    ASSERT_EQ(search->searches.size(), 2);
    answer({recordHit(QStringLiteral("g1"), true, 2, 9.0)}, 1);
    answer({recordHit(QStringLiteral("2002"), false, 7, 9.0), recordHit(QStringLiteral("g1"), true, 9, 8.0)}, 0);
    EXPECT_EQ(targets(screen->chatRecords()), QStringList{"g1"});
    EXPECT_EQ(screen->chatRecords().first()->hitCount(), 2);
    EXPECT_EQ(screen->searchText(), QStringLiteral("项目"));
    EXPECT_EQ(targets(screen->contactOrGroups()), QStringList{"g1"});
}

TEST_F(ChatRecords, TapsOpenTheChatTheMessageOrTheDetail) {
    testsupport::RouteRecorder<Routes::Chat, Routes::GroupChat, Routes::ChatRecordDetail> opened;
    SearchChatRecordVC* screen = openSearch();
    screen->clickSubmit(QStringLiteral("王"));
    answer({recordHit(QStringLiteral("2002"), false, 1, 9.0, QStringLiteral("王老师好")),
            recordHit(QStringLiteral("g2"), true, 3, 8.0), recordHit(QStringLiteral("4040"), false, 1, 7.0, QStringLiteral("王"))});
    screen->selectContact(2);  // 王家亲戚
    ASSERT_EQ(opened.count<Routes::GroupChat>(), 1u);
    EXPECT_EQ(opened.last<Routes::GroupChat>().gid, QStringLiteral("g2"));
    EXPECT_EQ(opened.last<Routes::GroupChat>().seletedFp, QString());
    screen->selectContact(0);
    ASSERT_EQ(opened.count<Routes::Chat>(), 1u);
    EXPECT_EQ(opened.last<Routes::Chat>().ree->user_uid, QStringLiteral("2002"));

    screen->selectRecord(0);
    ASSERT_EQ(opened.count<Routes::Chat>(), 2u);
    EXPECT_EQ(opened.last<Routes::Chat>().seletedFp, QStringLiteral("fp-2002"));
    screen->selectRecord(1);
    ASSERT_EQ(opened.count<Routes::ChatRecordDetail>(), 1u);
    EXPECT_EQ(opened.last<Routes::ChatRecordDetail>().chatRecordInfo->targetId, QStringLiteral("g2"));
    EXPECT_EQ(opened.last<Routes::ChatRecordDetail>().searchText, QStringLiteral("王"));
    // A peer who is not a friend still gets a chat with their id.
    screen->selectRecord(2);
    ASSERT_EQ(opened.count<Routes::Chat>(), 3u);
    EXPECT_EQ(opened.last<Routes::Chat>().ree->user_uid, QStringLiteral("4040"));
    EXPECT_EQ(opened.last<Routes::Chat>().ree->gId, QStringLiteral("1001_4040"));
}

// ---- the detail ----

class RecordDetail : public ChatRecords {
protected:
    ChatRecordDetailVC* openDetail(const ChatRecordInfoPtr& hit, const QString& text) {
        showOpener();
        return open<ChatRecordDetailVC, Routes::ChatRecordDetail>({hit, text});
    }
    static ChatMessageList page(const QString& gId, int from, int count, const QString& txt) {
        ChatMessageList out;
        for (int i = from; i < from + count; ++i)
            out << textMessage(QStringLiteral("m%1").arg(i), gId, txt, 1'600'000'000'000 + i);
        return out;
    }
};

TEST_F(RecordDetail, PagesComeAsTheListReachesItsEndAndOnlyTheLatestSearchFillsIt) {
    const ChatRecordInfoPtr hit = recordHit(QStringLiteral("g1"), true, 25, 9.0);
    ChatRecordDetailVC* screen = openDetail(hit, QStringLiteral("plan"));
    ASSERT_TRUE(screen);
    ASSERT_EQ(search->pages.size(), 1);
    EXPECT_EQ(search->pages[0].gId, QStringLiteral("g1"));
    EXPECT_EQ(search->pages[0].text, QStringLiteral("plan"));
    ChatMsgHistoryTable::SearchCursor next{1'600'000'000'019, 77};
    search->pages[0].done(page(QStringLiteral("g1"), 0, 20, QStringLiteral("Plan B, plan A")), next);
    EXPECT_EQ(screen->messageRows()->count(), 20);
    EXPECT_EQ(screen->conversationRow()->count(), 1);
    EXPECT_EQ(titleText(screen->conversationRow()->at(0).title), QStringLiteral("项目群"));
    EXPECT_EQ(screen->messageRows()->at(0).title, QStringLiteral("项目群"));
    EXPECT_EQ(hits(screen->messageRows()->at(0).content), QStringList{"plan"}) << "case-sensitive";
    EXPECT_EQ(screen->messageRows()->at(0).time, QStringLiteral("20-9-13"));

    screen->loadMore();
    screen->loadMore();  // one page at a time
    ASSERT_EQ(search->pages.size(), 2);
    EXPECT_EQ(search->pages[1].after.rowId, 77);
    search->pages[1].done(page(QStringLiteral("g1"), 20, 5, QStringLiteral("plan")), {});
    EXPECT_EQ(screen->messageRows()->count(), 25);
    screen->loadMore();
    EXPECT_EQ(search->pages.size(), 2) << "a short page was the last";

    // Searching again while an older page is on its way: that page is dropped.
    screen->clickSubmit(QStringLiteral("会"));
    EXPECT_EQ(screen->messageRows()->count(), 0);
    ASSERT_EQ(search->pages.size(), 3);
    EXPECT_EQ(search->pages[2].after.rowId, std::numeric_limits<qint64>::min());
    screen->clickSubmit(QStringLiteral("会议"));
    search->pages[3].done(page(QStringLiteral("g1"), 0, 2, QStringLiteral("开会议")), {});
    search->pages[2].done(page(QStringLiteral("g1"), 0, 20, QStringLiteral("会")), {});
    EXPECT_EQ(screen->messageRows()->count(), 2);
    EXPECT_EQ(screen->searchText(), QStringLiteral("会议"));
}

TEST_F(RecordDetail, HitsHeldInFullShowWithoutAQueryAndRowsOpenTheChat) {
    testsupport::RouteRecorder<Routes::Chat, Routes::GroupChat> opened;
    auto hit = recordHit(QStringLiteral("2003"), false, 0, 9.0);
    hit->messages = page(hit->gId, 0, 3, QStringLiteral("find me"));
    ChatRecordDetailVC* screen = openDetail(hit, QStringLiteral("find"));
    EXPECT_TRUE(search->pages.isEmpty());
    ASSERT_EQ(screen->messageRows()->count(), 3);
    // A one-to-one conversation shows the friend's nickname, not the remark.
    EXPECT_EQ(screen->messageRows()->at(0).title, QStringLiteral("Lily"));
    screen->selectMessage(1);
    ASSERT_EQ(opened.count<Routes::Chat>(), 1u);
    EXPECT_EQ(opened.last<Routes::Chat>().seletedFp, QStringLiteral("m1"));
    EXPECT_EQ(opened.last<Routes::Chat>().ree->user_uid, QStringLiteral("2003"));
    screen->selectConversation();
    ASSERT_EQ(opened.count<Routes::Chat>(), 2u);
    EXPECT_EQ(opened.last<Routes::Chat>().seletedFp, QString());
}

}  // namespace
}  // namespace test_chat_record_screens
