#pragma once
// The font scale: one level from 1 to 6 (2 is the standard size) kept under the user default
// "SizeFontCoefficient", and the font factory that applies it. Screens ask the factory for the
// size they are designed with and get size x scale.

#include <QFont>
#include <QString>

class CustomFontSizeTool {
public:
    static constexpr int kMinLevel = 1;
    static constexpr int kMaxLevel = 6;
    static constexpr int kStandardLevel = 2;

    // Stores the level as given and writes it through at once.
    static void setFontSizeCoefficient(int level);
    // The stored level; 0, absent or unreadable gives 2, and a level outside 1 to 6 is clamped
    // into that range so that no font ever gets a zero or negative size.
    static int getFontSizeCoefficient();
    // 1 + (level - 2) x 0.075, in single precision: 0.925, 1.0, 1.075, 1.15, 1.225, 1.3.
    static float getScaleCoefficient();
    static float scaleForLevel(int level);
};

// The scaled font factory. Sizes are in points of the design (one point = one logical pixel);
// the font gets exactly size x scale pixels, fractions included (set as a point size, since a
// pixel size would be rounded).
class UIFont {
public:
    static double scaledSize(double size);
    // The font's size in logical pixels, set as pixels or as points.
    static double pixelSizeOf(const QFont& font);
    // Dots per inch that font point sizes are resolved with.
    static double fontDpi();
    static QFont systemFontOfSize(double size);
    static QFont boldSystemFontOfSize(double size);
    static QFont fontWithName(const QString& name, double size);
    static QFont systemFontOfSize(double size, QFont::Weight weight);
    // The family of the system font (the application's default font).
    static QString systemFamily();
};
