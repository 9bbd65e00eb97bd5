#include "groups/strip/MemberAvatarEpoch.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace groups {
namespace {

QHash<QString, qint64>& epochs() {
    static QHash<QString, qint64> map;
    return map;
}

// Starts from the clock so that a new run does not reuse the addresses the image cache kept
// from an earlier one.
qint64 next(qint64 previous) { return std::max(previous + 1, QDateTime::currentMSecsSinceEpoch()); }

}  // namespace

qint64 MemberAvatarEpoch::current(const QString& accountUid) {
    auto it = epochs().find(accountUid);
    if (it == epochs().end()) it = epochs().insert(accountUid, next(0));
    return *it;
}

qint64 MemberAvatarEpoch::renew(const QString& accountUid) {
    const auto it = epochs().constFind(accountUid);
    const qint64 value = next(it == epochs().constEnd() ? 0 : *it);
    epochs().insert(accountUid, value);
    return value;
}

void MemberAvatarEpoch::resetForTests() { epochs().clear(); }

}  // namespace groups
