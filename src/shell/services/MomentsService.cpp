/*
 * Runs the friend circle over the signed-in account: requests send a parameter map through the
 * REST client and turn the reply into posts, comments or addresses for the caller's callback. A
 * confirmed change is written into the shared post first, then announced to the observers, and
 * done runs last. The observer list and the set of praises in flight sit behind shared pointers
 * that the reply callbacks copy, so a reply can still be applied after the service is gone. A new
 * cover picture is uploaded, posted by changeBackground and kept in UserDefaults, where
 * backgroundPath reads it.
 */
#include "shell/services/MomentsService.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/Subscribers.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "server/IPServer.h"
#include "server/RestEndpoints.h"
#include "server/SharedContext.h"
#include "shell/app/AvatarSource.h"
#include "shell/services/AccountBound.h"
#include "storage/FileManager.h"
#include "ui/AvatarImageProvider.h"

#include <QSet>

namespace {

// The UserDefaults key of the cover address: loadBackground and changeBackground write it,
// backgroundPath reads it. Another spelling would lose the addresses already stored on devices.
const QString kBackgroundPath = QStringLiteral("backgroundPath");

// Null when the account has no shared context or the context has no helper; callers test it before
// sending and report failure. A non-null result also proves that the shared context is there,
// which is why releaseList and userPosts dereference it without another test.
RestEndpoints* restOf(Account& a) { return a.sharedContext() ? a.sharedContext()->httpHelper() : nullptr; }

// Gets the elements of a page reply, bare or wrapped. A payload that is neither a list nor a map
// converts to an empty map, so it ends as an empty list, not as an error.
QVariantList listOf(const QVariant& payload) {
    if (payload.typeId() == QMetaType::QVariantList) return payload.toList();
    // Some servers wrap a page in an object.
    const QVariantMap map = payload.toMap();
    // The keys are tried in this order and the first one holding a list wins, even an empty list.
    // For {"total": 12, "rows": [a, b]}, "list" gives an invalid variant, so "rows" is taken and
    // two elements come back.
    for (const char* key : {"list", "rows", "records"})
        if (map.value(QLatin1String(key)).typeId() == QMetaType::QVariantList) return map.value(QLatin1String(key)).toList();
    return {};
}

// The page requests and coverOf call done without testing it, so they need a callable one;
// commentOn and the requests reporting a bool test it in their own code before calling it.
class AccountMomentsService final : public MomentsService, AccountBound {
public:
    explicit AccountMomentsService(std::weak_ptr<Account> account) : AccountBound(std::move(account)) {}

    DisposablePtr observePosts(PostObserver observer) override { return observers_->add(std::move(observer)); }

