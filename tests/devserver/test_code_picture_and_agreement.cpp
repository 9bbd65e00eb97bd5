// What a person meets before signing in: the image code drawn so that it can be read, and the
// service agreement and privacy terms pages the agreement line links to.
#include "devserver/CodeIssuer.h"
#include "devserver/CodePicture.h"
#include "support/DevServer.h"
#include "support/Wait.h"

#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using namespace devserver;

namespace {

// qGray weighs the channels (11r + 16g + 5b) / 32, so pure red gives 87 and counts as ink while
// pure green gives 127 and does not. The background is required to be above 200, well clear of
// this limit.
bool isInk(QRgb c) { return qGray(c) < 120; }

// Compares exact colours, so the softened edges of strokes count too, not only the dark pixels
// that isInk() accepts.
int differingPixels(const QImage& image, QRgb background) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != background;
    return n;
}

// Dark pixels in the vertical band [x0, x1).
int inkIn(const QImage& image, int x0, int x1) {
    // The band is clipped to the image, so one that reaches past an edge counts only the columns
    // that exist, and an empty band gives 0.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x) n += isInk(image.pixel(x, y));
    return n;
}

// Finds the background without knowing its colour, relying on it covering more pixels than any
// other single colour. counts.value() gives 0 for a colour not in the table, so the starting value
// 0 loses to the first real entry.
QRgb mostCommon(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(best)) best = it.key();
    return best;
}

class CodePictures : public ::testing::TestWithParam<const char*> {};

TEST_P(CodePictures, HaveTheSizeAndOneReadableMarkPerCharacter) {
    const QString code = QString::fromUtf8(GetParam());
    const QImage image = drawCodePicture(code);
    // Fatal, because the bands below are worked out for a width of 100.
    ASSERT_EQ(image.size(), QSize(100, 40));
    const QRgb background = mostCommon(image);
    EXPECT_GT(differingPixels(image, background), 300);
    EXPECT_GT(qGray(background), 200) << "the background is light";
    // Every character leaves dark strokes in its own part of the width.
    const double margin = 4, cell = (100 - 2 * margin) / code.size();
    for (int i = 0; i < code.size(); ++i) {
        // Trims 15% off both sides of a cell, so a neighbour's overhanging stroke is not taken for
        // this character's. For "123456" a cell is 92 / 6 = 15.33 wide, and character 0 is looked
        // for in columns 6 to 16; for "1" the band runs from 17 to 81.
        const int x0 = int(margin + cell * i + cell * 0.15), x1 = int(margin + cell * (i + 1) - cell * 0.15);
        EXPECT_GT(inkIn(image, x0, x1), 15) << "character " << i << " of " << GetParam();
    }
    // Nothing dark outside the characters' area.
    EXPECT_EQ(inkIn(image, 0, 2), 0);
    // With the check before it, this covers the two outermost columns on either side. The margin
    // is 4, so strokes may still lean two columns into it.
    EXPECT_EQ(inkIn(image, 98, 100), 0);
}

// "000000" shows that repeated characters each get their own mark, "1" stretches one cell over the
// whole width, and the last code goes beyond letters and digits. Each character is one UTF-16
// unit, as the division by code.size() requires.
INSTANTIATE_TEST_SUITE_P(Codes, CodePictures, ::testing::Values("123456", "000000", "789012", "AbZx09", "1", "ab?#中"));

// Drawing has to be repeatable because later tests draw a code again and compare the result pixel
// by pixel with a PNG.
TEST(CodePicture, TheSameCodeGivesTheSamePictureAndOthersDiffer) {
    EXPECT_EQ(drawCodePicture("123456"), drawCodePicture("123456"));
    EXPECT_NE(drawCodePicture("123456"), drawCodePicture("123457"));
    EXPECT_NE(drawCodePicture("8"), drawCodePicture("0"));
    EXPECT_EQ(drawCodePicture("abc"), drawCodePicture("abc"));
}

TEST(CodePicture, TheIssuedCodeIsDrawnAndStillVerifiesOnce) {
    for (const QString& fixed : {QString(), QStringLiteral("246810")}) {
        CodeIssuer codes(fixed);
        const QString code = codes.issue("image:13800000001");
        const QImage decoded = QImage::fromData(codePicturePng(code), "PNG");
        ASSERT_FALSE(decoded.isNull());
        // QImage equality also compares the pixel format, and the PNG reader chooses its own,
        // hence the conversion.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), drawCodePicture(code));
        // The wrong guess switches to 000001 if the issued code happens to be 000000. A wrong
        // attempt must not use the code up: the right one still passes afterwards, but only once.
        EXPECT_FALSE(codes.consume("image:13800000001", code == u"000000" ? "000001" : "000000"));
        EXPECT_TRUE(codes.consume("image:13800000001", code));
        EXPECT_FALSE(codes.consume("image:13800000001", code));
    }
}

