// Uploads and downloads against the local server: the picture and avatar checks, the multipart
// upload's reply handling, avatar addresses and the image cache, and plain downloads under safe
// names.
#include "support/CountingUploadHost.h"
#include "ServerTestEnv.h"
#include "foundation/FileTool.h"
#include "server/FileDownloadHelper.h"
#include "server/FileUploadHelper.h"
#include "server/HeadHelper.h"
#include "server/IPServer.h"
#include "server/UpSoundHelper.h"
#include "storage/DocumentImageCache.h"
#include "storage/FileManager.h"
#include "storage/FileMeta.h"
#include "foundation/Queue.h"
#include "support/DevUser.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <atomic>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_filetransfer {

namespace {

using servertest::RecordingToasts;
using testsupport::waitUntil;

// The fixed seed makes the bytes the same on every run. bounded(256) yields 0 to 255, so all byte
// values can occur. The array starts uninitialized and the loop fills all of it; for n of 0 it
// stays empty.
QByteArray randomBytes(qint64 n, quint32 seed) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < n; ++i) b[i] = static_cast<char>(gen.bounded(256));
    return b;
}

// Creates the parent folders first, so a caller can name a nested path. A failed ASSERT leaves
// only this helper and the calling test goes on, though it is marked as failed. The file is
// flushed and closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs every event already posted to the main thread.
void drainMainQueue() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Lower-case hex, the form in which the upload reply gives fileMd5.
QString md5(const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex()); }

// Counts the uploads that reach the network and passes them on.
using CountingHost = testsupport::CountingUploadHost;

// toasts_ is handed to context_ as a plain pointer, so it is declared before context_, host_ and
// fm_ and outlives them. Each test gets a new fixture, which means that changes to context_ or ip_
// do not reach the next test.
class FileTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = servertest::installServerConfig();
        ip_ = std::make_shared<IPServer>();
        // Uploads go to the local server and avatars are read from the address in the installed
        // config, so both have to be set before the host and the FileManager are built from the
        // context.
        ip_->BASE_URL_UPLOAD = servertest::server().httpBase();
        ip_->ALIYUNOSS = config_.avatarBaseUrl;
        context_.ipServer = ip_;
        context_.window = &toasts_;
        context_.currentUid = [] { return QStringLiteral("1001"); };
        host_ = std::make_shared<CountingHost>(std::make_shared<FileManagerUploadHost>(context_));
        fm_ = std::make_unique<FileManager>(QStringLiteral("1001"), host_);
    }

    // Avatars are uploaded by a signed-in user for themself: demo1, with its session.
    QString signInDemo1() {
        // demo1_ keeps the session for the whole test. Call this before a HeadHelper or
        // FileDownloadHelper is built from context_, since it replaces the callbacks for the
        // current uid and user. The lambdas hold copies of uid and user and do not depend on the
        // locals here.
        demo1_ = testsupport::DevUser::signIn(servertest::server(), QStringLiteral("demo1"));
        const IMLoginUserPtr user = demo1_->user;
        const QString uid = demo1_->uid();
        context_.currentUid = [uid] { return uid; };
        context_.currentUser = [user] { return user; };
        return uid;
    }

    testsupport::ScopedDataDir dataDir_;
    std::unique_ptr<testsupport::DevUser> demo1_;
    ClientConfig config_;
    std::shared_ptr<IPServer> ip_;
    RecordingToasts toasts_;
    TransferContext context_;
    std::shared_ptr<CountingHost> host_;
    std::unique_ptr<FileManager> fm_;
};

// Counters, not flags, so that a callback that runs twice, or a success after a failure, shows up
// in the checks.
struct ImageOutcome {
    int failures = 0;
    int successes = 0;
    QVariant data;
};

