#pragma once
// The picture of an image code, as the registration and password screens show it: the code's
// characters drawn with strokes (no font is needed, so the server draws it without a display),
// each turned a little, over a light background with a few noise lines and dots. The same code
// always gives the same picture.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace devserver {

inline constexpr QSize kCodePictureSize{100, 40};

// Digits and Latin letters (lower case drawn as upper case); any other character as "?".
QImage drawCodePicture(const QString& code, QSize size = kCodePictureSize);
QByteArray codePicturePng(const QString& code);

}  // namespace devserver
