#pragma once
// Small recurring jobs: string tests and cleaning, integer reading, and scaling, compressing and
// saving images for upload. Stateless; safe on any thread.

#include "foundation/AttributedText.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class BasicTool {
public:
    // Text -------------------------------------------------------------------------------
    // The text without spaces and tabs at both ends (line breaks are kept); null gives null.
    static QString trim(const QString& text);
    // True for an absent value, JSON null, the empty text and a text of spaces and tabs only.
    static bool isStringEmpty(const QVariant& value);
    static bool isStringEmpty(const QString& text) { return isStringEmpty(QVariant(text)); }
    // The first maxLen characters when longer, else the text itself.
    static QString truncString(const QString& text, int maxLen);
    // Integer value of a non-empty text (leading blanks, sign and digits; 0 when not a number),
    // the fallback for a null or empty text.
    static int getIntValue(const QString& text, int fallback = 0);
    // True when the whole text is digits (the empty text too).
    static bool isFullNumber(const QString& text);
    static bool isValidEmail(const QString& text);
    // True when the first preferred language is simplified Chinese. The list defaults to the
    // system's preferred UI languages.
    static bool isChineseSimple();
    static bool isChineseSimple(const QStringList& preferredLanguages);
    // Start positions of the non-overlapping occurrences of the search text, left to right.
    static QList<qsizetype> calculateSubStringCount(const QString& text, const QString& search);
    // The content followed directly by the unit, each in the system font of its size and its
    // colour (an amount and its currency, a count and its unit).
    static AttributedText getAttributedText(const QString& content, const QColor& contentColor, int contentFontSize,
                                            const QString& unit, const QColor& unitColor, int unitFontSize);

    // Images -----------------------------------------------------------------------------
    // A one-pixel image filled with the colour.
    static QImage imageWithColor(const QColor& color);
    // The image decoded from the file; a null image when missing or not an image.
    static QImage loadImage(const QString& path);
    // The image scaled to the width keeping the aspect ratio, one pixel per point; null on failure.
    static QImage imageCompressForWidthScale(const QImage& image, int targetWidth);
    // The image's JPEG data at the quality (0.0 to 1.0); empty on failure.
    static QByteArray imageCompressForQuality(const QImage& image, double quality);
    // Scales, compresses and saves as <dir>/<name>, creating the folder. Returns the saved path,
    // or nullopt when scaling, compressing or writing failed (nothing half-written is left).
    static std::optional<QString> imageCompressForQualityAndWidth(const QImage& image, double quality,
                                                                  int targetWidth, const QString& dir,
                                                                  const QString& savedName);
};
