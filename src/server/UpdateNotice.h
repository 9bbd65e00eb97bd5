#pragma once
// The update notice an app-config reply may carry ("versionStatus", "iosTitle",
// "iosUpdateContent", "iosAddress"), as the alert the shell presents.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

struct UpdateNotice {
    int versionStatus = 0;  // 1 forced, 2 optional
    QString title;
    QString message;        // trimmed of outer spaces and tabs, "#@" as line breaks
    QString address;        // opened by "确认"
    bool offersConfirm = false;
    bool offersCancel = false;
    // "确认" opens the address and leaves the alert on screen.
    bool rejectsDismiss = true;

    // Nothing for "versionStatus" 0 or absent. A status other than 1 and 2 is shown like an
    // optional update, so that the alert can always be closed.
    static std::optional<UpdateNotice> fromAppConfig(const QVariantMap& reply);
};
