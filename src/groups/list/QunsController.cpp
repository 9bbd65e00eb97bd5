/*
 * Turns the service's group list into table rows and a counted title, and acts on taps of those
 * rows. viewDidLoad subscribes, and each delivery replaces groups_ and runs refreshUI, so the rows
 * follow the list they were built from. A tap goes from the row's gid back to the group in
 * groups_, then either opens its chat or, in forward mode, records groupid_ and opens the
 * confirmation card. sendClick needs that earlier tap: it takes the target from groupid_ and the
 * picture's path and size from the shared Singleton.
 */
#include "groups/list/QunsController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUrl>

namespace groups {

QunsController::QunsController(std::shared_ptr<QunService> service, QString isForward, QObject* parent)
    : BaseViewController(QStringLiteral("QunsView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)),
      isForward_(std::move(isForward)) {
    setTitle(mlxTr(QStringLiteral("群组")));
    navigationItem()->addRightIconItem(QStringLiteral("createGroupButton"), QStringLiteral("create_group"),
                                       [this] { gotoCreateGroup(); });
}

QunsController::~QunsController() = default;

void QunsController::viewDidLoad() {
    if (service_)
        disposableSet().add(service_->groups().start(whileAlive([this](const QList<GroupEntityPtr>& groups) {
            groups_ = groups;
            refreshUI();
        })));
    refreshUI();
}

void QunsController::refreshUI() {
    const QList<GroupEntityPtr>& groups = groups_;
    const QString me = service_ ? service_->loginRostoer().user_uid : QString();
    QList<QunsTableCell> rows;
    // Null entries and groups without an id get no row, as the id is what didSelectRow uses to
    // find the group again. With nobody signed in `me` is empty and would equal an empty owner id,
    // hence the extra test before the owner flag.
    for (const GroupEntityPtr& g : groups)
        if (g && !g->g_id.isEmpty()) rows.append(QunsTableCell::fill(*g, !me.isEmpty() && g->g_owner_user_uid == me));
    // Must be read before the sync, because empty() counts the current rows. Going from 0 to 3
    // rows emits the signal, going from 3 to 5 does not.
    const bool wasEmpty = empty();
    rows_.sync(rows);
    setTitle(QStringLiteral("%1(%2)").arg(mlxTr(QStringLiteral("群组"))).arg(rows_.count()));
    if (wasEmpty != empty()) emit emptyChanged();
}

void QunsController::didSelectRow(int row) {
    // The row number comes from the view and may be stale or negative after the list has shrunk.
    if (row < 0 || row >= rows_.count()) return;
    // The group of the row as the shared list holds it now.
    const GroupEntityPtr group = groupById(rows_.at(row).gid);
    if (!group) return;
    if (forward()) {
        groupid_ = group->g_id;
        groupNickName_ = group->nickname_ingroup;
        forwardClick();
        return;
    }
    ViewControllerFactory::goGroupChattingViewController(navigationController(), group->g_id, group->g_name);
}

void QunsController::gotoCreateGroup() {
    ViewControllerFactory::open<Routes::GroupSelectMember>(navigationController(), {QString()});
}

void QunsController::forwardClick() {
    const QString path = Singleton::sharedSingleton().imgpath();
    const QUrl url(path);
    previewSource_ = url.scheme().isEmpty() ? QUrl::fromLocalFile(path).toString() : path;
    setConfirmOpen(true);
    // Each confirmation shows the picture afresh.
    if (!cardImage_.isNull()) {
        cardImage_ = QImage();
        emit cardImageChanged();
    }
    // Without a path the card still opens, with a null picture.
    if (path.isEmpty()) return;
    context().loadImage(path, whileAlive([this](const QImage& image) {
        cardImage_ = image;
        emit cardImageChanged();
    }));
}

void QunsController::cancelClick() { setConfirmOpen(false); }

void QunsController::sendClick() {
    // The card is closed at the end of a send, so a second click finds it closed and sends
    // nothing.
    if (!confirmOpen_) return;
    if (!Singleton::sharedSingleton().checkShareable(context().toast())) return setConfirmOpen(false);
    // The user's nickname in the group, else their own.
    QString senderName;
    // Looked up afresh at sending, so a nickname changed while the card was open is used, and a
    // group gone from the list falls through to the user's own nickname.
    if (const GroupEntityPtr g = groupById(groupid_)) senderName = g->nickname_ingroup;
    if (senderName.isEmpty() && service_) senderName = service_->loginRostoer().nickname;
    const Singleton& shared = Singleton::sharedSingleton();
    if (service_) service_->sendImageFile(shared.imgpath(), groupid_, senderName, shared.width(), shared.height());
    setConfirmOpen(false);
    // Back to the screen from which the forwarding picker was opened: two below this one, never
    // past the root.
    if (NavigationController* nav = navigationController()) nav->popBack(2, this, true);
}

void QunsController::setConfirmOpen(bool open) {
    if (confirmOpen_ == open) return;
    confirmOpen_ = open;
    emit confirmOpenChanged();
}

GroupEntityPtr QunsController::groupById(const QString& gid) const {
    for (const GroupEntityPtr& g : groups_)
        if (g && g->g_id == gid) return g;
    return nullptr;
}

}  // namespace groups
