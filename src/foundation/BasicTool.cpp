/*
 * Text tests and conversions, small image jobs, and one pipeline that makes an image ready for
 * upload. The methods keep no state between calls apart from compiled patterns. The pipeline
 * scales the image, encodes it as JPEG and writes the bytes to a file; a failure travels through
 * it as a null image, then as empty bytes, and comes out as nullopt. Thus a caller of the last
 * step needs only one test.
 */
#include "foundation/BasicTool.h"

#include "foundation/Collections.h"
#include "foundation/Json.h"
#include "foundation/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

// Finds both ends first and copies once. The bounds begin < end and end > begin stop the scans on
// a text made of blanks alone, which gives an empty text.
QString BasicTool::trim(const QString& text) {
    if (text.isNull()) return QString();
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin))) ++begin;
    while (end > begin && blank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

bool BasicTool::isStringEmpty(const QVariant& value) {
    if (Collections::isAbsent(value)) return true;
    // A value of another type, such as the number 0, is not empty.
    if (value.typeId() != QMetaType::QString) return false;
    return trim(value.toString()).isEmpty();
}

QString BasicTool::truncString(const QString& text, int maxLen) {
    if (text.isNull()) return QString();
    // A negative maxLen means no limit. The length counts UTF-16 units.
    if (maxLen >= 0 && text.size() > maxLen) return text.left(maxLen);
    return text;
}

int BasicTool::getIntValue(const QString& text, int fallback) {
    if (text.isEmpty()) return fallback;
    const qint64 v = Json::leadingInteger(text);
    // The text is read in 64 bits and then clamped, so "3000000000" gives 2147483647 instead of
    // wrapping to a negative number.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool BasicTool::isFullNumber(const QString& text) {
    // \A and \z bind the pattern to the whole text; $ would also accept a line break at the end.
    // [0-9] keeps out the digits of other scripts.
    static const QRegularExpression re(QStringLiteral("\\A[0-9]*\\z"));
    return re.match(text).hasMatch();
}

bool BasicTool::isValidEmail(const QString& text) {
    // The part after the last dot must be two to four ASCII letters.
    static const QRegularExpression re(
        QStringLiteral("\\A[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}\\z"));
    return re.match(text).hasMatch();
}

bool BasicTool::isChineseSimple() { return isChineseSimple(QLocale::system().uiLanguages()); }

bool BasicTool::isChineseSimple(const QStringList& preferredLanguages) {
    if (preferredLanguages.isEmpty()) return false;
    QString first = preferredLanguages.first();
    // A language may arrive as zh_CN; with the hyphen one spelling is enough in the comparison.
    // Only the first language counts, even if a later one is Chinese.
    first.replace(QLatin1Char('_'), QLatin1Char('-'));
    // The desktop spells simplified Chinese as zh-CN where a phone says zh-Hans-CN.
    return first == QLatin1String("zh-Hans") || first == QLatin1String("zh-Hans-CN") ||
           first == QLatin1String("zh-CN");
}

QList<qsizetype> BasicTool::calculateSubStringCount(const QString& text, const QString& search) {
    QList<qsizetype> positions;
    // An empty search text must stop here: it would match at each position without moving from
    // forward, and the loop would not end.
    if (text.isEmpty() || search.isEmpty()) return positions;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(search, from);
        if (at < 0) break;
        positions.append(at);
        // Continues after the whole match, so "aa" in "aaaa" gives 0 and 2, not 1.
        from = at + search.size();
    }
    return positions;
}

QImage BasicTool::imageWithColor(const QColor& color) {
    QImage img(1, 1, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

QImage BasicTool::loadImage(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return QImage();
    return QImage(path);
}

QImage BasicTool::imageCompressForWidthScale(const QImage& image, int targetWidth) {
    if (image.isNull() || targetWidth <= 0 || image.width() <= 0 || image.height() <= 0) {
        IMLOG(QStringLiteral("scale image fail"));
        return QImage();
    }
    const double w = image.width();
    const double h = image.height();
    const double W = targetWidth;
    // The height follows the width: 400 x 300 at width 200 gives 300 / (400 / 200) = 150.
    const double H = h / (w / W);
    // A very flat image keeps one row: 1000 x 1 at width 100 gives 0.1, which rounds to 0 and is
    // raised to 1.
    const int outH = std::max(1, static_cast<int>(std::lround(H)));
    if (w == W && image.height() == outH) return image;
    const double factorW = W / w;
    const double factorH = H / h;
    // Both factors come from the unrounded H, so they differ by floating-point error at most and
    // the offsets below stay close to zero.
    const double factor = std::max(factorW, factorH);
    const double drawW = w * factor;
    const double drawH = h * factor;
    double dx = 0;
    double dy = 0;
    if (factorW > factorH) dy = (H - drawH) / 2;
    else if (factorH > factorW) dx = (W - drawW) / 2;
    QImage out(targetWidth, outH, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull()) {
        IMLOG(QStringLiteral("scale image fail"));
        return QImage();
    }
    // A new QImage holds uninitialised memory, so it is cleared before painting.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(dx, dy, drawW, drawH), image);
    p.end();
    return out;
}

QByteArray BasicTool::imageCompressForQuality(const QImage& image, double quality) {
    if (image.isNull()) return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // 0.75 becomes 75; a quality outside 0 to 1 is clamped, since QImage takes 0 to 100.
    const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    if (!image.save(&buffer, "JPEG", q)) return QByteArray();
    return data;
}

std::optional<QString> BasicTool::imageCompressForQualityAndWidth(const QImage& image, double quality,
                                                                  int targetWidth, const QString& dir,
                                                                  const QString& savedName) {
    // Encoding comes before the folder is touched, so a failed image creates no folder.
    const QByteArray jpeg = imageCompressForQuality(imageCompressForWidthScale(image, targetWidth), quality);
    if (jpeg.isEmpty()) return std::nullopt;
    if (QFileInfo(dir).isDir()) {
        IMLOG(QStringLiteral("【缩放和压缩图片】要保存的文件目录 %1 已经存在，直接使用。").arg(dir));
    } else {
        IMLOG(QStringLiteral("【缩放和压缩图片】要保存的文件目录 %1 不存在，马上创建之！").arg(dir));
        if (!QDir().mkpath(dir)) return std::nullopt;
    }
    const QString path = dir + QLatin1Char('/') + savedName;
    IMLOG(QStringLiteral("【缩放和压缩图片】压缩后的图片最终保存：%1").arg(Log::content(path)));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place at commit(). When an earlier test
    // fails, commit() is not reached and a file already at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        IMLOG(QStringLiteral("【缩放和压缩图片】保存失败：%1").arg(Log::content(path)));
        return std::nullopt;
    }
    return path;
}
