#pragma once
// A recording fake of the group chat's engine services: the group record it answers (cached and
// fresh), the texts sent with their mentioned ids, the member lookups, the web-menu paths and
// icons. Calls go to the same list as the chat screens' other fakes (TalkFakes.h).

#include "TalkFakes.h"
#include "chat/grouptalk/GroupTalkServices.h"

#include <QHash>
#include <QImage>
#include <vector>

namespace talktest {

class FakeGroupTalkServices : public chat::GroupTalkServices {
public:
    FakeGroupTalkServices(std::shared_ptr<Calls> calls, std::shared_ptr<Clock> clock)
        : calls_(std::move(calls)), clock_(std::move(clock)) {}

    QString me = QStringLiteral("10001");
    GroupEntityPtr cached;          // the device's record (null: none)
    GroupEntityPtr server;          // the server's answer (null: no data, no reply)
    GroupEntityPtr information;     // the bar button's request (null: failed)
    RosterElementEntityPtr member;  // a member lookup's answer
    int sendStatus = 0;
    QHash<QString, QImage> icons;   // icon address -> picture (absent: the download fails)
    QHash<QString, QString> lastPaths;  // gid -> last visited web-menu path
    std::vector<std::function<void()>> heldIcons;
    bool holdIcons = false;

    QString loginUid() const override { return me; }
    void cachedGroup(const QString& gid, std::function<void(const GroupEntityPtr&)> done) override {
        calls_->add(QStringLiteral("cachedGroup:") + gid);
        if (done) done(cached);
    }
    void queryGroupInfo(const QString& gid, std::function<void(bool, const GroupEntityPtr&)> done) override {
        calls_->add(QStringLiteral("queryGroupInfo:") + gid);
        if (server && done) done(server->imIsInGroup != u"0", server);
    }
    void groupInformation(const QString& gid, std::function<void(bool, const GroupEntityPtr&)> done) override {
        calls_->add(QStringLiteral("groupInformation:") + gid);
        if (done) done(information != nullptr, information);
    }
    void updateGroup(const GroupEntityPtr& group) override {
        calls_->add(QStringLiteral("updateGroup:") + (group ? group->g_id : QString()));
    }
    void muteGid(const QString& gid, bool mute) override {
        calls_->add(QStringLiteral("muteGid:%1|%2").arg(gid).arg(mute ? 1 : 0));
    }
    void deleteConversation(const QString& gid) override { calls_->add(QStringLiteral("deleteConversation:") + gid); }
    void clearRemind(const QString& gid) override { calls_->add(QStringLiteral("clearRemind:") + gid); }
    void loadUnReadCount() override { calls_->add(QStringLiteral("loadUnReadCount")); }
    void sendPlainText(const QString& text, const QString& fp, const QStringList& uids,
                       chat::TalkServices::SendDone done) override {
        calls_->add(QStringLiteral("sendText:%1|%2|%3").arg(text, fp, uids.join(QLatin1Char(','))));
        if (done) done(sendStatus);
    }
    void memberInformation(const QString& uid, const QString& gid,
                           std::function<void(const RosterElementEntityPtr&)> done) override {
        calls_->add(QStringLiteral("memberInformation:%1|%2").arg(uid, gid));
        if (done) done(member);
    }
    QString openWebMenuEntry(const QString& gid, const QString& path, const QString& icon) override {
        calls_->add(QStringLiteral("openWebMenuEntry:%1|%2|%3").arg(gid, path, icon));
        return lastPaths.value(gid);
    }
    void loadMenuIcon(const QString& url, std::function<void(const QImage&)> done) override {
        auto answer = [this, url, done] {
            if (done) done(icons.value(url));
        };
        if (holdIcons)
            heldIcons.push_back(answer);
        else
            answer();
    }
    void releaseIcons() {
        auto held = std::move(heldIcons);
        heldIcons.clear();
        for (auto& f : held) f();
    }
    std::shared_ptr<Clock> networkClock() const override { return clock_; }

private:
    std::shared_ptr<Calls> calls_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace talktest
