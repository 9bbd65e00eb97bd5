#pragma once
// The local server as a process for integration tests: started on 127.0.0.1 with free ports and a
// private data folder, ready when it prints its ready line, killed when the object goes.
//
//     testsupport::DevServer server({.seedDemo = true});
//     ASSERT_TRUE(server.start()) << server.errorText();
//     ... server.httpBase(), server.imAddress(), server.clientConfigPath() ...
//
// Where the tests of a program do not need a fresh server, share one: suiteDevServer(options)
// starts it on first use and stops it when the test program ends.

#include "support/Wait.h"
#include <QJsonObject>
#include <QProcess>
#include <functional>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class DevServer {
public:
    struct Options {
        bool seedDemo = false;
        QString smsCode;                 // empty: random codes, printed by the server
        bool writeClientConfig = true;   // writes <temp>/client/imclient.conf
        bool testEndpoints = true;       // the "api/dev/..." endpoints
        QStringList extraArgs;
        // Only a guard against a server that never comes up: a sanitizer build starting beside
        // others on a loaded machine has taken over 20 s.
        int readyTimeoutMs = 120000;
        // With seedDemo: demo1's chat history with demo2 (one message of each forwardable kind
        // and a red packet, waiting offline). Off, so that tests count only their own messages.
        bool demoHistory = false;
    };

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Starts the process and waits (on its output, with the time-out) for the ready line.
    bool start();
    // Kills the process; start() may be called again (same data folder).
    void stop();
    bool isRunning() const;
    // The server process's id (0 when it does not run), to read its memory from /proc.
    qint64 processId() const;

    QString httpBase() const { return httpBase_; }      // "http://127.0.0.1:<port>"
    QString imAddress() const { return imAddress_; }    // "ws://127.0.0.1:<port>"
    QString timeAddress() const { return timeAddress_; }  // "127.0.0.1:<port>" with --time-port, else empty
    QString dataDir() const { return dataDir_.path(); } // the server's --data folder
    QString clientDir() const;                           // folder of the written client config
    QString clientConfigPath() const;                    // empty without writeClientConfig
    QString output() const { return output_; }           // standard output so far
    QString errorText() const { return error_; }

    // Waits (on the process's output) until the text has been printed; false on time-out.
    bool waitForOutput(const QString& text, int timeoutMs = 10000);

    // Path of the devserver executable built with the tests.
    static QString executablePath();

private:
    void readOutput();

    Options options_;
    QTemporaryDir dataDir_;
    QTemporaryDir clientDir_;
    std::unique_ptr<QProcess> process_;
    QString httpBase_;
    QString imAddress_;
    QString timeAddress_;
    QString output_;
    QString error_;
};

// The one server of this test program, started with the options on first use (later calls get
// the same server whatever their options) and stopped when the tests end. A start failure is
// reported as a test failure at each use.
DevServer& suiteDevServer(const DevServer::Options& options);

// One chat-file upload as the client makes it, as user `uid` with the server's upload token (the
// server must have written a client configuration); the reply's "data", empty on failure.
QJsonObject uploadChatFile(DevServer& server, const QString& uid, const QByteArray& content, const QString& name);

}  // namespace testsupport
