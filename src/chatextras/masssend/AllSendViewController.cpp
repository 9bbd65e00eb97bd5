/*
 * Gathers the recipients of a mass message from two child pages and hands them to the composer.
 * Both pages are made in viewDidLoad, and each reports through a callback that replaces its stored
 * list and emits countChanged, so nextTitle is read again. showVc moves between the pages, and
 * nextAction passes both lists on.
 */
#include "chatextras/masssend/AllSendViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/Toast.h"

namespace chatextras {

AllSendViewController::AllSendViewController(QObject* parent)
    : BaseViewController(QStringLiteral("AllSendView"), QStringLiteral("ChatExtras"), parent) {
    setTitle(mlxTr(QStringLiteral("选择收信人")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        setTitle(mlxTr(QStringLiteral("选择收信人")));
        emit countChanged();
    });
}

void AllSendViewController::viewDidLoad() {
    NavigationController* nav = navigationController();
    // The friend page is the contacts' picker, made for this stack and living with this screen.
    Routes::ContactMsgArgs friends;
    // The reported list replaces the earlier one instead of adding to it, so a friend who is
    // unticked drops out of the count.
    friends.returnBlock = whileAlive([this](const QList<RosterElementEntityPtr>& chosen) {
        selectArr_ = chosen;
        emit countChanged();
    });
    friendPage_ = ViewControllerFactory::create<Routes::ContactMsg>(friends, ViewControllerFactory::environmentOf(nav));
    if (friendPage_) {
        friendPage_->setParent(this);
        friendPage_->setNavigationController(nav);
        friendPage_->viewDidLoad();
    }
    // Made here but not loaded: groupPage() stays null until showVc sets groupShown_, so the
    // pagesChanged below reveals only the friend page.
    groupPage_ = new QunSelectViewController(context().service<ForwardService>(),
                                             whileAlive([this](const QList<GroupEntityPtr>& chosen) {
                                                 selectArr1_ = chosen;
                                                 emit countChanged();
                                             }),
                                             this);
    groupPage_->setNavigationController(nav);
    emit pagesChanged();
}

// A list that was never reported counts as 0. Two friends and three groups give "下一步 (5)".
QString AllSendViewController::nextTitle() const {
    const qsizetype n = (selectArr_ ? selectArr_->size() : 0) + (selectArr1_ ? selectArr1_->size() : 0);
    const QString next = mlxTr(QStringLiteral("下一步"));
    return n <= 0 ? next : QStringLiteral("%1 (%2)").arg(next).arg(n);
}

void AllSendViewController::showVc(int index) {
    if (index < 0 || index > 1) return;
    // groupShown_ keeps viewDidLoad to a single run. The page is announced before
    // currentPageChanged, so it can be read by the time the index moves.
    if (index == 1 && !groupShown_ && groupPage_) {
        groupShown_ = true;
        groupPage_->viewDidLoad();
        emit pagesChanged();
    }
    if (index == currentPage_) return;
    currentPage_ = index;
    emit currentPageChanged();
}

void AllSendViewController::nextAction() {
    // A page that never reported leaves its optional unset, and one whose ticks were all taken
    // back leaves an empty list; both mean no choice.
    const bool noFriends = !selectArr_ || selectArr_->isEmpty();
    const bool noGroups = !selectArr1_ || selectArr1_->isEmpty();
    if (noFriends && noGroups) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("请选择收信人")));
        return;
    }
    ViewControllerFactory::open<Routes::FriendSendGroupMsg>(
        navigationController(), {selectArr_.value_or(QList<RosterElementEntityPtr>()),
                                 selectArr1_.value_or(QList<GroupEntityPtr>())});
}

}  // namespace chatextras
