// The local server's file pieces: the multipart form reader and the HTTP range reader.
#include "devserver/FileStore.h"

#include <gtest/gtest.h>

namespace {

using devserver::ByteRange;
using devserver::RangeResult;

TEST(DevserverFilesTest, RangeHeaders) {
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
        if (c.result == RangeResult::Ok) {
            EXPECT_EQ(r.first, c.first);
            EXPECT_EQ(r.last, c.last);
        }
    }
}

TEST(DevserverFilesTest, MultipartForms) {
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
    EXPECT_EQ(form->fileContent, QByteArray("bin--XyZ--\r\nary"));

    for (const QByteArray& bad : {QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"),
                                  QByteArray("no delimiter at all"), QByteArray()})
        EXPECT_FALSE(devserver::parseMultipart("multipart/form-data; boundary=XyZ", bad)) << bad.toStdString();
    EXPECT_FALSE(devserver::parseMultipart("application/json", body));
    EXPECT_FALSE(devserver::parseMultipart("multipart/form-data", body));
}

}  // namespace
