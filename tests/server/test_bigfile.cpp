// The resumable big-file download against the local server: resume with a range, a server that
// ignores ranges, the MD5 check, per-percent progress, pause, cancel and replaced tasks. Bytes go
// to "<md5>.part" and become the named file only when whole and checked.
#include "ServerTestEnv.h"
#include "server/BigFileDownloadManager.h"
#include "server/FileUploadHelper.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

// Keeps the manager's reports in the order they came. The tests compare that order, so it is part
// of the behaviour they fix: a new or moved report in the manager makes them fail.
struct Recorder : BigFileDownloadManagerDelegate {
    QStringList events;  // "pre", "progress", "exception", "success", "cancel", "pause"
    QList<double> fractions;
    QString savedPath;
    QString lastMd5;
    void onPreExecute(const QString& md5) override { add("pre", md5); }
    void onProgressUpdate(const QString& md5, double p) override {
        fractions << p;
        add("progress", md5);
    }
    void onPostExecute_onException(const QString& md5, const QString&) override { add("exception", md5); }
    void onPostExecute_onSucess(const QString& md5, const QString& path) override {
        savedPath = path;
        add("success", md5);
    }
    void onCancel(const QString& md5) override { add("cancel", md5); }
    void onPause(const QString& md5) override { add("pause", md5); }
    // Only a success or an exception ends a task here. A pause is not an end, because the
    // exception report of the stopped transfer still follows it.
    bool ended() const { return events.contains("success") || events.contains("exception"); }
    // How many progress reports come depends on how the bytes arrive, so they are left out before
    // the order of the other events is compared.
    QStringList withoutProgress() const {
        QStringList out;
        for (const QString& e : events)
            if (e != u"progress") out << e;
        return out;
    }

private:
    void add(const char* e, const QString& md5) {
        events << QString::fromLatin1(e);
        lastMd5 = md5;
    }
};

// The same seed gives the same bytes in every run, so the content and its MD5 do not change
// between runs.
QByteArray randomBytes(qint64 n, quint32 seed) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < n; ++i) b[i] = static_cast<char>(gen.bounded(256));
    return b;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QFile does not create missing folders, so the path is made first. The ASSERTs below return
    // from this helper only; the calling test is marked as failed but goes on.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// One big file on the server for the whole suite.
struct ServerFile {
    QByteArray content;
    QString md5;
    QString url;
};

const ServerFile& serverFile() {
    // The static's initialiser runs once for the process, so the upload happens on the first call
    // and later tests reuse its address. A failed upload leaves the url empty, which SetUp() turns
    // into a failure of the test being set up.
    static ServerFile file = [] {
        ServerFile f;
        const ClientConfig config = servertest::installServerConfig();
        f.content = randomBytes(300000, 99);
        f.md5 = QString::fromLatin1(QCryptographicHash::hash(f.content, QCryptographicHash::Md5).toHex());
        QTemporaryDir dir;
        const QString path = dir.filePath("big.bin");
        writeFile(path, f.content);
        // Both callbacks set this, so a refused upload ends the wait at once instead of using up
        // the 30 seconds. The wait also keeps the temporary folder in place while the file is
        // being sent.
        bool done = false;
        FileUploadHelper::uploadFileImpl(
            path, "big.bin",
            servertest::server().httpBase() + "/api/files/fileUpload/" + config.uploadPathKey1 + '/' + config.uploadPathKey2,
            {{"user_uid", "1001"}, {"file_name", "big.bin"}, {"token", config.uploadToken + "_token"}}, nullptr,
            [&](const QVariantMap& reply) {
                f.url = reply.value("data").toMap().value("fileUrl").toString();
                done = true;
            },
            [&](const std::optional<HttpError>&) { done = true; });
        waitUntil([&] { return done; }, 30000);
        return f;
    }();
    return file;
}

class BigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = &serverFile();
        ASSERT_FALSE(file_->url.isEmpty());
        // The manager holds the address of rec_. The tests clear it by assigning a new Recorder,
        // which keeps that address, so the delegate need not be set again.
        manager_.setDelegate(&rec_);
    }
    QString dir() const { return data_.file("Documents/mirelux_pro/file"); }
    QString path() const { return dir() + "/big.bin"; }
    QString part(const QString& md5) const { return dir() + '/' + BigFileDownloadManager::partFileName(md5); }
    // Continues from what the part file holds.
    void startFrom(const QByteArray& inPart, const QString& url, const QString& md5) {
        // Null and empty differ here: a null array means no part file at all, while an empty one
        // would write a part of zero bytes. Either way the offset given to startTask() is the
        // array's size.
        if (!inPart.isNull()) writeFile(part(md5), inPart);
        manager_.startTask(md5, inPart.size(), dir(), "big.bin", file_->content.size(), url);
    }
    // A named file already there, said to be complete.
    void startNamed(const QByteArray& named, const QString& url, const QString& md5) {
        // Puts the bytes under the final name, not the part name, and passes their length as what
        // is already there. When that equals the full size, the manager has nothing left to fetch
        // and only has to decide whether the content is right.
        writeFile(path(), named);
        manager_.startTask(md5, named.size(), dir(), "big.bin", file_->content.size(), url);
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // manager goes before the recorder it reports to, and the data folder goes last.
    testsupport::ScopedDataDir data_;
    const ServerFile* file_ = nullptr;
    Recorder rec_;
    BigFileDownloadManager manager_{nullptr, QStringLiteral("1001")};
};

TEST_F(BigFileTest, DownloadsResumesAndRestartsToTheRightContent) {
    const qint64 size = serverFile().content.size();
    const QByteArray prefix = serverFile().content.left(100000);
    QByteArray wrongPrefix = prefix;
    // XOR with a value other than zero always changes the byte, while the length stays 100000. The
    // range request and its reply are therefore in order, and only the MD5 of the joined file can
    // show that the prefix was wrong.
    wrongPrefix[10] = static_cast<char>(wrongPrefix[10] ^ 0x55);
    const QString ignoring = serverFile().url + "&ignore_range=1";
    struct Case {
        const char* name;
        QByteArray onDisk;  // null: no file
        bool ignoreRange;
        QByteArray range;
        bool ok;
    } cases[] = {
        {"from nothing", QByteArray(), false, "", true},
        {"resume", prefix, false, "bytes=100000-", true},
        {"server ignores the range", prefix, true, "bytes=100000-", true},
        {"partial file that does not match", wrongPrefix, false, "bytes=100000-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same two file names, so what the case before left behind is removed
        // first. Otherwise a finished file from one case could make the next one pass.
        QFile::remove(path());
        QFile::remove(part(serverFile().md5));
        rec_ = Recorder();
        testsupport::LogCapture log;
        // Another message's file of the same name, there before: replaced only by a checked whole file.
        const QByteArray other = "another file of the same name";
        writeFile(path(), other);
        startFrom(c.onDisk, c.ignoreRange ? ignoring : serverFile().url, serverFile().md5);
        // The task exists as soon as startTask() returns, so its range header can be read before
        // the event loop has run. With 100000 bytes on disk it asks for "bytes=100000-"; with none
        // it is empty.
        ASSERT_TRUE(manager_.downloadTask());
        EXPECT_EQ(manager_.downloadTask()->rangeHeader(), c.range);
        EXPECT_TRUE(manager_.isDownloading());
        ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }, 30000));
        // The "cancel" comes first even when no task was running, because startTask() drops
        // whatever was current before it begins.
        EXPECT_EQ(rec_.withoutProgress(), (QStringList{"cancel", "pre", c.ok ? "success" : "exception"}));
        EXPECT_EQ(rec_.lastMd5, serverFile().md5);
        if (c.ok) {
            EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::Complete);
            EXPECT_EQ(rec_.savedPath, path());
            EXPECT_EQ(QFileInfo(path()).size(), size);
            EXPECT_TRUE(readAll(path()) == serverFile().content);
            EXPECT_FALSE(QFile::exists(part(serverFile().md5)));
            EXPECT_EQ(manager_.localFileState(path(), serverFile().md5, size), BigFileDownloadManager::LocalState::Complete)
                << "known without reading it again";
        } else {
            EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::Paused);
            EXPECT_FALSE(QFile::exists(part(serverFile().md5))) << "a part that fails its MD5 is removed";
            EXPECT_EQ(readAll(path()), other) << "and the named file is left as it was";
        }
        // One report per whole percent, rising, the last one complete.
        ASSERT_FALSE(rec_.fractions.isEmpty());
        QList<int> percents;
        // The cast drops the decimals, so 0.334 and 0.339 both give 33. Two equal neighbours in
        // this list would mean one percent was reported twice.
        for (double f : rec_.fractions) percents << static_cast<int>(f * 100);
        for (qsizetype i = 1; i < percents.size(); ++i) EXPECT_LT(percents[i - 1], percents[i]);
        EXPECT_DOUBLE_EQ(rec_.fractions.last(), 1.0);
        // A resumed transfer counts the bytes already on disk: 100000 of 300000 makes the first
        // fraction at least a third. When the range is ignored the count starts from zero again,
        // so that case is left out.
        if (c.onDisk.size() > 0 && !c.ignoreRange) {
            EXPECT_GT(rec_.fractions.first(), 0.33);
        }
        EXPECT_EQ(log.contains(QStringLiteral("服务端忽略了Range请求")), c.ignoreRange) << "a full reply starts the file over";
    }
}

