#pragma once
// The publish service of the moments tests: records what it prepares, holds each upload until the
// test answers it, and records the requests.

#include "moments/publish/MomentPublishService.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

namespace publish_test {

class FakePublisher : public MomentPublishService {
public:
    QList<PublishPicture> prepared;
    QList<std::pair<QString, std::function<void(const std::optional<QString>&)>>> pending;
    QStringList discarded;
    QList<ReleaseRequest> requests;
    std::function<void(bool)> releaseDone;
    int failPrepareAt = -1;

    std::optional<QString> prepare(const PublishPicture& picture) override {
        if (prepared.size() == failPrepareAt) return std::nullopt;
        prepared.append(picture);
        return QStringLiteral("prepared-%1").arg(prepared.size());
    }
    void upload(const QString& name, std::function<void(const std::optional<QString>&)> done) override {
        pending.append({name, std::move(done)});
    }
    void discard(const QString& name) override { discarded.append(name); }
    void addRelease(const ReleaseRequest& request, std::function<void(bool)> done) override {
        requests.append(request);
        releaseDone = std::move(done);
    }
    // Answers the oldest upload.
    void answer(const std::optional<QString>& fileName) {
        ASSERT_FALSE(pending.isEmpty());
        auto [name, done] = pending.takeFirst();
        done(fileName);
    }
};

}  // namespace publish_test
