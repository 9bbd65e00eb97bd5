/*
 * Shows the friends in sections and sends the waiting message to a friend or a group. Roster lists
 * go from the contacts service into the view model, which groups them and signals sections back to
 * the main thread, where setSections fills the rows. A tapped friend, or a friend or group
 * returned by the search, ends in forward, which holds the checks common to them. The group row
 * instead opens another picker with the same message and confirmation.
 */
#include "chatextras/forward/ForWrodContactViewController.h"

#include "contacts/tab/FriendProfileTap.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/services/ContactsService.h"
#include "storage/ChatKinds.h"

using namespace chatextras;

ForWrodContactViewController::ForWrodContactViewController(Routes::ForwardContactArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("ForWrodContactView"), QStringLiteral("ChatExtras"), parent),
      args_(std::move(args)) {
    // Guarantees one confirmation object, which this page uses and also hands to the group picker.
    if (!args_.confirm) args_.confirm = std::make_shared<ForwardConfirmation>(nullptr);
    setTitle(mlxTr(QStringLiteral("通讯录")));
}

ForWrodContactViewController::~ForWrodContactViewController() {
    // The roster subscription feeds the view model from other threads: end it before the model goes.
    disposableSet().dispose();
}

void ForWrodContactViewController::viewDidLoad() {
    // Created before the subscriptions below, because they capture it or listen to it.
    viewModel_ = std::make_shared<ContactViewModel>(context().timers());
    if (const auto contacts = context().service<ContactsService>()) {
        // Runs on whichever thread delivers the roster, so it captures a shared copy of the model
        // and never touches this page.
        disposableSet().add(contacts->rosterListChanges().start(
            [model = viewModel_](const QList<RosterElementEntityPtr>& list) { model->resetRosters(list); }));
        // The status list itself is ignored; the rows reread their entities and the sections stay
        // as they are.
        disposableSet().add(contacts->liveStatusChanges().deliverOnMainQueue().start(
            whileAlive([this](const QList<QStringList>&) { refreshTable(); })));
    }
    disposableSet().add(viewModel_->rostersChangedSignal().deliverOnMainQueue().start(
        whileAlive([this](const SectionList& sections) { setSections(sections); })));
}

void ForWrodContactViewController::viewWillAppear() {
    // Repeated at each appearance, so coming back from a page above asks for the roster again.
    if (const auto contacts = context().service<ContactsService>()) contacts->refreshRosterList();
}

// ---- the list ----

void ForWrodContactViewController::setSections(const SectionList& sections) {
    rostersSections_ = sections;
    // The rows get the sections before refreshTable, which ends with the one signal covering rows,
    // index and count.
    rows_.setSections(sections);
    refreshTable();
}

void ForWrodContactViewController::refreshTable() {
    // Before viewDidLoad there is no model, so the count is 0 and the empty hint shows.
    count_ = viewModel_ ? viewModel_->count() : 0;
    rows_.refreshEntities();
    emptyHintVisible_ = count_ <= 0;
    emit sectionsChanged();
}

QStringList ForWrodContactViewController::indexTitles() const { return indexTitlesOf(rostersSections_); }

// The contacts tab's count line.
QString ForWrodContactViewController::countText() const {
    return QStringLiteral(" %1 %2").arg(count_).arg(mlxTr(QStringLiteral("个好友")));
}

// ---- taps ----

void ForWrodContactViewController::selectRow(int row) {
    if (const RosterElementEntityPtr f = rows_.entityAt(row)) gotoReePage(f);
}

void ForWrodContactViewController::tapAvatar(int row) { contacts::openFriendProfile(*this, rows_.entityAt(row)); }

void ForWrodContactViewController::clickGroupChatAtion() {
    // While a forward is waiting for its report, a new page would get in the way of the coming
    // return.
    if (forwarding_) return;
    ViewControllerFactory::open<Routes::ForwardGroup>(navigationController(), {args_.temp_msg_p, args_.confirm});
}

void ForWrodContactViewController::searchclickSearcAction() {
    if (forwarding_) return;
    Routes::SearchContactArgs search;
    search.isForward = QStringLiteral("2");
    // The search hands the choice over, then closes itself; the forward's navigation comes later.
    search.returnBlock = whileAlive([this](const RosterElementEntityPtr& ree, const GroupEntityPtr& ge) {
        if (ree)
            gotoReePage(ree);
        else if (ge)
            gotoGroupEntity(ge);
    });
    ViewControllerFactory::open<Routes::SearchContact>(navigationController(), search);
}

// ---- forwarding ----

QString ForWrodContactViewController::senderName(const GroupEntityPtr& group) const {
    const auto service = context().service<ForwardService>();
    return forwardSenderName(ChatType::kGroup, group, service ? service->myNickname() : QString());
}

void ForWrodContactViewController::gotoReePage(const RosterElementEntityPtr& f) {
    if (!f) return;
    const auto service = context().service<ForwardService>();
    // Without the service the name is empty, which has no effect because forward then returns
    // early.
    const QString me = service ? service->myNickname() : QString();
    // A friend needs two ids, the user's and the conversation's; for a group, gotoGroupEntity puts
    // g_id in both places.
    forward({f->user_uid, f->gId, quint64(ChatType::kSingle), me},
            [this] { navigationController()->popToRootViewControllerAnimated(true); });
}

void ForWrodContactViewController::gotoGroupEntity(const GroupEntityPtr& group) {
    if (!group) return;
    // Worked out now and captured by value, as the navigation runs only after the engine has
    // reported.
    const bool text = args_.temp_msg_p && args_.temp_msg_p->msgType == MsgType::kText;
    forward({group->g_id, group->g_id, quint64(ChatType::kGroup), senderName(group)}, [this, text] {
        if (text)
            navigationController()->popBack(1, this, true);
        else
            navigationController()->popToRootViewControllerAnimated(true);
    });
}

void ForWrodContactViewController::forward(const ForwardTarget& target, std::function<void()> navigate) {
    const auto service = context().service<ForwardService>();
    // A second tap before the first report ends here, so the message is not sent twice.
    if (forwarding_ || !service || !args_.temp_msg_p) return;
    forwarding_ = true;
    // The result overwrites the flag: false means no forward is under way, and another friend or
    // group can be chosen.
    forwarding_ = forwardMessage(*service, *args_.temp_msg_p, target,
                                 forwardReported(*this, args_.confirm, std::move(navigate)));
}