TEST_F(BigFileTest, CompleteFileOnDiskFinishesWithoutNetwork) {
    // Nothing listens at this address: any request would fail.
    startNamed(serverFile().content, "http://127.0.0.1:1/none", QString());
    // There is no wait before this check, so the success must be reported from inside startTask().
    // No "pre" appears either, since no transfer begins.
    EXPECT_EQ(rec_.withoutProgress(), (QStringList{"cancel", "success"})) << "no MD5 to check: reported at once";
    EXPECT_EQ(rec_.savedPath, path());
    EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::Complete);

    rec_ = Recorder();
    // With an MD5 the file has to be read first, so the result comes later and the test waits for
    // it. The upper-case digits show that the comparison ignores case.
    startNamed(serverFile().content, "http://127.0.0.1:1/none", serverFile().md5.toUpper());
    ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }));
    EXPECT_EQ(rec_.withoutProgress(), (QStringList{"cancel", "success"}));
    EXPECT_TRUE(readAll(path()) == serverFile().content);

    // A whole part not yet put in place is checked and put in place.
    QFile::remove(path());
    rec_ = Recorder();
    // The offset equals the full size, so there is nothing to request. The part is checked and
    // then takes the final name, which was freed just above.
    startFrom(serverFile().content, "http://127.0.0.1:1/none", serverFile().md5);
    ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }));
    EXPECT_EQ(rec_.withoutProgress(), (QStringList{"cancel", "success"}));
    EXPECT_TRUE(readAll(path()) == serverFile().content);

    // A named file of that length that is another file is not this one, and stays.
    QByteArray other = serverFile().content;
    // One changed bit keeps the length, so only the MD5 tells the two files apart. The expected
    // events have no "pre": the mismatch ends the task and does not start a download.
    other[5] = char(other[5] ^ 1);
    rec_ = Recorder();
    startNamed(other, "http://127.0.0.1:1/none", serverFile().md5);
    ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }));
    EXPECT_EQ(rec_.withoutProgress(), (QStringList{"cancel", "exception"}));
    EXPECT_TRUE(readAll(path()) == other);
}

