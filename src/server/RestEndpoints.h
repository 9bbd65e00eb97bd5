#pragma once
// The endpoint operations of the REST client: each posts its caller's parameters to a fixed path
// through one of the posting variants and hands the reply on in one of three completion forms:
//
//   flag and object    (success flag, object) exactly as the posting variant gives them
//   object or nothing  the deciphered object on success, nothing on failure
//   success only       the deciphered object on success; callers that only act on success test
//                      ok(). A failure, and a call that a gate turned away ("busy"), are
//                      reported too, so that every request reaches its caller.
//
// The operations are generated from one table (IM_REST_ENDPOINTS below); the few whose
// completion converts the payload are written out. QX_HttpRestHelper inherits them.

#include "foundation/Timer.h"
#include "storage/IMLoginUser.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

// One country or region of the calling-code list.
struct AreaModel {
    QString englishName;
    QString country;
    qint64 areaId = 0;
    QString intervalCode;  // the calling code as the server gives it ("+86")

    static const FieldTable<AreaModel>& fieldTable();
};

struct RestOutcome {
    enum class Status { Success, Failure, Busy };
    Status status = Status::Failure;
    QVariant object;  // the deciphered payload on success, else an empty map

    bool ok() const { return status == Status::Success; }
    bool busy() const { return status == Status::Busy; }
};

class RestEndpoints {
public:
    enum class Form { FlagAndObject, ObjectOrNothing, SuccessOnly };
    enum class Variant { Standard, Quiet, Config, Data };
    // The two list requests that turn away calls made within 2 seconds of the last one sent.
    enum class Gate { None, FriendsList, GroupInfoList };

    using FlagAndObject = std::function<void(bool success, const QVariant& object)>;
    using ObjectOrNothing = std::function<void(const std::optional<QVariant>& object)>;
    using SuccessOnly = std::function<void(const RestOutcome& outcome)>;

    struct Endpoint {
        const char* operation;
        const char* path;
        Form form;
        Variant variant;
        Gate gate;
        const char* logLabel;  // the payload is written under it on success; nullptr: not logged
    };
    // Every table-driven operation, in declaration order.
    static std::span<const Endpoint> endpoints();
    static const Endpoint* endpoint(const QString& operation);

    // The completion of any form, for posting an endpoint by its table entry.
    struct AnyCompletion {
        FlagAndObject flagAndObject;
        ObjectOrNothing objectOrNothing;
        SuccessOnly successOnly;
    };
    // Posts the table entry with the completion of its form.
    void postEndpoint(const Endpoint& endpoint, const QVariantMap& params, const AnyCompletion& complete);

    // Gates close for this long after a request is sent.
    static constexpr qint64 kGateMs = 2000;
    // The clock of the gates (its uptime); the system clock unless replaced.
    void setGateClock(std::shared_ptr<Clock> clock) { gateClock_ = std::move(clock); }

    virtual ~RestEndpoints() = default;

    // ---- operations whose completion converts the payload ----

