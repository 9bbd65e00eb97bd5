#pragma once
// Shared pieces of the server-access tests: one local server for the whole test program (started
// on first use, stopped after the last test), a client configuration that points at it, and a
// recording toast window.

#include "server/ClientConfig.h"
#include "server/ToastWindow.h"
#include "support/DevServer.h"

#include <QStringList>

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

}  // namespace servertest
