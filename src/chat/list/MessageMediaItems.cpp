/*
 * Builds what the list's cells show for red packets, files and videos: display texts, sizes, the
 * address of the QML view, and for red packets the painted picture itself. Setters store the new
 * value first and then notify, because the bindings read texts, sizes and positions back through
 * the getters, which work them out from the stored fields. An item lacking its preview (red
 * packet) or its metadata (file, video) gives an empty view address. Copies have no parent and
 * belong to the caller.
 */
#include "chat/list/MessageMediaItems.h"

#include "chat/list/ChatBubbleImageFactory.h"
#include "foundation/CustomFontSizeTool.h"
#include "foundation/FileTool.h"
#include "foundation/MLXLanguageManager.h"

#include <QHash>
#include <QPainter>
#include <QTextOption>

namespace chat {

namespace {
QUrl bubble(const char* file) { return QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Chat/") + QLatin1String(file)); }
}  // namespace

// ---- red packet ----

RedPacketMediaItem::RedPacketMediaItem(qint64 redId, qint64 redPackType, const QString& text,
                                       const QImage& previewImage, int redPackState, DefaultBlessing defaultBlessing,
                                       QObject* parent)
    : ChatMediaItem(true, parent),
      redId_(redId),
      redPackType_(redPackType),
      redText_(text),
      image_(previewImage),
      state_(redPackState),
      defaultBlessing_(std::move(defaultBlessing)) {}

// Going from one non-zero state to another still notifies, but viewImage() then returns the cached
// picture, since its key holds only whether the packet is dimmed.
void RedPacketMediaItem::setRedPackState(int state) {
    if (state_ == state) return;
    state_ = state;
    notifyChanged();
}

void RedPacketMediaItem::setImage(const QImage& image) {
    image_ = image;
    notifyChanged();
}

// The two leading spaces belong to the lookup key, so a translation entry must have them too.
QString RedPacketMediaItem::kindTextForType(qint64 redPackType) {
    if (redPackType == 2) return mlxTr(QStringLiteral("  拼手气红包"));
    if (redPackType == 4) return mlxTr(QStringLiteral("  口令红包"));
    return mlxTr(QStringLiteral("  普通红包"));
}

// The default is asked for on each call, so a changed default alters the key in viewImage() and
// the picture is painted again.
QString RedPacketMediaItem::blessingText() const {
    if (!redText_.isEmpty()) return redText_;
    return defaultBlessing_ ? defaultBlessing_() : QString();
}

// The key is built from the looked-up texts, so a language switch also repaints. The preview image
// is not part of it because renderView() never draws it; it only decides whether there is a view.
QImage RedPacketMediaItem::viewImage() const {
    const QString key = QStringLiteral("%1\n%2\n%3").arg(kindText(), blessingText()).arg(dimmed() ? 1 : 0);
    if (view_.isNull() || key != viewKey_) {
        view_ = renderView(2.0);
        viewKey_ = key;
    }
    return view_;
}

// At ratio 2 the image has 496 x 200 pixels. The ratio is set before the painter opens, so all
// coordinates below stay in 248 x 100 points.
QImage RedPacketMediaItem::renderView(qreal dpr) const {
    const QSizeF size = mediaViewDisplaySize();
    QImage out(int(size.width() * dpr), int(size.height() * dpr), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.setOpacity(partsAlpha());
    // 10001: the top panel.
    p.fillRect(QRectF(0, 0, 248, 70), QColor(0xD8, 0x59, 0x40));
    // 10002: the kind strip.
    p.fillRect(QRectF(2, 70, 248, 30), Qt::white);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setFont(UIFont::boldSystemFontOfSize(12));
    p.drawText(QRectF(2, 70, 248, 30), Qt::AlignLeft | Qt::AlignVCenter, kindText());
    // 10003: the icon, aspect-fit.
    const QImage icon = ChatListImages::image(QStringLiteral("red_bag"));
    if (!icon.isNull()) {
        const QRectF frame(15, 16, 38, 40);
        // A square icon becomes 38 x 38 around the centre (34, 36), so it is drawn from (15, 17).
        QSizeF fitted = QSizeF(icon.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), icon);
    }
    // 10004: the blessing, one line, left-aligned.
    p.setPen(Qt::white);
    p.setFont(UIFont::boldSystemFontOfSize(16));
    const QRectF blessing(58, 20, 155, 30);
    // The metrics come from the painter's current font, so the 16-point font must be set before
    // the text is shortened to 155 points.
    p.drawText(blessing, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(blessingText(), Qt::ElideRight, int(blessing.width())));
    p.end();
    return out;
}

QUrl RedPacketMediaItem::mediaViewComponent() const {
    return image_.isNull() ? QUrl() : bubble("RedPacketBubble.qml");
}

// A null preview adds 0 and leaves the base hash as it is. State and texts are not mixed in here.
uint RedPacketMediaItem::hash() const {
    const uint image = image_.isNull() ? 0u : uint(qHashBits(image_.constBits(), size_t(image_.sizeInBytes())));
    return ChatMediaItem::hash() ^ image;
}

QString RedPacketMediaItem::description() const {
    const QString image = image_.isNull() ? QStringLiteral("(null)")
                                          : QStringLiteral("<QImage %1x%2>").arg(image_.width()).arg(image_.height());
    return QStringLiteral("<RedPacketMediaItem: image=%1, appliesMediaViewMaskAsOutgoing=%2>")
        .arg(image, yesNo(appliesMediaViewMaskAsOutgoing()));
}

QVariantMap RedPacketMediaItem::encode() const {
    QVariantMap map = ChatMediaItem::encode();
    map.insert(QStringLiteral("image"), image_);
    return map;
}

std::unique_ptr<ChatMediaItem> RedPacketMediaItem::copy() const {
    auto item = std::make_unique<RedPacketMediaItem>(redId_, redPackType_, redText_, image_, state_, defaultBlessing_);
    item->setAppliesMediaViewMaskAsOutgoing(appliesMediaViewMaskAsOutgoing());
    return item;
}

// ---- file ----

mlFileMediaItem::mlFileMediaItem(std::optional<FileMeta> fileMeta, QObject* parent)
    : ChatMediaItem(true, parent), fileMeta_(std::move(fileMeta)) {
    // Without metadata the icon name stays empty rather than "FILE".
    if (fileMeta_) iconName_ = iconForFileName(fileMeta_->fileName);
}

QString mlFileMediaItem::iconForFileName(const QString& name) {
    static const std::pair<const char*, const char*> table[] = {
        {"apk", "apk"},   {"dmg", "dmg"},   {"excel", "excel"}, {"exe", "exe"}, {"json", "json"},
        {"rar", "rar"},   {"txt", "txt"},   {"world", "world"}, {"docx", "world"}, {"doc", "world"},
        {"xml", "xml"},   {"zip", "zip"},   {"ipa", "IPA"},
    };
    // The endings carry no dot, so a name that is just "apk" matches too, while "Setup.EXE" falls
    // through to "FILE". No ending is the tail of another, so the table's order has no effect at
    // present.
    for (const auto& [ending, image] : table)
        if (name.endsWith(QLatin1String(ending), Qt::CaseSensitive)) return QLatin1String(image);
    return QStringLiteral("FILE");
}

void mlFileMediaItem::setImageFiledName(const QString& name) {
    iconName_ = iconForFileName(name);
    notifyChanged();
}

QString mlFileMediaItem::fileSizeText() const {
    if (!fileMeta_) return QString();
    QString text = FileTool::getConvenientFileSize(fileMeta_->fileLength);
    const QString bytes = QStringLiteral("字节");  // not-ui-text: FileTool's unit, looked up below
    // Only the unit is translated: "1023字节" keeps "1023" and gets the looked-up word, while
    // "1.00KB" passes unchanged.
    if (text.endsWith(bytes)) text = text.chopped(bytes.size()) + mlxTr(bytes);
    return text;
}

QUrl mlFileMediaItem::mediaViewComponent() const { return fileMeta_ ? bubble("FileBubble.qml") : QUrl(); }

std::unique_ptr<ChatMediaItem> mlFileMediaItem::copy() const {
    auto item = std::make_unique<mlFileMediaItem>(fileMeta_);
    item->setAppliesMediaViewMaskAsOutgoing(appliesMediaViewMaskAsOutgoing());
    return item;
}

// ---- video ----

VideoMediaItem::VideoMediaItem(std::optional<FileMeta> fileMeta, const QImage& previewImage, QObject* parent)
    : ChatMediaItem(true, parent), fileMeta_(std::move(fileMeta)), image_(previewImage) {}

// The display size is derived from this image, so a new preview can change the row's height as
// well as its picture.
void VideoMediaItem::setImage(const QImage& image) {
    image_ = image;
    invalidateView();
}

// The longer side is the divisor: 1080 x 1920 gives 112.5 x 200, and 1920 x 1080 gives 145 x
// 81.56. A missing preview arrives as -1 x -1, counts as square and gets 145 x 145 without a
// division.
QSizeF VideoMediaItem::handleImgSize(QSizeF s) {
    const double w = s.width(), h = s.height();
    if (h > w) return QSizeF(w * 200 / h, 200);
    if (w > h) return QSizeF(145, h * 145 / w);
    return QSizeF(145, 145);
}

QSizeF VideoMediaItem::mediaViewDisplaySize() const {
    const QSizeF fitted = handleImgSize(image_.isNull() ? QSizeF() : QSizeF(image_.size()));
    return QSizeF(fitted.width() + 18, fitted.height());
}

void VideoMediaItem::setPlayIconImageViewVisible(bool visible) {
    if (playIconVisible_ == visible) return;
    playIconVisible_ = visible;
    notifyChanged();
}

// With no preview the width is 145 + 18 = 163, so x is (163 - 46) / 2 = 58.5 for an outgoing
// bubble and 64.5 for an incoming one, whose 6 points lie on the left.
double VideoMediaItem::playIconX() const {
    const double x = (mediaViewDisplaySize().width() - 6 - 40) / 2;
    return appliesMediaViewMaskAsOutgoing() ? x : x + 6;
}

// Depends on the metadata alone, so a video whose preview has not arrived still gets its view.
QUrl VideoMediaItem::mediaViewComponent() const { return fileMeta_ ? bubble("VideoBubble.qml") : QUrl(); }

std::unique_ptr<ChatMediaItem> VideoMediaItem::copy() const {
    auto item = std::make_unique<VideoMediaItem>(fileMeta_, image_);
    item->setAppliesMediaViewMaskAsOutgoing(appliesMediaViewMaskAsOutgoing());
    return item;
}

}  // namespace chat
