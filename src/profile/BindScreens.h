#pragma once
// More safety settings: the QQ number, WeChat id and e-mail address bound to the profile, and the
// one input screen that binds each after checking the whole input against the identity's pattern.

#include "profile/AccountScreen.h"

namespace profile {

class MoreSafesetViewController : public AccountScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QStringList values READ values NOTIFY valuesChanged)

public:
    explicit MoreSafesetViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr);

    // The QQ number, WeChat id and e-mail address as bound, "未绑定" (looked up) when not.
    QStringList values() const { return values_; }
    // Read again each time, so that a value bound meanwhile shows on return.
    void viewWillAppear() override;
    Q_INVOKABLE void didSelectRow(int row);

signals:
    void valuesChanged();

private:
    QStringList values_;
};

class BindViewController : public AccountScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    BindViewController(std::shared_ptr<AccountService> service, AccountService::Binding binding,
                       QObject* parent = nullptr);

    AccountService::Binding binding() const { return binding_; }
    QString placeholder() const;
    QString text() const { return text_; }
    void setText(const QString& text);
    bool saving() const { return saving_; }

    // The warning's text key for the input, empty when it matches the identity's pattern whole.
    static QString check(AccountService::Binding binding, const QString& text);
    // Saves the input as typed; the button does nothing while a save is on its way.
    Q_INVOKABLE void bindClick();

signals:
    void textChanged();
    void savingChanged();

private:
    AccountService::Binding binding_;
    QString text_;
    bool saving_ = false;
};

}  // namespace profile
