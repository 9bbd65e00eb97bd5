#pragma once
// The red-packet, file, video and money items of the message list.
//
// RedPacketMediaItem (type 7): 248 x 100, a red panel with the icon and the blessing over a white
// strip naming the kind; any state but 0 dims the four parts to half. Its view is composed in C++
// (renderView) and masked in the bubble's shape.
// mlFileMediaItem (type 14): 240 x 74 on the bubble picture, an icon by the name's ending
// (case-sensitive), the name and the size.
// VideoMediaItem (type 16): the preview fitted by the picture rule plus 18 on the width, masked,
// with the play icon.
// MoneyMediaItem: a picture and a placeholder text; nothing creates it.

#include "chat/list/ChatMediaItem.h"
#include "storage/FileMeta.h"

#include <QImage>
#include <functional>
#include <optional>

namespace chat {

class RedPacketMediaItem : public ChatMediaItem {
    Q_OBJECT
    Q_PROPERTY(int redPackState READ redPackState NOTIFY changed)
    Q_PROPERTY(bool dimmed READ dimmed NOTIFY changed)
    Q_PROPERTY(QString kindText READ kindText NOTIFY changed)
    Q_PROPERTY(QString blessingText READ blessingText NOTIFY changed)
    Q_PROPERTY(QImage viewImage READ viewImage NOTIFY changed)

public:
    using DefaultBlessing = std::function<QString()>;  // the server configuration's redText

    RedPacketMediaItem(qint64 redId, qint64 redPackType, const QString& text, const QImage& previewImage,
                       int redPackState, DefaultBlessing defaultBlessing, QObject* parent = nullptr);

    qint64 redId() const { return redId_; }
    qint64 redPackType() const { return redPackType_; }
    QString redText() const { return redText_; }
    int redPackState() const { return state_; }
    // Applies the new state's look at once (no reload).
    void setRedPackState(int state);
    void setImage(const QImage& image);
    QImage image() const { return image_; }

    bool dimmed() const { return state_ != 0; }
    // "  拼手气红包" (2), "  口令红包" (4), else "  普通红包", looked up.
    static QString kindTextForType(qint64 redPackType);
    QString kindText() const { return kindTextForType(redPackType_); }
    // The blessing, else the server's default.
    QString blessingText() const;
    // The panel, strip, icon and blessing at 248 x 100 (device pixel ratio 2), unmasked; drawn
    // again only when what it shows changed (state, kind text or blessing).
    QImage viewImage() const;
    QImage renderView(qreal dpr) const;
    // The alpha of the four tagged parts (10001 to 10004).
    double partsAlpha() const { return dimmed() ? 0.5 : 1.0; }

    QUrl mediaViewComponent() const override;
    QSizeF mediaViewDisplaySize() const override { return QSizeF(248, 100); }
    uint mediaHash() const override { return hash(); }
    uint hash() const override;
    QString description() const override;
    QVariantMap encode() const override;
    std::unique_ptr<ChatMediaItem> copy() const override;

private:
    qint64 redId_ = 0;
    qint64 redPackType_ = 0;
    QString redText_;
    QImage image_;
    int state_ = 0;
    DefaultBlessing defaultBlessing_;
    mutable QImage view_;
    mutable QString viewKey_;
};

class mlFileMediaItem : public ChatMediaItem {
    Q_OBJECT
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString fileSizeText READ fileSizeText NOTIFY changed)
    Q_PROPERTY(QString iconName READ iconName NOTIFY changed)

public:
    explicit mlFileMediaItem(std::optional<FileMeta> fileMeta, QObject* parent = nullptr);

    const std::optional<FileMeta>& fileMeta() const { return fileMeta_; }
    QString fileName() const { return fileMeta_ ? fileMeta_->fileName : QString(); }
    // FileTool's convenient size ("1023字节", "1.00KB"), the unit of bytes looked up.
    QString fileSizeText() const;
    QString iconName() const { return iconName_; }
    // The icon by the name's ending, case-sensitive, first match wins; "FILE" otherwise.
    static QString iconForFileName(const QString& name);
    void setImageFiledName(const QString& name);

    QUrl mediaViewComponent() const override;
    QSizeF mediaViewDisplaySize() const override { return QSizeF(240, 74); }
    std::unique_ptr<ChatMediaItem> copy() const override;

private:
    std::optional<FileMeta> fileMeta_;
    QString iconName_;
};

class VideoMediaItem : public ChatMediaItem {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY changed)
    Q_PROPERTY(bool playIconVisible READ playIconVisible NOTIFY changed)
    Q_PROPERTY(double playIconX READ playIconX NOTIFY changed)

public:
    VideoMediaItem(std::optional<FileMeta> fileMeta, const QImage& previewImage, QObject* parent = nullptr);

    QImage image() const { return image_; }
    // A new preview: the view is built again and the size follows it.
    void setImage(const QImage& image);
    // The picture rule on the preview's size (145 x 145 without one).
    static QSizeF handleImgSize(QSizeF previewSize);
    bool playIconVisible() const { return playIconVisible_; }
    void setPlayIconImageViewVisible(bool visible);
    // x of the 40-point play icon: centred less 6 points on the tail side.
    double playIconX() const;

    QUrl mediaViewComponent() const override;
    QSizeF mediaViewDisplaySize() const override;
    std::unique_ptr<ChatMediaItem> copy() const override;

private:
    std::optional<FileMeta> fileMeta_;
    QImage image_;
    bool playIconVisible_ = true;
};

class MoneyMediaItem : public ChatMediaItem {
    Q_OBJECT

public:
    using ChatMediaItem::ChatMediaItem;
    QImage image() const { return image_; }
    void setImage(const QImage& image) { image_ = image; }
    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& text) { placeholder_ = text; }

private:
    QImage image_;
    QString placeholder_;
};

}  // namespace chat
