#include "signin/FaceVerification.h"

#include "server/AppConfig.h"

#include <QStringList>

namespace {
std::shared_ptr<FaceVerificationService>& current() {
    static std::shared_ptr<FaceVerificationService> s = std::make_shared<ChosenCodeFaceVerification>();
    return s;
}
}  // namespace

std::shared_ptr<FaceVerificationService> FaceVerificationService::shared() { return current(); }

void FaceVerificationService::setShared(std::shared_ptr<FaceVerificationService> service) {
    current() = service ? std::move(service) : std::make_shared<ChosenCodeFaceVerification>();
}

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
