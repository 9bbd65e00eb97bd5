// The roster and group caches.

#include "test_db_fixture.h"

using dbtest::DbTest;

namespace {

// Sets only the id and the nickname. The other fields keep the entity's defaults, and the tests
// rely on what the table makes of those.
RosterElementEntityPtr friendRecord(const char* uid, const char* nick = "nick") {
    auto f = std::make_shared<RosterElementEntity>();
    f->user_uid = QString::fromLatin1(uid);
    f->nickname = QString::fromLatin1(nick);
    return f;
}

// The name is derived from the id, so g1 is called name-g1 and a later change of name can be told
// from the original. The creation time decides the place in the fetched list.
GroupEntityPtr groupRecord(const char* gid, const char* created) {
    auto g = std::make_shared<GroupEntity>();
    g->g_id = QString::fromLatin1(gid);
    g->g_name = QStringLiteral("name-") + g->g_id;
    g->setCreate_time(QString::fromLatin1(created));
    return g;
}

// Keeps the order in which the table returns the rows, so comparing the result checks the order as
// well as the content.
QStringList friendIds(FriendsListTable* t) {
    QStringList ids;
    for (const auto& f : t->fetchFriendList()) ids << f->user_uid;
    return ids;
}

QStringList groupIds(GroupsListTable* t) {
    QStringList ids;
    for (const auto& g : t->fetchGroupList()) ids << g->g_id;
    return ids;
}

}  // namespace

// insertOrUpdate adds a row only when the id is new. For an id already there it reports success
// and changes nothing, so a change to a stored friend has to go through one of the update methods.
TEST_F(DbTest, FriendRowsAreInsertedOnceAndChangedOnlyByUpdates) {
    FriendsListTable* t = db->friendsListTable();
    auto f = friendRecord("7", "old");
    f->whatsUp = QStringLiteral("hi");
    // This value does not fit in 32 bits, so reading it back whole shows that neither the binding
    // nor the column access cuts it short.
    f->avatarVersion = 1'700'000'000'123;
    f->liveStatus = 1;
    f->gId = QStringLiteral("conv7");
    ASSERT_TRUE(t->insertOrUpdate(*f));
    EXPECT_TRUE(t->insertOrUpdate(*friendRecord("7", "new")));  // succeeds, row untouched

    auto rows = t->fetchFriendList();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->nickname, QStringLiteral("old"));
    EXPECT_EQ(rows[0]->whatsUp, QStringLiteral("hi"));
    EXPECT_EQ(rows[0]->avatarVersion, 1'700'000'000'123);
    EXPECT_EQ(rows[0]->liveStatus, 1);
    EXPECT_EQ(rows[0]->gId, QStringLiteral("conv7"));
    // This field and the next were not set on the record: "0" is what unset values read back as.
    EXPECT_EQ(rows[0]->isCert, QStringLiteral("0"));
    EXPECT_EQ(rows[0]->user_sex, QStringLiteral("0"));
    EXPECT_FALSE(rows[0]->mute);

    // The update methods take the new values first and the id of the row last. All of them are
    // strings in some calls, so swapped arguments would still compile.
    ASSERT_TRUE(t->updateAvatarVersion(5, QStringLiteral("new"), QStringLiteral("7")));
    ASSERT_TRUE(t->updateLiveStatus(0, QStringLiteral("7")));
    ASSERT_TRUE(t->updateBuddyRemark(QStringLiteral("buddy"), QStringLiteral("7")));
    ASSERT_TRUE(t->updateUnnotify(true, QStringLiteral("7")));
    rows = t->fetchFriendList();
    EXPECT_EQ(rows[0]->nickname, QStringLiteral("new"));
    EXPECT_EQ(rows[0]->avatarVersion, 5);
    EXPECT_EQ(rows[0]->liveStatus, 0);
    EXPECT_EQ(rows[0]->buddyRemark, QStringLiteral("buddy"));
    EXPECT_TRUE(rows[0]->mute);

    // No conversation id: stored empty, read back absent.
    ASSERT_TRUE(t->insertOrUpdate(*friendRecord("8")));
    // Friend 8 was stored second and is fetched second, hence index 1.
    EXPECT_TRUE(t->fetchFriendList()[1]->gId.isNull());
    EXPECT_FALSE(t->insertOrUpdate(*friendRecord("")));

    ASSERT_TRUE(t->deleteFriend(QStringLiteral("7")));
    EXPECT_EQ(friendIds(t), QStringList{QStringLiteral("8")});
}

