// The check that every user-visible Chinese text goes through the string lookup, and that every
// key the sources look up is in every language table.
//
// The rule, for src/**/*.cpp, *.h and *.qml:
//   A Chinese string literal is user-visible unless
//     - it is in a comment;
//     - it is inside the arguments of a lookup call: mlxTr(...), MLXBundle::localizedStringForKey(...),
//       MLX_KEY(...) (a key looked up later), LocalizedText::lookup(...) (the server access code's
//       hook onto the lookup) in C++, Tr.tr(...) in QML; or
//     - it is inside the arguments of a diagnostic call: IMLOG..., any function named log.../Log...
//       or ...Log (logFailure, Log::write), qDebug/qInfo/qWarning/qCritical/qFatal (also the rest
//       of a statement streaming into one: qWarning() << "..."), console.* in QML;
//     - or its line carries a comment with "not-ui-text" (texts shown unlooked-up on purpose, such
//       as the copy menu's "拷贝", and wire values that are not shown).
//   Every user-visible Chinese literal is a fault in QML files (QML is presentation only) and in
//   the C++ of the screen layers (src/ui, src/shell and the screen subsystems after it, src/app).
//   The lower layers (foundation, storage, server, transport, engine) carry many Chinese log texts
//   and log tags that never reach the screen, and what they show always goes through a toast or an
//   alert: there a Chinese literal is a fault only inside the arguments of such a call (showToast...,
//   showLoadingWithContent, showLogoutWarn, showUserDefineToast_OK, showUserDefintToast,
//   showAlert..., ConfirmAlertView, UIAlertController and its alert forms, addAction).
//   Keys: the Chinese literals in the first argument of a lookup call; each must be in the
//   tables of resources/i18n/ (zh-Hans, en, id, vi). The failure lists what is missing per table.
#include "foundation/MLXLanguageManager.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

struct Finding {
    QString file;
    int line;
    QString text;
};

struct ScanResult {
    QList<Finding> unlooked;  // user-visible literals that bypass the lookup
    QList<Finding> keys;      // lookup keys
};

enum class Scope { Strict, LowerLayer };

bool hasChinese(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF) return true;
    return false;
}

bool isLookup(const QString& qualifier, const QString& name) {
    return name == QLatin1String("mlxTr") || name == QLatin1String("localizedStringForKey") ||
           name == QLatin1String("MLX_KEY") || (qualifier == QLatin1String("Tr") && name == QLatin1String("tr")) ||
           (qualifier == QLatin1String("LocalizedText") && name == QLatin1String("lookup"));
}

bool isDiagnostic(const QString& qualifier, const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^(IMLOG\\w*|[lL]og\\w*|\\w*Log|q(Debug|Info|Warning|Critical|Fatal))$"));
    return pattern.match(name).hasMatch() || qualifier == QLatin1String("Log") ||
           qualifier == QLatin1String("console");
}

bool isUiSink(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(showToast\\w*|showLoadingWithContent|showLogoutWarn|showUserDefineToast_OK|showUserDefintToast|"
        "showAlert\\w*|ConfirmAlertView|UIAlertController|alertTitle|alertMessage|alert|addAction)$"));
    return pattern.match(name).hasMatch();
}

