#pragma once
// Readies the chat screens before the first one is opened, so that it opens nearly as fast as
// later ones: the chat views and their cells are compiled in the engine (the components are kept
// there), a bubble text is measured on the thread pool (where the bubbles' texts are measured: it
// loads the fonts there), then one chat view is made over a few sample texts (it sends and stores
// nothing) and dropped. The making runs through the engine's incubation controller (a window's:
// in the render loop's idle time), so a start after the first frame changes nothing on screen.

#include "foundation/LifeToken.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQmlIncubator;
class QQuickItem;

namespace chat {

class ChatViewController;

class ChatWarmUp : public QObject {
    Q_OBJECT
public:
    // Starts at once; the object belongs to the engine and lives as long as it. With a host (an
    // item of a shown window, such as its content item) the view made ahead is put in it for a
    // frame or two, transparent, under everything and disabled, so that its rows are made, laid
    // out and drawn once too.
    static ChatWarmUp* start(QQmlEngine& engine, QQuickItem* host = nullptr);
    ~ChatWarmUp() override;
    bool isFinished() const { return finished_; }

signals:
    void finished();

private:
    explicit ChatWarmUp(QQmlEngine& engine);
    void compileNext();
    void measureOne();
    void makeOne();
    void showOne();
    void finish();

    QQmlEngine& engine_;
    QList<QUrl> pending_;
    QList<QQmlComponent*> components_;
    QQmlComponent* chatView_ = nullptr;
    std::unique_ptr<QQmlIncubator> incubator_;
    QPointer<ChatViewController> screen_;
    QPointer<QQuickItem> host_;
    int framesWithRows_ = 0;
    bool finished_ = false;
    LifeToken life_;  // last member: it goes first
};

}  // namespace chat