// A refill is all or nothing: the old rows go only if every new record can be stored. Otherwise
// one bad record in an answer would cost the user the whole cached list.
TEST_F(DbTest, ARefillReplacesTheWholeListOrNothing) {
    FriendsListTable* friends = db->friendsListTable();
    GroupsListTable* groups = db->groupsListTable();
    ASSERT_TRUE(friends->refill({friendRecord("1"), friendRecord("2")}));
    ASSERT_TRUE(groups->refill({groupRecord("a", "2020-01-01 00:00:00")}));

    // The ids are deliberately out of numerical order. Sorting by id would give 3, 5, 9, so the
    // check below shows that the given order is kept.
    ASSERT_TRUE(friends->refill({friendRecord("9"), friendRecord("3"), friendRecord("5")}));
    EXPECT_EQ(friendIds(friends), (QStringList{"9", "3", "5"}));  // the server's order

    // A record that cannot be stored fails the refill and the old rows stay.
    EXPECT_FALSE(friends->refill({friendRecord("4"), friendRecord("")}));
    // Friend 4 came before the failing record and could be stored, yet it is gone as well: its
    // insert was undone together with the deletion of the old rows.
    EXPECT_EQ(friendIds(friends), (QStringList{"9", "3", "5"}));
    auto badGroup = groupRecord("", "2021-01-01 00:00:00");
    EXPECT_FALSE(groups->refill({groupRecord("b", "2021-01-01 00:00:00"), badGroup}));
    EXPECT_EQ(groupIds(groups), QStringList{QStringLiteral("a")});

    // An empty list is a valid refill and clears the table; it is not taken as a failed answer.
    ASSERT_TRUE(friends->refill({}));
    EXPECT_TRUE(friends->fetchFriendList().isEmpty());
}

