// The document image cache: cache names of addresses, one file per path whatever the host, a
// failed download that writes nothing and is tried again, and folders kept inside Documents.
#include "foundation/FileTool.h"
#include "storage/DocumentImageCache.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>

namespace {

struct View : DocumentImageView {
    QList<QImage> images;
    int activities = 0;
    int stops = 0;
    void setImage(const QImage& image) override { images << image; }
    void addActivity() override { ++activities; }
    void stopActivity() override { ++stops; }
};

// Runs the event loop until the condition holds (the worker posts its result to the main thread).
bool waitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

QImage solid(QColor c) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

TEST(DocumentImageCacheTest, CacheNamesOfAddresses) {
    const struct {
        const char* url;
        const char* want;  // nullptr: the MD5 fallback (32 hex digits)
    } cases[] = {
        {"https://host.example/a/b/c.png", "abc.png"},
        {"http://other/a/b/c.png", "abc.png"},
        {"http://h/avatar/user/1/1.png?timestamp=2", "avataruser11.png?timestamp=2"},
        {"nohostorslash.png", "nohostorslash.png"},
        {"http://h/..", nullptr},
        {"http://h/", nullptr},
        {"http://h/a\\..\\..\\x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QString name = DocumentImageManager::liGetImgNameFromURL(QString::fromLatin1(c.url));
        if (c.want) {
            EXPECT_EQ(name, QString::fromLatin1(c.want));
        } else {
            EXPECT_EQ(name.size(), 32);
        }
    }
}

TEST(DocumentImageCacheTest, FoldersStayInsideTheDocumentsFolder) {
    testsupport::ScopedDataDir data;
    const QString docs = FileTool::getCachedPath();
    EXPECT_EQ(DocumentImageManager::getFilePath("p.png", "my/avatar"), docs + "/my/avatar/p.png");
    EXPECT_TRUE(QFileInfo(docs + "/my/avatar").isDir());
    for (const char* folder : {"../x", "/etc/x", "a/../../x", ".."})
        EXPECT_TRUE(DocumentImageManager::getFilePath("p.png", QString::fromLatin1(folder)).isEmpty()) << folder;
}

TEST(DocumentImageCacheTest, DownloadsOnceSharesAcrossHostsAndRetriesAFailure) {
    testsupport::ScopedDataDir data;
    std::atomic<int> loads{0};
    std::atomic<bool> fail{true};
    DocumentImageManager manager([&](const QString&) {
        ++loads;
        return fail ? QImage() : solid(Qt::blue);
    });
    manager.setDefaultImage(solid(Qt::gray));

    // A failed download writes nothing and shows the default picture.
    auto view = std::make_shared<View>();
    manager.addImgFromDocument(view, "me", "https://one/a/b/c.png", false);
    ASSERT_TRUE(waitFor([&] { return !view->images.isEmpty(); }));
    EXPECT_EQ(view->images.last().pixelColor(0, 0), QColor(Qt::gray));
    EXPECT_EQ(view->activities, 1);
    EXPECT_EQ(view->stops, 1);
    EXPECT_TRUE(manager.isDownload("me", "https://one/a/b/c.png").isEmpty());

    // downimg leaves the view alone on failure.
    auto quiet = std::make_shared<View>();
    manager.downimg(quiet, "me", "https://one/a/b/c.png");
    ASSERT_TRUE(waitFor([&] { return quiet->stops == 1; }));
    EXPECT_TRUE(quiet->images.isEmpty());

    // Tried again on the next call; then cached under the path, whatever the host.
    fail = false;
    view->images.clear();
    manager.addImgFromDocument(view, "me", "https://one/a/b/c.png", false);
    ASSERT_TRUE(waitFor([&] { return !view->images.isEmpty(); }));
    EXPECT_EQ(view->images.last().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(loads, 3);
    const QString cached = manager.isDownload("me", "http://two/a/b/c.png");
    EXPECT_EQ(cached, FileTool::getCachedPath() + "/me/abc.png");

    view->images.clear();
    manager.addImgFromDocument(view, "me", "http://two/a/b/c.png", true);
    EXPECT_EQ(view->images.size(), 1) << "a cached picture is shown at once";
    EXPECT_EQ(loads, 3) << "and the network is not asked";

    manager.delImgToImgViewFromDocumentORURL("me", "http://two/a/b/c.png");
    EXPECT_TRUE(manager.isDownload("me", "https://one/a/b/c.png").isEmpty());
}

}  // namespace
