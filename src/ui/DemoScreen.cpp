/*
 * Puts a toast and an alert on a sample window, loads the QML scene that shows it and saves one
 * software-rendered picture of it. The order matters: rendering and animation settings come before
 * the engine and the views, and the requests are on the window before the scene is created. The
 * scene then gives the Quick window its size before the grab.
 */
#include "ui/DemoScreen.h"

#include "foundation/MLXLanguageManager.h"
#include "ui/Alerts.h"
#include "ui/QmlBridges.h"
#include "ui/UIWindow.h"
#include "ui/UiModule.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstdio>

namespace ui {

void populateDemo(UIWindow& window) {
    window.toast()->showToastWarn(mlxTr(QStringLiteral("请输入手机号")));
    auto* alert = new ConfirmAlertView(mlxTr(QStringLiteral("消息重发确认")),
                                       mlxTr(QStringLiteral("该条消息没有发送成功,重发确认吗")),
                                       mlxTr(QStringLiteral("确认")), mlxTr(QStringLiteral("取消")));
    alert->showAlertView(&window);
}

bool writeDemoScreenshot(const QString& file) {
    // Qt wants the graphics API chosen before the first Quick window is constructed.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    UiSettings::setAnimationsEnabled(false);
    useDefaultFonts();
    QQmlEngine engine;
    setupEngine(engine);
    UIWindow window;
    populateDemo(window);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/IMClient/UI/DemoWindow.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "screenshot: %s\n", qPrintable(component.errorString()));
        return false;
    }
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("window"), QVariant::fromValue(&window)}}));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    // The cast gives null both when creation failed and when the root object is not an Item.
    if (!item) {
        std::fprintf(stderr, "screenshot: %s\n", qPrintable(component.errorString()));
        return false;
    }
    QQuickWindow view;
    // This sets the visual parent; the item still belongs to object. Locals go in reverse order,
    // so the view is destroyed first, then the item, then the window and engine it uses.
    item->setParentItem(view.contentItem());
    view.resize(int(item->width()), int(item->height()));
    view.show();
    if (!grabToPng(view, file)) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

}  // namespace ui
