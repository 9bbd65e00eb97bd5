#pragma once
// The identity of one open chat: the chat screens create one and hand it to the dialog's message
// model, which reads the ids and the chat type from it for every load and send.

#include "storage/RosterElementEntity.h"

#include <QString>
#include <memory>

class C2CDialog;
class GroupDialog;

class Dialog {
public:
    virtual ~Dialog() = default;

    virtual QString dialogId() const { return QStringLiteral(""); }
    virtual QString dialogName() const { return QStringLiteral(""); }
    virtual quint32 chatType() const { return 0; }  // 0 one-to-one, 2 group
    virtual QString gId() const { return gId_; }      // conversation id
    virtual QString tid() const { return tid_; }      // target id

    static std::shared_ptr<C2CDialog> c2cDialog(RosterElementEntityPtr roster);
    static std::shared_ptr<GroupDialog> groupDialog(const QString& groupId, const QString& gname);

protected:
    QString gId_;
    QString tid_;
};

// A one-to-one chat. It keeps the user record itself (not a copy), so a new remark shows at once.
class C2CDialog : public Dialog {
public:
    explicit C2CDialog(RosterElementEntityPtr roster);

    QString dialogId() const override;
    QString dialogName() const override;
    quint32 chatType() const override { return 0; }
    QString gId() const override;
    QString tid() const override;

    const RosterElementEntityPtr& roster() const { return roster_; }

private:
    RosterElementEntityPtr roster_;
};

class GroupDialog : public Dialog {
public:
    GroupDialog(QString groupId, QString gname);

    QString dialogId() const override { return groupId_; }
    QString dialogName() const override { return gname_; }
    quint32 chatType() const override { return 2; }
    QString gId() const override { return groupId_; }
    QString tid() const override { return QStringLiteral("0"); }

    void updateDialogName(const QString& name) { gname_ = name; }
    const QString& groupId() const { return groupId_; }
    const QString& gname() const { return gname_; }

private:
    QString groupId_;
    QString gname_;
};

using DialogPtr = std::shared_ptr<Dialog>;
