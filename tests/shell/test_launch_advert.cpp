// The launch advert's list for the next launches: fetched for the signed-in user, kept in
// "dic.plist" with its images preloaded into the cache; a reply that is not a list keeps the file,
// an empty list deletes it.
#include "foundation/AppPaths.h"
#include "server/ImageCache.h"
#include "shell/app/LaunchAdvert.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(LaunchAdvertList, IsKeptForTheNextStart) {
    testsupport::ScopedDataDir dataDir;
    QTemporaryDir cacheDir;
    ImageCache cache(cacheDir.path());
    LaunchAdvert advert(std::make_shared<testsupport::FakeClock>());
    QStringList imageRequests;
    QHash<QString, std::function<void(const QImage&)>> pendingImages;
    advert.setImageCache(&cache);
    advert.setImageLoader([&](const QString& url, std::function<void(const QImage&)> done) {
        imageRequests << url;
        pendingImages.insert(url, std::move(done));
    });
    QImage cached(2, 2, QImage::Format_ARGB32);
    cached.fill(Qt::blue);
    cache.store(cached, QStringLiteral("http://ad/cached.png"));

    QList<QVariantMap> bodies;
    std::function<void(const QVariant&)> success;
    advert.getOpenSAdv(QStringLiteral("1001"), [&](const QVariantMap& body, std::function<void(const QVariant&)> done) {
        bodies << body;
        success = std::move(done);
    });
    ASSERT_TRUE(success);
    EXPECT_EQ(bodies, QList<QVariantMap>{(QVariantMap{{"userUid", "1001"}})});

    const QVariantList entries{QVariantMap{{"urls", "http://ad/1.png,http://ad/cached.png"}, {"duration", 3}},
                               QVariantMap{{"urls", "http://ad/2.png"}, {"duration", 5}}};
    success(entries);
    EXPECT_EQ(imageRequests, (QStringList{"http://ad/1.png", "http://ad/2.png"}));
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(Qt::green);
    pendingImages.take("http://ad/1.png")(image);
    EXPECT_FALSE(cache.imageFromDisk("http://ad/1.png").isNull());

    const QString path = QDir(AppPaths::documentsDir()).filePath("dic.plist");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QVariantMap stored = QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
    file.close();
    EXPECT_EQ(stored.value("dic1"), QStringLiteral("dic1"));
    EXPECT_EQ(LaunchAdvert::readEntries().size(), 2);
    EXPECT_EQ(LaunchAdvert::readEntries().at(1).toMap().value("urls"), QStringLiteral("http://ad/2.png"));

    // Not a list: the file stays; an empty list deletes it.
    success(QVariantMap());
    EXPECT_TRUE(QFile::exists(path));
    success(QVariantList());
    EXPECT_FALSE(QFile::exists(path));
    success(QVariantList());  // nothing to delete: no harm
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
