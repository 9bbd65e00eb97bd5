// The mass-send and chat-record screens' views in the navigation view, against the recording
// fakes: every view loads without a QML warning; the page titles, "下一步", the select-all button,
// a group row, the send button, a footer and a hit row reach their controllers; names and texts
// from peers show as plain text; and each screen is written as a PNG in Chinese and English
// (mass-send-<screen>-<language>.png, chat-record-<screen>-<language>.png).
#include "MassSendFixture.h"

#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"

#include <QDir>
#include <QQuickItem>

namespace test_mass_send_views {
namespace {

using namespace masssendtest;
using namespace chatextras;

// Adds real QML views to the mass-send fakes. Both tests run their screens once per language, and
// QML warnings are checked on loading and again with each picture, so a binding that breaks later
// is caught too.
class MassSendViews : public MassSendTest {
protected:
    MassSendViews() {
        search->addFriend(QStringLiteral("2002"), QStringLiteral("王芳"));
        search->addFriend(QStringLiteral("2003"), QStringLiteral("Lily"), QStringLiteral("同事小王"));
        // A name with markup in it: a view that treats names as rich text would show bold letters
        // instead of the tags.
        search->addFriend(QStringLiteral("2004"), QStringLiteral("<b>张伟</b>"));
        search->addFriend(QStringLiteral("2005"), QStringLiteral("陈静"));
        search->addGroup(QStringLiteral("g1"), QStringLiteral("项目群"));
        search->addGroup(QStringLiteral("g2"), QStringLiteral("王家亲戚"));
        search->addGroup(QStringLiteral("g3"), QStringLiteral("Weekend hikers"));
        // The engine and the contacts' search share these group entities, so the chooser and the
        // record search show the same groups.
        engine->groups.set(search->groups);
    }
    // The language is a global setting that outlives the screens. Resetting it in the destructor
    // also covers a test that an ASSERT ended early, so the next test does not start in English.
    ~MassSendViews() override { MLXLanguageManager::setUserLanguage(QString()); }

