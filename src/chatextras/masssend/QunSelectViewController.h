#pragma once
// The group page of the mass-send choosers: the user's groups as they were when the page loaded,
// each with a check box, a search field that filters them by name or pinyin key, and a select-all
// button that works on the search results while a search text is there. Reports the chosen groups,
// in the order chosen, to returnBlock1 after every change. Group-list events redraw the rows of
// the snapshot; groups added or removed later do not appear or go. The choice lives on the group
// records (`isSel`): cleared when the page loads and again when it goes.

#include "chatextras/forward/ForwardService.h"
#include "contacts/picker/ContactMsgTableCell.h"
#include "shell/navigation/BaseViewController.h"

#include <functional>
#include <memory>

namespace chatextras {

class QunSelectViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(contacts::ContactMsgRowModel* mainRows READ mainRows CONSTANT)
    Q_PROPERTY(contacts::ContactMsgRowModel* searchRows READ searchRows CONSTANT)
    Q_PROPERTY(bool isSearch READ isSearch NOTIFY stateChanged)
    Q_PROPERTY(bool selectAll READ selectAll NOTIFY stateChanged)

public:
    using ReturnBlock = std::function<void(const QList<GroupEntityPtr>& selectArr)>;

    QunSelectViewController(std::shared_ptr<ForwardService> service, ReturnBlock returnBlock1,
                            QObject* parent = nullptr);
    ~QunSelectViewController() override;

    contacts::ContactMsgRowModel* mainRows() { return &mainRows_; }
    contacts::ContactMsgRowModel* searchRows() { return &searchRows_; }
    bool isSearch() const { return isSearch_; }
    bool selectAll() const { return selectAll_; }
    const QList<GroupEntityPtr>& allGroupArr() const { return allGroupArr_; }
    const QList<GroupEntityPtr>& selectArr() const { return selectArr_; }
    const QList<GroupEntityPtr>& searchArr() const { return searchArr_; }

    void viewDidLoad() override;

    Q_INVOKABLE void textDidChange(const QString& text);
    Q_INVOKABLE void selectMainRow(int row);
    Q_INVOKABLE void selectSearchRow(int row);
    // The select-all button.
    Q_INVOKABLE void selectFriend();

    static contacts::ContactMsgRow rowOf(const GroupEntity& g);

signals:
    void stateChanged();
    void endEditing();

private:
    void refreshUI();
    void toggle(const GroupEntityPtr& g, bool inSearch);
    void setSelectAll(bool on);
    static bool everyChosen(const QList<GroupEntityPtr>& list);

    std::shared_ptr<ForwardService> service_;
    ReturnBlock returnBlock1_;
    contacts::ContactMsgRowModel mainRows_;
    contacts::ContactMsgRowModel searchRows_;
    QList<GroupEntityPtr> allGroupArr_;
    QList<GroupEntityPtr> selectArr_;
    QList<GroupEntityPtr> searchArr_;
    bool loaded_ = false;
    bool isSearch_ = false;
    bool selectAll_ = false;
};

}  // namespace chatextras
