#include "groups/GroupsScreens.h"

#include "contacts/ContactsScreens.h"
#include "groups/QunService.h"
#include "groups/create/QunSelectMemberViewController.h"
#include "groups/info/QunViewinfoViewController.h"
#include "groups/edit/EditGroupNickNameViewController.h"
#include "groups/edit/QunMsgEditController.h"
#include "groups/join/AddQunInfoController.h"
#include "groups/list/QunsController.h"
#include "groups/members/GroupAllMemController.h"
#include "groups/members/GroupMemberPicker.h"
#include "groups/members/QunMemController.h"
#include "groups/manage/GroupExitFooter.h"
#include "groups/manage/GroupManageService.h"
#include "groups/manage/GroupMuteViewController.h"
#include "groups/manage/TransferGroupOwnerViewController.h"
#include "groups/notice/GroupNoticeViewController.h"
#include "groups/strip/MemberStripPart.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Groups);

namespace groups {

using AccountPtr = ViewControllerFactory::AccountPtr;

void install() {
    // The forwarding flow marks the shared picture state before it opens the list.
    ViewControllerFactory::route<Routes::GroupList>([](const Routes::NoArgs&, AccountPtr a) -> BaseViewController* {
        return a ? new QunsController(QunService::overAccount(a), Singleton::sharedSingleton().isForward()) : nullptr;
    });
    ViewControllerFactory::route<Routes::GroupSelectMember>(
        [](const Routes::GroupSelectMemberArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new QunSelectMemberViewController(QunService::overAccount(a), args.gid) : nullptr;
        });
    ViewControllerFactory::route<Routes::AddGroupInfo>(
        [](const Routes::AddGroupInfoArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new AddQunInfoController(QunService::overAccount(a), args.gid, args.inviteId, args.group) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupInfoEdit>(
        [](const Routes::GroupInfoEditArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new QunMsgEditController(GroupEditService::overAccount(a), args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupNickNameEdit>(
        [](const Routes::GroupNickNameEditArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new EditGroupNickNameViewController(GroupEditService::overAccount(a), args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupNotice>(
        [](const Routes::GroupNoticeArgs& args, AccountPtr) -> BaseViewController* {
            return new GroupNoticeViewController(args);
        });
    ViewControllerFactory::route<Routes::TransferGroupOwner>(
        [](const Routes::TransferGroupOwnerArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new TransferGroupOwnerViewController(GroupManageService::overAccount(a), args.gid) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupMute>(
        [](const Routes::GroupMuteArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new GroupMuteViewController(GroupManageService::overAccount(a), args.gid) : nullptr;
        });
    // The information screen's footer: leaving, dissolving and the owner transfer.
    QunViewinfoViewController::setFooterMaker([](QunViewinfoViewController* screen) -> QunViewinfoViewController::Part {
        auto* footer = new GroupExitFooter(screen, GroupManageService::overAccount(screen->context().services().account),
                                           screen->group(), screen->exitObserverBlock());
        return {footer, QUrl(QString::fromLatin1(GroupExitFooter::kViewUrl))};
    });
    ViewControllerFactory::route<Routes::GroupInfo>(
        [](const Routes::GroupInfoArgs& args, AccountPtr a) -> BaseViewController* {
            return a && args.datas ? new QunViewinfoViewController(GroupInfoService::overAccount(a), args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupMembers>(
        [](const Routes::GroupMembersArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new QunMemController(MemberService::overAccount(a), args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupAllMembers>(
        [](const Routes::GroupAllMembersArgs& args, AccountPtr a) -> BaseViewController* {
            return a && args.datas ? new GroupAllMemController(MemberService::overAccount(a), args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupAddMember>(
        [](const Routes::GroupAddMemberArgs& args, AccountPtr a) -> BaseViewController* {
            return a && args.group ? new GroupAddMemberViewController(MemberService::overAccount(a), args) : nullptr;
        });
    ViewControllerFactory::route<Routes::GroupRemoveMember>(
        [](const Routes::GroupRemoveMemberArgs& args, AccountPtr a) -> BaseViewController* {
            return a && args.group ? new GroupRemoveMemberViewController(MemberService::overAccount(a), args) : nullptr;
        });
    installMemberStripPart();
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        contacts::registerQmlTypes();  // the picker's rows are the contacts' picker rows
        qml_register_types_IMClient_Groups();
        return true;
    }();
    (void)once;
}

}  // namespace groups
