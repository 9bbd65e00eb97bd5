#pragma once
// "加为好友": a greeting of at most 100 UTF-16 units (cut at a composed character) and an optional
// remark, sent as a friend request. The send button takes no taps while the request runs.

#include "contacts/user/PalService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ContactsRoutes.h"

namespace contacts {

class PalReqSendController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)
    Q_PROPERTY(QString remark READ remark NOTIFY remarkChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    static constexpr qsizetype kMaxGreeting = 100;

    PalReqSendController(const Routes::FriendReqSendArgs& args, std::shared_ptr<PalService> service);

    // "对<nickname>说点什么 ...", the caption and the greeting's placeholder.
    QString hint() const;
    QString greeting() const { return greeting_; }
    QString remark() const { return remark_; }
    bool sending() const { return sending_; }

    Q_INVOKABLE void editGreeting(const QString& text, bool composing);
    Q_INVOKABLE void editRemark(const QString& text);
    Q_INVOKABLE void doSendRequest();

signals:
    void greetingChanged();
    void remarkChanged();
    void sendingChanged();

private:
    void setSending(bool sending);

    RosterElementEntityPtr user_;
    std::shared_ptr<PalService> service_;
    QString greeting_;
    QString remark_;
    bool sending_ = false;
};

}  // namespace contacts
