// The local server's file pieces: the multipart form reader and the HTTP range reader.
#include "devserver/FileStore.h"

#include <gtest/gtest.h>

namespace {

using devserver::ByteRange;
using devserver::RangeResult;

TEST(DevserverFilesTest, RangeHeaders) {
    // first and last are both inclusive, so 5000 bytes end at 4999 and an end of 6000 is cut back
    // to that. A start of 5000 is past the end and unsatisfiable. None stands for what is not
    // taken as a single range, the suffix form bytes=-500 among them.
    const struct {
        const char* header;
        qint64 length;
        RangeResult result;
        qint64 first, last;
    } cases[] = {
        {"bytes=100-", 5000, RangeResult::Ok, 100, 4999},
        {"bytes=0-9", 5000, RangeResult::Ok, 0, 9},
        {"bytes=4990-6000", 5000, RangeResult::Ok, 4990, 4999},
        {"bytes=5000-", 5000, RangeResult::Unsatisfiable, 0, 0},
        {"bytes=-500", 5000, RangeResult::None, 0, 0},
        {"bytes=0-1,5-6", 5000, RangeResult::None, 0, 0},
        {"bytes=9-3", 5000, RangeResult::None, 0, 0},
        {"items=1-", 5000, RangeResult::None, 0, 0},
        {"", 5000, RangeResult::None, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        ByteRange r;
        EXPECT_EQ(devserver::parseRange(c.header, c.length, r), c.result);
        // The other results leave nothing to compare; the zeros in their rows are filler.
        if (c.result == RangeResult::Ok) {
            EXPECT_EQ(r.first, c.first);
            EXPECT_EQ(r.last, c.last);
        }
    }
}

TEST(DevserverFilesTest, MultipartForms) {
    // The file holds the text of the closing delimiter in the middle of a line, where it is
    // content: a delimiter counts at the start of a line.
    const QByteArray body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"user_uid\"\r\n\r\n1001\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"file_name\"\r\n\r\n\xe6\x88\x91.jpg\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\nbin--XyZ--\r\nary\r\n--XyZ--\r\n";
    const auto form = devserver::parseMultipart("multipart/form-data; boundary=\"XyZ\"", body);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->fields.value("user_uid"), "1001");
    EXPECT_EQ(form->fields.value("file_name"), QString::fromUtf8("我.jpg"));
    EXPECT_TRUE(form->hasFile);
    EXPECT_EQ(form->fileName, "a.bin");
    // The line break inside the content stays, while the one before the closing delimiter belongs
    // to the delimiter and is dropped.
    EXPECT_EQ(form->fileContent, QByteArray("bin--XyZ--\r\nary"));

    // A part that is never closed, a body without a delimiter and an empty body.
    for (const QByteArray& bad : {QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"),
                                  QByteArray("no delimiter at all"), QByteArray()})
        EXPECT_FALSE(devserver::parseMultipart("multipart/form-data; boundary=XyZ", bad)) << bad.toStdString();
    EXPECT_FALSE(devserver::parseMultipart("application/json", body));
    // Without a boundary parameter there is nothing to split the body by.
    EXPECT_FALSE(devserver::parseMultipart("multipart/form-data", body));
}

// An upload arrives in pieces of any size: cut anywhere (inside a delimiter, a line break or the
// headers), the form reads the same, the file part going to the sink as it comes.
TEST(DevserverFilesTest, MultipartFormsReadInPiecesOfAnySize) {
    // Begins like a delimiter but differs in its last letter, and ends with all of a delimiter but
    // that letter, right before the real one. The reader has to hold such bytes back until the
    // next ones decide, then pass them on.
    const QByteArray file = QByteArray("\r\n--XyY almost a delimiter\r\n-") + QByteArray(3000, 'q') + "\r\n--Xy";
    // Text before the first delimiter and after the last is skipped, and a second file reaches
    // neither the sink nor fileName.
    const QByteArray body = "preamble\r\n--XyZ\r\nContent-Disposition: form-data; name=\"user_uid\"\r\n\r\n1001\r\n"
                            "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n\r\n" +
                            file + "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"b.bin\"\r\n\r\n"
                                   "second file, dropped\r\n--XyZ--\r\nepilogue";
    // The delimiter with its line break is seven bytes long, so the smaller pieces cut it in
    // different places; the last size feeds the body at once.
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(7), qsizetype(64), body.size()}) {
        SCOPED_TRACE(piece);
        QByteArray got;
        int calls = 0;
        const auto reader = devserver::MultipartReader::create("multipart/form-data; boundary=XyZ",
                                                               [&](const char* data, qsizetype size) {
                                                                   got.append(data, size);
                                                                   ++calls;
                                                                   return true;
                                                               });
        ASSERT_TRUE(reader);
        for (qsizetype at = 0; at < body.size(); at += piece) ASSERT_TRUE(reader->feed(body.constData() + at, std::min(piece, body.size() - at)));
        EXPECT_TRUE(reader->complete());
        EXPECT_EQ(reader->form().fields.value("user_uid"), "1001");
        EXPECT_EQ(reader->form().fileName, "a.bin");
        EXPECT_EQ(got, file);
        // Checked for single bytes alone, since larger pieces may rightly reach the sink in a few
        // calls.
        if (piece == 1) {
            EXPECT_GT(calls, 100) << "handed on as it comes, not kept to the end";
        }
    }

    // Feeds the form in one go and tells whether feed() turned it down; sinkTakes is what the sink
    // answers.
    const auto refused = [](const QByteArray& form, bool sinkTakes = true) {
        const auto reader = devserver::MultipartReader::create(
            "multipart/form-data; boundary=XyZ", [sinkTakes](const char*, qsizetype) { return sinkTakes; });
        return !reader->feed(form.constData(), form.size());
    };
    const QByteArray part = "--XyZ\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n";
    EXPECT_TRUE(refused("--XyZ\r\nContent-Disposition: form-data; name=\"big\"\r\n\r\n" +
                        QByteArray(devserver::MultipartReader::kMaxFieldBytes + 1, 'f') + "\r\n--XyZ--"))
        << "a field beyond its size";
    EXPECT_TRUE(refused(part.repeated(devserver::MultipartReader::kMaxParts + 1) + "--XyZ--")) << "too many parts";
    // The headers never reach their closing blank line, so the limit has to stop them while they
    // are still being read.
    EXPECT_TRUE(refused("--XyZ\r\nX: " + QByteArray(devserver::MultipartReader::kMaxHeaderBytes + 1, 'h'))) << "endless headers";
    EXPECT_TRUE(refused("--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a\"\r\n\r\n" +
                            QByteArray(100, 'x') + "\r\n--XyZ--",
                        false))
        << "the sink cannot keep it";
    EXPECT_TRUE(refused("--XyZ!!")) << "neither a part nor the end";
    // Exactly kMaxParts is accepted, and with the refusal of one more above this pins the limit to
    // the number itself.
    EXPECT_FALSE(refused(part.repeated(devserver::MultipartReader::kMaxParts) + "--XyZ--"));
    // MIME allows a boundary of at most 70 characters, so 71 is refused at creation and the empty
    // sink is never called.
    EXPECT_FALSE(devserver::MultipartReader::create("multipart/form-data; boundary=" + QByteArray(71, 'b'), {}));
}

}  // namespace
