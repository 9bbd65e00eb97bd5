#pragma once
// The pay-password screen: sets the six-digit pay password (new, then again) or changes it (old,
// new, new again) by PayPasswordSteps, and sends it through the wallet service, which marks and
// archives the signed-in record on success. Opened by the send-red-packet screen, and by the
// wallet's pay-password row and withdrawal when no pay password is set.

#include "shell/navigation/BaseViewController.h"
#include "wallet/pay/PayPasswordSteps.h"
#include "wallet/pay/PinEntry.h"

#include <memory>

namespace wallet {

class PaypasswordViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString instruction READ instruction NOTIFY stateChanged)
    Q_PROPERTY(bool buttonOn READ buttonOn NOTIFY stateChanged)
    Q_PROPERTY(int entryLength READ entryLength NOTIFY stateChanged)

public:
    PaypasswordViewController();

    QString heading() const;
    QString instruction() const;
    bool buttonOn() const { return steps_ && steps_->buttonOn() && !steps_->submitting(); }
    int entryLength() const { return entry_.length(); }
    int step() const { return steps_ ? steps_->step() : -1; }

    void viewDidLoad() override;

    // The digit entry.
    Q_INVOKABLE void typeDigit(const QString& digit);
    Q_INVOKABLE void deleteDigit();
    // "完成".
    Q_INVOKABLE void pwdClick();

signals:
    void stateChanged();

private:
    void apply(const PayPasswordSteps::Effects& e);
    void submit();

    std::unique_ptr<PayPasswordSteps> steps_;
    PinEntry entry_;
};

}  // namespace wallet
