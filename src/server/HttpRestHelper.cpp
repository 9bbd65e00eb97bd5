/*
 * Turns account, friend, group and media requests into parameter maps for helper_ and its replies
 * into typed records for the caller's callback. Lists go through recordsFrom() with one of the
 * converters, while operations that only succeed or fail share simple(). The friend and group
 * lists are also kept: a good reply refills the local table on the database queue and replaces
 * friends_ or groups_ before the callback runs. Some calls with unusable input are answered
 * without a request, through the main queue, so that their callback still comes after the call has
 * returned. Deleting a friend goes through the legacy HttpService instead of helper_.
 */
#include "server/HttpRestHelper.h"

#include "foundation/Collections.h"
#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "foundation/UserDefaults.h"
#include "server/LegacyEnvelope.h"
#include "storage/IMLoginUser.h"
#include "storage/MyDataBase.h"

#include <QJsonDocument>
#include <QThreadPool>

namespace {

const QString kUserUid = IMLoginUser::userUidStrKey;

// Text of the push device token, "" when absent or a null marker.
QString deviceToken() {
    const QVariant v = UserDefaults::value(QStringLiteral("Device_Toke"));
    if (Collections::isAbsent(v)) return QStringLiteral("");
    const QString t = v.toString();
    // A null QString is turned into an empty one as well, so the logout request carries a token
    // text in every case.
    return t.isNull() || t == QLatin1String("(null)") || t == QLatin1String("<null>") ? QStringLiteral("") : t;
}

// Converts each element of a reply list. Elements the converter rejects with null are dropped, so
// the result can be shorter than the reply but holds no null pointers. A value that is not a list
// gives an empty result, which is why callers that must tell the two apart ask isArray() first.
template <class Record>
QList<std::shared_ptr<Record>> recordsFrom(const QVariant& array,
                                           std::shared_ptr<Record> (*convert)(const QVariant&)) {
    QList<std::shared_ptr<Record>> out;
    for (const QVariant& element : array.toList())
        if (auto r = convert(element)) out.append(r);
    return out;
}

// Tests the stored type itself, because toList() gives an empty list both for an empty array and
// for a missing value.
bool isArray(const QVariant& v) { return v.typeId() == QMetaType::QVariantList; }

// Makes new records instead of sharing the pointers, so that a worker thread can read them while
// the originals change. Null entries are skipped.
template <class Record>
QList<std::shared_ptr<Record>> deepCopies(const QList<std::shared_ptr<Record>>& list) {
    QList<std::shared_ptr<Record>> out;
    out.reserve(list.size());
    for (const auto& r : list)
        if (r) out << std::make_shared<Record>(*r);
    return out;
}

}  // namespace

// The fields left out are filled in by queryPhotosOrVoicesListFromServer(): user_uid and res_type
// from the request, second from the media file. The table is built on first use and then shared.
const FieldTable<PhotosOrVoiecesDTO>& PhotosOrVoiecesDTO::fieldTable() {
    // The owner, the type and the duration are not taken from the reply.
    using D = PhotosOrVoiecesDTO;
    static const FieldTable<D> t{IM_FIELD(D, resource_id), IM_FIELD(D, res_file_name), IM_FIELD(D, res_human_size),
                                 IM_FIELD(D, res_size), IM_FIELD(D, create_time), IM_FIELD(D, view_count)};
    return t;
}

// helper must not be null, since the requests call it unchecked. delegate may be null:
// signedInUid() is then empty and the fetched lists are not written to the database.
HttpRestHelper::HttpRestHelper(QX_HttpRestHelper* helper, IMDataCommunicationDelegate* delegate)
    : helper_(helper), delegate_(delegate) {
    // The legacy service the one legacy request goes through (the first registration wins).
    HttpServiceFactory::addServices(QStringLiteral("rest_post"));
}

HttpRestHelper::~HttpRestHelper() = default;

QString HttpRestHelper::signedInUid() const { return delegate_ ? delegate_->loginRostoer().user_uid : QString(); }

RosterElementEntityPtr HttpRestHelper::rosterFromReply(const QVariant& element) {
    return KTZToolKits::fromDictionaryToObject<RosterElementEntity>(element);
}

// Line breaks are removed, not replaced by a space, so "a\r\nb" becomes "ab". A reply that cannot
// be converted stays null, and callers treat that as a failure.
GroupEntityPtr HttpRestHelper::groupFromReply(const QVariant& element) {
    GroupEntityPtr g = KTZToolKits::fromDictionaryToObject<GroupEntity>(element);
    // The notice is shown on one line.
    if (g) g->g_notice.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return g;
}

