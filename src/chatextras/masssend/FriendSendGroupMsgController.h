#pragma once
// The mass-send composer, "群发消息": whom the message goes to, one text of at most 200 characters
// and "发送". With a group among the recipients the text goes to the server once
// ("/api/msg/transfer"), which delivers it to every chosen group and friend; with friends only it
// is sent to each friend as an ordinary text through the engine. Either way the screen leaves for
// the root of its stack once every message went out; otherwise it says what failed and the button
// works again.

#include "chatextras/forward/ForwardService.h"
#include "chatextras/masssend/MassSendService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"

#include <QPointer>
#include <memory>

class Toast;

namespace chatextras {

class FriendSendGroupMsgController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString promptText READ promptText NOTIFY languageChanged)
    Q_PROPERTY(QString recipientsText READ recipientsText CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY textChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    static constexpr int kMaxCharacters = 200;

    FriendSendGroupMsgController(Routes::FriendSendGroupMsgArgs args, std::shared_ptr<ForwardService> engine,
                                 std::shared_ptr<MassSendService> server, QObject* parent = nullptr);
    ~FriendSendGroupMsgController() override;

    // "你将发消息给N位朋友 M群组".
    QString promptText() const;
    // The friends' nicknames in brackets, then the groups' names in brackets.
    QString recipientsText() const { return recipientsText_; }
    QString text() const { return text_; }
    // "n/200".
    QString counterText() const;
    bool sending() const { return sending_; }
    const QStringList& gidsmerber() const { return gidsmerber_; }
    const QStringList& userUidsmerber() const { return userUidsmerber_; }

    // Every edit of the message; `composing` while an input method composes (the cut waits).
    Q_INVOKABLE void setText(const QString& text, bool composing = false);
    // The send button.
    Q_INVOKABLE void sendMsgAction222();

    // The text cut to at most `max` whole characters (a surrogate pair or a character with its
    // combining marks is never split).
    static QString cutToCharacters(const QString& text, int max);
    static int characterCount(const QString& text);

signals:
    void languageChanged();
    void textChanged();
    void sendingChanged();

private:
    void sendMsgAction();
    void sendToFriends();
    void finishFriends(int failed);
    void setSending(bool on);
    void finished();

    Routes::FriendSendGroupMsgArgs args_;
    std::shared_ptr<ForwardService> engine_;
    std::shared_ptr<MassSendService> server_;
    QStringList gidsmerber_;
    QStringList userUidsmerber_;
    QString recipientsText_;
    QString text_;
    bool sending_ = false;
    QPointer<Toast> hud_;
};

}  // namespace chatextras
