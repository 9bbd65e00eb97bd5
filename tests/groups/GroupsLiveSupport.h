#pragma once
// What the groups live tests share: users made on the local server, friendships between them and
// the groups a user is in, each as that user asks the server.
#include "support/DevServer.h"
#include "support/DevUser.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace groupslive {

inline std::unique_ptr<testsupport::DevUser> newUser(testsupport::DevServer& server, const QString& account,
                                                     const QString& nickname) {
    testsupport::DevUser anonymous;
    anonymous.ip->BASE_URL = server.httpBase();
    anonymous.post(QStringLiteral("api/auth/addUser"),
                   {{"mobile", account}, {"password", "pw-123456"}, {"nickname", nickname}});
    return testsupport::DevUser::signIn(server, account);
}

inline void befriend(testsupport::DevUser& a, testsupport::DevUser& b) {
    ASSERT_TRUE(a.post(QStringLiteral("api/friend/addFriend"), {{"friendUid", b.uid()}, {"desc", ""}}).ok);
    b.post(QStringLiteral("api/friend/agreeAddFriend"), {{"friendUid", a.uid()}});
}

inline QStringList groupsOf(testsupport::DevUser& u) {
    QStringList out;
    for (const QVariant& g : u.post(QStringLiteral("api/auth/getGroupInfoList"), {}).data.toList())
        out << g.toMap().value("gId").toString();
    return out;
}

}  // namespace groupslive
