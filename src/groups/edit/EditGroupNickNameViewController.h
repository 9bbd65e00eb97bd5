#pragma once
// The user's nickname in one group: the user's own avatar in the field, at most 30 units (edits
// past that refused whole, a composition cut once committed), and "确定" or the return key to
// save. The trimmed text must not be empty; it is sent even when unchanged. On success the record,
// the account's group list and the groups table take it, "保存成功" shows and the screen closes.
// One request at a time.

#include "groups/edit/GroupEditService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/GroupsRoutes.h"

#include <memory>

namespace groups {

class EditGroupNickNameViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString avatar READ avatar CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    static constexpr qsizetype kLimit = 30;

    EditGroupNickNameViewController(std::shared_ptr<GroupEditService> service, Routes::GroupNickNameEditArgs args,
                                    QObject* parent = nullptr);

    QString text() const { return text_; }
    QString avatar() const { return avatar_; }
    bool saving() const { return saving_; }
    GroupEntityPtr groupInfo() const { return args_.groupInfo; }

    Q_INVOKABLE void editText(const QString& text, const QString& preedit = QString());
    Q_INVOKABLE void doSaveForNicknameInGroup();

signals:
    void textChanged();
    void savingChanged();

private:
    void setSaving(bool saving);

    std::shared_ptr<GroupEditService> service_;
    Routes::GroupNickNameEditArgs args_;
    QString text_;
    QString avatar_;
    bool composing_ = false;
    bool saving_ = false;
};

}  // namespace groups
