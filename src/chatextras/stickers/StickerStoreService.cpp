/*
 * Turns the screens' calls into REST requests and the replies into plain lists. Each request first
 * asks for the REST client, and without one the call fails at once through its completion.
 * Accepted changes to favourites and sets run the sticker sync before the caller is told, and an
 * upload chains into addFavorite, so it ends in the same sync. Built over an account, the service
 * looks its client and files up at each call, while the ids of the user's sets are read from the
 * sticker file on disk.
 */
#include "chatextras/stickers/StickerStoreService.h"

#include "engine/Account.h"
#include "foundation/AppPaths.h"
#include "foundation/PropertyList.h"
#include "server/QX_HttpRestHelper.h"
#include "storage/FileManager.h"

#include <QVariantList>
#include <QVariantMap>

namespace chatextras {
namespace {

// Reply items that are not objects are skipped.
QList<QVariantMap> objectsOf(const QVariant& reply) {
    QList<QVariantMap> out;
    // A reply that holds no list gives no items, so callers see an empty result and not an error.
    for (const QVariant& item : reply.toList())
        if (item.typeId() == QMetaType::QVariantMap) out.append(item.toMap());
    return out;
}

// A whole number sent as a number or as decimal text; 0 for anything else.
qint64 integerOf(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (ok) return n;
    const double d = v.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

QList<StickerSetSummary> summariesOf(const QVariant& reply) {
    QList<StickerSetSummary> out;
    // A missing field becomes an empty string and the set is still listed, so the result has one
    // entry for each object in the reply.
    for (const QVariantMap& m : objectsOf(reply))
        out.append({m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("emojiSetName")).toString(),
                    m.value(QStringLiteral("emojiSetImage")).toString()});
    return out;
}

// Instances must be owned by a shared_ptr, as over() makes them, because uploadFavourite calls
// shared_from_this().
class StoreService final : public StickerStoreService, public std::enable_shared_from_this<StoreService> {
public:
    explicit StoreService(Parts parts) : parts_(std::move(parts)) {}

    void favoriteList(ListDone<FavouriteSticker> done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->apiCollectlistToServer(body({{QStringLiteral("favoriteType"), QStringLiteral("0")},
                                           {QStringLiteral("type"), QStringLiteral("0")},
                                           {QStringLiteral("pageIndex"), 1},
                                           {QStringLiteral("pageSize"), 10}}),
                                     [done](const RestOutcome& o) {
                                         QList<FavouriteSticker> favourites;
                                         for (const QVariantMap& m : objectsOf(o.object))
                                             favourites.append({integerOf(m.value(QStringLiteral("id"))),
                                                                m.value(QStringLiteral("favoriteUrl")).toString()});
                                         // A failed request hands over an empty list, whatever its
                                         // reply held; the other list calls do the same.
                                         if (done) done(o.ok(), o.ok() ? favourites : QList<FavouriteSticker>());
                                     });
    }

    void delFavorite(qint64 id, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->apiDelCollectToServer(body({{QStringLiteral("id"), QString::number(id)}}), syncedOutcome(done));
    }

    void addFavorite(const QString& address, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->apiAddCollectToServer(body({{QStringLiteral("favoriteType"), QStringLiteral("0")},
                                          {QStringLiteral("favoriteUrl"), address}}),
                                    syncedOutcome(done));
    }

    void sections(ListDone<StickerSection> done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->apiMorelistToServer(body({{QStringLiteral("pageIndex"), 1}, {QStringLiteral("pageSize"), 10}}),
                                  [done](const RestOutcome& o) {
                                      QList<StickerSection> sections;
                                      for (const QVariantMap& m : objectsOf(o.object))
                                          sections.append({m.value(QStringLiteral("name")).toString(),
                                                           summariesOf(m.value(QStringLiteral("data")))});
                                      // Sections keep the order of the reply, and one without sets
                                      // is still passed on.
                                      if (done) done(o.ok(), o.ok() ? sections : QList<StickerSection>());
                                  });
    }

    void sets(SetKind kind, ListDone<StickerSetSummary> done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        const QString type = kind == SetKind::Hot ? QStringLiteral("1") : QStringLiteral("0");
        rest->apiMoreAllListToServer(body({{QStringLiteral("type"), type}}), [done](const RestOutcome& o) {
            if (done) done(o.ok(), o.ok() ? summariesOf(o.object) : QList<StickerSetSummary>());
        });
    }

    void setMembers(const QString& setId, ListDone<SetSticker> done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->apiEmojiSetMemberListToServer(body({{QStringLiteral("emojiSetId"), setId}}), [done](const RestOutcome& o) {
            QList<SetSticker> stickers;
            for (const QVariantMap& m : objectsOf(o.object))
                stickers.append({integerOf(m.value(QStringLiteral("id"))), m.value(QStringLiteral("image")).toString()});
            if (done) done(o.ok(), o.ok() ? stickers : QList<SetSticker>());
        });
    }

    void toggleSet(const QString& setId, std::function<void(bool, bool)> done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) {
            if (done) done(false, false);
            return;
        }
        // Copied into the callback, which does not hold the service, so the sync still runs if the
        // service is gone when the reply comes.
        auto sync = parts_.syncEmoji;
        rest->apiAddOrDelEmojiSetToServer(body({{QStringLiteral("emojiSetId"), setId}}), [done, sync](const RestOutcome& o) {
            if (o.ok() && sync) sync();
            // The reply tells the set's new state: a nonzero "whether" means the user now has it,
            // while a zero or missing one reads as removed. After a failure added is false too, so
            // callers must check ok before they trust it.
            const bool added = integerOf(o.object.toMap().value(QStringLiteral("whether"))) != 0;
            if (done) done(o.ok(), o.ok() && added);
        });
    }