GroupMemberEntityPtr HttpRestHelper::memberFromReply(const QVariant& element) {
    return KTZToolKits::fromDictionaryToObject<GroupMemberEntity>(element);
}

// The completion is empty, so the outcome of the logout request is not reported to anyone.
void HttpRestHelper::submitLogoutToServer(const LogoutInfo& info) {
    helper_->logoutCheckToServer({{kUserUid, info.uid}, {QStringLiteral("umDeviceToken"), deviceToken()}},
                                 RestEndpoints::ObjectOrNothing());
}

// Fetches the friend list, stores it and then reports it. On failure friends_ and the local table
// keep their former content and the callback gets an empty list, so callers should look at the
// status before using the list.
void HttpRestHelper::submitGetRosterToServer(
    const QString& uid, const std::function<void(Status, const QList<RosterElementEntityPtr>&)>& complete) {
    // The reply may arrive after this object is gone. The weak pointer is captured next to this
    // and must be checked before any member is touched.
    const std::weak_ptr<int> alive = lifetime_;
    helper_->QX_FriendsListCheckToServer({{kUserUid, uid}}, [this, alive, complete](const RestOutcome& outcome) {
        const auto done = [&complete](Status s, const QList<RosterElementEntityPtr>& list) {
            if (complete) complete(s, list);
        };
        // The caller still gets its answer when the helper no longer exists; done uses only the
        // captured callback.
        if (!alive.lock()) return done(Status::Failure, {});
        if (!outcome.ok()) return done(outcome.status, {});
        // An answer without an array counts as a failure, so it cannot wipe the cached friends. An
        // empty array is a valid answer: it gives Success and empties friends_.
        if (!isArray(outcome.object)) {
            IMLOG(QStringLiteral("好友列表 = 网络请求 返回数据为空"));
            return done(Status::Failure, {});
        }
        const QList<RosterElementEntityPtr> list = recordsFrom(outcome.object, &rosterFromReply);
        // The write is only queued here, and the callback does not wait for it: a caller that
        // reads the table at once may still find the old rows. A failed write is logged and does
        // not change the reported status. db is captured as a plain pointer, so the database has
        // to outlive the queued job.
        if (delegate_ && delegate_->dbQueue() && delegate_->myDb()) {
            MyDataBase* db = delegate_->myDb();
            // The database queue writes copies: the cached records change on the main thread.
            delegate_->dbQueue()->async([db, copies = deepCopies(list)] {
                if (!db->friendsListTable()->refill(copies)) IMLOG(QStringLiteral("好友列表 写入本地失败"));
            });
        }
        // The cache and the callback share the same record objects, so a change made through one
        // is seen through the other.
        friends_ = list;
        done(Status::Success, friends_);
    });
}

// Success means that a record came back and could be converted; the flag and the pointer therefore
// agree, and a true result never comes with null.
void HttpRestHelper::submitGetFriendInfoToServer(const QString& uid,
                                                 const std::function<void(bool, RosterElementEntityPtr)>& complete) {
    helper_->QX_PersonalInformationCheckToServer({{kUserUid, uid}}, [complete](const std::optional<QVariant>& object) {
        if (!complete) return;
        RosterElementEntityPtr r = object ? rosterFromReply(*object) : nullptr;
        complete(r != nullptr, r);
    });
}

// Reports the number of photos and of voice clips as (ok, photos, voices), with both numbers 0 on
// failure.
void HttpRestHelper::queryPhotosOrVoicesCountFromServer(
    const QString& uid, const std::function<void(bool, int, int)>& complete) {
    if (uid.isEmpty()) {
        Queue::main()->async([complete] {
            if (complete) complete(false, 0, 0);
        });
        return;
    }
    helper_->resourceNumCheckToServer({{kUserUid, uid}}, [complete](const RestOutcome& outcome) {
        if (!complete) return;
        if (!outcome.ok()) return complete(false, 0, 0);
        int photos = 0;
        int voices = 0;
        // Elements with res_type "0" and count "12", then res_type "1" and count "3", give
        // complete(true, 12, 3). A kind the server leaves out stays 0, an element without a type
        // is skipped, and if a type is repeated the last count wins.
        for (const QVariant& element : outcome.object.toList()) {
            const QVariantMap m = element.toMap();
            const QString type = Collections::stringValue(m, QStringLiteral("res_type"));
            const int count = Numbers::clampTo<int>(Json::leadingInteger(Collections::stringValue(m, QStringLiteral("count"))));
            if (type.isEmpty()) continue;
            if (type == u"0") photos = count;
            else if (type == u"1") voices = count;
            else IMLOG(QStringLiteral("【HttpRestHelper.queryPhotosOrVoicesCountFromServer】未知的resType=%1").arg(Log::excerpt(type)));
        }
        complete(true, photos, voices);
    });
}

