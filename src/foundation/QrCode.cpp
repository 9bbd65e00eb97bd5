/*
 * Draws a text as a QR code, as an image or as PNG bytes, and reads the text back from a picture,
 * using ZXing for both directions. The PNG form builds on the image form, whose null image marks
 * failure. Decoding crops to the wanted area and turns it grey before the search.
 */
#include "foundation/QrCode.h"

// Has to stand before the ZXing headers to affect them; the code below exchanges UTF-8 std::string
// with the library.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QBuffer>

namespace QrCode {

QImage encode(const QString& text, int side) {
    if (text.isEmpty()) return QImage();
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(4);
        const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), side, side);
        QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
        for (int y = 0; y < matrix.height(); ++y) {
            // Each row is fetched separately because QImage pads rows to 4 bytes: 301 pixels take
            // 304 bytes.
            uchar* line = image.scanLine(y);
            for (int x = 0; x < matrix.width(); ++x) line[x] = matrix.get(x, y) ? 0 : 255;
        }
        return image;
    } catch (const std::exception&) {
        return QImage();  // too long for any version of the code
    }
}

QByteArray encodePng(const QString& text, int side) {
    const QImage image = encode(text, side);
    if (image.isNull()) return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::optional<QString> decode(const QImage& image, const QRect& region) {
    if (image.isNull()) return std::nullopt;
    // A region that sticks out is clipped: 50 by 50 at (80, 80) in a 100 by 100 picture leaves 20
    // by 20. One wholly outside leaves nothing to search.
    const QRect area = region.isEmpty() ? image.rect() : region.intersected(image.rect());
    if (area.isEmpty()) return std::nullopt;
    const QImage grey = image.copy(area).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    // The view only points at the pixels, so grey must outlive it; the row length is passed
    // because of the padding.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    const std::string bytes = result.text();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace QrCode
