#pragma once
// "添加好友": the user types another user's ID, account name, phone number or e-mail address; a hit
// opens the user information screen in add-friend mode, a miss shows "此用户不存在". The screen draws
// its own blue strip (no navigation bar) that turns into a search strip while the user searches,
// and shows the signed-in user's own public ID.

#include "contacts/user/QueryFriendInfoAsync.h"
#include "shell/navigation/BaseViewController.h"

namespace contacts {

class FindPalController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool notFound READ notFound NOTIFY changed)
    Q_PROPERTY(bool canCommit READ canCommit NOTIFY changed)
    Q_PROPERTY(QString input READ input NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString myId READ myId CONSTANT)

public:
    explicit FindPalController(std::shared_ptr<PalService> service);

    bool searching() const { return searching_; }
    bool notFound() const { return notFound_; }
    bool canCommit() const { return canCommit_; }
    QString input() const { return input_; }
    // "<app name>ID/账号".
    QString placeholder() const;
    // "我的<app name>ID：<chat id>".
    QString myId() const;

    void viewWillAppear() override;
    void viewWillDisappear() override;

    Q_INVOKABLE void callBack();
    Q_INVOKABLE void clickSearchBtn();
    Q_INVOKABLE void cancelSearch();
    Q_INVOKABLE void setInput(const QString& text);
    // Return in the field: a lookup unless one runs.
    Q_INVOKABLE void textFieldShouldReturn();
    Q_INVOKABLE void clickSubmit();

signals:
    void changed();

private:
    std::shared_ptr<PalService> service_;
    QueryFriendInfoAsync lookup_;
    bool canCommit_ = true;
    bool searching_ = false;
    bool notFound_ = false;
    QString input_;
};

// Whether the whole text is an e-mail address (letters, digits, ".", "_", "%", "+", "-", then
// "@", a domain and a top level of two to four letters).
bool isValidEmail(const QString& text);

}  // namespace contacts