void HttpRestHelper::submitGetOfflineAddFriendsReqToServer(
    const QString& uid, const std::function<void(bool, const QList<RosterElementEntityPtr>&)>& complete) {
    helper_->getOfflineFriendCheckToServer({{kUserUid, uid}}, [complete](const RestOutcome& outcome) {
        // The object is converted only for a good outcome, so a failure comes with an empty list.
        // An empty list alone can also mean that nobody has asked.
        if (complete) complete(outcome.ok(), outcome.ok() ? recordsFrom(outcome.object, &rosterFromReply)
                                                          : QList<RosterElementEntityPtr>());
    });
}

// The text passed on is "1" on success and a null string on failure, unlike simple(), which passes
// "0" for a failure.
void HttpRestHelper::submitUserPasswordModifiyToServer(const QString& uid, const QString& oldPwd,
                                                       const QString& newPwd, const SimpleComplete& complete) {
    helper_->updatePwdCheckToServer(
        {{QStringLiteral("newPwd"), newPwd}, {QStringLiteral("oldPwd"), oldPwd}, {kUserUid, uid}},
        [complete](bool ok) {
            if (complete) complete(ok, ok ? QStringLiteral("1") : QString());
        });
}

void HttpRestHelper::submitUserOtherCaptionModifiyToServer(const QString& uid, const QString& otherCaptionJson,
                                                           const std::function<void(bool, const QVariant&)>& complete) {
    // The caller hands over the changed profile fields as JSON text. Text that gives no dictionary
    // is refused here and no request is sent.
    const std::optional<QVariantMap> fields = IMLoginUser::dictionaryWithJsonString(otherCaptionJson);
    if (!fields) {
        Queue::main()->async([complete] {
            if (complete) complete(false, QVariant());
        });
        return;
    }
    QVariantMap params{{kUserUid, uid}};
    // The fields become parameters of their own beside the user id. insert() replaces equal keys,
    // so a field named like the user id key would take the place of uid.
    params.insert(*fields);
    helper_->updateUserCheckToServer(params, [complete](bool ok, const QVariant& data) {
        if (complete) complete(ok, ok ? data : QVariant());
    });
}

// Works like submitGetRosterToServer(), with the same lifetime check and the same order of table,
// cache and callback, but for groups_. The two should be changed together.
void HttpRestHelper::submitGetGroupsListFromServer(
    const QString& uid, const std::function<void(Status, const QList<GroupEntityPtr>&)>& complete) {
    const std::weak_ptr<int> alive = lifetime_;
    // An empty uid means the signed-in user. It is resolved now, so a later change of account does
    // not alter a request already under way.
    const QString who = uid.isEmpty() ? signedInUid() : uid;
    helper_->QX_GroupInfoListCheckToServer({{kUserUid, who}}, [this, alive, complete](const RestOutcome& outcome) {
        const auto done = [&complete](Status s, const QList<GroupEntityPtr>& list) {
            if (complete) complete(s, list);
        };
        if (!alive.lock()) return done(Status::Failure, {});
        if (!outcome.ok()) return done(outcome.status, {});
        // As with the friends, only a real array may replace the cache; an empty one is accepted
        // and leaves groups_ empty.
        if (!isArray(outcome.object)) {
            IMLOG(QStringLiteral("群组列表 = 网络请求 返回数据为空"));
            return done(Status::Failure, {});
        }
        const QList<GroupEntityPtr> list = recordsFrom(outcome.object, &groupFromReply);
        if (delegate_ && delegate_->dbQueue() && delegate_->myDb()) {
            MyDataBase* db = delegate_->myDb();
            // The database queue writes copies: the cached records change on the main thread.
            delegate_->dbQueue()->async([db, copies = deepCopies(list)] {
                if (!db->groupsListTable()->refill(copies)) IMLOG(QStringLiteral("群组列表 写入本地失败"));
            });
        }
        groups_ = list;
        done(Status::Success, groups_);
    });
}

