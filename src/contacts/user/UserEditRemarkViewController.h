#pragma once
// The remark editor. Type 0 ("好友备注") sets the remark the signed-in user gives a friend; any
// other type ("通过验证", the opener uses 1) accepts the user's friend request, with an optional
// remark for the new friend. One field of at most 200 UTF-16 units and "完成"; no "保存" in the bar.

#include "contacts/user/UserEditBaseViewController.h"

namespace contacts {

class UserEditRemarkViewController : public UserEditBaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int type READ type CONSTANT)
    Q_PROPERTY(QString remark READ remark NOTIFY remarkChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr qsizetype kMaxLength = 200;

    UserEditRemarkViewController(std::shared_ptr<PalService> service, RosterElementEntityPtr friendInfo, int type = 0);

    int type() const { return type_; }
    QString remark() const { return remark_; }
    // While a request runs "完成" takes no taps.
    bool busy() const { return busy_; }

    void viewDidLoad() override;

    // The field changed; cut to the limit unless an input method is composing.
    Q_INVOKABLE void editRemark(const QString& text, bool composing);
    Q_INVOKABLE void clearTextFlied();
    Q_INVOKABLE void doSave() override;

signals:
    void remarkChanged();
    void busyChanged();

private:
    void saveRemark();
    void acceptRequest();
    void processedCompelte();
    void setBusy(bool busy);

    int type_;
    QString remark_;
    bool busy_ = false;
};

}  // namespace contacts
