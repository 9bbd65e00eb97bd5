// The check that views take their colours from the theme and their pictures from the icon set.
//
// The rule, for every src/**/*.qml except src/ui/Theme.qml (the one place colours are written):
//   - No colour literal: a string "#rgb", "#rrggbb" or "#aarrggbb"; a call Qt.rgba(), Qt.rgb(),
//     Qt.hsla() or Qt.hsva(); a string that is a named colour ("white", "black", "red", "gray", any
//     of QColor::colorNames()). "transparent" is allowed. A colour a view needs gets a name in
//     Theme.qml, in the group of the screens that use it.
//   - No text glyph standing in for an icon: the value of a `text:`, `title:` or `glyph:` member (also
//     a key of a script object) holds no string literal that is one or two symbol characters
//     ("‹", "×", "⌂", "✓", "🖥", "!", "+", ...): characters that are no letter, digit or CJK
//     ideograph, not counting variation selectors and joiners. Pictures are Icon { name: ... } with a
//     row in Icons.qml.
// Comments are skipped; strings are read with their escapes ("\u00D7" is "×").
// And for src/ui/Theme.qml itself: the colours of the top level are the roles; a group's colour
// that equals a role's (written out again, in any spelling) refers to the role instead.
#include "QmlTokens.h"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_theme_check {

namespace {

struct Finding {
    QString file;
    int line;
    QString what;
};

using qmlsource::Token;
using qmlsource::tokenize;

bool isColourLiteral(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    static const QSet<QString> named = [] {
        QSet<QString> names;
        for (const QString& name : QColor::colorNames()) names.insert(name.toLower());
        names.remove(QStringLiteral("transparent"));
        return names;
    }();
    return hex.match(text).hasMatch() || named.contains(text.toLower());
}

// One or two characters, none a letter, digit or ideograph (variation selectors and joiners aside).
bool isSymbolGlyph(const QString& text) {
    int count = 0;
    for (const char32_t u : text.toUcs4()) {
        if (u == 0xFE0E || u == 0xFE0F || u == 0x200D) continue;
        const QChar::Category cat = QChar::category(u);
        if (QChar::isLetterOrNumber(u) || QChar::isSpace(u) || cat == QChar::Other_Control) return false;
        if (u >= 0x3400 && u <= 0x9FFF) return false;
        ++count;
    }
    return count >= 1 && count <= 2;
}

QList<Finding> scan(const QString& source, const QString& file) {
    QList<Finding> out;
    const QList<Token> t = tokenize(source);
    const qsizetype n = t.size();
    auto punct = [&](qsizetype at, char c) { return at >= 0 && at < n && t[at].kind == Token::Punct && t[at].text == QLatin1Char(c); };
    for (qsizetype i = 0; i < n; ++i) {
        const Token& tok = t[i];
        if (tok.kind == Token::String && isColourLiteral(tok.text)) {
            out.append({file, tok.line, QStringLiteral("colour literal \"%1\"").arg(tok.text)});
        } else if (tok.kind == Token::Ident && tok.text == QLatin1String("Qt") && punct(i + 1, '.') && i + 2 < n &&
                   t[i + 2].kind == Token::Ident && punct(i + 3, '(')) {
            static const QStringList calls = {QStringLiteral("rgba"), QStringLiteral("rgb"), QStringLiteral("hsla"),
                                              QStringLiteral("hsva")};
            if (calls.contains(t[i + 2].text))
                out.append({file, tok.line, QStringLiteral("colour call Qt.%1()").arg(t[i + 2].text)});
        } else if (tok.kind == Token::Ident &&
                   (tok.text == QLatin1String("text") || tok.text == QLatin1String("title") || tok.text == QLatin1String("glyph")) &&
                   punct(i + 1, ':') && !punct(i - 1, '.') && !punct(i - 1, '?')) {
            // The value: up to the end of the line, or a ";", "," or closing bracket outside brackets.
            int depth = 0;
            for (qsizetype k = i + 2; k < n; ++k) {
                const Token& v = t[k];
                if (v.kind == Token::Newline && depth == 0 && k > i + 2) break;
                if (v.kind == Token::Punct) {
                    if (v.text == QLatin1String("(") || v.text == QLatin1String("[") || v.text == QLatin1String("{")) ++depth;
                    else if (v.text == QLatin1String(")") || v.text == QLatin1String("]") || v.text == QLatin1String("}")) {
                        if (depth-- == 0) break;
                    } else if ((v.text == QLatin1String(";") || v.text == QLatin1String(",")) && depth == 0) break;
                }
                if (v.kind == Token::String && isSymbolGlyph(v.text))
                    out.append({file, v.line, QStringLiteral("text glyph \"%1\" as an icon (use Icon)").arg(v.text)});
            }
        }
    }
    return out;
}

QList<Finding> scanSources() {
    QList<Finding> all;
    const QString root = QStringLiteral(IMCLIENT_SOURCE_DIR);
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        if (relative == QLatin1String("src/ui/Theme.qml")) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        all += scan(QString::fromUtf8(file.readAll()), relative);
    }
    std::sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return all;
}

QString describe(const QList<Finding>& findings) {
    QString out;
    for (const Finding& f : findings) out += QStringLiteral("  %1:%2: %3\n").arg(f.file).arg(f.line).arg(f.what);
    return out;
}

QStringList lines(const QList<Finding>& findings) {
    QStringList out;
    for (const Finding& f : findings) out << QString::number(f.line);
    return out;
}

struct SampleCase {
    const char* name;
    const char* source;
    QStringList lines;  // of the findings
};