TEST_F(FileTransferTest, PictureChecksBeforeUpload) {
    // The recorder puts the kind of toast before its text, so these strings check both the kind,
    // warn, and the wording.
    const QString tooBig = QStringLiteral("warn:发送的图片过大，发送失败！");
    const QString empty = QStringLiteral("warn:发送的图片文件大小为0，发送失败！");
    // The limit is 2 * 1024 * 1024 = 2097152 bytes and is itself allowed; one byte more is
    // refused. A missing file gets the same toast as an empty one. The names with a path in them
    // and the empty name fail without a toast.
    struct Case {
        const char* name;
        qint64 size;  // -1: no file
        bool uploads;
        QString toast;
    } cases[] = {
        {"limit.jpg", 2097152, true, QString()},
        {"over.jpg", 2097153, false, tooBig},
        {"empty.jpg", 0, false, empty},
        {"missing.jpg", -1, false, empty},
        {"../x", 10, false, QString()},
        {"/etc/x", 10, false, QString()},
        {"a/b", 10, false, QString()},
        {"", 10, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder and the host are shared by all rows, so both are reset before each one.
        toasts_.events.clear();
        host_->uploads = 0;
        const QString name = QString::fromLatin1(c.name);
        // The file is written only if safeFileName() leaves the name as it is. A name such as ../x
        // therefore creates nothing outside the picture folder, and the call has to refuse it by
        // its name.
        if (c.size >= 0 && FileMeta::safeFileName(name) == name)
            writeFile(FileManager::getSendPicSavedDirHasSlash() + name, randomBytes(c.size, 7));
        // The outcome is shared with the callbacks, which may still run after this turn of the
        // loop has ended. processing can be a plain local captured by reference, because its
        // callback has run by the time the call returns.
        auto out = std::make_shared<ImageOutcome>();
        int processing = 0;
        fm_->processImageUpload(
            name, false, [&processing] { ++processing; }, nullptr, [out] { ++out->failures; },
            [out](const QVariant& data) {
                ++out->successes;
                out->data = data;
            });
        // Checked straight after the call and without a wait: the processing callback runs exactly
        // once in every row, the refused ones included.
        EXPECT_EQ(processing, 1);
        if (c.uploads) {
            ASSERT_TRUE(waitUntil([out] { return out->failures + out->successes > 0; }, 30000));
            EXPECT_EQ(out->successes, 1);
            // The reply gives fileName as an address, so the last part of its path is compared
            // with the local name.
            EXPECT_EQ(QUrl(out->data.toMap().value("fileName").toString()).fileName(), name);
            EXPECT_EQ(out->data.toMap().value("fileSize").toString(), QString::number(c.size));
        } else {
            EXPECT_EQ(out->failures, 1) << "the failure callback runs at once";
            // Lets through anything the call may have posted, so that a second failure or a late
            // success would be counted.
            drainMainQueue();
            EXPECT_EQ(out->failures, 1);
            EXPECT_EQ(out->successes, 0);
        }
        // A refused picture must not reach the upload host at all; the toast alone would not prove
        // that.
        EXPECT_EQ(host_->uploads, c.uploads ? 1 : 0);
        EXPECT_EQ(toasts_.shown(), c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
    }
}

TEST_F(FileTransferTest, FileAndVideoUploadsSendTheBaseNameAndTheToken) {
    QTemporaryDir picked;
    const QByteArray content = randomBytes(4321, 3);
    // The path has two folders and a space. Only report 1.pdf may be sent, without the folders and
    // with the space kept.
    const QString path = picked.filePath(QStringLiteral("deep/folder/report 1.pdf"));
    writeFile(path, content);

    for (const bool video : {false, true}) {
        SCOPED_TRACE(video ? "video" : "file");
        // The optional keeps "not answered yet" apart from "answered with an empty value", which a
        // bare QVariant could not do.
        auto data = std::make_shared<std::optional<QVariant>>();
        auto failed = std::make_shared<int>(0);
        auto fail = [failed](const std::optional<QString>&) { ++*failed; };
        auto ok = [data](const QVariant& d) { *data = d; };
        if (video) fm_->uploadMsgVideoFile(path, QStringLiteral("1001"), nullptr, fail, ok);
        else fm_->uploadMsgFile(path, QStringLiteral("1001"), fail, ok);
        ASSERT_TRUE(waitUntil([&] { return data->has_value() || *failed > 0; }, 30000));
        ASSERT_TRUE(data->has_value());
        const QVariantMap m = (*data)->toMap();
        EXPECT_EQ(QUrl(m.value("fileName").toString()).fileName(), QStringLiteral("report 1.pdf"));
        // The hash in the reply equals that of the local bytes, so the 4321 bytes arrived
        // unchanged.
        EXPECT_EQ(m.value("fileMd5").toString(), md5(content));
        EXPECT_EQ(m.value("fileSize").toString(), QStringLiteral("4321"));
        EXPECT_TRUE(m.value("fileUrl").toString().startsWith(servertest::server().httpBase()));
        EXPECT_EQ(host_->lastName, QStringLiteral("report 1.pdf"));
        EXPECT_EQ(host_->lastFields.value("file_name").toString(), QStringLiteral("report 1.pdf"));
        // The form sends the configured token with _token added to it, not the bare value.
        EXPECT_EQ(host_->lastFields.value("token").toString(), config_.uploadToken + "_token");
        EXPECT_EQ(host_->lastFields.value("user_uid").toString(), QStringLiteral("1001"));
    }
}

TEST_F(FileTransferTest, PictureUploadFromTheMessageQueueAnswersOnTheMainThread) {
    // Saves the image and returns the name under which processImageUpload then finds it, so the
    // upload needs no path.
    const auto name = fm_->preparedImageForUpload(QImage(QSize(20, 10), QImage::Format_RGB32), false);
    ASSERT_TRUE(name);
    auto queue = SerialQueue::create(QStringLiteral("com.im.message.queue"));
    // Atomic because the call starts on the message queue while the test thread reads these
    // values.
    std::atomic<int> done{0};
    std::atomic<bool> onMain{false};
    QVariant data;
    // Capturing locals by reference works here because the test stays in this scope until done
    // changes.
    queue->async([&] {
        fm_->processImageUpload(*name, false, nullptr, nullptr, [&] { ++done; },
                                [&](const QVariant& d) {
                                    onMain = Queue::main()->isCurrent();
                                    data = d;
                                    // done is raised last. Once the waiting thread sees it above
                                    // 0, onMain and data already have their values.
                                    ++done;
                                });
    });
    ASSERT_TRUE(waitUntil([&] { return done > 0; }, 30000));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(QUrl(data.toMap().value("fileName").toString()).fileName(), *name);
}

// A failure with an empty error means that the server answered and refused; a failure with an
// error means that no usable reply came. The tests below rely on this difference.
struct UploadOutcome {
    int successes = 0;
    int failures = 0;
    std::optional<HttpError> error;
    QVariantMap reply;
};

// Runs one upload and holds it to the callback rule: none before uploadFileImpl returns, then
// exactly one in total. The events are drained after the first callback so that a second one would
// be counted. A caller can thus read the outcome as final.
std::shared_ptr<UploadOutcome> upload(const QString& path, const QString& url, const QVariantMap& fields) {
    auto out = std::make_shared<UploadOutcome>();
    FileUploadHelper::uploadFileImpl(
        path, QFileInfo(path).fileName(), url, fields, [](qint64, qint64) {},
        [out](const QVariantMap& reply) {
            ++out->successes;
            out->reply = reply;
        },
        [out](const std::optional<HttpError>& error) {
            ++out->failures;
            out->error = error;
        });
    EXPECT_EQ(out->successes + out->failures, 0) << "callbacks come after the call returns";
    EXPECT_TRUE(waitUntil([out] { return out->successes + out->failures > 0; }, 30000));
    drainMainQueue();
    EXPECT_EQ(out->successes + out->failures, 1);
    return out;
}

TEST_F(FileTransferTest, UploadRefusedForWrongPathKeysOrToken) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    writeFile(path, "abc");
    const QString base = servertest::server().httpBase() + "/api/files/fileUpload/";
    // The two path keys form the last two parts of the upload address and the token is a form
    // field, so each can be made wrong on its own.
    const QString goodKeys = config_.uploadPathKey1 + '/' + config_.uploadPathKey2;
    const QString goodToken = config_.uploadToken + "_token";
    struct Case {
        const char* name;
        QString url;
        QString token;
        bool ok;
        int httpStatus;  // of a transport failure; 0: a refusal in the reply
    } cases[] = {
        {"good", base + goodKeys, goodToken, true, 0},
        {"wrong token", base + goodKeys, config_.uploadToken, false, 0},
        {"wrong key 1", base + "AAAAAAAAAAAAAAAAAA/" + config_.uploadPathKey2, goodToken, false, 404},
        {"wrong key 2", base + config_.uploadPathKey1 + "/AAAAAAAAAAAAAAAAAA", goodToken, false, 404},
    };
    // A wrong token is answered with an ordinary reply whose status is bad, so the failure has no
    // error. A wrong path key matches no address on the server and fails as HTTP 404, with an
    // error that holds that number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = upload(path, c.url, {{"user_uid", "1001"}, {"file_name", "a.bin"}, {"token", c.token}});
        EXPECT_EQ(out->successes, c.ok ? 1 : 0);
        if (!c.ok && c.httpStatus == 0) {
            EXPECT_FALSE(out->error.has_value()) << "a bad status carries no error";
        }
        if (c.httpStatus) {
            ASSERT_TRUE(out->error.has_value());
            EXPECT_EQ(out->error->httpStatus, c.httpStatus);
        }
    }
    // Even this local failure arrives after the call has returned, as upload() checks for every
    // path.
    const auto missing = upload(dir.filePath("missing.bin"), base + goodKeys, {});
    ASSERT_TRUE(missing->error.has_value()) << "a file that cannot be read is a failure with an error";
}

