#include "foundation/CustomFontSizeTool.h"

#include "foundation/UserDefaults.h"

#include <QGuiApplication>
#include <algorithm>

namespace {
const QString kLevelKey = QStringLiteral("SizeFontCoefficient");

QFont withPixelSize(QFont font, double size) {
    font.setPixelSize(std::max(1, qRound(UIFont::scaledSize(size))));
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