    void releaseList(int pageIndex, int pageSize, std::function<void(std::optional<QList<PostPtr>>)> done) override {
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done(std::nullopt);
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("pageIndex"), pageIndex},
                                     {QStringLiteral("pageSize"), pageSize}};
            // The address base is read before sending and travels with the callback; without an IP
            // server it is empty. The contacts are captured too but asked only once the reply is
            // in, so posts get the avatar versions of that moment.
            const auto server = a.sharedContext()->ipServer();
            const QString base = server ? server->ALIYUNOSS : QString();
            const auto contacts = a.contactMgr();
            rest->apiFriendlistToServer(params, [done, base, contacts](const std::optional<QVariant>& reply) {
                // Only a missing reply is a failure. A reply without usable posts gives an empty
                // list, so the caller can tell an empty page from an error.
                if (!reply) return done(std::nullopt);
                // postsFromReply uses this lookup before it returns and does not keep it, so
                // capturing contacts by reference is enough.
                done(postsFromReply(*reply, base, [&contacts](const QString& uid) {
                    return contacts ? contacts->avatarVersion(uid) : 0;
                }));
            });
        }, std::nullopt);
    }

    void userPosts(const QString& userUid, int pageIndex, int pageSize,
                   std::function<void(std::optional<QList<PostPtr>>)> done) override {
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done(std::nullopt);
            // Here userUid is the user whose posts are wanted, while releaseList sends the
            // signed-in user's id under the same key. The reply takes the same path in both.
            const QVariantMap params{{QStringLiteral("userUid"), userUid},
                                     {QStringLiteral("pageIndex"), pageIndex},
                                     {QStringLiteral("pageSize"), pageSize}};
            const auto server = a.sharedContext()->ipServer();
            const QString base = server ? server->ALIYUNOSS : QString();
            const auto contacts = a.contactMgr();
            rest->apiSingleUserFriendlistToServer(params, [done, base, contacts](const std::optional<QVariant>& reply) {
                if (!reply) return done(std::nullopt);
                done(postsFromReply(*reply, base, [&contacts](const QString& uid) {
                    return contacts ? contacts->avatarVersion(uid) : 0;
                }));
            });
        }, std::nullopt);
    }

    void albumPictures(int pageIndex, int pageSize, std::function<void(std::optional<QList<AlbumPicture>>)> done) override {
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done(std::nullopt);
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("resourceType"), QStringLiteral("1")},
                                     {QStringLiteral("pageIndex"), pageIndex},
                                     {QStringLiteral("pageSize"), pageSize}};
            rest->apiImgAndVideoToServer(params, [done](const RestOutcome& o) {
                if (!o.ok()) return done(std::nullopt);
                QList<AlbumPicture> out;
                // A bad entry costs only itself: a reply of [map, text, map] gives two pictures,
                // in the reply's order.
                for (const QVariant& element : listOf(o.object)) {
                    if (element.typeId() != QMetaType::QVariantMap) continue;
                    const QVariantMap m = element.toMap();
                    out.append({PostValues::text(m.value(QStringLiteral("resourceUrl"))),
                                PostValues::integer(m.value(QStringLiteral("createTime"))),
                                PostValues::text(m.value(QStringLiteral("resourceType")))});
                }
                done(out);
            });
        }, std::nullopt);
    }

    // Reads the cover through the same REST call that changeBackground uses to set one, here with
    // a null address, and takes the address from the reply. Unlike loadBackground it leaves
    // UserDefaults alone, so asking for a friend's cover cannot replace the user's own stored one.
    void coverOf(const QString& userUid, std::function<void(std::optional<QString>)> done) override {
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done(std::nullopt);
            const QVariantMap params{{QStringLiteral("userUid"), userUid},
                                     {QStringLiteral("backgroundAddress"), QString()}};
            rest->apiChangeBgToServer(params, [done](const RestOutcome& o) {
                if (!o.ok()) return done(std::nullopt);
                done(PostValues::text(o.object.toMap().value(QStringLiteral("backgroundAddress"))));
            });
        }, std::nullopt);
    }

    void commentOn(const QString& dynamicId, qint64 toUserUid, const QString& text,
                   std::function<void(std::optional<PostPresentationComment>)> done) override {
        // trimmed() only decides whether there is something to send; the text goes out as typed,
        // so " hi " keeps its spaces. The void() arm gives both sides of the conditional the type
        // void, so one return also serves an empty done.
        if (dynamicId.isEmpty() || text.trimmed().isEmpty()) return done ? done(std::nullopt) : void();
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done ? done(std::nullopt) : void();
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("commentContent"), text},
                                     {QStringLiteral("dynamicId"), dynamicId},
                                     {QStringLiteral("toUserUId"), QString::number(toUserUid)}};
            rest->apiCommentToServer(params, [done](const std::optional<QVariant>& reply) {
                if (!done) return;
                // A comment can be built only from a map, so any other reply counts as a failure
                // even though the server answered.
                if (!reply || reply->typeId() != QMetaType::QVariantMap) return done(std::nullopt);
                done(PostPresentationComment::initWithCommentDictionary(reply->toMap()));
            });
        }, std::nullopt);
    }

    DisposablePtr observeForwardRequests(std::function<void()> requested) override {
        // No context object is passed, so the disposable has to end the connection: it holds a
        // copy of the handle and disconnects just this observer.
        const QMetaObject::Connection connection = NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("Kesa_VN"), nullptr, [requested](const QVariant&, const QVariantMap&) {
                if (requested) requested();
            });
        return makeDisposable([connection] { QObject::disconnect(connection); });
    }

    // Looks the record up by its address, so two records of the same post count separately. A null
    // post gives false.
    bool praiseInFlight(const PostPtr& post) const override { return post && praising_->contains(post.get()); }

    void praise(const PostPtr& post, std::function<void(bool)> done) override {
        if (!post || praiseInFlight(post)) {
            if (done) done(false);
            return;
        }
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done ? done(false) : void();
            // Marked only once the REST client is known to exist, because the reply callback alone
            // takes the mark away; marked earlier, the post would stay blocked after the return
            // above. It also comes before the send, so even an immediate reply finds it.
            praising_->insert(post.get());
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("dynamicId"), post->identifier}};
            // Capturing post keeps the record alive, so its address in the set cannot be reused by
            // another post while the request runs.
            rest->apiPraiseToServer(params, [post, done, praising = praising_, observers = observers_](const RestOutcome& o) {
                // Unmarked on failure as well as success, and before anyone is told, so an
                // observer or done can praise the post again at once.
                praising->remove(post.get());
                if (o.ok()) {
                    post->applyPraiseReply(o.object.toMap());
                    // Zeroed before the observers run, so they never see the new praise state with
                    // the old height. The comment changes further down keep the same order.
                    post->height = 0;
                    observers->call(post, PostEvent::Changed);
                }
                if (done) done(o.ok());
            });
        }, false);
    }

    void comment(const PostPtr& post, const QString& text, std::function<void(bool)> done) override {
        if (!post || text.trimmed().isEmpty()) {
            if (done) done(false);
            return;
        }
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done ? done(false) : void();
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("commentContent"), text},
                                     {QStringLiteral("dynamicId"), post->identifier},
                                     {QStringLiteral("toUserUId"), QString::number(post->userUid)}};
            rest->apiCommentToServer(params, [post, done, observers = observers_](const std::optional<QVariant>& reply) {
                const bool ok = reply && reply->typeId() == QMetaType::QVariantMap;
                if (ok) {
                    // The new comment is built from the reply, not from the typed text.
                    // commentCount goes up by one instead of following the list's length, since
                    // the list may hold only the pages loaded so far: 10 loaded of 25 become 11 of
                    // 26.
                    QList<PostPresentationComment> list = post->commentList;
                    list.append(PostPresentationComment::initWithCommentDictionary(reply->toMap()));
                    post->commentList = list;
                    post->commentCount += 1;
                    post->height = 0;
                    observers->call(post, PostEvent::Changed);
                }
                if (done) done(ok);
            });
        }, false);
    }

    void moreComments(const PostPtr& post, std::function<void(bool)> done) override {
        if (!post) return done ? done(false) : void();
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done ? done(false) : void();
            // page is the last page loaded, so a post at page 1 asks for "2". It moves on only
            // when a non-empty page arrives, so after a failure or an empty page the next call
            // asks for the same one again. The user's id goes out as a number here, 0 when the
            // login record has none.
            const QVariantMap params{{QStringLiteral("dynamicId"), post->identifier},
                                     {QStringLiteral("pageIndex"), QString::number(post->page + 1)},
                                     {QStringLiteral("pageSize"), QStringLiteral("10")},
                                     {QStringLiteral("userUid"), QVariant::fromValue<qint64>(a.loginUser().userUid.value_or(0))}};
            rest->apiFriendCommentDetailListToServer(params, [post, done, observers = observers_](const RestOutcome& o) {
                if (!o.ok()) return done ? done(false) : void();
                const QVariantList page = listOf(o.object);
                if (!page.isEmpty()) {
                    QList<PostPresentationComment> list = post->commentList;
                    // Elements that are not maps are skipped, yet the page still counts as loaded:
                    // page goes up by one whatever was appended.
                    for (const QVariant& element : page)
                        if (element.typeId() == QMetaType::QVariantMap)
                            list.append(PostPresentationComment::initWithCommentDictionary(element.toMap()));
                    post->commentList = list;
                    post->page += 1;
                    post->height = 0;
                    observers->call(post, PostEvent::Changed);
                }
                if (done) done(true);
            });
        }, false);
    }

    void deletePost(const PostPtr& post, std::function<void(bool)> done) override {
        if (!post) return done ? done(false) : void();
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done ? done(false) : void();
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("dynamicId"), post->identifier}};
            // The record itself stays unchanged; the Removed event is what tells the lists holding
            // it to drop it. The captured post keeps it alive until they have heard.
            rest->apiDelFrendToServer(params, [post, done, observers = observers_](const RestOutcome& o) {
                if (o.ok()) observers->call(post, PostEvent::Removed);
                if (done) done(o.ok());
            });
        }, false);
    }

    void deleteComment(const PostPtr& post, const QString& commentId, std::function<void(bool)> done) override {
        if (!post || commentId.isEmpty()) return done ? done(false) : void();
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done ? done(false) : void();
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("commentId"), commentId}};
            rest->apiDelCommentToServer(params, [post, commentId, done, observers = observers_](const RestOutcome& o) {
                if (!o.ok()) return done ? done(false) : void();
                // The reply names the removed comment; without an id it is the one asked for.
                QString id = PostValues::text(o.object.toMap().value(QStringLiteral("id")));
                if (id.isEmpty()) id = commentId;
                // False when the loaded comments do not hold the id: then count and height stay
                // and no event goes out, but done still hears true because the server accepted the
                // deletion. Otherwise the count falls by one and stops at 0.
                if (post->removeComment(id)) {
                    post->commentCount = std::max(0, post->commentCount - 1);
                    post->height = 0;
                    observers->call(post, PostEvent::Changed);
                }
                if (done) done(true);
            });
        }, false);
    }

    // Gives 0 without an account, and toLongLong() also gives 0 for an id that is not a number, so
    // 0 must not be taken for a user.
    qint64 loginUid() const override {
        return withAccount(qint64(0), [](Account& a) { return a.currentLoginUserId().toLongLong(); });
    }

    QString backgroundPath() const override { return UserDefaults::stringValue(kBackgroundPath); }

    void loadBackground(std::function<void(bool)> done) override {
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) return done ? done(false) : void();
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("backgroundAddress"), QString()}};
            rest->apiChangeBgToServer(params, [done](const RestOutcome& o) {
                const QString address = o.ok() ? PostValues::text(o.object.toMap().value(QStringLiteral("backgroundAddress")))
                                               : QString();
                // Stores only an address that is present and differs from the kept one. With
                // "a.jpg" kept, a reply of "a.jpg" writes nothing and gives done(false), while
                // "b.jpg" replaces it and gives done(true). So false can mean nothing new as well
                // as a failed request.
                const bool store = !address.isEmpty() && address != UserDefaults::stringValue(kBackgroundPath);
                if (store) UserDefaults::setValue(kBackgroundPath, address);
                if (done) done(store);
            });
        }, false);
    }

    // Works in three steps, each fed by the one before: prepare the picture, upload it under the
    // prepared name, then pass the "fileName" of the upload's data to changeBackground. done
    // travels along, so true can come only from the last step.
    void uploadBackground(const QImage& picture, std::function<void(bool)> done) override {
        withAccountOrFail(done, [&](Account& a) {
            const auto fm = a.fileManager();
            const std::optional<QString> name = fm ? fm->preparedImageForUpload(picture, false) : std::nullopt;
            if (!name) {
                IMLOG(QStringLiteral("朋友圈更换背景准备失败，本次上传不能继续！"));
                return done ? done(false) : void();
            }
            // The upload may outlast the service, so its callback holds a weak pointer instead of
            // this. If the service is gone by then, lock() gives null, done hears false and the
            // uploaded picture is not made the cover.
            auto self = weak_;
            fm->processImageUpload(
                name, false, [] {}, nullptr, [done] { if (done) done(false); },
                [self, done](const QVariant& data) {
                    const QString uploaded = PostValues::text(data.toMap().value(QStringLiteral("fileName")));
                    auto service = self.lock();
                    if (!service || uploaded.isEmpty()) return done ? done(false) : void();
                    service->changeBackground(uploaded, done);
                });
        }, false);
    }

    void changeBackground(const QString& address, std::function<void(bool)> done) override {
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = restOf(a);
            if (!rest) {
                IMLOG(QStringLiteral("changeBackground: no REST client"));
                return done ? done(false) : void();
            }
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("backgroundAddress"), address}};
            rest->apiChangeBgToServer(params, [done, address](const RestOutcome& outcome) {
                // Turns true only next to the write to UserDefaults, so done reports exactly
                // whether an address was kept. An empty address is still posted, but nothing is
                // stored for it, whatever the reply holds.
                bool stored = false;
                if (outcome.ok() && !address.isEmpty()) {
                    const QVariant value = outcome.object.toMap().value(QStringLiteral("backgroundAddress"));
                    // A reply without the address keeps the one stored before.
                    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
                        UserDefaults::setValue(kBackgroundPath, value.toString());
                        stored = true;
                    } else {
                        IMLOG(QStringLiteral("changeBackground: the reply carries no \"backgroundAddress\""));
                    }
                }
                if (done) done(stored);
            });
        }, false);
    }

    // Set by overAccount from outside the class, hence public. Left empty, it would make
    // uploadBackground end in done(false) even after a successful upload.
    std::weak_ptr<AccountMomentsService> weak_;

