/*
 * Stands in for the chat screens' collaborators and turns what they are asked to do into text
 * lines that a test can compare. The fakes share one Calls object through a shared_ptr, so the
 * order of calls across different fakes stays visible. Callbacks run inside the call itself,
 * before it returns, except for profile fetches while they are held. A test sets the public fields
 * first to choose the answers, then drives the screen and reads the lines.
 */
#pragma once
// Recording fakes for the chat screens' tests: the conversation source, the engine services, the
// tap opener, the picture picker and the file picker. Every call is written to one list of text
// lines ("sendImage:40x30", "video:<play>|<original>", ...).

#include "chat/screen/ChatDialogSource.h"
#include "chat/talk/ChatFilePicker.h"
#include "chat/talk/ChatMediaOpener.h"
#include "chat/talk/TalkServices.h"
#include "shell/media/MLImagePickerWrapper.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace talktest {

// Shared by the fakes of one test; a fake that got its own instance would drop out of the common
// order.
struct Calls {
    QStringList lines;
    void add(const QString& line) { lines << line; }
    // Keeps call order and returns whole lines. End the prefix with the colon where names overlap:
    // "takeAlbum" also finds "takeAlbumVideo", while "takeAlbum:" does not.
    QStringList startingWith(const QString& prefix) const {
        QStringList out;
        for (const QString& l : lines)
            if (l.startsWith(prefix)) out << l;
        return out;
    }
    void clear() { lines.clear(); }
};

// Holds one conversation: the ids passed in are not used to tell conversations apart, so there is
// a single own read mark and a single loaded list.
class FakeDialogSource : public chat::ChatDialogSource {
public:
    explicit FakeDialogSource(std::shared_ptr<Calls> calls, QString me) : calls_(std::move(calls)), me_(std::move(me)) {}
    ChatMessageList stored;  // oldest first; pages are handed out from the end
    QStringList receipts;    // every read receipt: "gid:reader:told:seq:type"
    int pageSize = 20;

    void loadChatMessageHistory(ListBlock done) override {
        const int have = int(loaded_.size());
        // Pages are counted back from the end of stored. With 50 messages and a page of 20, the
        // calls take indexes 30 to 49, then 10 to 29, then 0 to 9; a fourth adds nothing. Because
        // loaded_ is only counted, not matched, messages given to publish() must be in stored too
        // before another page is asked for.
        const int from = std::max(0, int(stored.size()) - have - pageSize);
        ChatMessageList page = stored.mid(from, int(stored.size()) - have - from);
        loaded_ = page + loaded_;
        // Hands over the whole loaded list, older page included, not just the new page.
        if (done) done(loaded_);
    }
    // Keeps one block; a second registration replaces the first.
    void refreshMessage(ChangesBlock refresh) override { refresh_ = std::move(refresh); }
    QString loginUid() const override { return me_; }
    qint64 peerReadSeq(const QString&) const override { return 0; }
    qint64 ownReadSeq(const QString&) const override { return ownSeq_; }
    // The mark never goes down: raising to 5 and then to 3 leaves 5.
    void raiseOwnReadSeq(const QString&, qint64 seq) override { ownSeq_ = std::max(ownSeq_, seq); }
    void sendDidReadMsg(const QString& gid, const QString& fid, const QString& tid, qint64 seq, quint64 type) override {
        // Written twice on purpose of use: the short line places the receipt among the other
        // calls, the full one in receipts keeps the ids.
        calls_->add(QStringLiteral("receipt:%1").arg(seq));
        receipts << QStringLiteral("%1:%2:%3:%4:%5").arg(gid, fid, tid).arg(seq).arg(type);
    }
    void resetFlagNum(qint64 count) override { calls_->add(QStringLiteral("resetFlagNum:%1").arg(count)); }
    void sendImageFile(const QString& image, qint64, qint64) override { calls_->add(QStringLiteral("sticker:") + image); }
    // Answers at once with null, the "not found" case, and writes no line.
    void findHistoryMessage(const QString&, std::function<void(const ChatMessagePtr&)> done) override {
        if (done) done(nullptr);
    }
    void sendAction(const QString& action) override { calls_->add(QStringLiteral("action:") + action); }

    // Delivers a changed list as the engine would: as the changes from the one loaded.
    void publish(const ChatMessageList& list) {
        // Messages are matched by fp and compared by pointer. Editing a loaded message in place
        // therefore shows no change; to publish an update, pass a new object with the same fp.
        const MessageChanges changes = listChanges<ChatMessagePtr>(
            loaded_, list, [](const ChatMessagePtr& m) { return m ? m->fp : QString(); },
            [](const ChatMessagePtr& a, const ChatMessagePtr& b) { return a == b; });
        // Stored before the block runs, so a history request made from inside it already builds on
        // the new list.
        loaded_ = list;
        if (refresh_) refresh_(changes);
    }

private:
    std::shared_ptr<Calls> calls_;
    QString me_;
    ChatMessageList loaded_;
    ChangesBlock refresh_;
    qint64 ownSeq_ = 0;
};

