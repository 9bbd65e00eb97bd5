/*
 * Ties a screen's name string to the type of its arguments at compile time: code handed one of
 * these structs as a type reads both `name` and `Args` from it. The structs carry no instance
 * data, so they act as tags rather than objects. The avatar screen takes data; the other screens
 * here take NoArgs.
 */
#pragma once
// The user's own profile, account safety and the settings screens.

#include "shell/navigation/Route.h"

#include <QString>

namespace Routes {

struct ChangeAvatarArgs {
    QString avatarUrl;
};

struct User { static constexpr char name[] = "UserViewController"; using Args = NoArgs; };
// The string is spelled out because it cannot be derived from the struct's name: ChangeAvatar goes
// with "ProfileAvatarViewController".
struct ChangeAvatar { static constexpr char name[] = "ProfileAvatarViewController"; using Args = ChangeAvatarArgs; };
struct Setting { static constexpr char name[] = "SettingViewController"; using Args = NoArgs; };
struct AccountSafety { static constexpr char name[] = "AccountsafetyViewController"; using Args = NoArgs; };
struct NewmsgNotice { static constexpr char name[] = "NewmsgNoticeViewController"; using Args = NoArgs; };
struct Nodisturb { static constexpr char name[] = "NodisturbViewController"; using Args = NoArgs; };
struct Privacy { static constexpr char name[] = "PrivacyViewController"; using Args = NoArgs; };
struct AddmeWay { static constexpr char name[] = "AddmeWayViewController"; using Args = NoArgs; };
struct Aboutmlx { static constexpr char name[] = "AboutmlxViewController"; using Args = NoArgs; };
struct Suggest { static constexpr char name[] = "SuggestViewController"; using Args = NoArgs; };
struct SetFontSize { static constexpr char name[] = "SetFontSizeViewController"; using Args = NoArgs; };
struct ChooseLanguage { static constexpr char name[] = "ChooseLanguageViewController"; using Args = NoArgs; };
struct ChangeIcon { static constexpr char name[] = "ChangeIconViewController"; using Args = NoArgs; };

}  // namespace Routes
