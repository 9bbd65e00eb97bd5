/*
 * Creates two users without any friendship or request, one with a filled-in profile and one with
 * an empty signature.
 */
#include "devserver/DemoStrangers.h"

#include "devserver/SocialStore.h"

namespace devserver {

bool seedDemoStrangers(Store& store) {
    // The first account created marks the seed as done.
    if (store.userByAccount(QStringLiteral("zhouxun"))) return true;
    SocialStore social(store);
    if (!social.open()) return false;
    const QString pw = QStringLiteral("demo-pass-1");
    const auto zhou = store.createUser(QStringLiteral("zhouxun"), QStringLiteral("13800000141"), QStringLiteral("周迅"), pw);
    const auto wu = store.createUser(QStringLiteral("wuyu"), QStringLiteral("13800000142"), QStringLiteral("吴宇"), pw);
    // Both results are checked before either uid is dereferenced.
    if (!zhou || !wu) return false;
    social.updateProfile(*zhou, {{"mailboxUrl", "zhou.xun@example.com"}, {"whatsUp", "海阔天空"}, {"userSex", "2"}});
    social.updateProfile(*wu, {{"whatsUp", ""}});
    return true;
}

}  // namespace devserver
