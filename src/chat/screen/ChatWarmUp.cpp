#include "chat/screen/ChatWarmUp.h"

#include "chat/list/ChatLayout.h"
#include "chat/screen/ChatDialogSource.h"
#include "chat/screen/ChatViewController.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThreadPool>
#include <QTimer>

namespace chat {
namespace {

// A conversation of a few texts, for the view made ahead; it sends and stores nothing.
class SampleSource final : public ChatDialogSource {
public:
    void loadChatMessageHistory(ListBlock done) override {
        ChatMessageList messages;
        for (int n = 0; n < 6; ++n) {
            auto m = std::make_shared<ChatMessage>();
            const bool mine = n % 2 == 0;
            m->type = 0;
            m->gId = QStringLiteral("warm-up");
            m->fid = mine ? QStringLiteral("1") : QStringLiteral("2");
            m->tid = mine ? QStringLiteral("2") : QStringLiteral("1");
            m->fp = QStringLiteral("warm-up-%1").arg(n);
            m->time = 1'700'000'000'000 + n * 60'000;
            m->seq = n + 1;
            m->sendStatus = mine ? 1 : 3;
            m->msgType = 5;
            m->txt = QStringLiteral("Hello 你好，今天怎么样？ [微笑] %1").arg(n);  // not-ui-text: never shown
            messages.append(m);
        }
        // As the engine answers: later, on the main thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [done, messages] { done(messages); },
                                  Qt::QueuedConnection);
    }
    void refreshMessage(ChangesBlock) override {}
    QString loginUid() const override { return QStringLiteral("1"); }
    qint64 peerReadSeq(const QString&) const override { return 0; }
    qint64 ownReadSeq(const QString&) const override { return 1LL << 40; }
    void raiseOwnReadSeq(const QString&, qint64) override {}
    void sendDidReadMsg(const QString&, const QString&, const QString&, qint64, quint64) override {}
    void resetFlagNum(qint64) override {}
    void sendImageFile(const QString&, qint64, qint64) override {}
    void findHistoryMessage(const QString&, std::function<void(const ChatMessagePtr&)> done) override { done(nullptr); }
    void sendAction(const QString&) override {}
};

// The screens, then the cells and bubbles their rows load by kind (each compiled at its first use).
const char* const kViews[] = {
    "qrc:/qt/qml/IMClient/Chat/ChatScreenView.qml", "qrc:/qt/qml/IMClient/Chat/TalkView.qml",
    "qrc:/qt/qml/IMClient/Chat/GroupTalkView.qml",  "qrc:/qt/qml/IMClient/Chat/MessageCell.qml",
    "qrc:/qt/qml/IMClient/Chat/SystemNoticeCell.qml", "qrc:/qt/qml/IMClient/Chat/PhotoBubble.qml",
    "qrc:/qt/qml/IMClient/Chat/AudioBubble.qml",    "qrc:/qt/qml/IMClient/Chat/VideoBubble.qml",
    "qrc:/qt/qml/IMClient/Chat/FileBubble.qml",     "qrc:/qt/qml/IMClient/Chat/RedPacketBubble.qml",
    "qrc:/qt/qml/IMClient/Chat/MediaPlaceholder.qml",
};

class Incubator : public QQmlIncubator {
public:
    explicit Incubator(std::function<void(Status)> changed) : QQmlIncubator(Asynchronous), changed_(std::move(changed)) {}

protected:
    void statusChanged(Status status) override { changed_(status); }

private:
    std::function<void(Status)> changed_;
};

// The longest the view made ahead stays in the window.
constexpr int kShowLimitMs = 3000;

}  // namespace

ChatWarmUp* ChatWarmUp::start(QQmlEngine& engine, QQuickItem* host) {
    auto* warmUp = new ChatWarmUp(engine);
    warmUp->host_ = host;
    warmUp->compileNext();
    return warmUp;
}

ChatWarmUp::ChatWarmUp(QQmlEngine& engine) : QObject(&engine), engine_(engine) {
    for (const char* view : kViews) pending_.append(QUrl(QString::fromLatin1(view)));
}

