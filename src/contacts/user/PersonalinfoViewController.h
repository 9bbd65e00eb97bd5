#pragma once
// "个人信息": one user's card (avatar, name, online, sex and certification badges, signature), the
// remark, public ID, registration and last sign-in rows, the new-message reminder switch, the
// moments row, the blacklist switch, and at the bottom "进入聊天界面" and "删除好友" for a friend or
// "添加好友" for a stranger offered as one. Every screen that shows a person opens it through the
// screen factory. It keeps the roster in line with the record's friend flag.

#include "contacts/user/UserEditBaseViewController.h"
#include "shell/routes/ContactsRoutes.h"

namespace contacts {

class PersonalinfoViewController : public BaseViewController, public UserEditDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString nickname READ nickname NOTIFY changed)
    Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(bool isSelf READ isSelf CONSTANT)
    Q_PROPERTY(bool male READ male NOTIFY changed)
    Q_PROPERTY(bool certified READ certified NOTIFY changed)
    Q_PROPERTY(QString signature READ signature NOTIFY changed)
    Q_PROPERTY(QString remarkDetail READ remarkDetail NOTIFY changed)
    Q_PROPERTY(QString chatid READ chatid NOTIFY changed)
    Q_PROPERTY(QString registerTime READ registerTime NOTIFY changed)
    Q_PROPERTY(QString latestLoginTime READ latestLoginTime NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool muteBusy READ muteBusy NOTIFY changed)
    Q_PROPERTY(bool blacklisted READ blacklisted NOTIFY changed)
    Q_PROPERTY(int sectionCount READ sectionCount NOTIFY changed)
    Q_PROPERTY(int detailRowCount READ detailRowCount CONSTANT)
    Q_PROPERTY(bool fromGroup READ fromGroup CONSTANT)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(QString sheet READ sheet NOTIFY changed)

public:
    // The footer's kinds.
    static inline const QString kChatFooter = QStringLiteral("chat");
    static inline const QString kAddFooter = QStringLiteral("add");

    PersonalinfoViewController(const Routes::FriendInfoArgs& args, std::shared_ptr<PalService> service);

    QString nickname() const;
    QString avatar() const;
    bool online() const;
    bool isSelf() const { return isSelf_; }
    bool male() const;
    bool certified() const;
    QString signature() const;
    QString remarkDetail() const;
    QString chatid() const;
    QString registerTime() const;
    QString latestLoginTime() const;
    bool muted() const { return user_ && user_->mute; }
    bool muteBusy() const { return muteBusy_; }
    bool blacklisted() const { return isoffFlag_ == 0; }
    int sectionCount() const { return sectionCount_; }
    int detailRowCount() const { return isSelf_ ? 4 : 5; }
    bool fromGroup() const { return isFromGroup_; }
    bool addFriendOffered() const { return isAddFriend_; }
    QString footer() const { return footer_; }
    // The open action sheet: "delete", "black", "removeBlack", or empty.
    QString sheet() const { return sheet_; }
    Q_INVOKABLE QString sheetTitle() const;
    Q_INVOKABLE QString sheetAction() const;
    RosterElementEntityPtr user() const { return user_; }

    void viewDidLoad() override;

    Q_INVOKABLE void chatClick();
    Q_INVOKABLE void delClick();
    Q_INVOKABLE void addlClick();
    Q_INVOKABLE void switchClick();
    Q_INVOKABLE void unnotifySwitchClick();
    Q_INVOKABLE void selectRemark();
    Q_INVOKABLE void selectMoments();
    Q_INVOKABLE void confirmSheet();
    Q_INVOKABLE void cancelSheet();

    // UserEditDelegate
    void modificationText(const QString& text) override;

signals:
    void changed();

private:
    void reload();
    void openSheet(const QString& kind);
    void blackFriend();
    void deleteFriend();
    void removeBlackFriend();
    void goBack();

    Routes::FriendInfoArgs args_;
    std::shared_ptr<PalService> service_;
    RosterElementEntityPtr user_;
    bool isSelf_ = false;
    bool isAddFriend_ = false;
    bool isFromGroup_ = false;
    int isoffFlag_ = 1;
    bool muteBusy_ = false;
    int sectionCount_ = 1;
    QString footer_;
    QString sheet_;
};

}  // namespace contacts
