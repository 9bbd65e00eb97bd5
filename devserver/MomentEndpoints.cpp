// The friend circle, acting only as the signed-in user whatever "userUid" says:
//   releaseList        own and friends' posts, newest first, paged; each with its first 10
//                      comments, "commentCount", the praises, the caller's "isHadPraise" and the
//                      pictures' download addresses as "resourceUrl"
//   addOrCancelLike    toggles the caller's praise of a post they may see; answers the praise
//   addComment         a comment on a post they may see (blank refused); answers the comment
//   detailedComment    comments of a post they may see, pages of 10, oldest first
//   delectRelease      by the post's author only
//   delectComment      by the comment's writer or the post's author; answers {"id"}
//   queryMomentByUserId  the posts of "userUid" (the caller or a friend), newest first, paged;
//                      a stranger's are an empty list
//   pictureAndVideos   the pictures of the caller's own posts, newest first, paged
//   changeBackground   a file the caller uploaded (its name, or the address the upload answered)
//                      sets the caller's cover and answers its address; the empty name reads the
//                      cover of "userUid" (self or a friend)
//   addRelease         a post of the caller: at most 150 characters, "resources" a JSON array of at
//                      most nine {"resourceUrl"} naming files the caller uploaded, "contentType"
//                      "2" exactly when there are pictures; answers the new post, its pictures in
//                      grid order (the reverse of the array)
// Anything else is refused and changes nothing.
#include "devserver/Endpoints.h"
#include "devserver/FileStore.h"
#include "devserver/MomentEndpoints.h"
#include "devserver/MomentStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace devserver {

using namespace endpoints;

namespace {

constexpr int kFirstComments = 10;
constexpr int kMaxCommentChars = 1000;
constexpr int kMaxPostChars = 150;
constexpr int kMaxPostPictures = 9;

// The stored name of an upload named by its name or by the address the upload answered (the
// address's last segment).
QString uploadStem(const QString& name) {
    return name.contains(QLatin1Char('/')) ? QUrl::fromPercentEncoding(name.section(QLatin1Char('/'), -1).toUtf8()) : name;
}

struct Moments {
    ServerContext& c;
    MomentStore store;
    SocialStore social;

    bool maySee(qint64 viewer, qint64 author) { return viewer == author || c.store.areFriends(viewer, author); }

    QString nicknameOf(qint64 uid) {
        const auto u = c.store.userById(uid);
        return u ? u->nickname : QString();
    }
    QString avatarOf(qint64 uid) { return social.profileValue(uid, QStringLiteral("userAvatarFileName")); }
    QString addressOf(const MomentStore::Picture& p) {
        return downloadAddress(c.addresses.httpBase, StoredFile{p.md5, p.name, {}, {}, 0});
    }

