/*
 * Prepares a QML engine for the shared views: types first, then the import path, then the image
 * providers. The font set-up and the window grab stand apart from it.
 */
#include "ui/UiModule.h"

#include "ui/AvatarImageProvider.h"
#include "ui/PictureImageProvider.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>

IMCLIENT_DECLARE_QML_MODULE(IMClient_UI);

namespace ui {

void registerTypes() {
    // A static local is initialised once, so repeated calls, one for each engine, register the
    // types a single time.
    static const bool done = [] {
        qml_register_types_IMClient_UI();
        return true;
    }();
    Q_UNUSED(done);
}

void setupEngine(QQmlEngine& engine) {
    registerTypes();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Avatars: image://avatar/... (ui/AvatarImageProvider.h).
    if (!engine.imageProvider(ui::AvatarImages::kProviderId))
        engine.addImageProvider(ui::AvatarImages::kProviderId, new AvatarImageProvider());
    // Pictures by address, decoded at the size shown: image://picture/... (ui/PictureImageProvider.h).
    ui::addPictureProvider(engine);
}

void useDefaultFonts() {
    const QString family = QStringLiteral("WenQuanYi Micro Hei");
    // Without this font installed, the application font stays as it was.
    if (QFontDatabase::families().contains(family)) {
        QFont font(family);
        font.setPixelSize(15);
        QGuiApplication::setFont(font);
    }
}

bool grabToPng(QQuickWindow& window, const QString& file) {
    // Handles pending events first, so that the grab includes changes they bring.
    QCoreApplication::processEvents();
    const QImage image = window.grabWindow();
    return !image.isNull() && image.save(file, "PNG");
}

}  // namespace ui
