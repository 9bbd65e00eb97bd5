#pragma once
// A recording MassSendService: the network's reachability is a field, and each server request
// is recorded with its text and ids and waits in `pending` until the test answers it.

#include "chatextras/masssend/MassSendService.h"

#include <QList>
#include <QStringList>

namespace testsupport {

class FakeMassSendService : public chatextras::MassSendService {
public:
    bool reachable = true;
    mutable int reachabilityReads = 0;
    struct Transfer {
        QString text;
        QStringList gids;
        QStringList userUids;
        std::function<void(bool)> done;
    };
    QList<Transfer> transfers;

    bool networkReachable() const override {
        ++reachabilityReads;
        return reachable;
    }
    void transfer(const QString& text, const QStringList& gids, const QStringList& userUids,
                  std::function<void(bool)> done) override {
        transfers.append({text, gids, userUids, std::move(done)});
    }
    // Answers the oldest request.
    void answer(bool ok) {
        if (transfers.isEmpty()) return;
        const auto done = transfers.first().done;
        transfers.first().done = nullptr;
        if (done) done(ok);
    }
};

}  // namespace testsupport
