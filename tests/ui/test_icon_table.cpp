// The icon table (src/ui/Icons.qml): every row names a glyph the Material Icons font draws as one
// glyph (its ligature name shapes into exactly one glyph of that font), and every image name the
// screens use has a row. The names come from
//   - the views: Icon { name: "..." } and the image-name properties of the kit (icon: "...",
//     image: "...") in src/**/*.qml;
//   - the C++ that hands names to views, read from its sources (kCppSources below: the tab icons,
//     the "+" menu's entries, the me entries, the discover rows, the toast pictures). Each pattern
//     must still find names, so that a moved table is noticed.
// The loading ring of the HUDs is drawn by ToastIcon, not taken from the font (kDrawn).
#include "support/QmlHarness.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// Both name checks consult this set beside the table, so these names pass without a row there.
const QSet<QString> kDrawn = {QStringLiteral("toast_loading"), QStringLiteral("toast_loading_still"), QStringLiteral("spinner")};

// The pattern runs on one line at a time, so an entry that spreads its name over two lines would
// not match.
struct CppSource {
    const char* file;
    const char* pattern;  // the name is its first group
    // Null means no filter: the test then uses ".", which matches any line that is not empty.
    const char* lineFilter = nullptr;  // only lines matching this
};

// For example, the second pattern reads tab_msg out of {"image", "tab_msg"}. The pattern for the
// discover rows matches any one-word QStringLiteral, so its filter keeps only lines that contain
// "icon" or "Icon".
const CppSource kCppSources[] = {
    {"src/shell/tabs/MainTabsViewController.cpp", R"re(\{Routes::\w+::name,\s*"(\w+)"\})re"},
    {"src/shell/tabs/MessageViewController.cpp", R"re(\{"image",\s*"(\w+)"\})re"},
    {"src/shell/tabs/MineViewController.cpp", R"re(MLX_KEY\("[^"]+"\),\s*"(\w+)")re"},
    {"src/shell/tabs/PersonalViewController.cpp", R"re(MLX_KEY\("[^"]+"\),\s*"(\w+)")re"},
    {"src/shell/tabs/FindingsViewController.cpp", R"re(QStringLiteral\("(\w+)"\))re", "[Ii]con"},
    {"src/ui/Toast.cpp", R"re(return QStringLiteral\("(\w+)"\))re"},
};

struct Use {
    QString name;
    QString where;  // file:line
};

