// Peer and server text on the tabs is shown as it stands: a peer whose name and last message look
// like markup, and discover pages whose configured titles do, appear literally as plain text in
// the messages tab's rows and the discover tab's rows, and no picture they name is loaded.
#include "ShellFixture.h"

#include "foundation/ValuePipe.h"
#include "server/ImageCache.h"
#include "shell/app/AppWindow.h"
#include "shell/tabs/FindingsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "shell/navigation/NavigationController.h"
#include "support/FakeWebPage.h"
#include "support/QmlHarness.h"
#include "support/QmlImageProbe.h"
#include "support/ScreenStack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Bold, and pictures: one on the loopback address (port 1, where nothing answers) and one from an
// image provider that records what it is asked for (a text item asks it at once, as it lays out).
const QString kMarkup =
    QStringLiteral("<b>bold</b><img src=\"http://127.0.0.1:1/x.png\"><img src=\"image://probe/peer.png\">");

// Every visible item of the name shows the text literally, as plain text; how many there are.
int expectPlain(const testsupport::QmlHarness& harness, const QString& objectName) {
    SCOPED_TRACE(qPrintable(objectName));
    int shown = 0;
    for (QQuickItem* item : harness.findAll(objectName)) {
        if (!item->isVisible()) continue;
        ++shown;
        EXPECT_EQ(item->property("text").toString(), kMarkup);
        EXPECT_EQ(item->property("textFormat").toInt(), int(Qt::PlainText));
    }
    return shown;
}

class PlainTextTabs : public shelltest::ShellTest {
protected:
    // A harness for the shell's views whose engine has the probe (the engine owns it).
    static testsupport::QmlImageProbe* prepare(testsupport::QmlHarness& harness) {
        shell::setupEngine(harness.engine());
        return testsupport::QmlImageProbe::install(harness.engine(), QStringLiteral("probe"));
    }
};

TEST_F(PlainTextTabs, MessagesTabShowsAPeersNameAndMessageAsTheyStand) {
    UIWindow window(clock);
    testsupport::ScreenStack stack;
    stack.window = &window;
    stack.timers = clock;
    auto* screen = new MessageViewController();
    screen->setNetworkType([] { return QStringLiteral("wifi"); });
    stack.load(screen);

    auto peer = std::make_shared<MessageDto>();
    peer->gId = QStringLiteral("1001_2002");
    peer->tid = QStringLiteral("2002");
    peer->name = kMarkup;
    peer->msg = kMarkup;
    peer->num = 1;
    stack.conversations->publish({peer});
    testsupport::drainMainQueue();

    testsupport::QmlHarness harness;
    testsupport::QmlImageProbe* probe = prepare(harness);
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MessageView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(screen)}}));
    harness.settle();
    EXPECT_EQ(expectPlain(harness, QStringLiteral("rowTitle")), 1);
    EXPECT_EQ(expectPlain(harness, QStringLiteral("rowMessage")), 1);
    EXPECT_TRUE(probe->asked().isEmpty()) << qPrintable(probe->asked().join(QLatin1Char(' ')));
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(PlainTextTabs, DiscoverTabShowsTheServersPageTitlesAsTheyStand) {
    WebPage::installMaker([] { return std::make_unique<FakeWebPage>(); });
    testsupport::ScreenStack stack;
    stack.timers = clock;
    stack.discover->configuredPages = {{kMarkup, QStringLiteral("https://games.test/")}};
    auto* tab = stack.show(new FindingsViewController());

    testsupport::QmlHarness harness;
    testsupport::QmlImageProbe* probe = prepare(harness);
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("FindingsView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(tab)}}));
    harness.settle();
    ASSERT_EQ(tab->dataList().size(), 3);  // after the two fixed rows
    QQuickItem* title = nullptr;  // the configured page's row
    for (QQuickItem* item : harness.findAll(QStringLiteral("disclosureTitle")))
        if (item->property("text") == kMarkup) title = item;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(probe->asked().isEmpty()) << qPrintable(probe->asked().join(QLatin1Char(' ')));
    EXPECT_EQ(harness.warnings(), QStringList());
    WebPage::installMaker({});
}

}  // namespace
