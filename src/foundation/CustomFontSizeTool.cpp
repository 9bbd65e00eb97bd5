#include "foundation/CustomFontSizeTool.h"

#include "foundation/UserDefaults.h"

#include <QGuiApplication>

// The resolution QFont turns point sizes into pixels with (exported by Qt Gui).
Q_GUI_EXPORT int qt_defaultDpiY();
#include <algorithm>

namespace {
const QString kLevelKey = QStringLiteral("SizeFontCoefficient");

// A pixel size is a whole number in Qt; a point size is not. The scaled size (19.5 at the largest
// level for 15) is given in points at the resolution fonts are resolved with, which gives back
// that many pixels, unrounded.
QFont withPixelSize(QFont font, double size) {
    const double pixels = std::max(0.5, UIFont::scaledSize(size));
    font.setPointSizeF(pixels * 72.0 / UIFont::fontDpi());
    return font;
}
}  // namespace

void CustomFontSizeTool::setFontSizeCoefficient(int level) { UserDefaults::setValue(kLevelKey, level); }

int CustomFontSizeTool::getFontSizeCoefficient() {
    bool ok = false;
    const int level = UserDefaults::value(kLevelKey).toInt(&ok);
    if (!ok || level == 0) return kStandardLevel;
    return std::clamp(level, kMinLevel, kMaxLevel);
}

float CustomFontSizeTool::scaleForLevel(int level) {
    return static_cast<float>(1.0 + (level - kStandardLevel) * 0.075);
}

float CustomFontSizeTool::getScaleCoefficient() { return scaleForLevel(getFontSizeCoefficient()); }

double UIFont::scaledSize(double size) {
    return static_cast<double>(CustomFontSizeTool::getScaleCoefficient()) * size;
}

double UIFont::fontDpi() { return qt_defaultDpiY(); }

double UIFont::pixelSizeOf(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    return font.pointSizeF() * fontDpi() / 72.0;
}

QString UIFont::systemFamily() {
    // Without a GUI application there is no application font to ask for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QFont().family();
    return QGuiApplication::font().family();
}

QFont UIFont::systemFontOfSize(double size) { return withPixelSize(QFont(systemFamily()), size); }

QFont UIFont::boldSystemFontOfSize(double size) {
    QFont font = systemFontOfSize(size);
    font.setBold(true);
    return font;
}

QFont UIFont::fontWithName(const QString& name, double size) { return withPixelSize(QFont(name), size); }

QFont UIFont::systemFontOfSize(double size, QFont::Weight weight) {
    QFont font = systemFontOfSize(size);
    font.setWeight(weight);
    return font;
}