    // "api/auth/login": on success stores the account values of "authed_info" in the user
    // defaults and completes with the user made from it; nothing on failure.
    void QX_LoginCheckToServer(const QVariantMap& params, const std::function<void(IMLoginUserPtr)>& complete);
    // "api/auth/addUser" and "api/general/resetPwd": the user made from the payload; nothing on
    // failure (or when the payload is not an object).
    void QX_RegisterCheckToServer(const QVariantMap& params, const std::function<void(IMLoginUserPtr)>& complete);
    void QX_ForgetPswCheckToServer(const QVariantMap& params, const std::function<void(IMLoginUserPtr)>& complete);
    // "api/general/getWorldPhoneCode": one record per object of the payload array; empty on failure.
    void getWorldPhoneCodeCheckToServer(const QVariantMap& params,
                                        const std::function<void(const QList<AreaModel>&)>& complete);
    // "api/auth/updatePwd": the success flag.
    void updatePwdCheckToServer(const QVariantMap& params, const std::function<void(bool)>& complete);
    // "api/redpacks/getRedPacks": the payload when it is an object (empty included), else nothing.
    void getRedPacksCheckToServer(const QVariantMap& params, const ObjectOrNothing& complete);
    // "api/client/apiCustomerService": one user record per object of the payload array; nothing
    // on failure.
    void apiCustomerServiceCheckToServer(
        const QVariantMap& params, const std::function<void(const std::optional<QList<RosterElementEntityPtr>>&)>& complete);
    // "api/bankCard/addBankCard" (success only). The account of the add-card screen takes no part.
    void apiAddbankToServer(const QVariantMap& params, const SuccessOnly& complete);

// X(operation, path, form, variant, gate, log label)
#define IM_REST_ENDPOINTS(X)                                                                                    \
    /* account and sign-in */                                                                                   \
    X(QX_GetSmsCodeCheckToServer, "api/general/getSmsCode", ObjectOrNothing, Standard, None, nullptr)           \
    X(apiSendSmsToServer, "api/general/getSmsCode", SuccessOnly, Standard, None, nullptr)                       \
    X(updateUserCheckToServer, "api/auth/updateUser", FlagAndObject, Standard, None, nullptr)                   \
    X(apiChangePhoneToServer, "api/auth/userChangePhoneNumber", SuccessOnly, Standard, None, nullptr)           \
    X(logoutCheckToServer, "api/auth/logout", ObjectOrNothing, Standard, None, nullptr)                         \
    X(addMethodToServer, "api/auth/getUserAddMethod", SuccessOnly, Standard, None, nullptr)                     \
    X(saveMethodToServer, "api/auth/saveUserAddMethod", SuccessOnly, Standard, None, nullptr)                   \
    /* friends and profile resources */                                                                         \
    X(QX_FriendsListCheckToServer, "api/auth/getFriendsList", SuccessOnly, Standard, FriendsList, nullptr)      \
    X(QX_FindFriendCheckToServer, "api/friend/find", ObjectOrNothing, Standard, None, "查找好友 ==  %1")           \
    X(QX_PersonalInformationCheckToServer, "api/friend/personalInformation", ObjectOrNothing, Standard, None,   \
      nullptr)                                                                                                  \
    X(deleteFriendCheckToServer, "api/friend/deleteFriend", ObjectOrNothing, Standard, None, nullptr)           \
    X(addFriendCheckToServer, "api/friend/addFriend", ObjectOrNothing, Standard, None, "加好友 ==  %1")            \
    X(agreeAddFriendCheckToServer, "api/friend/agreeAddFriend", ObjectOrNothing, Standard, None, nullptr)       \
    X(refuseAddFriendCheckToServer, "api/friend/refuseAddFriend", ObjectOrNothing, Standard, None, nullptr)     \
    X(friendRemarkCheckToServer, "api/friend/friendRemark", ObjectOrNothing, Standard, None, nullptr)           \
    X(blacklistToServer, "api/friend/userPullBlack", SuccessOnly, Standard, None, nullptr)                      \
    X(removeBlacklistToServer, "api/friend/removeBlacklist", ObjectOrNothing, Standard, None, nullptr)          \
    X(getOfflineFriendCheckToServer, "api/message/getOfflineFriend", SuccessOnly, Standard, None, nullptr)      \
    X(resourceNumCheckToServer, "api/friend/resourceNum", SuccessOnly, Standard, None, nullptr)                 \
    X(albumPictureCheckToServer, "api/friend/albumPicture", SuccessOnly, Standard, None, nullptr)               \
    X(completeResourceCheckToServer, "api/friend/completeResource", SuccessOnly, Standard, None, nullptr)       \
    X(delectResourceCheckToServer, "api/friend/delectResource", SuccessOnly, Standard, None, nullptr)           \
    X(saveResourceCheckToServer, "api/friend/saveResource", SuccessOnly, Standard, None, nullptr)               \
    /* groups */                                                                                                \
    X(QX_GroupInfoListCheckToServer, "api/auth/getGroupInfoList", SuccessOnly, Standard, GroupInfoList, nullptr) \
    X(groupInformationCheckToServer, "api/group/groupInformation", ObjectOrNothing, Standard, None,             \
      "获取群组列表 = %1")                                                                                       \
    X(queryGroupInformation, "api/group/groupInformation", SuccessOnly, Quiet, None, nullptr)                   \
    X(createGroupChatCheckToServer, "api/group/createGroupChat", ObjectOrNothing, Standard, None, nullptr)      \
    X(groupMemberCheckToServer, "api/group/groupMember", FlagAndObject, Standard, None, nullptr)                \
    X(getBeInvitedFriends, "api/group/getBeInvitedFriends", FlagAndObject, Standard, None, nullptr)             \
    X(groupMembersListCheckToServer, "api/group/groupMembersList", ObjectOrNothing, Standard, None, nullptr)    \
    X(memberExitGroupCheckToServer, "api/group/memberExitGroup", ObjectOrNothing, Standard, None, nullptr)      \
    X(deleteMemberCheckToServer, "api/group/deleteMember", ObjectOrNothing, Standard, None, nullptr)            \
    X(deleteGroupCheckToServer, "api/group/deleteGroup", ObjectOrNothing, Standard, None, nullptr)              \
    X(transferGroupCheckToServer, "api/group/transferGroup", ObjectOrNothing, Standard, None, nullptr)          \
    X(updateGroupCheckToServer, "api/group/updateGroup", ObjectOrNothing, Standard, None, nullptr)              \
    X(updateGroupStaffCheckToServer, "api/group/updateGroupStaff", ObjectOrNothing, Standard, None, nullptr)    \
    X(updateGroupBulletinCheckToServer, "api/group/updateGroupBulletin", ObjectOrNothing, Standard, None,       \
      nullptr)                                                                                                  \
    X(groupBannedCheckToServer, "api/group/groupBanned", ObjectOrNothing, Standard, None, nullptr)              \
    X(groupAdministratorCheckToServer, "api/group/groupAdministrator", SuccessOnly, Standard, None, nullptr)    \
    X(sweepQRcodeGroupCheckToServer, "api/group/sweepQRcodeGroup", SuccessOnly, Standard, None, nullptr)       \
    X(setGroupAddFriendPermiss, "api/group/setAddUserPermission", ObjectOrNothing, Standard, None, nullptr)     \
    X(setDelaySendMsgPermission, "api/group/setDelaySendMsgPermission", ObjectOrNothing, Standard, None,        \
      nullptr)                                                                                                  \
    X(setInviteUserPermission, "api/group/setInviteUserPermission", ObjectOrNothing, Standard, None, nullptr)   \
    X(setViewUserInfoPermission, "api/group/setViewUserInfoPermission", ObjectOrNothing, Standard, None,        \
      nullptr)                                                                                                  \
    /* wallet and account movements */                                                                          \
    X(apiAccountBalanceCheckToServer, "api/account/apiAccountBalance", SuccessOnly, Standard, None, nullptr)    \
    X(apiAccountDetailCheckToServer, "api/account/apiAccountDetail", ObjectOrNothing, Standard, None, nullptr)  \
    X(apiGetMessageToServer, "api/account/apiAccountDetail", SuccessOnly, Standard, None, nullptr)              \
    X(apiOrderTypeCheckToServer, "api/account/getOrderType", SuccessOnly, Standard, None, nullptr)              \
    X(apiOrderDetailCheckToServer, "api/account/getConsumeDetailById", SuccessOnly, Standard, None, nullptr)    \
    X(apiUpdatePayPasswordCheckToServer, "api/auth/apiUpdatePayPassword", ObjectOrNothing, Standard, None,      \
      nullptr)                                                                                                  \
    /* red packets */                                                                                           \
    X(sendRedPackCheckToServer, "api/redpacks/sendRedPack", ObjectOrNothing, Standard, None, "发红包 ==  %1")     \
    X(openRedPacksCheckToServer, "api/redpacks/openRedPacks", ObjectOrNothing, Standard, None, "打开红包 ==  %1") \
    X(listReceiveRedPackCheckToServer, "api/redpacks/listReceiveRedPack", ObjectOrNothing, Standard, None,      \
      nullptr)                                                                                                  \
    X(listRedEnvelopesCheckToServer, "api/redpacks/listRedEnvelopes", ObjectOrNothing, Standard, None, nullptr) \
    /* bank cards */                                                                                            \
    X(apiDelbankToServer, "api/bankCard/delectBankCard", SuccessOnly, Standard, None, nullptr)                  \
    X(apiSelectbankToServer, "api/bankCard/selectBankCard", ObjectOrNothing, Standard, None, nullptr)           \
    X(apiWthdrawListToServer, "api/bankCard/bankCardAccountDetail", SuccessOnly, Standard, None, nullptr)       \
    X(apiWithdrawalRateToServer, "api/bankCard/getWithdrawalRate", SuccessOnly, Standard, None, nullptr)        \
    X(apibankWithdrawToServer, "api/bankCard/bankCardWithdraw", ObjectOrNothing, Standard, None, nullptr)       \
    X(apiRechargelistToServer, "api/bankCard/rechargeRecord", ObjectOrNothing, Standard, None, nullptr)         \
    /* real-name verification */                                                                                \
    X(fetchCertifyId, "api/ali/certifyId", FlagAndObject, Standard, None, nullptr)                              \
    X(fetchAuthInfo, "/api/ali/authInfo", FlagAndObject, Standard, None, nullptr)                               \
    X(uploadAuthSccuess, "api/ali/authStatus", FlagAndObject, Standard, None, nullptr)                          \
    /* friend circle */                                                                                         \
    X(apiFriendlistToServer, "moment/release/releaseList", ObjectOrNothing, Standard, None, nullptr)            \
    X(apiSingleUserFriendlistToServer, "/moment/release/queryMomentByUserId", ObjectOrNothing, Standard, None,  \
      nullptr)                                                                                                  \
    X(apiFriendCommentDetailListToServer, "moment/release/detailedComment", SuccessOnly, Standard, None,        \
      nullptr)                                                                                                  \
    X(apiPublishFriendToServer, "moment/release/addRelease", ObjectOrNothing, Standard, None, nullptr)          \
    X(apiPraiseToServer, "moment/release/addOrCancelLike", SuccessOnly, Standard, None, "点赞接口 ==  %1")         \
    X(apiCommentToServer, "moment/release/addComment", ObjectOrNothing, Standard, None, nullptr)                \
    X(apiDelFrendToServer, "moment/release/delectRelease", SuccessOnly, Standard, None, nullptr)                \
    X(apiDelCommentToServer, "moment/release/delectComment", SuccessOnly, Standard, None, nullptr)              \
    X(apiChangeBgToServer, "moment/release/changeBackground", SuccessOnly, Standard, None, nullptr)             \
    X(apiImgAndVideoToServer, "moment/release/pictureAndVideos", SuccessOnly, Standard, None, nullptr)          \
    /* favourites and sticker sets */                                                                           \
    X(apiCollectlistToServer, "api/favorite/favoriteList", SuccessOnly, Standard, None, nullptr)                \
    X(apiAddCollectToServer, "api/favorite/addFavorite", SuccessOnly, Standard, None, nullptr)                  \
    X(addFavoriteCheckToServer, "api/favorite/addFavorite", SuccessOnly, Standard, None, nullptr)               \
    X(apiDelCollectToServer, "api/favorite/delFavorite", SuccessOnly, Standard, None, nullptr)                  \
    X(emojiGroupCheckToServer, "api/emoji/emojiAll", SuccessOnly, Standard, None, nullptr)                      \
    X(apiMorelistToServer, "api/emoji/newProductEmojiQuery", SuccessOnly, Standard, None, nullptr)              \
    X(apiMoreAllListToServer, "api/emoji/newProductEmojiDetailsQuery", SuccessOnly, Standard, None, nullptr)    \
    X(apiEmojiSetMemberListToServer, "api/emoji/emojiSetMemberList", SuccessOnly, Standard, None, nullptr)     \
    X(apiAddOrDelEmojiSetToServer, "api/emoji/addOrDeleteEmojiSet", SuccessOnly, Standard, None, nullptr)      \
    /* messages and conversations */                                                                            \
    X(apiBriefMsgToServer, "api/msg/brief", ObjectOrNothing, Standard, None, nullptr)                           \
    X(apiQueryToServer, "api/msg/query", ObjectOrNothing, Standard, None, nullptr)                              \
    X(apiSeqMsgToServer, "api/msg/queryMsgBySeq", ObjectOrNothing, Standard, None, nullptr)                     \
    X(clearUnreadMsg, "api/msg/clearUnread", FlagAndObject, Standard, None, nullptr)                            \
    X(setMsgPin, "api/msg/setPinInfo", FlagAndObject, Standard, None, nullptr)                                  \
    X(deleteConversation, "api/msg/cleanChatInfo", FlagAndObject, Standard, None, nullptr)                      \
    X(sendtransferCheckToServer, "/api/msg/transfer", ObjectOrNothing, Standard, None, nullptr)                 \
    /* web sign-in, configuration, device and account */                                                        \
    X(apiDoScanToServer, "api/auth/doScan", SuccessOnly, Standard, None, nullptr)                               \
    X(apiQRdoLoginToServer, "api/auth/doLogin", SuccessOnly, Standard, None, nullptr)                           \
    X(apiOpenSAdvToServer, "api/config/openSAdv", SuccessOnly, Standard, None, nullptr)                         \
    X(updateDeviceStatus, "api/user/deviceToken/switchBackEnd", FlagAndObject, Standard, None, nullptr)         \
    X(destroyAccount, "api/user/destroy", FlagAndObject, Standard, None, nullptr)                               \
    X(addComplaintToServer, "api/complaint/addComplaint", SuccessOnly, Standard, None, nullptr)                 \
    X(receiveNewsCheckToServer, "api/general/getPlan", ObjectOrNothing, Standard, None, nullptr)

#define IM_REST_DECLARE(op, path, form, variant, gate, label) void op(const QVariantMap& params, const form& complete);
    IM_REST_ENDPOINTS(IM_REST_DECLARE)
#undef IM_REST_DECLARE

protected:
    using Result = std::function<void(bool success, const QVariant& object)>;
    // The posting variant; QX_HttpRestHelper implements it with its four variants.
    virtual void postVariant(Variant variant, const QString& path, const QVariantMap& params, const Result& result) = 0;

private:
    // The table entry of an operation written out above (they are in the table as well, with
    // the form their conversion starts from).
    static const Endpoint& special(const char* operation);
    void post(const Endpoint& endpoint, const QVariantMap& params, const Result& result);
    void run(const Endpoint& endpoint, const QVariantMap& params, const FlagAndObject& complete);
    void run(const Endpoint& endpoint, const QVariantMap& params, const ObjectOrNothing& complete);
    void run(const Endpoint& endpoint, const QVariantMap& params, const SuccessOnly& complete);
    // True when the gate lets the call through (and closes it).
    bool passGate(Gate gate);
    qint64 gateNowMs() const;

    std::shared_ptr<Clock> gateClock_;
    std::mutex gateMutex_;  // requests may be started from any thread
    std::optional<qint64> friendsGateClosedAt_;
    std::optional<qint64> groupsGateClosedAt_;
};
