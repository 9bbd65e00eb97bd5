#pragma once
// The real-name verification gate: legal name and ID-card number, a certify id from the server,
// the face verification for it, and the report of a passed verification. No way back: the user
// leaves by passing or by signing out. Opened by the shell's real-name check through the route
// Routes::Authentication, once (ViewControllerFactory::openOnce).

#include "shell/navigation/BaseViewController.h"
#include "signin/FaceVerification.h"

#include <memory>

namespace signin {
class SignInService;
}

class AuthenticationViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app shell")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString idCard READ idCard NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit CONSTANT)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY changed)

public:
    // `face`: the face-verification kit (null: the stand-in, which answers 1001).
    AuthenticationViewController(std::shared_ptr<signin::SignInService> service, QString name, QString idCard,
                                 bool canEdit, std::shared_ptr<FaceVerificationService> face = nullptr,
                                 QObject* parent = nullptr);
    ~AuthenticationViewController() override;

    bool hasBackButton() const override { return false; }
    std::optional<bool> gestureRecognizerShouldBegin() const override { return false; }

    QString name() const { return name_; }
    void setName(const QString& v);
    QString idCard() const { return idCard_; }
    // Sets the ID-card text without the input filter.
    void setIdCard(const QString& v);
    bool canEdit() const { return canEdit_; }
    bool startEnabled() const { return startEnabled_; }

    // The ID field's filter: the edit is taken only when what it inserts is of "0123456789xX".
    Q_INVOKABLE bool idCardEdited(const QString& newText);
    Q_INVOKABLE void getCertifyId();
    void submitInfo(const QString& certifyId);
    Q_INVOKABLE void logout();

signals:
    void changed();

private:
    std::shared_ptr<FaceVerificationService> face_;
    void onVerified(int code, int retCode);

    std::shared_ptr<signin::SignInService> service_;
    QString name_;
    QString idCard_;
    bool canEdit_;
    bool startEnabled_ = true;
};
