#pragma once
// A recording GroupInfoService for the group information screen: every request goes into `log`
// with its arguments and completes when the test calls the kept completion.
// The avatar steps answer as the test sets them.

#include "groups/info/GroupInfoService.h"
#include "support/CallLog.h"

#include <QList>

namespace groupstest {

class FakeGroupInfoService : public groups::GroupInfoService {
public:
    std::shared_ptr<testsupport::CallLog> log = std::make_shared<testsupport::CallLog>();
    QString uid = QStringLiteral("100001");
    QString nickname = QStringLiteral("Demo One");

    QList<Done> pending;  // completions of the switches and the interval, oldest first
    std::function<void(RosterElementEntityPtr)> personDone;
    // Avatar: the prepared name (nothing: preparation fails), and the upload's answer.
    std::optional<QString> preparedName = QStringLiteral("5001_abc.jpg");
    std::function<void()> uploadFailed;
    std::function<void(const QString& fileUrl, const QString& version)> uploadOk;
    Done updateDone;

    QString myUid() const override { return uid; }
    QString myNickname() const override { return nickname; }
    void setGroupMute(const QString& gid, bool mute, Done done) override {
        log->record("setGroupMute", {{"gid", gid}, {"mute", mute}});
        pending << std::move(done);
    }
    void setGroupSpeaking(const QString& gid, bool speaking, Done done) override {
        log->record("setGroupSpeaking", {{"gid", gid}, {"speaking", speaking}});
        pending << std::move(done);
    }
    void setPermission(Permission which, const QString& gid, bool on, Done done) override {
        log->record("setPermission", {{"which", int(which)}, {"gid", gid}, {"on", on}});
        pending << std::move(done);
    }
    void setSendInterval(const QString& gid, const QString& seconds, Done done) override {
        log->record("setSendInterval", {{"gid", gid}, {"seconds", seconds}});
        pending << std::move(done);
    }
    void personalInformation(const QString& u, const QString& gid,
                             std::function<void(RosterElementEntityPtr)> done) override {
        log->record("personalInformation", {{"userUid", u}, {"groupId", gid}});
        personDone = std::move(done);
    }
    std::optional<QString> prepareGroupAvatar(const QImage& image, const QString& gid) override {
        log->record("prepareGroupAvatar", {{"gid", gid}, {"width", image.width()}});
        return preparedName;
    }
    void uploadGroupAvatar(const QString& fileName, const QString& gid, std::function<void()> processing,
                           std::function<void()> failed,
                           std::function<void(const QString&, const QString&)> ok) override {
        log->record("uploadGroupAvatar", {{"fileName", fileName}, {"gid", gid}});
        if (processing) processing();
        uploadFailed = std::move(failed);
        uploadOk = std::move(ok);
    }
    void storeGroupAvatar(const QString& fileUrl, const QString& version, const QString& gid, Done done) override {
        log->record("storeGroupAvatar", {{"fileUrl", fileUrl}, {"version", version}, {"gid", gid}});
        updateDone = std::move(done);
    }

    // Completes the oldest pending request.
    void complete(bool ok) {
        if (pending.isEmpty()) return;
        Done done = pending.takeFirst();
        done(ok);
    }
};

}  // namespace groupstest
