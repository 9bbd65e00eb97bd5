/*
 * Writes the sticker file once as a reset and again from the server's answer, using a shared
 * counter to tell whether an answer is still the latest.
 */
#include "engine/StickerSync.h"

#include "engine/NeighbourServices.h"
#include "foundation/Queue.h"
#include "server/QX_HttpRestHelper.h"

#include <atomic>

struct StickerSync::State {
    std::atomic<quint64> latest{0};
    std::shared_ptr<SerialQueue> writer = SerialQueue::create(QStringLiteral("my.concurrent.queue"));
};

StickerSync::StickerSync() : state_(std::make_shared<State>()) {}

StickerSync::~StickerSync() = default;

void StickerSync::sync(QX_HttpRestHelper* rest, const QString& uid) {
    // Raised before the reset below, so an older write still waiting in the queue fails its check.
    // With syncs 1 and 2 started, the answer to 1 finds 2 here and is dropped.
    const quint64 generation = ++state_->latest;
    EmojiWriteData::writeDataArr({});
    if (!rest) return;
    // Weak, so a pending request does not keep the state alive after its owner is destroyed.
    std::weak_ptr<State> weak = state_;
    rest->emojiGroupCheckToServer({{QStringLiteral("userUid"), uid}}, [weak, generation](const RestOutcome& outcome) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || !outcome.ok() || state->latest != generation) return;
        const QVariantList sets = outcome.object.toList();
        std::weak_ptr<State> still = state;
        state->writer->async([still, generation, sets] {
            // A newer sync may have started while this one waited its turn.
            const std::shared_ptr<State> s = still.lock();
            if (s && s->latest == generation) EmojiWriteData::writeDataArr(sets);
        });
    });
}
