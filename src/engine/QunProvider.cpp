#include "engine/QunProvider.h"

#include "engine/AccountDelegate.h"
#include "engine/QueuesManager.h"
#include "foundation/BasicTool.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "storage/MyDataBase.h"

std::shared_ptr<QunProvider> QunProvider::create(AccountDelegate* delegate, std::shared_ptr<MyDataBase> db,
                                                 std::shared_ptr<QueuesManager> queues) {
    std::shared_ptr<QunProvider> p(new QunProvider(delegate, std::move(db), std::move(queues)));
    p->loadLocalData();
    return p;
}

QunProvider::QunProvider(AccountDelegate* delegate, std::shared_ptr<MyDataBase> db,
                         std::shared_ptr<QueuesManager> queues)
    : delegate_(delegate), db_(std::move(db)), queues_(std::move(queues)) {}

void QunProvider::onDb(std::function<void(MyDataBase&)> work) {
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->async([db, work = std::move(work)] { work(*db); });
}

QString QunProvider::myUid() const {
    return delegate_ ? delegate_->loginRostoer().user_uid : QString();
}

GroupEntityPtr QunProvider::getGroupInfoByGid(const QString& gid) const {
    for (const auto& g : groupsListData_.getDataList())
        if (g && g->g_id == gid) return g;
    return nullptr;
}

int QunProvider::getIndex(const QString& gid) const {
    const auto list = groupsListData_.getDataList();
    for (int i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->g_id == gid) return i;
    return -1;
}

bool QunProvider::isGroupOwner(const QVariant& ownerUid) const {
    const QString mine = myUid();
    return !mine.isEmpty() && mine == ownerUid.toString();
}

QString QunProvider::getMyNickNameInGroup(const QString& nicknameInGroup) const {
    if (!nicknameInGroup.trimmed().isEmpty()) return nicknameInGroup;
    if (!delegate_) return QStringLiteral("");
    const QString nick = delegate_->loginRostoer().nickname;
    return nick.isNull() ? QStringLiteral("") : nick;
}

QString QunProvider::getNickNameInGroup(const QString& fallback, const QString& nicknameInGroup) {
    return nicknameInGroup.trimmed().isEmpty() ? fallback : nicknameInGroup;
}

void QunProvider::loadLocalData() {
    if (!db_ || !queues_) return;
    std::weak_ptr<QunProvider> weak = weak_from_this();
    auto db = db_;
    queues_->dbQueue()->async([weak, db] {
        const QList<GroupEntityPtr> read = db->groupsListTable()->fetchGroupList();
        Queue::main()->async([weak, read] {
            auto self = weak.lock();
            if (self && !self->serverListArrived_) self->putGroups(read);
        });
    });
}

void QunProvider::putGroups(const QList<GroupEntityPtr>& groups) {
    groupsListData_.putDataList(groups, false);
    if (!groups.isEmpty()) groupsListData_.notifyObservers(GroupList::Added, groups.last());
}

void QunProvider::refreshGroupsList(std::function<void(bool)> complete) {
    HttpRestHelper* http = delegate_ ? delegate_->httpRestHelper() : nullptr;
    if (!http) {
        if (complete) complete(false);
        return;
    }
    std::weak_ptr<QunProvider> weak = weak_from_this();
    const quint64 mark = removals_;
    http->submitGetGroupsListFromServer(
        myUid(), [weak, complete, mark](HttpRestHelper::Status status, const QList<GroupEntityPtr>& list) {
            const bool ok = status == HttpRestHelper::Status::Success;
            auto self = weak.lock();
            if (ok && self) {
                IMLOG(QStringLiteral("😄【GroupsProvider】正在刷新群组列表，原始列表数据长度：%1").arg(list.size()));
                self->serverListArrived_ = true;
                self->putGroupsAskedAt(list, mark);
            } else if (status != HttpRestHelper::Status::Busy) {
                // A refresh the REST client's 2 s gate turned away was never sent; the gate says so.
                IMLOG(QStringLiteral("【GroupsProvider】群组列表从服务端获取失败."));
            }
            if (complete) complete(ok && self);
        });
}

GroupEntityPtr QunProvider::groupFromInformation(const QVariantMap& data) {
    auto g = HttpRestHelper::groupFromReply(data);
    if (!g) g = std::make_shared<GroupEntity>();
    // Absent texts stay empty, never "(null)".
    for (QString* s : {&g->g_name, &g->g_id, &g->role, &g->imIsInGroup})
        if (s->isNull()) *s = QStringLiteral("");
    if (data.contains(QStringLiteral("gNotice"))) {
        QString notice = data.value(QStringLiteral("gNotice")).toString();
        notice.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        g->g_notice = notice;
    }
    g->delaySendMsgPermission = QString::number(Json::integerValue<qint64>(data.value(QStringLiteral("delaySendMsgPermission"))));
    return g;
}

