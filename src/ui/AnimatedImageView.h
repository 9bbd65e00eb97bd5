#pragma once
// A picture that may move. Given the bytes of an animated picture (a GIF of several frames), it
// draws the animation's current frame, stepping on with the picture's own timing while
// `playing`; when there is no current frame (no bytes, bytes of a still picture, or bytes that do
// not decode) it draws the still `image` instead. Either is stretched over the item.

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QBuffer;
class QMovie;

class AnimatedImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QByteArray animationData READ animationData WRITE setAnimationData NOTIFY animationChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY animationChanged)
    // Whether anything is drawn (a still picture or an animation).
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(int currentFrame READ currentFrame NOTIFY frameChanged)

public:
    explicit AnimatedImageView(QQuickItem* parent = nullptr);
    ~AnimatedImageView() override;

    // Whether the bytes are those of a picture with more than one frame.
    static bool isAnimation(const QByteArray& bytes);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    QByteArray animationData() const { return data_; }
    void setAnimationData(const QByteArray& data);
    bool playing() const { return playing_; }
    void setPlaying(bool playing);
    bool animated() const;
    bool hasImage() const { return !image_.isNull() || animated(); }
    int currentFrame() const;

    // What is drawn now: the animation's current frame, else the still picture.
    QImage currentImage() const;
    Q_INVOKABLE void jumpToNextFrame();

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void animationChanged();
    void playingChanged();
    void frameChanged();

private:
    void updateRunning();

    QImage image_;
    QByteArray data_;
    bool playing_ = true;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QMovie> movie_;
};
