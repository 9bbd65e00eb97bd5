#pragma once
// The send-red-packet screen of a chat: one-to-one (one packet to the friend) or group (password,
// lucky or ordinary packets, with a count). The form's filters and checks are RedPacketForm's;
// the pay password is asked in a six-digit pop-up and the packet paid through the wallet service.
// The paid packet goes to the request's delegate once, the moment the reply arrives, even when
// the screen has gone meanwhile; the success steps after it only animate and close the screen.

#include "shell/navigation/BaseViewController.h"
#include "shell/wallet/RedEnvelopeDelegate.h"
#include "wallet/pay/PinEntry.h"
#include "wallet/redpacket/RedPacketForm.h"

#include <memory>

class Timer;

namespace wallet {

class HongCardController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool group READ group CONSTANT)
    Q_PROPERTY(bool canEditPrompt READ canEditPrompt CONSTANT)
    Q_PROPERTY(QString defaultGreeting READ defaultGreeting CONSTANT)
    Q_PROPERTY(int kind READ kind NOTIFY formChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY formChanged)
    Q_PROPERTY(QString amountLabel READ amountLabel NOTIFY formChanged)
    Q_PROPERTY(QString amount READ amount NOTIFY formChanged)
    Q_PROPERTY(QString count READ count NOTIFY formChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY formChanged)
    Q_PROPERTY(int pinState READ pinState NOTIFY pinChanged)
    Q_PROPERTY(int pinLength READ pinLength NOTIFY pinChanged)

public:
    // The pay-password pop-up: hidden, taking digits, submitting, paid.
    enum PinState { PinHidden = 0, PinEntering, PinSubmitting, PinPaid };
    Q_ENUM(PinState)

    explicit HongCardController(RedEnvelopeRequest request);
    ~HongCardController() override;

    bool group() const { return request_.redType != 0; }
    bool canEditPrompt() const { return request_.canEditPrompt; }
    QString defaultGreeting() const { return defaultGreeting_; }
    int kind() const { return int(kind_); }
    QString hint() const;
    QString amountLabel() const;
    QString amount() const { return amount_; }
    QString count() const { return count_; }
    QString greeting() const { return greeting_; }
    int pinState() const { return pinState_; }
    int pinLength() const { return pin_.length(); }

    void viewDidLoad() override;

    // The type bar (group screen): 0 password, 1 lucky, 2 ordinary.
    Q_INVOKABLE void selectKind(int kind);
    // The fields: each takes the text it would hold after an edit; false (text unchanged) when
    // the filter refuses it.
    Q_INVOKABLE bool editAmount(const QString& text);
    Q_INVOKABLE bool editCount(const QString& text);
    Q_INVOKABLE bool editGreeting(const QString& text);
    // "塞钱进红包".
    Q_INVOKABLE void clickSendRedEnvelopes();
    // The pop-up.
    Q_INVOKABLE void typePinDigit(const QString& digit);
    Q_INVOKABLE void deletePinDigit();
    Q_INVOKABLE void closePin();
    Q_INVOKABLE void back();

signals:
    void formChanged();
    void pinChanged();

private:
    void submitVerification();
    void paid(bool ok);
    void setPinState(PinState state);

    RedEnvelopeRequest request_;
    RedPacketForm::Kind kind_ = RedPacketForm::Kind::Password;
    QString amount_, count_, greeting_, defaultGreeting_;
    PinEntry pin_;
    PinState pinState_ = PinHidden;
    std::optional<RedPackOrder> order_;
    std::unique_ptr<Timer> closeTimer_;
};

}  // namespace wallet
