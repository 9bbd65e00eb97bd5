/*
 * Fetches one of two agreement texts when the view loads and reports the outcome, loaded or
 * failed, through a single signal.
 */
#include "signin/TreatyController.h"

#include "foundation/MLXLanguageManager.h"
#include "signin/SignInService.h"

TreatyController::TreatyController(std::shared_ptr<signin::SignInService> service, bool isFuWu, QObject* parent)
    : BaseViewController(QStringLiteral("TreatyView"), QStringLiteral("SignIn"), parent),
      service_(std::move(service)),
      isFuWu_(isFuWu) {
    setTitle(isFuWu_ ? mlxTr(QStringLiteral("《服务协议》")) : mlxTr(QStringLiteral("《隐私条款》")));
}

void TreatyController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Without a service the page goes straight to failed instead of loading forever.
    if (!service_) {
        loading_ = false;
        failed_ = true;
        emit textChanged();
        return;
    }
    service_->agreementText(isFuWu_, whileAlive([this](const std::optional<QString>& text) {
        loading_ = false;
        // Only an absent value counts as failure; an empty text does not.
        failed_ = !text;
        text_ = text.value_or(QString());
        emit textChanged();
    }));
}