TEST_F(BigFileTest, ANamedFileIsThisFileOnlyByItsLengthAndContentCheckedOncePerVersion) {
    const QString md5 = serverFile().md5;
    const qint64 size = serverFile().content.size();
    using S = BigFileDownloadManager::LocalState;
    EXPECT_EQ(manager_.localFileState(path(), md5, size), S::NotThisFile) << "missing";
    writeFile(path(), serverFile().content.left(size - 1));
    EXPECT_EQ(manager_.localFileState(path(), md5, size), S::NotThisFile) << "another length";
    // The file on disk is one byte short of the real size, and that shorter length is what is
    // passed here, so it matches.
    EXPECT_EQ(manager_.localFileState(path(), "not-an-md5", size - 1), S::Complete) << "no MD5: its length decides";

    writeFile(path(), serverFile().content);
    int checks = 0;
    QObject::connect(&manager_, &BigFileDownloadManager::fileChecked, [&](const QString& p) {
        EXPECT_EQ(p, path());
        ++checks;
    });
    // The first question starts a check and answers Checking. The result is announced through
    // fileChecked, and the caller has to ask again to learn it. Asking in the meantime starts no
    // second check, which the count of one below confirms.
    EXPECT_EQ(manager_.localFileState(path(), md5.toUpper(), size), S::Checking);
    EXPECT_EQ(manager_.localFileState(path(), md5, size), S::Checking) << "one check at a time";
    ASSERT_TRUE(waitUntil([&] { return checks == 1; }));
    EXPECT_EQ(manager_.localFileState(path(), md5, size), S::Complete);
    EXPECT_EQ(checks, 1) << "read once";

    // Another version of the file (same length, other content) is read again, and is not this file.
    QByteArray other = serverFile().content;
    other[0] = char(other[0] ^ 1);
    writeFile(path(), other);
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The length is the same as before, so the time is moved 5 seconds ahead. The two versions
        // then carry different times even where the file system stores them coarsely and both
        // writes fall close together.
        f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(manager_.localFileState(path(), md5, size), S::Checking);
    ASSERT_TRUE(waitUntil([&] { return checks == 2; }));
    // The answer after the second check is the new content's own; the earlier Complete for the
    // same path, MD5 and length no longer holds.
    EXPECT_EQ(manager_.localFileState(path(), md5, size), S::NotThisFile);
}

TEST_F(BigFileTest, OnlyWebAddressesAreFetched) {
    // Covers a local file, another network scheme and text with no scheme.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "no address"}) {
        SCOPED_TRACE(url);
        rec_ = Recorder();
        manager_.startTask(serverFile().md5, 0, dir(), "big.bin", 10, QString::fromLatin1(url));
        ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }));
        // No "pre" is expected: the address is refused before a transfer begins. The manager
        // pauses the task and then reports the exception, and no part file is made.
        EXPECT_EQ(rec_.withoutProgress(), (QStringList{"cancel", "pause", "exception"}));
        EXPECT_FALSE(QFile::exists(part(serverFile().md5)));
    }
}

TEST_F(BigFileTest, RangeRequestAnsweredWithTheWholeFileStartsOver) {
    // A plain server that answers every request with the whole body and 200.
    const QByteArray whole = "0123456789abcdefghij";
    servertest::CapturingServer raw(whole);
    // The part holds 4 bytes of a 20-byte file. If the full reply were appended to them the file
    // would be 24 bytes long, so the part has to be emptied first.
    writeFile(part(QString()), "0123");
    // With an empty MD5 the manager has no checksum to compare, so the comparison of the content
    // at the end is what proves the restart.
    manager_.startTask(QString(), 4, dir(), "big.bin", whole.size(), raw.base() + "/f");
    ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }));
    EXPECT_TRUE(raw.requests().contains("Range: bytes=4-\r\n"));
    EXPECT_EQ(rec_.withoutProgress(), (QStringList{"cancel", "pre", "success"}));
    EXPECT_EQ(readAll(path()), whole);
}