    // Reads and parses the file at each call, so the answer follows the last sync, but asking for
    // many sets this way repeats that work; setsInStickerFile() gives all the ids in one read.
    bool hasSet(const QString& setId) const override { return !setId.isEmpty() && setsInStickerFile().contains(setId); }

    std::optional<QString> preparePicture(const QImage& image) override {
        const std::shared_ptr<FileManager> files = this->files();
        // Without files, as after a sign-out, or with a null image there is nothing to prepare,
        // and the caller gets no name.
        if (!files || image.isNull()) return std::nullopt;
        return files->preparedImageForUpload(image, false);
    }

    void uploadFavourite(const QString& fileName, Done uploaded, Done added) override {
        const std::shared_ptr<FileManager> files = this->files();
        if (!files) return fail(uploaded);
        // The favourite is added even when the screen that asked has gone meanwhile.
        std::shared_ptr<StoreService> self = shared_from_this();
        // The upload has two endings. On failure only uploaded(false) runs; on success the
        // callback holds the service through self until addFavorite has been called.
        files->processImageUpload(
            fileName, false, nullptr, nullptr,
            [uploaded] {
                if (uploaded) uploaded(false);
            },
            [self, uploaded, added](const QVariant& data) {
                // The name the server stored the picture under becomes the favourite's address,
                // not the local file name. An upload that ends without such a name counts as
                // failed, and added is then not called.
                const QString stored = data.toMap().value(QStringLiteral("fileName")).toString();
                if (uploaded) uploaded(!stored.isEmpty());
                if (!stored.isEmpty()) self->addFavorite(stored, added);
            });
    }

private:
    // Asked anew for each call, so a client that is no longer available is noticed; a part that
    // was not set counts as null.
    QX_HttpRestHelper* rest() const { return parts_.rest ? parts_.rest() : nullptr; }
    std::shared_ptr<FileManager> files() const { return parts_.files ? parts_.files() : nullptr; }

    // Every request carries the user's id.
    QVariantMap body(QVariantMap fields) const {
        // Works on its own copy of the fields, and insert replaces any "userUid" already among
        // them.
        fields.insert(QStringLiteral("userUid"), parts_.uid);
        return fields;
    }
    // Completions that take a list, or any second argument, land here and get false with an empty
    // value. A plain Done matches the non-template overload below instead, as it takes only the
    // one argument.
    template <class Fn>
    static void fail(const Fn& done) {
        if (done) done(false, {});
    }
    static void fail(const Done& done) {
        if (done) done(false);
    }
    // A change the server accepted is followed by the sticker sync, then the caller hears of it.
    RestEndpoints::SuccessOnly syncedOutcome(Done done) const {
        // The returned callback holds copies and not this, so an accepted change is still followed
        // by its sync when the service has been destroyed meanwhile. The sync is started first,
        // and skipped after a failure.
        auto sync = parts_.syncEmoji;
        return [done, sync](const RestOutcome& o) {
            if (o.ok() && sync) sync();
            if (done) done(o.ok());
        };
    }

    Parts parts_;
};

}  // namespace

std::shared_ptr<StickerStoreService> StickerStoreService::over(Parts parts) {
    return std::make_shared<StoreService>(std::move(parts));
}

std::shared_ptr<StickerStoreService> StickerStoreService::overAccount(const std::shared_ptr<Account>& account) {
    if (!account) return nullptr;
    // Held weakly: after a sign-out every call fails.
    std::weak_ptr<Account> weak = account;
    Parts parts;
    // The user's id is copied once and stays fixed for this service, unlike the client and the
    // files, which are looked up at each call.
    parts.uid = account->currentLoginUserId();
    parts.rest = [weak]() -> QX_HttpRestHelper* {
        const auto a = weak.lock();
        return a && !a->isSignedOut() ? a->restClient() : nullptr;
    };
    parts.files = [weak]() -> std::shared_ptr<FileManager> {
        const auto a = weak.lock();
        return a && !a->isSignedOut() ? a->fileManager() : nullptr;
    };
    parts.syncEmoji = [weak] {
        // A reply that arrives after the sign-out finds no account to sync and does nothing here.
        if (const auto a = weak.lock(); a && !a->isSignedOut()) a->syncEmoji();
    };
    return over(std::move(parts));
}

QSet<QString> StickerStoreService::setsInStickerFile() {
    // The sticker file "emoji.plist": the built-in set, then the user's sets as the sync wrote them.
    const auto root = PropertyList::readFile(AppPaths::documentsDir() + QStringLiteral("/emoji.plist"));
    QSet<QString> ids;
    // A missing or unreadable file, or one whose root is not an array, counts as holding no sets.
    if (!root || root->typeId() != QMetaType::QVariantList) return ids;
    const QVariantList sets = root->toList();
    // The built-in set is left out by its place, the other entries by their id. Entries with the
    // ids "5", "7", "0" and "" in that order give only "7": the first is never looked at, and "0"
    // and the empty id are refused below.
    for (qsizetype i = 1; i < sets.size(); ++i) {
        const QString id = sets.at(i).toMap().value(QStringLiteral("id")).toString().trimmed();
        if (!id.isEmpty() && id != u"0") ids.insert(id);
    }
    return ids;
}

}  // namespace chatextras
