// The picture provider's responses while their download is under way: each finishes exactly once,
// with the picture when the download ends, or at once when the view cancels it (the engine deletes
// a response only after it has finished), and a download that ends after the cancel tells nothing.
#include "support/Wait.h"
#include "ui/PictureImageProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

using ui::PictureImageProvider;
using ui::PictureImages;

// The test swaps the shared PictureImages source for one that records each download's callback
// instead of fetching, so the test itself decides when a download ends. It requests two pictures,
// cancels one, then runs both callbacks and compares finish counts and textures.
TEST(PictureProvider, AResponseFinishesOnceWhenItsDownloadEndsOrAtOnceWhenCancelled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QHash<QString, std::function<void(bool)>> pending;
    const PictureImages::Source before = PictureImages::instance().source();
    PictureImages::Source source;
    source.path = [&dir](const QString& address) { return QDir(dir.path()).filePath(QUrl(address).fileName()); };
    // Callbacks are keyed by address, so the two requests need different addresses or one would
    // overwrite the other.
    source.fetch = [&pending](const QString& address, std::function<void(bool)> done) { pending[address] = std::move(done); };
    PictureImages::instance().setSource(source);

    PictureImageProvider provider;
    struct Watched {
        std::unique_ptr<QQuickImageResponse> response;
        int finished = 0;
    };
    const auto request = [&provider](const QString& address) {
        auto w = std::make_unique<Watched>();
        w->response.reset(provider.requestImageResponse(QString::fromLatin1(QUrl::toPercentEncoding(address)), QSize(20, 20)));
        // The lambda keeps a raw pointer, which stays valid after the return because the Watched
        // is on the heap and only its owner moves.
        QObject::connect(w->response.get(), &QQuickImageResponse::finished, [raw = w.get()] { ++raw->finished; });
        return w;
    };
    const QString kept = QStringLiteral("http://pictures.test/kept.png");
    const QString dropped = QStringLiteral("http://pictures.test/dropped.png");
    auto shown = request(kept);
    auto cancelled = request(dropped);
    // Once both fetches are recorded, the zero counts below show that starting a download finishes
    // nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return pending.size() == 2; }));
    EXPECT_EQ(shown->finished, 0);
    EXPECT_EQ(cancelled->finished, 0);

    cancelled->response->cancel();
    EXPECT_EQ(cancelled->finished, 1);
    cancelled->response->cancel();
    EXPECT_EQ(cancelled->finished, 1);

    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (const QString& address : {kept, dropped}) {
        // The file is written before the callback reports success, so that the picture is there to
        // be read.
        ASSERT_TRUE(picture.save(source.path(address)));
        pending.take(address)(true);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown->finished > 0; }));
    // Delivers events still queued, so that a late second finished would be counted below.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown->finished, 1);
    EXPECT_EQ(cancelled->finished, 1);
    std::unique_ptr<QQuickTextureFactory> texture(shown->response->textureFactory());
    ASSERT_TRUE(texture);
    // The 40x40 picture comes back at the requested 20x20.
    EXPECT_EQ(texture->image().size(), QSize(20, 20));
    std::unique_ptr<QQuickTextureFactory> none(cancelled->response->textureFactory());
    EXPECT_TRUE(!none || none->image().isNull());

    PictureImages::instance().setSource(before);
}

}  // namespace
