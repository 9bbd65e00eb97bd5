#pragma once
// The real-name verification gate: legal name and ID-card number, a certify id from the server,
// the face verification for it, and the report of a passed verification. No way back: the user
// leaves by passing or by signing out. Pushed by the shell's real-name check, once (a second
// request while a gate is up is dropped).

#include "shell/navigation/BaseViewController.h"

#include <functional>
#include <memory>

class Account;
class SharedContext;

// What the gate and the web sign-in confirmation take of the signed-in account.
struct SignedInAccess {
    SharedContext* context = nullptr;
    QString userUid;
    std::function<void()> logout;

    static SignedInAccess fromAccount(Account& account);
};

class AuthenticationViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app shell")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString idCard READ idCard NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit CONSTANT)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY changed)

public:
    AuthenticationViewController(SignedInAccess account, QString name, QString idCard, bool canEdit,
                                 QObject* parent = nullptr);
    ~AuthenticationViewController() override;

    bool hasBackButton() const override { return false; }
    std::optional<bool> gestureRecognizerShouldBegin() const override { return false; }

    // Pushes a gate onto the navigation stack (not animated) unless one is already up; true
    // when it pushed.
    static bool pushGateOnce(NavigationController* nav, SignedInAccess account, const QString& name,
                             const QString& idCard, bool canEdit);
    static AuthenticationViewController* current();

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
    void onVerified(int code, int retCode);
    void callbackSuccessToServer();

    SignedInAccess account_;
    QString name_;
    QString idCard_;
    bool canEdit_;
    bool startEnabled_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
