#pragma once
// The two password change screens. Both send the old and the new password as typed to the server,
// which checks the old one; they differ in their checks, texts and layout. The passwords live only
// in the fields and the one request: never kept elsewhere, logged or shown.

#include "profile/AccountScreen.h"

namespace profile {

// Fields shared by both screens; the view writes them as the user types.
class PasswordForm : public AccountScreen {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString oldText READ oldText WRITE setOldText NOTIFY formChanged)
    Q_PROPERTY(QString newText READ newText WRITE setNewText NOTIFY formChanged)
    Q_PROPERTY(QString confirmText READ confirmText WRITE setConfirmText NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)

public:
    using AccountScreen::AccountScreen;

    QString oldText() const { return old_; }
    QString newText() const { return new_; }
    QString confirmText() const { return confirm_; }
    void setOldText(const QString& t) { set(old_, t); }
    void setNewText(const QString& t) { set(new_, t); }
    void setConfirmText(const QString& t) { set(confirm_, t); }
    bool submitting() const { return submitting_; }

    // The password reset of the sign-in screens.
    Q_INVOKABLE void forgetClick();

signals:
    void formChanged();

protected:
    // Sends the change unless one is on its way; `done` on the reply while the screen lives.
    void send(std::function<void(bool ok)> done);

private:
    void set(QString& field, const QString& text) {
        if (field == text) return;
        field = text;
        emit formChanged();
    }

    QString old_, new_, confirm_;
    bool submitting_ = false;
};

// From the account-safety screen: only empty fields and a confirmation that differs are refused.
class SetingttmsgViewController : public PasswordForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString chatid READ chatid CONSTANT)

public:
    explicit SetingttmsgViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr);

    QString chatid() const { return chatid_; }
    // The warning's text key for the form, in the screen's order; empty when it may be sent.
    static QString check(const QString& oldText, const QString& newText, const QString& confirmText);
    Q_INVOKABLE void submitClick();

private:
    QString chatid_;
};

// The profile editors' variant (the "保存" button): blanks count as empty, at least 6 characters,
// and a new password that differs from the old one.
class UserEditPasswordViewController : public PasswordForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    static constexpr int kMinLength = 6;

    explicit UserEditPasswordViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr);

    static QString check(const QString& oldText, const QString& newText, const QString& confirmText);
    Q_INVOKABLE void doSave();
};

}  // namespace profile