TEST_F(FileTransferTest, ReplyStatusDecidesSuccess) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    writeFile(path, "abc");
    // A status of 200 counts whether it is a number or a string, and the content of data does not
    // matter. Status 500 and a missing status are refusals without an error. Text that is not JSON
    // is a failure with an error, though the server did reply.
    struct Case {
        QByteArray body;
        bool ok;
        bool withError;
    } cases[] = {
        {R"({"status":200,"data":{"x":1}})", true, false},
        {R"({"status":"200","data":{}})", true, false},
        {R"({"status":500,"data":null})", false, false},
        {R"({"msg":"no status"})", false, false},
        {"<html>not json</html>", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // A new server for each row, so the request read below belongs to this row alone.
        servertest::CapturingServer raw(c.body);
        const auto out = upload(path, raw.base() + "/up", {{"user_uid", "1"}, {"token", "123_token"}});
        EXPECT_EQ(out->successes, c.ok ? 1 : 0);
        EXPECT_EQ(out->error.has_value(), c.withError);
        // The form: text fields first, then the file part.
        const QByteArray req = raw.requests();
        // The blank line ends the part's headers, the 1 is the value itself, and the line break
        // after it shows that nothing follows the value.
        EXPECT_TRUE(req.contains("name=\"user_uid\"\r\n\r\n1\r\n"));
        EXPECT_TRUE(req.contains("name=\"file\"; filename=\"a.bin\"\r\nContent-Type: application/octet-stream"));
        EXPECT_LT(req.indexOf("name=\"token\""), req.indexOf("name=\"file\""));
    }
}

