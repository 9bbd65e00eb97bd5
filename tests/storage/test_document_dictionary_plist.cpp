// The image cache's dictionary file goes through the one property-list codec: text values under
// their keys, read back by the codec.
#include "foundation/PropertyList.h"
#include "storage/DocumentImageCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DocumentDictionaryPlist, ValuesAreWrittenAsTextAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.plist"));
    ASSERT_TRUE(DocumentImageManager::saveDictionary({{"name", QStringLiteral("图片")}, {"count", 3}, {"none", QVariant()}}, path));
    const auto back = PropertyList::readFile(path);
    ASSERT_TRUE(back.has_value());
    const QVariantMap map = back->toMap();
    EXPECT_EQ(map.value("name"), QVariant(QStringLiteral("图片")));
    EXPECT_EQ(map.value("count"), QVariant(QStringLiteral("3")));
    EXPECT_EQ(map.value("none"), QVariant(QString()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<key>count</key>\n        <string>3</string>"));
    EXPECT_FALSE(DocumentImageManager::saveDictionary({}, dir.filePath(QStringLiteral("no/such/d.plist"))));
}

}  // namespace
