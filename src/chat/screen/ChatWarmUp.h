#pragma once
// Readies the chat screens before the first one is opened, so that it opens as fast as later
// ones: the chat views are compiled in the engine (the components are kept there), a bubble text
// is measured on the thread pool (where the bubbles' texts are measured: it loads the fonts
// there), then one chat view is made over an empty conversation, off any window, and dropped. The making runs through
// the engine's incubation controller (a window's: in the render loop's idle time), so a start
// after the first frame changes nothing on screen.

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQmlIncubator;

namespace chat {

class ChatViewController;

class ChatWarmUp : public QObject {
    Q_OBJECT
public:
    // Starts at once; the object belongs to the engine and lives as long as it.
    static ChatWarmUp* start(QQmlEngine& engine);
    ~ChatWarmUp() override;
    bool isFinished() const { return finished_; }

signals:
    void finished();

private:
    explicit ChatWarmUp(QQmlEngine& engine);
    void compileNext();
    void measureOne();
    void makeOne();
    void finish();

    QQmlEngine& engine_;
    QList<QUrl> pending_;
    QList<QQmlComponent*> components_;
    QQmlComponent* chatView_ = nullptr;
    std::unique_ptr<QQmlIncubator> incubator_;
    QPointer<ChatViewController> screen_;
    bool finished_ = false;
};

}  // namespace chat