    QVariantMap praiseObject(qint64 post, qint64 id, qint64 uid, qint64 time) {
        return {{"id", QString::number(id)},        {"userUid", QString::number(uid)}, {"nickname", nicknameOf(uid)},
                {"userAvatarFileName", avatarOf(uid)}, {"releaseId", QString::number(post)}, {"createTime", time}};
    }
    QVariantMap commentObject(const MomentStore::Comment& k) {
        return {{"id", QString::number(k.id)},
                {"userUid", QString::number(k.uid)},
                {"nickname", nicknameOf(k.uid)},
                {"userAvatarFileName", avatarOf(k.uid)},
                {"toUserUId", QString::number(k.toUid)},
                {"releaseId", QString::number(k.post)},
                {"commentContent", k.content},
                {"createTime", k.time}};
    }
    QVariantMap postObject(const MomentStore::Post& p, qint64 viewer) {
        QVariantList resources;
        int k = 0;
        for (const MomentStore::Picture& pic : p.pictures)
            resources.append(QVariantMap{{"id", QStringLiteral("%1-%2").arg(p.id).arg(k++)},
                                         {"resourceUrl", addressOf(pic)},
                                         {"resourceType", 1},
                                         {"userUid", QString::number(p.uid)},
                                         {"releaseId", QString::number(p.id)},
                                         {"createTime", p.time}});
        QVariantList praises;
        bool mine = false;
        for (const MomentStore::Praise& pr : store.praises(p.id)) {
            praises.append(praiseObject(p.id, pr.id, pr.uid, pr.time));
            mine = mine || pr.uid == viewer;
        }
        QVariantList comments;
        for (const MomentStore::Comment& k2 : store.comments(p.id, 0, kFirstComments)) comments.append(commentObject(k2));
        return {{"id", QString::number(p.id)},
                {"userUid", QString::number(p.uid)},
                {"nickname", nicknameOf(p.uid)},
                {"userAvatarFileName", avatarOf(p.uid)},
                {"releaseContent", p.content},
                {"releaseTime", p.time},
                {"releasePosition", p.position.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(p.position)},
                {"contentType", p.pictures.isEmpty() ? 0 : 1},
                {"resourceList", resources},
                {"praiseList", praises},
                {"praiseCount", praises.size()},
                {"isHadPraise", mine},
                {"commentList", comments},
                {"commentCount", store.commentCount(p.id)}};
    }

    // The post of "dynamicId" when the caller may see it.
    std::optional<MomentStore::Post> visiblePost(const RestRequest& r) {
        const auto id = idOf(r.body.value(QStringLiteral("dynamicId")));
        if (!id) return std::nullopt;
        auto p = store.post(*id);
        if (!p || !maySee(*r.uid, p->uid)) return std::nullopt;
        return p;
    }
};

}  // namespace

