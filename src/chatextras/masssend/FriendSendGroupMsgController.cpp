/*
 * Sends one text to a fixed set of friends and groups by one of two routes. The constructor turns
 * the recipients into id lists and a display line, and setText keeps the message within its limit.
 * sendMsgAction222 picks the route: sendMsgAction makes a single server request when there are
 * groups, and sendToFriends makes one engine call per friend otherwise. Both routes hold sending_
 * on until their result is in, which blocks a second press, and both end in finished() on success.
 */
#include "chatextras/masssend/FriendSendGroupMsgController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Queue.h"
#include "shell/navigation/NavigationController.h"
#include "ui/Toast.h"

#include <QPointer>
#include <QTextBoundaryFinder>
#include <atomic>

namespace chatextras {

FriendSendGroupMsgController::~FriendSendGroupMsgController() {
    // Gone while sending: its progress indicator goes with it.
    if (sending_ && hud_) hud_->removeToast();
}

FriendSendGroupMsgController::FriendSendGroupMsgController(Routes::FriendSendGroupMsgArgs args,
                                                           std::shared_ptr<ForwardService> engine,
                                                           std::shared_ptr<MassSendService> server, QObject* parent)
    : BaseViewController(QStringLiteral("FriendSendGroupMsgView"), QStringLiteral("ChatExtras"), parent),
      args_(std::move(args)), engine_(std::move(engine)), server_(std::move(server)) {
    // Null entries go first, since the loops below dereference each record and promptText counts
    // these same lists.
    args_.selectArr.removeAll(nullptr);
    args_.groupselectArr.removeAll(nullptr);
    setTitle(mlxTr(QStringLiteral("群发消息")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        setTitle(mlxTr(QStringLiteral("群发消息")));
        emit languageChanged();
    });
    QStringList friendNames, groupNames;
    for (const RosterElementEntityPtr& f : args_.selectArr) {
        friendNames << f->nickname;
        userUidsmerber_ << f->user_uid;
    }
    for (const GroupEntityPtr& g : args_.groupselectArr) {
        groupNames << g->g_name;
        gidsmerber_ << g->g_id;
    }
    const QString friends = friendNames.join(QLatin1Char(','));
    const QString groups = groupNames.join(QLatin1Char(','));
    // Friends A and B with group G give "[A,B],[G]"; friends alone give "[A,B]". With neither, the
    // text stays empty.
    if (!friendNames.isEmpty() && !groupNames.isEmpty())
        recipientsText_ = QStringLiteral("[%1],[%2]").arg(friends, groups);
    else if (!friendNames.isEmpty() || !groupNames.isEmpty())
        recipientsText_ = QStringLiteral("[%1]").arg(friendNames.isEmpty() ? groups : friends);
}

QString FriendSendGroupMsgController::promptText() const {
    // Only the first "xx" of each text is the number; a translation without one shows none.
    QString friends = mlxTr(QStringLiteral("你将发消息给xx位朋友"));
    // Each half is filled in on its own before joining, so the group count cannot land in the
    // friends' placeholder. Three friends and two groups read "你将发消息给3位朋友 2群组".
    QString groups = mlxTr(QStringLiteral("xx群组"));
    if (const qsizetype at = friends.indexOf(QStringLiteral("xx")); at >= 0)
        friends.replace(at, 2, QString::number(args_.selectArr.size()));
    if (const qsizetype at = groups.indexOf(QStringLiteral("xx")); at >= 0)
        groups.replace(at, 2, QString::number(args_.groupselectArr.size()));
    return friends + QLatin1Char(' ') + groups;
}

// Counts grapheme clusters, not UTF-16 units, so an emoji stored as a surrogate pair counts as 1.
// Empty text has no next boundary and gives 0.
int FriendSendGroupMsgController::characterCount(const QString& text) {
    int count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

// Steps one boundary at a time and remembers the last one reached. With max 200, a text of 201
// characters is cut at the 200th boundary; a shorter one runs out of boundaries first and comes
// back whole.
QString FriendSendGroupMsgController::cutToCharacters(const QString& text, int max) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < max) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

QString FriendSendGroupMsgController::counterText() const {
    return QStringLiteral("%1/%2").arg(characterCount(text_)).arg(kMaxCharacters);
}

// While composing, the text is kept uncut, so the counter may pass the limit until the composition
// ends.
void FriendSendGroupMsgController::setText(const QString& text, bool composing) {
    const QString kept = composing ? text : cutToCharacters(text, kMaxCharacters);
    // Comparing with the incoming text as well matters at the limit. If text_ holds 200 characters
    // and a 201st is typed, the cut result equals text_ but not the input, so textChanged still
    // goes out and the field can return to the kept text.
    if (kept == text_ && kept == text) return;
    text_ = kept;
    emit textChanged();
}

// Acts only on a real change, so the indicator is shown once and removed once per send.
void FriendSendGroupMsgController::setSending(bool on) {
    if (on == sending_) return;
    sending_ = on;
    emit sendingChanged();
    // The indicator goes from the window it was shown on, also once the screen has left it.
    if (on) {
        hud_ = context().toast();
        if (hud_) hud_->showLoadingWithContent();
    } else if (hud_) {
        hud_->removeToast();
        hud_ = nullptr;
    }
}

// One group is enough to send everything through the server, friends included. That route makes
// its own check for empty text.
void FriendSendGroupMsgController::sendMsgAction222() {
    if (sending_) return;
    if (!gidsmerber_.isEmpty()) {
        sendMsgAction();
        return;
    }
    if (text_.trimmed().isEmpty()) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("请输入消息")));
        return;
    }
    sendToFriends();
}

