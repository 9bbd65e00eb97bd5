/*
 * Owns the WebSocket to the IM server and routes what arrives on it. configLoginUid stores the
 * user id and token and builds a new socket; when a link drops, onStateChanged arms a one-shot
 * timer whose wait grows until a sign-in succeeds. Outgoing frames are brought to the main thread
 * before they are written. Incoming frames pass from handleFrame to handleMessage, which
 * acknowledges them, drops repeats and calls the event receivers. An accepted sign-in ends in
 * imLoginSuccess, which starts the keep-alive and resend daemons.
 */
#include "transport/LocalUDPSocketProvider.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "server/SharedContext.h"
#include "storage/ChatKinds.h"
#include "storage/IMLoginUser.h"
#include "transport/AutoReLoginDaemon.h"
#include "transport/ClientCoreSDK.h"
#include "transport/IMNotifications.h"
#include "transport/PacketLog.h"
#include "transport/KeepAliveDaemon.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/QoS4ReciveDaemon.h"
#include "transport/QoS4SendDaemon.h"
#include "transport/TransportEnvironment.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>

namespace {

bool isFromServer(const ChatMessage& packet) {
    return packet.fid.isEmpty() || packet.fid == QLatin1String("0");
}

// Without an application object the answer is false, and a write is then queued.
bool onMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

LocalUDPSocketProvider& LocalUDPSocketProvider::sharedInstance() {
    return SharedInstance<LocalUDPSocketProvider>::get();
}

// Queued writes run on the thread this object lives on, so it must live on the main thread whoever
// asks for it first.
LocalUDPSocketProvider::LocalUDPSocketProvider() {
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
}

LocalUDPSocketProvider::~LocalUDPSocketProvider() {
    if (reconnectTimer_) reconnectTimer_->stop();
    dropSocket();
}

void LocalUDPSocketProvider::dropSocket() {
    if (!socket_) return;
    // socket_ is cleared and the signals are cut before the abort; otherwise its state change
    // would reach onStateChanged and arm a reconnect for a socket that is being replaced.
    QWebSocket* old = socket_;
    socket_ = nullptr;
    wasOpen_ = false;
    old->disconnect(this);
    // Frames already written (a sign-out just before the link is replaced) still go out.
    if (old->state() == QAbstractSocket::ConnectedState) old->flush();
    old->abort();
    // Deferred, so the object stays valid if this runs inside one of its own signals.
    old->deleteLater();
}

// A new login starts again from the shortest reconnect wait. An empty token means signed out: the
// new socket is not opened, and later drops arm no timer.
void LocalUDPSocketProvider::configLoginUid(const QString& uid, const QString& token) {
    uid_ = uid;
    token_ = token;
    reconnectsWithoutSignIn_ = 0;
    initMain();
}

void LocalUDPSocketProvider::initMain() {
    // A reconnect still pending for the previous login must not fire on the new socket.
    if (reconnectTimer_) reconnectTimer_->stop();
    dropSocket();
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // A frame or message above the packet limit closes the link before it is buffered.
    socket_->setMaxAllowedIncomingFrameSize(quint64(MessageFactory::kMaxFrameBytes));
    socket_->setMaxAllowedIncomingMessageSize(quint64(MessageFactory::kMaxFrameBytes));
    connect(socket_, &QWebSocket::connected, this, &LocalUDPSocketProvider::onConnected);
    connect(socket_, &QWebSocket::stateChanged, this, &LocalUDPSocketProvider::onStateChanged);
    connect(socket_, &QWebSocket::textMessageReceived, this,
            [](const QString& text) {
                IMLOG(QStringLiteral("Received text: %1 chars, ignored").arg(text.size()));
                IMLOG_DEBUG(QStringLiteral("Received text: %1").arg(Log::excerpt(text)));
            });
    connect(socket_, &QWebSocket::binaryMessageReceived, this, &LocalUDPSocketProvider::handleFrame);
    if (!token_.isEmpty())
        sockectToconnect();
    else
        dissockectToconnect();
}

bool LocalUDPSocketProvider::isConnected() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

// Opens only from the unconnected state, so repeated calls from the timer, the sign-in and the
// network callback do no harm while a link is up or being made.
void LocalUDPSocketProvider::sockectToconnect() {
    if (!socket_) return;
    if (isConnected()) {
        IMLOG(QStringLiteral("已经链接"));
        return;
    }
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        IMLOG(QStringLiteral("正在链接"));
        return;
    }
    // Looked up at each opening, so a changed address takes effect at the next reconnect. The
    // shared context goes before the hook.
    QString address;
    if (sharedContext_ && sharedContext_->ipServer()) {
        address = sharedContext_->ipServer()->IM_SERVER_IP;
    } else if (const auto& hook = TransportEnvironment::current().imServerAddress) {
        address = hook();
    }
    const QUrl url(address);
    // QUrl accepts a relative text such as "im/path" as valid, hence the separate test for a
    // scheme.
    if (!url.isValid() || url.scheme().isEmpty()) {
        IMLOG(QStringLiteral("IM 服务器地址无效: %1").arg(url.toString()));
        return;
    }
    IMLOG(QStringLiteral("重新去链接"));
    socket_->open(url);
}

