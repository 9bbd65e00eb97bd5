#pragma once
// Colours from hex text, the decimal-text normaliser, the text-length limit hook and small image
// helpers (crop, resize, square, tint).

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>

class UIColorExt {
public:
    // "#F5F7FA", "0xF5F7FA", "F5F7FA" (blanks around and any case accepted); anything that is not
    // six hex digits after the prefix gives the clear colour.
    static QColor colorWithHexString(const QString& hex, double alpha = 1.0);
    // "#rrggbb" in lower case; "#FFFFFF" for a colour that is not RGB.
    static QString hexFromUIColor(const QColor& color);
};

// The text read as a number and written back without trailing zeros or point:
// "12.50" -> "12.5", "3.00" -> "3", "0.125" -> "0.125", not a number -> "0". Always "." as point.
QString reSolveDecimalsString(const QString& text);

// The length-limit hook of a text field: the stored block runs after each edit, but not while an
// input-method composition is still open.
class LengthLimit {
public:
    void setLimitBlock(std::function<void()> block) { block_ = std::move(block); }
    const std::function<void()>& limitBlock() const { return block_; }
    void textFieldEditChanged(bool hasMarkedText) {
        if (!hasMarkedText && block_) block_();
    }
    // What a limiting block usually does: the text cut to the maximum.
    static QString limited(const QString& text, int maxLength) {
        return text.size() > maxLength ? text.left(maxLength) : text;
    }

private:
    std::function<void()> block_;
};

class Image {
public:
    // The part of the bitmap inside the rectangle, in pixels.
    static QImage crop(const QImage& image, int x, int y, int width, int height);
    // The image drawn into a new bitmap of width x height points at the scale.
    static QImage resize(const QImage& image, int width, int height, double scale);
    // The centred square of the image, resized to side x side at scale 1.
    static QImage square(const QImage& image, int side);
    // The image as a PNG data address for a QML Image; empty for a null image.
    static QString pngDataUrl(const QImage& image);
    // The image filled with the colour, blended with the mode and kept to the image's transparency.
    static QImage imageWithTintColor(const QImage& image, const QColor& color, QPainter::CompositionMode mode);
    static QImage imageWithColor(const QImage& image, const QColor& color) {
        return imageWithTintColor(image, color, QPainter::CompositionMode_DestinationIn);
    }
    static QImage imageWithGradientTintColor(const QImage& image, const QColor& color) {
        return imageWithTintColor(image, color, QPainter::CompositionMode_Overlay);
    }
};
