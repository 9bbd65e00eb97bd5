// Groups, with their access rules: a non-member sees only a group's preview (name, member count,
// picture); only the owner transfers, dissolves and appoints administrators; owner and administrators remove and mute
// ordinary members, rename the group, edit the notice and set its permissions; nobody mutes or
// removes the owner, and the owner leaves only by transferring or dissolving.
#include "devserver/Endpoints.h"
#include "devserver/FileStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace devserver {

using namespace endpoints;

namespace {

const QString kOwner = QStringLiteral("0");
const QString kAdmin = QStringLiteral("1");
const QString kOrdinary = QStringLiteral("2");

RestReply notMember() { return forbidden(QStringLiteral("您不是该群成员")); }
RestReply notManager() { return forbidden(QStringLiteral("只有群主和管理员可以操作")); }
RestReply notOwner() { return forbidden(QStringLiteral("只有群主可以操作")); }

bool isManager(const MemberRow& m) { return m.role == kOwner || m.role == kAdmin; }

// May the member bring others in (an invitation, a shared QR card)? Owner and administrators
// always, ordinary members while the group allows it.
bool mayInvite(SocialStore& social, const QString& gid, const MemberRow& m) {
    return isManager(m) || social.groupObject(gid, m.uid, true).value("inviteUserPermission").toInt() != 0;
}

// May actor act on target (remove, mute)? The owner on anyone but themself; an administrator on
// ordinary members only.
bool mayManage(const MemberRow& actor, const MemberRow& target) {
    if (target.role == kOwner || actor.uid == target.uid) return false;
    if (actor.role == kOwner) return true;
    return actor.role == kAdmin && target.role == kOrdinary;
}

// A group holds at most this many members ("maxMemberCount").
constexpr qsizetype kMaxMembers = 500;

// Ids joined with ","; empty when one is not an id or there are more than a group holds.
QList<qint64> idList(const QString& joined) {
    QList<qint64> out;
    const QStringList parts = joined.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() > kMaxMembers) return {};
    for (const QString& part : parts)
        if (const auto id = idOf(part)) out.append(*id);
        else return {};
    return out;
}

bool matches(const QVariantMap& user, const QString& keyword) {
    if (keyword.isEmpty()) return true;
    for (const char* key : {"nickname", "nicknameIngroup", "userUid", "buddyRemark"})
        if (user.value(QLatin1String(key)).toString().contains(keyword, Qt::CaseInsensitive)) return true;
    return false;
}

// A group notice (msgType 93) to each member's signed-in devices: their clients fetch the group and
// list it at once. Outside the group's numbered messages. Not kept for members without a device:
// they get the group with their group list at sign-in, and a kept notice would reach them after
// the group's newer messages and be listed as the newest.
void noticeToMembers(ServerContext& c, const QString& gid, const QString& text) {
    if (!c.notifyUser) return;
    for (qint64 uid : c.store.groupMembers(gid))
        c.notifyUser(uid, QJsonObject{{"msgType", 93}, {"type", 2}, {"gId", gid}, {"tid", gid}, {"txt", text}}, false);
}

// The name a membership notice gives a user: the nickname, else the id.
QString nameOf(ServerContext& c, qint64 uid) {
    const auto user = c.store.userById(uid);
    return user && !user->nickname.isEmpty() ? user->nickname : QString::number(uid);
}

// A numbered notice in the group's conversation to its members now (members without a device get
// it with their offline messages, in order).
void noticeInGroup(ServerContext& c, const QString& gid, const QJsonObject& packet) {
    if (c.notifyGroup) c.notifyGroup(gid, packet);
}

// A notice about the group to one user who is no longer in it (removed, dissolved), kept until
// their next sign-in when no device of theirs is signed in.
void noticeToFormerMember(ServerContext& c, qint64 uid, const QString& gid, QJsonObject packet) {
    if (!c.notifyUser) return;
    packet.insert("type", 2);
    packet.insert("gId", gid);
    packet.insert("tid", gid);
    c.notifyUser(uid, packet, true);
}

}  // namespace

