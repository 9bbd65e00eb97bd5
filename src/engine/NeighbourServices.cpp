/*
 * Keeps one process-wide set of service callbacks and forwards sound and sticker calls to it. Each
 * forwarder tests its callback first and does nothing when it is unset. install() replaces the
 * whole set, so whoever changes one service must pass the others again.
 */
#include "engine/NeighbourServices.h"

#include <mutex>

namespace {
std::mutex& servicesMutex() {
    static std::mutex m;
    return m;
}
EngineServices& servicesSlot() {
    static EngineServices s;
    return s;
}
}  // namespace

EngineServices& EngineServices::current() {
    return servicesSlot();
}

void EngineServices::install(EngineServices services) {
    std::lock_guard<std::mutex> lock(servicesMutex());
    servicesSlot() = std::move(services);
}

// An empty set leaves each callback unset, which turns the forwarders back into calls without
// effect.
void EngineServices::reset() { install(EngineServices()); }

void ChatSoundPlayer::playMessageSentAlert() {
    if (const auto& f = EngineServices::current().playMessageSentAlert) f();
}

void ChatSoundPlayer::playMessageReceivedSound() {
    if (const auto& f = EngineServices::current().playMessageReceivedSound) f();
}

void EmojiWriteData::writeDataArr(const QVariantList& sets) {
    if (const auto& f = EngineServices::current().writeEmojiSets) f(sets);
}
