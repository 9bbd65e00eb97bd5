// Chat-file uploads answer with addresses a receiver can fetch: "fileName" and "sourceFile" are
// http addresses of the download route ending with the stored name's safe base form, and a video's
// "thumbnail" is the address of its first frame.
#include "devserver/VideoThumbnail.h"
#include "server/ClientConfig.h"
#include "support/TestVideo.h"
#include "support/DevServer.h"
#include "support/Wait.h"

#include <QHttpMultiPart>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_upload_addresses {

namespace {

// The program's one server: with the demo users, as the other tests of the program want it
// (whichever test starts it).
testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

// One downloaded answer. When no HTTP answer arrived, fetch() leaves status at 0, which matches
// neither 200 nor 404.
struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray disposition;
};

// Builds its upload requests by hand instead of using the client's uploader, so that names such as
// ".." reach the server exactly as written. The configuration supplies the token and the two path
// keys that upload() needs; the addresses in its answer then go to fetch().
class UploadAddresses : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // running server and a loaded configuration.
        ASSERT_TRUE(server().isRunning()) << server().errorText().toStdString();
        const auto loaded = ClientConfig::load(server().clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value());
        config_ = *loaded.config;
    }

    // Returns the "data" object of the answer. After a failure it may be empty, and its fields
    // then read as empty strings.
    QJsonObject upload(const QByteArray& content, const QString& name) {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto field = [multi](const QString& key, const QString& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(key));
            part.setBody(value.toUtf8());
            multi->append(part);
        };
        field(QStringLiteral("user_uid"), QStringLiteral("100001"));
        // The name under test travels in this field. The file part itself always says "f", so a
        // stored name that matches can only come from here.
        field(QStringLiteral("file_name"), name);
        field(QStringLiteral("token"), config_.uploadToken + QStringLiteral("_token"));
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"file\"; filename=\"f\""));
        file.setBody(content);
        multi->append(file);
        // Both keys go into a single arg() call, so a percent sequence inside the first cannot be
        // taken for the place of the second.
        const QUrl url(server().httpBase() + QStringLiteral("/api/files/fileUpload/%1/%2").arg(config_.uploadPathKey1,
                                                                                              config_.uploadPathKey2));
        std::unique_ptr<QNetworkReply> reply(manager_.post(QNetworkRequest(url), multi));
        // The request reads from the multipart while it is being sent, so it must live as long as
        // the reply. As the reply's child it is deleted together with it.
        multi->setParent(reply.get());
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000));
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        // This status is a field of the JSON answer, separate from the HTTP status.
        EXPECT_EQ(answer.value("status").toInt(), 200) << name.toStdString();
        return answer.value("data").toObject();
    }

    Fetched fetch(const QString& address) {
        std::unique_ptr<QNetworkReply> reply(manager_.get(QNetworkRequest(QUrl(address))));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000));
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                reply->rawHeader("Content-Disposition")};
    }

    ClientConfig config_;
    QNetworkAccessManager manager_;
};

// A tiny blue MPEG-4 video; false (with the reason) when this FFmpeg cannot write one.
bool writeVideo(const QString& path, int w, int h, QString& why) {
    return testsupport::writeTestVideo(path, w, h, 3, 0, why, testsupport::kBlue);
}

TEST_F(UploadAddresses, NamesBecomeDownloadAddressesEndingWithTheStoredName) {
    // Only the last component of a name is kept, with either kind of slash: "../../etc/passwd"
    // becomes "passwd" and "dir\evil.amr" becomes "evil.amr". From ".." no name remains, so the
    // content's MD5 takes its place. The contents all differ, so a mixed-up download would show.
    const struct {
        const char* sent;
        const char* named;  // the address's last component; "" for the MD5
        QByteArray content;
    } cases[] = {
        {"12000_ab12.amr", "12000_ab12.amr", QByteArray("#!AMR\n") + QByteArray(320, '\x3c')},
        {"report 1.pdf", "report 1.pdf", QByteArray("%PDF-1.4 words")},
        {"我的.jpg", "我的.jpg", QByteArray("\xff\xd8 not really")},
        {"../../etc/passwd", "passwd", QByteArray("a name with a path")},
        {"dir\\evil.amr", "evil.amr", QByteArray("a name with a backslash")},
        {"..", "", QByteArray("a name that is no name")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        const QJsonObject data = upload(c.content, QString::fromUtf8(c.sent));
        const QString md5 = data.value("fileMd5").toString();
        const QString stored = *c.named ? QString::fromUtf8(c.named) : md5;
        for (const char* key : {"fileName", "sourceFile"}) {
            const QUrl address(data.value(key).toString());
            EXPECT_EQ(address.scheme(), QStringLiteral("http")) << key;
            // QUrl::fileName() returns the decoded name, so blanks and Chinese characters compare
            // directly even though the address has to encode them.
            EXPECT_EQ(address.fileName(), stored) << key;
            EXPECT_TRUE(data.value(key).toString().startsWith(server().httpBase() + "/download/")) << key;
        }
        const Fetched got = fetch(data.value("sourceFile").toString());
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.body, c.content);
        // The header carries the percent-encoded name, for example "report%201.pdf" for "report
        // 1.pdf".
        EXPECT_TRUE(got.disposition.contains(QUrl::toPercentEncoding(stored))) << got.disposition.toStdString();
        EXPECT_EQ(data.value("thumbnail").toString(), QString()) << "no video, no frame";
    }
}

