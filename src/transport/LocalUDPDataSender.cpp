/*
 * Turns packets into bytes and passes them through sendImpl_ to the socket provider. kOk means
 * handed over, not delivered: the provider drops a frame when the link is closed. Chat and read
 * packets therefore also enter the resend table, while sign-in, keep-alive, sign-out and receipt
 * packets do not.
 */
#include "transport/LocalUDPDataSender.h"

#include "foundation/Log.h"
#include "transport/ClientCoreSDK.h"
#include "transport/KeepAliveDaemon.h"
#include "transport/LocalUDPSocketProvider.h"
#include "transport/PacketLog.h"
#include "transport/QoS4SendDaemon.h"

LocalUDPDataSender& LocalUDPDataSender::sharedInstance() { return SharedInstance<LocalUDPDataSender>::get(); }

int LocalUDPDataSender::sendImpl_(const QByteArray& bytes) {
    if (bytes.isEmpty()) return kNoPacket;
    // The log masks the sign-in packet's token; a long packet is cut before it is masked.
    IMLOG(QStringLiteral("----发送的消息-- %1").arg(PacketLog::describe(bytes)));
    IMLOG_DEBUG(QStringLiteral("----发送的消息-- %1").arg(Log::excerpt(bytes)));
    LocalUDPSocketProvider::sharedInstance().websocketwriteData(bytes);
    return kOk;
}

// The table is keyed by fp, so sending a packet again keeps its existing entry.
void LocalUDPDataSender::putToQoS(const MessagePtr& packet) {
    QoS4SendDaemon& qos = QoS4SendDaemon::sharedInstance();
    if (!qos.exist(packet->fp)) qos.put(packet);
}

int LocalUDPDataSender::sendLogin(const QString& uid, const QString& token) {
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    core.initCore();
    LocalUDPSocketProvider::sharedInstance().sockectToconnect();
    if (auto receiver = core.chatTransDataEvent()) receiver->recordOffLineMsgTime();
    const int code = sendImpl_(MessageFactory::toLoginBytes(*MessageFactory::createLoginInfo(uid, token)));
    // Stored once the bytes are handed over, before any reply, so that AutoReLoginDaemon repeats
    // with this token.
    if (code == kOk) core.setCurrentLogin(uid, token);
    return code;
}

int LocalUDPDataSender::sendKeepAlive() {
    return sendImpl_(MessageFactory::toLoginBytes(*MessageFactory::createPKeepAlive()));
}

// The server is told only if a sign-in was accepted earlier; otherwise the code stays kOk. The
// packet must go before releaseCore, which closes the socket.
int LocalUDPDataSender::sendLoginout() {
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    int code = kOk;
    if (core.loginHasInit()) {
        code = sendImpl_(MessageFactory::toLogOutBytes(*MessageFactory::createLogOutInfo()));
        if (code == kOk) {
            KeepAliveDaemon::sharedInstance().stop();
            core.setLoginHasInit(false);
        }
    }
    core.releaseCore();
    return code;
}

int LocalUDPDataSender::sendCommonData(const MessagePtr& packet) {
    // Held over both the write and the registration, so two threads cannot both find the same fp
    // absent from the table.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!packet) return kNoPacket;
    const int code = sendImpl_(MessageFactory::toBytes(*packet));
    if (code == kOk) putToQoS(packet);
    return code;
}

int LocalUDPDataSender::sendReadMessage(const MessagePtr& packet) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!packet) return kNoPacket;
    const int code = sendImpl_(MessageFactory::toReadDateBytes(*packet));
    if (code == kOk) putToQoS(packet);
    return code;
}

// Not registered for resending: if the receipt is lost, the repeated packet is acknowledged again
// by handleMessage.
int LocalUDPDataSender::sendAckMsgData(const MessagePtr& packet) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!packet) return kNoPacket;
    return sendImpl_(MessageFactory::toAckBytes(*packet));
}