ChatWarmUp::~ChatWarmUp() {
    // An unfinished making is dropped with the controller it was given (a made view is ours).
    if (incubator_ && incubator_->isReady()) delete incubator_->object();
    incubator_.reset();
    delete screen_.data();
}

void ChatWarmUp::compileNext() {
    if (pending_.isEmpty()) {
        measureOne();
        return;
    }
    auto* component = new QQmlComponent(&engine_, pending_.takeFirst(), QQmlComponent::Asynchronous, this);
    components_.append(component);
    if (components_.size() == 1) chatView_ = component;
    if (component->isLoading())
        connect(component, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status s) {
            if (s != QQmlComponent::Loading) compileNext();
        });
    else
        QMetaObject::invokeMethod(this, &ChatWarmUp::compileNext, Qt::QueuedConnection);
}

void ChatWarmUp::measureOne() {
    // The bubbles' texts are measured on the thread pool: the first measurement there loads the
    // fonts (Latin, Chinese, emoji) and the sticker pictures for its thread.
    const QFont font = ChatLayoutMetrics::standard(375).messageBubbleFont;
    auto next = life_.whileAlive([this] { makeOne(); });
    QThreadPool::globalInstance()->start([next, font] {
        DocumentTextMeasurer().measure(QStringLiteral("Hello 你好，今天怎么样？😀 [微笑]"), font, 240, true);  // not-ui-text
        QMetaObject::invokeMethod(QCoreApplication::instance(), next, Qt::QueuedConnection);
    });
}

void ChatWarmUp::makeOne() {
    if (!chatView_ || !chatView_->isReady()) {
        finish();
        return;
    }
    ChatScreenDependencies deps;
    deps.source = std::make_shared<SampleSource>();
    screen_ = new ChatViewController(deps);
    incubator_ = std::make_unique<Incubator>([this](QQmlIncubator::Status status) {
        if (status == QQmlIncubator::Loading) return;
        // On from the event loop, not from inside the incubator's own call.
        QMetaObject::invokeMethod(this, &ChatWarmUp::showOne, Qt::QueuedConnection);
    });
    const QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue(screen_.data())}};
    incubator_->setInitialProperties(properties);
    chatView_->create(*incubator_, engine_.rootContext());
}

void ChatWarmUp::showOne() {
    auto* view = incubator_ ? qobject_cast<QQuickItem*>(incubator_->object()) : nullptr;
    if (!view || !host_ || !host_->window()) {
        finish();
        return;
    }
    // In the window, under everything, transparent and deaf to input: its rows are made and laid
    // out as a chat's would be, and nothing of it is seen or touched.
    view->setEnabled(false);
    view->setOpacity(0);
    view->setZ(-1000);
    view->setSize(host_->size());
    view->setParentItem(host_);
    screen_->viewDidLoad();
    screen_->viewWillAppear();
    screen_->viewDidAppear();
    QQuickWindow* window = host_->window();
    // Done after the first frame that holds its rows, or after a while whatever happened.
    connect(window, &QQuickWindow::afterAnimating, this, [this, window] {
        if (finished_ || !screen_ || screen_->listModel()->rowCount() == 0) {
            window->update();
            return;
        }
        if (++framesWithRows_ >= 2) QMetaObject::invokeMethod(this, &ChatWarmUp::finish, Qt::QueuedConnection);
        else window->update();
    });
    QTimer::singleShot(kShowLimitMs, this, &ChatWarmUp::finish);
    window->update();
}

void ChatWarmUp::finish() {
    if (finished_) return;
    finished_ = true;
    if (host_ && host_->window()) disconnect(host_->window(), nullptr, this, nullptr);
    if (incubator_) {
        if (screen_ && qobject_cast<QQuickItem*>(incubator_->object()) &&
            qobject_cast<QQuickItem*>(incubator_->object())->parentItem()) {
            screen_->viewWillDisappear();
            screen_->viewDidDisappear();
        }
        delete incubator_->object();
        incubator_.reset();
    }
    delete screen_.data();
    emit finished();
}

}  // namespace chat
