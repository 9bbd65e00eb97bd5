/*
 * Stands in for the group service while tests drive the editors. The saves log their arguments
 * under their own names and park their callback in one shared slot, so a test can look at the
 * screen mid-save before letting it finish.
 */
#pragma once
// A recording GroupEditService for the editor tests: each save keeps its completion for the test
// to call; announcements answer with `announceCode` at once, as the engine does.

#include "groups/edit/GroupEditService.h"
#include "support/CallLog.h"

namespace groupstest {

class FakeGroupEditService : public groups::GroupEditService {
public:
    std::shared_ptr<testsupport::CallLog> log = std::make_shared<testsupport::CallLog>();
    RosterElementEntity me;
    // The saves share this slot, so a second save replaces a callback not yet called. It has
    // nothing to call until a save has run.
    Done saveDone;
    int announceCode = 0;

    FakeGroupEditService() {
        me.user_uid = QStringLiteral("100001");
        me.nickname = QStringLiteral("Demo One");
    }

    RosterElementEntity loginRostoer() const override { return me; }
    void renameGroup(const QString& name, const QString& gid, Done done) override {
        log->record("renameGroup", {{"name", name}, {"gid", gid}});
        saveDone = std::move(done);
    }
    void setNicknameInGroup(const QString& nickname, const QString& gid, Done done) override {
        log->record("setNicknameInGroup", {{"nickname", nickname}, {"gid", gid}});
        saveDone = std::move(done);
    }
    void setNotice(const QString& notice, const QString& gid, Done done) override {
        log->record("setNotice", {{"notice", notice}, {"gid", gid}});
        saveDone = std::move(done);
    }
    void announce(const QString& gid, const QString& senderName, const QString& text,
                  std::function<void(int)> done) override {
        log->record("announce", {{"gid", gid}, {"sender", senderName}, {"text", text}});
        // Runs before announce() returns, so announceCode must be set beforehand.
        done(announceCode);
    }
    // Counts from the log, so announcements are left out and clearing the log brings it back to 0.
    int saves() const {
        return int(log->callsOf("renameGroup").size() + log->callsOf("setNicknameInGroup").size() +
                   log->callsOf("setNotice").size());
    }
};

}  // namespace groupstest
