/*
 * Turns commands into log records and lets the test play the server side through three pipes. A
 * command has no effect on the streams: after loadSessions() or deleteConversation() nothing is
 * emitted until the test feeds a pipe or calls publish(). Use publish() for whole lists, because
 * it remembers the last one and emits the difference.
 */
#pragma once
// A recording ConversationsService: every action goes into `log` with its arguments; the list,
// the counts and the link state come from pipes the test feeds; the queries return the fields.

#include "foundation/ValuePipe.h"
#include "shell/services/ConversationsService.h"
#include "support/CallLog.h"

namespace testsupport {

class FakeConversationsService : public ConversationsService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    ValuePipe<SessionsChanges> sessions;
    ValuePipe<UnreadCounts> counts;
    ValuePipe<IMNetworkContext> link;
    // The same id as the default uid of FakeMomentsService, there a number, so the two fakes
    // describe one user unless a test changes either.
    QString me = QStringLiteral("1001");
    QString restBase = QStringLiteral("http://rest.example/");

    Signal<SessionsChanges> sessionsChanges() const override { return sessions.signal(); }
    Signal<UnreadCounts> unreadCounts() const override { return counts.signal(); }
    Signal<IMNetworkContext> linkState() const override { return link.signal(); }
    QString myUserId() const override { return me; }
    QString restBaseUrl() const override { return restBase; }
    void loadSessions() override { log->record("loadSessions"); }
    void loadUnReadCount() override { log->record("loadUnReadCount"); }

    void setAlwaysTop(bool pin, const MessageDto& dto) override {
        log->record("setAlwaysTop", {{"pin", pin}, {"gId", dto.gId}});
    }
    void markReadOrUnread(const MessageDtoPtr& dto, bool hasRead) override {
        // dto is dereferenced for the record, so callers must pass a non-null pointer;
        // deleteMessageDto() needs the same.
        log->record("markReadOrUnread", {{"gId", dto->gId}, {"hasRead", hasRead}});
    }
    void clearUnreadMessages() override { log->record("clearUnreadMessages"); }
    void deleteMessageDto(const MessageDtoPtr& dto) override {
        log->record("deleteMessageDto", {{"gId", dto->gId}, {"type", dto->type}});
    }
    void sendDidReadMsg(const QString& gid, const QString& tid, qint64 seq, quint64 chatType) override {
        log->record("sendDidReadMsg", {{"gid", gid}, {"tid", tid}, {"seq", seq}, {"chatType", chatType}});
    }

    void setMsgPin(const QString& gId, int type, bool pin) override {
        log->record("setMsgPin", {{"gId", gId}, {"type", type}, {"pin", pin}});
    }
    void clearUnreadMsg(const QString& gId, qint64 type) override {
        log->record("clearUnreadMsg", {{"gId", gId}, {"type", type}});
    }
    void deleteConversation(const QString& gId, int type) override {
        log->record("deleteConversation", {{"gId", gId}, {"type", type}});
    }
    void logoutnext() override { log->record("logoutnext"); }

    // Publishes the list as SessionsManager does: the changes from the list published before.
    void publish(const MessageDtoList& list) {
        // The difference has to be worked out before published_ is replaced, or the list would be
        // compared with itself. The first call compares with an empty list. Changes put straight
        // into sessions bypass published_, so the next publish() still starts from the list it
        // last saw.
        sessions.putNext(SessionsManager::changesBetween(published_, list));
        published_ = list;
    }

private:
    MessageDtoList published_;
};

}  // namespace testsupport
