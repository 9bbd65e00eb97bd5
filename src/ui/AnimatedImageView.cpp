/*
 * Keeps a still picture and, when the bytes it is given hold several frames, a QMovie that reads
 * them through an owned buffer. Setting new bytes rebuilds both; the playing flag and the item's
 * visibility then meet in one method that starts, pauses or resumes the movie. Painting asks for
 * the current picture anew, so a frame change needs no more than a repaint request.
 */
#include "ui/AnimatedImageView.h"

#include <QBuffer>
#include <QImageReader>
#include <QMovie>
#include <QPainter>

AnimatedImageView::AnimatedImageView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &QQuickItem::visibleChanged, this, &AnimatedImageView::updateRunning);
}

AnimatedImageView::~AnimatedImageView() {
    movie_.reset();  // before its device
}

bool AnimatedImageView::isAnimation(const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.supportsAnimation() && reader.imageCount() > 1;
}

void AnimatedImageView::setImage(const QImage& image) {
    image_ = image;
    emit imageChanged();
    update();
}

void AnimatedImageView::setAnimationData(const QByteArray& data) {
    if (data == data_) return;
    data_ = data;
    // The movie reads from the buffer, so it has to go before the buffer does.
    movie_.reset();
    buffer_.reset();
    if (isAnimation(data)) {
        buffer_ = std::make_unique<QBuffer>();
        buffer_->setData(data);
        buffer_->open(QIODevice::ReadOnly);
        movie_ = std::make_unique<QMovie>(buffer_.get());
        movie_->setCacheMode(QMovie::CacheAll);
        connect(movie_.get(), &QMovie::frameChanged, this, [this] {
            emit frameChanged();
            update();
        });
        // Decoding the first frame now gives a picture to show even while paused or hidden. If
        // that fails the movie is dropped, and the view counts as not animated.
        if (!movie_->isValid() || !movie_->jumpToFrame(0)) movie_.reset();
    }
    emit animationChanged();
    emit imageChanged();
    emit frameChanged();
    updateRunning();
    update();
}

void AnimatedImageView::setPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    emit playingChanged();
    updateRunning();
}

void AnimatedImageView::updateRunning() {
    if (!movie_) return;
    const bool run = playing_ && isVisible();
    if (!run) {
        if (movie_->state() == QMovie::Running) movie_->setPaused(true);
    } else if (movie_->state() == QMovie::Paused) {
        movie_->setPaused(false);
    } else if (movie_->state() == QMovie::NotRunning) {
        // Reached by a movie not yet started, and by one whose loops have run out, which then
        // plays again from its first frame.
        movie_->start();
    }
}

bool AnimatedImageView::animated() const { return movie_ != nullptr; }

int AnimatedImageView::currentFrame() const { return movie_ ? movie_->currentFrameNumber() : -1; }

QImage AnimatedImageView::currentImage() const {
    if (movie_) {
        const QImage frame = movie_->currentImage();
        if (!frame.isNull()) return frame;
    }
    return image_;
}

void AnimatedImageView::jumpToNextFrame() {
    if (!movie_) return;
    // With no next frame to go to, stepping wraps round to the first.
    if (!movie_->jumpToNextFrame()) movie_->jumpToFrame(0);
}

void AnimatedImageView::paint(QPainter* painter) {
    const QImage shown = currentImage();
    if (shown.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), shown);
}