// Keeps the socket object and the token, so sockectToconnect can open the same socket again.
void LocalUDPSocketProvider::dissockectToconnect() {
    if (socket_) socket_->close();
}

// A caller on the main thread writes at once and may overtake frames still queued from other
// threads. The caller gets no result; frameWritten reports it.
void LocalUDPSocketProvider::websocketwriteData(const QByteArray& bytes) {
    if (onMainThread()) {
        writeOnMain(bytes);
        return;
    }
    // The socket belongs to the main thread; frames from one queue keep their order.
    QMetaObject::invokeMethod(this, [this, bytes] { writeOnMain(bytes); }, Qt::QueuedConnection);
}

void LocalUDPSocketProvider::writeOnMain(const QByteArray& bytes) {
    IMLOG(QStringLiteral("发出消息:%1").arg(PacketLog::describe(bytes)));
    IMLOG_DEBUG(QStringLiteral("发出消息:%1").arg(Log::excerpt(bytes)));
    // The frame is not kept for later. Chat and read packets come back through the resend table,
    // the others only when their own daemon or caller sends again.
    if (!isConnected()) {
        IMLOG(QStringLiteral("链接未打开，消息被丢弃"));
        emit frameWritten(bytes, false);
        return;
    }
    socket_->sendBinaryMessage(bytes);
    emit frameWritten(bytes, true);
}

void LocalUDPSocketProvider::onConnected() {
    wasOpen_ = true;
    IMLOG(QStringLiteral("websocket is connected"));
    if (linkServerBlock_) linkServerBlock_(token_, uid_);
}

void LocalUDPSocketProvider::onStateChanged(QAbstractSocket::SocketState state) {
    // Both a failed attempt to connect and the loss of an open link end in this state, so one path
    // handles both.
    if (state != QAbstractSocket::UnconnectedState || !socket_) return;
    wasOpen_ = false;
    IMLOG(QStringLiteral("websocket is disconnected: %1").arg(socket_->errorString()));
    if (token_.isEmpty()) return;
    ClientCoreSDK::sharedInstance().setConnectedToServer(false);
    // Made once and then reused. The token is tested again in the tick because it may have been
    // cleared during the wait.
    if (!reconnectTimer_)
        reconnectTimer_ = TransportEnvironment::current().timers->createTimer([this] {
            if (!token_.isEmpty()) sockectToconnect();
        });
    // Each drop without a sign-in in between doubles the wait, so a server that is down or
    // drops every link is not hammered.
    reconnectTimer_->start(std::chrono::milliseconds(reconnectDelayMs(reconnectsWithoutSignIn_)), false);
    if (reconnectsWithoutSignIn_ < 30) ++reconnectsWithoutSignIn_;
}

// No failures give kReconnectDelayMs, one gives twice that and three give eight times, up to
// kMaxReconnectDelayMs. The doubling is done in 64 bits and cut before the result becomes an int.
int LocalUDPSocketProvider::reconnectDelayMs(int failures) {
    qint64 delay = kReconnectDelayMs;
    for (int i = 0; i < failures && delay < kMaxReconnectDelayMs; ++i) delay *= 2;
    return int(std::min<qint64>(delay, kMaxReconnectDelayMs));
}

// Called when the network returns. Besides reopening the socket it checks the stored login over
// HTTP; that check does not wait for the socket, and it is skipped without a user id or token.
void LocalUDPSocketProvider::reConnectToServer() {
    sockectToconnect();
    if (uid_.isEmpty() || token_.isEmpty()) return;
    const auto& check = TransportEnvironment::current().loginCheck;
    QString deviceToken = UserDefaults::stringValue(QStringLiteral("Device_Toke"));
    // The stored value may be missing or be the printed form of a null; these all count as no
    // device token.
    if (deviceToken.isNull() || deviceToken == QLatin1String("(null)") || deviceToken == QLatin1String("<null>"))
        deviceToken = QStringLiteral("");
    const QVariantMap body{{QStringLiteral("userUid"), uid_},
                           {QStringLiteral("accessToken"), token_},
                           {QStringLiteral("umDeviceToken"), deviceToken},
                           {QStringLiteral("loginType"), QStringLiteral("2")}};
    // A null user means the check failed. toAliAuth is then called with an empty number, and the
    // sign-in state is not touched.
    auto done = [](std::shared_ptr<IMLoginUser> user) {
        const auto& toAliAuth = TransportEnvironment::current().toAliAuth;
        if (toAliAuth) toAliAuth(user ? user->authStatus : OptionalNumber());
        IMLOG(user ? QStringLiteral("网络恢复后自动登录成功") : QStringLiteral("网络恢复后自动登录失败"));
    };
    // The environment's hook replaces the HTTP helper when set. With neither, done still runs, so
    // the outcome is reported as a failure.
    if (check)
        check(body, done);
    else if (sharedContext_ && sharedContext_->httpHelper())
        sharedContext_->httpHelper()->QX_LoginCheckToServer(body, done);
    else
        done(nullptr);
}

