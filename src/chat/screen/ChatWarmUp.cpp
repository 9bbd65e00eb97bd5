#include "chat/screen/ChatWarmUp.h"

#include "chat/list/ChatLayout.h"
#include "chat/screen/ChatDialogSource.h"
#include "chat/screen/ChatViewController.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QThreadPool>

namespace chat {
namespace {

// A conversation without messages, for the view made ahead.
class EmptySource final : public ChatDialogSource {
public:
    void loadChatMessageHistory(ListBlock) override {}
    void refreshMessage(ChangesBlock) override {}
    QString loginUid() const override { return {}; }
    qint64 peerReadSeq(const QString&) const override { return 0; }
    qint64 ownReadSeq(const QString&) const override { return 0; }
    void raiseOwnReadSeq(const QString&, qint64) override {}
    void sendDidReadMsg(const QString&, const QString&, const QString&, qint64, quint64) override {}
    void resetFlagNum(qint64) override {}
    void sendImageFile(const QString&, qint64, qint64) override {}
    void findHistoryMessage(const QString&, std::function<void(const ChatMessagePtr&)> done) override { done(nullptr); }
    void sendAction(const QString&) override {}
};

const char* const kViews[] = {
    "qrc:/qt/qml/IMClient/Chat/ChatScreenView.qml",
    "qrc:/qt/qml/IMClient/Chat/TalkView.qml",
    "qrc:/qt/qml/IMClient/Chat/GroupTalkView.qml",
};

class Incubator : public QQmlIncubator {
public:
    explicit Incubator(std::function<void(Status)> changed) : QQmlIncubator(Asynchronous), changed_(std::move(changed)) {}

protected:
    void statusChanged(Status status) override { changed_(status); }

private:
    std::function<void(Status)> changed_;
};

}  // namespace

ChatWarmUp* ChatWarmUp::start(QQmlEngine& engine) {
    auto* warmUp = new ChatWarmUp(engine);
    warmUp->compileNext();
    return warmUp;
}

ChatWarmUp::ChatWarmUp(QQmlEngine& engine) : QObject(&engine), engine_(engine) {
    for (const char* view : kViews) pending_.append(QUrl(QString::fromLatin1(view)));
}

ChatWarmUp::~ChatWarmUp() {
    // An unfinished making is dropped with the controller it was given.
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
    QPointer<ChatWarmUp> self(this);
    QThreadPool::globalInstance()->start([self, font] {
        DocumentTextMeasurer().measure(QStringLiteral("Hello 你好，今天怎么样？😀 [微笑]"), font, 240, true);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self) self->makeOne();
        }, Qt::QueuedConnection);
    });
}

void ChatWarmUp::makeOne() {
    if (!chatView_ || !chatView_->isReady()) {
        finish();
        return;
    }
    ChatScreenDependencies deps;
    deps.source = std::make_shared<EmptySource>();
    screen_ = new ChatViewController(deps);
    incubator_ = std::make_unique<Incubator>([this](QQmlIncubator::Status status) {
        if (status == QQmlIncubator::Loading) return;
        // Dropped from the event loop, not from inside the incubator's own call.
        QMetaObject::invokeMethod(this, &ChatWarmUp::finish, Qt::QueuedConnection);
    });
    incubator_->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(screen_.data())}});
    chatView_->create(*incubator_, engine_.rootContext());
}

void ChatWarmUp::finish() {
    if (finished_) return;
    finished_ = true;
    if (incubator_) {
        delete incubator_->object();
        incubator_.reset();
    }
    delete screen_.data();
    emit finished();
}

}  // namespace chat
