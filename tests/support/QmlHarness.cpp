/*
 * Builds an offscreen QML engine and window for one test, shows a view in it, drives it with
 * synthetic mouse events and gathers QML problems on the way. Warnings come from two sources, the
 * Qt message handler and the engine's own signal, and both append to one list guarded by a mutex.
 * Loading by name, URL or text ends in create(), which swaps the shown view. Lookups walk the
 * window's item tree, and input is aimed at what they find. The destructor reports leftover
 * warnings first, then tears down view, window and engine in that order.
 */
#include "support/QmlHarness.h"

#include "ui/UiModule.h"
#include "ui/QmlBridges.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSGRendererInterface>
#include <gtest/gtest.h>
#include <mutex>

namespace testsupport {

namespace {

std::mutex warningsMutex;
// Null while no harness lives, which makes the message handler and the engine's signal drop what
// they get. Read and written under warningsMutex.
QStringList* activeWarnings = nullptr;  // of the harness alive (one at a time)
QtMessageHandler previousHandler = nullptr;

// Debug and info messages never count. The category decides first; the text is searched as well,
// so a warning under another category still counts when it names a qrc:/ address or a .qml file.
bool isQmlMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg) return false;
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    return category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qml")) ||
           category == QLatin1String("js") || category.startsWith(QLatin1String("qt.quick")) ||
           text.contains(QLatin1String("qrc:/")) || text.contains(QLatin1String(".qml"));
}

// The inner block frees the mutex before the earlier handler runs, so that handler is not called
// with the lock held. Recorded messages are still passed on.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        std::lock_guard lock(warningsMutex);
        if (activeWarnings && isQmlMessage(type, context, text)) activeWarnings->append(text);
    }
    if (previousHandler) previousHandler(type, context, text);
}

std::unique_ptr<QStringList> warningsStore;

}  // namespace

QmlHarness::QmlHarness(QSize size) : size_(size) {
    // The scene graph backend has to be chosen before the first window is made, so this comes
    // ahead of window_; a later harness finds it already set and skips the call.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    UiSettings::setAnimationsEnabled(false);
    ui::useDefaultFonts();
    {
        std::lock_guard lock(warningsMutex);
        warningsStore = std::make_unique<QStringList>();
        activeWarnings = warningsStore.get();
    }
    previousHandler = qInstallMessageHandler(messageHandler);
    engine_ = std::make_unique<QQmlEngine>();
    ui::setupEngine(*engine_);
    // The engine would otherwise also print its warnings through the message handler, and each
    // would be listed twice: once from there and once from the signal below.
    engine_->setOutputWarningsToStandardError(false);
    QObject::connect(engine_.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
        std::lock_guard lock(warningsMutex);
        if (!activeWarnings) return;
        for (const QQmlError& e : errors) activeWarnings->append(e.toString());
    });
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(size_);
}

QmlHarness::~QmlHarness() {
    // Runs pending work first, so that warnings raised by late bindings or deletions still count
    // against the test.
    settle();
    const QStringList leftover = warnings();
    if (failOnWarnings_ && !leftover.isEmpty())
        ADD_FAILURE() << "QML warnings:\n" << qPrintable(leftover.join(QLatin1Char('\n')));
    delete root_.data();
    // Items the views handed to deleteLater() still hold their pictures: gone first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The software scene graph deletes the textures of pictures no view shows any more only when
    // it draws the next frame, and never once the window has gone. So: the pictures the views let
    // go (kept by Qt Quick's picture cache) are dropped now and one last frame is drawn, which
    // deletes their textures; otherwise they outlive the test and are leaked at exit.
    window_->releaseResources();
    window_->grabWindow();
    window_.reset();
    engine_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    std::lock_guard lock(warningsMutex);
    activeWarnings = nullptr;
}

QUrl QmlHarness::moduleUrl(const QString& typeName, const QString& uri) {
    QString path = uri;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    // "ChatView" with "IMClient.Chat" gives qrc:/qt/qml/IMClient/Chat/ChatView.qml.
    return QUrl(QStringLiteral("qrc:/qt/qml/%1/%2.qml").arg(path, typeName));
}

QQuickItem* QmlHarness::load(const QString& typeOrUrl, const QVariantMap& properties) {
    // A colon or a .qml ending marks a URL; a bare name such as "ToastOverlay" is looked up in the
    // default module.
    const QUrl url = typeOrUrl.contains(QLatin1Char(':')) || typeOrUrl.endsWith(QLatin1String(".qml"))
                         ? QUrl(typeOrUrl)
                         : moduleUrl(typeOrUrl);
    return load(url, properties);
}

QQuickItem* QmlHarness::load(const QUrl& url, const QVariantMap& properties) {
    QQmlComponent component(engine_.get(), url);
    return create(component, properties);
}

QQuickItem* QmlHarness::loadInline(const QByteArray& qml, const QVariantMap& properties) {
    QQmlComponent component(engine_.get());
    // The text gets an address inside the module's folder, so relative names in it resolve from
    // there and its errors name inline.qml.
    component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/IMClient/UI/inline.qml")));
    return create(component, properties);
}

