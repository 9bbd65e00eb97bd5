#pragma once
// The friend circle of the local server: posts with their pictures, praises and comments, and each
// user's cover picture. Every statement binds its values. Who may see, praise, comment or delete
// is decided by the endpoints (MomentEndpoints.cpp) from `visible` and the rows' owners.

#include "devserver/Store.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace devserver {

class MomentStore {
public:
    explicit MomentStore(Store& store) : store_(store) {}
    bool open();

    struct Picture {
        QString md5;
        QString name;
    };
    struct Post {
        qint64 id = 0;
        qint64 uid = 0;
        QString content;
        qint64 time = 0;
        QString position;
        QList<Picture> pictures;
    };
    struct Comment {
        qint64 id = 0;
        qint64 post = 0;
        qint64 uid = 0;
        qint64 toUid = 0;
        QString content;
        qint64 time = 0;
    };

    std::optional<qint64> addPost(const Post& post);
    std::optional<Post> post(qint64 id);
    // The posts of the users, newest first (time, then id), one page of `size` from `offset`.
    QList<Post> postsOf(const QList<qint64>& uids, qint64 offset, qint64 size);
    // The pictures of the user's posts with their posts' times, newest first, one page.
    struct TimedPicture {
        Picture picture;
        qint64 time = 0;
    };
    QList<TimedPicture> picturesOfUser(qint64 uid, qint64 offset, qint64 size);
    // Removes the post with its pictures, praises and comments.
    bool removePost(qint64 id);

    // The user's praise of the post, when there is one: (id, time).
    std::optional<std::pair<qint64, qint64>> praiseOf(qint64 post, qint64 uid);
    std::optional<qint64> addPraise(qint64 post, qint64 uid, qint64 time);
    bool removePraise(qint64 post, qint64 uid);
    // (praise id, user, time), oldest first.
    struct Praise {
        qint64 id = 0;
        qint64 uid = 0;
        qint64 time = 0;
    };
    QList<Praise> praises(qint64 post);

    std::optional<qint64> addComment(const Comment& c);
    std::optional<Comment> comment(qint64 id);
    bool removeComment(qint64 id);
    // Oldest first, one page.
    QList<Comment> comments(qint64 post, qint64 offset, qint64 size);
    qint64 commentCount(qint64 post);

    // The cover as a stored file (its address is made from the server's base when answered).
    std::optional<Picture> cover(qint64 uid);
    bool setCover(qint64 uid, const Picture& picture);

private:
    QList<Picture> picturesOf(qint64 post);
    Store& store_;
};

// Seeds the friend circle of demo1 and demo2 (once): `posts` posts over two years (0 to 9 drawn
// pictures, some with a position or stickers), praises, a post of demo1 with 15 comments and a
// cover for demo1. The demo1 post with pictures nearest the last 31 December is moved to noon of
// that day, so the album has a picture on the year's last day. False on a storage failure.
bool seedDemoMoments(Store& store, const QString& dataDir, int posts);

}  // namespace devserver
