#pragma once
// The friend circle. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.
//
// Posts are shared records (PostPtr): the service changes a post in place when the server confirms
// a praise, a comment or a deletion, and tells every observer (observePosts), so each list that
// holds the post updates its row, whether or not the screen that asked is still there.

#include "foundation/Disposable.h"
#include "storage/PostPresentationEntity.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Account;

class MomentsService {
public:
    virtual ~MomentsService() = default;

    // What happened to a post: changed in place, or deleted.
    enum class PostEvent { Changed, Removed };
    using PostObserver = std::function<void(const PostPtr& post, PostEvent event)>;
    virtual DisposablePtr observePosts(PostObserver observer) = 0;

    // One page of the friend circle ("moment/release/releaseList", pages from 1), posts with their
    // authors' complete avatar addresses; nothing on failure.
    virtual void releaseList(int pageIndex, int pageSize, std::function<void(std::optional<QList<PostPtr>>)> done) = 0;

    // One user's posts ("/moment/release/queryMomentByUserId"), the user's id as text, pages from 1,
    // newest first, with complete avatar addresses as releaseList; nothing on failure.
    virtual void userPosts(const QString& userUid, int pageIndex, int pageSize,
                           std::function<void(std::optional<QList<PostPtr>>)> done) = 0;

    // One picture of the signed-in user's own posts, as the album lists them.
    struct AlbumPicture {
        QString resourceUrl;
        qint64 createTime = 0;  // milliseconds since 1970
        QString resourceType;
    };
    // The pictures of the signed-in user's posts ("moment/release/pictureAndVideos", resource type
    // "1"), newest first; entries that are no dictionary are skipped; nothing on failure.
    virtual void albumPictures(int pageIndex, int pageSize,
                               std::function<void(std::optional<QList<AlbumPicture>>)> done) = 0;

    // The cover address of a user (self or a friend) as the server has it; nothing on failure.
    virtual void coverOf(const QString& userUid, std::function<void(std::optional<QString>)> done) = 0;

    // A comment on a post known only by its id, addressed to toUserUid; the reply's comment, or
    // nothing on failure. A blank text is not sent. No post record changes.
    virtual void commentOn(const QString& dynamicId, qint64 toUserUid, const QString& text,
                           std::function<void(std::optional<PostPresentationComment>)> done) = 0;

    // The full-screen image browser's "转发" ("Kesa_VN"): the screen that opened the picture
    // forwards it.
    virtual DisposablePtr observeForwardRequests(std::function<void()> requested) = 0;

    // Toggles the signed-in user's praise; the reply is applied by the praise rule. While one
    // praise request of the post is in flight, another is not sent (done(false) at once).
    virtual void praise(const PostPtr& post, std::function<void(bool ok)> done) = 0;
    virtual bool praiseInFlight(const PostPtr& post) const = 0;

    // A comment addressed to the post's author. A blank text is not sent (done(false)).
    virtual void comment(const PostPtr& post, const QString& text, std::function<void(bool ok)> done) = 0;
    // The next page of 10 comments (the post's `page` + 1), appended; an empty page changes nothing.
    virtual void moreComments(const PostPtr& post, std::function<void(bool ok)> done) = 0;
    virtual void deletePost(const PostPtr& post, std::function<void(bool ok)> done) = 0;
    // Removes the comment of the reply's id; commentCount falls only when one was removed.
    virtual void deleteComment(const PostPtr& post, const QString& commentId, std::function<void(bool ok)> done) = 0;

    // The signed-in user's id as a number.
    virtual qint64 loginUid() const = 0;
    // The cover's address as last confirmed ("backgroundPath").
    virtual QString backgroundPath() const = 0;
    // Asks the server for the signed-in user's cover and keeps it under "backgroundPath" when the
    // device has none yet; done(stored).
    virtual void loadBackground(std::function<void(bool stored)> done) = 0;
    // Prepares the picture, uploads it and makes it the cover ("backgroundPath" from the reply).
    virtual void uploadBackground(const QImage& picture, std::function<void(bool stored)> done) = 0;

    // Posts the friend-circle background; when the server confirms it, keeps the reply's address
    // under "backgroundPath". `done` hears whether an address was stored.
    virtual void changeBackground(const QString& address, std::function<void(bool stored)> done) = 0;

    static std::shared_ptr<MomentsService> overAccount(const std::shared_ptr<Account>& account);

    // The posts of a page reply (a list, or an object holding one under "list", "rows" or
    // "records"), each author's avatar made a complete address from the avatar base and the
    // author's avatar version.
    static QList<PostPtr> postsFromReply(const QVariant& reply, const QString& avatarBase,
                                         const std::function<qint64(const QString& uid)>& avatarVersion);
};
