#pragma once
// What the sticker store's screens ask of the signed-in account: the favourite stickers, the
// offered sticker sets and their stickers, adding and removing a favourite or a set, the sets the
// sticker file holds, and a picture prepared and uploaded as a new favourite. Every change the
// server accepts is followed here by the account's sticker sync (the sticker file of the chat
// input), whether or not a screen is still there. Implemented once over the account (or, for
// tests against the local server, over a REST client and the parts given); screens' tests use the
// recording fake in tests/chatextras. Completions run on the main thread, once per call; after a
// failure the REST client has shown its toast already.

#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Account;
class FileManager;
class QX_HttpRestHelper;

namespace chatextras {

// A favourite sticker: its id on the server and the address of its picture.
struct FavouriteSticker {
    qint64 id = 0;
    QString favoriteUrl;
};
// A sticker set as the store lists it.
struct StickerSetSummary {
    QString id;
    QString emojiSetName;
    QString emojiSetImage;  // the cover's address
};
// A titled section of sets (the new sets, the hot sets).
struct StickerSection {
    QString name;
    QList<StickerSetSummary> sets;
};
// One sticker of a set.
struct SetSticker {
    qint64 id = 0;
    QString image;  // the picture's address
};

class StickerStoreService {
public:
    using Done = std::function<void(bool ok)>;
    template <class T>
    using ListDone = std::function<void(bool ok, const QList<T>& items)>;

    enum class SetKind { New, Hot };

    virtual ~StickerStoreService() = default;

    // The first page of the user's favourites (page 1, 10 a page).
    virtual void favoriteList(ListDone<FavouriteSticker> done) = 0;
    // Removes one of the user's favourites; then syncs.
    virtual void delFavorite(qint64 id, Done done) = 0;
    // Adds a picture address as a favourite; then syncs.
    virtual void addFavorite(const QString& address, Done done) = 0;
    // The new sets and the hot sets, in that order, as the server titles them (first page, 10 a page).
    virtual void sections(ListDone<StickerSection> done) = 0;
    // Every set of a kind.
    virtual void sets(SetKind kind, ListDone<StickerSetSummary> done) = 0;
    // The stickers of a set.
    virtual void setMembers(const QString& setId, ListDone<SetSticker> done) = 0;
    // Adds the set to the user's sets, or removes it when the user has it; `done` gets whether the
    // user has it now. Then syncs.
    virtual void toggleSet(const QString& setId, std::function<void(bool ok, bool added)> done) = 0;
    // Whether the sticker file (as the last sync wrote it) holds the set.
    virtual bool hasSet(const QString& setId) const = 0;

    // The picture as a chat picture ready to upload (1000 wide, JPEG); its file name, nothing when
    // it cannot be written.
    virtual std::optional<QString> preparePicture(const QImage& image) = 0;
    // Uploads the prepared picture as a chat picture (the upload layer refuses an empty file or one
    // over 2 MiB with its own warning), then adds the stored picture as a favourite and syncs.
    // `uploaded` runs when the upload ends; `added` after it only when the upload succeeded.
    virtual void uploadFavourite(const QString& fileName, Done uploaded, Done added) = 0;

    // Over the signed-in account (null without one).
    static std::shared_ptr<StickerStoreService> overAccount(const std::shared_ptr<Account>& account);

    // Over the parts given; a part that gives null fails the calls that need it.
    struct Parts {
        std::function<QX_HttpRestHelper*()> rest;
        std::function<std::shared_ptr<FileManager>()> files;
        QString uid;
        std::function<void()> syncEmoji;
    };
    static std::shared_ptr<StickerStoreService> over(Parts parts);

    // The ids of the user's sets in the sticker file (the built-in set and the favourites left out).
    static QSet<QString> setsInStickerFile();
};

}  // namespace chatextras
