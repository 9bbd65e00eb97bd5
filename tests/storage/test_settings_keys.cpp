// The installation's settings keys.

#include "storage/UserDefaultsToolKits.h"

#include "foundation/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// With nothing stored the switches read as on, and the version reads as -1, which keeps a missing
// version apart from a stored 0. The login name and push token come back as values that test
// false.
TEST(SettingsKeysTest, FreshInstallationDefaults) {
    testsupport::ScopedDataDir dir;
    EXPECT_TRUE(UserDefaultsToolKits::isAPPMsgToneOpen());
    EXPECT_TRUE(UserDefaultsToolKits::isGroupMsgToneOpen(QStringLiteral("g1")));
    EXPECT_TRUE(UserDefaultsToolKits::isProfilePhotoFuncNew());
    EXPECT_TRUE(UserDefaultsToolKits::isProfilePVoiceFuncNew());
    EXPECT_EQ(UserDefaultsToolKits::getDbVersion(), -1);
    EXPECT_FALSE(UserDefaultsToolKits::getDefaultLoginName());
    EXPECT_FALSE(UserDefaultsToolKits::getDeviceTokenForPush());
}

// The values go in through the setters and come back after a reload, so a setter and getter that
// disagree on a key or a text form fail here.
TEST(SettingsKeysTest, ValuesAreStoredUnderTheirKeysAndSurviveARestart) {
    testsupport::ScopedDataDir dir;
    UserDefaultsToolKits::setAPPMsgToneOpen(false);
    UserDefaultsToolKits::setGroupMsgToneOpen(false, QStringLiteral("g1"));
    UserDefaultsToolKits::setDbVersion(2);
    UserDefaultsToolKits::saveDefaultLoginName(QStringLiteral("alice"));
    UserDefaultsToolKits::saveDeviceTokenForPush(QStringLiteral("dev-token"));
    UserDefaultsToolKits::closeProfilePhotoFuncNew();
    UserDefaultsToolKits::closeProfilePVoiceFuncNew();

    UserDefaults::reload();  // as after a restart: read back from the file
    EXPECT_FALSE(UserDefaultsToolKits::isAPPMsgToneOpen());
    EXPECT_FALSE(UserDefaultsToolKits::isGroupMsgToneOpen(QStringLiteral("g1")));
    // Nothing was set for g2, so it still has the default; silencing one group must not silence
    // another.
    EXPECT_TRUE(UserDefaultsToolKits::isGroupMsgToneOpen(QStringLiteral("g2")));
    EXPECT_EQ(UserDefaultsToolKits::getDbVersion(), 2);
    // Reading the raw key pins the stored form: version 2 is kept under this name and reads as the
    // text "2". Renaming the key would lose the version of existing installations.
    EXPECT_EQ(UserDefaults::value(QStringLiteral("__current_db_version__")).toString(), QStringLiteral("2"));
    EXPECT_EQ(UserDefaultsToolKits::getDefaultLoginName(), QStringLiteral("alice"));
    EXPECT_EQ(UserDefaultsToolKits::getDeviceTokenForPush(), QStringLiteral("dev-token"));
    EXPECT_FALSE(UserDefaultsToolKits::isProfilePhotoFuncNew());
    EXPECT_FALSE(UserDefaultsToolKits::isProfilePVoiceFuncNew());
    // The group's id is appended to a fixed prefix, so "g1" gives "__group_message_tone__g1".
    EXPECT_TRUE(UserDefaults::contains(QStringLiteral("__group_message_tone__g1")));

    UserDefaultsToolKits::setAPPMsgToneOpen(true);
    EXPECT_TRUE(UserDefaultsToolKits::isAPPMsgToneOpen());
    UserDefaultsToolKits::removeDefaultLoginName();
    EXPECT_FALSE(UserDefaultsToolKits::getDefaultLoginName());
}

// The getters must cope with texts as well as values their own setters wrote. A number is taken
// from the leading digits, so "12abc" gives 12 and "YES" gives 0, while the flag is true for both.
TEST(SettingsKeysTest, StoredTextsReadAsFlagsAndNumbers) {
    testsupport::ScopedDataDir dir;
    struct Case {
        const char* stored;
        bool flag;
        int version;
    };
    for (const Case c : {Case{"1", true, 1}, Case{"0", false, 0}, Case{"true", true, 0}, Case{"false", false, 0},
                         Case{"YES", true, 0}, Case{"12abc", true, 12}}) {
        // Names the stored text in a failure message, since the cases share the same two checks.
        SCOPED_TRACE(c.stored);
        UserDefaults::setValue(QStringLiteral("__app_message_tone__"), QString::fromLatin1(c.stored));
        UserDefaults::setValue(QStringLiteral("__current_db_version__"), QString::fromLatin1(c.stored));
        EXPECT_EQ(UserDefaultsToolKits::isAPPMsgToneOpen(), c.flag);
        EXPECT_EQ(UserDefaultsToolKits::getDbVersion(), c.version);
    }
}
