#pragma once
// A user record in the server's account shape. Nothing in the client stores it; like the
// signed-in user it never keeps a password ("userPsw" is dropped, "payPassword" becomes a marker).

#include "foundation/Json.h"

#include <QString>

struct UserModel {
    QString logoutTime;
    QString userUid;
    QString nickname;
    QString latestLoginTime;
    QString latitude;
    QString longitude;
    QString userAvatarFileName;
    QString invitationCode;
    QString balance;
    QString latest_login_ip;
    QString latestLoginIp;
    QString registerTime;
    QString mobile;
    QString totalOnlineSecond;
    QString chatid;
    QString areaCode;
    QString whatsUp;
    QString qqNumber;
    QString isCert;
    QString wxNumber;
    QString mailboxUrl;
    QString payPassword;  // marker or empty
    QString userPsw;      // never set
    QString accessToken;
    QString token;
    qint64 isOnline = 0;
    qint64 userStatus = 0;
    qint64 userSex = 0;
    qint64 liveStatus = 0;
    qint64 userType = 0;
    qint64 isInsider = 0;
    qint64 expiresIn = 0;
    qint64 grade = 0;
    qint64 maxFriend = 0;

    static const FieldTable<UserModel>& fieldTable();
};