TEST_F(DbTest, GroupRowsKeepDefaultsOrderAndUpdates) {
    GroupsListTable* t = db->groupsListTable();
    // The older group is stored first but has to be listed second, so the order cannot come from
    // the row ids. Below, index 0 is g2 and index 1 is g1.
    auto older = groupRecord("g1", "2020-05-01 10:00:00");
    auto newer = groupRecord("g2", "2023-01-01 09:00:00");
    newer->role = QStringLiteral("0");
    newer->groupAvatarVersion = QStringLiteral("17");
    newer->memberBannedState = false;
    newer->mute = true;
    newer->max_member_count = QStringLiteral("500");
    ASSERT_TRUE(t->insertOrUpdate(*older));
    ASSERT_TRUE(t->insertOrUpdate(*newer));
    // Same id, other name: the insert succeeds but leaves the row alone, which is why rows[1] is
    // still called name-g1.
    auto renamed = groupRecord("g1", "2020-05-01 10:00:00");
    renamed->g_name = QStringLiteral("ignored");
    EXPECT_TRUE(t->insertOrUpdate(*renamed));

    auto rows = t->fetchGroupList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->g_id, QStringLiteral("g2"));  // newest first
    EXPECT_EQ(rows[0]->role, QStringLiteral("0"));
    EXPECT_EQ(rows[0]->groupAvatarVersion, QStringLiteral("17"));
    EXPECT_FALSE(rows[0]->memberBannedState);
    // Not set on the record, unlike memberBannedState, so true is the value an untouched flag
    // reads back as.
    EXPECT_TRUE(rows[0]->groupBannedState);
    EXPECT_TRUE(rows[0]->mute);
    EXPECT_EQ(rows[0]->max_member_count, QStringLiteral("500"));
    EXPECT_EQ(rows[0]->create_time(), QStringLiteral("2023-01-01 09:00:00"));
    EXPECT_EQ(rows[1]->role, QStringLiteral("2"));  // no role stored as a plain member
    EXPECT_EQ(rows[1]->groupAvatarVersion, QStringLiteral("0"));
    EXPECT_EQ(rows[1]->g_name, QStringLiteral("name-g1"));

    const QString g1 = QStringLiteral("g1");
    ASSERT_TRUE(t->updateG_name(QStringLiteral("renamed"), g1));
    // Passed as a number here, but the entity holds it as text, so it comes back as
    // "1700000000000".
    ASSERT_TRUE(t->updateG_avatar(1'700'000'000'000, g1));
    ASSERT_TRUE(t->updateNickname_ingroup(QStringLiteral("me here"), g1));
    // The order is role, owner's name, owner's id, group id. The role and the owner are written in
    // one call, so the row does not show a new role beside the old owner.
    ASSERT_TRUE(t->updateRole(QStringLiteral("0"), QStringLiteral("owner"), QStringLiteral("100"), g1));
    ASSERT_TRUE(t->updateUnnotify(true, g1));
    ASSERT_TRUE(t->updateG_notice(QStringLiteral("notice"), QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("n"), g1));
    ASSERT_TRUE(t->updateMemberBannedState(false, g1));
    ASSERT_TRUE(t->updateGroupBannedState(false, g1));
    ASSERT_TRUE(t->updateIsInGroup(QStringLiteral("0"), g1));
    // g1 is still at index 1, because none of the updates changes the creation time that orders
    // the list.
    GroupEntityPtr g = t->fetchGroupList()[1];
    EXPECT_EQ(g->g_name, QStringLiteral("renamed"));
    EXPECT_EQ(g->groupAvatarVersion, QStringLiteral("1700000000000"));
    EXPECT_EQ(g->nickname_ingroup, QStringLiteral("me here"));
    EXPECT_EQ(g->role, QStringLiteral("0"));
    EXPECT_EQ(g->g_owner_name, QStringLiteral("owner"));
    EXPECT_EQ(g->g_owner_user_uid, QStringLiteral("100"));
    EXPECT_TRUE(g->mute);
    EXPECT_EQ(g->g_notice, QStringLiteral("notice"));
    EXPECT_EQ(g->g_notice_updatenick, QStringLiteral("n"));
    EXPECT_FALSE(g->memberBannedState);
    EXPECT_FALSE(g->groupBannedState);
    EXPECT_EQ(g->imIsInGroup, QStringLiteral("0"));

    ASSERT_TRUE(t->deleteGroup(QStringLiteral("g2")));
    EXPECT_EQ(groupIds(t), QStringList{g1});
}

// Rows belong to an account as well as to an id. Both accounts store friend 7 and group g, then
// one account updates, refills and deletes.
TEST_F(DbTest, TheSameFriendOrGroupUnderTwoAccountsGivesTwoRows) {
    auto other = open(QStringLiteral("200"));
    ASSERT_TRUE(db->friendsListTable()->insertOrUpdate(*friendRecord("7", "mine")));
    ASSERT_TRUE(other->friendsListTable()->insertOrUpdate(*friendRecord("7", "theirs")));
    ASSERT_TRUE(db->groupsListTable()->insertOrUpdate(*groupRecord("g", "2020-01-01 00:00:00")));
    ASSERT_TRUE(other->groupsListTable()->insertOrUpdate(*groupRecord("g", "2020-01-01 00:00:00")));

    // None of these three calls names an account, so each must limit itself to the rows of the
    // account its database was opened for. A missing condition would change or remove the other
    // account's rows, which are checked below.
    ASSERT_TRUE(db->friendsListTable()->updateBuddyRemark(QStringLiteral("r"), QStringLiteral("7")));
    ASSERT_TRUE(db->groupsListTable()->refill({}));
    ASSERT_TRUE(db->friendsListTable()->deleteAll());

    ASSERT_EQ(other->friendsListTable()->fetchFriendList().size(), 1);
    EXPECT_EQ(other->friendsListTable()->fetchFriendList()[0]->nickname, QStringLiteral("theirs"));
    EXPECT_EQ(other->friendsListTable()->fetchFriendList()[0]->buddyRemark, QStringLiteral(""));
    EXPECT_EQ(groupIds(other->groupsListTable()), QStringList{QStringLiteral("g")});
    EXPECT_TRUE(db->groupsListTable()->fetchGroupList().isEmpty());
}
