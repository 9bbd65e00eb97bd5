#pragma once
// The broadcast friend picker: every friend in letter sections with a check box, a search field
// that filters them, and a select-all button that works on the filtered list while a search text
// is there. Reports the chosen friends, in the order chosen, to returnBlock after every row or
// select-all tap. The choice lives on the roster's records (`isSel`): cleared when the picker
// loads and again when it goes.

#include "contacts/picker/ContactMsgTableCell.h"
#include "contacts/search/ContactSearchService.h"
#include "contacts/tab/SectionIndex.h"
#include "foundation/Queue.h"
#include "foundation/ValuePipe.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ContactsRoutes.h"

#include <memory>

namespace contacts {

class ContactMsgController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ContactMsgRowModel* mainRows READ mainRows CONSTANT)
    Q_PROPERTY(ContactMsgRowModel* searchRows READ searchRows CONSTANT)
    Q_PROPERTY(bool isSearch READ isSearch NOTIFY stateChanged)
    Q_PROPERTY(bool selectAll READ selectAll NOTIFY stateChanged)

public:
    ContactMsgController(Routes::ContactMsgArgs args, std::shared_ptr<ContactSearchService> service,
                         QObject* parent = nullptr);
    ~ContactMsgController() override;

    ContactMsgRowModel* mainRows() { return &mainRows_; }
    ContactMsgRowModel* searchRows() { return &searchRows_; }
    bool isSearch() const { return isSearch_; }
    // The select-all button is selected ("取消全选").
    bool selectAll() const { return selectAll_; }
    const QList<RosterElementEntityPtr>& allContactArr() const { return allContactArr_; }
    const QList<RosterElementEntityPtr>& selectArr() const { return selectArr_; }
    const QList<RosterElementEntityPtr>& searchArr() const { return searchArr_; }
    const SectionList& rostersSections() const { return rostersSections_; }

    void viewDidLoad() override;
    void initData();
    // Every edit of the search field.
    Q_INVOKABLE void textDidChange(const QString& text);
    // A row of the main list (section, row) or of the search list (row).
    Q_INVOKABLE void selectMainRow(int row);
    Q_INVOKABLE void selectSearchRow(int row);
    // The select-all button.
    Q_INVOKABLE void selectFriend();

signals:
    void stateChanged();
    void endEditing();

private:
    void toggle(const RosterElementEntityPtr& r, bool inSearch);
    void report();
    void reloadMain();
    void reloadSearch();
    void setSelectAll(bool on);
    bool everyChosen(const QList<RosterElementEntityPtr>& list) const;

    Routes::ContactMsgArgs args_;
    std::shared_ptr<ContactSearchService> service_;
    ContactMsgRowModel mainRows_;
    ContactMsgRowModel searchRows_;
    QList<RosterElementEntityPtr> allContactArr_;
    SectionList rostersSections_;
    QList<RosterElementEntityPtr> mainOrder_;  // the main list's rows, section by section
    QList<RosterElementEntityPtr> selectArr_;
    QList<RosterElementEntityPtr> searchArr_;
    ValuePipe<SectionList> rostersChangePipe_;
    std::shared_ptr<SerialQueue> throttleQueue_;
    bool isSearch_ = false;
    bool selectAll_ = false;
};

}  // namespace contacts