// ---- through the running server --------------------------------------------------------------

struct Fetched {
    // Stays 0 when no HTTP status was received, so the status checks fail in that case.
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// One server process serves the whole suite. It is started before the first test and stopped in
// TearDownTestSuite(), not left to the destruction of statics at exit.
class ServedPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<testsupport::DevServer>();  // random codes, printed
        ASSERT_TRUE(server_->start()) << server_->errorText().toStdString();
    }
    static void TearDownTestSuite() { server_.reset(); }

    static Fetched get(const QString& path) {
        // Declared before the reply so that it is destroyed after it. The manager is the reply's
        // parent and would otherwise delete it first, leaving the unique_ptr to delete it again.
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(server_->httpBase() + path))));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }));
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    }

    static std::unique_ptr<testsupport::DevServer> server_;
};
std::unique_ptr<testsupport::DevServer> ServedPages::server_;

TEST_F(ServedPages, TheImageCodePictureShowsTheCodeTheServerExpects) {
    for (const char* phone : {"13800000001", "13800000002"}) {
        const Fetched f = get(QStringLiteral("/api/general/getImgCode/") + phone);
        ASSERT_EQ(f.status, 200);
        EXPECT_EQ(f.contentType, "image/png");
        const QImage picture = QImage::fromData(f.body, "PNG");
        ASSERT_EQ(picture.size(), QSize(100, 40));
        // The trailing space ends the phone number, so the digits captured next can only be the
        // code.
        const QString line = QStringLiteral("devserver code image:%1 ").arg(QLatin1String(phone));
        // The picture may arrive before the printed line has been read, so the output is waited
        // for before it is searched.
        ASSERT_TRUE(server_->waitForOutput(line));
        const QRegularExpression printed(QRegularExpression::escape(line) + QStringLiteral("(\\d{6})"));
        const auto match = printed.match(server_->output());
        ASSERT_TRUE(match.hasMatch());
        // The picture is not decoded into digits: the printed code is drawn again here and must
        // match it exactly.
        EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32), drawCodePicture(match.captured(1)));
    }
    EXPECT_EQ(get("/api/general/getImgCode/not-a-phone").status, 404);
}

// The two flags say whether a section in that language must be there; false means it must be
// absent.
struct PageCase {
    const char* path;
    const char* title;
    bool chinese;
    bool english;
};

TEST_F(ServedPages, TheAgreementPagesAreServedInChineseAndEnglish) {
    const PageCase cases[] = {
        {"/agreement/service.html", "服务协议 / Service Agreement", true, true},
        {"/agreement/service.html?lang=zh", "服务协议", true, false},
        {"/agreement/service.html?lang=en", "Service Agreement", false, true},
        {"/agreement/privacy.html", "隐私条款 / Privacy Terms", true, true},
        {"/agreement/privacy.html?lang=zh", "隐私条款", true, false},
        {"/agreement/privacy.html?lang=en", "Privacy Terms", false, true},
        {"/agreement.html", "用户协议和隐私政策 / User Agreement and Privacy Policy", true, true},
        {"/agreement.html?lang=en", "User Agreement and Privacy Policy", false, true},
    };
    for (const PageCase& c : cases) {
        // Adds the path to any failure message in this round, as all the cases share the same
        // assertions.
        SCOPED_TRACE(c.path);
        const Fetched f = get(QString::fromUtf8(c.path));
        ASSERT_EQ(f.status, 200);
        EXPECT_EQ(f.contentType, "text/html; charset=utf-8");
        const QString html = QString::fromUtf8(f.body);
        EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
        EXPECT_TRUE(html.contains(QStringLiteral("<title>%1</title>").arg(QString::fromUtf8(c.title))));
        EXPECT_TRUE(html.contains(QStringLiteral("<h1>%1</h1>").arg(QString::fromUtf8(c.title))));
        EXPECT_EQ(html.contains("<section lang=\"zh-CN\">"), c.chinese);
        EXPECT_EQ(html.contains("<section lang=\"en\">"), c.english);
        // Real paragraphs, not an empty shell.
        EXPECT_GE(html.count("<p>"), 5);
        // Together with the count, this rules out reaching five paragraphs with empty ones. It
        // applies to the one-language pages as well.
        EXPECT_FALSE(html.contains("<p></p>"));
    }
    // The service agreement and the privacy terms are different texts.
    EXPECT_NE(get("/agreement/service.html").body, get("/agreement/privacy.html").body);
    EXPECT_EQ(get("/agreement/other.html").status, 404);
}

}  // namespace
