/*
 * Searches the cached friends and groups on every change of the field and acts on a tapped result
 * according to args_.isForward. fuzzySearch() fills searchArr_ and rows_ side by side, and
 * selectRow() relies on that to find the record behind a row. In picture forward, a tap first
 * stores the target in contactid_, groupid_, groupNickName_ and sendflag_, then forwardClick()
 * opens the card, and sendClick() reads those fields together with the picture kept in the
 * Singleton. The other two uses leave the card and the target fields alone.
 */
#include "contacts/search/SearchContactViewController.h"

#include "contacts/search/ContactMatcher.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/AvatarImageProvider.h"

namespace contacts {

// The last function gives the key by which sync() tells rows apart, so rowId has to differ between
// a friend and a group with the same number.
ContactSearchRowModel::ContactSearchRowModel(QObject* parent)
    : RowListModel({{"rowId", [](const ContactSearchRow& r) { return QVariant(r.rowId); }},
                    {"name", [](const ContactSearchRow& r) { return QVariant(r.name); }},
                    {"avatar", [](const ContactSearchRow& r) { return QVariant(r.avatar); }}},
                   [](const ContactSearchRow& r) { return r.rowId; }, parent) {}

SearchContactViewController::SearchContactViewController(Routes::SearchContactArgs args,
                                                         std::shared_ptr<ContactSearchService> service,
                                                         QObject* parent)
    : BaseViewController(QStringLiteral("SearchContactView"), QStringLiteral("Contacts"), parent),
      args_(std::move(args)), service_(std::move(service)) {
    setTitleText();
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] { setTitleText(); });
}

void SearchContactViewController::setTitleText() { setTitle(mlxTr(QStringLiteral("查找好友/群组"))); }

// The signal goes out only when the field turns empty or stops being empty, not for each letter.
// The search runs in both cases, so searchArr_ follows the field even while the list is hidden.
void SearchContactViewController::textFieldTextDidChange(const QString& text) {
    const bool visible = !text.isEmpty();
    if (visible != listVisible_) {
        listVisible_ = visible;
        emit listVisibleChanged();
    }
    fuzzySearch(text);
}

void SearchContactViewController::fuzzySearch(const QString& text) {
    searchArr_.clear();
    const QList<RosterElementEntityPtr> roster = service_ ? service_->rosterList() : QList<RosterElementEntityPtr>();
    const QList<GroupEntityPtr> groups = service_ ? service_->groupsList() : QList<GroupEntityPtr>();
    const QList<RosterElementEntityPtr> friends = matchingFriends(roster, text);
    const QList<GroupEntityPtr> matchedGroups = matchingGroups(groups, text);
    QList<ContactSearchRow> rows;
    for (const RosterElementEntityPtr& f : friends) {
        // Each hit carries exactly one record, the friend or the group, and selectRow() takes a
        // missing friend to mean that the group is set. Append to searchArr_ and rows together:
        // with two friends and one group, row 2 must be the group in both.
        searchArr_.append({f, nullptr});
        const QString name = f->tempName();
        rows.append({QStringLiteral("u:") + f->user_uid, name,
                     ui::AvatarImages::url(ui::AvatarImages::kUser, f->user_uid, f->avatarVersion, name)});
    }
    for (const GroupEntityPtr& g : matchedGroups) {
        searchArr_.append({nullptr, g});
        rows.append({QStringLiteral("g:") + g->g_id, g->g_name,
                     ui::AvatarImages::url(ui::AvatarImages::kGroup, g->g_id, g->groupAvatarVersion.toLongLong(),
                                           g->g_name)});
    }
    rows_.setRows(rows);
    // Counts only: names and pinyin keys stay out of the log.
    IMLOG(QStringLiteral("contact search: %1 friends, %2 groups of %3 and %4")
              .arg(friends.size())
              .arg(matchedGroups.size())
              .arg(roster.size())
              .arg(groups.size()));
}

void SearchContactViewController::selectRow(int row) {
    if (row < 0 || row >= searchArr_.size()) return;
    // A copy, not a reference: it keeps the records alive even if returnBlock or a new search
    // replaces searchArr_ while the tap is handled.
    const ContactSearchHit hit = searchArr_.at(row);
    if (args_.isForward == QLatin1String("1")) {
        if (hit.ree) {
            sendflag_ = 0;
            contactid_ = hit.ree->user_uid;
            groupid_ = hit.ree->gId;
        } else {
            // contactid_ keeps the friend of an earlier tap here, which is why sendClick() looks
            // at sendflag_ before it uses that field.
            groupid_ = hit.ge->g_id;
            sendflag_ = 1;
            groupNickName_ = hit.ge->nickname_ingroup;
        }
        forwardClick();
    } else if (args_.isForward == QLatin1String("2")) {
        // One of the two arguments is null, depending on what was tapped. The receiver runs before
        // the screen is popped.
        if (args_.returnBlock) args_.returnBlock(hit.ree, hit.ge);
        if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
            nav->popViewControllerAnimated(true);
    } else {
        if (hit.ree)
            ViewControllerFactory::open<Routes::Chat>(navigationController(), {hit.ree, {}});
        else
            ViewControllerFactory::open<Routes::GroupChat>(navigationController(), {hit.ge->g_id, hit.ge->g_name, {}});
    }
    emit endEditing();
}

void SearchContactViewController::forwardClick() {
    // The card opens at once without a picture, which also removes the one from an earlier tap;
    // the image follows in a second cardChanged when it has loaded. With an empty path or an image
    // that can't be read, the card stays open without it.
    cardOpen_ = true;
    cardImage_ = QImage();
    emit cardChanged();
    const QString path = Singleton::sharedSingleton().imgpath();
    if (path.isEmpty()) return;
    context().loadImage(path, whileAlive([this](const QImage& image) {
        if (image.isNull()) return;
        cardImage_ = image;
        emit cardChanged();
    }));
}

void SearchContactViewController::cancelClick() {
    if (!cardOpen_) return;
    cardOpen_ = false;
    emit cardChanged();
}

void SearchContactViewController::sendClick() {
    // Closing the card below makes this check stop a second tap on the send button from sending
    // the picture twice.
    if (!cardOpen_) return;
    const Singleton& shared = Singleton::sharedSingleton();
    const bool group = sendflag_ == 1;
    // A group is sent with "0" in place of a user id, the nickname from the group record and 2; a
    // friend with the user id, the account's own nickname and 0.
    if (service_)
        service_->sendImageFile(shared.imgpath(), group ? QStringLiteral("0") : contactid_, groupid_,
                                group ? groupNickName_ : service_->myNickname(), group ? 2 : 0, shared.width(),
                                shared.height());
    cardOpen_ = false;
    emit cardChanged();
    // Back to the screen that started the share, three below this one, never past the root.
    NavigationController* nav = navigationController();
    if (!nav) return;
    const QList<BaseViewController*> stack = nav->viewControllers();
    const qsizetype at = stack.indexOf(this);
    // The index is -1 when this screen has left the stack and 0 when it is the root; either way
    // there is nothing below to return to.
    if (at <= 0) return;
    // At index 5 this returns to index 2; at index 2 the difference is -1 and is raised to 0, the
    // root.
    nav->popToViewController(stack.at(std::max<qsizetype>(0, at - 3)), true);
}

}  // namespace contacts
