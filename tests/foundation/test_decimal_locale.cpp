// Numbers in texts are read and written with "." as the point whatever the process locale: Qt
// sets the C locale from the environment (LC_NUMERIC), and a C reader then takes "," instead.
#include "foundation/FileTool.h"
#include "foundation/Json.h"
#include "foundation/TimeTool.h"
#include "foundation/ViewHelpers.h"
#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(LeadingNumber, ReadsTheCReadersForms) {
    const struct {
        const char* text;
        double value;
    } rows[] = {
        {"12.50", 12.5},   {"  -2.5e1x", -25},  {"+1.5", 1.5},  {".5", 0.5},     {"5.", 5},
        {"1.5e", 1.5},     {"1,5", 1},          {"+-1", 0},     {"-+1", 0},      {"--1", 0},
        {"abc", 0},        {"", 0},             {"0x10", 16},   {"0x1.8p1", 3},  {"0x", 0},
        {"0xg", 0},        {"1e400", kInf},     {"-1e400", -kInf}, {"1e-400", 0}, {"0.00001e-330", 0},
        {"123456789e301", kInf}, {"inf", kInf}, {"-Infinity", -kInf}, {"0x1p2000", kInf},
        {"-0xeep9999", -kInf}, {"0x1p-2000", 0},  {"0x0.0001p-1070", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Json::leadingNumber(QString::fromLatin1(r.text)), r.value);
        // The same as the C library in the "C" locale.
        EXPECT_EQ(Json::leadingNumber(QString::fromLatin1(r.text)), std::strtod(QByteArray(r.text).trimmed().constData(), nullptr));
    }
    EXPECT_TRUE(std::isnan(Json::leadingNumber(QStringLiteral("nan"))));
}

// One test, so that ctest (a process per test) builds the locale once when it must.
TEST(CommaLocale, NumbersAreReadAndWrittenWithAPoint) {
    testsupport::CommaDecimalLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale: " << comma.why().toStdString();
    // The C library now reads the way a German or French user's environment makes it read.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << comma.name().toStdString();

    // Amounts.
    const struct {
        const char* in;
        const char* out;
    } rows[] = {{"12.50", "12.5"}, {"3.00", "3"},   {"0.125", "0.125"}, {"1234567.1", "1234567.1"},
                {"-2.5", "-2.5"},  {" 7.25 ", "7.25"}, {"1,5", "1"},    {"abc", "0"},
                {"", "0"},         {"-0.00", "0"}};
    for (const auto& r : rows) EXPECT_EQ(reSolveDecimalsString(QString::fromLatin1(r.in)), QString::fromLatin1(r.out)) << r.in;

    // Timestamps with a fraction keep it.
    EXPECT_EQ(TimeTool::stringToDate(QStringLiteral("1700000000.75")).toMSecsSinceEpoch(), 1700000000750);
    EXPECT_EQ(Json::leadingNumber(QStringLiteral("0.5")), 0.5);

    // Sizes are written with a point.
    EXPECT_EQ(FileTool::getConvenientFileSize(1536), QStringLiteral("1.50KB"));
    EXPECT_EQ(QString::asprintf("%.2f", 2.5), QStringLiteral("2.50"));
}

}  // namespace
