#pragma once
// The installation's few fixed settings in the user defaults, shared by every account.
// Every write is flushed at once.

#include <QString>
#include <optional>

class UserDefaultsToolKits {
public:
    static std::optional<QString> getDefaultLoginName();
    static void saveDefaultLoginName(const QString& name);
    static void removeDefaultLoginName();

    static bool isAPPMsgToneOpen();
    static void setAPPMsgToneOpen(bool open);
    static bool isGroupMsgToneOpen(const QString& gid);
    static void setGroupMsgToneOpen(bool open, const QString& gid);

    // The message database's schema version; -1 when never stored.
    static int getDbVersion();
    static bool setDbVersion(int version);

    static std::optional<QString> getDeviceTokenForPush();
    static void saveDeviceTokenForPush(const QString& token);

    static bool isProfilePhotoFuncNew();
    static void closeProfilePhotoFuncNew();
    static bool isProfilePVoiceFuncNew();
    static void closeProfilePVoiceFuncNew();
};