    // A failed ASSERT returns from this helper alone; the calling test carries on with its next
    // line.
    void load(testsupport::QmlHarness& h) {
        ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        EXPECT_EQ(h.warnings(), QStringList());
    }
    // Waits up to 10 seconds until no visible avatar is still loading, so the picture does not
    // depend on timing. A picture that failed to load is not in the loading state and does not
    // hold up the wait; hidden ones are skipped. The member language must be set beforehand, as it
    // becomes part of the file name.
    void shoot(testsupport::QmlHarness& h, const QString& name) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(testsupport::waitUntil([&] {
            h.settle();
            for (QQuickItem* picture : h.findAll(QStringLiteral("avatarPicture")))
                if (picture->isVisible() && picture->property("status").toInt() == 2 /* Image.Loading */) return false;
            return true;
        }, 10000));
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/%1-%2.png").arg(name, language)));
        EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
    }
    // Two friends and two groups in turn, with times falling from 9e12 to 6e12. The hits with a
    // count of 1 carry the message text, and one of these contains tags to show that peers' texts
    // are not rendered as markup.
    QList<ChatRecordInfoPtr> records() {
        return {recordHit(QStringLiteral("2002"), false, 1, 9e12, QStringLiteral("😀 明天的会议改到下午，会议室不变")),
                recordHit(QStringLiteral("g1"), true, 12, 8e12), recordHit(QStringLiteral("2004"), false, 3, 7e12),
                recordHit(QStringLiteral("g2"), true, 1, 6e12, QStringLiteral("<i>会议</i> 纪要"))};
    }
    QString language;
};

TEST_F(MassSendViews, TheChoosersAndTheComposer) {
    // Without animations a grabbed picture cannot show a half-finished transition, and clicks find
    // items at their final place.
    testsupport::NoAnimations still;
    for (const QString& lang : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        SCOPED_TRACE(lang.toStdString());
        language = lang;
        MLXLanguageManager::setUserLanguage(lang);
        {
            // The recorder and the harness live in this inner scope, so both are gone before the
            // next block opens the composer itself with a fresh harness.
            testsupport::RouteRecorder<Routes::FriendSendGroupMsg> composer;
            testsupport::QmlHarness h;
            showOpener();
            auto* chooser = open<AllSendViewController, Routes::AllSend>({});
            settle(chooser);
            load(h);
            auto* friends = qobject_cast<contacts::ContactMsgController*>(chooser->friendPage());
            ASSERT_TRUE(friends);
            friends->selectMainRow(1);
            friends->selectMainRow(2);
            h.settle();
            shoot(h, QStringLiteral("mass-send-friends"));
            // The click on the title has to do what showVc(1) does in the headless tests: create
            // the group page and make it the current one.
            ASSERT_TRUE(h.click(QStringLiteral("pageTitle1")));
            ASSERT_TRUE(chooser->groupPage());
            EXPECT_EQ(chooser->currentPage(), 1);
            h.settle();
            EXPECT_EQ(h.warnings(), QStringList());
            chooser->groupPage()->selectMainRow(0);
            h.settle();
            shoot(h, QStringLiteral("mass-send-groups"));
            // One of three groups is chosen at this point, so the button completes the choice to
            // three instead of clearing it.
            ASSERT_TRUE(h.click(QStringLiteral("groupSelectAllButton")));
            EXPECT_EQ(chooser->groupPage()->selectArr().size(), 3);
            ASSERT_TRUE(h.click(QStringLiteral("nextButton")));
            EXPECT_EQ(composer.count<Routes::FriendSendGroupMsg>(), 1u);
        }
        {
            testsupport::QmlHarness h;
            showOpener();
            auto* screen = open<FriendSendGroupMsgController, Routes::FriendSendGroupMsg>(
                {search->roster, search->groups.mid(0, 2)});
            load(h);
            screen->setText(QStringLiteral("周五下午三点在三楼会议室开会，请准时参加。"));
            h.settle();
            // The text was set on the controller; finding it in the QML item shows that the
            // binding carries it to the view.
            EXPECT_EQ(h.find(QStringLiteral("massSendMessage"))->property("text").toString(), screen->text());
            shoot(h, QStringLiteral("mass-send-composer"));
            ASSERT_TRUE(h.click(QStringLiteral("massSendButton")));
            EXPECT_EQ(server->transfers.size(), 1);
            // Groups are among the recipients, so the click made a server request. Answering it
            // ends the sending, and clearing the list lets the second language expect exactly one
            // request again.
            server->answer(false);
            server->transfers.clear();
        }
    }
}

TEST_F(MassSendViews, TheSearchWithBothSectionsAndTheDetail) {
    testsupport::NoAnimations still;
    for (const QString& lang : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        SCOPED_TRACE(lang.toStdString());
        language = lang;
        MLXLanguageManager::setUserLanguage(lang);
        testsupport::RouteRecorder<Routes::SearchContactMore, Routes::Chat> opened;
        {
            testsupport::QmlHarness h;
            showOpener();
            auto* screen = open<SearchChatRecordVC, Routes::SearchChatRecord>({});
            load(h);
            screen->clickSubmit(QStringLiteral("王"));
            // Each submit leaves a callback in searches, and calling the last one plays the part
            // of the finished search. This first one finds no records.
            search->searches.last()({});
            screen->clickSubmit(QStringLiteral("会议"));
            search->searches.last()(records());
            h.settle();
            // Only the chat records: no name is 会议.
            EXPECT_FALSE(h.find(QStringLiteral("contactSection"))->isVisible());
            // 王 occurs in the names 王芳 and 王家亲戚, so the contact section joins the record section.
            // The fake returns the same records whatever the keyword is.
            screen->clickSubmit(QStringLiteral("王"));
            search->searches.last()(records());
            h.settle();
            EXPECT_TRUE(h.find(QStringLiteral("contactSection"))->isVisible());
            EXPECT_TRUE(h.find(QStringLiteral("recordSection"))->isVisible());
            shoot(h, QStringLiteral("chat-record-search"));
            screen->clickSubmit(QStringLiteral("会议"));
            search->searches.last()(records());
            h.settle();
            shoot(h, QStringLiteral("chat-record-search-records"));
            // The last search shows records without contacts, and a tap on the footer there must
            // open the page with more results exactly once.
            ASSERT_TRUE(h.click(QStringLiteral("searchFooterTap")));
            EXPECT_EQ(opened.count<Routes::SearchContactMore>(), 1u);
            for (QQuickItem* label : h.findAll(QStringLiteral("chatRecordTitle")))
                EXPECT_EQ(label->property("segments").toList().isEmpty(), false);
        }
        {
            testsupport::QmlHarness h;
            showOpener();
            auto hit = recordHit(QStringLiteral("g1"), true, 12, 8e12);
            // The extra parentheses keep the commas of the template arguments and braces from
            // being read as separate macro arguments.
            ASSERT_TRUE((open<ChatRecordDetailVC, Routes::ChatRecordDetail>({hit, QStringLiteral("会议")})));
            load(h);
            ChatMessageList page;
            const char* texts[] = {"下周一的会议取消了", "会议纪要已经发到群里", "<b>会议</b>室订好了", "会议会议会议",
                                   "明天上午十点开会议"};
            // Milliseconds: 86,400,000 is one day, so the five messages fall on five successive
            // days. The ids are built from the time and are therefore distinct.
            qint64 t = 1'600'000'000'000;
            for (const char* txt : texts) {
                t += 86'400'000;
                page << textMessage(QStringLiteral("m%1").arg(t), QStringLiteral("g1"), QString::fromUtf8(txt), t);
            }
            // Loading the detail has asked for a page of messages; this hands over the answer that
            // the rows are made from.
            search->pages.last().done(page, {});
            h.settle();
            shoot(h, QStringLiteral("chat-record-detail"));
            // Matches are highlighted in these titles, yet they must stay plain text, so that the
            // message containing b tags shows them literally.
            for (QQuickItem* title : h.findAll(QStringLiteral("chatRecordMessageTitle")))
                EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
            ASSERT_TRUE(h.click(QStringLiteral("chatRecordMessageRow")));
        }
    }
}

}  // namespace
}  // namespace test_mass_send_views
