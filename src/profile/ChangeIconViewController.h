#pragma once
// The app icon chooser: two buttons, "第一个图标" and "第二个图标", that ask the icon switcher for
// "icon1" and "icon2"; the outcome is only logged ("成功" or "失败").

#include "profile/AppIconSwitcher.h"
#include "shell/navigation/BaseViewController.h"

#include <memory>

namespace profile {

class ChangeIconViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit ChangeIconViewController(std::shared_ptr<AppIconSwitcher> switcher, QObject* parent = nullptr);

    Q_INVOKABLE void oneClick() { changeImageNames(QStringLiteral("icon1")); }
    Q_INVOKABLE void twoClick() { changeImageNames(QStringLiteral("icon2")); }
    void changeImageNames(const QString& name);

private:
    std::shared_ptr<AppIconSwitcher> switcher_;
};

}  // namespace profile
