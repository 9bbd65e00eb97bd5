#pragma once
// A chat screen over a fake conversation, headless: the fake clock's timers, a manual keyboard,
// the fake microphone and audio. `screen()` builds it once; `appear()` runs its life as the
// navigation stack would; deliver() answers the history requests.

#include "chat/ChatScreens.h"
#include "chat/screen/ChatViewController.h"
#include "chat/voice/AudioDevices.h"
#include "FakeChatDialogSource.h"
#include "foundation/MLXLanguageManager.h"
#include "storage/Dialog.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace testsupport {

inline const QString kMe = QStringLiteral("10001");
inline const QString kPeer = QStringLiteral("10002");
inline const QString kGid = QStringLiteral("10001_10002");

// Message n of a one-to-one conversation: "m<n>", seq n, from the peer when `incoming`.
inline ChatMessagePtr chatMessage(int n, bool incoming = true, quint64 msgType = 5, quint64 type = 0) {
    auto m = std::make_shared<ChatMessage>();
    m->fp = QStringLiteral("m%1").arg(n);
    m->seq = n;
    m->time = 1700000000000LL + n * 1000LL;
    m->type = type;
    m->msgType = msgType;
    m->gId = type == 0 ? kGid : QStringLiteral("g1");
    m->fid = incoming ? kPeer : kMe;
    m->tid = incoming ? kMe : kPeer;
    m->name = incoming ? QStringLiteral("Ann") : QStringLiteral("Me");
    m->txt = QStringLiteral("text %1").arg(n);
    m->sendStatus = incoming ? 3 : 1;
    return m;
}
inline ChatMessageList conversation(int count, quint64 type = 0) {
    ChatMessageList list;
    for (int i = 1; i <= count; ++i) list.append(chatMessage(i, i % 3 != 0, 5, type));
    return list;
}
inline QStringList fps(const ChatMessageList& list) {
    QStringList out;
    for (const auto& m : list) out.append(m->fp);
    return out;
}
inline QStringList fpRange(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out.append(QStringLiteral("m%1").arg(i));
    return out;
}

// The chat base with its sends recorded (the bottom test is the screen's own).
class RecordingChatScreen : public chat::ChatViewController {
public:
    using ChatViewController::ChatViewController;
    void didPressSendButtonInKeybord(const QString& text, const QString& fp) override {
        sent.append(text + QLatin1Char('|') + fp);
    }
    void sendVoiceRecording(const QString& path, int seconds) override { voices.append({path, seconds}); }
    QStringList sent;
    QList<std::pair<QString, int>> voices;
};

class ChatScreenFixture : public ::testing::Test {
protected:
    ChatScreenFixture() {
        chat::registerQmlTypes();
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    }

    RecordingChatScreen* screen(QSizeF size = QSizeF(375, 667)) {
        if (!screen_) {
            chat::ChatScreenDependencies deps;
            deps.source = source;
            deps.timers = clock;
            deps.keyboard = &keyboard;
            deps.audio = audio;
            deps.microphone = std::make_shared<chat::ManualMicrophonePermission>();
            deps.screenSize = size;
            screen_ = std::make_unique<RecordingChatScreen>(deps);
            screen_->setViewSize(size.width(), size.height());
            QObject::connect(screen_.get(), &chat::ChatViewController::scrollToBottomRequested,
                             [this](bool animated) { scrolls.append(animated ? "bottom:animated" : "bottom"); });
            QObject::connect(screen_.get(), &chat::ChatViewController::scrollToRowRequested,
                             [this](int row, bool atTop, bool) {
                                 scrolls.append(QStringLiteral("row:%1:%2").arg(row).arg(atTop ? "top" : "bottom"));
                             });
        }
        return screen_.get();
    }
    // viewDidLoad, will and did appear; then the first history page.
    RecordingChatScreen* appear(QSizeF size = QSizeF(375, 667)) {
        auto* s = screen(size);
        s->viewDidLoad();
        s->viewWillAppear();
        s->viewDidAppear();
        source->deliver();
        settle();
        return s;
    }
    void settle() { QCoreApplication::processEvents(); }
    // A store page's rows come in once their texts are measured off the main thread.
    bool settleMeasures() {
        return waitUntil([this] { return screen()->listModel()->pendingMeasures() == 0; }, 20000);
    }
    // The view reports its list scrolled up from the bottom, or resting at it.
    void scrollUp() { screen()->listMoved(600, 2000, 300, 0, 0); }
    void restAtBottom() { screen()->listMoved(600, 2000, 1400, 0, 0); }
    QStringList shown() { return fps(screen()->showInUImessages()); }
    QStringList modelRows() {
        QStringList out;
        for (int i = 0; i < screen()->listModel()->rowCount(); ++i) out.append(screen()->listModel()->messageAt(i)->fp);
        return out;
    }

    ScopedDataDir dataDir;
    std::shared_ptr<FakeChatDialogSource> source = std::make_shared<FakeChatDialogSource>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<chat::audio::FakeAudio> audio = std::make_shared<chat::audio::FakeAudio>();
    chat::ManualKeyboardSource keyboard;
    QStringList scrolls;
    std::unique_ptr<RecordingChatScreen> screen_;
};

}  // namespace testsupport
