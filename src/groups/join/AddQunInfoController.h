#pragma once
// The join page of a scanned group card or an opened group link: the group's name, member count
// and picture, and one button to join by the card's inviter. Its opener has fetched the group
// (a member goes straight to the chat and never sees the page); the page fills from that group
// and fetches only when it has none. A page that finds the user already in the group hands over
// to the chat.
//
// The group id and the inviter's id come from outside (a link, a scanned text): they are used only
// when they are plain ids (digits); otherwise the page shows an error and sends nothing. A missing
// inviter is "邀请人ID为空" at the button. A join after a failed fetch opens the chat of the id it
// was given.

#include "groups/QunService.h"
#include "shell/navigation/BaseViewController.h"

#include <memory>

namespace groups {

class AddQunInfoController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString groupName READ groupName NOTIFY groupChanged)
    Q_PROPERTY(QString groupPeople READ groupPeople NOTIFY groupChanged)
    Q_PROPERTY(QString avatar READ avatar NOTIFY groupChanged)
    Q_PROPERTY(QString errorText READ errorText CONSTANT)

public:
    AddQunInfoController(std::shared_ptr<QunService> service, QString gid, QString inviteId, GroupEntityPtr group,
                         QObject* parent = nullptr);

    QString gid() const { return gid_; }
    QString inviteId() const { return inviteId_; }
    GroupEntityPtr tempGroupInfo() const { return temp_groupInfo_; }
    QString groupName() const;
    QString groupPeople() const;
    QString avatar() const;
    // Not empty when the card's ids cannot be used.
    QString errorText() const { return errorText_; }
    bool joining() const { return joining_; }

    // A plain id: 1 to 32 ASCII digits.
    static bool isPlainId(const QString& id);

    void viewDidLoad() override;
    Q_INVOKABLE void addGroupAction();

signals:
    void groupChanged();

private:
    void fill(const GroupEntityPtr& group);
    void openChat(const QString& gid, const QString& name);
    // The chat in the page's place.
    void replaceWithChat(const QString& gid, const QString& name);

    std::shared_ptr<QunService> service_;
    QString gid_;
    QString inviteId_;
    GroupEntityPtr temp_groupInfo_;
    QString errorText_;
    bool joining_ = false;
};

}  // namespace groups
