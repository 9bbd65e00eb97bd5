// The sign-in records: their fields as created, and the administrator check of User2.
#include "signin/SignInRecords.h"

#include <gtest/gtest.h>

using signin::LoginInfo2;
using signin::User2;
using signin::UserRegisterDTO;

namespace {

// The administrator name is static and shared by every User2. Clearing it after each test keeps
// "boss" from reaching the test that expects no name, whatever the order of the tests.
class AdministratorName : public ::testing::Test {
protected:
    void TearDown() override { User2::setAdministratorLoginName(QString()); }
};

TEST(SignInRecords, StartEmptyAndKeepWhatIsSet) {
    const UserRegisterDTO registered;
    for (const QString* f : {&registered.user_uid, &registered.user_mail, &registered.nickname,
                             &registered.user_psw, &registered.user_sex})
        EXPECT_TRUE(f->isEmpty());
    // The values are given by position, so reordering the fields of LoginInfo2 would put them in
    // the wrong members; the checks below would catch that.
    const LoginInfo2 info{"alice", "1.0", "pw", "desk", "1", "dev-1"};
    EXPECT_EQ(info.loginName, "alice");
    EXPECT_EQ(info.clientVersion, "1.0");
    EXPECT_EQ(info.loginPsw, "pw");
    EXPECT_EQ(info.deviceInfo, "desk");
    EXPECT_EQ(info.osType, "1");
    EXPECT_EQ(info.deviceID, "dev-1");

    const User2 user;
    EXPECT_TRUE(user.valid) << "valid from creation";
    EXPECT_TRUE(user.loginName.isEmpty());
    EXPECT_TRUE(user.ip.isEmpty());
}

TEST_F(AdministratorName, NoneIsConfiguredByDefaultSoNobodyIsSuperMan) {
    EXPECT_TRUE(User2::administratorLoginName().isEmpty());
    // The empty name matters most here: it equals the unset administrator name, yet must not count
    // as a match. A plain comparison of the two would fail this row.
    for (const char* name : {"", "admin", "root", "administrator"}) {
        User2 user;
        user.loginName = QString::fromUtf8(name);
        EXPECT_FALSE(user.isSuperMan()) << name;
    }
}

TEST_F(AdministratorName, OnlyTheConfiguredLoginNameIsSuperMan) {
    User2::setAdministratorLoginName("boss");
    struct Case {
        const char* loginName;
        bool superMan;
    };
    // The match is exact: a different case, a trailing space or a missing last letter is enough to
    // be refused.
    for (const Case& c : {Case{"boss", true}, Case{"Boss", false}, Case{"boss ", false}, Case{"bos", false},
                          Case{"", false}, Case{"alice", false}}) {
        User2 user;
        user.loginName = QString::fromUtf8(c.loginName);
        EXPECT_EQ(user.isSuperMan(), c.superMan) << c.loginName;
    }
    User2 nameless;
    EXPECT_FALSE(nameless.isSuperMan()) << "no login name set";
}

}  // namespace
