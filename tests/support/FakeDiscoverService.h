#pragma once
// A recording DiscoverService: the configured pages, the web tab's addresses and the floating ball
// are fields; every call goes into `log`.

#include "shell/services/DiscoverService.h"
#include "support/CallLog.h"

namespace testsupport {

class FakeDiscoverService : public DiscoverService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    QList<Page> configuredPages;
    QString discovery;
    QString explore;
    QString ballImage;
    bool ballShown = false;
    WebBallTarget ballTarget;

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
    QString floatingBallImage() const override {
        log->record("floatingBallImage");
        return ballImage;
    }
    bool floatingBallShown() const override {
        log->record("floatingBallShown");
        return ballShown;
    }
    WebBallTarget floatingBallTarget() const override {
        log->record("floatingBallTarget");
        return ballTarget;
    }
};

}  // namespace testsupport
