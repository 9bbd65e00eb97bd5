#pragma once
// QR codes through ZXing: the picture of a text, and the text of the first code found in a
// picture or in a rectangle of it. Pure functions, safe on any thread.

#include <QImage>
#include <QRect>
#include <QString>
#include <optional>

namespace QrCode {

// A square picture of the code, black modules on white with a quiet zone, `side` pixels wide
// (at least the code's own size); a null image for a text too long for a QR code.
QImage encode(const QString& text, int side = 300);
// The same as PNG bytes (empty on failure).
QByteArray encodePng(const QString& text, int side = 300);

// The text of the first QR code in the picture, looked for only inside `region` (the whole
// picture when empty); nothing for a null picture or no code. The text is the code's bytes read
// as UTF-8.
std::optional<QString> decode(const QImage& image, const QRect& region = QRect());

}  // namespace QrCode
