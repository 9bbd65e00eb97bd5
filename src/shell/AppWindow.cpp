/*
 * Hosts the application's root QML in a Qt Quick view. The constructor prepares the view's engine,
 * hands the delegate to QML and loads the root document from the resources, and the other methods
 * act on that same view.
 */
#include "shell/AppWindow.h"

#include "shell/AppDelegate.h"
#include "ui/UiModule.h"

#include <QQmlEngine>
#include <QQuickView>
#include <cstdio>

IMCLIENT_DECLARE_QML_MODULE(IMClient_Shell);

namespace shell {

void setupEngine(QQmlEngine& engine) {
    ui::setupEngine(engine);
    // A function-local static runs its initialiser once per process, so further engines reuse the
    // registered types.
    static const bool registered = [] {
        qml_register_types_IMClient_Shell();
        return true;
    }();
    Q_UNUSED(registered);
}

AppWindow::AppWindow(AppDelegate& app) : view_(std::make_unique<QQuickView>()) {
    setupEngine(*view_->engine());
    view_->setTitle(QStringLiteral("imclient"));
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties are applied while the root object is created, so this has to come before
    // setSource().
    view_->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&app)}});
    view_->setSource(QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Shell/AppWindowView.qml")));
    for (const auto& error : view_->errors()) std::fprintf(stderr, "imclient: %s\n", qPrintable(error.toString()));
}

AppWindow::~AppWindow() = default;

bool AppWindow::isReady() const { return view_->status() == QQuickView::Ready; }

void AppWindow::show() { view_->show(); }

bool AppWindow::grabToPng(const QString& file) { return ui::grabToPng(*view_, file); }

}  // namespace shell
