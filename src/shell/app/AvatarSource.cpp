#include "shell/app/AvatarSource.h"

#include "server/FileDownloadHelper.h"
#include "server/HeadHelper.h"
#include "server/ImageCache.h"
#include "ui/AvatarImageProvider.h"

namespace shell {

QString avatarAddress(const QString& avatarBase, const QString& kind, const QString& id, qint64 version) {
    if (id.isEmpty()) return QString();
    const QString v = version > 0 ? QString::number(version) : QString();
    if (kind == ui::AvatarImages::kUser) return HeadHelper::userAvatarURL(avatarBase, id, v);
    if (kind == ui::AvatarImages::kGroup) {
        const QString url = HeadHelper::groupAvatarURL(avatarBase, id);
        return v.isEmpty() ? url : url + QStringLiteral("?timestamp=") + v;
    }
    return QString();
}

void installAvatarSource(AvatarSourceOptions options) {
    ImageCache* cache = options.cache ? options.cache : &ImageCache::shared();
    auto download = options.download;
    if (!download) download = [](const QString& url, std::function<void(const QImage&)> done) {
        FileDownloadHelper::downloadImage(url, done);
    };
    ui::AvatarImages::Source source;
    source.address = [base = options.avatarBase](const QString& kind, const QString& id, qint64 version) {
        const QString b = base ? base() : QString();
        return b.isEmpty() ? QString() : avatarAddress(b, kind, id, version);
    };
    source.cached = [cache](const QString& url) {
        const QImage memory = cache->imageFromMemory(url);
        return memory.isNull() ? cache->imageFromDisk(url) : memory;
    };
    source.fetch = [cache, download](const QString& url, std::function<void(const QImage&)> done) {
        download(url, [cache, url, done](const QImage& image) {
            if (!image.isNull()) cache->store(image, url);
            if (done) done(image);
        });
    };
    source.drop = [cache](const QString& url) { cache->removeImage(url); };
    ui::AvatarImages::instance().setSource(std::move(source));
}

}  // namespace shell
