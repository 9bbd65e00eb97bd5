#pragma once
// Loads a QML view offscreen (software rendering) in a window of its own, records every QML
// warning and error while it lives, finds items by objectName, clicks them and grabs PNGs.
// A test that ends with QML warnings it did not clear fails. One harness at a time.
//
//   QmlHarness h;
//   auto* root = h.load("ToastOverlay", {{"window", QVariant::fromValue(window)}});
//   ASSERT_TRUE(root);
//   EXPECT_TRUE(h.click("confirmAlertSure"));
//   EXPECT_EQ(h.warnings(), QStringList());

#include "ui/QmlBridges.h"

#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>

namespace testsupport {

// Animations off while it lives, so that views are shot and measured at rest.
struct NoAnimations {
    NoAnimations() { UiSettings::setAnimationsEnabled(false); }
    ~NoAnimations() { UiSettings::setAnimationsEnabled(true); }
};

class QmlHarness {
public:
    explicit QmlHarness(QSize size = QSize(375, 667));
    ~QmlHarness();
    QmlHarness(const QmlHarness&) = delete;
    QmlHarness& operator=(const QmlHarness&) = delete;

    QQmlEngine& engine() { return *engine_; }
    QQuickWindow& window() { return *window_; }

    // Loads a view of the shared module by type name ("ToastOverlay") or any QML file by URL
    // (moduleUrl() gives the URL of a view of another module),
    // with initial (also required) properties, and shows it. The view fills the window unless it
    // has a size of its own, in which case the window takes that size. Null on failure; the
    // errors are in warnings().
    QQuickItem* load(const QString& typeOrUrl, const QVariantMap& properties = {});
    QQuickItem* load(const QUrl& url, const QVariantMap& properties = {});
    // The same for QML text (it may import IMClient.UI), e.g. a small wrapper around a view.
    QQuickItem* loadInline(const QByteArray& qml, const QVariantMap& properties = {});
    QQuickItem* root() const { return root_; }

    // The first visible item with the objectName (any item when none is visible); null if none.
    QQuickItem* find(const QString& objectName) const;
    QList<QQuickItem*> findAll(const QString& objectName) const;
    // A press and release at the centre of the visible item; false when there is none.
    bool click(const QString& objectName);
    bool press(const QString& objectName);
    bool release(const QString& objectName);

    // Lets bindings, polish and pending deletions run.
    void settle();
    QImage grab();
    bool grabToFile(const QString& path);

    // QML warnings and errors seen since construction (or clearWarnings()).
    QStringList warnings() const;
    void clearWarnings();
    // For tests about warnings themselves: leftover warnings do not fail the test.
    void setFailOnWarnings(bool fail) { failOnWarnings_ = fail; }

    // The URL of a view of a module: moduleUrl("ChatView", "IMClient.Chat").
    static QUrl moduleUrl(const QString& typeName, const QString& uri = QStringLiteral("IMClient.UI"));

private:
    bool sendMouse(QEvent::Type type, QQuickItem* item);
    QQuickItem* create(class QQmlComponent& component, const QVariantMap& properties);

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    QPointer<QQuickItem> root_;
    QSize size_;
    bool failOnWarnings_ = true;
};

// Checks that every *.qml file of the source folder has an entry in `views` (type name -> initial
// properties), and that each loads from the QML module without warnings; `setup` prepares each
// harness's engine first.
void expectEveryViewLoads(const QString& sourceFolder, const QString& module,
                          const std::map<QString, QVariantMap>& views,
                          const std::function<void(QQmlEngine&)>& setup);

}  // namespace testsupport
