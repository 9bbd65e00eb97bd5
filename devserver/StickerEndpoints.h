#pragma once
// Sticker sets and favourite stickers: "api/emoji/emojiAll" (the caller's favourites set once it
// has any, then the seeded sets) and "api/favorite/addFavorite" (a picture address added to the
// caller's favourites), with the seeded sets' pictures drawn when the server starts and served at
// "/stickers/<set>/<file>.png".

namespace devserver {

class RestServer;

// Makes the favourites table and the pictures; false when the table cannot be made.
bool registerStickerEndpoints(RestServer& server);

}  // namespace devserver
