// Downloads share the process's one HTTP client: many images at once cost no thread each, and the
// files and images still arrive.
#include "server/FileDownloadHelper.h"
#include "server/NetworkAccess.h"
#include "support/PageServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Encodes a real 8 by 8 image in memory, since the download test counts only replies that decode
// to a non-null QImage.
QByteArray png() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// On Linux this directory has one entry per thread of the process, so the number of entries is the
// current thread count.
int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

TEST(NetworkAccessTest, OneClientForTheProcess) {
    QNetworkAccessManager& first = NetworkAccess::shared();
    EXPECT_EQ(&first, &NetworkAccess::shared());
}

TEST(NetworkAccessTest, ManyImageDownloadsAtOnceShareOneWorkerThread) {
    const QByteArray picture = png();
    testsupport::PageServer server([&](const QByteArray&) { return testsupport::PageServer::ok(picture, "image/png"); });
    NetworkAccess::shared();  // its worker thread, if any, is counted before
    // Taken once the server and the shared client exist, so threads they have already started
    // belong to the baseline and not to the downloads.
    const int before = threadCount();
    constexpr int kImages = 24;
    int done = 0, ok = 0, peak = before;
    for (int i = 0; i < kImages; ++i) {
        FileDownloadHelper::downloadImage(server.url(QStringLiteral("/avatar/%1.png").arg(i)).toString(),
                                          [&](const QImage& image) {
                                              // Sampled in each callback, while other downloads
                                              // may still be running; a single count after the
                                              // wait could miss threads that had already ended.
                                              peak = std::max(peak, threadCount());
                                              ++done;
                                              if (!image.isNull()) ++ok;
                                          });
    }
    // Waits on done, which also counts null images, so a failed download shows up in the ok check
    // below instead of as a timeout.
    ASSERT_TRUE(testsupport::waitUntil([&] { return done == kImages; }));
    EXPECT_EQ(ok, kImages);
    // A client per download had a thread per download running here.
    EXPECT_LT(peak - before, 4) << "threads before: " << before << ", at the peak: " << peak;
}

TEST(NetworkAccessTest, FileDownloadsStillArriveWhole) {
    // Ten bytes repeated 1000 times, so 10000 bytes must come back; a file cut short would differ
    // from it.
    const QByteArray body = QByteArray("file body ").repeated(1000);
    testsupport::PageServer server([&](const QByteArray&) {
        return testsupport::PageServer::ok(body, "application/octet-stream");
    });
    QTemporaryDir dir;
    FileDownloadHelper helper(QStringLiteral("1001"), TransferContext{});
    int finished = 0;
    QStringList saved;
    for (int i = 0; i < 3; ++i)
        helper.downloadCommonFile(server.url(QStringLiteral("/files/f%1.txt").arg(i)).toString(), dir.path(), nullptr,
                                  [&](bool success, const QString& path) {
                                      // Counts failures as well as successes, so the wait ends
                                      // either way and the size of saved tells them apart.
                                      ++finished;
                                      if (success) saved << path;
                                  });
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished == 3; }));
    // Must hold before the loop, which would check nothing if the list were empty.
    ASSERT_EQ(saved.size(), 3);
    for (const QString& path : saved) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(f.readAll(), body);
    }
}

}  // namespace
