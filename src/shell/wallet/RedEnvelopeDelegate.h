#pragma once
// What the wallet's send-red-packet screen hands back once a packet is paid: its id, kind and
// greeting, to be sent as a red-packet message. The chat that opened the screen gives an
// implementation that sends through the engine, so the packet reaches the conversation even when
// the chat screen closed while the user was paying.

#include <QString>
#include <memory>

class RedEnvelopeDelegate {
public:
    virtual ~RedEnvelopeDelegate() = default;
    virtual void sendRedEnvelope(qint64 redId, qint64 redPackType, const QString& text) = 0;
};

// The send-red-packet screen's request: who receives the packet (a user id, or a group id),
// the kind of chat (0 one-to-one, else a group), whether the greeting may be edited, and where
// the paid packet goes.
struct RedEnvelopeRequest {
    QString toId;
    int redType = 0;
    bool canEditPrompt = true;
    std::shared_ptr<RedEnvelopeDelegate> delegate;
};
