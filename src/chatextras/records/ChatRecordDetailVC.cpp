/*
 * Shows one conversation's search hits and opens the chat from them. viewDidLoad, clickSubmit and
 * loadMore lead to fetch, which asks the service for a page from cursor_ and appends it to
 * messages_. reload then rebuilds both row models from info_, messages_ and searchText_, and also
 * runs on a language change because the titles are worked out there.
 */
#include "chatextras/records/ChatRecordDetailVC.h"

#include "chatextras/records/ChatRecordRows.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"

#include <QSet>

namespace chatextras {

// A missing record is replaced by an empty one, so info_ can be dereferenced without a check
// elsewhere.
ChatRecordDetailVC::ChatRecordDetailVC(Routes::ChatRecordDetailArgs args,
                                       std::shared_ptr<contacts::ContactSearchService> service, QObject* parent)
    : BaseViewController(QStringLiteral("ChatRecordDetailView"), QStringLiteral("ChatExtras"), parent),
      info_(args.chatRecordInfo ? args.chatRecordInfo : std::make_shared<ChatRecordInfo>()),
      service_(std::move(service)), searchText_(std::move(args.searchText)) {
    navigationItem()->setBarHidden(true);
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] { reload(); });
}

void ChatRecordDetailVC::viewDidLoad() {
    // Hits the opener already holds in full are shown as they are; a summary's are read a page
    // at a time.
    if (info_->hitCount() > 0 && info_->messages.size() == info_->hitCount()) {
        // more_ stays false on this path, so loadMore asks for nothing further.
        messages_ = info_->messages;
        reload();
        return;
    }
    fetch();
}

void ChatRecordDetailVC::viewWillAppear() { navigationItem()->setBarHidden(true); }

void ChatRecordDetailVC::clickSubmit(const QString& text) {
    searchText_ = text;
    emit searchTextChanged();
    emit endEditing();
    // The new search must start from an empty list and a fresh cursor, or its hits would be
    // appended to the old ones. Clearing more_ holds loadMore back until the first page is in, and
    // reload empties the list at once.
    messages_.clear();
    cursor_ = {};
    more_ = false;
    reload();
    fetch();
}

void ChatRecordDetailVC::loadMore() {
    if (more_ && !loading_) fetch();
}

void ChatRecordDetailVC::fetch() {
    if (!service_) return;
    loading_ = true;
    // Numbers the request so that its reply can be recognised. If search 1 is still running when
    // search 2 starts, reply 1 finds generation_ at 2 and is dropped before it touches loading_,
    // cursor_ or messages_.
    const quint64 generation = ++generation_;
    service_->searchChatRecordPage(
        searchText_, info_->gId, cursor_,
        whileAlive([this, generation](ChatMessageList page, contacts::ContactSearchService::RecordCursor next) {
            if (generation != generation_) return;  // a newer search was started meanwhile
            loading_ = false;
            page.removeAll(nullptr);
            // A full page is taken to mean there may be more. With a page size of 20, 40 hits
            // arrive as 20, 20 and then an empty page, which sets more_ to false.
            more_ = page.size() >= ChatMsgHistoryTable::kSearchPageSize;
            cursor_ = next;
            messages_ += page;
            reload();
        }));
}

void ChatRecordDetailVC::reload() {
    ChatRecordRow head = records::rowFor(*info_, service_.get(), searchText_, false, true);
    head.content.clear();  // the conversation alone
    head.lastInSection = true;
    conversationRow_.setRows({head});
    const QString title = records::titleOf(*info_, service_.get(), true);
    const QString avatar = records::avatarOf(*info_, title);
    QList<ChatRecordMessageRow> rows;
    // Keeps row ids unique within the list: three messages with the id "a" become "a", "a+" and
    // "a++".
    QSet<QString> ids;
    for (const ChatMessagePtr& m : messages_) {
        ChatRecordMessageRow row = ChatRecordMessageRow::from(*m, title, avatar, searchText_);
        while (ids.contains(row.rowId)) row.rowId += QLatin1Char('+');
        ids.insert(row.rowId);
        rows << row;
    }
    // The rows have the same order and number as messages_, which lets selectMessage use the row
    // number as an index.
    messageRows_.setRows(rows);
}

// An empty fp opens the chat without a target message. Groups are opened by id and title, single
// chats by a roster record.
void ChatRecordDetailVC::openChat(const QString& fp) {
    emit endEditing();
    NavigationController* nav = navigationController();
    const QString title = records::titleOf(*info_, service_.get(), true);
    if (info_->isGroup) {
        ViewControllerFactory::open<Routes::GroupChat>(nav, {info_->targetId, title, fp});
        return;
    }
    // A peer who is not in the roster still gets a record with their id.
    RosterElementEntityPtr ree = info_->ree;
    // Only the local pointer is set, so info_ keeps its null ree and the stand-alone record
    // carries just the id and gId.
    if (!ree) {
        ree = std::make_shared<RosterElementEntity>();
        ree->user_uid = info_->targetId;
        ree->gId = info_->gId;
    }
    ViewControllerFactory::open<Routes::Chat>(nav, {ree, fp});
}

void ChatRecordDetailVC::selectConversation() { openChat(QString()); }

void ChatRecordDetailVC::selectMessage(int row) {
    // Guards against a row number that no longer fits, for instance after a new search has emptied
    // messages_.
    if (row < 0 || row >= messages_.size()) return;
    openChat(messages_.at(row)->fp);
}

void ChatRecordDetailVC::callBack() {
    emit endEditing();
    // Pops only while this screen is on top; otherwise the pop would take away a different screen.
    if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

}  // namespace chatextras
