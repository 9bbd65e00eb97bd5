// Uploads as an attacker sends them, over bare connections: each is decided from its head before
// its body is taken (path keys, the sign-in of the envelope's headers, whose avatar or group
// picture it is), an admitted body goes to disk as it arrives, and uploads at once are bounded
// per user and in all, as are REST bodies held in memory. Twenty-four big uploads without
// credentials leave the server's memory bounded while a small request is answered meanwhile.
#include "server/ClientConfig.h"
#include "server/HttpService.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "transport/RawImClient.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrl>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_upload_admission {
namespace {

using testsupport::DevUser;

constexpr qint64 kMiB = 1024 * 1024;

// A file's bytes: the same pattern for every upload, so that its MD5 is known without keeping it.
const QByteArray& patternBlock() {
    static const QByteArray block = [] {
        QByteArray b(64 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < b.size(); ++i) b[i] = char((i * 7) ^ (i >> 8));
        return b;
    }();
    return block;
}

QByteArray patternSlice(qint64 from, qint64 size) {
    const QByteArray& block = patternBlock();
    QByteArray out;
    out.reserve(size);
    while (size > 0) {
        const qint64 at = from % block.size();
        const qint64 n = std::min(size, block.size() - at);
        out.append(block.constData() + at, n);
        from += n;
        size -= n;
    }
    return out;
}

QString patternMd5(qint64 size) {
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (qint64 at = 0; at < size; at += patternBlock().size()) md5.addData(patternSlice(at, std::min<qint64>(patternBlock().size(), size - at)));
    return QString::fromLatin1(md5.result().toHex());
}

// A multipart upload over a bare connection: the head at once, then the body as the connection
// takes it, up to a point or whole. Keeps the answer.
class RawUpload {
public:
    RawUpload(const QString& base, const QString& path, const HttpHeaderList& headers,
              const QList<QPair<QByteArray, QByteArray>>& fields, qint64 fileBytes)
        : file_(fileBytes) {
        const QByteArray boundary = "----devserver-test-boundary";
        for (const auto& [name, value] : fields)
            pre_ += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        pre_ += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.bin\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n";
        post_ = "\r\n--" + boundary + "--\r\n";
        const QUrl url(base);
        QByteArray head = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" +
                          boundary + "\r\nContent-Length: " + QByteArray::number(bodySize()) + "\r\n";
        for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
        head += "\r\n";
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { answer_ += socket_.readAll(); });
        QObject::connect(&socket_, &QTcpSocket::bytesWritten, [this] { pump(); });
        socket_.connectToHost(url.host(), quint16(url.port()));
        RawImClient::spinUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
        socket_.write(head);
    }
    qint64 bodySize() const { return pre_.size() + file_ + post_.size(); }
    // Sends the body up to `bytes` (all of it with -1), as the connection takes it.
    void send(qint64 bytes = -1) {
        limit_ = bytes < 0 ? bodySize() : std::min(bytes, bodySize());
        pump();
    }
    qint64 sent() const { return sent_; }
    bool answered() const {
        const qsizetype end = answer_.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const qsizetype at = answer_.toLower().indexOf("content-length:");
        const qint64 length = at < 0 ? 0 : answer_.mid(at + 15, answer_.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        return answer_.size() >= end + 4 + length;
    }
    bool waitAnswered(int timeoutMs = 30000) { return RawImClient::spinUntil([this] { return answered(); }, timeoutMs); }
    int status() const { return answered() ? answer_.mid(9, 3).toInt() : 0; }
    QJsonObject json() const { return QJsonDocument::fromJson(answer_.mid(answer_.indexOf("\r\n\r\n") + 4)).object(); }

private:
    QByteArray slice(qint64 from, qint64 size) const {
        QByteArray out;
        if (from < pre_.size()) out += pre_.mid(from, size);
        const qint64 fileFrom = std::max<qint64>(0, from - pre_.size());
        const qint64 fileTo = std::min(file_, from + size - pre_.size());
        if (fileTo > fileFrom) out += patternSlice(fileFrom, fileTo - fileFrom);
        const qint64 postFrom = std::max<qint64>(0, from - pre_.size() - file_);
        const qint64 postTo = from + size - pre_.size() - file_;
        if (postTo > postFrom) out += post_.mid(postFrom, postTo - postFrom);
        return out;
    }
    void pump() {
        while (!answered() && sent_ < limit_ && socket_.state() == QAbstractSocket::ConnectedState &&
               socket_.bytesToWrite() < 2 * kMiB) {
            const qint64 n = std::min<qint64>(256 * 1024, limit_ - sent_);
            socket_.write(slice(sent_, n));
            sent_ += n;
        }
    }

    QTcpSocket socket_;
    QByteArray pre_, post_;
    qint64 file_ = 0;
    qint64 limit_ = 0;
    qint64 sent_ = 0;
    QByteArray answer_;
};

// The server's peak and present resident memory, in bytes.
qint64 memoryOf(qint64 pid, const char* key) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

class UploadAdmission : public ::testing::Test {
protected:
    void SetUp() override {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        const auto loaded = ClientConfig::load(server.clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value());
        config = *loaded.config;
        ClientConfig::install(config);
        for (const char* name : {"demo1", "demo2", "zhouxun", "wuyu", "demo_black"})
            users[name] = DevUser::signIn(server, QString::fromLatin1(name));
        const auto groups = users["demo1"]->post("api/auth/getGroupInfoList", {{"userUid", users["demo1"]->uid()}});
        demoGroup = groups.data.toList().value(0).toMap().value("gId").toString();
        ASSERT_FALSE(demoGroup.isEmpty());
    }
    void TearDown() override { SecretStore::setShared(nullptr); }