// Answers every request with the given raw response once its header has arrived.
class RawReplyServer {
public:
    // Unlike CapturingServer, which always sends 200 and a body, this one sends the status line
    // and headers exactly as the test wrote them. It waits for the end of the request's header
    // only, which is enough for a download request without a body.
    explicit RawReplyServer(QByteArray response) : response_(std::move(response)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server_.nextPendingConnection();
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, [this, s, pending] {
                *pending += s->readAll();
                if (!pending->contains("\r\n\r\n")) return;
                s->write(response_);
                s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
    QByteArray response_;
};

TEST_F(BigFileTest, ResumeAcceptsOnlyARangeThatContinuesTheFile) {
    // These 6 bytes follow the 4 in the part file and make up a file of 10. Both ends of a
    // Content-Range count, so "bytes 4-9/10" covers 9 - 4 + 1 = 6 bytes and continues the part
    // exactly, while "bytes 0-5/10" has the right length but the wrong start.
    const QByteArray rest = "456789";
    struct Case {
        const char* name;
        QByteArray status;
        QByteArray contentRange;
        bool ok;
    } cases[] = {
        {"206 from the offset", "206 Partial Content", "bytes 4-9/10", true},
        {"206 from elsewhere", "206 Partial Content", "bytes 0-5/10", false},
        {"206 without a range", "206 Partial Content", "", false},
        {"unexpected 204", "204 No Content", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec_ = Recorder();
        QByteArray response = "HTTP/1.1 " + c.status + "\r\nConnection: close\r\n";
        if (!c.contentRange.isEmpty()) response += "Content-Range: " + c.contentRange + "\r\n";
        // HTTP gives a 204 reply no body, so the rest is left out for that case.
        const QByteArray body = c.status.startsWith("204") ? QByteArray() : rest;
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        RawReplyServer raw(response);
        // The first case ends with a finished file under this name, so it is removed before the
        // next one. The part is simply written anew.
        QFile::remove(path());
        writeFile(part(QString()), "0123");
        manager_.startTask(QString(), 4, dir(), "big.bin", 10, raw.base() + "/f");
        ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }));
        EXPECT_EQ(rec_.events.last(), c.ok ? "success" : "exception");
        // No MD5 is given, so a refusal must come from the status and the range alone. On success
        // the named file holds both pieces joined; on a refusal the part still holds its first 4
        // bytes, ready for another try.
        EXPECT_EQ(readAll(c.ok ? path() : part(QString())), c.ok ? QByteArray("0123456789") : QByteArray("0123"))
            << "nothing is appended out of place";
    }
}

TEST_F(BigFileTest, PauseKeepsThePartialFileAndReportsTheStop) {
    startFrom(serverFile().content.left(1000), serverFile().url, serverFile().md5);
    // The pause comes before the event loop has run. The status and the task pointer change at
    // once, but the stopped transfer reports its end later, as the exception waited for below.
    manager_.pauseTask();
    EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::Paused);
    EXPECT_EQ(manager_.downloadTask(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }));
    EXPECT_EQ(rec_.withoutProgress(), (QStringList{"cancel", "pre", "pause", "exception"}));
    EXPECT_EQ(rec_.lastMd5, serverFile().md5);
    // At least 1000, not exactly: bytes that arrived before the stop may have been added.
    EXPECT_GE(QFileInfo(part(serverFile().md5)).size(), 1000) << "the partial file stays";
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::Paused);

    // Continuing later from what is on disk ends with the whole file.
    rec_ = Recorder();
    // The offset is read from the file, not assumed to be 1000, because it must match what is
    // really there. A wrong offset would leave a gap or an overlap and fail the MD5 check.
    manager_.startTask(serverFile().md5, QFileInfo(part(serverFile().md5)).size(), dir(), "big.bin", serverFile().content.size(),
                       serverFile().url);
    ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }, 30000));
    EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::Complete);
    EXPECT_TRUE(readAll(path()) == serverFile().content);
}