QQuickItem* QmlHarness::create(QQmlComponent& component, const QVariantMap& properties) {
    if (!component.isReady()) {
        std::lock_guard lock(warningsMutex);
        for (const QQmlError& e : component.errors()) activeWarnings->append(e.toString());
        if (component.errors().isEmpty()) activeWarnings->append(QStringLiteral("component not ready"));
        return nullptr;
    }
    QObject* object = component.createWithInitialProperties(properties, engine_->rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        std::lock_guard lock(warningsMutex);
        for (const QQmlError& e : component.errors()) activeWarnings->append(e.toString());
        if (object) activeWarnings->append(QStringLiteral("%1 is not an Item").arg(component.url().toString()));
        delete object;
        return nullptr;
    }
    // The old view goes only once the new one exists, so a failed load leaves the earlier view and
    // root() as they were.
    delete root_.data();
    root_ = item;
    item->setParentItem(window_->contentItem());
    // Both sides must be above zero for the view to set the window's size; a view of 200 by 0 is
    // given size_ instead.
    if (item->width() > 0 && item->height() > 0) {
        window_->resize(QSize(int(item->width()), int(item->height())));
    } else {
        item->setSize(QSizeF(size_));
    }
    window_->show();
    settle();
    return item;
}

namespace {
// Adds a parent before its children and siblings in childItems() order, hidden ones included.
// find() relies on this order.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>* out) {
    if (!item) return;
    if (item->objectName() == name) out->append(item);
    for (QQuickItem* child : item->childItems()) collect(child, name, out);
}

// isVisible() already takes hidden parents into account, while opacity is the item's own only.
bool effectivelyVisible(QQuickItem* item) { return item->isVisible() && item->opacity() > 0; }
}  // namespace

QList<QQuickItem*> QmlHarness::findAll(const QString& objectName) const {
    QList<QQuickItem*> out;
    collect(window_->contentItem(), objectName, &out);
    return out;
}

QQuickItem* QmlHarness::find(const QString& objectName) const {
    const QList<QQuickItem*> all = findAll(objectName);
    // Items drawn later (higher in the tree walk) are on top: prefer the last visible one.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (effectivelyVisible(*it)) return *it;
    return all.isEmpty() ? nullptr : all.first();
}

bool QmlHarness::sendMouse(QEvent::Type type, QQuickItem* item) {
    if (!item || !effectivelyVisible(item)) return false;
    // An item of 100 by 40 at (10, 20) in the scene is hit at (60, 40). The event goes to the
    // window, which picks the receiver, so true means sent, not that this item took it.
    const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The buttons held after the event: left during a press, none once it is released.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, scene, scene, window_->mapToGlobal(scene), Qt::LeftButton, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QGuiApplication::sendEvent(window_.get(), &event);
    return true;
}

bool QmlHarness::press(const QString& objectName) {
    settle();
    return sendMouse(QEvent::MouseButtonPress, find(objectName));
}

bool QmlHarness::release(const QString& objectName) {
    QQuickItem* item = find(objectName);
    const bool ok = sendMouse(QEvent::MouseButtonRelease, item);
    settle();
    return ok;
}

bool QmlHarness::click(const QString& objectName) {
    settle();
    QQuickItem* item = find(objectName);
    // The item is looked up once and no events are processed between press and release, so both
    // aim at the same item.
    if (!sendMouse(QEvent::MouseButtonPress, item)) return false;
    sendMouse(QEvent::MouseButtonRelease, item);
    settle();
    return true;
}

void QmlHarness::settle() {
    // Work done in one round can post more, hence several. Deferred deletions are sent explicitly
    // because processEvents() alone leaves them waiting.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QImage QmlHarness::grab() {
    settle();
    return window_->grabWindow();
}

bool QmlHarness::grabToFile(const QString& path) {
    const QImage image = grab();
    return !image.isNull() && image.save(path, "PNG");
}

QStringList QmlHarness::warnings() const {
    std::lock_guard lock(warningsMutex);
    return activeWarnings ? *activeWarnings : QStringList();
}

void QmlHarness::clearWarnings() {
    std::lock_guard lock(warningsMutex);
    if (activeWarnings) activeWarnings->clear();
}

void expectEveryViewLoads(const QString& sourceFolder, const QString& module,
                          const std::map<QString, QVariantMap>& views,
                          const std::function<void(QQmlEngine&)>& setup) {
    // Checks the folder against the map; the loop below covers the other direction, since an entry
    // without a view fails to load.
    for (const QFileInfo& file : QDir(sourceFolder).entryInfoList({QStringLiteral("*.qml")}, QDir::Files))
        EXPECT_TRUE(views.count(file.baseName())) << qPrintable(file.fileName()) << " has no load test";
    for (const auto& [name, properties] : views) {
        SCOPED_TRACE(qPrintable(name));
        // A fresh harness for each view keeps one view's warnings and engine state out of the
        // next.
        QmlHarness harness;
        if (setup) setup(harness.engine());
        EXPECT_TRUE(harness.load(QmlHarness::moduleUrl(name, module), properties));
        harness.settle();
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

}  // namespace testsupport
