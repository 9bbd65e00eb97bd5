/*
 * Turns an app-config reply into the update alert's texts and buttons, or into nothing when its
 * status is 0.
 */
#include "server/UpdateNotice.h"

#include "foundation/Collections.h"
#include "foundation/Json.h"


namespace {
QString trimSpacesAndTabs(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s.at(b) == u' ' || s.at(b) == u'\t')) ++b;
    while (e > b && (s.at(e - 1) == u' ' || s.at(e - 1) == u'\t')) --e;
    return s.mid(b, e - b);
}
}  // namespace

std::optional<UpdateNotice> UpdateNotice::fromAppConfig(const QVariantMap& reply) {
    const QVariant v = reply.value(QStringLiteral("versionStatus"));
    // A boolean keeps status at 0, so true does not pass for the forced status 1.
    qint64 status = 0;
    if (v.typeId() == QMetaType::QString) status = Json::leadingInteger(v.toString());
    else if (v.typeId() != QMetaType::Bool) status = Json::integerOf<qint64>(v).value_or(0);
    if (status == 0) return std::nullopt;

    UpdateNotice n;
    n.versionStatus = Numbers::clampTo<int>(status);
    n.title = Collections::stringValue(reply, QStringLiteral("iosTitle"));
    // Trimming comes first, so a "#@" at either end survives as a line break.
    n.message = trimSpacesAndTabs(Collections::stringValue(reply, QStringLiteral("iosUpdateContent")))
                    .replace(QStringLiteral("#@"), QStringLiteral("\n"));
    n.address = Collections::stringValue(reply, QStringLiteral("iosAddress"));
    if (status == 1) {
        n.offersConfirm = true;
    } else {
        // Confirm needs an address to open; cancel is offered regardless, so the alert has at
        // least one button.
        n.offersConfirm = !n.address.isEmpty();
        n.offersCancel = true;
    }
    return n;
}