// ---- avatars ----

TEST_F(FileTransferTest, AvatarAddressesCarryTheVersion) {
    const QString base = QStringLiteral("https://oss.example/");
    // The id stands twice in the path, as folder and as file name. The version only adds a query,
    // and without one there is no question mark either.
    EXPECT_EQ(HeadHelper::userAvatarURL(base, "42", "7"), "https://oss.example/user/42/42.png?timestamp=7");
    EXPECT_EQ(HeadHelper::userAvatarURL(base, "42"), "https://oss.example/user/42/42.png");
    // The version is percent-encoded. Left as it is, the & in "a b&c" would end the timestamp and
    // start another parameter.
    EXPECT_EQ(HeadHelper::userAvatarURL(base, "42", "a b&c"), "https://oss.example/user/42/42.png?timestamp=a%20b%26c");
    EXPECT_EQ(HeadHelper::groupAvatarURL(base, "g1"), "https://oss.example/group/g1/g1.png");
    // With no cached file name the address asks for a forced download, flag 1. With one it sends
    // the name and flag 0.
    EXPECT_EQ(HeadHelper::getUserAvatarDownloadURL("42"), "UserAvatarDownloader?action=ad&user_uid=42&enforceDawnload=1");
    EXPECT_EQ(HeadHelper::getUserAvatarDownloadURL("42", QStringLiteral("x y.jpg")),
              "UserAvatarDownloader?action=ad&user_uid=42&user_local_cached_avatar=x%20y.jpg&enforceDawnload=0");
    // The result is uid, underscore, name and .jpg. The given name starts with an underscore of
    // its own, hence the two in a row. Without a name there is no result.
    EXPECT_EQ(HeadHelper::constructAvatarFileName(QStringLiteral("_temp_local_avatar"), QStringLiteral("42")),
              QStringLiteral("42__temp_local_avatar.jpg"));
    EXPECT_FALSE(HeadHelper::constructAvatarFileName(std::nullopt, QStringLiteral("42")));
}

