#pragma once
// A recording GroupInfoService for the group information screen: every request goes into `log`
// with its arguments (bodies as they are) and completes when the test calls the kept completion.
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

    QList<Done> pending;  // completions of setMuteInfo and post, oldest first
    std::function<void(RosterElementEntityPtr)> personDone;
    // Avatar: the prepared name (nothing: preparation fails), and the upload's answer.
    std::optional<QString> preparedName = QStringLiteral("5001_abc.jpg");
    std::function<void()> uploadFailed;
    std::function<void(const QVariantMap&)> uploadOk;
    Done updateDone;

    QString myUid() const override { return uid; }
    QString myNickname() const override { return nickname; }
    void setMuteInfo(const QString& u, const QString& gid, bool mute, Done done) override {
        log->record("setMuteInfo", {{"userUid", u}, {"gId", gid}, {"type", 2}, {"mute", mute ? "true" : "false"}});
        pending << std::move(done);
    }
    void storeUnnotify(bool mute, const QString& gid) override {
        log->record("storeUnnotify", {{"mute", mute}, {"gid", gid}});
    }
    void post(Request request, const QVariantMap& body, Done done) override {
        QVariantMap args = body;
        args.insert("path", pathOf(request));
        log->record("post", args);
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
                           std::function<void()> failed, std::function<void(const QVariantMap&)> ok) override {
        log->record("uploadGroupAvatar", {{"fileName", fileName}, {"gid", gid}});
        if (processing) processing();
        uploadFailed = std::move(failed);
        uploadOk = std::move(ok);
    }
    void updateGroupAvatar(const QString& address, const QString& gid, const QString& u, Done done) override {
        log->record("updateGroupAvatar", {{"groupAvatar", address}, {"groupId", gid}, {"userUid", u}});
        updateDone = std::move(done);
    }
    void groupAvatarChanged(const QString& gid, const QString& version) override {
        log->record("groupAvatarChanged", {{"gid", gid}, {"version", version}});
    }

    // Completes the oldest pending request.
    void complete(bool ok) {
        if (pending.isEmpty()) return;
        Done done = pending.takeFirst();
        done(ok);
    }
};

}  // namespace groupstest
