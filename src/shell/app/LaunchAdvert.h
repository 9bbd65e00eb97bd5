#pragma once
// The launch advert: the entries of "dic.plist" in the documents folder (a JSON object whose
// "arr" lists entries with "urls", image addresses separated by ",", and "duration" in seconds)
// are shown in turn, one per launch; "adpos" holds the next entry's index. The images of an entry
// share its duration; a 1-second timer switches between them. Once a user is signed in, the
// server's list is fetched and kept in the file for the next launches, its images preloaded.

#include "foundation/Timer.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class Account;
class ImageCache;

class LaunchAdvert : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(qint64 secondsLeft READ secondsLeft NOTIFY changed)

public:
    struct Entry {
        QStringList urls;
        qint64 duration = 0;
    };

    explicit LaunchAdvert(std::shared_ptr<TimerFactory> timers = nullptr, QObject* parent = nullptr);
    ~LaunchAdvert() override;

    static QString fileName() { return QStringLiteral("dic.plist"); }
    // The "arr" list of the advert file; empty when the file is missing or malformed.
    static QVariantList readEntries();
    // Picks the entry at "adpos" (the first when the list has shrunk below it) and stores the
    // next position; nothing (and "adpos" unchanged) for an empty list.
    static std::optional<Entry> takeNextEntry(const QVariantList& entries);

    // Asks for the advert list with the body and calls back with the reply's data, only for a
    // successful reply.
    using ListFetch = std::function<void(const QVariantMap& body, std::function<void(const QVariant& data)> onSuccess)>;
    // The signed-in account's server.
    static ListFetch fetchOpenSAdv(const std::shared_ptr<Account>& account);
    // Fetches the user's list: a list is kept in the file (an empty one deletes it) and the
    // images missing from the cache are downloaded into it; anything else leaves the file.
    void getOpenSAdv(const QString& userUid, const ListFetch& fetch);
    // The file's contents for the entries: {"arr": entries, "dic1": "dic1"}.
    static QByteArray launchAdvertFile(const QVariantList& entries);
    // Where preloaded images go and come from: the shared cache and FileDownloadHelper::downloadImage
    // unless set.
    void setImageCache(ImageCache* cache) { imageCache_ = cache; }
    void setImageLoader(std::function<void(const QString& url, std::function<void(const QImage&)> done)> loader) {
        loadImage_ = std::move(loader);
    }

    // Launch step: without "adpos" stores "0" and shows nothing; otherwise shows the next entry.
    void launchAd();
    // Shows one entry: the first image at once, the countdown ticking every second.
    void show(const Entry& entry);
    // One tick of the countdown.
    void changeLabelStr();
    Q_INVOKABLE void skip();

    bool visible() const { return visible_; }
    QString imageUrl() const { return imageUrl_; }
    qint64 secondsLeft() const { return secondsLeft_; }
    int imagePosition() const { return int(imgPosition_); }
    bool timerActive() const { return timer_ && timer_->isActive(); }

signals:
    void changed();

private:
    void nextimg(qint64 remainingSeconds, const QString& url);
    void preloadAdvertImages(const QVariantList& entries);

    std::shared_ptr<TimerFactory> timers_;
    ImageCache* imageCache_ = nullptr;
    std::function<void(const QString& url, std::function<void(const QImage&)> done)> loadImage_;
    std::unique_ptr<Timer> timer_;
    qint64 totalSeconds_ = 0;
    qint64 sumtime_ = 0;
    qint64 showtime_ = 0;
    qint64 addtime_ = 0;
    qint64 imgPosition_ = 0;
    QStringList urls_;
    bool visible_ = false;
    QString imageUrl_;
    qint64 secondsLeft_ = 0;
};
