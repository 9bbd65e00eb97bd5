// One reading of a role in a group for every screen that offers a manager's action: the record's
// role counts only when it agrees with the group's owner id, and anything else offers nothing.
#include "storage/GroupEntity.h"

#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_group_role {

TEST(GroupRoleTest, ARoleCountsOnlyWhenTheRecordAgreesWithItself) {
    const struct {
        const char* name;
        const char* role;
        const char* owner;
        const char* user;
        GroupRole::Value expected;
    } cases[] = {
        {"owner", "0", "7", "7", GroupRole::Owner},
        {"administrator", "1", "8", "7", GroupRole::Administrator},
        {"member", "2", "8", "7", GroupRole::Member},
        {"spaces around", " 1 ", "8", "7", GroupRole::Administrator},
        {"owner role in another's group", "0", "8", "7", GroupRole::Unknown},
        {"owner role without an owner id", "0", "", "7", GroupRole::Unknown},
        {"owner role without a user", "0", "", "", GroupRole::Unknown},
        {"the owner recorded as administrator", "1", "7", "7", GroupRole::Unknown},
        {"the owner recorded as member", "2", "7", "7", GroupRole::Unknown},
        {"empty", "", "8", "7", GroupRole::Unknown},
        {"three", "3", "8", "7", GroupRole::Unknown},
        {"minus one", "-1", "8", "7", GroupRole::Unknown},
        {"leading zero", "01", "8", "7", GroupRole::Unknown},
        {"text", "admin", "8", "7", GroupRole::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GroupEntity g;
        g.role = QString::fromLatin1(c.role);
        g.g_owner_user_uid = QString::fromLatin1(c.owner);
        EXPECT_EQ(g.roleOf(QString::fromLatin1(c.user)), c.expected);
        GroupMemberEntity m;
        m.role = g.role;
        m.user_uid = QString::fromLatin1(c.user);
        EXPECT_EQ(m.roleIn(g.g_owner_user_uid), c.expected);
    }
    EXPECT_TRUE(GroupRole::isManager(GroupRole::Owner));
    EXPECT_TRUE(GroupRole::isManager(GroupRole::Administrator));
    EXPECT_FALSE(GroupRole::isManager(GroupRole::Member));
    EXPECT_FALSE(GroupRole::isManager(GroupRole::Unknown));
}

}  // namespace test_group_role
