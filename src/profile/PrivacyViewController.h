#pragma once
// Privacy: the friend-verification switch (kept on the server and in "friendVerification"), the
// user's phone number, account number and QQ number, and the ways to the add-me-ways screen and
// the blacklist. The add-me-ways screen holds the phone and QR-code switches, kept on the server.
// A switch changes only after the server accepted the change, and ignores taps while its request
// is in flight.

#include "profile/SettingsService.h"
#include "shell/navigation/BaseViewController.h"

#include <memory>

namespace profile {

class PrivacyViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool verificationOn READ verificationOn NOTIFY verificationOnChanged)
    Q_PROPERTY(QString mobile READ mobile NOTIFY valuesChanged)
    Q_PROPERTY(QString chatid READ chatid NOTIFY valuesChanged)
    Q_PROPERTY(QString qqNumber READ qqNumber NOTIFY valuesChanged)

public:
    explicit PrivacyViewController(std::shared_ptr<SettingsService> service, QObject* parent = nullptr);

    // 1 when verification is off, 0 when on.
    int isoffFlag() const { return isoffFlag_; }
    bool verificationOn() const { return isoffFlag_ == 0; }
    QString mobile() const { return mobile_; }
    QString chatid() const { return chatid_; }
    QString qqNumber() const { return qqNumber_; }
    bool inFlight() const { return inFlight_; }

    void viewDidLoad() override;
    Q_INVOKABLE void switchClick();
    Q_INVOKABLE void didSelectRow(int row);

signals:
    void verificationOnChanged();
    void valuesChanged();

private:
    std::shared_ptr<SettingsService> service_;
    int isoffFlag_ = 0;
    QString mobile_, chatid_, qqNumber_;
    bool inFlight_ = false;
};

class AddmeWayViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool phoneOn READ phoneOn NOTIFY waysChanged)
    Q_PROPERTY(bool qrOn READ qrOn NOTIFY waysChanged)

public:
    explicit AddmeWayViewController(std::shared_ptr<SettingsService> service, QObject* parent = nullptr);

    // 1 when the way is not allowed, 0 when allowed.
    int phoneFlag() const { return phoneFlag_; }
    int idFlag() const { return idFlag_; }
    int ttFlag() const { return ttFlag_; }
    int erFlag() const { return erFlag_; }
    bool phoneOn() const { return phoneFlag_ == 0; }
    bool qrOn() const { return erFlag_ == 0; }

    void viewDidLoad() override;
    // The phone row's switch ("mobileType") and the QR-code row's ("qrCodeType").
    Q_INVOKABLE void phoneSwitchClick() { toggle(QStringLiteral("mobileType"), phoneFlag_, phoneBusy_); }
    Q_INVOKABLE void erSwitchClick() { toggle(QStringLiteral("qrCodeType"), erFlag_, erBusy_); }

signals:
    void waysChanged();

private:
    void toggle(const QString& key, int& flag, bool& busy);

    std::shared_ptr<SettingsService> service_;
    int phoneFlag_ = 0, idFlag_ = 1, ttFlag_ = 1, erFlag_ = 1;
    bool phoneBusy_ = false, erBusy_ = false;
};

}  // namespace profile
