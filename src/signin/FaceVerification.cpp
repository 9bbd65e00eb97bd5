/*
 * Answers each verification synchronously: the certify id is recorded first, then the completion
 * runs with the preset response before verifyWith returns; an empty completion is skipped.
 */
#include "signin/FaceVerification.h"

#include "server/AppConfig.h"

#include <QStringList>

QVariantMap ChosenCodeFaceVerification::getMetaInfo() {
    return {{"deviceType", QStringLiteral("linux")},
            {"apdidToken", QString()},
            {"appName", AppConfig::appName()},
            {"appVersion", AppConfig::appVersion()},
            {"bioMetaInfo", QStringLiteral("stand-in")}};
}

void ChosenCodeFaceVerification::verifyWith(const QString& certifyId, const QVariantMap&, Completion onCompletion) {
    certifyIds << certifyId;
    if (onCompletion) onCompletion(response_);
}
