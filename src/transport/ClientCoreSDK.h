#pragma once
// The transport's shared state: initialised or not, device network, signed-in link, the user id
// and token of the last sign-in sent, and the three event receivers. Runs on the main thread.

#include "transport/ChatEvents.h"
#include "transport/SharedInstance.h"
#include "transport/TransportEnvironment.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class ClientCoreSDK : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connectedToServer READ connectedToServer WRITE setConnectedToServer NOTIFY connectedToServerChanged)
    Q_PROPERTY(bool localDeviceNetworkOk READ localDeviceNetworkOk WRITE setLocalDeviceNetworkOk NOTIFY
                   localDeviceNetworkOkChanged)
public:
    static ClientCoreSDK& sharedInstance();
    // Drops every transport singleton (socket provider, daemons, core) so that the next use
    // starts fresh. For tests; call on the main thread with no send in flight.
    static void resetTransportForTests();

    // Prepares for a sign-in; only the first call after a release does anything.
    void initCore();
    // Stops the daemons, closes the socket, empties the resend table and the receive memory,
    // stops network watching and clears the state.
    void releaseCore();
    bool isInitialed() const { return init_; }
    bool internetReachable() const;
    // Network status change: 0 no network, 1 Wi-Fi, 2 cellular.
    void reachabilityChanged(int status);

    bool connectedToServer() const { return connectedToServer_; }
    void setConnectedToServer(bool value);
    bool localDeviceNetworkOk() const { return localDeviceNetworkOk_; }
    void setLocalDeviceNetworkOk(bool value);
    bool loginHasInit() const { return loginHasInit_; }
    void setLoginHasInit(bool value) { loginHasInit_ = value; }

    QString currentLoginUserId() const;
    QString currentLoginToken() const;
    void setCurrentLogin(const QString& uid, const QString& token);

    std::shared_ptr<ChatBaseEvent> chatBaseEvent() const;
    std::shared_ptr<ChatTransDataEvent> chatTransDataEvent() const;
    std::shared_ptr<MessageQoSEvent> messageQoSEvent() const;
    void setChatBaseEvent(std::shared_ptr<ChatBaseEvent> receiver);
    void setChatTransDataEvent(std::shared_ptr<ChatTransDataEvent> receiver);
    void setMessageQoSEvent(std::shared_ptr<MessageQoSEvent> receiver);

    static bool isENABLED_DEBUG() { return enabledDebug_.load(); }
    static void setENABLED_DEBUG(bool on) { enabledDebug_.store(on); }
    static bool isAutoReLogin() { return autoReLogin_.load(); }
    static void setAutoReLogin(bool on) { autoReLogin_.store(on); }

signals:
    void connectedToServerChanged(bool connected);
    void localDeviceNetworkOkChanged(bool ok);

private:
    friend class SharedInstance<ClientCoreSDK>;
    ClientCoreSDK();

    bool init_ = false;
    bool localDeviceNetworkOk_ = false;
    bool connectedToServer_ = false;
    bool loginHasInit_ = false;
    mutable std::mutex mutex_;  // the login texts and the receivers, read from other queues
    QString currentLoginUserId_;
    QString currentLoginToken_;
    std::shared_ptr<ChatBaseEvent> chatBaseEvent_;
    std::shared_ptr<ChatTransDataEvent> chatTransDataEvent_;
    std::shared_ptr<MessageQoSEvent> messageQoSEvent_;
    std::unique_ptr<ReachabilityMonitor> internetReachability_;

    static inline std::atomic<bool> enabledDebug_{false};
    static inline std::atomic<bool> autoReLogin_{true};
};
