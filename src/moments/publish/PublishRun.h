#pragma once
// One press of "发表": the pictures stored and uploaded one after another in grid order, then the
// post sent. A pending upload or request keeps the run alive, so leaving the screen does not stop
// it.
// Also the text rules of the publish screen and the parallel uploader of post assets.

#include "moments/publish/MomentPublishService.h"
#include "storage/PostPresentationEntity.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

namespace moments {

class PublishRun : public std::enable_shared_from_this<PublishRun> {
public:
    enum class Outcome { Published, PreparationFailed, UploadFailed, RequestFailed };
    struct Events {
        std::function<void(bool uploading)> uploading;  // a picture's upload began / ended
        std::function<void(Outcome)> finished;
    };

    static constexpr int kMaxTextLength = 150;

    // Starts a run over the pictures (in grid order) with the text and the confirmed position.
    static std::shared_ptr<PublishRun> start(std::shared_ptr<MomentPublishService> service,
                                             QList<PublishPicture> pictures, QString text, QString position,
                                             Events events);

    // The names uploaded so far, in grid order.
    const QStringList& uploaded() const { return uploaded_; }
    bool running() const { return running_; }

    // The "resources" text: a compact JSON array of {"resourceUrl": name} in reverse upload order;
    // the empty text without names.
    static QString resourcesText(const QStringList& uploadedInOrder);
    // The text cut to 150 characters, unless a composition is pending (never splits a pair).
    static QString cutText(const QString& text, bool composing);
    // The placeholder counts as empty.
    static bool isEmptyText(const QString& text);

private:
    PublishRun() = default;
    void next();
    void submit();
    void finish(Outcome outcome);

    // Held weakly: the service keeps the pending callbacks, which keep the run.
    std::weak_ptr<MomentPublishService> service_;
    QList<PublishPicture> pictures_;
    QString text_;
    QString position_;
    Events events_;
    QStringList uploaded_;
    bool running_ = false;
};

// Uploads the pictures of post assets all at once; the completion receives the records
// {"resourceUrl": name} of the slots that uploaded, in slot order. Each asset's temporary file is
// removed when the uploads end.
class PostResourceManager : public std::enable_shared_from_this<PostResourceManager> {
public:
    using Completed = std::function<void(const QList<QVariantMap>& records)>;
    static std::shared_ptr<PostResourceManager> initWithAssets(QList<PostPresentaionAsset> assets,
                                                               std::shared_ptr<MomentPublishService> imageHelper,
                                                               Completed completed);
    void start();
    int finishCount() const { return finishCount_; }

private:
    PostResourceManager() = default;
    void uploadAsset(const PostPresentaionAsset& asset, int index);
    void markIndex(int index, const std::optional<QString>& fileName);

    QList<PostPresentaionAsset> assets_;
    QList<std::optional<QString>> uploadResults_;
    int finishCount_ = 0;
    Completed completeHandle_;
    std::shared_ptr<MomentPublishService> imageHelper_;
};

}  // namespace moments
