#pragma once
// The application's on-screen window: AppWindowView.qml over the delegate, in a Qt Quick view.

#include <QString>
#include <memory>

class AppDelegate;
class QQmlEngine;
class QQuickView;

namespace shell {

// Registers the shell's QML module (and the shared views') with the engine.
void setupEngine(QQmlEngine& engine);

class AppWindow {
public:
    explicit AppWindow(AppDelegate& app);
    ~AppWindow();
    // False (with the errors on standard error) when the view could not be loaded.
    bool isReady() const;
    void show();
    QQuickView& view() { return *view_; }
    // Renders the window as it stands into a PNG.
    bool grabToPng(const QString& file);

private:
    std::unique_ptr<QQuickView> view_;
};

}  // namespace shell
