/*
 * Supplies the chat's bubble pictures and cuts media content to their shape. Packaged images are
 * decoded once and shared by name; a bubble adds cap insets to such a name, and drawNinePatch()
 * stretches it to a size. For media, mask() looks in a size-limited cache and otherwise calls
 * drawMask(), and applyBubbleImageMask() combines the result with the content. Both caches are
 * shared by the whole process, each behind its own mutex.
 */
#include "chat/list/ChatBubbleImageFactory.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <atomic>
#include <cmath>

namespace chat {

namespace ChatListImages {
QString resourcePath(const QString& name) { return QStringLiteral(":/chatlist/%1.png").arg(name); }
QUrl url(const QString& name) { return QUrl(QStringLiteral("qrc:/chatlist/%1.png").arg(name)); }
QImage image(const QString& name) {
    if (name.isEmpty()) return {};
    // The package never changes while the program runs: each picture is decoded once.
    static QMutex mutex;
    static QHash<QString, QImage> decoded;
    // Held during decoding too, so two threads asking for the same name do not both decode it.
    QMutexLocker lock(&mutex);
    if (auto it = decoded.constFind(name); it != decoded.constEnd()) return it.value();
    const QString path = resourcePath(name);
    const QImage loaded = QFile::exists(path) ? QImage(path) : QImage();
    // A missing picture is stored as a null image, so its absence is not looked up again either.
    decoded.insert(name, loaded);
    return loaded;
}
}  // namespace ChatListImages

namespace {
ChatBubbleImage make(const QString& name, int top, int left, int bottom, int right) {
    ChatBubbleImage b;
    b.name = name;
    b.source = ChatListImages::url(name);
    // The parameters come as top, left, bottom, right, but QMargins takes left, top, right,
    // bottom.
    b.capInsets = QMargins(left, top, right, bottom);
    return b;
}
}  // namespace

ChatBubbleImage ChatBubbleImageFactory::outgoingMessagesBubbleImage() const {
    return make(QStringLiteral("chatto_bg_normal"), 25, 9, 8, 15);
}

ChatBubbleImage ChatBubbleImageFactory::incomingMessagesBubbleImage() const {
    return make(QStringLiteral("chatfrom_bg_normal"), 25, 15, 8, 9);
}

int ChatBubbleImageFactory::minimumBubbleWidth() {
    // Worked out on the first call and then kept; a missing picture gives 0. Dividing by the pixel
    // ratio turns pixels into logical units.
    static const int width = [] {
        const QImage min = ChatListImages::image(QStringLiteral("bubble_min"));
        return min.isNull() ? 0 : int(min.width() / min.devicePixelRatio());
    }();
    return width;
}

QImage drawNinePatch(const QImage& source, QMargins caps, QSize size) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (source.isNull() || size.isEmpty()) return out;
    const int sw = source.width(), sh = source.height();
    // Caps larger than the target share it.
    const int l = std::min(caps.left(), size.width() / 2), r = std::min(caps.right(), size.width() - l);
    const int t = std::min(caps.top(), size.height() / 2), b = std::min(caps.bottom(), size.height() - t);
    // Source edges use the full caps, target edges the shortened ones, so a cap without enough
    // room is squeezed rather than cropped. A source 40 wide with caps 9 and 15 is cut at 0, 9, 25
    // and 40.
    const int xs[4] = {0, caps.left(), sw - caps.right(), sw};
    const int ys[4] = {0, caps.top(), sh - caps.bottom(), sh};
    const int xd[4] = {0, l, size.width() - r, size.width()};
    const int yd[4] = {0, t, size.height() - b, size.height()};
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRect src(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            const QRect dst(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
            p.drawImage(dst, source, src);
        }
    return out;
}

QImage ChatBubbleImage::stretched(QSize size) const { return drawNinePatch(messageBubbleImage(), capInsets, size); }

namespace {
// Masks already drawn, by pixel size, side and scale: a list shows few distinct bubble sizes.
struct MaskKey {
    QSize px;
    bool outgoing = true;
    qreal dpr = 1;
    QString bubble;
    bool operator==(const MaskKey& o) const {
        return px == o.px && outgoing == o.outgoing && dpr == o.dpr && bubble == o.bubble;
    }
};
// Must cover no field that operator== ignores, or equal keys could land in different buckets.
size_t qHash(const MaskKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.px.width(), k.px.height(), k.outgoing, k.dpr, k.bubble);
}
// The limit is in bytes because each mask is inserted with its byte size as cost. A 200 × 100 mask
// takes 80,000 bytes, so about a hundred of that size fit.
constexpr qsizetype kMaskCacheBytes = 8 * 1024 * 1024;
QMutex g_maskMutex;
std::atomic<int> g_masksDrawn{0};
QCache<MaskKey, QImage>& maskCache() {
    static QCache<MaskKey, QImage> cache(kMaskCacheBytes);
    return cache;
}
}  // namespace