void LocalUDPSocketProvider::handleFrame(const QByteArray& bytes) {
    IMLOG(QStringLiteral("收到消息:%1").arg(PacketLog::describe(bytes)));
    IMLOG_DEBUG(QStringLiteral("收到消息:%1").arg(Log::excerpt(bytes)));
    if (bytes.isEmpty()) return;
    QString error;
    ChatMessagePtr packet = MessageFactory::initWithReceiveData(bytes, &error);
    // Dropped before handleMessage, so a frame that cannot be parsed is not acknowledged.
    if (!packet) {
        IMLOG(QStringLiteral("【ZIZEDO】收到的消息包无法解析，已忽略：%1").arg(error));
        return;
    }
    handleMessage(packet);
}

void LocalUDPSocketProvider::handleMessage(const ChatMessagePtr& packet) {
    if (!packet) return;
    // 1 marks a packet sent by this account, 3 any other. The test for an empty sender keeps a
    // server packet from matching while uid_ is empty too.
    packet->sendStatus = (!packet->fid.isEmpty() && packet->fid == uid_) ? 1 : 3;

    QoS4ReciveDaemon& received = QoS4ReciveDaemon::sharedInstance();
    // Read before addRecieved below, or each packet would look like a repeat of itself.
    const bool duplicate = received.hasRecieved(packet->fp);
    const quint64 type = packet->msgType;
    // A repeat is acknowledged again, since the first receipt may have been lost. Receipts are
    // left out because answering them would set off an endless exchange; sign-in and keep-alive
    // replies are neither recorded nor answered.
    if (type != MsgType::kSignIn && type != MsgType::kReceipt && type != MsgType::kKeepAlive) {
        if (!packet->fp.isEmpty()) received.addRecieved(packet);
        sendRecievedBack(packet);
    }
    if (duplicate) {
        IMLOG(QStringLiteral("【ZIZEDO】【QoS】收到重复的消息包，已忽略：fp=%1").arg(packet->fp));
        return;
    }
    // Sign-in replies, receipts, keep-alive replies and online notices are the server's own: a
    // packet relayed from a user always names its sender.
    if (MsgType::isControl(type) && !isFromServer(*packet)) {
        IMLOG(QStringLiteral("【ZIZEDO】控制消息不是来自服务器，已忽略：msgType=%1 fid=%2").arg(type).arg(packet->fid));
        return;
    }

    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    const auto data = core.chatTransDataEvent();
    switch (type) {
    case MsgType::kSignIn:
        switch (packet->signIn) {
        // Both codes count as signed in; they differ only in imLoginSuccess, where 401 skips the
        // data receiver's imLoginSuccess call.
        case 200:
        case 401:
            imLoginSuccess(packet);
            break;
        case 403:
            // The server refuses the stored token: retrying cannot succeed, the user must sign in
            // again.
            core.setConnectedToServer(false);
            KeepAliveDaemon::sharedInstance().stop();
            AutoReLoginDaemon::sharedInstance().stop();
            if (auto base = core.chatBaseEvent()) base->onLoginRefused(int(packet->signIn));
            break;
        // Unlike 403, this reply leads to another try. start(true) sends at once only if no
        // attempt was made since the last success; after one attempt at the default interval it
        // waits 5 s.
        case 404:
            core.setConnectedToServer(false);
            KeepAliveDaemon::sharedInstance().stop();
            AutoReLoginDaemon::sharedInstance().start(true);
            break;
        case 400:
        case 402: {
            const QString text = packet->txt;
            // Queued, so listeners run after this frame has been dealt with. The flag is stored
            // before the post so that they can already read it.
            QMetaObject::invokeMethod(
                &IMNotifications::instance(),
                [text] {
                    UserDefaults::setValue(QStringLiteral("OTHERLOGINSTATUS"), true);
                    IMNotifications::instance().post(IMNotifications::OTHERDEVICELOGINOUT, text);
                },
                Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
        return;
    case MsgType::kOnline:
    case MsgType::kOffline:
        if (data) data->updateContactOnline(type == MsgType::kOnline, packet->uid);
        return;
    case MsgType::kReceipt: {
        QoS4SendDaemon& qos = QoS4SendDaemon::sharedInstance();
        // ack holds the fp of the packet being confirmed. It is fetched for the receiver before
        // remove() below takes it from the table; a second receipt for the same fp then passes
        // null.
        if (auto qosEvent = core.messageQoSEvent()) qosEvent->messagesBeReceived(qos.fetchMsg(packet->ack), packet->ack);
        if (data) data->processACKMsg(packet);
        qos.remove(packet->ack);
        return;
    }
    case MsgType::kKeepAlive:
        KeepAliveDaemon::sharedInstance().updateGetKeepAliveResponseFromServerTimstamp();
        return;
    case MsgType::kText:
    case MsgType::kImage:
    case MsgType::kRedPacket:
    case MsgType::kSystemNotice:
    case MsgType::kFile:
    case MsgType::kVoice:
    case MsgType::kVideo:
        if (data) data->processCommonMsg(packet);
        return;
    case MsgType::kFriendRequest:
        if (data) data->processAddFriendMsg(packet);
        return;
    case MsgType::kFriendAccepted:
        if (data) data->processAgreeFriendRequest(packet);
        return;
    case MsgType::kAction:
        if (data) data->processActionMsg(packet);
        return;
    case MsgType::kDidRead:
        if (data) data->processDidReadMsg(packet);
        return;
    case MsgType::kClearUnread:
    case MsgType::kPin:
    case MsgType::kDeleteConversation:
    case MsgType::kMute:
        if (data) data->processConversationMsg(packet);
        return;
    default:
        break;
    }
    // System packets get a second test, by sourceFp. If one with fp "a" and sourceFp "s" is
    // followed by one with fp "b" and the same "s", the second passes the fp test but stops here.
    if (MsgType::isSystem(type)) {
        if (received.hasRecievedSourceFp(packet->sourceFp)) {
            IMLOG(QStringLiteral("【ZIZEDO】系统消息已处理过，已忽略：sourceFp=%1").arg(packet->sourceFp));
            return;
        }
        received.addRecievedWithSourceFp(packet->sourceFp);
        if (data) data->processSystemMsg(packet);
    }
}

void LocalUDPSocketProvider::imLoginSuccess(const ChatMessagePtr& reply) {
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    // A reply repeated with the same fp raises no second success event, yet the steps below still
    // run and restart the daemons.
    if (reply->fp != loginFp_) {
        loginFp_ = reply->fp;
        if (reply->signIn != 401)
            if (auto data = core.chatTransDataEvent()) data->imLoginSuccess();
        IMNotifications::instance().post(IMNotifications::CONNECT_IM_SUCCEED);
    }
    // From here on sendLoginout sends a sign-out packet.
    core.setLoginHasInit(true);
    reconnectsWithoutSignIn_ = 0;
    AutoReLoginDaemon::sharedInstance().stop();
    // stop() keeps the attempt count, so it is cleared separately; the next loss then starts from
    // the shortest wait.
    AutoReLoginDaemon::sharedInstance().resetBackoff();
    // Runs inside KeepAliveDaemon::run() when the time-out is reached. The singletons are looked
    // up at that moment, not captured.
    KeepAliveDaemon::sharedInstance().setNetworkConnectionLostObserver([] {
        ClientCoreSDK& c = ClientCoreSDK::sharedInstance();
        c.setConnectedToServer(false);
        if (auto base = c.chatBaseEvent()) base->onLinkCloseMessage(-1);
        AutoReLoginDaemon::sharedInstance().start(true);
    });
    // The first packet goes out after one interval, and silence is measured from that tick. With
    // the defaults of 60000 and 300000 ms, a server that never replies is noticed after about 360
    // s.
    KeepAliveDaemon::sharedInstance().start(false);
    QoS4SendDaemon::sharedInstance().startup(true);
    // Announced after the daemons have started, so listeners find the transport already running.
    core.setConnectedToServer(true);
    if (auto base = core.chatBaseEvent()) base->onLoginMessage(0);
}

void LocalUDPSocketProvider::sendRecievedBack(const ChatMessagePtr& packet) {
    // A receipt refers to its packet by fp, so a packet without one cannot be acknowledged.
    if (packet->fp.isEmpty()) return;
    // A failure is logged only in debug mode and not retried here; the sender's repeat brings the
    // next receipt.
    const int code = LocalUDPDataSender::sharedInstance().sendAckMsgData(
        MessageFactory::createRecivedBack(packet->tid, packet->fp, packet->type));
    if (!ClientCoreSDK::isENABLED_DEBUG()) return;
    if (code == 0)
        IMLOG(QStringLiteral("【ZIZEDO】【QoS】向%1发送%2包的应答包成功,from=%3 ！").arg(packet->fid, packet->fp, packet->tid));
    else
        IMLOG(QStringLiteral("【ZIZEDO】【QoS】向%1发送%2包的应答包失败了,错误码=%3！").arg(packet->fid, packet->fp).arg(code));
}
