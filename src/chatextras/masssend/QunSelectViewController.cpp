/*
 * Lets the user tick groups in a full list or in search results, with one choice shared by both.
 * allGroupArr_ is the fixed snapshot, searchArr_ the current matches and selectArr_ the chosen
 * groups. A group's isSel must agree with its presence in selectArr_, so toggle and selectFriend
 * change the two together, then recompute the select-all state and report the choice.
 */
#include "chatextras/masssend/QunSelectViewController.h"

#include "contacts/search/ContactMatcher.h"
#include "ui/AvatarImageProvider.h"

namespace chatextras {

QunSelectViewController::QunSelectViewController(std::shared_ptr<ForwardService> service, ReturnBlock returnBlock1,
                                                 QObject* parent)
    : BaseViewController(QStringLiteral("QunSelectView"), QStringLiteral("ChatExtras"), parent),
      service_(std::move(service)), returnBlock1_(std::move(returnBlock1)) {}

// The marks sit on records that came from the service and may outlive this page, so they are
// cleared here.
QunSelectViewController::~QunSelectViewController() {
    for (const GroupEntityPtr& g : allGroupArr_) g->isSel = false;
}

contacts::ContactMsgRow QunSelectViewController::rowOf(const GroupEntity& g) {
    contacts::ContactMsgRow row;
    row.rowId = g.g_id;
    row.name = g.g_name;
    row.avatar = ui::AvatarImages::url(ui::AvatarImages::kGroup, g.g_id, g.groupAvatarVersion.toLongLong(), g.g_name);
    row.selected = g.isSel;
    return row;
}

void QunSelectViewController::viewDidLoad() {
    // Without a service the page counts as loaded and shows an empty list.
    if (!service_) {
        loaded_ = true;
        refreshUI();
        return;
    }
    // The first list is the page's snapshot; later ones only redraw its rows.
    disposableSet().add(service_->groupList().deliverOnMainQueue().start(
        whileAlive([this](const QList<GroupEntityPtr>& groups) {
            if (!loaded_) {
                loaded_ = true;
                allGroupArr_ = groups;
                allGroupArr_.removeAll(nullptr);
                for (const GroupEntityPtr& g : allGroupArr_) g->isSel = false;
                // Nothing is chosen at this point, so the button starts on only when there are no
                // groups.
                setSelectAll(selectArr_.size() == allGroupArr_.size());
            }
            refreshUI();
        })));
}

// Rows are built afresh from the records' present fields, in list order. selectMainRow and
// selectSearchRow depend on that order, as they take a row number as an index into the same lists.
void QunSelectViewController::refreshUI() {
    QList<contacts::ContactMsgRow> rows;
    for (const GroupEntityPtr& g : allGroupArr_) rows << rowOf(*g);
    mainRows_.setRows(rows);
    rows.clear();
    for (const GroupEntityPtr& g : searchArr_) rows << rowOf(*g);
    searchRows_.setRows(rows);
}

// True for an empty list, so a search without matches shows select-all as on.
bool QunSelectViewController::everyChosen(const QList<GroupEntityPtr>& list) {
    for (const GroupEntityPtr& g : list)
        if (!g->isSel) return false;
    return true;
}

// Emits even when the value is unchanged, because isSearch is notified by the same signal.
// textDidChange therefore sets isSearch_ before calling this.
void QunSelectViewController::setSelectAll(bool on) {
    selectAll_ = on;
    emit stateChanged();
}

void QunSelectViewController::textDidChange(const QString& text) {
    if (!text.isEmpty()) {
        isSearch_ = true;
        searchArr_ = contacts::matchingGroups(allGroupArr_, text);
        setSelectAll(everyChosen(searchArr_));
    } else {
        isSearch_ = false;
        searchArr_.clear();
        // Comparing sizes is enough because a group is appended to selectArr_ only if it is not
        // there yet.
        setSelectAll(selectArr_.size() == allGroupArr_.size());
    }
    refreshUI();
}

void QunSelectViewController::selectMainRow(int row) {
    if (row >= 0 && row < allGroupArr_.size()) toggle(allGroupArr_.at(row), false);
}

void QunSelectViewController::selectSearchRow(int row) {
    if (row >= 0 && row < searchArr_.size()) toggle(searchArr_.at(row), true);
}

// Flips the record's mark first; the list, the select-all state and the redrawn rows then follow
// from it.
void QunSelectViewController::toggle(const GroupEntityPtr& g, bool inSearch) {
    g->isSel = !g->isSel;
    if (g->isSel) {
        if (!selectArr_.contains(g)) selectArr_.append(g);
    } else {
        selectArr_.removeAll(g);
    }
    if (!inSearch)
        setSelectAll(selectArr_.size() == allGroupArr_.size());
    else
        setSelectAll(g->isSel && everyChosen(searchArr_));
    if (returnBlock1_) returnBlock1_(selectArr_);
    // The tapped row alone.
    const auto redraw = [&g](contacts::ContactMsgRowModel& model) {
        model.update(g->g_id, [&g](contacts::ContactMsgRow& row) { row.selected = g->isSel; });
    };
    redraw(mainRows_);
    redraw(searchRows_);
    emit endEditing();
}

// Works on the visible list only. With five groups, one chosen, and a search matching two others,
// a press brings the choice to three; clearing the search then compares 3 with 5 and the button
// goes off.
void QunSelectViewController::selectFriend() {
    emit endEditing();
    const bool on = !selectAll_;
    for (const GroupEntityPtr& g : isSearch_ ? searchArr_ : allGroupArr_) {
        g->isSel = on;
        if (on) {
            if (!selectArr_.contains(g)) selectArr_.append(g);
        } else {
            selectArr_.removeAll(g);
        }
    }
    setSelectAll(on);
    if (returnBlock1_) returnBlock1_(selectArr_);
    refreshUI();
}

}  // namespace chatextras