TEST_F(FileTransferTest, VoiceFolderAndAddress) {
    EXPECT_EQ(UpSoundHelper::getSendVoiceSavedDirHasSlash(), FileTool::getCachedPath() + "/mirelux_pro/pvoice/");
    QString uid;
    // The helper is given a function, not a uid, and asks it at each call. That is why the same
    // object has no address at first and gives one as soon as uid is set.
    UpSoundHelper voices([&uid] { return uid; });
    EXPECT_FALSE(voices.getVoiceDownloadURL("v.amr")) << "nobody signed in";
    uid = QStringLiteral("42");
    EXPECT_EQ(voices.getVoiceDownloadURL("v 1.amr"), "BinaryDownloader?action=pvoice_d&user_uid=42&file_name=v%201.amr");
    FileDownloadHelper downloads(QStringLiteral("7"), context_);
    // The group id is encoded before .jpg is added, so g&1 becomes g%261.jpg and stays one
    // parameter.
    EXPECT_EQ(downloads.getGroupAvatarDownloadURL("g&1"), "BinaryDownloader?action=gavartar_d&user_uid=7&file_name=g%261.jpg");
}

TEST_F(FileTransferTest, AvatarUploadThenLoadWithTimestamp) {
    const QString me = signInDemo1();
    // The group has to exist on the server before an avatar can be uploaded for it. demo1 creates
    // it, so the signed-in user is also its creator.
    const QString gid = demo1_->post(QStringLiteral("api/group/createGroupChat"), {{"gName", "头像群"}, {"members", "[]"}})
                            .data.toMap()
                            .value("gId")
                            .toString();
    ASSERT_FALSE(gid.isEmpty());
    HeadHelper head(context_);
    // Wider than the stored size, so the preparation has to scale it: 800 x 400 becomes 640 x 320,
    // a factor of 0.8 with the proportions kept.
    QImage img(800, 400, QImage::Format_RGB32);
    img.fill(Qt::darkMagenta);
    const auto name = head.preparedAvatarForUpload(img, me);
    ASSERT_TRUE(name);
    const QString path = HeadHelper::getUserAvatarSavedDirHasSlash() + *name;
    // The name holds the MD5 of the saved, already scaled file, so a different picture gets a
    // different name.
    EXPECT_EQ(*name, me + "_" + FileTool::getFileMD5WithPath(path).value_or(QString()) + ".jpg");
    EXPECT_EQ(QImage(path).width(), 640);

    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "user");
        auto data = std::make_shared<std::optional<QVariant>>();
        auto failed = std::make_shared<int>(0);
        // Both uploads send the same prepared file; the group call differs by passing the group
        // id.
        if (group) head.processAvatarUpload1(*name, gid, nullptr, [failed] { ++*failed; }, [data](const QVariant& d) { *data = d; });
        else head.processAvatarUpload(*name, nullptr, [failed] { ++*failed; }, [data](const QVariant& d) { *data = d; });
        ASSERT_TRUE(waitUntil([&] { return data->has_value() || *failed; }, 30000));
        ASSERT_EQ(*failed, 0);
        // Here fileName is the bare name, while the reply to a picture or file upload gives an
        // address.
        EXPECT_EQ((*data)->toMap().value("fileName").toString(), *name);
    }

    ImageCache cache(dataDir_.file("cache"));
    FileDownloadHelper downloads(me, context_, &cache);
    struct Load {
        bool ok = false;
        int calls = 0;
        QImage image;
    };
    // start receives the callback and passes it to whichever load function is under test. The
    // outcome is shared, so a callback after the wait does not write to a dead local.
    auto load = [](auto start) {
        auto out = std::make_shared<Load>();
        start([out](bool ok, const QImage& image) {
            ++out->calls;
            out->ok = ok;
            out->image = image;
        });
        EXPECT_TRUE(waitUntil([out] { return out->calls > 0; }, 30000));
        return out;
    };
    // The size equals that of the prepared file, so the picture went up and came back without
    // another scaling.
    const auto user = load([&](auto done) { downloads.loadUserAvatarWithUID(me, "7", "t", done, false); });
    EXPECT_TRUE(user->ok);
    EXPECT_EQ(user->image.size(), QSize(640, 320));
    // The group's served picture changes only when a manager names the uploaded file
    // (api/group/updateGroup), so the new group still has none.
    const auto groupAvatar = load([&](auto done) { downloads.loadGroupAvatar(gid, "t", done); });
    EXPECT_FALSE(groupAvatar->ok);
    // An uid without an avatar must end in a callback with false, not in silence; load() waits for
    // it.
    const auto nobody = load([&](auto done) { downloads.loadUserAvatarWithUID(QStringLiteral("999999"), "t", done, false); });
    EXPECT_FALSE(nobody->ok);

    // The document image cache reads the same address over HTTP on its own worker thread.
    struct View : DocumentImageView {
        // Keeps each image that is set, so the test can tell when the first one arrives.
        QList<QImage> images;
        void setImage(const QImage& image) override { images << image; }
    };
    DocumentImageManager documents;
    auto view = std::make_shared<View>();
    const QString url = HeadHelper::userAvatarURL(ip_->ALIYUNOSS, me, "7");
    documents.addImgFromDocument(view, "profile", url, false);
    ASSERT_TRUE(waitUntil([&] { return !view->images.isEmpty(); }, 30000));
    EXPECT_EQ(view->images.first().size(), QSize(640, 320));
    // Once the image is delivered, the same pair of folder name and address must be found in the
    // cache.
    EXPECT_FALSE(documents.isDownload("profile", url).isEmpty());
}