// A file that cannot be opened reads as an empty string, which the controller test turns into a
// failure.
QString source(const QString& relative) {
    QFile file(QStringLiteral(IMCLIENT_SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Comments blanked (lines kept), strings left as they are.
QString withoutComments(const QString& s) {
    // Characters are overwritten in place and newlines are kept, so offsets and line numbers in
    // the result hold for the original text too.
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Strings are stepped over first, so a "//" inside one does not start a comment. A
            // backslash skips the character after it, and a newline ends a string that was never
            // closed.
            for (++i; i < out.size() && out[i] != c && out[i] != QLatin1Char('\n'); ++i)
                if (out[i] == QLatin1Char('\\')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < out.size() && out[i + 1] == QLatin1Char('/')) {
            while (i < out.size() && out[i] != QLatin1Char('\n')) out[i++] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < out.size() && out[i + 1] == QLatin1Char('*')) {
            // Newlines inside a block comment are stepped over, not blanked, to keep the line
            // count right.
            while (i < out.size() && !(out[i] == QLatin1Char('*') && i + 1 < out.size() && out[i + 1] == QLatin1Char('/')))
                if (out[i] != QLatin1Char('\n')) out[i++] = QLatin1Char(' ');
                else ++i;
        }
    }
    return out;
}

// Lines count from 1: the newlines before the position, plus one.
int lineAt(const QString& s, qsizetype at) { return int(s.left(at).count(QLatin1Char('\n'))) + 1; }

// The string literals of the value of `member:` at `at` (to the line's end).
QStringList literalsOfLine(const QString& s, qsizetype at) {
    // On a last line without a newline, end is -1 and the rest of the text is taken. A conditional
    // value gives both branches: cond ? "a" : "b" yields a and b. A literal with a backslash in it
    // is not captured.
    const qsizetype end = s.indexOf(QLatin1Char('\n'), at);
    static const QRegularExpression literal(QStringLiteral(R"re("([^"\\]*)")re"));
    QStringList out;
    auto it = literal.globalMatch(s.mid(at, end < 0 ? -1 : end - at));
    while (it.hasNext()) out << it.next().captured(1);
    return out;
}

// Runs two scans over the same comment-free text: names inside Icon blocks first, then icon: and
// image: properties. The result therefore is not in line order across the two, which the expected
// list in the reader test relies on.
QList<Use> qmlUses(const QString& relative, const QString& text) {
    QList<Use> out;
    const QString s = withoutComments(text);
    // Icon { ... name: "..." ... } at the Icon's own level.
    static const QRegularExpression iconStart(QStringLiteral(R"(\bIcon\s*\{)"));
    auto it = iconStart.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        int depth = 1;
        // Depth starts at 1 because the match has already consumed the opening brace. A nested
        // Text { name: ... } is read at depth 2 and ignored, and the scan ends when the Icon's own
        // brace closes.
        for (qsizetype i = m.capturedEnd(); i < s.size() && depth > 0; ++i) {
            if (s[i] == QLatin1Char('{')) ++depth;
            else if (s[i] == QLatin1Char('}')) --depth;
            else if (depth == 1 && s.mid(i, 5) == QLatin1String("name:") && (i == 0 || !(s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('.'))))
                for (const QString& name : literalsOfLine(s, i + 5)) out.append({name, QStringLiteral("%1:%2").arg(relative).arg(lineAt(s, i))});
        }
    }
    // The kit's image-name properties: icon: "...", image: "..." (also keys of script objects).
    static const QRegularExpression member(QStringLiteral(R"re((?<![\w.])(icon|image)\s*:\s*"([^"]+)")re"));
    // The lookbehind rejects longer identifiers and dotted ones such as foo.icon. The value must
    // begin with a literal that is not empty.
    auto members = member.globalMatch(s);
    while (members.hasNext()) {
        const auto m = members.next();
        out.append({m.captured(2), QStringLiteral("%1:%2").arg(relative).arg(lineAt(s, m.capturedStart()))});
    }
    return out;
}

QList<Use> viewUses() {
    QList<Use> out;
    const QString root = QStringLiteral(IMCLIENT_SOURCE_DIR);
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra 1 drops the slash after the root, leaving a path such as src/ui/Toast.qml that
        // source() can open again.
        const QString relative = path.mid(root.size() + 1);
        // The table itself is no user of names.
        if (relative == QLatin1String("src/ui/Icons.qml")) continue;
        out += qmlUses(relative, source(relative));
    }
    return out;
}

class IconTableTest : public ::testing::Test {
protected:
    // The inline item copies the table and the family of Icons into plain properties, which C++
    // can read. The harness is made before the first assertion because TearDown uses it even when
    // SetUp fails.
    void SetUp() override {
        harness_ = std::make_unique<testsupport::QmlHarness>();
        QQuickItem* root = harness_->loadInline(R"(
            import QtQuick
            import IMClient.UI
            Item { property var table: Icons.table; property string family: Icons.family })");
        ASSERT_TRUE(root);
        table_ = root->property("table").toMap();
        family_ = root->property("family").toString();
        ASSERT_FALSE(table_.isEmpty());
    }
    void TearDown() override { EXPECT_EQ(harness_->warnings(), QStringList()); }

    std::unique_ptr<testsupport::QmlHarness> harness_;
    QVariantMap table_;
    QString family_;
};

TEST_F(IconTableTest, EveryRowIsOneGlyphOfTheIconFont) {
    ASSERT_EQ(family_, QStringLiteral("Material Icons"));
    QFont font(family_);
    font.setPixelSize(24);
    // QFontInfo tells which font was really matched, so a substitute for a font that is not
    // installed shows up here.
    ASSERT_EQ(QFontInfo(font).family(), family_)
        << "The icon font \"Material Icons\" is missing: install Debian's fonts-material-design-icons-iconfont "
           "(scripts/install-deps).";
    // Faults are gathered so that one run lists all bad rows.
    QStringList faults;
    for (auto it = table_.cbegin(); it != table_.cend(); ++it) {
        const QVariantList row = it.value().toList();
        // The continue also protects the uses of row[0] and row[1] below from a row that is too
        // short.
        if (row.size() != 2 || row[0].toString().isEmpty()) {
            faults << QStringLiteral("%1: not [glyph, colour]").arg(it.key());
            continue;
        }
        const QString glyph = row[0].toString();
        // Glyph runs exist only once a line has been created between beginLayout and endLayout.
        QTextLayout layout(glyph, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        bool inFont = true;
        // The name "forum" gives one glyph when its ligature applies and five when its letters are
        // drawn singly. Index 0 is the glyph a font shows for characters it lacks, and a run in
        // another family means a fallback font stepped in.
        for (const QGlyphRun& run : layout.glyphRuns()) {
            glyphs += int(run.glyphIndexes().size());
            inFont = inFont && run.rawFont().familyName() == family_ && !run.glyphIndexes().contains(0);
        }
        if (glyphs != 1 || !inFont)
            faults << QStringLiteral("%1: \"%2\" shapes into %3 glyphs%4").arg(it.key(), glyph).arg(glyphs).arg(inFont ? "" : " (not all of the icon font)");
        // The colour may be stored as a colour value or as a string that QColor can parse.
        if (!row[1].value<QColor>().isValid() && !QColor(row[1].toString()).isValid())
            faults << QStringLiteral("%1: no colour").arg(it.key());
    }
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
}

TEST_F(IconTableTest, EveryImageNameTheViewsUseHasARow) {
    const QList<Use> uses = viewUses();
    // A scan that found nothing would leave the list of missing names empty and pass, so more than
    // ten uses are demanded.
    EXPECT_GT(uses.size(), 10);
    QStringList missing;
    // An empty literal, as in name: on ? "a" : "", asks for no picture and needs no row.
    for (const Use& use : uses)
        if (!use.name.isEmpty() && !table_.contains(use.name) && !kDrawn.contains(use.name)) missing << QStringLiteral("%1: \"%2\"").arg(use.where, use.name);
    EXPECT_TRUE(missing.isEmpty()) << "image names without a row in src/ui/Icons.qml:\n" << qPrintable(missing.join(QLatin1Char('\n')));
}

TEST_F(IconTableTest, EveryImageNameTheControllersHandOverHasARow) {
    QStringList missing;
    for (const CppSource& c : kCppSources) {
        SCOPED_TRACE(c.file);
        const QString text = source(QString::fromLatin1(c.file));
        ASSERT_FALSE(text.isEmpty()) << c.file << " is gone: point kCppSources at where its image names live now";
        const QRegularExpression pattern(QString::fromLatin1(c.pattern));
        const QRegularExpression filter(QString::fromLatin1(c.lineFilter ? c.lineFilter : "."));
        int found = 0;
        // Comments are blanked before the split, so i + 1 is still the line number in the file.
        const QStringList lines = withoutComments(text).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (!filter.match(lines[i]).hasMatch()) continue;
            auto it = pattern.globalMatch(lines[i]);
            while (it.hasNext()) {
                const QString name = it.next().captured(1);
                // Counted before the lookup, so the check after the loop is about the pattern
                // still matching, not about rows.
                ++found;
                if (!table_.contains(name) && !kDrawn.contains(name)) missing << QStringLiteral("%1:%2: \"%3\"").arg(c.file).arg(i + 1).arg(name);
            }
        }
        EXPECT_GT(found, 0) << "no image names found: point kCppSources at where they live now";
    }
    EXPECT_TRUE(missing.isEmpty()) << "image names without a row in src/ui/Icons.qml:\n" << qPrintable(missing.join(QLatin1Char('\n')));
}

TEST(IconTableReader, FindsTheNamesOfIconsAndImageProperties) {
    const QString sample = QStringLiteral(
        "Item {\n"
        "    Icon { name: \"tab_msg\"; size: 16 }\n"
        "    Icon {\n"
        "        size: 16\n"
        "        name: cond ? \"a\" : \"b\"\n"
        "        Text { name: \"not_icon\" }\n"
        "    }\n"
        "    // Icon { name: \"commented\" }\n"
        "    DisclosureRow { icon: \"row_icon\"; title: \"x\" }\n"
        "    property var entries: [{title: \"t\", image: \"menu_image\"}]\n"
        "    Text { font.name: \"x\" }\n"
        "}\n");
    QStringList names;
    for (const Use& use : qmlUses(QStringLiteral("V.qml"), sample)) names << use.name + QLatin1Char('@') + use.where.section(QLatin1Char(':'), 1);
    EXPECT_EQ(names, (QStringList{"tab_msg@2", "a@5", "b@5", "row_icon@9", "menu_image@10"}));
}

}  // namespace