TEST(ThemeCheck, RuleOnSamples) {
    const SampleCase cases[] = {
        {"hex strings", "Rectangle {\n color: \"#076FFF\"\n border.color: '#fff'\n property color c: \"#80000000\"\n}",
         {"2", "3", "4"}},
        {"not colours", "Item {\n objectName: \"#tag\"\n property string s: \"#12345\"\n color: \"transparent\"\n}", {}},
        {"colour calls", "Rectangle {\n color: Qt.rgba(0, 0, 0, 0.5)\n border.color: Qt.hsla(0,0,0,1)\n"
                         " property color d: Qt.darker(Theme.brand, 1.2)\n property color e: Qt.rgb (1, 1, 1)\n}",
         {"2", "3", "5"}},
        {"named colours", "Text {\n color: \"white\"\n property var c: ['Gray', \"red\"]\n objectName: \"whiteish\"\n}",
         {"2", "3", "3"}},
        {"comments", "Item {\n // color: \"#FFFFFF\" and \"white\"\n /* Qt.rgba(1,1,1,1)\n text: \"×\" */\n}", {}},
        {"glyphs as icons",
         "Item {\n Text { text: \"\\u2039\" }\n Text { text: \"×\" }\n Button { title: \"+\" }\n"
         " Text { text: a ? \"✓\" : \"!\" }\n property string glyph: \"🖥️\"\n Text { text: \"⬆\"; color: x }\n}",
         {"2", "3", "4", "5", "5", "6", "7"}},
        {"texts, not glyphs",
         "Item {\n Text { text: \"OK\" }\n Text { text: \"1\" }\n Text { text: \"确\" }\n Text { text: \" \" }\n"
         " Text { text: Tr.tr(\"取消\") + \"...\" }\n Text { text: \"\" }\n Text { text: a.text + \"×\" ? b : c }\n}",
         {"8"}},
        {"keys of script objects", "Item {\n property var entries: [{ title: \"‹\", image: \"x\" }, { title: \"扫一扫\" }]\n}", {"2"}},
        {"other members may hold symbols", "Item {\n property string sep: \"·\"\n onClicked: f(\"+\")\n}", {}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Finding> findings = scan(QString::fromUtf8(c.source), QStringLiteral("V.qml"));
        EXPECT_EQ(lines(findings), c.lines) << qPrintable(describe(findings));
    }
}

TEST(ThemeCheck, ColourNamesAreQtsOwn) {
    EXPECT_TRUE(isColourLiteral(QStringLiteral("black")));
    EXPECT_TRUE(isColourLiteral(QStringLiteral("lightgrey")));
    EXPECT_FALSE(isColourLiteral(QStringLiteral("transparent")));
    EXPECT_FALSE(isColourLiteral(QStringLiteral("tab_msg")));
}

// The theme's roles ------------------------------------------------------------------------------

// "#RGB", "#RRGGBB" and "#AARRGGBB" as one "#AARRGGBB" spelling; anything else as it is.
QString normalColour(const QString& text) {
    const QColor c(text);
    return c.isValid() ? c.name(QColor::HexArgb).toUpper() : text;
}

// The group colours of a theme source that are a role's value written out again.
QList<Finding> scanThemeGroups(const QString& source, const QString& file) {
    static const QRegularExpression colour(
        QStringLiteral("^(\\s*)readonly\\s+property\\s+color\\s+(\\w+)\\s*:\\s*\"([^\"]+)\""));
    QHash<QString, QString> roles;  // value -> role
    QList<Finding> out;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = colour.match(lines[i]);
        if (!m.hasMatch()) continue;
        const QString value = normalColour(m.captured(3));
        if (m.captured(1).size() <= 4) {
            roles.insert(value, m.captured(2));
        } else if (roles.contains(value)) {
            out.append({file, i + 1,
                        QStringLiteral("%1 is the role %2 written out (refer to theme.%2)").arg(m.captured(2), roles.value(value))});
        }
    }
    return out;
}

TEST(ThemeCheck, GroupsReferToRolesOnSamples) {
    const QString sample = QStringLiteral(
        "QtObject {\n"
        "    id: theme\n"
        "    readonly property color brand: \"#076FFF\"\n"
        "    readonly property color white: \"#FFF\"\n"
        "    readonly property QtObject bar: QtObject {\n"
        "        readonly property color background: theme.brand\n"
        "        readonly property color title: \"#ffffffff\"\n"
        "        readonly property color line: \"#076ffe\"\n"
        "        readonly property color tint: \"#076FFF\"\n"
        "    }\n"
        "}\n");
    EXPECT_EQ(lines(scanThemeGroups(sample, QStringLiteral("Theme.qml"))), (QStringList{"7", "9"}));
}

TEST(ThemeCheck, TheThemesGroupsReferToItsRoles) {
    QFile file(QStringLiteral(IMCLIENT_SOURCE_DIR "/src/ui/Theme.qml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<Finding> findings = scanThemeGroups(QString::fromUtf8(file.readAll()), QStringLiteral("src/ui/Theme.qml"));
    EXPECT_TRUE(findings.isEmpty()) << qPrintable(describe(findings));
}

// The sources ------------------------------------------------------------------------------------

TEST(ThemeCheck, ViewsTakeColoursFromTheThemeAndPicturesFromTheIconSet) {
    const QList<Finding> findings = scanSources();
    EXPECT_TRUE(findings.isEmpty()) << findings.size()
                                    << " colour literals or text glyphs in views (name the colour in src/ui/Theme.qml, "
                                       "draw pictures with Icon and a row in src/ui/Icons.qml):\n"
                                    << qPrintable(describe(findings));
}

}  // namespace

}  // namespace test_theme_check
