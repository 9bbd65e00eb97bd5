#pragma once
// Sign-in, the password reset, the terms and the real-name gate.

#include "shell/navigation/Route.h"

#include <QString>
#include <functional>

namespace Routes {

struct AuthenticationArgs {
    QString name;
    QString idCard;
    bool canEdit = true;
};
struct QRcodeLoginArgs {
    QString webUrl;
};
struct TreatyArgs {
    bool isFuWu = true;  // the service agreement, else the privacy terms
};

// The calling-code picker: `chosen` gets the picked area's code ("+86") before the picker closes.
struct AreaArgs {
    std::function<void(const QString& intervalCode)> chosen;
};

struct ForgetPassword { static constexpr char name[] = "ForgetViewController"; using Args = NoArgs; };
struct Authentication { static constexpr char name[] = "AuthenticationViewController"; using Args = AuthenticationArgs; };
struct QRcodeLogin { static constexpr char name[] = "QRcodeLoginViewController"; using Args = QRcodeLoginArgs; };
struct Treaty { static constexpr char name[] = "TreatyController"; using Args = TreatyArgs; };
struct Area { static constexpr char name[] = "AreaViewController"; using Args = AreaArgs; };

}  // namespace Routes
