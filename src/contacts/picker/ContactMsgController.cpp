/*
 * Runs the friend picker over the roster's shared records. initData loads the friends and sends
 * their letter sections through a throttled pipe to reloadMain, which fills the main list;
 * textDidChange fills the search list from the same records. A choice is held twice, as isSel on
 * the record and as an entry in selectArr_, and toggle and selectFriend change both together
 * before reporting. Rows are copies of that state and have to be refreshed after it changes.
 */
#include "contacts/picker/ContactMsgController.h"

#include "contacts/pinyin/PinYin.h"
#include "contacts/search/ContactMatcher.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/routes/ContactsRoutes.h"

namespace contacts {

ContactMsgController::ContactMsgController(Routes::ContactMsgArgs args, std::shared_ptr<ContactSearchService> service,
                                           QObject* parent)
    : BaseViewController(QStringLiteral("ContactMsgView"), QStringLiteral("Contacts"), parent),
      args_(std::move(args)), service_(std::move(service)),
      throttleQueue_(std::make_shared<SerialQueue>(QStringLiteral("com.im.contactmsg.throttle"))) {
    setTitle(mlxTr(QStringLiteral("选择联系人")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("选择联系人"))); });
}

ContactMsgController::~ContactMsgController() {
    // The list is empty if the view never loaded, and then no record is touched.
    for (const RosterElementEntityPtr& r : allContactArr_)
        if (r) r->isSel = false;
}

void ContactMsgController::viewDidLoad() {
    // Subscribed before initData sends, so the first sections find a listener. The throttle passes
    // on the last value of a burst, and the result is delivered on the main queue because it
    // changes the row model.
    disposableSet().add(rostersChangePipe_.signal()
                            .throttleToLastOn(throttleQueue_, 0.2, context().timers())
                            .deliverOnMainQueue()
                            .start(whileAlive([this](const SectionList& sections) {
                                rostersSections_ = sections;
                                reloadMain();
                            })));
    initData();
}

void ContactMsgController::initData() {
    allContactArr_ = service_ ? service_->rosterList() : QList<RosterElementEntityPtr>();
    // Later loops dereference the records without a test, which relies on nulls being dropped
    // here.
    allContactArr_.removeAll(nullptr);
    for (const RosterElementEntityPtr& r : allContactArr_) r->isSel = false;
    SectionList sections;
    for (const auto& s : PinYin::arrayWithPinYinFirstLetterFormat(allContactArr_))
        sections.append(SectionIndex(s.firstLetter, s.content));
    IMLOG(QStringLiteral("friend picker: %1 friends in %2 sections").arg(allContactArr_.size()).arg(sections.size()));
    rostersChangePipe_.putNext(sections);
}

// Rebuilds mainOrder_ in step with the rows, so that a flat row number finds its friend across
// sections: with 2 friends under A and 3 under B, row 3 is the second friend of B.
void ContactMsgController::reloadMain() {
    QList<ContactMsgRow> rows;
    mainOrder_.clear();
    for (const SectionIndex& s : rostersSections_)
        for (const RosterElementEntityPtr& r : s.rosters()) {
            ContactMsgRow row = ContactMsgRow::fromFriend(*r);
            row.section = s.indexTitle();
            rows.append(row);
            mainOrder_.append(r);
        }
    mainRows_.setRows(rows);
}

void ContactMsgController::reloadSearch() {
    QList<ContactMsgRow> rows;
    for (const RosterElementEntityPtr& r : searchArr_) rows.append(ContactMsgRow::fromFriend(*r));
    searchRows_.setRows(rows);
}

// An empty list counts as fully chosen.
bool ContactMsgController::everyChosen(const QList<RosterElementEntityPtr>& list) const {
    for (const RosterElementEntityPtr& r : list)
        if (!r->isSel) return false;
    return true;
}

void ContactMsgController::setSelectAll(bool on) {
    selectAll_ = on;
    // stateChanged also announces isSearch, so isSearch_ must have its new value before this is
    // called.
    emit stateChanged();
}

void ContactMsgController::textDidChange(const QString& text) {
    if (!text.isEmpty()) {
        isSearch_ = true;
        searchArr_ = matchingFriends(allContactArr_, text);
        setSelectAll(everyChosen(searchArr_));
        reloadSearch();
    } else {
        isSearch_ = false;
        searchArr_.clear();
        reloadMain();
        reloadSearch();
        // Back to the whole list as the measure: 3 chosen out of 10 friends gives false, even if
        // those 3 were everything the search had found. Comparing sizes is enough because
        // selectArr_ holds a friend at most once.
        setSelectAll(selectArr_.size() == allContactArr_.size());
    }
}

void ContactMsgController::selectMainRow(int row) {
    if (row < 0 || row >= mainOrder_.size()) return;
    toggle(mainOrder_.at(row), false);
}

void ContactMsgController::selectSearchRow(int row) {
    if (row < 0 || row >= searchArr_.size()) return;
    toggle(searchArr_.at(row), true);
}

// Flips one friend and works out select-all for the list the tap came from: by count in the main
// list, by scanning the matches in a search. Unticking a match needs no scan, since one unchosen
// friend already settles it.
void ContactMsgController::toggle(const RosterElementEntityPtr& r, bool inSearch) {
    r->isSel = !r->isSel;
    if (r->isSel) {
        if (!selectArr_.contains(r)) selectArr_.append(r);
    } else {
        selectArr_.removeAll(r);
    }
    if (!inSearch)
        setSelectAll(selectArr_.size() == allContactArr_.size());
    else if (r->isSel)
        setSelectAll(everyChosen(searchArr_));
    else
        setSelectAll(false);
    report();
    // The tapped row alone.
    const auto refresh = [&r](ContactMsgRowModel& model) {
        // Rows are keyed by user id, and a friend can stand in both lists, so both models are
        // updated; a full reload is not needed for one row.
        model.update(r->user_uid, [&r](ContactMsgRow& row) { row.selected = r->isSel; });
    };
    refresh(mainRows_);
    refresh(searchRows_);
    emit endEditing();
}

void ContactMsgController::selectFriend() {
    emit endEditing();
    const bool on = !selectAll_;
    // During a search the friends outside the matches keep their state: with 5 chosen, 2 of them
    // matches, deselecting all leaves 3.
    const QList<RosterElementEntityPtr> concerned = isSearch_ ? searchArr_ : allContactArr_;
    for (const RosterElementEntityPtr& r : concerned) {
        r->isSel = on;
        if (on) {
            // Friends already chosen keep their earlier place in the order; the others follow
            // behind them.
            if (!selectArr_.contains(r)) selectArr_.append(r);
        } else {
            selectArr_.removeAll(r);
        }
    }
    setSelectAll(on);
    report();
    reloadMain();
    reloadSearch();
}

void ContactMsgController::report() {
    // Passes the whole current choice, not the change, and an empty list once nothing is chosen.
    // The callback is optional.
    if (args_.returnBlock) args_.returnBlock(selectArr_);
}

}  // namespace contacts
