#pragma once
// The forward group picker ("群组"), opened from the forward contact picker's "群聊" row: every
// group of the user, live, with the count line " %zd %@" ("个群组") under the list, or the hint
// "还未创建或加入群聊" when there is none. A tap forwards the message to that group at once, by the
// forwarding rule, and returns to the root of the stack once the engine has reported. A kind of
// message that is not forwarded leaves the screen as it is.

#include "chatextras/forward/ForwardFlow.h"
#include "chatextras/forward/ForwardGroupRowModel.h"
#include "chatextras/forward/ForwardRule.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"

class ForWardGroupController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ForwardGroupRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY groupsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY groupsChanged)

public:
    explicit ForWardGroupController(Routes::ForwardGroupArgs args, QObject* parent = nullptr);
    ~ForWardGroupController() override;

    ForwardGroupRowModel* rows() { return &rows_; }
    bool empty() const { return rows_.rowCount() == 0; }
    // " %zd %@": a blank, the number of groups, a blank and "个群组".
    QString countText() const;
    bool forwarding() const { return forwarding_; }

    void viewDidLoad() override;

    Q_INVOKABLE void selectRow(int row);

signals:
    void groupsChanged();

private:
    void refreshUI(const QList<GroupEntityPtr>& groups);

    Routes::ForwardGroupArgs args_;
    ForwardGroupRowModel rows_;
    QList<GroupEntityPtr> groupsDatas_;
    bool forwarding_ = false;
};
