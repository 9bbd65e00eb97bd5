#pragma once
// A group's notice as an ordinary member sees it: the last editor's avatar (by user id alone),
// nickname and edit time over the notice text, read-only, and the line "本群建立者及管理员可编辑"
// at the foot. It shows the record it was opened with and asks the server nothing.

#include "shell/navigation/BaseViewController.h"
#include "shell/routes/GroupsRoutes.h"

namespace groups {

class GroupNoticeViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString notice READ notice CONSTANT)
    Q_PROPERTY(QString editorAvatar READ editorAvatar CONSTANT)
    Q_PROPERTY(QString editorName READ editorName CONSTANT)
    Q_PROPERTY(QString editTime READ editTime CONSTANT)

public:
    explicit GroupNoticeViewController(Routes::GroupNoticeArgs args, QObject* parent = nullptr);

    QString notice() const;
    // Empty when the notice has no recorded editor.
    QString editorAvatar() const;
    QString editorName() const;
    // "yyyy-MM-dd HH:mm:ss" in the device's zone of the milliseconds text; empty without one; a
    // text that is already a date is shown as it is.
    QString editTime() const;

private:
    Routes::GroupNoticeArgs args_;
};

}  // namespace groups
