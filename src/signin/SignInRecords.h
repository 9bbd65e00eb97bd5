#pragma once
// Small records around signing in, kept in memory only (never stored or turned into JSON):
// the registered user the sign-in screen fills its fields from, and two further user and
// sign-in records.

#include <QString>

namespace signin {

// A registered user, as the sign-in screen reads it (user_uid and user_psw).
struct UserRegisterDTO {
    QString user_uid;  // user name or id
    QString user_mail;
    QString nickname;
    QString user_psw;
    QString user_sex;
};

struct User2 {
    bool valid = true;
    QString loginName;
    QString trueName;
    QString loginPsw;
    QString serverTimeAtLogin;
    QString ip;

    // True when loginName is the configured administrator login name; with none configured
    // (the default), or without a login name, never.
    bool isSuperMan() const;

    static QString administratorLoginName();
    static void setAdministratorLoginName(const QString& name);
};

struct LoginInfo2 {
    QString loginName;
    QString clientVersion;
    QString loginPsw;
    QString deviceInfo;
    QString osType;
    QString deviceID;
};

}  // namespace signin