// A small lexer: comments, string literals (C++ prefixes, raw strings and character literals;
// JavaScript single quotes and template literals) and call nesting by parentheses.
ScanResult scan(const QString& source, const QString& file, bool javascript, Scope scope) {
    struct Frame {
        QString qualifier, name;
        int commas = 0;
    };
    ScanResult result;
    QList<Frame> frames;
    QString lastIdent, lastQualifier;
    bool afterSeparator = false;  // the last tokens were "Ident ::" or "Ident ."
    int line = 1;
    const int n = int(source.size());
    // Lines whose comments carry the marker.
    QSet<int> markedLines;

    auto handleLiteral = [&](const QString& text, int atLine, bool streamedIntoDiagnostic) {
        if (!hasChinese(text)) return;
        bool lookup = false, diagnostic = streamedIntoDiagnostic, sink = false;
        for (int i = int(frames.size()) - 1; i >= 0; --i) {
            if (isLookup(frames[i].qualifier, frames[i].name)) {
                lookup = true;
                // A key: directly in the first argument of the innermost lookup call.
                bool first = frames[i].commas == 0;
                for (int j = i + 1; j < frames.size() && first; ++j) first = frames[j].commas == 0;
                if (first) result.keys.append({file, atLine, text});
                break;
            }
            if (isDiagnostic(frames[i].qualifier, frames[i].name)) {
                diagnostic = true;
                break;
            }
            if (isUiSink(frames[i].name)) sink = true;
        }
        if (lookup || diagnostic) return;
        if (scope == Scope::LowerLayer && !sink) return;
        result.unlooked.append({file, atLine, text});
    };

    QList<std::pair<QString, int>> literals;  // checked once the marked lines are known
    QList<QList<Frame>> literalFrames;
    QList<bool> literalStreamed;
    bool streaming = false;  // after "qWarning()" until the end of the statement

    int i = 0;
    while (i < n) {
        const QChar c = source[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && source[i + 1] == QLatin1Char('/')) {
            int end = source.indexOf(QLatin1Char('\n'), i);
            if (end < 0) end = n;
            if (source.mid(i, end - i).contains(QLatin1String("not-ui-text"))) markedLines.insert(line);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && source[i + 1] == QLatin1Char('*')) {
            int end = source.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            const QString comment = source.mid(i, end - i);
            if (comment.contains(QLatin1String("not-ui-text"))) markedLines.insert(line);
            line += int(comment.count(QLatin1Char('\n')));
            i = end;
            continue;
        }
        const bool quote = c == QLatin1Char('"') || (javascript && (c == QLatin1Char('\'') || c == QLatin1Char('`')));
        if (quote) {
            const int startLine = line;
            QString text;
            const bool raw = !javascript && lastIdent.endsWith(QLatin1Char('R')) && i > 0 && source[i - 1] != QLatin1Char(' ');
            if (raw) {
                const int open = source.indexOf(QLatin1Char('('), i);
                const QString delim = QLatin1Char(')') + source.mid(i + 1, open - i - 1) + QLatin1Char('"');
                int end = source.indexOf(delim, open);
                if (end < 0) end = n;
                text = source.mid(open + 1, end - open - 1);
                i = end + int(delim.size());
            } else {
                ++i;
                while (i < n && source[i] != c) {
                    if (source[i] == QLatin1Char('\\') && i + 1 < n) {
                        text += source[i + 1];
                        i += 2;
                        continue;
                    }
                    if (source[i] == QLatin1Char('\n')) {
                        if (c != QLatin1Char('`')) break;  // unterminated: stop at the line end
                        ++line;
                    }
                    text += source[i++];
                }
                ++i;
            }
            line += raw ? int(text.count(QLatin1Char('\n'))) : 0;
            literals.append({text, startLine});
            literalFrames.append(frames);
            literalStreamed.append(streaming);
            lastIdent.clear();
            afterSeparator = false;
            continue;
        }
        if (!javascript && c == QLatin1Char('\'')) {  // character literal
            ++i;
            while (i < n && source[i] != QLatin1Char('\'') && source[i] != QLatin1Char('\n')) i += source[i] == QLatin1Char('\\') ? 2 : 1;
            ++i;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            int end = i;
            while (end < n && (source[end].isLetterOrNumber() || source[end] == QLatin1Char('_'))) ++end;
            const QString ident = source.mid(i, end - i);
            lastQualifier = afterSeparator ? lastIdent : QString();
            lastIdent = ident;
            afterSeparator = false;
            i = end;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && source[i + 1] == QLatin1Char(':')) {
            afterSeparator = !lastIdent.isEmpty();
            i += 2;
            continue;
        }
        if (c == QLatin1Char('.') && !lastIdent.isEmpty()) {
            afterSeparator = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('(')) {
            frames.append({lastQualifier, lastIdent, 0});
        } else if (c == QLatin1Char(')')) {
            if (!frames.isEmpty()) {
                if (isDiagnostic(frames.last().qualifier, frames.last().name)) streaming = true;
                frames.removeLast();
            }
        } else if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            streaming = false;
        } else if (c == QLatin1Char(',')) {
            if (!frames.isEmpty()) ++frames.last().commas;
        }
        if (!c.isSpace()) {
            lastIdent.clear();
            lastQualifier.clear();
            afterSeparator = false;
        }
        ++i;
    }
    for (int k = 0; k < literals.size(); ++k) {
        if (markedLines.contains(literals[k].second)) continue;
        frames = literalFrames[k];
        handleLiteral(literals[k].first, literals[k].second, literalStreamed[k]);
    }
    return result;
}

