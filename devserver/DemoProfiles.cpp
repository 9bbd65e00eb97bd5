#include "devserver/DemoProfiles.h"

#include "devserver/SocialStore.h"

namespace devserver {

bool seedDemoProfiles(Store& store) {
    SocialStore social(store);
    if (!social.open()) return false;
    struct Seed {
        const char* account;
        const char* code;
        const char* signature;
        const char* bindingKey;
        const char* binding;
    };
    const Seed seeds[] = {
        {"demo1", "IMDEMO1", "今天也要元气满满", "qqNumber", "10086001"},
        {"demo2", "IMDEMO2", "Keep calm and chat on", "mailboxUrl", "demo2@example.com"},
    };
    for (const Seed& s : seeds) {
        const auto user = store.userByAccount(QString::fromLatin1(s.account));
        if (!user) return false;
        if (!social.profileValue(user->uid, QStringLiteral("whatsUp")).isEmpty()) continue;
        if (!social.setInviteCode(user->uid, QString::fromLatin1(s.code))) return false;
        social.updateProfile(user->uid, {{QStringLiteral("whatsUp"), QString::fromUtf8(s.signature)},
                                         {QString::fromLatin1(s.bindingKey), QString::fromLatin1(s.binding)}});
    }
    return true;
}

}  // namespace devserver
