#pragma once
// One editor for three fields of a group, by change type: 0 the group's name, 1 the user's own
// nickname in the group, 2 the group notice (which, once saved, may be announced to every member
// as a group chat message that mentions all).
//
// Who may save: the name only the owner (others see it read-only, without "保存"); the notice the
// owner and administrators; the nickname everyone. A save of the unchanged text sends nothing and
// just leaves. Limits: the name 30, the nickname 25 (edits past 30 refused whole), the notice 800
// with a counter; nothing is cut while an input method composes.
//
// After a saved notice the record carries the editor, and the edit time as milliseconds text,
// like the server's; "editGroupNoticeCompletion" is posted. The announcement's notice part is cut
// to 450 units; once it is handed to the engine the editor closes without animation and tells its
// opener (request code 4, result code -1), which closes too.

#include "groups/edit/EditLimits.h"
#include "groups/edit/GroupEditService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/GroupsRoutes.h"

#include <memory>

namespace groups {

class QunMsgEditController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int changeType READ changeType CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString noteKey READ noteKey CONSTANT)
    Q_PROPERTY(bool editable READ editable CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY textChanged)

public:
    static constexpr int kName = 0;
    static constexpr int kNickname = 1;
    static constexpr int kNotice = 2;
    static constexpr qsizetype kNoticeLimit = 800;
    static constexpr qsizetype kAnnouncedNotice = 450;
    static constexpr int kAnnouncedRequestCode = 4;

    QunMsgEditController(std::shared_ptr<GroupEditService> service, Routes::GroupInfoEditArgs args,
                         QObject* parent = nullptr);

    int changeType() const { return args_.changeType; }
    QString text() const { return text_; }
    QString placeholder() const;
    // The lookup key of the note under the field (types 0 and 1).
    QString noteKey() const;
    bool editable() const { return editable_; }
    bool saving() const { return saving_; }
    QString counterText() const;
    GroupEntityPtr groupInfo() const { return args_.groupInfo; }

    // The field's or text view's text after a change, with the input method's open composition
    // (empty when none).
    Q_INVOKABLE void editText(const QString& text, const QString& preedit = QString());
    Q_INVOKABLE void doSave();

    // The text of the announcement of a notice.
    static QString announcementText(const QString& notice);

signals:
    void textChanged();
    void savingChanged();

private:
    void doSaveForGroupName();
    void doSaveForNicknameInGroup();
    void doSaveForNotice();
    void askToAnnounce();
    void announceNotice();
    void saveSucessHintAndBack();
    void doBack(bool animated);
    void setSaving(bool saving);
    void failed();

    std::shared_ptr<GroupEditService> service_;
    Routes::GroupInfoEditArgs args_;
    QString text_;
    qsizetype preeditLength_ = 0;
    bool composing_ = false;
    bool editable_ = true;
    bool saving_ = false;
};

}  // namespace groups