    // The envelope's signed headers of a user, as the client sends them.
    HttpHeaderList signedBy(const QString& who) {
        return HttpService::buildHeaders(users.at(who)->user.get(), IMLoginUser::currentTimeStr());
    }
    QString uid(const QString& who) { return users.at(who)->uid(); }
    QString chatPath() const {
        return QStringLiteral("/api/files/fileUpload/%1/%2").arg(config.uploadPathKey1, config.uploadPathKey2);
    }
    QString avatarPath(const QString& owner, const char* kind) const {
        return QStringLiteral("/api/files/saveUpload/%1/%2/%3/%4").arg(config.uploadPathKey1, config.uploadPathKey2, owner, kind);
    }
    QList<QPair<QByteArray, QByteArray>> chatFields(const QString& userUid, bool rightToken = true) const {
        return {{"user_uid", userUid.toUtf8()},
                {"file_name", "f.bin"},
                {"token", rightToken ? (config.uploadToken + "_token").toUtf8() : QByteArray("guessed_token")}};
    }
    std::unique_ptr<RawUpload> upload(const QString& path, const HttpHeaderList& headers,
                                      const QList<QPair<QByteArray, QByteArray>>& fields, qint64 fileBytes) {
        return std::make_unique<RawUpload>(server.httpBase(), path, headers, fields, fileBytes);
    }
    QByteArray fetch(const QString& address, int* status = nullptr) {
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(address))));
        EXPECT_TRUE(RawImClient::spinUntil([&] { return reply->isFinished(); }, 30000));
        if (status) *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return reply->readAll();
    }

    // A long request time-out: these tests are about admission and memory, and two dozen big
    // bodies through a sanitizer build on a loaded machine can take longer than the usual 30 s.
    testsupport::DevServer server{testsupport::DevServer::Options{
        .seedDemo = true, .smsCode = {}, .writeClientConfig = true, .testEndpoints = true,
        .extraArgs = {QStringLiteral("--http-request-timeout"), QStringLiteral("600000")}}};
    ClientConfig config;
    std::map<QString, std::unique_ptr<DevUser>> users;
    QString demoGroup;
};