// myUserId goes along with the group id in the request. As for a single friend, a reply that
// cannot be converted is reported as (false, null).
void HttpRestHelper::submitGetGroupInfoToServer(const QString& gid, const QString& myUserId,
                                                const std::function<void(bool, GroupEntityPtr)>& complete) {
    helper_->groupInformationCheckToServer(
        {{QStringLiteral("groupId"), gid}, {kUserUid, myUserId}}, [complete](const std::optional<QVariant>& object) {
            if (!complete) return;
            GroupEntityPtr g = object ? groupFromReply(*object) : nullptr;
            complete(g != nullptr, g);
        });
}

// Shared path of the operations whose reply matters only as yes or no. operation is a pointer to a
// member function and is called on helper_. Any returned object counts as success, whatever it
// holds, and gives (true, "1"); none gives (false, "0").
void HttpRestHelper::simple(ObjectOperation operation, const QVariantMap& params, const SimpleComplete& complete) {
    (helper_->*operation)(params, [complete](const std::optional<QVariant>& object) {
        if (complete) complete(object.has_value(), object ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// Changes the group's name. The unnamed fourth text is accepted but not sent. Mind the overload
// below: with one text fewer, the same method name changes the avatar instead, and the compiler
// will not warn if an argument is dropped.
void HttpRestHelper::submitGroupNameModifiyToServer(const QString& name, const QString& gid,
                                                    const QString& modifyByUid, const QString&,
                                                    const SimpleComplete& complete) {
    simple(&RestEndpoints::updateGroupCheckToServer,
           {{QStringLiteral("groupId"), gid}, {QStringLiteral("groupName"), name}, {kUserUid, modifyByUid}}, complete);
}

// Stores a group's avatar file name through the same endpoint as the name. Only groupAvatar is
// sent, without a groupName.
void HttpRestHelper::submitGroupNameModifiyToServer(const QString& avatarFileName, const QString& gid,
                                                    const QString& modifyByUid, const SimpleComplete& complete) {
    simple(&RestEndpoints::updateGroupCheckToServer,
           {{QStringLiteral("groupId"), gid}, {QStringLiteral("groupAvatar"), avatarFileName}, {kUserUid, modifyByUid}},
           complete);
}

// Sets the nickname that userUid carries within this one group.
void HttpRestHelper::submitGroupNickNameModifiyToServer(const QString& nickname, const QString& gid,
                                                        const QString& userUid, const SimpleComplete& complete) {
    simple(&RestEndpoints::updateGroupStaffCheckToServer,
           {{QStringLiteral("groupId"), gid}, {QStringLiteral("nicknameIngroup"), nickname}, {kUserUid, userUid}},
           complete);
}

// The order is notice, user, group, whereas the name and nickname calls take the group before the
// user. All are plain strings, so swapped arguments still compile.
void HttpRestHelper::submitGroupNoticeModifiyToServer(const QString& notice, const QString& updateUid,
                                                      const QString& gid, const SimpleComplete& complete) {
    simple(&RestEndpoints::updateGroupBulletinCheckToServer,
           {{QStringLiteral("groupId"), gid}, {QStringLiteral("releaseDetail"), notice}, {kUserUid, updateUid}},
           complete);
}

void HttpRestHelper::submitDeleteMembersFromGroupToServer(const QString& gid, const QStringList& membersBeDelete,
                                                          const SimpleComplete& complete) {
    // An empty list would send an empty userUids, so it is refused locally with the same (false,
    // "0") that simple() gives for a failure.
    if (membersBeDelete.isEmpty()) {
        IMLOG(QStringLiteral("删除群成员：成员列表为空，未发送"));
        Queue::main()->async([complete] {
            if (complete) complete(false, QStringLiteral("0"));
        });
        return;
    }
    // The members travel as one text: "11" and "12" become "11,12". The user id sent beside them
    // is that of the signed-in user who removes them, not of a removed member.
    simple(&RestEndpoints::deleteMemberCheckToServer,
           {{QStringLiteral("groupId"), gid},
            {kUserUid, signedInUid()},
            {QStringLiteral("userUids"), membersBeDelete.join(QLatin1Char(','))}},
           complete);
}

// There is no user parameter because only the signed-in user can be taken out of a group this way;
// removing others is done by submitDeleteMembersFromGroupToServer().
void HttpRestHelper::submitQuitGroupToServer(const QString& gid, const SimpleComplete& complete) {
    simple(&RestEndpoints::memberExitGroupCheckToServer, {{QStringLiteral("groupId"), gid}, {kUserUid, signedInUid()}},
           complete);
}

// The owner is passed by the caller and sent as lordId, not under the usual user id key.
void HttpRestHelper::submitDismissGroupToServer(const QString& ownerUid, const QString& gid,
                                                const SimpleComplete& complete) {
    simple(&RestEndpoints::deleteGroupCheckToServer,
           {{QStringLiteral("groupId"), gid}, {QStringLiteral("lordId"), ownerUid}}, complete);
}

void HttpRestHelper::submitGetGroupMembersListFromServer(
    const QString& gid, int pageIndex, int pageSize, const QString& keyWorld, bool viewUserInfoPermission,
    const std::function<void(bool, const QList<GroupMemberEntityPtr>&)>& complete) {
    // A null search word is sent as an empty text, so the parameter is present in each request.
    QVariantMap params{{QStringLiteral("groupId"), gid},
                       {QStringLiteral("pageIndex"), pageIndex},
                       {QStringLiteral("pageSize"), pageSize},
                       {QStringLiteral("keyWorld"), keyWorld.isEmpty() ? QStringLiteral("") : keyWorld}};
    // The key is sent only when the permission is asked for; a false value is expressed by leaving
    // it out.
    if (viewUserInfoPermission) params.insert(QStringLiteral("fromViewUserInfoPermission"), QStringLiteral("1"));
    helper_->groupMemberCheckToServer(params, [complete](bool ok, const QVariant& object) {
        if (!complete) return;
        complete(ok, ok ? recordsFrom(object, &memberFromReply) : QList<GroupMemberEntityPtr>());
    });
}

// Pages and searches like the member list above, but the elements are converted to friend records,
// not group members.
void HttpRestHelper::submitBeInvitedFriendFromServer(
    const QString& gid, int pageIndex, int pageSize, const QString& keyWorld,
    const std::function<void(bool, const QList<RosterElementEntityPtr>&)>& complete) {
    const QVariantMap params{{QStringLiteral("groupId"), gid},
                             {QStringLiteral("pageIndex"), pageIndex},
                             {QStringLiteral("pageSize"), pageSize},
                             {QStringLiteral("keyWorld"), keyWorld.isEmpty() ? QStringLiteral("") : keyWorld}};
    helper_->getBeInvitedFriends(params, [complete](bool ok, const QVariant& object) {
        if (!complete) return;
        complete(ok, ok ? recordsFrom(object, &rosterFromReply) : QList<RosterElementEntityPtr>());
    });
}

void HttpRestHelper::submitCreateGroupToServer(const QString& uid, const QString& gName, const QVariantList& members,
                                               const std::function<void(bool, GroupEntityPtr)>& complete) {
    // The members are sent as JSON text inside a single parameter, not as a nested list, so the
    // server has to parse that field separately.
    const QString membersJson = QString::fromUtf8(KTZToolKits::toJSONBytesWithArray(members));
    helper_->createGroupChatCheckToServer(
        {{kUserUid, uid}, {QStringLiteral("members"), membersJson}, {QStringLiteral("gName"), gName}},
        [complete](const std::optional<QVariant>& object) {
            if (!complete) return;
            GroupEntityPtr g = object ? groupFromReply(*object) : nullptr;
            complete(g != nullptr, g);
        });
}

// The new members are joined with commas, as in the delete call, but under membersList, and the
// inviter goes under the literal key "userId" instead of kUserUid.
void HttpRestHelper::submitInviteToGroupToServer(const QString& inviterUid, const QString& gid,
                                                 const QStringList& members, const SimpleComplete& complete) {
    simple(&RestEndpoints::groupMembersListCheckToServer,
           {{QStringLiteral("groupId"), gid},
            {QStringLiteral("membersList"), members.join(QLatin1Char(','))},
            {QStringLiteral("userId"), inviterUid}},
           complete);
}

// The old owner comes first and the new one second; both are plain strings, so a swap compiles and
// would ask for the transfer in the wrong direction.
void HttpRestHelper::submitTransferGroupToServer(const QString& oldOwnerUid, const QString& newOwnerUid,
                                                 const QString& gid, const SimpleComplete& complete) {
    simple(&RestEndpoints::transferGroupCheckToServer,
           {{QStringLiteral("groupId"), gid},
            {QStringLiteral("newLordId"), newOwnerUid},
            {QStringLiteral("oldLordId"), oldOwnerUid}},
           complete);
}

// Sends one message to several groups and users in a single request. Both lists are joined with
// commas, so an empty one is sent as an empty text. msgJson is passed on as it is and has to be
// complete JSON already.
void HttpRestHelper::transferToGroupToServer(const QString& msgJson, const QStringList& gids,
                                             const QStringList& userUids, const SimpleComplete& complete) {
    simple(&RestEndpoints::sendtransferCheckToServer,
           {{QStringLiteral("device"), QStringLiteral("ios")},
            {QStringLiteral("gIds"), gids.join(QLatin1Char(','))},
            {QStringLiteral("userUids"), userUids.join(QLatin1Char(','))},
            {QStringLiteral("msg"), msgJson},
            {QStringLiteral("loginId"), signedInUid()}},
           complete);
}

// Lists a user's media of one type. The callback runs before the durations are known: each record
// is handed out with second still unset and gets it later.
void HttpRestHelper::queryPhotosOrVoicesListFromServer(
    const QString& uid, int resourceType,
    const std::function<void(bool, const QList<PhotosOrVoiecesDTOPtr>&)>& complete) {
    const QString type = QString::number(resourceType);
    helper_->completeResourceCheckToServer(
        {{kUserUid, uid}, {QStringLiteral("type"), type}}, [uid, type, complete](const RestOutcome& outcome) {
            QList<PhotosOrVoiecesDTOPtr> records;
            for (const QVariant& element : outcome.object.toList()) {
                auto r = KTZToolKits::fromDictionaryToObject<PhotosOrVoiecesDTO>(element);
                if (!r) continue;
                r->user_uid = uid;
                r->res_type = type;
                records.append(r);
                // Reading the duration from the media may be slow, so it runs on the thread pool,
                // one job per record. The captured pointer keeps the record alive even if the
                // caller has dropped the list by then.
                QThreadPool::globalInstance()->start([r, path = r->res_file_name] {
                    const qint64 seconds = IMLoginUser::getVideoInfoWithSourcePath(path);
                    // The field is written on the main thread, where the caller uses the record. A
                    // result of 12 is stored as '12', with the quotes as part of the text.
                    Queue::main()->async([r, seconds] { r->second = QStringLiteral("'%1'").arg(seconds); });
                });
            }
            if (complete) complete(outcome.ok(), outcome.ok() ? records : QList<PhotosOrVoiecesDTOPtr>());
        });
}

void HttpRestHelper::queryPhotosPreviewListFromServer(
    const QString& uid, const std::function<void(bool, const QList<QStringList>&)>& complete) {
    if (uid.isEmpty()) {
        Queue::main()->async([complete] {
            if (complete) complete(false, {});
        });
        return;
    }
    helper_->albumPictureCheckToServer({{kUserUid, uid}}, [complete](const RestOutcome& outcome) {
        if (!complete) return;
        QList<QStringList> pictures;
        // Each picture becomes a list of its own with one element, the file name: two pictures
        // "a.jpg" and "b.jpg" give [["a.jpg"], ["b.jpg"]].
        for (const QVariant& element : outcome.object.toList())
            pictures.append(QStringList{Collections::stringValue(element.toMap(), QStringLiteral("res_file_name"))});
        complete(outcome.ok(), pictures);
    });
}

// Only the success flag is passed on; the record in the caller's own list has to be removed by the
// caller.
void HttpRestHelper::submitDeleteProfileBinaryToServer(const QString& resourceId,
                                                       const std::function<void(bool)>& complete) {
    helper_->delectResourceCheckToServer({{QStringLiteral("resourceId"), resourceId}},
                                         [complete](const RestOutcome& outcome) {
                                             if (complete) complete(outcome.ok());
                                         });
}

void HttpRestHelper::submitDeleteFriendToServer(const QString& localUid, const QString& friendUid,
                                                const std::function<void(bool, const std::optional<QString>&)>& complete) {
    // The constructor registers the "rest_post" service that this request relies on.
    const std::shared_ptr<HttpService> service = HttpServiceFactory::getDefaultService();
    if (!service) {
        // Without a service nothing can be sent, so the failure is reported later through the main
        // queue, with no text.
        Queue::main()->async([complete] {
            if (complete) complete(false, std::nullopt);
        });
        return;
    }
    // complete is handed to the service directly, so no check of the reply takes place here.
    service->sendObjToServer(1008, 5, 7, QVariantMap{{"local_uid", localUid}, {"friend_uid", friendUid}}, complete,
                             nullptr);
}
