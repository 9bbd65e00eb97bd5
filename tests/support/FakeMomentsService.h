/*
 * Holds back completions so that a test decides when a request finishes and with what result. They
 * wait in three queues by result type: yes/no results in pending, post pages in pages, album pages
 * in albumPages. An answer call takes one completion from the front of its queue, so answers
 * follow the order of the requests. coverOf() is the exception and completes at once. Post changes
 * and forward requests reach their observers separately, through notify() and requestForward().
 */
#pragma once
// A recording MomentsService: every call goes into `log` with its arguments and completes when the
// test calls answer() (the oldest pending completion first) or answerPage() for page loads. The
// fake changes no post itself; a test that wants a change applies it and calls notify().

#include "engine/Subscribers.h"
#include "shell/services/MomentsService.h"
#include "support/CallLog.h"

#include <deque>

namespace testsupport {

class FakeMomentsService : public MomentsService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    // Different kinds of request share this queue. After praise() and then deletePost(),
    // answer(false) fails the praise and the following answer(true) completes the deletion.
    std::deque<std::function<void(bool)>> pending;  // completions not answered yet, oldest first
    // Filled by both releaseList() and userPosts(), so answerPage() serves whichever was asked
    // first; the log tells which one that was.
    std::deque<std::function<void(std::optional<QList<PostPtr>>)>> pages;
    qint64 uid = 1001;
    QString background;

    DisposablePtr observePosts(PostObserver observer) override { return observers.add(std::move(observer)); }
    void notify(const PostPtr& post, PostEvent event) { observers.call(post, event); }

    void releaseList(int pageIndex, int pageSize, std::function<void(std::optional<QList<PostPtr>>)> done) override {
        log->record("releaseList", {{"pageIndex", pageIndex}, {"pageSize", pageSize}});
        // An empty done is queued too and uses up one answerPage() call, which keeps the answers
        // in step with the logged requests.
        pages.push_back(std::move(done));
    }
    void answerPage(std::optional<QList<PostPtr>> page) {
        // With nothing waiting the answer is dropped, not saved for a later request, so the
        // request has to come first.
        if (pages.empty()) return;
        // The completion leaves the queue before it runs. It may ask for the next page or trigger
        // another answer, and must not find itself still at the front.
        auto done = std::move(pages.front());
        pages.pop_front();
        if (done) done(std::move(page));
    }
    void userPosts(const QString& userUid, int pageIndex, int pageSize,
                   std::function<void(std::optional<QList<PostPtr>>)> done) override {
        log->record("userPosts", {{"userUid", userUid}, {"pageIndex", pageIndex}, {"pageSize", pageSize}});
        pages.push_back(std::move(done));
    }
    std::deque<std::function<void(std::optional<QList<AlbumPicture>>)>> albumPages;
    void albumPictures(int pageIndex, int pageSize, std::function<void(std::optional<QList<AlbumPicture>>)> done) override {
        log->record("albumPictures", {{"pageIndex", pageIndex}, {"pageSize", pageSize}});
        albumPages.push_back(std::move(done));
    }
    void answerAlbum(std::optional<QList<AlbumPicture>> page) {
        if (albumPages.empty()) return;
        auto done = std::move(albumPages.front());
        albumPages.pop_front();
        if (done) done(std::move(page));
    }
    void coverOf(const QString& userUid, std::function<void(std::optional<QString>)> done) override {
        log->record("coverOf", {{"userUid", userUid}});
        // Runs before coverOf() returns and reports no cover. Nothing is queued, so this call does
        // not shift the order that answer() works through.
        if (done) done(std::nullopt);
    }
    void commentOn(const QString& dynamicId, qint64 toUserUid, const QString& text,
                   std::function<void(std::optional<PostPresentationComment>)> done) override {
        // The log key is spelled toUserUId, unlike the parameter; a test that looks up the record
        // has to use the key's spelling.
        log->record("commentOn", {{"dynamicId", dynamicId}, {"toUserUId", toUserUid}, {"text", text}});
        // Adapts the typed completion to the yes/no queue: true delivers a default-constructed
        // comment, without the text that was sent, and false delivers nothing. The check for an
        // empty done sits inside because the wrapper itself is never empty, so the check in
        // answer() cannot catch it.
        pending.push_back([done](bool ok) {
            if (done) done(ok ? std::optional<PostPresentationComment>(PostPresentationComment{}) : std::nullopt);
        });
    }
    DisposablePtr observeForwardRequests(std::function<void()> requested) override {
        // The wrapper lets an observer register an empty function; calling one directly would
        // throw std::bad_function_call.
        return forwardRequests.add([requested] {
            if (requested) requested();
        });
    }
    // The image browser's "转发".
    void requestForward() { forwardRequests.call(); }
    void praise(const PostPtr& post, std::function<void(bool)> done) override {
        // A null post is logged with an empty identifier, so the request is still recorded and
        // still waits for an answer.
        log->record("praise", {{"post", post ? post->identifier : QString()}});
        pending.push_back(std::move(done));
    }
    // Reports false even while a praise is waiting in pending, so code that guards against a
    // double tap with this method will send both.
    bool praiseInFlight(const PostPtr&) const override { return false; }
    void comment(const PostPtr& post, const QString& text, std::function<void(bool)> done) override {
        log->record("comment", {{"post", post ? post->identifier : QString()}, {"text", text}});
        pending.push_back(std::move(done));
    }
    void moreComments(const PostPtr& post, std::function<void(bool)> done) override {
        log->record("moreComments", {{"post", post ? post->identifier : QString()}});
        pending.push_back(std::move(done));
    }
    void deletePost(const PostPtr& post, std::function<void(bool)> done) override {
        log->record("deletePost", {{"post", post ? post->identifier : QString()}});
        pending.push_back(std::move(done));
    }
    void deleteComment(const PostPtr& post, const QString& commentId, std::function<void(bool)> done) override {
        log->record("deleteComment", {{"post", post ? post->identifier : QString()}, {"comment", commentId}});
        pending.push_back(std::move(done));
    }
    qint64 loginUid() const override { return uid; }
    QString backgroundPath() const override { return background; }
    void loadBackground(std::function<void(bool)> done) override {
        log->record("loadBackground", {});
        pending.push_back(std::move(done));
    }
    void uploadBackground(const QImage& picture, std::function<void(bool)> done) override {
        // The picture is not kept; its width is the one trace a test can check.
        log->record("uploadBackground", {{"width", picture.width()}});
        pending.push_back(std::move(done));
    }
    void changeBackground(const QString& address, std::function<void(bool)> done) override {
        log->record("changeBackground", {{"address", address}});
        pending.push_back(std::move(done));
    }
    // Completes the oldest pending call.
    void answer(bool ok) {
        if (pending.empty()) return;
        // Taken out before it runs for the same reason as in answerPage(): the completion may
        // start another request or lead to another answer().
        auto done = std::move(pending.front());
        pending.pop_front();
        if (done) done(ok);
    }

private:
    Subscribers<const PostPtr&, PostEvent> observers;
    Subscribers<> forwardRequests;
};

}  // namespace testsupport
