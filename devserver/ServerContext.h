#pragma once
// What every part of the server shares: its data, its settings, where it listens and its options.

#include "devserver/CodeIssuer.h"
#include "devserver/Settings.h"
#include "devserver/Store.h"

#include <QJsonObject>
#include <QString>
#include <functional>

namespace devserver {

struct ServerContext {
    Store& store;
    SharedSettings settings;
    QString dataDir;
    CodeIssuer& codes;
    ServerAddresses addresses;     // filled in once both servers listen
    bool testEndpoints = false;    // the "api/dev/..." endpoints that tests drive
    std::function<qint64()> now;   // milliseconds since 1970
    // A system notice to every member of a group over the IM side (empty until it runs).
    std::function<void(const QString& gid, const QJsonObject& packet)> notifyGroup;
    // A server notice to every device of one user, kept until their next sign-in when they have
    // none (store true); and whether a user has a device signed in now.
    std::function<void(qint64 uid, const QJsonObject& packet, bool store)> notifyUser;
    std::function<bool(qint64 uid)> isOnline;
    // A chat packet sent by a user as if from one of their devices: stored, numbered, receipted
    // (to none) and relayed under the same rules (empty until the IM side runs).
    std::function<void(qint64 from, const QJsonObject& packet)> relayAs;
};

}  // namespace devserver