Scope scopeOf(const QString& relativePath) {
    static const QStringList lower = {QStringLiteral("foundation"), QStringLiteral("storage"), QStringLiteral("server"),
                                      QStringLiteral("transport"), QStringLiteral("engine")};
    if (relativePath.endsWith(QLatin1String(".qml"))) return Scope::Strict;
    const QString subsystem = relativePath.section(QLatin1Char('/'), 1, 1);  // src/<subsystem>/...
    return lower.contains(subsystem) ? Scope::LowerLayer : Scope::Strict;
}

ScanResult scanSources() {
    ScanResult all;
    const QString root = QStringLiteral(IMCLIENT_SOURCE_DIR);
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString relative = path.mid(root.size() + 1);
        const ScanResult r = scan(QString::fromUtf8(file.readAll()), relative, path.endsWith(QLatin1String(".qml")),
                                  scopeOf(relative));
        all.unlooked += r.unlooked;
        all.keys += r.keys;
    }
    return all;
}

QString describe(const QList<Finding>& findings) {
    QString out;
    for (const Finding& f : findings) out += QStringLiteral("  %1:%2: \"%3\"\n").arg(f.file).arg(f.line).arg(f.text);
    return out;
}

// The lexer and the rule on small samples ------------------------------------------------------

struct SampleCase {
    const char* name;
    const char* source;
    bool javascript;
    Scope scope;
    QStringList unlooked;
    QStringList keys;
};