private:
    std::shared_ptr<Subscribers<const PostPtr&, PostEvent>> observers_ =
        std::make_shared<Subscribers<const PostPtr&, PostEvent>>();
    // Posts whose praise request is in flight (by record).
    std::shared_ptr<QSet<const PostPresentationEntity*>> praising_ = std::make_shared<QSet<const PostPresentationEntity*>>();
};

}  // namespace

std::shared_ptr<MomentsService> MomentsService::overAccount(const std::shared_ptr<Account>& account) {
    auto service = std::make_shared<AccountMomentsService>(account);
    // Possible only after make_shared has returned, since the service needs an owner before a weak
    // pointer to it can exist. Being weak, it does not make the service keep itself alive.
    service->weak_ = service;
    return service;
}

QList<PostPtr> MomentsService::postsFromReply(const QVariant& reply, const QString& avatarBase,
                                              const std::function<qint64(const QString&)>& avatarVersion) {
    // Each call makes new records, even for posts fetched before, so two loads of one page share
    // no PostPtr, and a change made in one is not seen in the other.
    QList<PostPtr> posts;
    for (const QVariant& element : listOf(reply)) {
        if (element.typeId() != QMetaType::QVariantMap) continue;
        auto post = std::make_shared<PostPresentationEntity>(PostPresentationEntity::initWithPostDictionary(element.toMap()));
        // The numeric id as text, 42 becoming "42", serves both the version lookup and the
        // address. Without a lookup function the version is 0. The complete address replaces
        // whatever the dictionary put into userAvatarFileName.
        const QString uid = QString::number(post->userUid);
        post->userAvatarFileName =
            shell::avatarAddress(avatarBase, ui::AvatarImages::kUser, uid, avatarVersion ? avatarVersion(uid) : 0);
        posts.append(post);
    }
    return posts;
}
