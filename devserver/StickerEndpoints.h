#pragma once
// Sticker sets and favourite stickers, each request acting as its signed-in user:
//   "api/emoji/emojiAll"                     the caller's sets: the favourites set once there are
//                                            favourites, then the sets the caller added
//   "api/emoji/newProductEmojiQuery"         the new and the hot sets ("name", "data"), a page each
//   "api/emoji/newProductEmojiDetailsQuery"  every new ("type" 0) or hot ("type" 1) set
//   "api/emoji/emojiSetMemberList"           the stickers of a set
//   "api/emoji/addOrDeleteEmojiSet"          adds or removes a set for the caller ("whether")
//   "api/favorite/favoriteList"              the caller's favourites, the newest first, paged
//   "api/favorite/addFavorite"               a picture address, or the name of the caller's upload
//   "api/favorite/delFavorite"               one of the caller's own favourites
// The seeded sets' pictures are drawn when the server starts and served at
// "/stickers/<set>/<file>.png" ("cover.png" for a set's cover).

namespace devserver {

class RestServer;
class Store;

// The favourites and owned-sets tables; false when they cannot be made.
bool openStickerTables(Store& store);
// The demo users' stickers: each owns one set and has a few favourites. Needs the demo users
// (Store::seedDemo); false on a storage failure.
bool seedDemoStickers(Store& store);
// Makes the tables and the pictures; false when the tables cannot be made.
bool registerStickerEndpoints(RestServer& server);

}  // namespace devserver
