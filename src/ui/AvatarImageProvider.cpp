/*
 * Answers avatar requests with a stored picture or a drawn default, and gets missing pictures in
 * the background. A request is parsed and answered at once on the image reader's thread; a miss
 * queues a fetch to the registry's own thread. When the picture arrives, the avatar's revision
 * goes up and a signal makes its holders ask for a new url, which leads back here and now finds
 * the stored picture. One mutex guards the source, the attempts, the revisions and the fetch
 * count; the identities have no lock and are read on the registry's thread.
 */
#include "ui/AvatarImageProvider.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QPainterPath>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace ui {

namespace {

QString keyOf(const QString& kind, const QString& id) { return kind + QLatin1Char('/') + id; }

// Attempts are kept per version ("user/42?3") but revisions per avatar ("user/42"), so a new
// version may be fetched even after an older one was tried.
QString versionKeyOf(const QString& kind, const QString& id, qint64 version) {
    return keyOf(kind, id) + QLatin1Char('?') + QString::number(version);
}

// Keeps separators inside an id or name from splitting the url: "a&b" travels as "a%26b".
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString decoded(const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

}  // namespace

AvatarImages& AvatarImages::instance() {
    static AvatarImages* images = [] {
        auto* i = new AvatarImages();  // lives for the process
        // The first call may come from the image reader's thread, whose event loop must not be the
        // one to run the queued fetches.
        if (auto* app = QCoreApplication::instance()) i->moveToThread(app->thread());
        return i;
    }();
    return *images;
}

void AvatarImages::setSource(Source source) {
    QMutexLocker lock(&mutex_);
    source_ = std::move(source);
    // What the old source could not supply may be available from the new one, so each avatar may
    // be tried again.
    attempted_.clear();
}

void AvatarImages::setIdentities(Identities identities) { identities_ = std::move(identities); }

bool AvatarImages::hasIdentities() const { return bool(identities_); }

AvatarImages::Identity AvatarImages::identity(const QString& uid) const {
    // Off the registry's thread the user counts as unknown, since identities_ is not protected by
    // the mutex.
    if (!identities_ || uid.isEmpty() || QThread::currentThread() != thread()) return {};
    return identities_(uid);
}

qint64 AvatarImages::versionOf(const QString& kind, const QString& id, qint64 version) const {
    // Gives forget() and refresh() the same version that url() puts in the address, so that their
    // attempt keys match those made by image(). Off the registry's thread the caller's version
    // stands.
    if (kind == kUser && identities_ && QThread::currentThread() == thread()) version = identity(id).version;
    return std::max<qint64>(0, version);
}

AvatarImages::Source AvatarImages::source() const {
    QMutexLocker lock(&mutex_);
    // Returns a copy, so that callers run its functions without holding the mutex; one that calls
    // back into this class then cannot deadlock.
    return source_;
}

QString AvatarImages::addressOf(const QString& kind, const QString& id, qint64 version) {
    const Source source = this->source();
    return source.address ? source.address(kind, id, version) : QString();
}

QString AvatarImages::url(const QString& kind, const QString& id, qint64 version, QString name) {
    if (kind.isEmpty() || id.isEmpty()) return QString();
    AvatarImages& images = instance();
    // One avatar per user: the device's record decides the version, and the name when it has one.
    if (kind == kUser && images.identities_ && QThread::currentThread() == images.thread()) {
        const Identity who = images.identity(id);
        version = who.version;
        if (who.known) name = who.name;
    }
    version = std::max<qint64>(0, version);
    // Concatenated: an encoded id holds "%NN", which arg() would take for its own markers.
    QString out = QStringLiteral("image://") + kProviderId + QLatin1Char('/') + kind + QLatin1Char('/') + encoded(id) +
                  QStringLiteral("?v=") + QString::number(version);
    if (!name.isEmpty()) out += QStringLiteral("&name=") + encoded(name);
    // The revision is there to change the url's text, which makes a view load the picture again;
    // parse() ignores it. After one arrival a url may end in "?v=3&name=Bob&r=1".
    const int rev = images.revision(kind, id);
    if (rev > 0) out += QStringLiteral("&r=") + QString::number(rev);
    return out;
}

int AvatarImages::revision(const QString& kind, const QString& id) const {
    QMutexLocker lock(&mutex_);
    return revisions_.value(keyOf(kind, id), 0);
}

void AvatarImages::forget(const QString& kind, const QString& id, qint64 version) {
    version = versionOf(kind, id, version);
    // Worked out before locking, because addressOf() takes the same non-recursive mutex.
    const QString address = addressOf(kind, id, version);
    std::function<void(const QString&)> drop;
    {
        QMutexLocker lock(&mutex_);
        drop = source_.drop;
        attempted_.remove(versionKeyOf(kind, id, version));
        ++revisions_[keyOf(kind, id)];
    }
    // Dropped before the signal, so that a listener asking again at once does not find the old
    // picture, and outside the lock because it is the application's code.
    if (drop && !address.isEmpty()) drop(address);
    emit changed(kind, id);
}

void AvatarImages::refresh(const QString& kind, const QString& id) {
    if (kind.isEmpty() || id.isEmpty()) return;
    const qint64 version = versionOf(kind, id, 0);
    {
        QMutexLocker lock(&mutex_);
        // Marked as attempted so that image() does not queue a second fetch of this version. The
        // final argument of startFetch() then skips the check for a stored picture, which would
        // otherwise end the refresh at once.
        attempted_.insert(versionKeyOf(kind, id, version));
    }
    startFetch(kind, id, version, true);
}

int AvatarImages::fetchCount() const {
    QMutexLocker lock(&mutex_);
    return fetches_;
}

void AvatarImages::clearForTesting() {
    QMutexLocker lock(&mutex_);
    attempted_.clear();
    revisions_.clear();
    fetches_ = 0;
}

QImage AvatarImages::image(const QString& kind, const QString& id, qint64 version, const QString& name, QSize size) {
    if (!size.isValid() || size.isEmpty()) size = QSize(kDefaultSide, kDefaultSide);
    version = std::max<qint64>(0, version);
    const QString key = versionKeyOf(kind, id, version);
    const Source source = this->source();
    const std::function<QImage(const QString&)>& cached = source.cached;
    const QString address = source.address ? source.address(kind, id, version) : QString();
    if (!address.isEmpty() && cached) {
        const QImage picture = cached(address);
        // Scaled to cover the size asked for without cropping, so one side may come out longer:
        // 200x100 asked for at 96x96 gives 192x96.
        if (!picture.isNull())
            return picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    bool start = false;
    {
        QMutexLocker lock(&mutex_);
        // Testing and inserting under one lock lets just one of several simultaneous requests
        // start the fetch. The key stays in the set after a failure, so repaints do not retry it.
        if (!attempted_.contains(key)) {
            attempted_.insert(key);
            start = true;
        }
    }
    // Queued because the source's fetch has to run on the registry's thread, while this method may
    // run on the reader's. The arguments are captured by value, as the caller's references are
    // gone by then.
    if (start)
        QMetaObject::invokeMethod(
            this, [this, kind, id, version] { startFetch(kind, id, version); }, Qt::QueuedConnection);
    return placeholder(kind, id, name, size);
}

void AvatarImages::startFetch(const QString& kind, const QString& id, qint64 version, bool again) {
    const QString address = addressOf(kind, id, version);
    const Source source = this->source();
    if (address.isEmpty()) return;
    // Stored meanwhile: shown on the next ask.
    if (!again && source.cached && !source.cached(address).isNull()) {
        arrived(kind, id);
        return;
    }
    if (!source.fetch) return;
    {
        QMutexLocker lock(&mutex_);
        ++fetches_;
    }
    // The picture passed here is checked for null and then let go. Views get it later through
    // source.cached, so a source must store the picture before it calls back.
    source.fetch(address, [this, kind, id](const QImage& picture) {
        // A failed fetch stays on the initials until the avatar is forgotten.
        if (!picture.isNull()) arrived(kind, id);
    });
}

void AvatarImages::arrived(const QString& kind, const QString& id) {
    {
        // The revision goes up before the signal, so a listener calling url() from its slot gets
        // the new one. The lock must be released first, as url() takes it too.
        QMutexLocker lock(&mutex_);
        ++revisions_[keyOf(kind, id)];
    }
    emit changed(kind, id);
}

QColor AvatarImages::colourOf(const QString& id) {
    // FNV-1a over the UTF-16 units: the same colour for the same id in every run.
    quint32 h = 2166136261u;
    for (const QChar c : id) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    // Just the hue (0 to 359) depends on the id; fixed saturation and lightness keep the
    // backgrounds alike in strength under the white text.
    return QColor(QColor::fromHsl(int(h % 360), 130, 150).rgb());
}

QString AvatarImages::initialOf(const QString& id, const QString& name) {
    const QString from = name.trimmed().isEmpty() ? id.trimmed() : name.trimmed();
    if (from.isEmpty()) return QString();
    // A character outside the basic plane, such as an emoji, takes two UTF-16 units and must not
    // be cut in half.
    const int length = from.at(0).isHighSurrogate() && from.size() > 1 ? 2 : 1;
    return from.left(length).toUpper();
}

QImage AvatarImages::initials(const QString& id, const QString& name, QSize size) {
    if (!size.isValid() || size.isEmpty()) size = QSize(kDefaultSide, kDefaultSide);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(colourOf(id));
    const QString text = initialOf(id, name);
    if (text.isEmpty()) return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    // At 96x96 this gives 43 pixels. The floor of 1 matters for tiny sizes, as QFont does not
    // accept a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::min(size.width(), size.height()) * 0.45)));
    font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return out;
}

QImage AvatarImages::groupMark(const QString& id, const QString& name, QSize size) {
    if (!size.isValid() || size.isEmpty()) size = QSize(kDefaultSide, kDefaultSide);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(std::max(1, int(std::min(size.width(), size.height()) * 0.6)));
    // QFontInfo reports the font actually matched. With a substitute font the ligature would not
    // form and the word "groups" would be drawn as text.
    if (QFontInfo(font).family() != QLatin1String("Material Icons")) return initials(id, name, size);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(colourOf(id));
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::white);
    // The ligature name is shaped into the one glyph.
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("groups"));
    return out;
}

