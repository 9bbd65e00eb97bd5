/*
 * Holds the hits of one kind of search, shows them as rows, searches again on submit and opens
 * what a tapped hit stands for. Hits enter through the constructor or clickSubmit, and reload()
 * turns dataList_ into rows_ one for one and in order, so a row number is valid in both lists.
 * type_ is fixed at construction and picks the path: 0 matches the cached friends and groups at
 * once, any other value asks the service for chat records and takes the answer in a callback.
 * After dataList_ changes, reload() must follow, or selectRow() would open a different hit than
 * the one shown.
 */
#include "contacts/search/SearchContactMoreVC.h"

#include "contacts/search/ContactMatcher.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/AvatarImageProvider.h"

#include <QSet>
#include <algorithm>

namespace contacts {

SearchContactMoreVC::SearchContactMoreVC(Routes::SearchContactMoreArgs args,
                                         std::shared_ptr<ContactSearchService> service, QObject* parent)
    : BaseViewController(QStringLiteral("SearchContactMoreView"), QStringLiteral("Contacts"), parent),
      service_(std::move(service)), dataList_(std::move(args.dataList)), type_(args.type),
      searchText_(std::move(args.searchText)) {
    // Null hits go first, because rowFor() and selectRow() dereference every entry without a
    // check.
    dataList_.removeAll(nullptr);
    navigationItem()->setBarHidden(true);
    // sectionTitle() translates on each read, so the signal is enough for the heading, while the
    // rows hold finished text and have to be built again.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        emit sectionTitleChanged();
        reload();
    });
}

QString SearchContactMoreVC::sectionTitle() const {
    return type_ == 0 ? mlxTr(QStringLiteral("群组/联系人")) : mlxTr(QStringLiteral("聊天记录"));
}

void SearchContactMoreVC::viewDidLoad() { reload(); }

void SearchContactMoreVC::viewWillAppear() { navigationItem()->setBarHidden(true); }

// Wraps a friend as a hit so that both kinds share one list. A null friend still gives a hit, with
// empty ids, never a null pointer.
ChatRecordInfoPtr SearchContactMoreVC::transFromRee(const RosterElementEntityPtr& ree) {
    auto hit = std::make_shared<ChatRecordInfo>();
    hit->isGroup = false;
    hit->targetId = ree ? ree->user_uid : QString();
    hit->gId = ree ? ree->gId : QString();
    hit->ree = ree;
    return hit;
}

ChatRecordInfoPtr SearchContactMoreVC::transFromGe(const GroupEntityPtr& ge) {
    auto hit = std::make_shared<ChatRecordInfo>();
    hit->isGroup = true;
    hit->targetId = ge ? ge->g_id : QString();
    hit->gId = ge ? ge->g_id : QString();
    hit->ge = ge;
    return hit;
}

// The text is stored before the search because rowFor() reads searchText_ for the highlight and
// the content line, so a reload with the old text would mark the wrong letters.
void SearchContactMoreVC::clickSubmit(const QString& text) {
    searchText_ = text;
    emit searchTextChanged();
    if (type_ == 0) {
        const auto roster = service_ ? service_->rosterList() : QList<RosterElementEntityPtr>();
        const auto groups = service_ ? service_->groupsList() : QList<GroupEntityPtr>();
        QList<ChatRecordInfoPtr> hits;
        for (const RosterElementEntityPtr& f : matchingFriends(roster, text)) hits.append(transFromRee(f));
        for (const GroupEntityPtr& g : matchingGroups(groups, text)) hits.append(transFromGe(g));
        // Counts only: the roster and the pinyin keys stay out of the log.
        IMLOG(QStringLiteral("search again: %1 hits among %2 friends and %3 groups")
                  .arg(hits.size())
                  .arg(roster.size())
                  .arg(groups.size()));
        dataList_ = hits;
        reload();
        emit endEditing();
        return;
    }
    emit endEditing();
    // Without a service the chat records already listed stay, whereas the type 0 branch above
    // searches empty lists instead.
    if (!service_) return;
    // Each submit takes the next number, and an answer counts only while its number is the latest.
    // If search 1 is slow and search 2 is submitted meanwhile, the late answer of 1 finds
    // searchGeneration_ at 2 and is dropped, whichever order the answers come in.
    const quint64 generation = ++searchGeneration_;
    service_->searchChatRecords(text, whileAlive([this, generation](QList<ChatRecordInfoPtr> hits) {
        if (generation != searchGeneration_) return;  // a newer search was submitted meanwhile
        // This must come before the sort, whose comparison reads the date of both hits.
        hits.removeAll(nullptr);
        // Newest first; the stable sort leaves conversations with equal dates in the order the
        // service gave them.
        std::stable_sort(hits.begin(), hits.end(),
                         [](const ChatRecordInfoPtr& a, const ChatRecordInfoPtr& b) { return a->date > b->date; });
        IMLOG(QStringLiteral("chat-record search: %1 conversations").arg(hits.size()));
        dataList_ = hits;
        reload();
    }));
}

