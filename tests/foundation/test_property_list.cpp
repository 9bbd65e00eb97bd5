// The XML property-list codec: every value kind reads back as written, nulls become empty text
// instead of making the file unwritable, malformed text reads as nothing, files are replaced whole.
#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PropertyList, EveryKindReadsBackAsWritten) {
    const QVariantMap root{
        {"text", QStringLiteral("微笑 & <b>")},
        {"whole", qint64(42)},
        {"negative", -7},
        {"real", 2.5},
        {"yes", true},
        {"no", false},
        {"bytes", QByteArray("\x00\x01\xFF", 3)},
        {"list", QVariantList{QStringLiteral("a"), qint64(1), QVariantMap{{"k", QStringLiteral("v")}}}},
        {"empty", QVariantList()},
        {"when", QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC)},
    };
    // Writing and reading go together here, so each check below covers both directions at once.
    const auto back = PropertyList::fromXml(PropertyList::toXml(root));
    ASSERT_TRUE(back.has_value());
    const QVariantMap map = back->toMap();
    EXPECT_EQ(map.value("text").toString(), QStringLiteral("微笑 & <b>"));
    // Integers are compared through toLongLong, so the test does not depend on which integer width
    // the reader picks; -7 went in as an int and 42 as a qint64.
    EXPECT_EQ(map.value("whole").toLongLong(), 42);
    EXPECT_EQ(map.value("negative").toLongLong(), -7);
    EXPECT_DOUBLE_EQ(map.value("real").toDouble(), 2.5);
    // The type is checked as well, because toBool would also accept the number 1 or the text
    // "true".
    EXPECT_EQ(map.value("yes").typeId(), QMetaType::Bool);
    EXPECT_TRUE(map.value("yes").toBool());
    EXPECT_FALSE(map.value("no").toBool());
    // The explicit length matters: without it the array would end at the leading zero byte and be
    // empty.
    EXPECT_EQ(map.value("bytes").toByteArray(), QByteArray("\x00\x01\xFF", 3));
    const QVariantList list = map.value("list").toList();
    // Stops the test here if items are lost, since list[2] is indexed next.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].toMap().value("k").toString(), QStringLiteral("v"));
    EXPECT_TRUE(map.value("empty").toList().isEmpty());
    // Compared as an instant, so the time zone form of the date that comes back plays no part.
    EXPECT_EQ(map.value("when").toDateTime().toMSecsSinceEpoch(), 1700000000000LL);
}

TEST(PropertyList, ANullIsWrittenAsEmptyText) {
    // Two kinds of null go in: a QVariant without a type, and one that holds nullptr.
    const QVariantList root{QVariantMap{{"desc", QVariant()}, {"id", QVariant::fromValue(nullptr)}, {"image", "x"}}};
    const auto back = PropertyList::fromXml(PropertyList::toXml(root));
    ASSERT_TRUE(back.has_value());
    const QVariantMap sticker = back->toList().value(0).toMap();
    // Compares the variant and not its toString(), because a key missing from the map would also
    // turn into an empty string and hide the loss.
    EXPECT_EQ(sticker.value("desc"), QVariant(QString()));
    EXPECT_EQ(sticker.value("id"), QVariant(QString()));
    EXPECT_EQ(sticker.value("image").toString(), QStringLiteral("x"));
}

TEST(PropertyList, MalformedTextReadsAsNothing) {
    // Each text breaks something else: no input, no XML, no value inside plist, a dict entry
    // without its key, a letter in an integer, an unknown element, a wrong root, and input cut off
    // midway.
    const QByteArray cases[] = {
        "",
        "not xml",
        "<plist version=\"1.0\"></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><integer>12a</integer></plist>",
        "<plist><array><unknown/></array></plist>",
        "<other><array/></other>",
        "<plist><array><string>torn",
    };
    for (const QByteArray& text : cases) EXPECT_FALSE(PropertyList::fromXml(text).has_value()) << text.constData();
}

TEST(PropertyList, FilesAreWrittenWholeAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.plist"));
    // A file that is not there yet reads as nothing, just like malformed text.
    EXPECT_FALSE(PropertyList::readFile(path).has_value());
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantList{QStringLiteral("one")}));
    // The second write goes over an existing file. The result must be the one item "two", with
    // nothing left of "one".
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantList{QStringLiteral("two")}));
    EXPECT_EQ(PropertyList::readFile(path)->toList(), QVariantList{QStringLiteral("two")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Looks at the raw text, since a round trip would also pass with any private format that
    // writer and reader agree on.
    EXPECT_TRUE(text.contains("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""));
    EXPECT_TRUE(text.contains("<plist version=\"1.0\">"));
    // A folder that does not exist: a failure, not a crash.
    EXPECT_FALSE(PropertyList::writeFile(dir.filePath(QStringLiteral("missing/a.plist")), QVariantList()));
}

}  // namespace
