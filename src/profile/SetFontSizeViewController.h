#pragma once
// The font size: a six-step slider that snaps to whole levels, a preview of the two texts at the
// size the chosen level will give, and "保存", which on confirmation stores the level and builds
// the screens again with it (instead of ending the process).

#include "profile/SettingsService.h"
#include "shell/navigation/BaseViewController.h"

#include <memory>

namespace profile {

class SetFontSizeViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY sliderValueChanged)
    Q_PROPERTY(int coefficient READ coefficient NOTIFY sliderValueChanged)
    // The size the preview asks the scaled font factory for: 14 x candidate scale / current scale.
    Q_PROPERTY(double previewSize READ previewSize NOTIFY sliderValueChanged)
    Q_PROPERTY(bool tapEnabled READ tapEnabled NOTIFY tapEnabledChanged)

public:
    explicit SetFontSizeViewController(std::shared_ptr<SettingsService> service, QObject* parent = nullptr);

    double sliderValue() const { return sliderValue_; }
    int coefficient() const { return coefficient_; }
    double previewSize() const;
    bool tapEnabled() const { return tapEnabled_; }

    // The value rounded to a whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
    static int numberFormat(double value);
    // The level under a tap at x in a slider of that width.
    static int levelAt(double x, double sliderWidth);

    // The slider moved to a value.
    Q_INVOKABLE void valueChanged(double value);
    // A tap at x in a slider of that width.
    Q_INVOKABLE void tapAction(double x, double sliderWidth);
    Q_INVOKABLE void sliderTouchDown();
    Q_INVOKABLE void sliderTouchUp();
    // "保存": the confirmation.
    void doSave();

signals:
    void sliderValueChanged();
    void tapEnabledChanged();

private:
    void choose(int level);

    std::shared_ptr<SettingsService> service_;
    double sliderValue_;
    int coefficient_ = 0;
    bool tapEnabled_ = true;
};

}  // namespace profile
