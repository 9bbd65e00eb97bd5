#pragma once
// Shared pieces of the server-access tests: one local server for the whole test program (started
// on first use, stopped after the last test), a client configuration that points at it, and a
// recording toast window.

#include "server/ClientConfig.h"
#include "server/ToastWindow.h"
#include "support/DevServer.h"

#include <QStringList>
#include <QTcpServer>

namespace servertest {

// The running server (demo users seeded); fails the calling test when it cannot start.
testsupport::DevServer& server();
// The server's client configuration, installed for the process (cipher key and IV included).
ClientConfig installServerConfig();

struct RecordingToasts : ToastWindow {
    QStringList events;  // "remove", "warn:<text>", "error:<text>", "hud", "unhud"
    void removeToast() override { events << QStringLiteral("remove"); }
    void showToastWarn(const QString& t) override { events << QStringLiteral("warn:") + t; }
    void showToastError(const QString& t) override { events << QStringLiteral("error:") + t; }
    void showLoadingHud() override { events << QStringLiteral("hud"); }
    void hideLoadingHud() override { events << QStringLiteral("unhud"); }
    QStringList shown() const {
        QStringList out;
        for (const QString& e : events)
            if (e.startsWith(u"warn:") || e.startsWith(u"error:")) out << e;
        return out;
    }
};

// A plain HTTP server that records the raw requests it gets and answers each with the body.
class CapturingServer {
public:
    explicit CapturingServer(QByteArray body);
    QString base() const;  // "http://127.0.0.1:<port>"
    QByteArray requests() const { return requests_; }
    QByteArray request() const { return requests_; }

private:
    QTcpServer server_;
    QByteArray body_;
    QByteArray requests_;
};

}  // namespace servertest
