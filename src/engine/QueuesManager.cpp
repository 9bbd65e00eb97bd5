#include "engine/QueuesManager.h"

QueuesManager::QueuesManager()
    : dbQueue_(SerialQueue::create(QStringLiteral("com.im.db.queue"))),
      messageQueue_(SerialQueue::create(QStringLiteral("com.im.message.queue"))),
      offlineMsgQueue_(SerialQueue::create(QStringLiteral("com.im.offlineMessage.queue"))) {}

QueuesManager::~QueuesManager() = default;

void QueuesManager::drain() const {
    // The message and offline queues may hand work to the database queue: drain it last.
    messageQueue_->sync([] {});
    offlineMsgQueue_->sync([] {});
    dbQueue_->sync([] {});
}
