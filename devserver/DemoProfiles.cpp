/*
 * Fills in profile values of users that exist already, in two independent passes. seedDemoProfiles
 * takes demo1 and demo2 from a table, and seedDemoUserDetails goes through all uids and computes
 * its values from them, so equal uids and times give equal results. Both take an empty profile
 * value as the sign that a user still needs seeding.
 */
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
    // bindingKey is the profile key that binding is stored under, so the two users fill different
    // fields.
    const Seed seeds[] = {
        {"demo1", "IMDEMO1", "今天也要元气满满", "qqNumber", "10086001"},
        {"demo2", "IMDEMO2", "Keep calm and chat on", "mailboxUrl", "demo2@example.com"},
    };
    for (const Seed& s : seeds) {
        const auto user = store.userByAccount(QString::fromLatin1(s.account));
        if (!user) return false;
        // The signature is the marker and is written after the invitation code, so a failure there
        // leaves the user to be seeded at the next start.
        if (!social.profileValue(user->uid, QStringLiteral("whatsUp")).isEmpty()) continue;
        if (!social.setInviteCode(user->uid, QString::fromLatin1(s.code))) return false;
        social.updateProfile(user->uid, {{QStringLiteral("whatsUp"), QString::fromUtf8(s.signature)},
                                         {QString::fromLatin1(s.bindingKey), QString::fromLatin1(s.binding)}});
    }
    return true;
}

bool seedDemoUserDetails(Store& store, qint64 nowMs) {
    SocialStore social(store);
    if (!social.open()) return false;
    constexpr qint64 kHour = 3600 * 1000;
    constexpr qint64 kDay = 24 * kHour;
    for (const qint64 uid : store.userIds()) {
        if (store.lastSignIn(uid) || !social.profileValue(uid, QStringLiteral("userSex")).isEmpty()) continue;
        const auto user = store.userById(uid);
        if (!user) continue;
        // demo1 is a man, demo2 a woman; the others alternate.
        QString sex = uid % 2 ? QStringLiteral("1") : QStringLiteral("2");
        if (user->account == u"demo1") sex = QStringLiteral("1");
        else if (user->account == u"demo2") sex = QStringLiteral("2");
        social.updateProfile(uid, {{QStringLiteral("userSex"), sex}});
        // Between 30 and 729 days back, plus up to 23 hours. uid 5 gives 30 + 185 = 215 days and 5
        // hours.
        store.setRegisteredAt(uid, nowMs - (30 + (uid * 37) % 700) * kDay - (uid % 24) * kHour);
        // Less than 72 hours back, so it falls after the registration: uid 5 gives 65 hours and 5
        // minutes.
        store.setLastSignIn(uid, nowMs - ((uid * 13) % 72) * kHour - (uid % 60) * 60 * 1000);
    }
    return true;
}

}  // namespace devserver
