/*
 * Runs the about screen and the suggestion form, both over a shared settings service. The about
 * screen reads the version once and answers taps on its rows, one of which opens the form. The
 * form holds the text and a busy flag, sends one complaint at a time, and closes itself when the
 * service reports success.
 */
#include "profile/AboutmlxViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ProfileRoutes.h"
#include "ui/Toast.h"

namespace profile {

// The version is read through the member service_, which is declared before version_ and so is
// already set, while the parameter has been moved from by then. A null service gives an empty
// version.
AboutmlxViewController::AboutmlxViewController(std::shared_ptr<SettingsService> service, QObject* parent)
    : BaseViewController(QStringLiteral("AboutmlxView"), QStringLiteral("Profile"), parent),
      service_(std::move(service)),
      version_(service_ ? service_->appVersion() : QString()) {
    setTitle(mlxTr(QStringLiteral("关于")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("关于"))); });
}

void AboutmlxViewController::didSelectRow(int row) {
    if (row == 0) {
        ViewControllerFactory::open<Routes::Suggest>(navigationController(), {});
    } else if (row == 1) {
        // Without a service no update is announced, so the toast says the app is up to date.
        const bool update = service_ && announcesUpdate(service_->versionStatus());
        if (Toast* toast = context().toast())
            toast->showUserDefineToast_OK(update ? mlxTr(QStringLiteral("请及时更新到最新版本"))
                                                 : mlxTr(QStringLiteral("已是最新版本")));
    }
}

SuggestViewController::SuggestViewController(std::shared_ptr<SettingsService> service, QObject* parent)
    : BaseViewController(QStringLiteral("SuggestView"), QStringLiteral("Profile"), parent),
      service_(std::move(service)) {
    setTitle(mlxTr(QStringLiteral("建议与投诉")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("建议与投诉"))); });
}

void SuggestViewController::setText(const QString& text) {
    // An unchanged text emits nothing, which ends the round trip of a two-way binding.
    if (text == text_) return;
    text_ = text;
    emit textChanged();
}

// Text equal to the prompt in the current language is refused like an empty one. Nothing is
// trimmed.
void SuggestViewController::submitClick() {
    if (submitting_) return;
    // The placeholder is drawn apart from the text, so only an empty text is refused.
    if (text_.isEmpty() || text_ == mlxTr(QStringLiteral("请输入您的建议与投诉"))) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("请输入您的建议与投诉")));
        return;
    }
    if (!service_) return;
    // Set before the call so that a second tap is turned away by the check at the top, even if the
    // reply comes at once.
    setSubmitting(true);
    service_->addComplaint(text_, whileAlive([this](bool ok, const QVariant&) {
        setSubmitting(false);
        // On failure the form stays open with its text, ready for another submit.
        if (!ok) return;
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("反馈成功,我们会及时处理")));
        if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
    }));
}

void SuggestViewController::setSubmitting(bool on) {
    if (on == submitting_) return;
    submitting_ = on;
    emit submittingChanged();
}

}  // namespace profile
