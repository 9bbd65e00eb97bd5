// A group chat's composer state without its screen: slow mode on an injected clock (the "%lds"
// countdown, the toast's remainder, managers exempt, a failed send clearing the date, a member
// with no stored date sending at once), the two mute covers and the notice line (26 and 27
// characters).
#include "chat/group/GroupInputState.h"
#include "chat/group/SlowMode.h"
#include "foundation/MLXLanguageManager.h"
#include "support/FakeClock.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// Checks the composer's rules on plain objects and values, with no chat screen built. SlowMode
// gets a fake clock and an in-memory date store, so time moves just when a test advances it;
// setInterval starts the timer, recordGroupLastSendMessageTime writes or clears the date, and the
// tests then read the button title, the dimming and the toast. The mute and notice rules are free
// functions whose results are compared directly. The groups come from group(), judged for a viewer
// with user id "5".
struct MemoryDates {
    // Shared, so that the store handed to SlowMode and the test body work on the same map.
    std::shared_ptr<QMap<QString, qint64>> dates = std::make_shared<QMap<QString, qint64>>();
    SlowMode::DateStore store() const {
        // The lambdas hold the pointer and not this, so the map lives as long as the store does.
        auto d = dates;
        // A missing key must come back as nullopt: value() alone would give 0, which reads as a
        // real date in 1970.
        return {[d](const QString& k) { return d->contains(k) ? std::optional<qint64>(d->value(k)) : std::nullopt; },
                [d](const QString& k, qint64 ms) { d->insert(k, ms); }, [d](const QString& k) { d->remove(k); }};
    }
};

