#pragma once
// The launch advert: the entries of "dic.plist" in the documents folder (written by the messages
// tab, a JSON object whose "arr" lists entries with "urls", image addresses separated by ",", and
// "duration" in seconds) are shown in turn, one per launch; "adpos" holds the next entry's index.
// The images of an entry share its duration; a 1-second timer switches between them.

#include "foundation/Timer.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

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

    std::shared_ptr<TimerFactory> timers_;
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
