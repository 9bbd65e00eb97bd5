/*
 * Drives a post from local pictures to a sent request, and separately uploads the images of post
 * assets. A PublishRun moves itself forward: next() handles one picture, its upload callback calls
 * next() again, submit() sends the gathered names, and finish() reports the outcome.
 * PostResourceManager instead starts its uploads in one loop and counts the answers in markIndex()
 * until each slot has reported. Both work through callbacks that may arrive late, so each depends
 * on being owned by a shared_ptr.
 */
#include "moments/publish/PublishRun.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

namespace moments {

std::shared_ptr<PublishRun> PublishRun::start(std::shared_ptr<MomentPublishService> service, QList<PublishPicture> pictures,
                                              QString text, QString position, Events events) {
    // The constructor is private, which rules out make_shared. A shared_ptr must own the run
    // before next() or submit() calls shared_from_this().
    std::shared_ptr<PublishRun> run(new PublishRun());
    run->service_ = service;
    run->pictures_ = std::move(pictures);
    run->text_ = std::move(text);
    run->position_ = std::move(position);
    run->events_ = std::move(events);
    run->running_ = true;
    // This ends the run before start() returns, so the caller's finished callback can fire while
    // it does not yet hold the run.
    if (!service) {
        run->finish(Outcome::RequestFailed);
        return run;
    }
    if (run->pictures_.isEmpty())
        run->submit();
    else
        run->next();
    return run;
}

void PublishRun::next() {
    // The count of uploaded names doubles as the position of the next picture. With three pictures
    // and one name stored, index is 1; with three names it is 3 and the run goes on to submit().
    const int index = static_cast<int>(uploaded_.size());
    if (index >= pictures_.size()) return submit();
    const auto service = service_.lock();
    if (!service) return finish(Outcome::UploadFailed);
    // Sent before prepare(), so the failure exit below and the upload callback each have to send
    // the matching false. The exits above leave before it and send nothing.
    if (events_.uploading) events_.uploading(true);
    const std::optional<QString> prepared = service->prepare(pictures_[index]);
    if (!prepared) {
        if (events_.uploading) events_.uploading(false);
        return finish(Outcome::PreparationFailed);
    }
    IMLOG(QStringLiteral("要上传的朋友圈图片文件准备成功，文件名=%1").arg(*prepared));
    // The pending upload keeps the run alive.
    service->upload(*prepared, [run = shared_from_this(), prepared = *prepared](const std::optional<QString>& fileName) {
        if (!run->running_) return;
        // The prepared file is given up after success and failure alike, and before next()
        // prepares another one.
        if (const auto s = run->service_.lock()) s->discard(prepared);
        if (run->events_.uploading) run->events_.uploading(false);
        if (!fileName || fileName->isEmpty()) {
            IMLOG(QStringLiteral("发朋友圈  上传图片失败 "));
            return run->finish(Outcome::UploadFailed);
        }
        run->uploaded_.append(*fileName);
        run->next();
    });
}

void PublishRun::submit() {
    ReleaseRequest request;
    // The type follows the pictures chosen: "2" with at least one, "1" for text alone. By this
    // point each chosen picture has a name in uploaded_, because a failed one ends the run
    // earlier.
    request.contentType = pictures_.isEmpty() ? QStringLiteral("1") : QStringLiteral("2");
    request.releaseContent = text_;
    request.resources = resourcesText(uploaded_);
    request.releasePosition = position_;
    IMLOG(QStringLiteral("上传朋友圈 imgUrlArray = %1").arg(request.resources));
    const auto service = service_.lock();
    if (!service) return finish(Outcome::RequestFailed);
    service->addRelease(request, [run = shared_from_this()](bool ok) {
        if (run->running_) run->finish(ok ? Outcome::Published : Outcome::RequestFailed);
    });
}

void PublishRun::finish(Outcome outcome) {
    // Cleared before the callback, so a listener that asks running() from within finished already
    // sees the run as over.
    running_ = false;
    const Events events = std::exchange(events_, {});  // whatever they hold goes with the run's end
    if (events.finished) events.finished(outcome);
}

QString PublishRun::resourcesText(const QStringList& uploadedInOrder) {
    if (uploadedInOrder.isEmpty()) return QString();
    QJsonArray records;
    // Walks backwards: names a, b give [{"resourceUrl":"b"},{"resourceUrl":"a"}].
    for (auto it = uploadedInOrder.crbegin(); it != uploadedInOrder.crend(); ++it)
        records.append(QJsonObject{{QStringLiteral("resourceUrl"), *it}});
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

QString PublishRun::cutText(const QString& text, bool composing) {
    if (composing || text.size() <= kMaxTextLength) return text;
    // Length counts UTF-16 units. If units 149 and 150 (from zero) form one emoji, a plain cut at
    // 150 would keep only its first half, so end drops to 149.
    int end = kMaxTextLength;
    if (text.at(end - 1).isHighSurrogate()) --end;  // never half a character
    return text.left(end);
}

bool PublishRun::isEmptyText(const QString& text) {
    // The text may hold the placeholder as the raw key or in the current language, so both are
    // compared. Spaces alone count as text here.
    static const QString kPlaceholder = QStringLiteral(MLX_KEY("这一刻的想法..."));
    return text.isEmpty() || text == kPlaceholder || text == mlxTr(kPlaceholder);
}

std::shared_ptr<PostResourceManager> PostResourceManager::initWithAssets(QList<PostPresentaionAsset> assets,
                                                                         std::shared_ptr<MomentPublishService> imageHelper,
                                                                         Completed completed) {
    std::shared_ptr<PostResourceManager> m(new PostResourceManager());
    // One empty slot per asset, sized before assets is moved from on the next line.
    m->uploadResults_ = QList<std::optional<QString>>(assets.size());
    m->assets_ = std::move(assets);
    m->imageHelper_ = std::move(imageHelper);
    m->completeHandle_ = std::move(completed);
    return m;
}

// Meant for one call per manager: finishCount_ is not reset, so a second round would count past
// assets_.size() and not complete.
void PostResourceManager::start() {
    if (assets_.isEmpty()) {
        if (completeHandle_) completeHandle_({});
        return;
    }
    for (int i = 0; i < assets_.size(); ++i) uploadAsset(assets_[i], i);
}

void PostResourceManager::uploadAsset(const PostPresentaionAsset& asset, int index) {
    const std::optional<QString> prepared =
        asset.presentationImage().isNull() || !imageHelper_ ? std::nullopt
                                                            : imageHelper_->prepare(PublishPicture{asset.presentationImage(), {}});
    // A slot without an image, helper or prepared file still has to be counted, or the total would
    // not be reached. If this holds for each slot, the completion runs inside start().
    if (!prepared) return markIndex(index, std::nullopt);
    // Held weakly, so an upload does not keep the manager alive. Its owner must hold it until the
    // completion has run.
    std::weak_ptr<PostResourceManager> weak = weak_from_this();
    imageHelper_->upload(*prepared, [weak, index, prepared = *prepared](const std::optional<QString>& fileName) {
        if (const auto m = weak.lock()) {
            m->imageHelper_->discard(prepared);
            m->markIndex(index, fileName && !fileName->isEmpty() ? fileName : std::nullopt);
        }
    });
}

void PostResourceManager::markIndex(int index, const std::optional<QString>& fileName) {
    ++finishCount_;
    IMLOG(QStringLiteral("upload finish index = %1").arg(index));
    if (fileName) uploadResults_[index] = fileName;
    // Answers may come in any order; only the last one goes further. With three assets and slot 1
    // failed, the completion gets the records of slots 0 and 2.
    if (finishCount_ != assets_.size()) return;
    for (const PostPresentaionAsset& asset : assets_)
        if (asset.url().isLocalFile()) QFile::remove(asset.url().toLocalFile());
    QList<QVariantMap> records;
    for (const std::optional<QString>& name : uploadResults_)
        if (name) records.append(QVariantMap{{QStringLiteral("resourceUrl"), *name}});
    if (completeHandle_) completeHandle_(records);
}

}  // namespace moments
