#pragma once
// The two stretchable bubble pictures of the chat and the bubble-shaped mask of media views.
//
// A bubble is drawn in QML as a nine-patch: BorderImage { source: image.source; border.left:
// image.capInsets.left ... } (see ChatBubble.qml). Masks are composed in C++: the bubble picture
// stretched over the view's rectangle inset by 2 points at the sides and 5 at the top and bottom,
// whose alpha cuts the content (MaskedImageItem paints that).

#include <QImage>
#include <QMargins>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace chat {

// The pictures of the list, drawn by scripts/gen-chat-assets (":/chatlist/<name>.png").
namespace ChatListImages {
QString resourcePath(const QString& name);  // ":/chatlist/<name>.png"
QUrl url(const QString& name);              // "qrc:/chatlist/<name>.png"
QImage image(const QString& name);          // null for a name the package lacks
}  // namespace ChatListImages

// A bubble picture: the normal and the highlighted picture are the same stretchable picture.
struct ChatBubbleImage {
    Q_GADGET
    Q_PROPERTY(QUrl source MEMBER source)
    Q_PROPERTY(int top READ top)
    Q_PROPERTY(int left READ left)
    Q_PROPERTY(int bottom READ bottom)
    Q_PROPERTY(int right READ right)

public:
    QString name;
    QUrl source;
    QMargins capInsets;  // left, top, right, bottom in QMargins' order

    int top() const { return capInsets.top(); }
    int left() const { return capInsets.left(); }
    int bottom() const { return capInsets.bottom(); }
    int right() const { return capInsets.right(); }

    QImage messageBubbleImage() const { return ChatListImages::image(name); }
    QUrl messageBubbleHighlightedImage() const { return source; }
    // The picture stretched as a nine-patch over a rectangle of that size.
    QImage stretched(QSize size) const;
};

class ChatBubbleImageFactory {
public:
    // "chatto_bg_normal", caps (top, left, bottom, right) 25, 9, 8, 15.
    ChatBubbleImage outgoingMessagesBubbleImage() const;
    // "chatfrom_bg_normal", caps 25, 15, 8, 9.
    ChatBubbleImage incomingMessagesBubbleImage() const;
    ChatBubbleImage bubbleImage(bool outgoing) const {
        return outgoing ? outgoingMessagesBubbleImage() : incomingMessagesBubbleImage();
    }
    // The compact bubble ("bubble_min"): its width is the list's minimum bubble width.
    static int minimumBubbleWidth();
};

// Draws a nine-patch: the source's cap regions keep their size, the centre stretches.
QImage drawNinePatch(const QImage& source, QMargins caps, QSize size);

class ChatMediaViewBubbleImageMasker {
public:
    ChatMediaViewBubbleImageMasker() = default;
    explicit ChatMediaViewBubbleImageMasker(ChatBubbleImageFactory factory) : factory_(factory) {}

    // An alpha mask of the given size (device pixels = size * dpr): the bubble picture stretched
    // over the rectangle inset by 2 at the sides and 5 at the top and bottom, with its stretchable
    // centre at half its width and two thirds of its height (corners and tail keep their shape).
    QImage outgoingMask(QSizeF size, qreal dpr = 1.0) const { return mask(size, true, dpr); }
    QImage incomingMask(QSizeF size, qreal dpr = 1.0) const { return mask(size, false, dpr); }
    // Masks are kept by pixel size, side and scale (a few megabytes), so each is drawn once.
    QImage mask(QSizeF size, bool outgoing, qreal dpr = 1.0) const;
    // The content cut by the mask (content drawn over the whole size first).
    static QImage applyBubbleImageMask(const QImage& content, bool outgoing);
    // How many masks were drawn so far (not taken from those kept).
    static int masksDrawn();

private:
    QImage drawMask(QSize px, bool outgoing, qreal dpr) const;
    ChatBubbleImageFactory factory_;
};

}  // namespace chat

namespace chat {

// The list's pictures for QML by name: source: ChatListPictures.url("messageSendFail"); and the
// bubble pictures with their cap insets.
class ChatListPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QUrl url(const QString& name) const { return ChatListImages::url(name); }
    // {source, top, left, bottom, right}
    Q_INVOKABLE QVariantMap bubble(bool outgoing) const;
};

}  // namespace chat