void registerGroupEndpoints(RestServer& server, const std::shared_ptr<SocialStore>& social) {
    ServerContext& c = server.context();
    const auto add = [&server](const char* path, RestServer::Handler h) {
        server.addEndpoint(QString::fromLatin1(path), Access::SignedIn, std::move(h));
    };

    add("api/auth/getGroupInfoList", [social](const RestRequest& r) {
        QVariantList out;
        for (const QString& gid : social->groupsOf(*r.uid)) out.append(social->groupObject(gid, *r.uid, false));
        return RestReply::ok(out);
    });

    add("api/group/groupInformation", [social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        if (!social->member(gid, *r.uid)) {
            // A non-member (a scanned card, a link) sees the preview only; a dissolved group says
            // so; an unknown id fails.
            const QVariantMap preview = social->groupPreview(gid);
            if (preview.isEmpty()) return notFound(QStringLiteral("该群不存在"));
            return RestReply::ok(preview);
        }
        return RestReply::ok(social->groupObject(gid, *r.uid, true));
    });

    // "gName" and "members": JSON array text of {"userUid": id}; the creator and their friends.
    add("api/group/createGroupChat", [&c, social](const RestRequest& r) {
        const QJsonDocument doc = QJsonDocument::fromJson(text(r, "members").toUtf8());
        if (!doc.isArray() || doc.array().size() > kMaxMembers) return badRequest(QStringLiteral("参数错误"));
        QList<qint64> members;
        for (const QVariant& e : doc.array().toVariantList()) {
            const auto id = idOf(e.toMap().value("userUid"));
            if (!id) return badRequest(QStringLiteral("参数错误"));
            if (*id != *r.uid && !c.store.areFriends(*r.uid, *id))
                return forbidden(QStringLiteral("只能邀请好友加入群聊"));
            if (!members.contains(*id)) members.append(*id);
        }
        QString name = text(r, "gName").trimmed();
        if (name.isEmpty()) {
            // Unnamed: the nicknames of the first members, the creator first.
            QList<qint64> first{*r.uid};
            for (qint64 id : members)
                if (id != *r.uid && first.size() < 3) first.append(id);
            QStringList names;
            for (qint64 id : first)
                if (const auto user = c.store.userById(id)) names.append(user->nickname);
            name = names.join(QStringLiteral("、")).left(30);
        }
        if (name.isEmpty()) return badRequest(QStringLiteral("群名称不能为空"));
        const auto gid = c.store.createGroup(name, *r.uid, members);
        if (!gid) return RestReply::fail(500, QStringLiteral("创建失败"));
        // Every member's list gains the group: the notice makes their clients fetch it.
        const auto creator = c.store.userById(*r.uid);
        noticeToMembers(c, *gid, QStringLiteral("%1创建了群聊").arg(creator ? creator->nickname : QString()));
        return RestReply::ok(social->groupObject(*gid, *r.uid, true));
    });

    // One page of members, "keyWorld" matching names and ids.
    add("api/group/groupMember", [social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        if (!social->member(gid, *r.uid)) return notMember();
        QList<QVariantMap> all;
        for (const MemberRow& m : social->members(gid)) {
            const QVariantMap o = social->memberObject(gid, m, *r.uid);
            if (matches(o, text(r, "keyWorld"))) all.append(o);
        }
        return page(all, r);
    });

    // The signed-in user's friends who are not in the group yet.
    add("api/group/getBeInvitedFriends", [social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        if (!social->member(gid, *r.uid)) return notMember();
        QList<QVariantMap> all;
        for (qint64 f : social->friendsOf(*r.uid)) {
            if (social->member(gid, f)) continue;
            const QVariantMap o = social->userObject(f, *r.uid);
            if (matches(o, text(r, "keyWorld"))) all.append(o);
        }
        return page(all, r);
    });

    // Invitation: "membersList" (ids joined with ","), friends of the inviter. Ordinary members
    // invite only while the group allows it.
    add("api/group/groupMembersList", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        const auto me = social->member(gid, *r.uid);
        if (!me) return notMember();
        if (!mayInvite(*social, gid, *me)) return forbidden(QStringLiteral("群主已禁止成员邀请好友"));
        const QList<qint64> ids = idList(text(r, "membersList"));
        if (ids.isEmpty()) return badRequest(QStringLiteral("请选择要邀请的好友"));
        for (qint64 id : ids)
            if (!c.store.areFriends(*r.uid, id)) return forbidden(QStringLiteral("只能邀请好友加入群聊"));
        QStringList joined;
        for (qint64 id : ids)
            if (!social->member(gid, id) && social->addMember(gid, id)) joined << nameOf(c, id);
        // The invited are members now: the notice reaches them too and their clients list the group.
        if (!joined.isEmpty())
            noticeInGroup(c, gid, QJsonObject{{"msgType", 93},
                                              {"txt", QStringLiteral("%1邀请%2加入了群聊")
                                                          .arg(nameOf(c, *r.uid), joined.join(QStringLiteral("、")))}});
        return done();
    });

    add("api/group/memberExitGroup", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        const auto me = social->member(gid, *r.uid);
        if (!me) return notMember();
        if (me->role == kOwner) return forbidden(QStringLiteral("群主不能退出群聊，请先转让群主或解散群聊"));
        if (!social->removeMember(gid, *r.uid)) return RestReply::fail(500, QStringLiteral("退群失败"));
        noticeInGroup(c, gid, QJsonObject{{"msgType", 93}, {"txt", QStringLiteral("%1退出了群聊").arg(nameOf(c, *r.uid))}});
        return done();
    });

    // "userUids": ids joined with ","; all of them or none.
    add("api/group/deleteMember", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        const auto me = social->member(gid, *r.uid);
        if (!me) return notMember();
        if (!isManager(*me)) return notManager();
        const QList<qint64> ids = idList(text(r, "userUids"));
        if (ids.isEmpty()) return badRequest(QStringLiteral("请选择要移除的成员"));
        for (qint64 id : ids) {
            const auto target = social->member(gid, id);
            if (!target) return notFound(QStringLiteral("该用户不是群成员"));
            if (!mayManage(*me, *target)) return forbidden(QStringLiteral("无权移除该成员"));
        }
        // One notice per removed member ("uid"): to those who stay, in the group, and to the
        // removed themselves, whose clients then drop the group.
        for (qint64 id : ids) {
            if (!social->removeMember(gid, id)) continue;
            const QJsonObject notice{{"msgType", 95},
                                     {"uid", QString::number(id)},
                                     {"txt", QStringLiteral("%1被移出群聊").arg(nameOf(c, id))}};
            noticeInGroup(c, gid, notice);
            noticeToFormerMember(c, id, gid, notice);
        }
        return done();
    });

    add("api/group/deleteGroup", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        const auto me = social->member(gid, *r.uid);
        if (!me) return notMember();
        if (me->role != kOwner) return notOwner();
        const QList<MemberRow> members = social->members(gid);
        if (!social->dissolve(gid)) return RestReply::fail(500, QStringLiteral("解散失败"));
        // Every member's devices drop the group, the owner's other devices included.
        for (const MemberRow& m : members)
            noticeToFormerMember(c, m.uid, gid, QJsonObject{{"msgType", 97}, {"txt", QStringLiteral("该群已被群主解散")}});
        return done();
    });

    add("api/group/transferGroup", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        const auto me = social->member(gid, *r.uid);
        if (!me) return notMember();
        if (me->role != kOwner) return notOwner();
        const auto to = idOf(r.body.value("newLordId"));
        if (!to || *to == *r.uid || !social->member(gid, *to)) return badRequest(QStringLiteral("新群主必须是群成员"));
        if (!social->transferOwner(gid, *r.uid, *to)) return RestReply::fail(500, QStringLiteral("转让失败"));
        noticeInGroup(c, gid, QJsonObject{{"msgType", 96}, {"txt", QStringLiteral("%1已成为新群主").arg(nameOf(c, *to))}});
        return done();
    });

    // "groupName" (the owner only) or "groupAvatar" (owner and administrators): the address of an
    // uploaded file ("<base>/download/<md5>/<name>", "?timestamp=" may follow), which then becomes
    // the group's served picture at a new version. Either change is announced to the members
    // (msgType 94, with "gName" or the new version as "avatar"), as only the server may send such
    // a notice.
    add("api/group/updateGroup", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        const auto me = social->member(gid, *r.uid);
        if (!me) return notMember();
        if (!isManager(*me)) return notManager();
        const bool rename = r.body.contains("groupName");
        const bool picture = r.body.contains("groupAvatar");
        if (rename && me->role != kOwner) return forbidden(QStringLiteral("只有群主可以修改群名称"));
        const QString name = text(r, "groupName");
        if (rename && name.trimmed().isEmpty()) return badRequest(QStringLiteral("群名称不能为空"));
        std::optional<QByteArray> content;
        const QString address = text(r, "groupAvatar");
        if (picture) {
            static const QRegularExpression named(QStringLiteral("/download/([0-9a-fA-F]{32})/"));
            const QRegularExpressionMatch m = named.match(QUrl(address).path() + QLatin1Char('/'));
            FileStore files(c.store, c.dataDir);
            const auto file = m.hasMatch() ? files.byMd5(m.captured(1)) : std::nullopt;
            content = file ? files.content(*file) : std::nullopt;
            if (!content) return badRequest(QStringLiteral("头像文件不存在"));
        }
        if (rename) {
            social->setGroupField(gid, QStringLiteral("name"), name);
            if (c.notifyGroup)
                c.notifyGroup(gid, QJsonObject{{"msgType", 94},
                                               {"gName", name},
                                               {"txt", QStringLiteral("群名称已修改为“%1”").arg(name)}});
        }
        if (picture) {
            FileStore files(c.store, c.dataDir);
            if (!files.put(*content, gid + QStringLiteral(".jpg"), gid, QStringLiteral("avatar_group")))
                return RestReply::fail(500, QStringLiteral("保存失败"));
            // The version is the upload's time stamp named in the address, so that every client
            // shows the picture under the version the uploader already uses.
            const qint64 stamp = QUrlQuery(QUrl(address)).queryItemValue(QStringLiteral("timestamp")).toLongLong();
            const qint64 version = stamp > 0 ? stamp : (c.now ? c.now() : 0);
            social->setGroupAvatar(gid, address, version);
            if (c.notifyGroup)
                c.notifyGroup(gid, QJsonObject{{"msgType", 94},
                                               {"avatar", QString::number(version)},
                                               {"txt", QStringLiteral("群头像已更新")}});
        }
        return done();
    });

    // The signed-in user's own nickname in the group.
    add("api/group/updateGroupStaff", [social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        if (!social->member(gid, *r.uid)) return notMember();
        social->setMemberNickname(gid, *r.uid, text(r, "nicknameIngroup"));
        return done();
    });

    add("api/group/updateGroupBulletin", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        const auto me = social->member(gid, *r.uid);
        if (!me) return notMember();
        if (!isManager(*me)) return notManager();
        social->setNotice(gid, text(r, "releaseDetail"), *r.uid, c.now());
        return done();
    });

    // "bannedType": 0 mutes everyone, 1 one member ("bannedUserId"), 2 lifts everyone's mute,
    // 3 one member's. A request that changes nothing succeeds without a notice.
    add("api/group/groupBanned", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "bannedGroupId");
        const auto me = social->member(gid, *r.uid);
        if (!me) return notMember();
        if (!isManager(*me)) return notManager();
        const QString type = text(r, "bannedType");
        if (type == u"0" || type == u"2") {
            const bool allMuted = social->groupObject(gid, *r.uid, false).value("groupBannedState").toInt() == 0;
            if (allMuted == (type == u"0")) return done();
            social->setGroupField(gid, QStringLiteral("all_banned"), type == u"0" ? 1 : 0);
            if (c.notifyGroup)
                c.notifyGroup(gid, QJsonObject{{"msgType", 91},
                                               {"txt", type == u"0" ? QStringLiteral("已开启全员禁言")
                                                                    : QStringLiteral("已关闭全员禁言")}});
            return done();
        }
        if (type != u"1" && type != u"3") return badRequest(QStringLiteral("参数错误"));
        const auto target = idOf(r.body.value("bannedUserId"));
        const auto member = target ? social->member(gid, *target) : std::nullopt;
        if (!member) return notFound(QStringLiteral("该用户不是群成员"));
        if (!mayManage(*me, *member)) return forbidden(QStringLiteral("无权禁言该成员"));
        if (member->muted == (type == u"1")) return done();
        social->setMemberMuted(gid, *target, type == u"1");
        // The member's own devices learn it (kept for them while they are offline).
        if (c.notifyUser)
            c.notifyUser(*target,
                         QJsonObject{{"msgType", 91},
                                     {"type", 2},
                                     {"gId", gid},
                                     {"tid", gid},
                                     {"txt", type == u"1" ? QStringLiteral("您已被禁言") : QStringLiteral("您已被解除禁言")}},
                         true);
        return done();
    });

    // "role" "1" appoints the member ("userUid") administrator, "2" makes them ordinary again.
    add("api/group/groupAdministrator", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        const auto me = social->member(gid, *r.uid);
        if (!me) return notMember();
        if (me->role != kOwner) return notOwner();
        const QString role = text(r, "role");
        if (role != kAdmin && role != kOrdinary) return badRequest(QStringLiteral("参数错误"));
        const auto target = idOf(r.body.value("userUid"));
        const auto member = target ? social->member(gid, *target) : std::nullopt;
        if (!member) return notFound(QStringLiteral("该用户不是群成员"));
        if (member->role == kOwner) return forbidden(QStringLiteral("不能修改群主的身份"));
        if (member->role == role) return done();
        social->setRole(gid, *target, role);
        noticeInGroup(c, gid,
                      QJsonObject{{"msgType", 96},
                                  {"txt", (role == kAdmin ? QStringLiteral("%1被设为管理员") : QStringLiteral("%1被取消管理员"))
                                              .arg(nameOf(c, *target))}});
        return done();
    });

    // Joining by a member's QR code ("inviteId" is that member): the card holds only the group
    // and the member, so the join needs a member who may invite at the time of the join, in a
    // group that still exists.
    add("api/group/sweepQRcodeGroup", [&c, social](const RestRequest& r) {
        const QString gid = text(r, "groupId");
        if (!social->groupExists(gid)) return notFound(social->wasDissolved(gid) ? QStringLiteral("该群已解散")
                                                                                  : QStringLiteral("该群不存在"));
        const auto inviter = idOf(r.body.value("inviteId"));
        const auto inviterRow = inviter ? social->member(gid, *inviter) : std::nullopt;
        if (!inviterRow) return forbidden(QStringLiteral("二维码已失效"));
        if (social->member(gid, *r.uid)) return RestReply::fail(409, QStringLiteral("您已经在群里了"));
        if (!mayInvite(*social, gid, *inviterRow)) return forbidden(QStringLiteral("群主已禁止成员邀请好友"));
        social->addMember(gid, *r.uid);
        const auto joiner = c.store.userById(*r.uid);
        const auto host = c.store.userById(*inviter);
        noticeToMembers(c, gid,
                        QStringLiteral("%1通过扫描%2分享的二维码加入群聊")
                            .arg(joiner ? joiner->nickname : QString(), host ? host->nickname : QString()));
        return done();
    });

    // Permissions ("permissionType" 1 or 0) and the message interval ("delaySecond").
    struct Permission {
        const char* path;
        const char* column;
        const char* key;
        qint64 max;
    };
    static const Permission kPermissions[] = {
        {"api/group/setAddUserPermission", "add_perm", "permissionType", 1},
        {"api/group/setInviteUserPermission", "invite_perm", "permissionType", 1},
        {"api/group/setViewUserInfoPermission", "view_perm", "permissionType", 1},
        {"api/group/setDelaySendMsgPermission", "delay_seconds", "delaySecond", 24 * 60 * 60},
    };
    for (const Permission& p : kPermissions) {
        add(p.path, [social, p](const RestRequest& r) {
            const QString gid = text(r, "groupId");
            const auto me = social->member(gid, *r.uid);
            if (!me) return notMember();
            if (!isManager(*me)) return notManager();
            const auto value = wholeNumber(r.body.value(QLatin1String(p.key)), 0, p.max);
            if (!value) return badRequest(QStringLiteral("参数错误"));
            social->setGroupField(gid, QLatin1String(p.column), *value);
            return done();
        });
    }
}

}  // namespace devserver
