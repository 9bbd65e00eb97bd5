/*
 * Each submitted text is matched against the friends and groups copied in viewDidLoad and is also
 * sent to the service's history search. The name matches wait for the history reply, so both
 * sections change together, and without a service neither changes. The stored hits are the source
 * for everything else: reload builds the visible rows from them, and a tapped row is an index into
 * the same lists.
 */
#include "chatextras/records/SearchChatRecordVC.h"

#include "chatextras/records/ChatRecordRows.h"
#include "contacts/search/ContactMatcher.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"

namespace chatextras {

SearchChatRecordVC::SearchChatRecordVC(std::shared_ptr<contacts::ContactSearchService> service, QObject* parent)
    : BaseViewController(QStringLiteral("SearchChatRecordView"), QStringLiteral("ChatExtras"), parent),
      service_(std::move(service)) {
    navigationItem()->setBarHidden(true);
    // Row texts are built in the current language, so they are rebuilt from the stored hits; no
    // new search runs.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] { reload(); });
}

void SearchChatRecordVC::viewDidLoad() {
    // Copies for the screen's life: friends and groups added meanwhile show after a new opening.
    keyLists_ = service_ ? service_->rosterList() : QList<RosterElementEntityPtr>();
    groupsDatas_ = service_ ? service_->groupsList() : QList<GroupEntityPtr>();
    // Nulls are dropped once here, so the matching in clickSubmit is handed none.
    keyLists_.removeAll(nullptr);
    groupsDatas_.removeAll(nullptr);
}

void SearchChatRecordVC::viewWillAppear() { navigationItem()->setBarHidden(true); }

// The entity is attached straight away, so titleOf needs no lookup for a name hit.
ChatRecordInfoPtr SearchChatRecordVC::transFromRee(const RosterElementEntityPtr& ree) {
    auto hit = std::make_shared<ChatRecordInfo>();
    hit->targetId = ree ? ree->user_uid : QString();
    hit->ree = ree;
    return hit;
}

// isGroup must be set here: titleOf, avatarOf and openChat all choose between ge and ree by it.
ChatRecordInfoPtr SearchChatRecordVC::transFromGe(const GroupEntityPtr& ge) {
    auto hit = std::make_shared<ChatRecordInfo>();
    hit->isGroup = true;
    hit->targetId = ge ? ge->g_id : QString();
    hit->ge = ge;
    return hit;
}

void SearchChatRecordVC::clickSubmit(const QString& text) {
    searchText_ = text;
    // Each search takes the next number. Typing "a" then "ab" gives 1 and 2; when reply 1 arrives,
    // 1 differs from generation_ 2 and it is dropped, whether or not reply 2 has come.
    const quint64 generation = ++generation_;
    QList<ChatRecordInfoPtr> names;
    for (const RosterElementEntityPtr& f : contacts::matchingFriends(keyLists_, text)) names << transFromRee(f);
    for (const GroupEntityPtr& g : contacts::matchingGroups(groupsDatas_, text)) names << transFromGe(g);
    if (!service_) return;
    service_->searchChatRecords(text, whileAlive([this, generation, names](QList<ChatRecordInfoPtr> records) {
        if (generation != generation_) return;  // a newer search was started meanwhile
        // This must come before the sort, whose comparison dereferences both pointers.
        records.removeAll(nullptr);
        // Newest hit first; equal ones keep the search's order.
        std::stable_sort(records.begin(), records.end(),
                         [](const ChatRecordInfoPtr& a, const ChatRecordInfoPtr& b) { return a->date > b->date; });
        IMLOG(QStringLiteral("chat-record search: %1 names, %2 conversations").arg(names.size()).arg(records.size()));
        contactOrGroups_ = names;
        chatRecords_ = records;
        reload();
    }));
}

QList<ChatRecordRow> SearchChatRecordVC::rowsFor(const QList<ChatRecordInfoPtr>& hits, bool highlightTitle) {
    QList<ChatRecordRow> rows;
    // At most kSectionRows rows are built, but the last-entry test uses the full size: of 2 hits
    // row 1 is marked, while of 5 hits rows 0 to 2 show and none is marked, since the last is 4.
    for (int i = 0; i < std::min<int>(kSectionRows, hits.size()); ++i) {
        ChatRecordRow row = records::rowFor(*hits.at(i), service_.get(), searchText_, highlightTitle, false);
        // The position keeps row ids unique when a conversation occurs twice: "u:42:7" becomes
        // "u:42:7#0" and "u:42:7#1".
        row.rowId += QStringLiteral("#%1").arg(i);
        // The last entry of the section has no line under it.
        row.lastInSection = i == hits.size() - 1;
        rows << row;
    }
    return rows;
}

void SearchChatRecordVC::reload() {
    contactRows_.setRows(rowsFor(contactOrGroups_, true));
    recordRows_.setRows(rowsFor(chatRecords_, false));
    emit resultsChanged();
}

void SearchChatRecordVC::openChat(const ChatRecordInfoPtr& hit, const QString& fp) {
    NavigationController* nav = navigationController();
    if (hit->isGroup) {
        ViewControllerFactory::open<Routes::GroupChat>(nav, {hit->targetId, hit->ge ? hit->ge->g_name : QString(), fp});
        return;
    }
    // A peer who is not in the roster still gets a record with their id.
    RosterElementEntityPtr ree = hit->ree;
    if (!ree) {
        ree = std::make_shared<RosterElementEntity>();
        ree->user_uid = hit->targetId;
        ree->gId = hit->gId;
    }
    ViewControllerFactory::open<Routes::Chat>(nav, {ree, fp});
}

void SearchChatRecordVC::selectContact(int row) {
    emit endEditing();
    // The bound is the number of rows shown, not of hits: with 5 hits, row 3 is refused. The list
    // may also have shrunk since the tap.
    if (row < 0 || row >= std::min<int>(kSectionRows, contactOrGroups_.size())) return;
    openChat(contactOrGroups_.at(row), QString());
}

void SearchChatRecordVC::selectRecord(int row) {
    emit endEditing();
    if (row < 0 || row >= std::min<int>(kSectionRows, chatRecords_.size())) return;
    const ChatRecordInfoPtr hit = chatRecords_.at(row);
    if (hit->hitCount() >= 2) {
        ViewControllerFactory::open<Routes::ChatRecordDetail>(navigationController(), {hit, searchText_});
        return;
    }
    // A hit without a usable first message still opens its chat, only without a message to go to.
    openChat(hit, hit->messages.isEmpty() || !hit->messages.first() ? QString() : hit->messages.first()->fp);
}

void SearchChatRecordVC::moreContacts() {
    // The middle argument is the section: 0 for names here, 1 for conversations in moreRecords.
    ViewControllerFactory::open<Routes::SearchContactMore>(navigationController(), {contactOrGroups_, 0, searchText_});
}

void SearchChatRecordVC::moreRecords() {
    ViewControllerFactory::open<Routes::SearchContactMore>(navigationController(), {chatRecords_, 1, searchText_});
}

void SearchChatRecordVC::cancelSearch() {
    emit endEditing();
    // Popping only while this screen is on top keeps a repeated cancel from removing another
    // screen.
    if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

}  // namespace chatextras
