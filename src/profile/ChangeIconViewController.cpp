/*
 * Passes the chosen icon name to the switcher and logs the outcome; without a switcher it logs a
 * failure.
 */
#include "profile/ChangeIconViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"

namespace profile {

ChangeIconViewController::ChangeIconViewController(std::shared_ptr<AppIconSwitcher> switcher, QObject* parent)
    : BaseViewController(QStringLiteral("ChangeIconView"), QStringLiteral("Profile"), parent),
      switcher_(std::move(switcher)) {
    setTitle(mlxTr(QStringLiteral("更换图标")));
    // The title is stored already translated, so it has to be looked up again when the language
    // changes.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("更换图标"))); });
}

void ChangeIconViewController::changeImageNames(const QString& name) {
    if (!switcher_) {
        IMLOG(QStringLiteral("失败"));
        return;
    }
    // The callback captures nothing of the screen, so it may run after the screen is gone.
    switcher_->setAlternateIconName(name, [](bool ok) { IMLOG(ok ? QStringLiteral("成功") : QStringLiteral("失败")); });
}

}  // namespace profile