// The sends go through record() and finish with sendStatus, so one field decides whether they
// succeed or fail.
class FakeTalkServices : public chat::TalkServices {
public:
    explicit FakeTalkServices(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
    int sendStatus = 0;
    bool redPackets = true;
    QString me = QStringLiteral("10001");
    // The profile fetches answer with this (null: failure); held back while `holdProfiles`.
    RosterElementEntityPtr profile;
    bool holdProfiles = false;
    std::vector<std::function<void()>> heldProfiles;
    // Kept for the test to call as the presence source would. The disposable returned on
    // registering has no link to it, so disposing leaves it set.
    std::function<void(const QStringList&)> onlineObserver;
    std::shared_ptr<::RedEnvelopeDelegate> redDelegate;

    void sendPlainText(const QString& text, const QString& fp, SendDone done) override {
        record(QStringLiteral("sendText:%1|%2").arg(text, fp), done);
    }
    void sendImage(const QImage& image, SendDone done) override {
        record(QStringLiteral("sendImage:%1x%2").arg(image.width()).arg(image.height()), done);
    }
    void sendGifImageData(const QByteArray& gif, qint64 w, qint64 h, SendDone done) override {
        record(QStringLiteral("sendGif:%1:%2x%3").arg(gif.size()).arg(w).arg(h), done);
    }
    void sendFile(const QString& path, qint64 length, SendDone done) override {
        record(QStringLiteral("sendFile:%1:%2").arg(path).arg(length), done);
    }
    void sendVideo(const QString& path, const QImage& cover, SendDone done) override {
        record(QStringLiteral("sendVideo:%1:%2").arg(path).arg(cover.width()), done);
    }
    void sendVoice(const QString& path, SendDone done) override { record(QStringLiteral("sendVoice:") + path, done); }
    void sendRedMsg(qint64 id, qint64 type, const QString& text, SendDone done) override {
        record(QStringLiteral("sendRed:%1:%2:%3").arg(id).arg(type).arg(text), done);
    }
    void resend(const ChatMessagePtr& m) override { calls_->add(QStringLiteral("resend:") + (m ? m->fp : QString())); }
    std::shared_ptr<::RedEnvelopeDelegate> redEnvelopeDelegate() override {
        // Holds the Calls list itself rather than the fake, so it can outlive the fake. Its
        // "engineRed:" lines stay distinct from the "sendRed:" lines of sendRedMsg().
        struct Recorder : ::RedEnvelopeDelegate {
            std::shared_ptr<Calls> calls;
            void sendRedEnvelope(qint64 id, qint64 type, const QString& text) override {
                calls->add(QStringLiteral("engineRed:%1:%2:%3").arg(id).arg(type).arg(text));
            }
        };
        auto r = std::make_shared<Recorder>();
        r->calls = calls_;
        redDelegate = r;
        return r;
    }
    void fetchUserInfo(const QString& uid, std::function<void(const RosterElementEntityPtr&)> done) override {
        calls_->add(QStringLiteral("fetchUserInfo:") + uid);
        // Reads profile when it runs, not when the fetch was made, so a test can change the
        // profile while the answer is held. It captures this, so the fake must still exist on
        // release.
        auto answer = [this, done] {
            if (done) done(profile);
        };
        if (holdProfiles)
            heldProfiles.push_back(answer);
        else
            answer();
    }
    void releaseProfiles() {
        // The list is moved out first because an answer may fetch again; with holdProfiles still
        // set, that new fetch waits for the next release instead of growing the list being walked.
        auto held = std::move(heldProfiles);
        heldProfiles.clear();
        for (auto& f : held) f();
    }
    void updateChatName(const QString& name, const QString& gid, int type) override {
        calls_->add(QStringLiteral("updateChatName:%1|%2|%3").arg(name, gid).arg(type));
    }
    void updateBuddyRemark(const QString& remark, const QString& uid) override {
        calls_->add(QStringLiteral("updateBuddyRemark:%1|%2").arg(remark, uid));
    }
    DisposablePtr observeOnlineStatus(std::function<void(const QStringList&)> changed) override {
        onlineObserver = std::move(changed);
        return emptyDisposable();
    }
    void updateContactOnline(bool online, const QString& uid) override {
        calls_->add(QStringLiteral("updateContactOnline:%1|%2").arg(online ? 1 : 0).arg(uid));
    }
    void setCurrentFrontChattingUserUID(const QString& uid) override { calls_->add(QStringLiteral("front:") + uid); }
    void loadUnReadCount() override { calls_->add(QStringLiteral("loadUnReadCount")); }
    bool redPacketsOffered() const override { return redPackets; }
    QString loginUid() const override { return me; }

private:
    // The line is added before the callback, so calls made by the callback come after it in the
    // list.
    void record(const QString& line, const SendDone& done) {
        calls_->add(line);
        if (done) done(sendStatus);
    }
    std::shared_ptr<Calls> calls_;
};

class FakeOpener : public chat::ChatMediaOpener {
public:
    explicit FakeOpener(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
    void showPictures(const ImageBrowseItems& items, int index) override {
        QStringList sources;
        // The big picture's address wins, and the local path is used only when that is empty; a
        // remote u and a local p opened at the second give "pictures:u,p@1".
        for (const ImageBrowseModel& m : items) sources << (m.bigImageUrl.isEmpty() ? m.bigImageLocalPath : m.bigImageUrl);
        calls_->add(QStringLiteral("pictures:%1@%2").arg(sources.join(QLatin1Char(','))).arg(index));
    }
    void playVideo(const QString& play, const QString& original) override {
        calls_->add(QStringLiteral("video:%1|%2").arg(play, original));
    }
    void previewDocument(const QString& path, const QString& name) override {
        calls_->add(QStringLiteral("preview:%1|%2").arg(path, name));
    }
    void openBigFile(const chat::BigFileRequest& r) override {
        calls_->add(QStringLiteral("bigFile:%1|%2|%3|%4|%5|%6")
                        .arg(r.fileName, r.fileDir, r.fileMd5)
                        .arg(r.fileLength)
                        .arg(r.fileUrl)
                        .arg(r.canDownload ? 1 : 0));
    }
    // Needs a message; unlike resend(), null is not handled here.
    void openRedPacket(const ChatMessagePtr& m) override { calls_->add(QStringLiteral("openRed:") + m->fp); }
    void sendRedPacket(const RedEnvelopeRequest& r) override {
        calls_->add(QStringLiteral("sendRedScreen:%1|%2|%3").arg(r.toId).arg(r.redType).arg(r.canEditPrompt ? 1 : 0));
        lastRedRequest = r;
    }
    void showFriendInfo(const RosterElementEntityPtr& user, bool canOpenChat) override {
        calls_->add(QStringLiteral("friendInfo:%1|%2").arg(user ? user->user_uid : QString()).arg(canOpenChat ? 1 : 0));
    }
    void showOwnProfile() override { calls_->add(QStringLiteral("ownProfile")); }
    // Static, so a test can read it without the opener instance; it is shared by all openers and
    // keeps its value until the next sendRedPacket().
    static inline RedEnvelopeRequest lastRedRequest;

private:
    std::shared_ptr<Calls> calls_;
};

// Opens nothing and delivers no media by itself: the test takes delegate() and reports the result.
// The delegate is a plain pointer, not owned, and must outlive its use.
class FakePicker : public MLImagePickerWrapper {
public:
    FakePicker(std::shared_ptr<Calls> calls, MLImagePickerCompleteDelegate* delegate)
        : calls_(std::move(calls)), delegate_(delegate) {}
    void takePhoto() override { calls_->add(QStringLiteral("takePhoto")); }
    void takeVideo() override { calls_->add(QStringLiteral("takeVideo")); }
    void takeAlbum(int maxCount) override { calls_->add(QStringLiteral("takeAlbum:%1").arg(maxCount)); }
    void takeAlbumVideo() override { calls_->add(QStringLiteral("takeAlbumVideo")); }
    // Remembered for allowPickingGif() but not written to the list.
    void setAllowPickingGif(bool allow) override { gif_ = allow; }
    bool allowPickingGif() const override { return gif_; }
    bool enableCrop() const override { return false; }
    MLImagePickerCompleteDelegate* delegate() const { return delegate_; }

private:
    std::shared_ptr<Calls> calls_;
    MLImagePickerCompleteDelegate* delegate_;
    bool gif_ = false;
};

// The path given at construction decides the outcome of each choice: an empty one means the user
// cancelled, and another is passed to picked without checking that the file exists.
class FakeFilePicker : public chat::ChatFilePicker {
public:
    FakeFilePicker(std::shared_ptr<Calls> calls, QString chosen) : calls_(std::move(calls)), chosen_(std::move(chosen)) {}
    void chooseFile(const QStringList& filters, Picked picked, std::function<void()> cancelled) override {
        // Records just the number of filters, not their text.
        calls_->add(QStringLiteral("chooseFile:%1").arg(filters.size()));
        if (chosen_.isEmpty()) {
            if (cancelled) cancelled();
        } else if (picked) {
            picked(chosen_);
        }
    }

private:
    std::shared_ptr<Calls> calls_;
    QString chosen_;
};

}  // namespace talktest