TEST_F(UploadAddresses, AVideosThumbnailIsItsFirstFrame) {
    QTemporaryDir dir;
    QString why;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    // Whether a video can be written depends on the FFmpeg at hand, so its inability skips the
    // test rather than failing it.
    if (!writeVideo(path, 64, 48, why)) GTEST_SKIP() << why.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray video = f.readAll();

    const QJsonObject data = upload(video, QStringLiteral("clip.mp4"));
    EXPECT_EQ(QUrl(data.value("fileName").toString()).fileName(), QStringLiteral("clip.mp4"));
    const QString thumbnail = data.value("thumbnail").toString();
    ASSERT_TRUE(thumbnail.startsWith(server().httpBase() + "/download/")) << thumbnail.toStdString();
    // The frame takes the video's base name with the extension of its own format, so clip.mp4
    // gives clip.jpg.
    EXPECT_EQ(QUrl(thumbnail).fileName(), QStringLiteral("clip.jpg"));
    const Fetched got = fetch(thumbnail);
    ASSERT_EQ(got.status, 200);
    const QImage frame = QImage::fromData(got.body, "JPEG");
    // The frame keeps the video's size. This has to hold before the pixel at (32, 24), the middle
    // of 64 x 48, is read.
    ASSERT_EQ(frame.size(), QSize(64, 48));
    const QColor middle = frame.pixelColor(32, 24);
    // Bounds instead of exact values, because the colour has passed through two lossy steps, the
    // video and the JPEG.
    EXPECT_GT(middle.blue(), 180);
    EXPECT_LT(middle.red(), 60);

    // Something named like a video that is none gets no thumbnail (and is still stored).
    const QJsonObject fake = upload(QByteArray(4096, 'v'), QStringLiteral("fake.mp4"));
    // The name passes as a video but the 4096 equal bytes cannot be decoded, so the upload
    // succeeds with an empty thumbnail.
    EXPECT_EQ(fake.value("thumbnail").toString(), QString());
    EXPECT_EQ(QUrl(fake.value("sourceFile").toString()).fileName(), QStringLiteral("fake.mp4"));
}

TEST_F(UploadAddresses, TheDownloadRouteRefusesUnknownOrMalformedContent) {
    // The first has the form of an MD5 but belongs to no stored content, the second is no MD5 at
    // all, and the third tries to climb out of the directory. Its slashes are written as %2F so
    // that they arrive inside one path component. All three must look the same to the caller, a
    // plain 404.
    const QStringList missing{QStringLiteral("/download/0123456789abcdef0123456789abcdef/x.amr"),
                              QStringLiteral("/download/not-an-md5/x.amr"),
                              QStringLiteral("/download/..%2F..%2Fdevserver.db/x")};
    for (const QString& path : missing) EXPECT_EQ(fetch(server().httpBase() + path).status, 404) << path.toStdString();
}

// The extension decides, and it needs its dot: "mp4" alone is not a video name. The last two
// checks show that unusable input gives a null image or empty bytes, which callers can test for.
TEST(VideoNames, ByExtensionInAnyCase) {
    const struct {
        const char* name;
        bool video;
    } cases[] = {{"a.mp4", true}, {"a.MOV", true}, {"a.3gp", true}, {"a.amr", false}, {"a.jpg", false},
                 {"mp4", false},  {"", false}};
    for (const auto& c : cases) EXPECT_EQ(devserver::looksLikeVideoName(QString::fromUtf8(c.name)), c.video) << c.name;
    EXPECT_TRUE(devserver::videoFirstFrame(QByteArray("not a video")).isNull());
    EXPECT_TRUE(devserver::jpegOf(QImage()).isEmpty());
}

}  // namespace

}  // namespace test_upload_addresses