// The upload carries the user's signed headers: without a signed-in user (or as another user)
// the server refuses it before taking the picture.
TEST_F(FileTransferTest, AnAvatarUploadNeedsItsOwnersSignIn) {
    const QString me = signInDemo1();
    // The name starts with demo1's uid, so the picture belongs to demo1 in all three attempts and
    // only the signing user changes.
    const QString name = me + QStringLiteral("_signed.jpg");
    // Random bytes are enough, because the upload does not need a picture that can be decoded.
    writeFile(HeadHelper::getUserAvatarSavedDirHasSlash() + name, randomBytes(4000, 3));
    const auto attempt = [&](const TransferContext& context) {
        HeadHelper head(context);
        // 0 means no answer yet, which the wait below depends on.
        auto outcome = std::make_shared<int>(0);  // 1 uploaded, -1 failed
        head.processAvatarUpload(name, nullptr, [outcome] { *outcome = -1; }, [outcome](const QVariant&) { *outcome = 1; });
        EXPECT_TRUE(waitUntil([&] { return *outcome != 0; }, 30000));
        return *outcome;
    };
    // A copy, so that context_ keeps demo1's session for the last attempt.
    TransferContext nobody = context_;
    nobody.currentUser = nullptr;
    EXPECT_EQ(attempt(nobody), -1);
    TransferContext other = context_;
    const auto demo2 = testsupport::DevUser::signIn(servertest::server(), QStringLiteral("demo2"));
    const IMLoginUserPtr demo2User = demo2->user;
    other.currentUser = [demo2User] { return demo2User; };  // demo2's headers, demo1's picture
    EXPECT_EQ(attempt(other), -1);
    // The same file goes through with its owner's session. This shows that the two refusals came
    // from the sign-in and not from the file or its name.
    EXPECT_EQ(attempt(context_), 1);
}