TEST_F(UploadAdmission, UploadsAreDecidedFromTheirHeadsBeforeTheirBodies) {
    HttpHeaderList forged = signedBy("demo1");
    for (auto& [name, value] : forged)
        if (name == "accessToken") value = "not-the-token";
    const struct {
        const char* name;
        QString path;
        HttpHeaderList headers;
        QString userUid;
        int status;
    } refused[] = {
        {"an avatar without sign-in", avatarPath(uid("demo1"), "1"), {}, uid("demo1"), 401},
        {"an avatar with a forged token", avatarPath(uid("demo1"), "1"), forged, uid("demo1"), 401},
        {"someone else's avatar", avatarPath(uid("demo1"), "1"), signedBy("demo2"), uid("demo1"), 403},
        {"a group picture from an ordinary member", avatarPath(demoGroup, "2"), signedBy("demo2"), demoGroup, 403},
        {"a group picture from a stranger", avatarPath(demoGroup, "2"), signedBy("zhouxun"), demoGroup, 403},
        {"a group picture without sign-in", avatarPath(demoGroup, "2"), {}, demoGroup, 401},
        {"an avatar of a kind that is none", avatarPath(uid("demo1"), "3"), signedBy("demo1"), uid("demo1"), 400},
        {"a chat file under wrong keys", QStringLiteral("/api/files/fileUpload/%1/wrong").arg(config.uploadPathKey1),
         signedBy("demo1"), uid("demo1"), 404},
        {"a chat file with a forged token", chatPath(), forged, uid("demo1"), 401},
        {"another address under api/files", QStringLiteral("/api/files/other"), signedBy("demo1"), uid("demo1"), 404},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Only the head is sent: the answer comes without the body.
        auto u = upload(c.path, c.headers, {{"user_uid", c.userUid.toUtf8()}, {"file_name", "x.jpg"}}, 2 * kMiB);
        ASSERT_TRUE(u->waitAnswered(10000));
        EXPECT_EQ(u->status(), c.status);
        EXPECT_EQ(u->sent(), 0);
    }
    // Nothing of theirs became anyone's picture.
    int status = 0;
    const QByteArray seeded = fetch(server.httpBase() + "/avatar/user/" + uid("demo1") + "/" + uid("demo1") + ".png", &status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(seeded, patternSlice(0, seeded.size()));

    const struct {
        const char* name;
        QString path;
        QString who;
        QString userUid;
        int status;
    } taken[] = {
        {"a signed-in user's chat file naming another user", chatPath(), "demo1", uid("demo2"), 403},
        {"a signed-in user's chat file", chatPath(), "demo1", uid("demo1"), 200},
        {"an own avatar", avatarPath(uid("demo2"), "1"), "demo2", uid("demo2"), 200},
        {"the owner's group picture", avatarPath(demoGroup, "2"), "demo1", demoGroup, 200},
    };
    for (const auto& c : taken) {
        SCOPED_TRACE(c.name);
        auto u = upload(c.path, signedBy(c.who), chatFields(c.userUid), 3 * kMiB + 17);
        u->send();
        ASSERT_TRUE(u->waitAnswered());
        EXPECT_EQ(u->json().value("status").toInt(), c.status);
        if (c.status == 200) {
            EXPECT_EQ(u->json().value("data").toObject().value("fileMd5").toString(), patternMd5(3 * kMiB + 17));
        }
    }
    EXPECT_EQ(fetch(server.httpBase() + "/avatar/user/" + uid("demo2") + "/" + uid("demo2") + ".png"), patternSlice(0, 3 * kMiB + 17));
    // A chat file still needs no sign-in, as its form carries its own token.
    auto anonymous = upload(chatPath(), {}, chatFields(uid("wuyu")), 1000);
    anonymous->send();
    ASSERT_TRUE(anonymous->waitAnswered());
    EXPECT_EQ(anonymous->json().value("status").toInt(), 200);
}

TEST_F(UploadAdmission, ABigUploadIsKeptWholeAsItArrives) {
    const qint64 size = 48 * kMiB + 5;
    auto u = upload(chatPath(), signedBy("demo1"), chatFields(uid("demo1")), size);
    u->send();
    ASSERT_TRUE(u->waitAnswered(60000));
    const QJsonObject data = u->json().value("data").toObject();
    EXPECT_EQ(data.value("fileMd5").toString(), patternMd5(size));
    EXPECT_EQ(data.value("fileSize").toString(), QString::number(size));
    const QByteArray back = fetch(data.value("sourceFile").toString());
    EXPECT_EQ(back.size(), size);
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(back, QCryptographicHash::Md5).toHex()), patternMd5(size));
}

TEST_F(UploadAdmission, UploadsAtOnceAreBoundedPerUserAndInAll) {
    // Four users hold four uploads each, half sent: as many as run at once.
    std::vector<std::unique_ptr<RawUpload>> held;
    for (const char* who : {"demo1", "demo2", "zhouxun", "wuyu"})
        for (int i = 0; i < 4; ++i) {
            held.push_back(upload(chatPath(), signedBy(who), chatFields(uid(who)), 2 * kMiB));
            held.back()->send(kMiB);
        }
    ASSERT_TRUE(RawImClient::spinUntil([&] {
        return std::all_of(held.begin(), held.end(), [](const auto& u) { return u->sent() == kMiB; });
    }));
    auto fifthOfOne = upload(chatPath(), signedBy("demo1"), chatFields(uid("demo1")), 2 * kMiB);
    auto firstOfAnother = upload(chatPath(), signedBy("demo_black"), chatFields(uid("demo_black")), 2 * kMiB);
    for (RawUpload* u : {fifthOfOne.get(), firstOfAnother.get()}) {
        ASSERT_TRUE(u->waitAnswered(10000));
        EXPECT_EQ(u->status(), 503);
        EXPECT_EQ(u->json().value("msg").toString(), QStringLiteral("服务器繁忙，请稍后再试"));
    }
    // One finishes: another user's upload is taken again.
    held.front()->send();
    ASSERT_TRUE(held.front()->waitAnswered());
    EXPECT_EQ(held.front()->json().value("status").toInt(), 200);
    auto again = upload(chatPath(), signedBy("demo_black"), chatFields(uid("demo_black")), 2 * kMiB);
    again->send();
    ASSERT_TRUE(again->waitAnswered());
    EXPECT_EQ(again->json().value("status").toInt(), 200);
    for (auto& u : held) u->send();
    for (auto& u : held) {
        ASSERT_TRUE(u->waitAnswered());
        EXPECT_EQ(u->json().value("status").toInt(), 200);
    }
}