ChatRecordRow SearchContactMoreVC::rowFor(const ChatRecordInfoPtr& hit) {
    ChatRecordRow row;
    row.isGroup = hit->isGroup;
    // The prefix keeps a friend and a group with the same number apart: friend 7 with gId 9
    // becomes "u:7:9", group 7 made by transFromGe() becomes "g:7:7".
    row.rowId = (hit->isGroup ? QStringLiteral("g:") : QStringLiteral("u:")) + hit->targetId + QLatin1Char(':') +
                hit->gId;
    QString title;
    if (hit->isGroup) {
        // The record found is stored in the shared hit itself, so later reloads skip the lookup
        // and selectRow() has the group name to pass on. If the lookup finds nothing, the title
        // stays empty and the avatar version is 0.
        if (!hit->ge && service_) hit->ge = service_->groupById(hit->targetId);
        title = hit->ge ? hit->ge->g_name : QString();
        row.avatar = ui::AvatarImages::url(ui::AvatarImages::kGroup, hit->targetId,
                                           hit->ge ? hit->ge->groupAvatarVersion.toLongLong() : 0, title);
    } else {
        if (!hit->ree && service_) hit->ree = service_->rosterById(hit->targetId);
        title = hit->ree ? hit->ree->tempName() : QString();
        row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, hit->targetId,
                                           hit->ree ? hit->ree->avatarVersion : 0, title);
    }
    // The search text is marked in the title only for friends and groups; a chat-record hit
    // matched by its messages, so its title gets an empty text to mark.
    row.title = highlightSegments(title, type_ == 0 ? searchText_ : QString());
    row.content = chatRecordContent(*hit, searchText_);
    return row;
}

void SearchContactMoreVC::reload() {
    QList<ChatRecordRow> rows;
    QSet<QString> ids;
    for (const ChatRecordInfoPtr& hit : dataList_) {
        ChatRecordRow row = rowFor(hit);
        // Ids stay unique even for a hit listed twice.
        while (ids.contains(row.rowId)) row.rowId += QLatin1Char('+');
        // The id is recorded after the loop has made it new: three hits with "u:7:9" end as
        // "u:7:9", "u:7:9+" and "u:7:9++".
        ids.insert(row.rowId);
        rows.append(row);
    }
    rows_.setRows(rows);
}

void SearchContactMoreVC::selectRow(int row) {
    emit endEditing();
    if (row < 0 || row >= dataList_.size()) return;
    const ChatRecordInfoPtr hit = dataList_.at(row);
    NavigationController* nav = navigationController();
    // Two or more matches in one conversation lead to their own list, since a chat can open at
    // only one message.
    if (type_ != 0 && hit->hitCount() >= 2) {
        ViewControllerFactory::open<Routes::ChatRecordDetail>(nav, {hit, searchText_});
        return;
    }
    // The message to open at is set only for exactly one match whose message is present; in the
    // other cases fp is empty and the chat opens without a target message.
    const QString fp = type_ != 0 && hit->hitCount() == 1 && !hit->messages.isEmpty() && hit->messages.first()
                           ? hit->messages.first()->fp
                           : QString();
    if (hit->isGroup) {
        ViewControllerFactory::open<Routes::GroupChat>(nav, {hit->targetId, hit->ge ? hit->ge->g_name : QString(), fp});
    } else {
        // A peer who is not in the roster still gets a record with their id.
        RosterElementEntityPtr ree = hit->ree;
        // The record made here goes only to the chat and is not stored in the hit, so a later
        // reload can still find the real one in the roster.
        if (!ree) {
            ree = std::make_shared<RosterElementEntity>();
            ree->user_uid = hit->targetId;
            ree->gId = hit->gId;
        }
        ViewControllerFactory::open<Routes::Chat>(nav, {ree, fp});
    }
}

void SearchContactMoreVC::cancelSearch() { callBack(); }

void SearchContactMoreVC::callBack() {
    // Pops only while this screen is on top, so a call that arrives with another screen above it
    // does nothing.
    if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

}  // namespace contacts