class SlowModeTest : public ::testing::Test {
protected:
    // The expected titles and toasts are Chinese, so the language is fixed before each test.
    SlowModeTest() { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    MemoryDates dates;
    // Must stay below clock and dates: members are initialised in declaration order, and this one
    // uses both.
    SlowMode slow{QStringLiteral("g1"), QStringLiteral("u1"), clock, clock, dates.store()};
    const QString key = QStringLiteral("Group_Last_Send_Message_Flag_g1_u1");
};

TEST_F(SlowModeTest, KeyNamesGroupThenUser) { EXPECT_EQ(SlowMode::storeKey("g1", "u1"), key); }

TEST_F(SlowModeTest, NoStoredDateSendsAtOnceWhenTheTimerStarts) {
    // Until an interval has been set the answer is no, even with no date stored.
    EXPECT_FALSE(slow.canSendMsg());
    slow.setInterval(30);
    EXPECT_TRUE(slow.running());
    EXPECT_TRUE(slow.canSendMsg());  // evaluated as the timer starts, not a second later
    EXPECT_EQ(slow.sendButtonTitle(), QStringLiteral("发送"));
    EXPECT_DOUBLE_EQ(slow.barButtonsAlpha(), 1.0);
}

TEST_F(SlowModeTest, CountsDownOnceASecondAfterASend) {
    slow.setInterval(30);
    // Result 0 means the send succeeded and stores the clock's present time; the failure test
    // passes 2, which removes the date.
    slow.recordGroupLastSendMessageTime(0);
    EXPECT_EQ(dates.dates->value(key), clock->nowMs());
    QStringList titles;
    // titles[i] is read i + 1 seconds after the send: titles[28] at 29 s gives 30 - 29 = 1, and
    // titles[29] at 30 s is the first one past the wait.
    for (int i = 0; i < 31; ++i) {
        clock->advance(1000);
        titles << slow.sendButtonTitle();
    }
    EXPECT_EQ(titles.first(), QStringLiteral("29s"));
    EXPECT_EQ(titles[1], QStringLiteral("28s"));
    EXPECT_EQ(titles[28], QStringLiteral("1s"));
    EXPECT_EQ(titles[29], QStringLiteral("发送"));
    EXPECT_TRUE(slow.canSendMsg());
    EXPECT_TRUE(slow.running());  // keeps running after the wait
}

TEST_F(SlowModeTest, WhileWaitingTheButtonsDimAndTheToastGivesTheRemainder) {
    slow.setInterval(30);
    slow.recordGroupLastSendMessageTime(0);
    clock->advance(1000);
    EXPECT_FALSE(slow.canSendMsg());
    EXPECT_DOUBLE_EQ(slow.barButtonsAlpha(), 0.5);
    // The elapsed time is what gets truncated: 11.5 s counts as 11, and 30 - 11 = 19. Truncating
    // the remaining 18.5 s would give 18.
    clock->advance(10'500);  // 11.5 s: whole seconds, truncated
    EXPECT_EQ(slow.remainingSeconds(), 19);
    EXPECT_EQ(slow.waitToastText(), QStringLiteral("慢速模式已启用，您可以在19秒发送下一条消息"));
    // The same object must follow a language change, so the toast is built when asked for; just
    // the number is checked, not the English wording.
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    EXPECT_TRUE(slow.waitToastText().contains(QStringLiteral("19"))) << slow.waitToastText().toStdString();
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

TEST_F(SlowModeTest, AFailedSendClearsTheDate) {
    slow.setInterval(30);
    slow.recordGroupLastSendMessageTime(0);
    clock->advance(1000);
    EXPECT_FALSE(slow.canSendMsg());
    slow.recordGroupLastSendMessageTime(2);
    EXPECT_FALSE(dates.dates->contains(key));
    clock->advance(1000);  // the next tick allows sending
    EXPECT_TRUE(slow.canSendMsg());
}

TEST_F(SlowModeTest, OffStopsTheCountdownAndAllows) {
    slow.setInterval(30);
    slow.recordGroupLastSendMessageTime(0);
    clock->advance(1000);
    slow.setInterval(0);
    EXPECT_FALSE(slow.running());
    EXPECT_TRUE(slow.canSendMsg());
    // A timer left on the clock would go on ticking with slow mode off.
    EXPECT_EQ(clock->activeTimerCount(), 0);
}

TEST_F(SlowModeTest, AStoredDateFromAnEarlierVisitStillHoldsBack) {
    // Written straight into the map, as an earlier SlowMode for the same group and user would have
    // left it. With 10 of 30 seconds gone, 20 remain, and setInterval shows that without waiting
    // for a tick.
    dates.dates->insert(key, clock->nowMs() - 10'000);
    slow.setInterval(30);
    EXPECT_FALSE(slow.canSendMsg());
    EXPECT_EQ(slow.sendButtonTitle(), QStringLiteral("20s"));
}

// For both flags true means free to speak and false means muted. The default owner "9" is not the
// viewer "5", so a case about the owner has to pass "5".
GroupEntity group(const char* role, bool everyone = true, bool me = true, const char* owner = "9") {
    GroupEntity g;
    g.g_id = "g1";
    g.role = role;
    g.g_owner_user_uid = owner;
    g.groupBannedState = everyone;
    g.memberBannedState = me;
    g.delaySendMsgPermission = "30";
    return g;
}

// Role "1" is exempt by itself, but role "0" counts only when the owner's user id matches the
// viewer's.
TEST(SlowModeInterval, OrdinaryMembersOnly) {
    EXPECT_EQ(slowModeSeconds(group("2"), "5"), 30);
    EXPECT_EQ(slowModeSeconds(group("1"), "5"), 0);
    EXPECT_EQ(slowModeSeconds(group("0", true, true, "5"), "5"), 0);
    EXPECT_EQ(slowModeSeconds(group("0"), "5"), 30) << "an owner's role in another's group is not trusted";
    EXPECT_EQ(slowModeSeconds(group("x"), "5"), 30) << "nor an unknown role";
    EXPECT_EQ(slowModeSeconds(group("2", true, true, "5"), "5"), 0);  // the owner, whatever the role says
    GroupEntity off = group("2");
    off.delaySendMsgPermission = "0";
    EXPECT_EQ(slowModeSeconds(off, "5"), 0);
    off.delaySendMsgPermission = "";
    EXPECT_EQ(slowModeSeconds(off, "5"), 0);
}

struct CoverCase {
    // Becomes the test's name, so it must be unique and hold only letters, digits or underscores.
    const char* name;
    GroupEntity group;
    bool shown;
    const char* text;
    bool toolbar;
};

class Covers : public ::testing::TestWithParam<CoverCase> {
protected:
    Covers() { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }
};

TEST_P(Covers, ByTheFirstRuleThatHolds) {
    const CoverCase& c = GetParam();
    const GroupInputState s = groupInputState(c.group, "5");
    EXPECT_EQ(s.coverShown, c.shown);
    EXPECT_EQ(s.coverText, QString::fromUtf8(c.text));
    EXPECT_EQ(s.toolbarEnabled, c.toolbar);
    EXPECT_EQ(s.closeBottomBox, c.shown);
    // The muted state is worked out by a separate function and must agree with the cover in each
    // row.
    EXPECT_EQ(groupMutedState(std::make_shared<GroupEntity>(c.group), "5"), c.shown);
}

// The rows fix the order of the rules: owner or administrator first, then the mute for everyone,
// then the member's own. With both mutes set, the text for everyone wins.
INSTANTIATE_TEST_SUITE_P(
    Group, Covers,
    ::testing::Values(CoverCase{"OwnerOfAMutedGroup", group("0", false, true, "5"), false, "", true},
                      CoverCase{"OwnerRoleInAnothersMutedGroup", group("0", false), true, "全员禁言", false},
                      CoverCase{"OwnerReportedAsMember", group("2", false, false, "5"), false, "", true},
                      CoverCase{"AdministratorMuted", group("1", false, false), false, "", true},
                      CoverCase{"EveryoneMuted", group("2", false, true), true, "全员禁言", false},
                      CoverCase{"EveryoneAndMeMuted", group("2", false, false), true, "全员禁言", false},
                      CoverCase{"MeMuted", group("2", true, false), true, "你已被禁言", false},
                      CoverCase{"Allowed", group("2"), false, "", true}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

TEST(MutedState, NoRecordIsNotMuted) { EXPECT_FALSE(groupMutedState(nullptr, "5")); }

TEST(NoticeLine, TwentySixCharactersStayALabelTwentySevenMove) {
    const QString n26 = QString(26, QChar(0x516C));  // "公" × 26
    const GroupNoticeLine a = groupNoticeLine(n26);
    EXPECT_TRUE(a.visible);
    EXPECT_EQ(a.text, QStringLiteral("         ") + n26);
    // 9 leading spaces + 26 = 35, yet it stays a label: the limit applies to the notice without
    // its padding.
    EXPECT_EQ(a.text.size(), 35);
    EXPECT_FALSE(a.marquee);
    const GroupNoticeLine b = groupNoticeLine(n26 + QChar(0x516C));
    EXPECT_TRUE(b.marquee);
    EXPECT_FALSE(groupNoticeLine(QString()).visible);
}

}  // namespace