TEST_F(UploadAdmission, RestBodiesHeldInMemoryAreBoundedInAll) {
    // Four requests of 8 MiB, a quarter sent: as much as is held at once.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    const auto start = [this](qint64 declared, const QByteArray& first) {
        auto s = std::make_unique<QTcpSocket>();
        const QUrl url(server.httpBase());
        s->connectToHost(url.host(), quint16(url.port()));
        EXPECT_TRUE(RawImClient::spinUntil([&] { return s->state() == QAbstractSocket::ConnectedState; }));
        s->write("POST /api/dev/echo HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(declared) + "\r\n\r\n" + first);
        return s;
    };
    for (int i = 0; i < 4; ++i) held.push_back(start(8 * kMiB, QByteArray(2 * kMiB, ' ')));
    auto answerOf = [](QTcpSocket& s) {
        QByteArray got;
        RawImClient::spinUntil([&] {
            got += s.readAll();
            return got.contains("\r\n\r\n");
        });
        return got.left(got.indexOf("\r\n"));
    };
    for (auto& s : held) ASSERT_TRUE(RawImClient::spinUntil([&] { return s->bytesToWrite() == 0; }));
    auto fifth = start(8 * kMiB, QByteArray());
    EXPECT_EQ(answerOf(*fifth), "HTTP/1.1 503 Service Unavailable");
    auto small = start(2, "{}");
    EXPECT_EQ(answerOf(*small), "HTTP/1.1 200 OK") << "small bodies are always taken";
    // Those held are served once whole.
    for (auto& s : held) s->write(QByteArray(6 * kMiB - 2, ' ') + "{}");
    for (auto& s : held) EXPECT_EQ(answerOf(*s), "HTTP/1.1 200 OK");
}

TEST_F(UploadAdmission, TwentyFourUnauthenticatedBigUploadsLeaveMemoryBoundedAndOthersServed) {
    const qint64 pid = server.processId();
    ASSERT_GT(pid, 0);
    const qint64 size = 62 * kMiB;
    // Eight under guessed keys, eight avatars without sign-in, eight chat files without sign-in
    // and with a guessed token (their keys are in every client's configuration).
    std::vector<std::unique_ptr<RawUpload>> uploads;
    for (int i = 0; i < 8; ++i) {
        uploads.push_back(upload(QStringLiteral("/api/files/fileUpload/guessed/keys"), {}, chatFields(uid("demo1")), size));
        uploads.push_back(upload(avatarPath(uid("demo1"), "1"), {}, chatFields(uid("demo1")), size));
        uploads.push_back(upload(chatPath(), {}, chatFields(uid("demo1"), false), size));
    }
    // Half of each body, then a small request while they are held.
    for (auto& u : uploads) u->send(size / 2);
    ASSERT_TRUE(RawImClient::spinUntil(
        [&] {
            return std::all_of(uploads.begin(), uploads.end(), [&](const auto& u) { return u->answered() || u->sent() == size / 2; });
        },
        60000));
    QTcpSocket small;
    const QUrl url(server.httpBase());
    small.connectToHost(url.host(), quint16(url.port()));
    ASSERT_TRUE(RawImClient::spinUntil([&] { return small.state() == QAbstractSocket::ConnectedState; }));
    QElapsedTimer took;
    took.start();
    small.write("GET /route.json HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(RawImClient::spinUntil([&] {
        answer += small.readAll();
        return answer.contains("\r\n\r\n");
    }));
    // Five seconds at most, a wide margin on a loaded machine (sanitizers included): the server
    // answers in milliseconds, and a server held by the half-sent uploads would not answer at all.
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200"));

    for (auto& u : uploads) u->send();
    std::map<int, int> byStatus;
    for (auto& u : uploads) {
        ASSERT_TRUE(u->waitAnswered(300000));
        ++byStatus[u->json().value("status").toInt()];
    }
    EXPECT_EQ(byStatus[404], 8) << "guessed keys";
    EXPECT_EQ(byStatus[401], 8) << "avatars without sign-in";
    EXPECT_EQ(byStatus[503] + byStatus[403], 8) << "chat files: four at once without sign-in, then the token; "
                                                << byStatus[0] << " without an answer";
    EXPECT_EQ(byStatus[403], 4);
    const qint64 peak = memoryOf(pid, "VmHWM:");
    ASSERT_GT(peak, 0);
#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer keeps freed memory aside for a while
    EXPECT_LT(peak, 200 * 1000 * 1000) << "peak resident memory " << peak / kMiB << " MiB";
#endif
    // Nothing of them was kept.
    QDir files(server.dataDir() + QStringLiteral("/files"));
    EXPECT_TRUE(files.entryList({QStringLiteral("upload-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace test_upload_admission