void FriendSendGroupMsgController::sendToFriends() {
    if (args_.selectArr.isEmpty()) return;
    setSending(true);
    // Every friend's report counts once, whichever thread the engine reports on; the last one
    // ends the round. A screen gone meanwhile took its progress indicator with it.
    struct Round {
        int awaited = 0;
        int failed = 0;
    };
    // Shared by the callbacks, because the reports come in after this method has returned. The
    // full number is set before the first send, so an early report cannot end the round. Three
    // friends reporting 0, 2 and 0 bring awaited from 3 to 0 with failed at 1, and
    // finishFriends(1) runs.
    auto round = std::make_shared<Round>();
    round->awaited = static_cast<int>(args_.selectArr.size());
    const auto counted = whileAlive([this, round](int status) {
        if (status != 0) ++round->failed;
        if (--round->awaited == 0) finishFriends(round->failed);
    });
    for (const RosterElementEntityPtr& f : args_.selectArr) {
        // One flag per friend lets only the first report through. A repeated one would lower
        // awaited twice and end the round while another friend is still pending.
        auto reported = std::make_shared<std::atomic<bool>>(false);
        const ForwardService::Sent done = [counted, reported](int status) {
            if (reported->exchange(true)) return;
            // Counting happens on the main queue, so the plain integers in Round need no lock and
            // the screen is touched only there.
            Queue::main()->async([counted, status] { counted(status); });
        };
        // Without an engine each friend still reports a nonzero status, so the round ends as
        // failed and sending_ does not stay on.
        if (engine_)
            engine_->sendPlainText(f->user_uid, QString(), text_, f->gId, 0, done);
        else
            done(2);
    }
}

// The loading indicator is taken down before either result toast appears. After a failure the
// screen stays open with its text.
void FriendSendGroupMsgController::finishFriends(int failed) {
    setSending(false);
    IMLOG(QStringLiteral("mass send to %1 friends, %2 failed").arg(args_.selectArr.size()).arg(failed));
    if (failed == 0) {
        finished();
        return;
    }
    if (Toast* toast = context().toast())
        toast->showToastWarn(mlxTr(QStringLiteral("%1条消息发送失败")).arg(failed));
}

// Reachability is checked before the text, so an empty message without a network gets the network
// warning. With no server object that check is skipped and the attempt ends in done(false).
void FriendSendGroupMsgController::sendMsgAction() {
    Toast* toast = context().toast();
    if (server_ && !server_->networkReachable()) {
        if (toast) toast->showToastWarn(mlxTr(QStringLiteral("无法连接到服务器，请检查您的网络配置.")));
        return;
    }
    const QString trimmed = text_.trimmed();
    if (trimmed.isEmpty()) {
        if (toast) toast->showToastWarn(mlxTr(QStringLiteral("请输入消息")));
        return;
    }
    // Must come before the request: done turns sending_ off again, and without a server it runs
    // within this call.
    setSending(true);
    const auto done = whileAlive([this](bool ok) {
        setSending(false);
        if (ok) {
            finished();
            return;
        }
        if (Toast* t = context().toast()) t->showToastError(mlxTr(QStringLiteral("保存失败，请稍后再试！")));
    });
    if (server_)
        server_->transfer(trimmed, gidsmerber_, userUidsmerber_, done);
    else
        done(false);
}

// The toast is fetched and shown before the pop, while this screen is still in its navigation
// stack.
void FriendSendGroupMsgController::finished() {
    if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("发送完成")));
    if (NavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

}  // namespace chatextras
