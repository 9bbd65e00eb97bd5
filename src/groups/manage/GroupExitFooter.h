#pragma once
// The group information screen's footer: the owner's "转让本群" and "解散本群", everyone else's
// "退出本群"; built once, for the user's role when it is first shown, and kept as it is on that
// screen afterwards. Leaving asks in an action sheet, dissolving in a dialog; the opener's exit
// observer is told YES right before the request and NO first thing when the reply arrives,
// success or not. A successful leave or dissolve removes the group from the device (conversation
// entry, list entry, table row, messages) and takes the user back below the group chat.
//
// The host screen keeps the footer (its parent) and shows it with GroupExitFooterView (kViewUrl),
// loaded with the footer as its `controller`; the view puts the sheet and the dialog over the
// whole window.

#include "groups/manage/GroupManageService.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class BaseViewController;

namespace groups {

class GroupExitFooter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the group information screen")
    Q_PROPERTY(bool ownerFooter READ ownerFooter CONSTANT)
    Q_PROPERTY(int footerHeight READ footerHeight CONSTANT)
    Q_PROPERTY(bool exitSheetOpen READ exitSheetOpen NOTIFY openChanged)
    Q_PROPERTY(bool dissolveDialogOpen READ dissolveDialogOpen NOTIFY openChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int kOwnerHeight = 110;
    static constexpr int kMemberHeight = 50;
    static constexpr char kViewUrl[] = "qrc:/qt/qml/IMClient/Groups/GroupExitFooterView.qml";

    GroupExitFooter(BaseViewController* host, std::shared_ptr<GroupManageService> service, GroupEntityPtr group,
                    std::function<void(bool)> exitObserverBlock);

    // The owner's buttons or the member's: fixed by the role at the first call.
    bool ownerFooter() const;
    int footerHeight() const { return ownerFooter() ? kOwnerHeight : kMemberHeight; }
    bool exitSheetOpen() const { return exitSheetOpen_; }
    bool dissolveDialogOpen() const { return dissolveDialogOpen_; }
    // A leave or dissolve request is out.
    bool busy() const { return busy_; }

    // "转让本群": the owner transfer screen for the group.
    Q_INVOKABLE void transferClick();
    // "解散本群": the dissolve dialog.
    Q_INVOKABLE void delClick();
    Q_INVOKABLE void closeDialog();
    // The dialog's "确认".
    Q_INVOKABLE void donelClick();
    // "退出本群": the owner is told to dissolve instead; anyone else gets the sheet.
    Q_INVOKABLE void clickExitGroup();
    // The sheet's "确认退群" and its "取消".
    Q_INVOKABLE void confirmExit();
    Q_INVOKABLE void cancelExit();

signals:
    void openChanged();
    void busyChanged();

private:
    bool localUserIsGroupOwner() const;
    void setBusy(bool busy);
    void leaveDone(bool ok);
    void dissolveDone(bool ok);
    // Takes the group chat off the stack and pops the information screen without animation.
    void backBelowGroupChat();

    QPointer<BaseViewController> host_;
    std::shared_ptr<GroupManageService> service_;
    GroupEntityPtr group_;
    std::function<void(bool)> exitObserverBlock_;
    mutable std::optional<bool> roleFlag_;
    bool exitSheetOpen_ = false;
    bool dissolveDialogOpen_ = false;
    bool busy_ = false;
};

}  // namespace groups
