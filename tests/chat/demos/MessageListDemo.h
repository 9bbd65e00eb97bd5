#pragma once
// A sample conversation in the message list, with every kind of row: text with stickers and a
// link, a reply, a picture, a GIF, a video, a voice, a file, red packets opened and not, sending
// and failed messages, notices and date headers. Its pictures are drawn here and served by a
// stand-in loader, so it needs no network. Taps are written to `lastEvent` (and `events`), as a
// chat screen would receive them. Used by the list's view tests and screenshots.

#include "chat/list/ChatLayout.h"
#include "chat/list/MessageListModel.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace chat {

class MessageListDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(chat::MessageListModel* model READ model CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY eventsChanged)
    Q_PROPERTY(QString lastEvent READ lastEvent NOTIFY eventsChanged)

public:
    static inline const QString kMe = QStringLiteral("10001");
    static inline const QString kPeer = QStringLiteral("10002");

    // `today`: the day the sample is seen on (its second half is sent that day).
    explicit MessageListDemo(const QDateTime& today, QObject* parent = nullptr);
    ~MessageListDemo() override;

    MessageListModel* model() const { return model_; }
    QString title() const;
    QString lastEvent() const { return events_.isEmpty() ? QString() : events_.last(); }
    QStringList events() const { return events_; }
    // The rows of the sample by what they show ("peerSticker", "ownReply", "picture", ...).
    int rowOfSample(const QString& name) const;
    // The voice row's item (the voice item's factory; set before making a sample). Without one the
    // sample has no voice row.
    static void setVoiceItemFactory(MessageListModel::MediaItemFactory factory);

    // The pictures the stand-in loader serves.
    static QImage picture();
    static QImage videoCover();
    // Two-frame animated GIF bytes (a small wave).
    static QByteArray animatedGif();

signals:
    void eventsChanged();

private:
    void log(const QString& event);

    MessageListModel* model_;
    ChatTimestampFormatter formatter_;
    QStringList events_;
    QHash<QString, QString> fpBySample_;
    std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace chat