TEST_F(BigFileTest, EndOfAReplacedTaskNeverStopsTheCurrentOne) {
    const QString otherDir = data_.file("other");
    // The first task gets its own folder and MD5, so the two tasks never write to the same part
    // file.
    manager_.startTask("00000000000000000000000000000000", 0, otherDir, "first.bin", 300000, serverFile().url);
    // This pointer is only compared with the new task's and never followed, since the first task
    // may be gone after it is replaced.
    HttpBigFileDownloadTask* first = manager_.downloadTask();
    startFrom(QByteArray(), serverFile().url, serverFile().md5);  // replaces the first task
    EXPECT_NE(manager_.downloadTask(), first);
    ASSERT_TRUE(waitUntil([&] { return rec_.ended(); }, 30000));
    // The second "cancel" belongs to the replacement. Nothing else comes from the first task: a
    // late exception from it would show up in this list, and could have paused the second one.
    EXPECT_EQ(rec_.withoutProgress(), (QStringList{"cancel", "pre", "cancel", "pre", "success"}));
    EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::Complete);
    EXPECT_TRUE(readAll(path()) == serverFile().content);

    // After a clear the transfer goes on unheard.
    rec_ = Recorder();
    QFile::remove(path());
    startFrom(QByteArray(), serverFile().url, serverFile().md5);
    // After this the manager knows no current file and its status is None, although the transfer
    // just started has not been waited for.
    manager_.clear();
    EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::None);
    EXPECT_FALSE(manager_.isCurrentFile(serverFile().md5));
    manager_.startTask(QString(), 0, otherDir, "second.bin", 10, "http://127.0.0.1:1/none");
    // Waits for the exception itself, not for ended(), so that a success reported for the
    // forgotten transfer would not end the wait too early.
    ASSERT_TRUE(waitUntil([&] { return rec_.events.contains("exception"); }, 30000));
    EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::Paused) << "the current task's own failure pauses";
}

TEST_F(BigFileTest, ProgressIsReportedOncePerPercentAndMd5MatchesIgnoringCase) {
    EXPECT_FALSE(manager_.isCurrentFile("ABC"));
    manager_.startTask("abcdef", 0, dir(), "x.bin", 5000, "http://127.0.0.1:1/none");
    HttpBigFileDownloadTask* task = manager_.downloadTask();
    ASSERT_TRUE(task);
    // Starting the task has already recorded events, so the recorder is emptied to hold only the
    // calls made below.
    rec_ = Recorder();
    // The test calls the manager's progress method itself. 0.501 and 0.509 are both 50 percent, so
    // the second is dropped; 0.51 is 51 and is reported. 0.2 is reported too, although it is
    // lower: the rule is that the whole percent changed, not that it rose.
    for (double f : {0.501, 0.509, 0.51, 0.2}) manager_.onDownloadTaskProgressUpdate(task, f);
    EXPECT_EQ(rec_.fractions, (QList<double>{0.501, 0.51, 0.2}));
    EXPECT_TRUE(manager_.isCurrentFile("ABCDEF"));
    // The whole MD5 has to match; a leading part of it is not enough.
    EXPECT_FALSE(manager_.isCurrentFile("abcde"));
    manager_.cancelTask(false);
    EXPECT_EQ(manager_.getFileStatus(), BigFileDownloadManager::Cancelled);
    EXPECT_EQ(manager_.getFileName(), QString());
}

TEST_F(BigFileTest, FileNamesFromAMessageStayInTheFolder) {
    // Only the last part of a given name is used: "../x" and "/etc/x" both become "x", and "a/b"
    // becomes "b". An empty name is replaced by the MD5, so there is always a file name to show.
    for (const char* given : {"../x", "/etc/x", "a/b", ""}) {
        SCOPED_TRACE(given);
        manager_.startTask(serverFile().md5, 0, dir(), QString::fromLatin1(given), 10, "http://127.0.0.1:1/none");
        ASSERT_TRUE(manager_.downloadTask());
        const QString saved = manager_.downloadTask()->savedFilePath();
        // While downloading, the task writes to the part file, whose name comes from the MD5 and
        // not from the message. It must lie directly in the chosen folder whatever name was given.
        EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(dir()).absoluteFilePath());
        EXPECT_EQ(QFileInfo(saved).fileName(), BigFileDownloadManager::partFileName(serverFile().md5));
        EXPECT_EQ(manager_.getFileName(), QString::fromLatin1(given).isEmpty() ? serverFile().md5
                                                                               : QFileInfo(QString::fromLatin1(given)).fileName());
        // Ends this task before the next name is tried, so that each round starts without a
        // running one.
        manager_.cancelTask(false);
    }
}

}  // namespace
