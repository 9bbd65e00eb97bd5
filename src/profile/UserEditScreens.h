#pragma once
// The profile field editors: nickname, sex, signature and the self description ("其它说明"), one
// save path for all (refusal, unchanged value, request, record written and archived by the
// service, toasts), and the older stand-alone nickname screen.

#include "profile/AccountScreen.h"

#include <QStringList>

namespace profile {

class UserEditFieldViewController : public AccountScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(int limit READ limit CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    using Field = AccountService::Field;

    UserEditFieldViewController(const QString& viewName, Field field, std::shared_ptr<AccountService> service,
                                QObject* parent = nullptr);

    Field field() const { return field_; }
    QString text() const { return text_; }
    QString placeholder() const;
    // UTF-16 units; 0 for none.
    int limit() const;
    bool saving() const { return saving_; }

    // An edit of the input while an input method composes or not; what the field keeps is `text`.
    // The nickname refuses, whole, an edit beyond its limit; the text areas cut a finished edit at
    // a whole character.
    Q_INVOKABLE void edit(const QString& text, bool composing = false);
    Q_INVOKABLE void delClick() { edit(QString()); }
    // The sex rows: 0 "男", 1 "女".
    Q_INVOKABLE void chooseClick(int row);
    Q_INVOKABLE void doSave();
    Q_INVOKABLE void backClick() { back(); }

    // What saving would send (the value), or why not: refused (a warning key) or unchanged.
    struct Plan {
        enum Kind { Send, Refuse, Unchanged } kind = Send;
        QString value;  // the value to send, or the warning key
    };
    static Plan plan(Field field, const QString& input, const IMLoginUser& stored);

signals:
    void textChanged();
    void savingChanged();

private:
    Field field_;
    QString text_;
    bool saving_ = false;
};

class UserEditNicknameViewController : public UserEditFieldViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit UserEditNicknameViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr)
        : UserEditFieldViewController(QStringLiteral("UserEditNicknameView"), Field::Nickname, std::move(service),
                                      parent) {}
};

class UserEditSexViewController : public UserEditFieldViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY textChanged)
public:
    explicit UserEditSexViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr)
        : UserEditFieldViewController(QStringLiteral("UserEditSexView"), Field::Sex, std::move(service), parent) {}
    int selectedRow() const { return text() == QLatin1String("1") ? 0 : 1; }
};

class UserEditSignViewController : public UserEditFieldViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit UserEditSignViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr)
        : UserEditFieldViewController(QStringLiteral("UserEditTextView"), Field::Signature, std::move(service),
                                      parent) {}
};

class UserEditOtherViewController : public UserEditFieldViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit UserEditOtherViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr)
        : UserEditFieldViewController(QStringLiteral("UserEditTextView"), Field::Description, std::move(service),
                                      parent) {}
};

// The older nickname screen: the text is sent as typed (not trimmed, no limit, no check against
// the stored nickname); only an empty field is refused. Nothing opens it.
class NicknameViewController : public AccountScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit NicknameViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        emit textChanged();
    }
    Q_INVOKABLE void doSaveNickname();

signals:
    void textChanged();

private:
    QString text_;
    bool saving_ = false;
};

}  // namespace profile
