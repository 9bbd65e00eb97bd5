#pragma once
// A configuration of server address, ports and keep-alive sense modes that the client keeps for
// compatibility; the IM address actually used comes from the server configuration.

#include <QString>

class ConfigEntity {
public:
    static inline const QString kDefaultServerIp = QStringLiteral("127.0.0.1");
    static constexpr int kDefaultServerPort = 9903;

    static QString serverIP() { return serverIp_; }
    static void setServerIP(const QString& ip) { serverIp_ = ip; }
    static int serverPort() { return serverPort_; }
    static void setServerPort(int port) { serverPort_ = port; }
    // 0 means the server port.
    static int localSendAndListeningPort() { return localPort_; }
    static void setLocalSendAndListeningPort(int port) { localPort_ = port; }

    // Modes 0 to 4 set the keep-alive interval and the connection time-out (ms); other values
    // are ignored.
    static void setSenseMode(int mode);

private:
    static inline QString serverIp_ = kDefaultServerIp;
    static inline int serverPort_ = kDefaultServerPort;
    static inline int localPort_ = 0;
};
