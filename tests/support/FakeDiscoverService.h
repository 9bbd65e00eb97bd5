#pragma once
// A recording DiscoverService: the configured pages and the web tab's addresses are fields; every
// call goes into `log`.

#include "shell/services/DiscoverService.h"
#include "support/CallLog.h"

namespace testsupport {

class FakeDiscoverService : public DiscoverService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    QList<Page> configuredPages;
    QString discovery;
    QString explore;

    QList<Page> pages() const override {
        log->record("pages");
        return configuredPages;
    }
    QString discoveryAddress() const override {
        log->record("discoveryAddress");
        return discovery;
    }
    QString exploreAddress() const override {
        log->record("exploreAddress");
        return explore;
    }
};

}  // namespace testsupport
