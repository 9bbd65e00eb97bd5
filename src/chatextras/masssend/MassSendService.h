#pragma once
// What mass sending asks of the signed-in account besides the engine's text send (ForwardService):
// whether the network is reachable, read at once without waiting on any probe, and the one server
// request that delivers a text to many groups and friends ("/api/msg/transfer"). The message sent
// is built from the signed-in user record (its id, nickname and avatar version). Implemented once
// over the account; tests use the recording fake in tests/chatextras.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Account;

namespace chatextras {

class MassSendService {
public:
    virtual ~MassSendService() = default;

    // The network's status as last known; an unknown status counts as reachable.
    virtual bool networkReachable() const = 0;
    // Sends `text` as the user's text message to every group of `gids` and every friend of
    // `userUids` through the server; `done` on the main thread with whether the server took it.
    virtual void transfer(const QString& text, const QStringList& gids, const QStringList& userUids,
                          std::function<void(bool ok)> done) = 0;

    static std::shared_ptr<MassSendService> overAccount(const std::shared_ptr<Account>& account);
    // The JSON text of the message the server is asked to deliver: every field of a text message
    // from `uid` that holds a value, under its field name.
    static QString messageJson(const QString& uid, const QString& nickname, const QString& avatarVersion,
                               const QString& text);
};

}  // namespace chatextras
