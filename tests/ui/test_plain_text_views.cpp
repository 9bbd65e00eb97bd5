// Text from servers and peers in the shared views (a toast with a server's message, the alerts, the
// copy label, the marquee notice) is shown as it stands: a text that looks like markup is plain
// text, neither formatted nor a reason to load the picture it names.
#include "UiTestSupport.h"
#include "support/QmlHarness.h"
#include "support/QmlImageProbe.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"

#include <QQuickItem>
#include <functional>

namespace {

// Bold, and pictures: one on the loopback address (port 1, where nothing answers) and one from an
// image provider that records what it is asked for (a text item asks it at once, as it lays out).
const QString kMarkup =
    QStringLiteral("<b>bold</b><img src=\"http://127.0.0.1:1/x.png\"><img src=\"image://probe/peer.png\">");

// The item shows the text literally, as plain text.
void expectPlain(const testsupport::QmlHarness& harness, const QString& objectName) {
    SCOPED_TRACE(qPrintable(objectName));
    QQuickItem* item = harness.find(objectName);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->property("text").toString(), kMarkup);
    EXPECT_EQ(item->property("textFormat").toInt(), int(Qt::PlainText));
}

class PlainTextViews : public UiTest {};

TEST_F(PlainTextViews, ToastsShowAServersMessageAsItStands) {
    testsupport::QmlHarness harness;
    auto* probe = testsupport::QmlImageProbe::install(harness.engine(), QStringLiteral("probe"));
    ASSERT_TRUE(harness.load(QStringLiteral("ToastOverlay"), {{QStringLiteral("window"), QVariant::fromValue(window_.get())}}));
    const std::function<void(Toast&)> shows[] = {
        [](Toast& t) { t.showToastWarn(kMarkup); },
        [](Toast& t) { t.showToastError(kMarkup); },
        [](Toast& t) { t.showToastInfo(kMarkup); },
        [](Toast& t) { t.showLoadingWithContent(kMarkup); },
    };
    for (const auto& show : shows) {
        show(toast());
        harness.settle();
        expectPlain(harness, QStringLiteral("toastLabel"));
        toast().removeToast();
        clock_->advance(3000);
        harness.settle();
    }
    EXPECT_TRUE(probe->asked().isEmpty()) << qPrintable(probe->asked().join(QLatin1Char(' ')));
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(PlainTextViews, AlertsShowAServersTitleAndMessageAsTheyStand) {
    testsupport::QmlHarness harness;
    auto* probe = testsupport::QmlImageProbe::install(harness.engine(), QStringLiteral("probe"));
    ASSERT_TRUE(harness.load(QStringLiteral("ToastOverlay"), {{QStringLiteral("window"), QVariant::fromValue(window_.get())}}));
    auto* confirm = new ConfirmAlertView(kMarkup, kMarkup, QStringLiteral("确认"), QStringLiteral("取消"));
    confirm->showAlertView(window_.get());
    auto* system = new UIAlertController(kMarkup, kMarkup);
    system->addAction(QStringLiteral("确定"), UIAlertController::Default);
    system->present(window_.get());
    harness.settle();
    for (const char* name : {"confirmAlertTitle", "confirmAlertMessage", "systemAlertTitle", "systemAlertMessage"})
        expectPlain(harness, QString::fromLatin1(name));
    EXPECT_TRUE(probe->asked().isEmpty()) << qPrintable(probe->asked().join(QLatin1Char(' ')));
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(PlainTextViews, SmallViewsShowAPeersTextAsItStands) {
    struct Case {
        const char* view;
        const char* item;
    };
    const Case cases[] = {{"CopyLabelView", "copyLabelText"}, {"HorizonScrollTextView", "marqueeLabel1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        testsupport::QmlHarness harness;
        auto* probe = testsupport::QmlImageProbe::install(harness.engine(), QStringLiteral("probe"));
        ASSERT_TRUE(harness.load(QString::fromLatin1(c.view), {{QStringLiteral("text"), kMarkup}}));
        harness.settle();
        expectPlain(harness, QString::fromLatin1(c.item));
        EXPECT_TRUE(probe->asked().isEmpty()) << qPrintable(probe->asked().join(QLatin1Char(' ')));
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

}  // namespace
