#pragma once
// "验证请求": one friend request sent to the signed-in user. It shows who asks and with what words,
// opens the requester's information (one lookup at a time), accepts through the remark editor
// (type 1) or rejects (one request per tap).

#include "contacts/user/QueryFriendInfoAsync.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ContactsRoutes.h"

namespace contacts {

class PalProcessController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString nickname READ nickname CONSTANT)
    Q_PROPERTY(QString uidText READ uidText CONSTANT)
    Q_PROPERTY(QString words READ words CONSTANT)
    Q_PROPERTY(QString avatar READ avatar CONSTANT)
    Q_PROPERTY(bool male READ male CONSTANT)
    Q_PROPERTY(bool certified READ certified CONSTANT)
    Q_PROPERTY(bool rejecting READ rejecting NOTIFY changed)
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY changed)

public:
    PalProcessController(const Routes::FriendReqProcessArgs& args, std::shared_ptr<PalService> service);

    QString nickname() const;
    QString uidText() const;
    QString words() const;
    QString avatar() const;
    bool male() const;
    bool certified() const;
    bool rejecting() const { return rejecting_; }
    bool lookingUp() const { return lookingUp_; }

    void viewDidLoad() override;

    Q_INVOKABLE void clickSeeFriendInfo();
    Q_INVOKABLE void clickAgree();
    Q_INVOKABLE void clickReject();

signals:
    void changed();

private:
    void doBack();

    RosterElementEntityPtr request_;
    std::shared_ptr<PalService> service_;
    QueryFriendInfoAsync lookup_;
    bool rejecting_ = false;
    bool lookingUp_ = false;
};

}  // namespace contacts
