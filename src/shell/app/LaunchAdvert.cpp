/*
 * Runs a launch advert as a countdown and refreshes the stored list behind it. At launch, launchAd
 * picks an entry through takeNextEntry and show loads it into the countdown fields; each timer
 * tick then goes through changeLabelStr, which lowers the seconds, changes the picture or hides
 * the advert. Separately, getOpenSAdv replaces the file that readEntries reads and fills the image
 * cache, leaving the advert on screen untouched. The two halves meet through the file and the
 * cache, so a fetched list takes effect when the file is next read.
 */
#include "shell/app/LaunchAdvert.h"

#include "foundation/AppPaths.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "engine/Account.h"
#include "server/FileDownloadHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "server/ImageCache.h"
#include "server/SharedContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>

namespace {
const QString kAdpos = QStringLiteral("adpos");
}

LaunchAdvert::LaunchAdvert(std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QObject(parent), timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()) {}

LaunchAdvert::~LaunchAdvert() = default;

QVariantList LaunchAdvert::readEntries() {
    QFile file(QDir(AppPaths::documentsDir()).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const auto parsed = Json::parse(file.readAll());
    // Valid JSON of another kind, such as a bare array, is turned away here; an object without
    // "arr" passes and gives an empty list below.
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) {
        IMLOG(QStringLiteral("launch advert file is not a JSON object; no advert"));
        return {};
    }
    return parsed->toMap().value(QStringLiteral("arr")).toList();
}

std::optional<LaunchAdvert::Entry> LaunchAdvert::takeNextEntry(const QVariantList& entries) {
    if (entries.isEmpty()) return std::nullopt;
    // The position is kept as text, and text that is no number converts to 0, the first entry.
    qint64 n = UserDefaults::stringValue(kAdpos).toLongLong();
    if (n < 0 || n >= entries.size()) n = 0;
    // The next position is stored before the entry is looked at, so an entry without images still
    // uses up its turn. With three entries, "1" shows the second and stores "2"; "2" shows the
    // third and wraps to "0".
    UserDefaults::setValue(kAdpos, n < entries.size() - 1 ? QString::number(n + 1) : QStringLiteral("0"));
    const QVariantMap map = entries.at(int(n)).toMap();
    Entry entry;
    const QString urls = map.value(QStringLiteral("urls")).toString();
    if (!urls.isEmpty()) entry.urls = urls.split(QLatin1Char(','));
    entry.duration = Json::integerValue<qint64>(map.value(QStringLiteral("duration")));
    return entry;
}

void LaunchAdvert::launchAd() {
    // An unset position marks a launch before any advert turn; storing "0" makes the next launch
    // start with the first entry.
    if (UserDefaults::stringValue(kAdpos).isEmpty()) {
        UserDefaults::setValue(kAdpos, QStringLiteral("0"));
        return;
    }
    if (const auto entry = takeNextEntry(readEntries())) show(*entry);
}

void LaunchAdvert::show(const Entry& entry) {
    urls_ = entry.urls;
    addtime_ = 0;
    imgPosition_ = 0;
    totalSeconds_ = entry.duration;
    sumtime_ = entry.duration;
    // Whole seconds per image, rounded down: 6 seconds over 2 images gives 3, while 2 seconds over
    // 3 images gives 0, which changeLabelStr takes as no switching. The empty check avoids a
    // division by zero.
    showtime_ = urls_.isEmpty() ? 0 : entry.duration / urls_.size();
    imageUrl_ = urls_.value(0);
    secondsLeft_ = sumtime_;
    visible_ = sumtime_ > 0 && !urls_.isEmpty();
    emit changed();
    // The first tick runs by hand instead of a second later, so a 6-second advert reads 5 at once.
    // The timer must exist before that tick, because the tick stops it when the duration is
    // already used up.
    if (!timer_) {
        timer_ = timers_->createTimer([this] { changeLabelStr(); });
        timer_->start(std::chrono::seconds(1), true);
        changeLabelStr();
    }
}