void QunProvider::queryGroupInfoToServer(const QString& gid, std::function<void(bool, GroupEntityPtr)> complete) {
    QX_HttpRestHelper* rest = delegate_ ? delegate_->restClient() : nullptr;
    if (!rest || gid.isEmpty()) {
        Queue::main()->async([complete] {
            if (complete) complete(false, nullptr);
        });
        return;
    }
    std::weak_ptr<QunProvider> weak = weak_from_this();
    const quint64 mark = removals_;
    rest->queryGroupInformation({{QStringLiteral("groupId"), gid}, {IMLoginUser::userUidStrKey, myUid()}},
                                [weak, complete, mark](const RestOutcome& outcome) {
                                    if (!outcome.ok() || outcome.object.typeId() != QMetaType::QVariantMap) {
                                        if (complete) complete(false, nullptr);
                                        return;
                                    }
                                    GroupEntityPtr g = groupFromInformation(outcome.object.toMap());
                                    bool in = g->imIsInGroup == QLatin1String("1");
                                    if (in)
                                        if (auto self = weak.lock()) in = self->putGroupAskedAt(g, mark);
                                    if (complete) complete(in, g);
                                });
}

bool QunProvider::putGroupAskedAt(const GroupEntityPtr& group, quint64 mark) {
    if (!group || removedSince(group->g_id, mark)) return false;
    putGroup(group);
    return true;
}

void QunProvider::putGroupsAskedAt(QList<GroupEntityPtr> groups, quint64 mark) {
    groups.removeIf([&](const GroupEntityPtr& g) { return !g || removedSince(g->g_id, mark); });
    putGroups(groups);
}

void QunProvider::putGroup(const GroupEntityPtr& group) {
    if (!group) return;
    putGroup(0, group);
    const GroupEntity copy = *group;
    onDb([copy](MyDataBase& db) { db.groupsListTable()->insertOrUpdate(copy); });
}

void QunProvider::putGroup(int index, const GroupEntityPtr& group) {
    if (!group) return;
    const int existing = getIndex(group->g_id);
    if (existing >= 0) {
        index = existing;
        remove(existing, false);
    }
    groupsListData_.insert(std::clamp(index, 0, size()), group, true);
}

void QunProvider::updateGroup(const GroupEntityPtr& group) {
    if (!group) return;
    if (auto cached = getGroupInfoByGid(group->g_id)) cached->update(group.get());
    const GroupEntity copy = *group;
    onDb([copy](MyDataBase& db) { db.groupsListTable()->insertOrUpdate(copy); });
}

void QunProvider::updateGroupName(const QString& name, const QString& gid) {
    if (auto g = getGroupInfoByGid(gid)) {
        g->g_name = name;
        groupsListData_.notifyObservers(GroupList::Replaced, g);
    }
    onDb([name, gid](MyDataBase& db) { db.groupsListTable()->updateG_name(name, gid); });
}

void QunProvider::updateGroupAvatar(const QString& avatarVersion, const QString& gid) {
    if (auto g = getGroupInfoByGid(gid)) {
        g->groupAvatarVersion = avatarVersion;
        groupsListData_.notifyObservers(GroupList::Replaced, g);
    }
    const qint64 version = avatarVersion.toLongLong();
    onDb([version, gid](MyDataBase& db) { db.groupsListTable()->updateG_avatar(version, gid); });
}

void QunProvider::updateGroupUnnotify(bool mute, const QString& gid) {
    if (delegate_) delegate_->muteGid(gid, mute);
    if (auto g = getGroupInfoByGid(gid)) {
        g->mute = mute;
        groupsListData_.notifyObservers(GroupList::Replaced, g);
    }
    onDb([mute, gid](MyDataBase& db) { db.groupsListTable()->updateUnnotify(mute, gid); });
}

void QunProvider::modifNewNicknameInGroup(const QString& nickname, const QString& gid) {
    if (auto g = getGroupInfoByGid(gid)) g->nickname_ingroup = nickname;
}

bool QunProvider::changeGroup(const QString& gid, const std::function<void(GroupEntity&)>& change) {
    const GroupEntityPtr g = getGroupInfoByGid(gid);
    if (!g || !change) return false;
    change(*g);
    groupsListData_.notifyObservers(GroupList::Replaced, g);
    const GroupEntity copy = *g;
    onDb([copy](MyDataBase& db) { db.groupsListTable()->replace(copy); });
    return true;
}

bool QunProvider::remove(int index, bool notify) {
    if (!checkIndexValid(index)) return false;
    groupsListData_.remove(index, notify);
    return true;
}

bool QunProvider::remove2(const QString& gid, bool notify) {
    removedAt_[gid] = ++removals_;
    onDb([gid](MyDataBase& db) { db.groupsListTable()->deleteGroup(gid); });
    const int index = getIndex(gid);
    if (index < 0) return false;
    return remove(index, notify);
}
