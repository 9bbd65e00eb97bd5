#pragma once
// A recording ForwardService: each send goes into `log` with its arguments in the engine's order
// ("args", a list) and keeps its completion in `pending` until the test reports it (on the main
// thread or on another, as the engine's message queue does). The groups and the conversations
// come from fields the test fills.

#include "chatextras/forward/ForwardService.h"
#include "foundation/ValuePipe.h"
#include "support/CallLog.h"

#include <QVariantList>
#include <thread>

namespace testsupport {

class FakeForwardService : public chatextras::ForwardService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    QString nickname = QStringLiteral("我自己");
    // The completions of the sends, oldest first.
    QList<Sent> pending;
    // Reports 0 inside the call, as the engine does for a text.
    bool reportAtOnce = false;
    // The user's groups: groupList() delivers the current list, then every groups.set().
    ValuePromise<QList<GroupEntityPtr>> groups{QList<GroupEntityPtr>(), false};
    // What sessionsOnce() delivers.
    QList<MessageDto> sessions;

    void sendPlainText(const QString& to, const QString& senderName, const QString& text, const QString& gid,
                       quint64 chatType, Sent done) override {
        sent("sendPlainText", {to, senderName, text, gid, chatType}, std::move(done));
    }
    void sendImageFile(const QString& url, const QString& to, const QString& gid, const QString& senderName,
                       quint64 chatType, qint64 width, qint64 height, Sent done) override {
        sent("sendImageFile", {url, to, gid, senderName, chatType, width, height}, std::move(done));
    }
    void sendVoice1(const QString& url, qint64 mediaRuntime, const QString& to, const QString& gid,
                    const QString& senderName, quint64 chatType, Sent done) override {
        sent("sendVoice1", {url, mediaRuntime, to, gid, senderName, chatType}, std::move(done));
    }
    void sendVideo1(const QString& url, const QString& coverUrl, const QString& tid, const QString& gid,
                    const QString& senderName, quint64 chatType, Sent done) override {
        sent("sendVideo1", {url, coverUrl, tid, gid, senderName, chatType}, std::move(done));
    }
    void sendFile1(const QString& url, qint64 fileLength, const QString& tid, const QString& gid,
                   const QString& senderName, quint64 chatType, Sent done) override {
        sent("sendFile1", {url, fileLength, tid, gid, senderName, chatType}, std::move(done));
    }

    QString myNickname() const override { return nickname; }
    Signal<QList<GroupEntityPtr>> groupList() const override { return groups.get(); }
    Signal<QList<MessageDto>> sessionsOnce() const override { return Signal<QList<MessageDto>>::single(sessions); }

    // Reports the oldest pending send with the status, on this thread.
    void report(int status = 0) {
        if (pending.isEmpty()) return;
        const Sent done = pending.takeFirst();
        if (done) done(status);
    }
    // The same from another thread, as the engine's message queue reports; returns once it did.
    void reportFromWorker(int status = 0) {
        if (pending.isEmpty()) return;
        const Sent done = pending.takeFirst();
        std::thread worker([done, status] {
            if (done) done(status);
        });
        worker.join();
    }
    // The arguments of every send so far, by operation.
    QVariantList argsOf(const QString& op) const {
        QVariantList out;
        for (const QVariantMap& c : log->callsOf(op)) out << QVariant(c.value(QStringLiteral("args")).toList());
        return out;
    }

private:
    void sent(const char* op, const QVariantList& args, Sent done) {
        log->record(QString::fromLatin1(op), {{QStringLiteral("args"), args}});
        if (reportAtOnce) {
            if (done) done(0);
            return;
        }
        pending << std::move(done);
    }
};

}  // namespace testsupport