QImage ChatMediaViewBubbleImageMasker::mask(QSizeF size, bool outgoing, qreal dpr) const {
    const QSize px(std::max(0, int(std::lround(size.width() * dpr))), std::max(0, int(std::lround(size.height() * dpr))));
    const MaskKey key{px, outgoing, dpr, factory_.bubbleImage(outgoing).name};
    {
        QMutexLocker lock(&g_maskMutex);
        // Copied while the lock is held: another thread's insert may evict and delete the cached
        // object.
        if (const QImage* cached = maskCache().object(key)) return *cached;
    }
    // Drawn without the lock so that other threads can use the cache meanwhile. Two threads may
    // then draw the same mask, and the later insert replaces the earlier one.
    const QImage drawn = drawMask(px, outgoing, dpr);
    QMutexLocker lock(&g_maskMutex);
    // The cache owns the new image and deletes it at once if its cost exceeds the limit, so the
    // local copy is returned. The minimum of 1 gives an empty mask a cost as well.
    maskCache().insert(key, new QImage(drawn), std::max<qsizetype>(1, drawn.sizeInBytes()));
    return drawn;
}

int ChatMediaViewBubbleImageMasker::masksDrawn() { return g_masksDrawn; }

QImage ChatMediaViewBubbleImageMasker::drawMask(QSize px, bool outgoing, qreal dpr) const {
    // Counted before the early returns, so fully transparent masks count too.
    ++g_masksDrawn;
    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QImage bubble = factory_.bubbleImage(outgoing).messageBubbleImage();
    if (bubble.isNull() || px.isEmpty()) return out;
    // The layer: the view's rectangle inset by 2 at the sides and 5 at the top and bottom.
    const QRect layer(int(std::lround(2 * dpr)), int(std::lround(5 * dpr)), px.width() - int(std::lround(4 * dpr)),
                      px.height() - int(std::lround(10 * dpr)));
    // At scale 1 a view 4 wide or 10 high has nothing left after the inset, and its mask stays
    // transparent.
    if (layer.width() <= 0 || layer.height() <= 0) return out;
    // The stretchable centre: one bitmap pixel at half the width and two thirds of the height.
    const int sw = bubble.width(), sh = bubble.height();
    // A bitmap of 40 × 30 gives cx = 19 and cy = 19, hence caps of 19 left, 20 right, 19 top and
    // 10 bottom around one pixel. The clamp keeps the index valid for a bitmap one pixel wide or
    // high.
    const int cx = std::clamp(int(sw * 0.5) - 1, 0, sw - 1);
    const int cy = std::clamp(int(sh / 1.5) - 1, 0, sh - 1);
    const QMargins caps(cx, cy, sw - cx - 1, sh - cy - 1);
    // The bitmap is drawn at its own scale: caps in device pixels follow dpr.
    const QImage scaled = dpr == 1.0 ? bubble
                                     : bubble.scaled(int(std::lround(sw * dpr)), int(std::lround(sh * dpr)),
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Truncating keeps a centre to stretch at scales of 1 and above: at 1.5 the caps 19 and 20
    // become 28 and 30 in a bitmap 60 wide, leaving 2 pixels.
    const QMargins scaledCaps(int(caps.left() * dpr), int(caps.top() * dpr), int(caps.right() * dpr),
                              int(caps.bottom() * dpr));
    QPainter p(&out);
    p.drawImage(layer.topLeft(), drawNinePatch(scaled, scaledCaps, layer.size()));
    return out;
}

QImage ChatMediaViewBubbleImageMasker::applyBubbleImageMask(const QImage& content, bool outgoing) {
    QImage out = content.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal dpr = content.devicePixelRatio();
    // The size goes in as logical units and mask() multiplies it back: 200 pixels at ratio 2 are
    // passed as 100.
    const QImage m = ChatMediaViewBubbleImageMasker().mask(QSizeF(out.width() / dpr, out.height() / dpr), outgoing, dpr);
    QPainter p(&out);
    // This mode keeps the destination's colours and scales them by the alpha of what is drawn, so
    // the bubble's own colours do not show.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(QRect(QPoint(0, 0), out.size()), m);
    p.end();
    out.setDevicePixelRatio(dpr);
    return out;
}

QVariantMap ChatListPictures::bubble(bool outgoing) const {
    const ChatBubbleImage b = ChatBubbleImageFactory().bubbleImage(outgoing);
    return {{QStringLiteral("source"), b.source}, {QStringLiteral("top"), b.top()}, {QStringLiteral("left"), b.left()},
            {QStringLiteral("bottom"), b.bottom()}, {QStringLiteral("right"), b.right()}};
}

}  // namespace chat
