/*
 * Lists the user's groups and forwards the waiting message to the one tapped. The service's group
 * stream fills the list on the main thread, and a tap turns the row back into its group record,
 * which becomes the forward target. forwarding_ lets one forward run at a time.
 */
#include "chatextras/forward/ForWardGroupController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "storage/ChatKinds.h"

using namespace chatextras;

ForWardGroupController::ForWardGroupController(Routes::ForwardGroupArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("ForWardGroupView"), QStringLiteral("ChatExtras"), parent),
      args_(std::move(args)) {
    // Filled in when the caller gave none, so selectRow can pass it on without a check.
    if (!args_.confirm) args_.confirm = std::make_shared<ForwardConfirmation>(nullptr);
    setTitle(mlxTr(QStringLiteral("群组")));
}

// Ends the group subscription while the members its callback writes to still exist.
ForWardGroupController::~ForWardGroupController() { disposableSet().dispose(); }

void ForWardGroupController::viewDidLoad() {
    if (const auto service = context().service<ForwardService>())
        disposableSet().add(service->groupList().deliverOnMainQueue().start(
            whileAlive([this](const QList<GroupEntityPtr>& groups) { refreshUI(groups); })));
}

void ForWardGroupController::refreshUI(const QList<GroupEntityPtr>& groups) {
    groupsDatas_ = groups;
    rows_.setGroups(groups);
    emit groupsChanged();
}

QString ForWardGroupController::countText() const {
    return QStringLiteral(" %1 %2").arg(rows_.rowCount()).arg(mlxTr(QStringLiteral("个群组")));
}

void ForWardGroupController::selectRow(int row) {
    const auto service = context().service<ForwardService>();
    if (forwarding_ || !service || !args_.temp_msg_p || row < 0 || row >= rows_.rowCount()) return;
    // Matched by group id rather than by position, so the row model need not keep the same order
    // or length as groupsDatas_.
    GroupEntityPtr group;
    for (const GroupEntityPtr& g : groupsDatas_)
        if (g && g->g_id == rows_.at(row).gid) group = g;
    if (!group) return;
    // Raised before the call to turn away a tap arriving during it; the call's result then
    // replaces it, and false makes the rows usable again.
    forwarding_ = true;
    // Every screen above the root goes (this picker, the contact picker, the forward screen and
    // the screen that opened it) once the engine has reported.
    forwarding_ = forwardMessage(*service, *args_.temp_msg_p,
                                 {group->g_id, group->g_id, quint64(ChatType::kGroup),
                                  forwardSenderName(ChatType::kGroup, group, service->myNickname())},
                                 forwardReported(*this, args_.confirm,
                                                 [this] { navigationController()->popToRootViewControllerAnimated(true); }));
}
