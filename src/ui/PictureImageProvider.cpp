/*
 * Serves pictures to QML by address, decoded at the requested size from files that a replaceable
 * source locates and downloads. A response first tries scaled(), which looks in memory and then on
 * disk; on a miss it queues a fetch() to the thread of PictureImages and decodes once that
 * succeeds. One mutex guards the source, the memory cache, the waiters and the counters, and is
 * released before decoding and before waiters are called. A response and its download share a
 * small state object, since either may end first.
 */
#include "ui/PictureImageProvider.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QThread>
#include <QUrl>
#include <memory>

namespace ui {

PictureImages& PictureImages::instance() {
    static PictureImages* images = [] {
        auto* i = new PictureImages();  // lives for the process
        // The first call may come from a QML image loading thread, but queued downloads have to
        // run on the application's thread.
        if (auto* app = QCoreApplication::instance()) i->moveToThread(app->thread());
        return i;
    }();
    return *images;
}

void PictureImages::setSource(Source source) {
    QMutexLocker lock(&mutex_);
    source_ = std::move(source);
    // Keys do not name the source, so old entries would otherwise answer for the new one.
    memory_.clear();
}

PictureImages::Source PictureImages::source() const {
    QMutexLocker lock(&mutex_);
    return source_;
}

// Encoding keeps slashes and question marks from being read as URL structure: "a/b?c" becomes
// "a%2Fb%3Fc". requestImageResponse() decodes it again.
QString PictureImages::url(const QString& address) {
    if (address.isEmpty()) return QString();
    return QStringLiteral("image://") + kProviderId + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(address));
}

QImage PictureImages::scaled(const QString& address, const QSize& size) {
    // The size is part of the key, so one address may have several entries, such as "a#100x100"
    // and "a#50x50".
    const QString key = address + QLatin1Char('#') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    QString path;
    {
        QMutexLocker lock(&mutex_);
        if (const QImage* hit = memory_.object(key)) return *hit;
        // The source's path function runs with the lock held, so a slow one holds up other users
        // of the cache.
        path = source_.path ? source_.path(address) : QString();
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // A 400x300 file asked for at 100x100 is decoded at 133x100, while an 80x60 file stays at
    // 80x60 because the result is bounded by the original. Without a usable size the file is
    // decoded in full.
    if (full.isValid() && size.isValid() && !size.isEmpty()) {
        // Cover the requested size: the picture's aspect kept, the shorter side filled.
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding).boundedTo(full));
    }
    QImage image = reader.read();
    // Failures are not cached, so a later request tries the file again.
    if (image.isNull()) return image;
    QMutexLocker lock(&mutex_);
    ++decodes_;
    // The cache owns the copy and may drop it at once, so the local image is returned. The cost is
    // its size in bytes, capped at 32 MiB to fit an int.
    memory_.insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), 32 * 1024 * 1024)));
    return image;
}

void PictureImages::fetch(const QString& address, std::function<void(bool)> done) {
    Source source;
    {
        QMutexLocker lock(&mutex_);
        auto& waiters = waiting_[address];
        waiters.append(std::move(done));
        // The first waiter for an address starts the download; later ones just join the list.
        if (waiters.size() > 1) return;
        source = source_;
        ++downloads_;
    }
    auto finish = [this, address](bool ok) {
        QList<std::function<void(bool)>> waiters;
        {
            QMutexLocker lock(&mutex_);
            // Taking the list out ends this download's entry, so a fetch made from a callback
            // starts a new one. The callbacks run after the lock is released because they may call
            // scaled(), which locks again.
            waiters = waiting_.take(address);
        }
        for (const auto& w : waiters)
            if (w) w(ok);
    };
    if (!source.fetch) return finish(false);
    source.fetch(address, finish);
}

int PictureImages::decodes() const {
    QMutexLocker lock(&mutex_);
    return decodes_;
}

int PictureImages::downloads() const {
    QMutexLocker lock(&mutex_);
    return downloads_;
}

namespace {

class PictureResponse;

// What a response and its download share: the response may go before the download ends.
struct ResponseState {
    QMutex mutex;
    PictureResponse* owner = nullptr;
    QImage image;
    bool finished = false;
};

class PictureResponse final : public QQuickImageResponse {
public:
    PictureResponse(const QString& address, const QSize& size) : state_(std::make_shared<ResponseState>()) {
        state_->owner = this;
        PictureImages& images = PictureImages::instance();
        QImage image = images.scaled(address, size);
        // An empty address has nothing to download and finishes without a picture.
        if (!image.isNull() || address.isEmpty()) {
            state_->image = std::move(image);
            // Nobody can be connected to finished() during construction, so the signal is queued.
            QMetaObject::invokeMethod(this, [this] { finishOnce(); }, Qt::QueuedConnection);
            return;
        }
        // Not in the cache yet: downloaded on the main thread, then decoded at the size.
        std::weak_ptr<ResponseState> weak = state_;
        QMetaObject::invokeMethod(&images, [address, size, weak] {
            PictureImages::instance().fetch(address, [address, size, weak](bool ok) {
                // This reference is declared before the locker, so the mutex outlives the lock
                // even if the response goes meanwhile.
                const auto state = weak.lock();
                if (!state) return;
                const QImage image = ok ? PictureImages::instance().scaled(address, size) : QImage();
                // The destructor clears owner under the same lock, so the response cannot vanish
                // between the check and the posting. Qt drops the posted call if the response is
                // destroyed before it runs.
                QMutexLocker lock(&state->mutex);
                if (!state->owner) return;  // cancelled meanwhile
                state->image = image;
                QMetaObject::invokeMethod(state->owner, [owner = state->owner] { owner->finishOnce(); },
                                          Qt::QueuedConnection);
            });
        }, Qt::QueuedConnection);
    }
    ~PictureResponse() override {
        QMutexLocker lock(&state_->mutex);
        state_->owner = nullptr;
    }
    QQuickTextureFactory* textureFactory() const override {
        QMutexLocker lock(&state_->mutex);
        return QQuickTextureFactory::textureFactoryForImage(state_->image);
    }
    // The view no longer wants the picture (it went, or its source changed). The engine deletes a
    // response only once it has finished, so a cancelled one finishes at once, without a picture;
    // a download still under way then finds no response to tell.
    void cancel() override {
        {
            QMutexLocker lock(&state_->mutex);
            state_->owner = nullptr;
            state_->image = QImage();
        }
        finishOnce();
    }
    void finishOnce() {
        {
            QMutexLocker lock(&state_->mutex);
            // A cancel and an already queued finish can both arrive here; the flag lets one of
            // them emit.
            if (state_->finished) return;
            state_->finished = true;
        }
        // Emitted outside the lock, since a receiver may call textureFactory(), which takes it.
        emit finished();
    }

private:
    std::shared_ptr<ResponseState> state_;
};

}  // namespace

QQuickImageResponse* PictureImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
    return new PictureResponse(QUrl::fromPercentEncoding(id.toUtf8()), requestedSize);
}

void addPictureProvider(QQmlEngine& engine) {
    // The engine takes ownership of the provider, and a repeated call keeps the one already
    // registered.
    if (!engine.imageProvider(PictureImages::kProviderId))
        engine.addImageProvider(PictureImages::kProviderId, new PictureImageProvider());
}

}  // namespace ui
