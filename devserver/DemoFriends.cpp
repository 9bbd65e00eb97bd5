/*
 * Creates a fixed set of users and ties them to demo1 in three ways: as friends, as senders of a
 * request that waits for demo1, or not at all. Accounts and friendships go through the Store,
 * while the remark and the requests go through a SocialStore opened on that same Store. demo1 has
 * to exist beforehand, since its uid is one end of the links made here. A step that reports
 * failure ends the seeding with false.
 */
#include "devserver/DemoFriends.h"

#include "devserver/SocialStore.h"

namespace devserver {
namespace {

const QString kPassword = QStringLiteral("demo-pass-1");

struct DemoUser {
    const char* account;
    const char* mobile;
    const char* nickname;
};

}  // namespace

bool seedDemoFriends(Store& store) {
    // This account stands for the whole seed: once it exists, nothing below is created or linked a
    // second time.
    if (store.userByAccount(QStringLiteral("zhangwei"))) return true;
    const auto demo1 = store.userByAccount(QStringLiteral("demo1"));
    if (!demo1) return false;
    SocialStore social(store);
    if (!social.open()) return false;
    auto create = [&](const DemoUser& u) {
        return store.createUser(QString::fromLatin1(u.account), QString::fromLatin1(u.mobile),
                                QString::fromUtf8(u.nickname), kPassword);
    };

    const DemoUser friends[] = {
        {"zhangwei", "13800000101", "张伟"},    {"lina", "13800000102", "李娜"},   {"wangfang", "13800000103", "王芳"},
        {"chenjing", "13800000104", "陈静"},    {"liuyang", "13800000105", "刘洋"},
        {"zengxiaoxian", "13800000106", "曾小贤"}, {"lilei", "13800000107", "李雷"}, {"alice", "13800000108", "Alice"},
        {"bob", "13800000109", "bob"},          {"li_lei", "13800000110", "Li Lei"},
        {"abc123", "13800000111", "123abc"},    {"emile", "13800000112", "Émile"},
        {"happy", "13800000113", "😀开心果"},
    };
    for (const DemoUser& u : friends) {
        const auto uid = create(u);
        if (!uid || !store.addFriendship(demo1->uid, *uid)) return false;
        // Wrapped in QLatin1String so that the text is compared; == on the bare char pointers
        // would compare addresses.
        if (QLatin1String(u.account) == QLatin1String("zengxiaoxian") &&
            !social.setRemark(demo1->uid, *uid, QStringLiteral("贤哥")))
            return false;
    }

    const auto hanmeimei = create({"hanmeimei", "13800000121", "韩梅梅"});
    const auto zhaolei = create({"zhaolei", "13800000122", "赵磊"});
    if (!hanmeimei || !zhaolei) return false;
    if (!social.addRequest(*hanmeimei, demo1->uid, QStringLiteral("我是韩梅梅，加个好友吧"), QString())) return false;
    if (!social.addRequest(*zhaolei, demo1->uid, QString(), QString())) return false;

    // No friendship or request is recorded for these two, so their uids are dropped and only the
    // success of both creations is returned.
    return create({"sunli", "13800000131", "孙丽"}) && create({"kevin", "13800000132", "Kevin Wu"});
}

}  // namespace devserver