TEST_F(FileTransferTest, AvatarChecksBeforeUpload) {
    signInDemo1();
    HeadHelper head(context_);
    // The limit is the same as for pictures, 2097152 bytes included, but the toasts have their own
    // wording. The name with a path in it is refused without a toast.
    struct Case {
        const char* name;
        qint64 size;
        bool uploads;
        QString toast;
    } cases[] = {
        {"1001_limit.jpg", 2097152, true, QString()},
        {"1001_over.jpg", 2097153, false, QStringLiteral("warn:要上传的头像过大，上传失败！")},
        {"1001_empty.jpg", 0, false, QStringLiteral("warn:要上传的头像文件大小为0，上传失败！")},
        {"../1001_x.jpg", 10, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts_.events.clear();
        const QString name = QString::fromLatin1(c.name);
        if (FileMeta::safeFileName(name) == name)
            writeFile(HeadHelper::getUserAvatarSavedDirHasSlash() + name, randomBytes(c.size, 11));
        auto failed = std::make_shared<int>(0);
        auto ok = std::make_shared<int>(0);
        head.processAvatarUpload(name, nullptr, [failed] { ++*failed; }, [ok](const QVariant&) { ++*ok; });
        // Only the accepted row waits. For the others the counts are read right after the call, so
        // the failure callback has to run before it returns.
        if (c.uploads) {
            ASSERT_TRUE(waitUntil([&] { return *ok + *failed > 0; }, 30000));
        }
        EXPECT_EQ(*ok, c.uploads ? 1 : 0);
        EXPECT_EQ(*failed, c.uploads ? 0 : 1);
        EXPECT_EQ(toasts_.shown(), c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
    }
}

TEST_F(FileTransferTest, AvatarCacheMemoryFirstDiskOnlyWhenAsked) {
    ImageCache cache(dataDir_.file("cache"));
    // An address nothing answers: a hit must complete without network, a miss fails.
    context_.ipServer = std::make_shared<IPServer>();
    // A new IPServer with an address of its own, put into context_ before the FileDownloadHelper
    // is built from it.
    context_.ipServer->ALIYUNOSS = QStringLiteral("http://127.0.0.1:1/");
    FileDownloadHelper downloads(QStringLiteral("1"), context_, &cache);
    const QString url = HeadHelper::userAvatarURL(context_.ipServer->ALIYUNOSS, "5", "3");
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    // Stored under the address with version 3, so only a load with the same uid and version finds
    // it. The image goes to disk as well, as the loads after clearMemory() show.
    cache.store(img, url, true);

    int calls = 0;
    bool ok = false;
    // The last argument says whether the disk may be read. It is false here, so only memory can
    // give this hit.
    downloads.loadUserAvatarWithUID(QStringLiteral("5"), "3", "t", [&](bool s, const QImage&) { ++calls; ok = s; }, false);
    EXPECT_EQ(calls, 1) << "a memory hit completes at once";
    EXPECT_TRUE(ok);

    cache.clearMemory();
    struct Case {
        bool diskFlag;
        bool ok;
    } cases[] = {{true, true}, {false, false}};
    // With memory cleared, the flag decides: true finds the file on disk, false goes on to the
    // dead address and fails.
    for (const Case& c : cases) {
        // Cleared in each turn, or an image that the disk hit had put back into memory would
        // answer the second row.
        cache.clearMemory();
        calls = 0;
        downloads.loadUserAvatarWithUID(QStringLiteral("5"), "3", "t", [&](bool s, const QImage&) { ++calls; ok = s; }, c.diskFlag);
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }, 30000));
        EXPECT_EQ(ok, c.ok) << "disk flag " << c.diskFlag;
    }

    // Despite its name the method is given the uid here, not an address.
    downloads.clearCacheWithUrl(QStringLiteral("5"));
    EXPECT_TRUE(cache.imageFromMemory(HeadHelper::userAvatarURL(context_.ipServer->ALIYUNOSS, "5")).isNull());
    calls = 0;
    downloads.loadUserAvatarWithUID(std::nullopt, "t", [&](bool s, const QImage&) { ++calls; ok = s; }, true);
    // ok || s keeps a success of the call above, so the check below fails if either of the two
    // succeeds. Without an id both must call back at once, which is why nothing waits here.
    downloads.loadGroupAvatar(std::nullopt, "t", [&](bool s, const QImage&) { ++calls; ok = ok || s; });
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(ok);
}

