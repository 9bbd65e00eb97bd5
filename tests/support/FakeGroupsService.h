#pragma once
// A recording GroupsService: the groups and the muted ids are fields; every action goes into
// `log` with its arguments, and the mute request completes when the test calls muteComplete.

#include "shell/services/GroupsService.h"
#include "support/CallLog.h"

#include <QHash>

namespace testsupport {

class FakeGroupsService : public GroupsService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    QHash<QString, GroupEntityPtr> groups;
    QStringList muted;
    std::function<void(bool)> muteComplete;  // the last mute request's completion

    GroupEntityPtr getGroupInfoByGid(const QString& gid) const override { return groups.value(gid); }
    QStringList muteGIdRecords() const override { return muted; }
    void submitMuteInfo(const QString& gId, int type, bool mute, std::function<void(bool)> complete) override {
        log->record("submitMuteInfo", {{"gId", gId}, {"type", type}, {"mute", mute}});
        muteComplete = std::move(complete);
    }
    void updateGroupUnnotify(bool mute, const QString& gid) override {
        log->record("updateGroupUnnotify", {{"mute", mute}, {"gid", gid}});
    }
    void clearGroupAvatarCache(const QString& gid) override { log->record("clearGroupAvatarCache", {{"gid", gid}}); }

    // A group the user is in, with its avatar version.
    GroupEntityPtr addGroup(const QString& gid, qint64 avatarVersion = 0) {
        auto g = std::make_shared<GroupEntity>();
        g->g_id = gid;
        g->groupAvatarVersion = QString::number(avatarVersion);
        groups.insert(gid, g);
        return g;
    }
};

}  // namespace testsupport
