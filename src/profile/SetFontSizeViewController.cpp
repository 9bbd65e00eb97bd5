/*
 * Turns slider moves and taps into whole font levels and keeps the choice in the screen until it
 * is confirmed. Moves and taps both end in choose(), whose signal updates slider and preview
 * together. While the handle is held, taps are ignored. Confirming stores the level first and then
 * rebuilds the screens, which read it.
 */
#include "profile/SetFontSizeViewController.h"

#include "foundation/CustomFontSizeTool.h"
#include "foundation/MLXLanguageManager.h"
#include "ui/Alerts.h"

#include <QPointer>
#include <algorithm>
#include <cfenv>
#include <cmath>

namespace profile {

SetFontSizeViewController::SetFontSizeViewController(std::shared_ptr<SettingsService> service, QObject* parent)
    : BaseViewController(QStringLiteral("SetFontSizeView"), QStringLiteral("Profile"), parent),
      service_(std::move(service)),
      sliderValue_(CustomFontSizeTool::getFontSizeCoefficient()) {
    setTitle(mlxTr(QStringLiteral("字体大小")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("字体大小"))); });
    navigationItem()->addRightItem(QStringLiteral("saveButton"), QStringLiteral(MLX_KEY("保存")), [this] { doSave(); });
}

double SetFontSizeViewController::previewSize() const {
    const int level = coefficient_ != 0 ? coefficient_ : CustomFontSizeTool::getFontSizeCoefficient();
    // The font factory multiplies by the current scale, so that scale is divided out here. With a
    // candidate scale of 1.2 and a current one of 1.0 the result is 16.8; before a choice both are
    // equal and it is 14.
    return 14.0 * double(CustomFontSizeTool::scaleForLevel(level)) / double(CustomFontSizeTool::getScaleCoefficient());
}

int SetFontSizeViewController::numberFormat(double value) {
    const int saved = std::fegetround();
    // nearbyint follows the thread's rounding mode, so the mode is set for this call and then put
    // back.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    return int(rounded);
}

int SetFontSizeViewController::levelAt(double x, double sliderWidth) {
    const double usable = sliderWidth - 30;
    if (usable <= 0) return CustomFontSizeTool::kMinLevel;
    // The track loses 15 points at either end, and six levels make five intervals. For a width of
    // 330, x = 15 gives 1, x = 105 gives 2.5 and so 2, x = 315 gives 6; taps beyond the ends are
    // clamped.
    const int level = numberFormat((x - 15) / usable * 5 + 1);
    return std::clamp(level, CustomFontSizeTool::kMinLevel, CustomFontSizeTool::kMaxLevel);
}

void SetFontSizeViewController::valueChanged(double value) {
    const int rounded = numberFormat(value);
    // Stops the echo when the view reports back the level just set. A value of 3.2 with level 3
    // chosen still goes on, so that the signal snaps the handle back to 3.
    if (double(rounded) == value && rounded == coefficient_) return;
    choose(std::clamp(rounded, CustomFontSizeTool::kMinLevel, CustomFontSizeTool::kMaxLevel));
}

void SetFontSizeViewController::tapAction(double x, double sliderWidth) {
    if (!tapEnabled_) return;
    choose(levelAt(x, sliderWidth));
}

void SetFontSizeViewController::sliderTouchDown() {
    if (!tapEnabled_) return;
    tapEnabled_ = false;
    emit tapEnabledChanged();
}

void SetFontSizeViewController::sliderTouchUp() {
    if (tapEnabled_) return;
    tapEnabled_ = true;
    emit tapEnabledChanged();
}

void SetFontSizeViewController::choose(int level) {
    sliderValue_ = level;
    coefficient_ = level;
    emit sliderValueChanged();
}

void SetFontSizeViewController::doSave() {
    auto* alert = new UIAlertController(mlxTr(QStringLiteral("提示")), mlxTr(QStringLiteral("重启app生效")));
    alert->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Cancel);
    QPointer<SetFontSizeViewController> self(this);
    const std::shared_ptr<SettingsService> service = service_;
    alert->addAction(mlxTr(QStringLiteral("确定")), UIAlertController::Default, [self, service] {
        // Without a choice nothing is stored, but the screens are still rebuilt. The alert may
        // outlive the screen, hence the guarded pointer and the separate hold on the service.
        if (self && self->coefficient_ != 0) CustomFontSizeTool::setFontSizeCoefficient(self->coefficient_);
        if (service) service->rebuildScreens();
    });
    alert->present(context().window());
}

}  // namespace profile