TEST(I18nCheck, RuleOnSamples) {
    const SampleCase cases[] = {
        {"lookup keys", R"(label->setText(mlxTr(QStringLiteral("确定")));
             auto t = MLXBundle::localizedStringForKey(u"取消"_s, QString(), QString());)",
         false, Scope::Strict, {}, {QStringLiteral("确定"), QStringLiteral("取消")}},
        {"plain text on screen", R"(title_ = QStringLiteral("设置");)", false, Scope::Strict, {QStringLiteral("设置")}, {}},
        {"logs and comments", R"(IMLOG(QStringLiteral("【警告】%1").arg(mlxTr("日志里的键")));  // 注释里的"中文"
             /* "块注释" */ logFailure("更新失败：%1", x); Log::write(__func__, 1, "写日志");
             qWarning() << "警告" << x; title = "之后";)",
         false, Scope::Strict, {QStringLiteral("之后")}, {QStringLiteral("日志里的键")}},
        {"server hook", R"(toast->showToastWarn(LocalizedText::lookup(QStringLiteral("无法连接服务器")));)", false,
         Scope::LowerLayer, {}, {QStringLiteral("无法连接服务器")}},
        {"marker", "menu.title = \"拷贝\"; // not-ui-text\nother = \"其他\";", false, Scope::Strict, {QStringLiteral("其他")}, {}},
        {"lower layer tag and toast",
         R"(db_->exec(sql, QStringLiteral("MyDataBase-建表"));
             window->toast()->showToastWarn(QStringLiteral("发送的图片过大，发送失败！"));
             window->toast()->showToastWarn(mlxTr(QStringLiteral("上传的图片过大，上传失败！")));)",
         false, Scope::LowerLayer, {QStringLiteral("发送的图片过大，发送失败！")}, {QStringLiteral("上传的图片过大，上传失败！")}},
        {"second argument of a lookup is not a key", R"(MLXBundle::localizedStringForKey("键", "默认"))", false,
         Scope::Strict, {}, {QStringLiteral("键")}},
        {"raw strings and char literals", "auto a = R\"x(原始\"文字)x\"; char q = '\"'; auto b = \"界面\";", false,
         Scope::Strict, {QStringLiteral("原始\"文字"), QStringLiteral("界面")}, {}},
        {"qml", R"(Text { text: Tr.tr('确定'); color: "红" }
             Text { text: "标题" + Tr.tr(`取消`) }
             Component.onCompleted: console.log("调试"))",
         true, Scope::Strict, {QStringLiteral("红"), QStringLiteral("标题")}, {QStringLiteral("确定"), QStringLiteral("取消")}},
        {"no chinese", R"(setText(QStringLiteral("OK")); // 好)", false, Scope::Strict, {}, {}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanResult r = scan(QString::fromUtf8(c.source), QStringLiteral("sample"), c.javascript, c.scope);
        QStringList unlooked, keys;
        for (const Finding& f : r.unlooked) unlooked << f.text;
        for (const Finding& f : r.keys) keys << f.text;
        EXPECT_EQ(unlooked, c.unlooked);
        EXPECT_EQ(keys, c.keys);
    }
}

TEST(I18nCheck, ScopesFollowTheLayers) {
    EXPECT_EQ(scopeOf(QStringLiteral("src/storage/ChatMsgHistoryTable.cpp")), Scope::LowerLayer);
    EXPECT_EQ(scopeOf(QStringLiteral("src/server/QX_HttpRestHelper.cpp")), Scope::LowerLayer);
    EXPECT_EQ(scopeOf(QStringLiteral("src/ui/Toast.cpp")), Scope::Strict);
    EXPECT_EQ(scopeOf(QStringLiteral("src/chat/ChatViewController.cpp")), Scope::Strict);
    EXPECT_EQ(scopeOf(QStringLiteral("src/foundation/View.qml")), Scope::Strict);
}

// The sources ------------------------------------------------------------------------------------

TEST(I18nCheck, EveryUserVisibleChineseTextGoesThroughTheLookup) {
    const ScanResult r = scanSources();
    EXPECT_TRUE(r.unlooked.isEmpty()) << "Chinese texts shown without the lookup (wrap them in mlxTr / Tr.tr):\n"
                                      << qPrintable(describe(r.unlooked));
}

TEST(I18nCheck, EveryLookupKeyIsInEveryLanguageTable) {
    const ScanResult r = scanSources();
    ASSERT_FALSE(r.keys.isEmpty());
    QString report;
    for (const QString& code : MLXLanguage::availableLanguages()) {
        const QVariantMap table = MLXBundle::table(code);
        ASSERT_FALSE(table.isEmpty()) << qPrintable(code);
        QList<Finding> missing;
        QSet<QString> seen;
        for (const Finding& key : r.keys)
            if (!table.contains(key.text) && !seen.contains(key.text)) {
                seen.insert(key.text);
                missing.append(key);
            }
        if (!missing.isEmpty())
            report += QStringLiteral("resources/i18n/%1.json (with its area files %1.<area>.json) lacks %2 keys:\n%3").arg(code).arg(missing.size()).arg(describe(missing));
    }
    EXPECT_TRUE(report.isEmpty()) << qPrintable(report);
}

}  // namespace
