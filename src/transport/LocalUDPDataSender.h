#pragma once
// The one way out for packets: serialises a packet with the filter of its kind, hands the bytes
// to the socket provider as one binary frame, and registers chat, action and read-receipt
// packets for resending. Also the sign-in and sign-out sequences.
//
// Result codes: 0 the bytes were handed to the socket, 4 no packet (or nothing to write).

#include "transport/MessageFactory.h"
#include "transport/SharedInstance.h"

#include <QByteArray>
#include <QString>
#include <mutex>

class LocalUDPDataSender {
public:
    static constexpr int kOk = 0;
    static constexpr int kNoPacket = 4;

    static LocalUDPDataSender& sharedInstance();

    // Main thread.
    int sendLogin(const QString& uid, const QString& token);
    int sendKeepAlive();
    int sendLoginout();

    // Any thread; the three are mutually exclusive.
    int sendCommonData(const MessagePtr& packet);
    int sendReadMessage(const MessagePtr& packet);
    int sendAckMsgData(const MessagePtr& packet);

private:
    friend class SharedInstance<LocalUDPDataSender>;
    LocalUDPDataSender() = default;

    int sendImpl_(const QByteArray& bytes);
    void putToQoS(const MessagePtr& packet);

    std::mutex mutex_;
};
