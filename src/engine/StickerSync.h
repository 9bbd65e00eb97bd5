#pragma once
// The sticker synchronisation of one account (its syncEmoji): the sticker file gets the built-in
// set alone at once, then, when "api/emoji/emojiAll" answers, the built-in set followed by the
// user's sets, written off the main thread. Syncs may overlap (a change right after another):
// only the answer to the latest one is written, and the writes run one after another, so the
// file ends with the user's sets as the server last told them. A sync whose owner is gone writes
// nothing more.

#include <QString>
#include <memory>

class QX_HttpRestHelper;

class StickerSync {
public:
    StickerSync();
    ~StickerSync();
    StickerSync(const StickerSync&) = delete;
    StickerSync& operator=(const StickerSync&) = delete;

    // On the main thread. Without a REST client the file keeps the built-in set alone.
    void sync(QX_HttpRestHelper* rest, const QString& uid);

private:
    struct State;
    std::shared_ptr<State> state_;
};