bool registerMomentEndpoints(RestServer& server) {
    ServerContext& c = server.context();
    auto m = std::make_shared<Moments>(Moments{c, MomentStore(c.store), SocialStore(c.store)});
    if (!m->store.open() || !m->social.open()) return false;

    server.addEndpoint(QStringLiteral("moment/release/releaseList"), Access::SignedIn, [m](const RestRequest& r) {
        const auto index = pagingValue(r, "pageIndex", 1);
        const auto size = pagingValue(r, "pageSize", 20);
        if (!index || !size || *size > 200) return badRequest(QStringLiteral("bad paging"));
        const auto offset = pageOffset(*index, *size);
        if (!offset) return RestReply::ok(QVariantList());
        QList<qint64> uids = m->social.friendsOf(*r.uid);
        uids.append(*r.uid);
        QVariantList list;
        for (const MomentStore::Post& p : m->store.postsOf(uids, *offset, *size)) list.append(m->postObject(p, *r.uid));
        return RestReply::ok(list);
    });

    // The client's address begins with a slash; the server answers it with and without one.
    server.addEndpoint(QStringLiteral("/moment/release/queryMomentByUserId"), Access::SignedIn, [m](const RestRequest& r) {
        const auto index = pagingValue(r, "pageIndex", 1);
        const auto size = pagingValue(r, "pageSize", 20);
        if (!index || !size || *size > 200) return badRequest(QStringLiteral("bad paging"));
        qint64 whose = *r.uid;
        if (r.body.contains(QStringLiteral("userUid"))) {
            const auto asked = idOf(r.body.value(QStringLiteral("userUid")));
            if (!asked) return badRequest(QStringLiteral("bad userUid"));
            whose = *asked;
        }
        const auto offset = pageOffset(*index, *size);
        QVariantList list;
        if (offset && m->maySee(*r.uid, whose))
            for (const MomentStore::Post& p : m->store.postsOf({whose}, *offset, *size)) list.append(m->postObject(p, *r.uid));
        return RestReply::ok(list);
    });

    server.addEndpoint(QStringLiteral("moment/release/pictureAndVideos"), Access::SignedIn, [m](const RestRequest& r) {
        const auto index = pagingValue(r, "pageIndex", 1);
        const auto size = pagingValue(r, "pageSize", 20);
        if (!index || !size || *size > 200) return badRequest(QStringLiteral("bad paging"));
        const auto offset = pageOffset(*index, *size);
        QVariantList list;
        if (offset)
            for (const MomentStore::TimedPicture& t : m->store.picturesOfUser(*r.uid, *offset, *size))
                list.append(QVariantMap{{"resourceUrl", m->addressOf(t.picture)}, {"createTime", t.time}, {"resourceType", "1"}});
        return RestReply::ok(list);
    });

    server.addEndpoint(QStringLiteral("moment/release/addOrCancelLike"), Access::SignedIn, [m](const RestRequest& r) {
        const auto p = m->visiblePost(r);
        if (!p) return notFound(QStringLiteral("no such post"));
        if (const auto had = m->store.praiseOf(p->id, *r.uid)) {
            if (!m->store.removePraise(p->id, *r.uid)) return RestReply::fail(500, QStringLiteral("storage"));
            return RestReply::ok(m->praiseObject(p->id, had->first, *r.uid, had->second));
        }
        const qint64 now = m->c.now();
        const auto id = m->store.addPraise(p->id, *r.uid, now);
        if (!id) return RestReply::fail(500, QStringLiteral("storage"));
        return RestReply::ok(m->praiseObject(p->id, *id, *r.uid, now));
    });

    server.addEndpoint(QStringLiteral("moment/release/addComment"), Access::SignedIn, [m](const RestRequest& r) {
        const auto p = m->visiblePost(r);
        if (!p) return notFound(QStringLiteral("no such post"));
        const QString content = text(r, "commentContent");
        if (content.trimmed().isEmpty()) return badRequest(QStringLiteral("评论内容不能为空"));
        if (content.size() > kMaxCommentChars) return badRequest(QStringLiteral("comment too long"));
        // The comment is addressed to the author, or to another user who may see the post.
        qint64 to = p->uid;
        if (const auto asked = idOf(r.body.value(QStringLiteral("toUserUId"))); asked && m->maySee(*asked, p->uid))
            to = *asked;
        MomentStore::Comment k{0, p->id, *r.uid, to, content, m->c.now()};
        const auto id = m->store.addComment(k);
        if (!id) return RestReply::fail(500, QStringLiteral("storage"));
        k.id = *id;
        return RestReply::ok(m->commentObject(k));
    });

    server.addEndpoint(QStringLiteral("moment/release/detailedComment"), Access::SignedIn, [m](const RestRequest& r) {
        const auto p = m->visiblePost(r);
        if (!p) return notFound(QStringLiteral("no such post"));
        const auto index = pagingValue(r, "pageIndex", 1);
        const auto size = pagingValue(r, "pageSize", 10);
        if (!index || !size || *size > 200) return badRequest(QStringLiteral("bad paging"));
        const auto offset = pageOffset(*index, *size);
        QVariantList list;
        if (offset)
            for (const MomentStore::Comment& k : m->store.comments(p->id, *offset, *size)) list.append(m->commentObject(k));
        return RestReply::ok(list);
    });

    server.addEndpoint(QStringLiteral("moment/release/delectRelease"), Access::SignedIn, [m](const RestRequest& r) {
        const auto id = idOf(r.body.value(QStringLiteral("dynamicId")));
        const auto p = id ? m->store.post(*id) : std::nullopt;
        if (!p) return notFound(QStringLiteral("no such post"));
        if (p->uid != *r.uid) return forbidden(QStringLiteral("not your post"));
        if (!m->store.removePost(p->id)) return RestReply::fail(500, QStringLiteral("storage"));
        return done();
    });

    server.addEndpoint(QStringLiteral("moment/release/delectComment"), Access::SignedIn, [m](const RestRequest& r) {
        const auto id = idOf(r.body.value(QStringLiteral("commentId")));
        const auto k = id ? m->store.comment(*id) : std::nullopt;
        const auto p = k ? m->store.post(k->post) : std::nullopt;
        if (!k || !p) return notFound(QStringLiteral("no such comment"));
        if (k->uid != *r.uid && p->uid != *r.uid) return forbidden(QStringLiteral("not your comment"));
        if (!m->store.removeComment(k->id)) return RestReply::fail(500, QStringLiteral("storage"));
        return RestReply::ok(QVariantMap{{"id", QString::number(k->id)}});
    });

    server.addEndpoint(QStringLiteral("moment/release/changeBackground"), Access::SignedIn, [m](const RestRequest& r) {
        const QString name = text(r, "backgroundAddress");
        if (name.isEmpty()) {
            // Reading a cover: the caller's own or a friend's.
            qint64 whose = *r.uid;
            if (r.body.contains(QStringLiteral("userUid"))) {
                const auto asked = idOf(r.body.value(QStringLiteral("userUid")));
                if (!asked) return badRequest(QStringLiteral("bad userUid"));
                whose = *asked;
            }
            if (!m->maySee(*r.uid, whose)) return forbidden(QStringLiteral("not a friend"));
            const auto cover = m->store.cover(whose);
            return RestReply::ok(QVariantMap{{"backgroundAddress", cover ? m->addressOf(*cover) : QString()}});
        }
        if (r.body.contains(QStringLiteral("userUid")) && text(r, "userUid") != QString::number(*r.uid))
            return forbidden(QStringLiteral("not your background"));
        // The upload's reply names the file by its address: its last segment is the stored name.
        const QString stem = uploadStem(name);
        FileStore files(m->c.store, m->c.dataDir);
        const auto stored = files.byNameOf(stem, QString::number(*r.uid));
        if (!stored) return notFound(QStringLiteral("no such upload"));
        const MomentStore::Picture picture{stored->md5, stored->name};
        if (!m->store.setCover(*r.uid, picture)) return RestReply::fail(500, QStringLiteral("storage"));
        return RestReply::ok(QVariantMap{{"backgroundAddress", m->addressOf(picture)}});
    });

    server.addEndpoint(QStringLiteral("moment/release/addRelease"), Access::SignedIn, [m](const RestRequest& r) {
        const QString content = text(r, "releaseContent");
        if (content.size() > kMaxPostChars) return badRequest(QStringLiteral("the text is longer than 150 characters"));
        QList<MomentStore::Picture> pictures;
        if (const QString resources = text(r, "resources"); !resources.isEmpty()) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(resources.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isArray()) return badRequest(QStringLiteral("bad resources"));
            const QJsonArray array = doc.array();
            if (array.size() > kMaxPostPictures) return badRequest(QStringLiteral("more than nine pictures"));
            FileStore files(m->c.store, m->c.dataDir);
            for (const QJsonValue& element : array) {
                const QJsonValue url = element.toObject().value(QStringLiteral("resourceUrl"));
                if (!element.isObject() || !url.isString() || url.toString().isEmpty())
                    return badRequest(QStringLiteral("bad resources"));
                const auto stored = files.byNameOf(uploadStem(url.toString()), QString::number(*r.uid));
                if (!stored) return badRequest(QStringLiteral("no such upload"));
                pictures.prepend(MomentStore::Picture{stored->md5, stored->name});  // the array lists the last first
            }
        }
        if (text(r, "contentType") != (pictures.isEmpty() ? QStringLiteral("1") : QStringLiteral("2")))
            return badRequest(QStringLiteral("bad contentType"));
        if (pictures.isEmpty() && content.isEmpty()) return badRequest(QStringLiteral("empty post"));
        const MomentStore::Post post{0, *r.uid, content, m->c.now(), text(r, "releasePosition"), pictures};
        const auto id = m->store.addPost(post);
        const auto stored = id ? m->store.post(*id) : std::nullopt;
        if (!stored) return RestReply::fail(500, QStringLiteral("storage"));
        return RestReply::ok(m->postObject(*stored, *r.uid));
    });
    return true;
}

}  // namespace devserver