QImage AvatarImages::placeholder(const QString& kind, const QString& id, const QString& name, QSize size) {
    return kind == kGroup ? groupMark(id, name, size) : initials(id, name, size);
}

QImage AvatarImages::shaped(const QImage& picture, int cornerPermille) {
    if (cornerPermille <= 0 || picture.isNull()) return picture;
    const QSizeF side = picture.size();
    // The cap at 500 stops the radius at half the shorter side: for 96x96, 250 gives 24 and 500
    // gives 48, a circle.
    const qreal radius = std::min(side.width(), side.height()) * std::min(cornerPermille, 500) / 1000.0;
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), side), radius, radius);
    p.setClipPath(clip);
    p.drawImage(0, 0, picture);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The provider

bool AvatarImageProvider::parse(const QString& providerId, Request* out) {
    const qsizetype query = providerId.indexOf(QLatin1Char('?'));
    const QString path = query < 0 ? providerId : providerId.left(query);
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // Turns away "user", "/42" and "user/": both the kind and the id are needed.
    if (slash <= 0 || slash == path.size() - 1) return false;
    Request r;
    r.kind = path.left(slash);
    r.id = decoded(path.mid(slash + 1));
    if (r.kind != AvatarImages::kUser && r.kind != AvatarImages::kGroup) return false;
    if (query >= 0) {
        // Split before decoding, so an encoded "&" or "=" stays inside its value. Unknown keys are
        // skipped, a repeated key takes its last value, and a number that does not parse becomes
        // 0.
        for (const QString& pair : providerId.mid(query + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString key = eq < 0 ? pair : pair.left(eq);
            const QString value = eq < 0 ? QString() : decoded(pair.mid(eq + 1));
            if (key == QLatin1String("v")) r.version = std::max<qint64>(0, value.toLongLong());
            else if (key == QLatin1String("name")) r.name = value;
            else if (key == QLatin1String("size")) r.size = std::clamp(value.toInt(), 0, 1024);
            else if (key == QLatin1String("corner")) r.corner = std::clamp(value.toInt(), 0, 500);
        }
    }
    // The result is written on success alone; a null pointer just checks the id.
    if (out) *out = r;
    return true;
}

namespace {

// The provider runs on the image reader's thread: the answer is worked out there at once and
// reported on that thread's next turn, once the reader listens.
class AvatarResponse final : public QQuickImageResponse {
public:
    explicit AvatarResponse(QImage image) : image_(std::move(image)) {
        QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
    }
    QQuickTextureFactory* textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(image_);
    }

private:
    QImage image_;
};

}  // namespace

QQuickImageResponse* AvatarImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
    // Stays null for an id that does not parse; a response is still returned and still finishes,
    // so the reader is not left waiting.
    QImage image;
    Request r;
    if (parse(id, &r)) {
        QSize size = requestedSize;
        // The requested size wins, then the url's "size". With neither, the invalid size makes
        // image() use its default side. A request with just one side set counts as none.
        if (!size.isValid() || size.isEmpty()) size = r.size > 0 ? QSize(r.size, r.size) : QSize();
        image = AvatarImages::shaped(AvatarImages::instance().image(r.kind, r.id, r.version, r.name, size), r.corner);
    }
    return new AvatarResponse(std::move(image));
}

}  // namespace ui
