/*
 * Keeps the transport's shared state and turns its parts on and off. initCore starts network
 * watching and the receive memory; from then on reachabilityChanged reopens or closes the socket
 * and restarts the sign-in, until releaseCore takes it all down. The flags announce changes by
 * signal, while the login texts and event receivers sit behind one mutex because other threads
 * read them.
 */
#include "transport/ClientCoreSDK.h"

#include "foundation/Log.h"
#include "transport/AutoReLoginDaemon.h"
#include "transport/KeepAliveDaemon.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/LocalUDPSocketProvider.h"
#include "transport/QoS4ReciveDaemon.h"
#include "transport/QoS4SendDaemon.h"

#include <QCoreApplication>

ClientCoreSDK& ClientCoreSDK::sharedInstance() { return SharedInstance<ClientCoreSDK>::get(); }

// The first caller may be on another thread. moveToThread must be called from the object's present
// thread, which holds inside the constructor.
ClientCoreSDK::ClientCoreSDK() {
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
}

void ClientCoreSDK::resetTransportForTests() {
    // Network watching ends first, because its callback reaches for the singletons and would
    // create them again. The exists() test avoids building a core only to stop it.
    if (SharedInstance<ClientCoreSDK>::exists()) {
        ClientCoreSDK& core = sharedInstance();
        if (core.internetReachability_) core.internetReachability_->stopNotifier();
    }
    SharedInstance<LocalUDPSocketProvider>::reset();
    SharedInstance<KeepAliveDaemon>::reset();
    SharedInstance<AutoReLoginDaemon>::reset();
    SharedInstance<QoS4SendDaemon>::reset();
    SharedInstance<QoS4ReciveDaemon>::reset();
    SharedInstance<LocalUDPDataSender>::reset();
    SharedInstance<ClientCoreSDK>::reset();
    // The intervals and flags are static and outlive the instances, so they are put back by hand.
    KeepAliveDaemon::resetIntervalsForTests();
    AutoReLoginDaemon::setAUTO_RE_LOGIN_INTERVAL(5000);
    setENABLED_DEBUG(false);
    setAutoReLogin(true);
}

void ClientCoreSDK::initCore() {
    if (init_) return;
    setLocalDeviceNetworkOk(false);
    setConnectedToServer(false);
    loginHasInit_ = false;
    if (!internetReachability_) {
        const auto& make = TransportEnvironment::current().makeReachability;
        internetReachability_ = make ? make() : ReachabilityMonitor::platform();
    }
    internetReachability_->startNotifier([this](int status) { reachabilityChanged(status); });
    // Takes the present status as the starting value instead of waiting for a change to be
    // reported.
    setLocalDeviceNetworkOk(internetReachable());
    // Received fingerprints are forgotten after a while so that the memory stays bounded.
    QoS4ReciveDaemon& received = QoS4ReciveDaemon::sharedInstance();
    if (!received.isRunning()) received.startup(false);
    init_ = true;
}

// The sending daemons stop before the socket closes, so none of them writes during the teardown.
// The last user id and token, the event receivers and the sign-in attempt count are left as they
// are.
void ClientCoreSDK::releaseCore() {
    AutoReLoginDaemon::sharedInstance().stop();
    KeepAliveDaemon::sharedInstance().stop();
    QoS4SendDaemon::sharedInstance().stop();
    LocalUDPSocketProvider::sharedInstance().dissockectToconnect();
    QoS4SendDaemon::sharedInstance().clear();
    QoS4ReciveDaemon::sharedInstance().stop();
    QoS4ReciveDaemon::sharedInstance().clear();
    if (internetReachability_) internetReachability_->stopNotifier();
    init_ = false;
    loginHasInit_ = false;
    setConnectedToServer(false);
}

// False until initCore has made the monitor.
bool ClientCoreSDK::internetReachable() const {
    if (!internetReachability_) return false;
    const int status = internetReachability_->status();
    return status == 1 || status == 2;
}

void ClientCoreSDK::reachabilityChanged(int status) {
    if (status == 1 || status == 2) {
        if (isENABLED_DEBUG()) IMLOG(QStringLiteral("【ZIZEDO】【本地网络通知】检测本地网络已连接上了!"));
        setLocalDeviceNetworkOk(true);
        LocalUDPSocketProvider::sharedInstance().reConnectToServer();
        // The old link's last reply time must not count against the new one; stop() clears it, and
        // imLoginSuccess starts the daemon again.
        KeepAliveDaemon::sharedInstance().stop();
        AutoReLoginDaemon::sharedInstance().start(true);
    } else if (status == 0) {
        if (isENABLED_DEBUG()) IMLOG(QStringLiteral("【ZIZEDO】【本地网络通知】检测本地网络连接断开了!"));
        setConnectedToServer(false);
        setLocalDeviceNetworkOk(false);
        LocalUDPSocketProvider::sharedInstance().dissockectToconnect();
    } else {
        IMLOG(QStringLiteral("【ZIZEDO】【本地网络通知】网络状态：%1").arg(status));
    }
}

void ClientCoreSDK::setConnectedToServer(bool value) {
    // Several paths report the same loss (socket drop, keep-alive time-out, refused sign-in); only
    // the first one emits.
    if (connectedToServer_ == value) return;
    connectedToServer_ = value;
    emit connectedToServerChanged(value);
}

void ClientCoreSDK::setLocalDeviceNetworkOk(bool value) {
    if (localDeviceNetworkOk_ == value) return;
    localDeviceNetworkOk_ = value;
    emit localDeviceNetworkOkChanged(value);
}

QString ClientCoreSDK::currentLoginUserId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentLoginUserId_;
}

QString ClientCoreSDK::currentLoginToken() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentLoginToken_;
}

void ClientCoreSDK::setCurrentLogin(const QString& uid, const QString& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    currentLoginUserId_ = uid;
    currentLoginToken_ = token;
}

// Returns a copied shared_ptr, so the receiver stays alive during the call and is called with the
// mutex released. It may therefore call back into this object without blocking on the lock.
std::shared_ptr<ChatBaseEvent> ClientCoreSDK::chatBaseEvent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return chatBaseEvent_;
}
std::shared_ptr<ChatTransDataEvent> ClientCoreSDK::chatTransDataEvent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return chatTransDataEvent_;
}
std::shared_ptr<MessageQoSEvent> ClientCoreSDK::messageQoSEvent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messageQoSEvent_;
}
// A null pointer removes the receiver; the transport tests for null before each call.
void ClientCoreSDK::setChatBaseEvent(std::shared_ptr<ChatBaseEvent> receiver) {
    std::lock_guard<std::mutex> lock(mutex_);
    chatBaseEvent_ = std::move(receiver);
}
void ClientCoreSDK::setChatTransDataEvent(std::shared_ptr<ChatTransDataEvent> receiver) {
    std::lock_guard<std::mutex> lock(mutex_);
    chatTransDataEvent_ = std::move(receiver);
}
void ClientCoreSDK::setMessageQoSEvent(std::shared_ptr<MessageQoSEvent> receiver) {
    std::lock_guard<std::mutex> lock(mutex_);
    messageQoSEvent_ = std::move(receiver);
}