// ---- plain downloads ----

TEST(DownloadNameTest, SuggestedNamesBecomeSafeBaseNames) {
    // Used for the rows whose urlText is null.
    const QUrl url(QStringLiteral("http://h/BinaryDownloader?action=image_d&file_name=x"));
    struct Case {
        QByteArray disposition;
        const char* urlText;
        QString want;
    } cases[] = {
        {"attachment; filename=\"report.pdf\"", nullptr, "report.pdf"},
        {"attachment; filename=\"../x\"", nullptr, "x"},
        {"attachment; filename=\"/etc/x\"", nullptr, "x"},
        {"attachment; filename=\"a/b\"", nullptr, "b"},
        {"attachment; filename=\"a\\\\b\"", nullptr, "b"},
        {"attachment; filename=\"\"", "http://h/", "download"},
        {"attachment; filename=\"..\"", nullptr, "download"},
        {"attachment; filename*=UTF-8''..%2F%E6%88%91.txt", nullptr, "我.txt"},
        {"", "http://h/files/a%20b.txt", "a b.txt"},
        {"", "http://h/files/..%2F..%2Fetc%2Fpasswd", "passwd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposition.toStdString());
        EXPECT_EQ(FileDownloadHelper::suggestedFileName(c.disposition, c.urlText ? QUrl(QString::fromLatin1(c.urlText)) : url),
                  c.want);
    }
}

TEST_F(FileTransferTest, CommonDownloadStaysInItsFolder) {
    QTemporaryDir src;
    const QByteArray content = randomBytes(70000, 5);
    // A peer may give any name; the server echoes it in its reply headers.
    for (const QString& given : {QStringLiteral("../escape.bin"), QStringLiteral("/etc/escape.bin"), QStringLiteral("a/escape.bin")}) {
        SCOPED_TRACE(given.toStdString());
        writeFile(src.filePath("f.bin"), content);
        // Uploads under the hostile name first, so that the download below asks for that very name
        // and gets it back from the server.
        const auto up = upload(src.filePath("f.bin"),
                               servertest::server().httpBase() + "/api/files/fileUpload/" + config_.uploadPathKey1 + '/' +
                                   config_.uploadPathKey2,
                               {{"user_uid", "1001"}, {"file_name", given}, {"token", config_.uploadToken + "_token"}});
        ASSERT_EQ(up->successes, 1);
        const QString dir = dataDir_.file("Documents/mirelux_pro/file");
        FileDownloadHelper downloads(QStringLiteral("1001"), context_);
        QString saved;
        int calls = 0;
        qint64 lastDone = 0;
        downloads.downloadCommonFile(
            servertest::server().httpBase() + '/' + fm_->getImageDownloadURL(given, false), dir,
            [&](qint64 done, qint64) { lastDone = done; },
            [&](bool ok, const QString& path) {
                ++calls;
                if (ok) saved = path;
            });
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }, 30000));
        // All three given names end in the same base name, directly inside dir.
        EXPECT_EQ(saved, dir + "/escape.bin");
        // The last progress report must be the full 70000 bytes, so progress does not stop short
        // of the end.
        EXPECT_EQ(lastDone, content.size());
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content);
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        // The second and third turn save under the same name and must still leave one file, which
        // means that the old one is replaced.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"escape.bin"}) << "no partial files left";
    }
    // A name that the server does not have must report false and leave no file behind. The folder
    // may be empty or not exist at all; entryList() is empty in both cases.
    int calls = 0;
    bool ok = true;
    FileDownloadHelper downloads(QStringLiteral("1001"), context_);
    downloads.downloadCommonFile(servertest::server().httpBase() + "/BinaryDownloader?action=image_d&file_name=none",
                                 dataDir_.file("d2"), nullptr, [&](bool s, const QString&) { ++calls; ok = s; });
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }, 30000));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(QDir(dataDir_.file("d2")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace

}  // namespace test_filetransfer
