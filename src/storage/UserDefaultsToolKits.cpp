/*
 * Reads and writes a handful of settings under fixed keys in UserDefaults. Reads go through
 * textOf(), which reduces a stored value to text or to nothing; flags and the version number are
 * then parsed from that text, with a default when there is none. Writes pass straight to
 * UserDefaults, and no value is cached here.
 */
#include "storage/UserDefaultsToolKits.h"

#include "foundation/Json.h"
#include "foundation/UserDefaults.h"

namespace {

// These strings name values already stored on disk; changing one makes the earlier setting
// unreachable.
const QString kLastLoginName = QStringLiteral("__last_login_name__");
const QString kAppMessageTone = QStringLiteral("__app_message_tone__");
const QString kGroupMessageTone = QStringLiteral("__group_message_tone__");
const QString kDbVersion = QStringLiteral("__current_db_version__");
const QString kDeviceToken = QStringLiteral("__device_token_for_push__");
const QString kProfilePhotoNew = QStringLiteral("__my_profile_photo_new__");
const QString kProfileVoiceNew = QStringLiteral("__my_profile_voice_new__");

// The stored value as text; nullopt when there is none that reads as text.
std::optional<QString> textOf(const QString& key) {
    const QVariant v = UserDefaults::value(key);
    if (!v.isValid() || v.isNull() || !v.canConvert<QString>()) return std::nullopt;
    const QString s = v.toString();
    // A convertible value can still produce a null string, which counts as absent; an empty text
    // is returned as a value.
    if (s.isNull()) return std::nullopt;
    return s;
}

// The fallback applies only when no text is stored; a stored text is decided by Json::textFlag.
bool flagOf(const QString& key, bool fallback) {
    const auto s = textOf(key);
    return s ? Json::textFlag(*s) : fallback;
}

}  // namespace

std::optional<QString> UserDefaultsToolKits::getDefaultLoginName() { return textOf(kLastLoginName); }
void UserDefaultsToolKits::saveDefaultLoginName(const QString& name) { UserDefaults::setValue(kLastLoginName, name); }
void UserDefaultsToolKits::removeDefaultLoginName() { UserDefaults::remove(kLastLoginName); }

bool UserDefaultsToolKits::isAPPMsgToneOpen() { return flagOf(kAppMessageTone, true); }
void UserDefaultsToolKits::setAPPMsgToneOpen(bool open) { UserDefaults::setValue(kAppMessageTone, open); }

// Each group has its own entry, the prefix followed by the id: gid "42" uses
// "__group_message_tone__42". A group without an entry counts as on.
bool UserDefaultsToolKits::isGroupMsgToneOpen(const QString& gid) { return flagOf(kGroupMessageTone + gid, true); }
void UserDefaultsToolKits::setGroupMsgToneOpen(bool open, const QString& gid) {
    UserDefaults::setValue(kGroupMessageTone + gid, open);
}

int UserDefaultsToolKits::getDbVersion() {
    const auto s = textOf(kDbVersion);
    // A stored number outside the range of int is clamped rather than wrapped.
    return s ? Numbers::clampTo<int>(Json::leadingInteger(*s)) : -1;
}
bool UserDefaultsToolKits::setDbVersion(int version) {
    // Written as decimal text, the form getDbVersion() parses.
    return UserDefaults::setValue(kDbVersion, QString::number(version));
}

std::optional<QString> UserDefaultsToolKits::getDeviceTokenForPush() { return textOf(kDeviceToken); }
void UserDefaultsToolKits::saveDeviceTokenForPush(const QString& token) { UserDefaults::setValue(kDeviceToken, token); }

bool UserDefaultsToolKits::isProfilePhotoFuncNew() { return flagOf(kProfilePhotoNew, true); }
// The flag starts as true and this class offers no way to turn it back on once closed.
void UserDefaultsToolKits::closeProfilePhotoFuncNew() { UserDefaults::setValue(kProfilePhotoNew, false); }
bool UserDefaultsToolKits::isProfilePVoiceFuncNew() { return flagOf(kProfileVoiceNew, true); }
void UserDefaultsToolKits::closeProfilePVoiceFuncNew() { UserDefaults::setValue(kProfileVoiceNew, false); }
