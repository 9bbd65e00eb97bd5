/*
 * Keeps a countdown for each user: refuse sets or clears it, and take spends one per call.
 */
#include "devserver/UploadRefusals.h"

namespace devserver {

UploadRefusals& UploadRefusals::shared() {
    static UploadRefusals refusals;
    return refusals;
}

void UploadRefusals::refuse(const QString& uid, int count) {
    if (count <= 0)
        left_.remove(uid);
    else
        left_.insert(uid, count);
}

bool UploadRefusals::take(const QString& uid) {
    auto it = left_.find(uid);
    if (it == left_.end()) return false;
    // A count of 1 drops to 0 and the entry goes, so left_ holds positive counts only.
    if (--it.value() <= 0) left_.erase(it);
    return true;
}

}  // namespace devserver
