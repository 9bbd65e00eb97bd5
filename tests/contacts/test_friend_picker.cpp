// The broadcast friend picker, headless: nobody chosen on opening, the letter sections, the
// select-all rules with and without a search text, the order of choice and the clearing on leaving.
#include "ContactSearchFixture.h"

#include "contacts/picker/ContactMsgController.h"
#include "support/Wait.h"

using namespace contacts;

namespace {

using contactsearchtest::ContactSearchTest;
using contactsearchtest::uidsOf;

// ---- the broadcast friend picker ----

class PickerTest : public ContactSearchTest {
protected:
    // Each seeded friend starts with a stale isSel, so a picker that merely counted flags would
    // open with people already chosen. OpensWithNobodyChosenInLetterSections relies on this to
    // show that opening resets them.
    PickerTest() {
        for (const auto& r : service->roster) r->isSel = true;  // chosen by an earlier picker
    }
    // Shows the picker, moves the fake clock on by 0.3 s and waits up to 5 s for rows. It needs a
    // friend who lands in a section: with an empty roster the wait would run out and fail.
    ContactMsgController* open() {
        auto* screen = stack.show(new ContactMsgController({[this](const QList<RosterElementEntityPtr>& l) {
                                                               reported.append(uidsOf(l));
                                                           }},
                                                           service));
        clock->advanceSeconds(0.3);
        EXPECT_TRUE(testsupport::waitUntil([screen] { return screen->mainRows()->count() > 0; }, 5000));
        return screen;
    }
    // One entry per call of the picker's callback, holding the uids chosen at that moment.
    QList<QStringList> reported;
};

TEST_F(PickerTest, OpensWithNobodyChosenInLetterSections) {
    auto* screen = open();
    EXPECT_EQ(screen->mainRows()->count(), 3);
    // The flags live on the service's own entities, so the reset is checked there and not on the
    // rows.
    for (const auto& r : service->roster) EXPECT_FALSE(r->isSel);
    // By display name: Lily as 同事小王, 王芳 as 王芳姐, then 张伟.
    EXPECT_EQ(screen->mainRows()->at(0).section, QStringLiteral("T"));
    EXPECT_EQ(screen->mainRows()->at(0).name, QStringLiteral("同事小王"));
    EXPECT_EQ(screen->mainRows()->at(1).section, QStringLiteral("W"));
    EXPECT_EQ(screen->mainRows()->at(2).section, QStringLiteral("Z"));
    EXPECT_FALSE(screen->selectAll());
}

TEST_F(PickerTest, ChoosingEveryFriendOneByOneTurnsTheButton) {
    auto* screen = open();
    // Rows 0, 1 and 2 are 2002, 2003 and 2001. Three taps choose all of them, and the fourth, on
    // row 1, takes 2003 out again. That makes four reports, the last one 2002 then 2001.
    for (int i = 0; i < 3; ++i) screen->selectMainRow(i);
    EXPECT_TRUE(screen->selectAll());
    screen->selectMainRow(1);
    EXPECT_FALSE(screen->selectAll());
    EXPECT_EQ(reported.size(), 4);
    EXPECT_EQ(reported.last(), (QStringList{"2002", "2001"}));  // the order of choice
}

TEST_F(PickerTest, ASearchThatMatchesNothingShowsDeselectAllAndATapOnlyTurnsItBack) {
    auto* screen = open();
    screen->textDidChange(QStringLiteral("xyz"));
    EXPECT_TRUE(screen->isSearch());
    // With no match there is nothing left unchosen, so the button reads as if all were selected;
    // the tap flips that state and leaves the choice empty.
    EXPECT_TRUE(screen->selectAll());
    screen->selectFriend();
    EXPECT_FALSE(screen->selectAll());
    EXPECT_TRUE(screen->selectArr().isEmpty());
}

TEST_F(PickerTest, SelectAllDuringASearchChoosesOnlyTheMatches) {
    auto* screen = open();
    screen->textDidChange(QStringLiteral("wang"));  // 王芳 by pinyin
    screen->selectFriend();
    EXPECT_EQ(uidsOf(screen->selectArr()), QStringList{"2003"});
    screen->textDidChange(QString());
    // Clearing the text judges the button against the whole list again: one of three friends is
    // chosen, so it goes back to select-all.
    EXPECT_FALSE(screen->isSearch());
    EXPECT_FALSE(screen->selectAll());
    EXPECT_TRUE(screen->mainRows()->at(1).selected);
    EXPECT_FALSE(screen->mainRows()->at(0).selected);
}

TEST_F(PickerTest, DeselectAllDuringASearchKeepsTheOthersChosen) {
    auto* screen = open();
    screen->selectFriend();  // everybody
    // Select-all adds in roster order, not in the order of the rows, which start with 2002.
    EXPECT_EQ(uidsOf(screen->selectArr()), (QStringList{"2001", "2002", "2003"}));
    screen->textDidChange(QStringLiteral("zhang"));
    EXPECT_TRUE(screen->selectAll());
    screen->selectFriend();
    // Only the match, 张伟 (2001), is taken out; the others keep their place.
    EXPECT_EQ(uidsOf(screen->selectArr()), (QStringList{"2002", "2003"}));
    screen->textDidChange(QString());
    EXPECT_FALSE(screen->selectAll());
}

TEST_F(PickerTest, TappingInTheSearchListFollowsTheSearchRules) {
    auto* screen = open();
    screen->textDidChange(QStringLiteral("王芳"));
    screen->selectSearchRow(0);
    EXPECT_TRUE(screen->selectAll());
    screen->selectSearchRow(0);
    EXPECT_FALSE(screen->selectAll());
    // Five taps in all: on, off, on, off, on. The odd count leaves 2003 chosen once.
    screen->selectSearchRow(0);
    screen->selectSearchRow(0);
    screen->selectSearchRow(0);
    EXPECT_EQ(uidsOf(screen->selectArr()), QStringList{"2003"});  // never twice
}

TEST_F(PickerTest, NoFriendsShowsDeselectAllOnceASearchIsCleared) {
    // The roster is emptied before the picker is made, and open() is bypassed because it waits for
    // rows.
    service->roster.clear();
    auto* screen = stack.show(new ContactMsgController({}, service));
    screen->textDidChange(QStringLiteral("a"));
    screen->textDidChange(QString());
    EXPECT_EQ(screen->mainRows()->count(), 0);
    EXPECT_TRUE(screen->selectAll());
}

TEST_F(PickerTest, AFriendWithABlankNameIsInNoSectionButCountsForSelectAll) {
    // Two spaces give no index letter, so this friend has no row, yet select-all still reaches the
    // entity: 3 rows, 4 chosen.
    auto blank = service->addFriend("2010", QStringLiteral("  "));
    auto* screen = open();
    EXPECT_EQ(screen->mainRows()->count(), 3);
    EXPECT_EQ(screen->allContactArr().size(), 4);
    screen->selectFriend();
    EXPECT_TRUE(blank->isSel);
    EXPECT_EQ(screen->selectArr().size(), 4);
}

TEST_F(PickerTest, LeavingClearsTheChoice) {
    auto* screen = open();
    screen->selectFriend();
    // The pointer must not be used after this; the checks read the roster's entities, which the
    // service still holds.
    stack.nav.reset();  // the screen goes with its stack
    (void)screen;
    for (const auto& r : service->roster) EXPECT_FALSE(r->isSel);
}

}  // namespace