// Counts totalSeconds_ down and switches images where the rest is a multiple of showtime_. For 6
// seconds and 2 images the rest runs 5, 4, 3; at 3 the second image appears, and the tick that
// brings the rest to 0 stops the timer and hides the advert.
void LaunchAdvert::changeLabelStr() {
    const qint64 a = totalSeconds_;
    totalSeconds_ = a - 1;
    secondsLeft_ = qMax<qint64>(0, totalSeconds_);
    emit changed();
    if (a <= 1) {
        if (timer_) timer_->stop();
        visible_ = false;
        emit changed();
        return;
    }
    // The zero test must come first, since the remainder by zero is undefined.
    if (showtime_ == 0 || totalSeconds_ % showtime_ != 0) return;
    if (imgPosition_ + 1 < urls_.size()) {
        // addtime_ sums the shares of the images already shown, so the new image starts with the
        // duration minus that sum: 6 - 3 = 3 in the example above.
        addtime_ += showtime_;
        imgPosition_ += 1;
        nextimg(sumtime_ - addtime_, urls_.at(int(imgPosition_)));
    }
}

void LaunchAdvert::nextimg(qint64 remainingSeconds, const QString& url) {
    imageUrl_ = url;
    secondsLeft_ = remainingSeconds;
    emit changed();
}

void LaunchAdvert::skip() {
    if (timer_) timer_->stop();
    visible_ = false;
    emit changed();
}

// ---------------------------------------------------------------------------------------------
// The list for the next launches

LaunchAdvert::ListFetch LaunchAdvert::fetchOpenSAdv(const std::shared_ptr<Account>& account) {
    // The returned function may outlive the sign-in, so it holds the account weakly and looks it
    // up when called. If the account or its helper is gone, nothing is sent and onSuccess does not
    // run.
    std::weak_ptr<Account> weak = account;
    return [weak](const QVariantMap& body, std::function<void(const QVariant&)> onSuccess) {
        const auto a = weak.lock();
        if (!a || !a->sharedContext() || !a->sharedContext()->httpHelper()) return;
        a->sharedContext()->httpHelper()->apiOpenSAdvToServer(body, [onSuccess](const RestOutcome& outcome) {
            if (outcome.ok() && onSuccess) onSuccess(outcome.object);
        });
    };
}

QByteArray LaunchAdvert::launchAdvertFile(const QVariantList& entries) {
    const QVariantMap file{{"arr", entries}, {"dic1", "dic1"}};
    return QJsonDocument::fromVariant(file).toJson(QJsonDocument::Compact);
}

void LaunchAdvert::getOpenSAdv(const QString& userUid, const ListFetch& fetch) {
    if (!fetch) return;
    // The reply can arrive after this object is destroyed. The file is still updated then, as that
    // needs no member; the preload is skipped.
    QPointer<LaunchAdvert> self(this);
    fetch({{"userUid", userUid}}, [self](const QVariant& data) {
        const QString path = QDir(AppPaths::documentsDir()).filePath(fileName());
        if (data.typeId() != QMetaType::QVariantList) {
            IMLOG(QStringLiteral("launch advert list is not a list; dic.plist kept"));
            return;
        }
        const QVariantList entries = data.toList();
        if (entries.isEmpty()) {
            QFile::remove(path);
            return;
        }
        if (self) self->preloadAdvertImages(entries);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile writes to a temporary file and replaces the old list on commit, so a failed
        // write leaves the previous list readable.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(launchAdvertFile(entries)) < 0 || !file.commit())
            IMLOG(QStringLiteral("launch advert list not written: %1").arg(file.errorString()));
    });
}

void LaunchAdvert::preloadAdvertImages(const QVariantList& entries) {
    ImageCache* cache = imageCache_ ? imageCache_ : &ImageCache::shared();
    for (const QVariant& entry : entries) {
        const QString urls = entry.toMap().value(QStringLiteral("urls")).toString();
        for (const QString& raw : urls.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString url = raw.trimmed();
            if (url.isEmpty()) continue;
            if (!cache->imageFromMemory(url).isNull() || !cache->imageFromDisk(url).isNull()) continue;
            // The download may finish after this function returns, so the address is captured by
            // value; the cache is captured as a pointer and must still exist then. A null image is
            // not stored, so the next fetch tries that address again.
            const auto store = [cache, url](const QImage& image) {
                if (!image.isNull()) cache->store(image, url);
            };
            if (loadImage_) {
                loadImage_(url, store);
            } else {
                FileDownloadHelper::downloadImage(url, store);
            }
        }
    }
}
