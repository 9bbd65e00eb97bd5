/*
 * Connects the group screens to the rest of the client. install() registers providers that build
 * the group services from an account, then route factories that turn route arguments into view
 * controllers, and finally the QML types. When a route is opened, its factory asks the screen
 * environment for the service it needs and hands it to the new controller; GroupNotice alone needs
 * none. A factory that lacks its service, or data it insists on, returns null instead of a screen,
 * so whoever opens a route must expect that.
 */
#include "groups/GroupsScreens.h"

#include "contacts/ContactsScreens.h"
#include "groups/QunService.h"
#include "groups/create/QunSelectMemberViewController.h"
#include "groups/edit/EditGroupNickNameViewController.h"
#include "groups/edit/QunMsgEditController.h"
#include "groups/info/QunViewinfoViewController.h"
#include "groups/join/AddQunInfoController.h"
#include "groups/list/QunsController.h"
#include "groups/manage/GroupExitFooter.h"
#include "groups/manage/GroupManageService.h"
#include "groups/manage/GroupMuteViewController.h"
#include "groups/manage/TransferGroupOwnerViewController.h"
#include "groups/members/GroupAllMemController.h"
#include "groups/members/GroupMemberPicker.h"
#include "groups/members/QunMemController.h"
#include "groups/notice/GroupNoticeViewController.h"
#include "groups/strip/MemberStripPart.h"
#include "groups/strip/MemberStripService.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Groups);

namespace groups {

namespace {
// A service of the signed-in account; none on the sign-in stack.
template <class T>
void provideOverAccount() {
    // The null given without an account is what the route factories below test for before they
    // build a controller. A type used here must offer a static overAccount() that takes the shared
    // account.
    ServiceRegistry::provide<T>([](const std::shared_ptr<Account>& a) { return a ? T::overAccount(a) : nullptr; });
}
}  // namespace

// The registrations only store callbacks that look up their services when they run, so no account
// is needed here. A new group screen needs its route added here, and its service too if that is
// not yet provided.
void install() {
    provideOverAccount<QunService>();
    provideOverAccount<GroupEditService>();
    provideOverAccount<GroupInfoService>();
    provideOverAccount<GroupManageService>();
    provideOverAccount<MemberService>();
    provideOverAccount<MemberStripService>();

    // The forwarding flow marks the shared picture state before it opens the list.
    ViewControllerFactory::route<Routes::GroupList>([](const Routes::NoArgs&, const ScreenEnvironment& env) -> BaseViewController* {
        // The service and the forward flag are both read inside the factory, so each opening sees
        // their state at that moment. Reading isForward() outside the lambda would freeze the
        // value it had at installation.
        const auto service = env.service<QunService>();
            return service ? new QunsController(service, Singleton::sharedSingleton().isForward()) : nullptr;
    });
    ViewControllerFactory::route<Routes::GroupSelectMember>(
        [](const Routes::GroupSelectMemberArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<QunService>();
            return service ? new QunSelectMemberViewController(service, args.gid) : nullptr;
        });
    ViewControllerFactory::route<Routes::AddGroupInfo>(
        [](const Routes::AddGroupInfoArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<QunService>();
            return service ? new AddQunInfoController(service, args.gid, args.inviteId, args.group) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupInfoEdit>(
        [](const Routes::GroupInfoEditArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            // This service backs both the information editor here and the nickname editor below,
            // so a change to its provider affects both routes.
            const auto service = env.service<GroupEditService>();
            return service ? new QunMsgEditController(service, args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupNickNameEdit>(
        [](const Routes::GroupNickNameEditArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<GroupEditService>();
            return service ? new EditGroupNickNameViewController(service, args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupNotice>(
        [](const Routes::GroupNoticeArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            // Built from the arguments alone, without a service check, so this route gives a
            // screen even when no account is signed in.
            return new GroupNoticeViewController(args);
        });
    ViewControllerFactory::route<Routes::TransferGroupOwner>(
        [](const Routes::TransferGroupOwnerArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            // Owner transfer, muting and the exit footer further down all look up this same
            // service type.
            const auto service = env.service<GroupManageService>();
            return service ? new TransferGroupOwnerViewController(service, args.gid) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupMute>(
        [](const Routes::GroupMuteArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<GroupManageService>();
            return service ? new GroupMuteViewController(service, args.gid) : nullptr;
        });
    // The information screen's parts: the member strip, and the footer (leaving, dissolving and
    // the owner transfer).
    ServiceRegistry::provide<GroupInfoParts>([](const std::shared_ptr<Account>&) {
        // A fresh set of parts is made on each call, and the account is ignored: the footer finds
        // its service through the screen it is given.
        auto parts = std::make_shared<GroupInfoParts>();
        parts->strip = memberStripPart();
        // Stored as a function because the footer needs a finished screen: the group, the exit
        // observer and the service context are all read from it when the footer is made.
        parts->footer = [](QunViewinfoViewController* screen) -> QunViewinfoViewController::Part {
            auto* footer = new GroupExitFooter(screen, screen->context().service<GroupManageService>(),
                                               screen->group(), screen->exitObserverBlock());
            // Pairs the footer object with the address of the view that shows it; both have to
            // describe the same part.
            return {footer, QUrl(QString::fromLatin1(GroupExitFooter::kViewUrl))};
        };
        return parts;
    });
    ViewControllerFactory::route<Routes::GroupInfo>(
        [](const Routes::GroupInfoArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<GroupInfoService>();
            // The && binds before the ?:, so both the service and args.datas must be present. The
            // service alone is not enough, and a route opened without datas gives null.
            return service && args.datas ? new QunViewinfoViewController(service, args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupMembers>(
        [](const Routes::GroupMembersArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<MemberService>();
            // Unlike the information and all-members routes, this one does not test its arguments,
            // so QunMemController has to cope with whatever they hold.
            return service ? new QunMemController(service, args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupAllMembers>(
        [](const Routes::GroupAllMembersArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<MemberService>();
            return service && args.datas ? new GroupAllMemController(service, args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupAddMember>(
        [](const Routes::GroupAddMemberArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<MemberService>();
            // Adding and removing members both require args.group as well as the service; without
            // the group no controller is made.
            return service && args.group ? new GroupAddMemberViewController(service, args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupRemoveMember>(
        [](const Routes::GroupRemoveMemberArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<MemberService>();
            return service && args.group ? new GroupRemoveMemberViewController(service, args) : nullptr;
        });
    // The factories above create nothing yet, so registering the types last is early enough,
    // provided that install() has finished before a group screen is opened.
    registerQmlTypes();
}

void registerQmlTypes() {
    // A function-local static is initialised exactly once, even with concurrent callers, so
    // calling this again from install() or elsewhere registers nothing twice.
    static const bool once = [] {
        contacts::registerQmlTypes();  // the picker's rows are the contacts' picker rows
        qml_register_types_IMClient_Groups();
        return true;
    }();
    (void)once;
}

}  // namespace groups
