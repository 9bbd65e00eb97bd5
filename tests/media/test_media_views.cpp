// Every view of the media tools loads offscreen without QML warnings.
#include "media/MX_WebViewController.h"
#include "shell/app/AppWindow.h"
#include "support/FakeClock.h"
#include "support/FakeWebPage.h"
#include "support/FakeWebViewService.h"
#include "support/QmlHarness.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>

namespace {

TEST(MediaViews, EveryMediaViewLoadsWithoutWarnings) {
    testsupport::ScopedDataDir dataDir;
    auto clock = std::make_shared<testsupport::FakeClock>();
    // The page maker and the timer factory are static settings, so both go in before any view is
    // loaded and are set back to null once the check is over. Otherwise code running later in this
    // process would still get the fakes.
    WebPage::installMaker([] { return std::make_unique<FakeWebPage>(); });
    TimerFactory::setDefaultFactory(clock);
    media::registerQmlTypes();
    MX_WebViewController web(std::make_shared<testsupport::FakeWebViewService>());
    web.setWebUrl(QStringLiteral("http://example.test/"));
    web.setType(2);
    // Pairs a view's name with the properties for it. The variant holds just the address of web,
    // which therefore has to outlive the loading below.
    const std::map<QString, QVariantMap> views = {
        {QStringLiteral("MX_WebView"), {{QStringLiteral("controller"), QVariant::fromValue(&web)}}},
    };
    testsupport::expectEveryViewLoads(QStringLiteral(IMCLIENT_SOURCE_DIR "/src/media"), QStringLiteral("IMClient.Media"), views,
                                      [](QQmlEngine& engine) { shell::setupEngine(engine); });
    WebPage::installMaker(nullptr);
    TimerFactory::setDefaultFactory(nullptr);
}

}  // namespace
