#pragma once
// Fakes for the network side of the foundation: a reachability monitor whose status the test
// sets, and a time association whose answers the test gives.

#include "foundation/Reachability.h"
#include "foundation/SntpClient.h"

#include <limits>
#include <memory>
#include <vector>

namespace testsupport {

class FakeReachability final : public Reachability {
public:
    explicit FakeReachability(int status = ReachableViaWiFi) : status_(status) {}
    int currentStatus() const override { return status_; }
    void startNotifier() override { ++notifierStarts; }
    // Sets the status and announces the change.
    void setStatus(int status) {
        status_ = status;
        emit statusChanged(status);
    }
    int notifierStarts = 0;

private:
    std::atomic<int> status_;
};

// Every association the factory made, with the queries each was asked to send.
struct FakeAssociations {
    struct Record {
        QString host;
        quint16 port = 0;
        int queries = 0;
        TimeAssociation* association = nullptr;  // null once destroyed
    };
    std::vector<std::shared_ptr<Record>> made;

    int totalQueries() const {
        int n = 0;
        for (const auto& r : made)
            n += r->queries;
        return n;
    }
    // Gives the newest association an answer with this offset (device minus server, seconds).
    // Returns whether the clock took it.
    bool answer(double offset) {
        auto* a = made.empty() ? nullptr : made.back()->association;
        return a && a->acceptAnswer && a->acceptAnswer(offset);
    }

    // A factory for GRealTimeUtil::Config::makeAssociation.
    auto factory() {
        return [this](const QString& host, quint16 port, std::shared_ptr<Clock>) {
            auto record = std::make_shared<Record>();
            record->host = host;
            record->port = port;
            made.push_back(record);
            return std::unique_ptr<TimeAssociation>(new Fake(record));
        };
    }

private:
    class Fake final : public TimeAssociation {
    public:
        explicit Fake(std::shared_ptr<Record> record) : record_(std::move(record)) {
            record_->association = this;
        }
        ~Fake() override { record_->association = nullptr; }
        void sendTimeQuery() override { ++record_->queries; }
        double offset() const override { return std::numeric_limits<double>::infinity(); }

    private:
        std::shared_ptr<Record> record_;
    };
};

}  // namespace testsupport
