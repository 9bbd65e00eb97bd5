// The check that text from peers, servers and files is never taken for markup.
//
// Qt's Text and Label guess rich text from what they show (textFormat AutoText): a peer named
// "<img src=http://...>" would be drawn formatted, and every list showing the name would fetch the
// address. The rule, for every src/**/*.qml:
//   - Every Text and Label item sets textFormat, or is an item of a type that does. Views use the
//     kit's TextLabel (src/ui/TextLabel.qml), a Text whose format is PlainText. A file or inline
//     component whose root is a text item hands its format (and its text) on to its items.
//   - TextEdit and TextArea start as PlainText and are held to the format they end with.
//   - RichText, StyledText and MarkdownText only as the textFormat of an item whose text is fixed:
//     string literals and Tr.tr() lookups of literals, joined by "+", and set from nowhere else (no
//     "<id>.text" and no "target: <id>" in the file). Or in a file of kEscapedInCpp: views whose
//     C++ models HTML-escape every peer, server or file part (QString::toHtmlEscaped, in one place)
//     before they add markup of their own. Never escaped in QML.
//   - AutoText never; and textFormat names a format, it is not bound to an expression.
//   - Those four names appear nowhere else (set from script, a Binding or PropertyChanges).
//   - The placeholderText of a TextField or TextArea is drawn by the controls' style with AutoText:
//     it is fixed text as above.
// The files are read as QML (objects, grouped properties, declarations, values that are script,
// objects or lists of objects), so that a member of a nested item is never taken for its parent's.
#include "QmlTokens.h"
#include "support/QmlHarness.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QQuickItem>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_plain_text_check {

namespace {

// Views whose models escape the outside parts of their rich text in C++ (path under the source root).
// PostCell.qml: PostCellPresenter::praiseMarkup and commentMarkup escape every server text; the
// other friend-circle views show texts made by stickerMarkup (src/moments/detail/StickerText.h).
const QStringList kEscapedInCpp = {QStringLiteral("src/moments/timeline/PostCell.qml"),
                                   QStringLiteral("src/moments/rows/CricleFriendCommentCell.qml"),
                                   QStringLiteral("src/moments/user/UserCircleFriendsView.qml"),
                                   QStringLiteral("src/moments/detail/UserCircleFriendDetailView.qml"),
                                   QStringLiteral("src/moments/pager/UserCircleFriendImgDetailView.qml")};

// The lexer (QmlTokens.h) -----------------------------------------------------------------------

using qmlsource::Token;
using qmlsource::tokenize;

// The QML reader ---------------------------------------------------------------------------------

struct Value {
    int begin = 0, end = 0;  // its tokens; empty for an object or a list of objects
    int line = 0;
    bool object = false;
};

struct Node {
    QString type;       // the last part of the type name
    QString component;  // the name of an inline component whose root this is
    int line = 0;
    QHash<QString, Value> props;
    std::vector<Node> children;
};

class Reader {
public:
    explicit Reader(const QList<Token>& tokens) : t_(tokens) {}

    std::optional<Node> root() {
        while (!atEnd()) {
            if (identAt(i_, "import") || identAt(i_, "pragma")) {
                skipStatement();
            } else if (objectStartsAt(i_)) {
                Node n;
                readObject(n);
                return n;
            } else {
                ++i_;
            }
        }
        return std::nullopt;
    }

private:
    bool atEnd() const { return i_ >= t_.size(); }
    bool punctAt(qsizetype at, char c) const {
        return at < t_.size() && t_[at].kind == Token::Punct && t_[at].text == QLatin1Char(c);
    }
    bool identAt(qsizetype at, const char* word = nullptr) const {
        return at < t_.size() && t_[at].kind == Token::Ident && (!word || t_[at].text == QLatin1String(word));
    }
    // A dotted name at `at`; `end` is the token after it.
    QString nameAt(qsizetype at, qsizetype* end) const {
        QString name;
        if (identAt(at)) {
            name = t_[at].text;
            ++at;
            while (punctAt(at, '.') && identAt(at + 1)) {
                name += QLatin1Char('.') + t_[at + 1].text;
                at += 2;
            }
        }
        *end = at;
        return name;
    }
    // "Type {" or "Type on property {".
    bool objectStartsAt(qsizetype at) const {
        qsizetype end = 0;
        const QString name = nameAt(at, &end);
        if (name.isEmpty() || !name.section(QLatin1Char('.'), -1).at(0).isUpper()) return false;
        if (punctAt(end, '{')) return true;
        if (!identAt(end, "on")) return false;
        nameAt(end + 1, &end);
        return punctAt(end, '{');
    }
    void skipNewlines() {
        while (!atEnd() && t_[i_].kind == Token::Newline) ++i_;
    }
    // Up to the end of the line (brackets balanced), leaving a "}" that closes the enclosing body.
    void skipStatement() {
        int depth = 0;
        while (!atEnd()) {
            const Token& t = t_[i_];
            if (t.kind == Token::Newline && depth == 0) return;
            if (t.kind == Token::Punct) {
                if (t.text == QLatin1String("(") || t.text == QLatin1String("[") || t.text == QLatin1String("{")) ++depth;
                if (t.text == QLatin1String(")") || t.text == QLatin1String("]") || t.text == QLatin1String("}")) {
                    if (depth == 0) return;
                    if (--depth == 0 && t.text == QLatin1String("}")) {
                        ++i_;
                        return;
                    }
                }
            }
            ++i_;
        }
    }

    void readObject(Node& node) {
        qsizetype end = 0;
        node.type = nameAt(i_, &end).section(QLatin1Char('.'), -1);
        node.line = t_[i_].line;
        i_ = end;
        if (identAt(i_, "on")) nameAt(i_ + 1, &i_);
        ++i_;  // "{"
        readBody(node, QString());
    }

    // The members up to the closing "}"; a grouped property ("anchors { ... }") reads into the same
    // node under its prefix.
    void readBody(Node& node, const QString& prefix) {
        while (!atEnd()) {
            const Token& t = t_[i_];
            if (t.kind == Token::Newline || punctAt(i_, ';') || punctAt(i_, ',')) {
                ++i_;
                continue;
            }
            if (punctAt(i_, '}')) {
                ++i_;
                return;
            }
            if (t.kind != Token::Ident) {
                ++i_;
                continue;
            }
            const QString& word = t.text;
            if (word == QLatin1String("property") || word == QLatin1String("readonly") ||
                word == QLatin1String("default") || (word == QLatin1String("required") && identAt(i_ + 1, "property"))) {
                readDeclaration(node);
                continue;
            }
            if (word == QLatin1String("required") || word == QLatin1String("signal")) {
                skipStatement();
                continue;
            }
            if (word == QLatin1String("function") || word == QLatin1String("enum")) {
                while (!atEnd() && !punctAt(i_, '{')) ++i_;
                skipStatement();  // the block
                continue;
            }
            if (word == QLatin1String("component") && identAt(i_ + 1) && punctAt(i_ + 2, ':')) {
                Node inner;
                inner.component = t_[i_ + 1].text;
                i_ += 3;
                skipNewlines();
                if (objectStartsAt(i_)) {
                    readObject(inner);
                    node.children.push_back(std::move(inner));
                }
                continue;
            }
            if (objectStartsAt(i_)) {
                Node child;
                readObject(child);
                node.children.push_back(std::move(child));
                continue;
            }
            qsizetype end = 0;
            const QString name = nameAt(i_, &end);
            if (punctAt(end, '{')) {
                i_ = end + 1;
                readBody(node, prefix + name + QLatin1Char('.'));
            } else if (punctAt(end, ':')) {
                const int line = t.line;
                i_ = end + 1;
                readValue(node, prefix + name, line);
            } else {
                skipStatement();
            }
        }
    }

    // [default|required|readonly] property <type> <name> [: value]
    void readDeclaration(Node& node) {
        while (identAt(i_) && t_[i_].text != QLatin1String("property")) ++i_;
        ++i_;
        nameAt(i_, &i_);  // the type
        if (punctAt(i_, '<')) {
            while (!atEnd() && !punctAt(i_, '>')) ++i_;
            ++i_;
        }
        if (!identAt(i_)) return;
        const QString name = t_[i_].text;
        const int line = t_[i_].line;
        ++i_;
        if (punctAt(i_, ':')) {
            ++i_;
            readValue(node, name, line);
        }
    }

    static bool carriesOnAfter(const Token& t) {
        if (t.kind == Token::Ident)
            return t.text == QLatin1String("else") || t.text == QLatin1String("new") || t.text == QLatin1String("typeof") ||
                   t.text == QLatin1String("in") || t.text == QLatin1String("instanceof");
        return t.kind == Token::Punct && !QStringLiteral(")]}").contains(t.text);
    }
    // A member starts with a name or closes the body; anything else continues the script.
    static bool carriesOnBefore(const Token& t) {
        if (t.kind == Token::Ident) return t.text == QLatin1String("else");
        return !(t.kind == Token::Punct && (t.text == QLatin1String("}") || t.text == QLatin1String(";")));
    }

    void readValue(Node& node, const QString& name, int line) {
        skipNewlines();
        Value value;
        value.line = line;
        if (objectStartsAt(i_)) {
            value.object = true;
            Node child;
            readObject(child);
            node.children.push_back(std::move(child));
            node.props.insert(name, value);
            return;
        }
        if (punctAt(i_, '[')) {
            qsizetype first = i_ + 1;
            while (first < t_.size() && t_[first].kind == Token::Newline) ++first;
            if (objectStartsAt(first)) {
                value.object = true;
                i_ = first;
                while (!atEnd() && !punctAt(i_, ']')) {
                    if (objectStartsAt(i_)) {
                        Node child;
                        readObject(child);
                        node.children.push_back(std::move(child));
                    } else {
                        ++i_;
                    }
                }
                ++i_;
                node.props.insert(name, value);
                return;
            }
        }
        // Script: up to the end of the statement.
        value.begin = int(i_);
        int depth = 0;
        while (!atEnd()) {
            const Token& t = t_[i_];
            if (t.kind == Token::Punct) {
                if (t.text == QLatin1String("(") || t.text == QLatin1String("[") || t.text == QLatin1String("{")) {
                    ++depth;
                } else if (t.text == QLatin1String(")") || t.text == QLatin1String("]") || t.text == QLatin1String("}")) {
                    if (depth == 0) break;
                    --depth;
                } else if (t.text == QLatin1String(";") && depth == 0) {
                    break;
                }
            } else if (t.kind == Token::Newline && depth == 0) {
                qsizetype last = i_ - 1;
                while (last >= value.begin && t_[last].kind == Token::Newline) --last;
                qsizetype next = i_ + 1;
                while (next < t_.size() && t_[next].kind == Token::Newline) ++next;
                const bool carriesOn = last < value.begin || carriesOnAfter(t_[last]) ||
                                       (next < t_.size() && carriesOnBefore(t_[next]));
                if (!carriesOn) break;
            }
            ++i_;
        }
        value.end = int(i_);
        node.props.insert(name, value);
    }

    const QList<Token>& t_;
    qsizetype i_ = 0;
};

// The rule -------------------------------------------------------------------------------------

struct Finding {
    QString file;
    int line;
    QString what;
};

enum class Format { NotText, Plain, Auto, Rich, Binding };

struct SourceFile {
    QString path;
    QList<Token> tokens;
    std::optional<Node> root;
};

struct Component {
    const Node* root;
    const SourceFile* file;
};

class Checker {
public:
    Checker(const QMap<QString, QString>& sources, const QStringList& escapedInCpp) : escaped_(escapedInCpp) {
        for (auto it = sources.begin(); it != sources.end(); ++it) {
            auto file = std::make_unique<SourceFile>();
            file->path = it.key();
            file->tokens = tokenize(it.value());
            file->root = Reader(file->tokens).root();
            files_.push_back(std::move(file));
        }
        for (const auto& file : files_) {
            if (!file->root) continue;
            components_.insert(QFileInfo(file->path).completeBaseName(), {&*file->root, file.get()});
            addInlineComponents(*file->root, file.get());
        }
    }

    QList<Finding> run() {
        for (const auto& file : files_) {
            consumed_.clear();
            if (file->root) checkNode(*file, *file->root, true);
            for (int i = 0; i < file->tokens.size(); ++i)
                if (file->tokens[i].kind == Token::Ident && isRichName(file->tokens[i].text) && !consumed_.contains(i))
                    report(*file, file->tokens[i].line, QStringLiteral("%1 named outside a textFormat").arg(file->tokens[i].text));
        }
        return findings_;
    }

    // What an item of the type starts with.
    Format defaultFormat(const QString& type, int depth = 0) const {
        if (type == QLatin1String("Text") || type == QLatin1String("Label")) return Format::Auto;
        if (type == QLatin1String("TextEdit") || type == QLatin1String("TextArea")) return Format::Plain;
        const auto it = components_.find(type);
        if (it == components_.end() || depth > 16) return Format::NotText;
        return formatOf(*it->root, it->file, depth + 1);
    }
    int textItems() const { return textItems_; }

private:
    static bool isRichName(const QString& s) {
        return s == QLatin1String("RichText") || s == QLatin1String("StyledText") || s == QLatin1String("MarkdownText") ||
               s == QLatin1String("AutoText");
    }

    void addInlineComponents(const Node& node, const SourceFile* file) {
        for (const Node& child : node.children) {
            if (!child.component.isEmpty()) components_.insert(child.component, {&child, file});
            addInlineComponents(child, file);
        }
    }

    // The Qt type at the bottom of a type's chain of components, or empty.
    QString builtinOf(const QString& type, int depth = 0) const {
        static const QStringList builtins = {QStringLiteral("Text"), QStringLiteral("Label"), QStringLiteral("TextEdit"),
                                             QStringLiteral("TextArea"), QStringLiteral("TextField")};
        if (builtins.contains(type)) return type;
        const auto it = components_.find(type);
        if (it == components_.end() || depth > 16) return QString();
        return builtinOf(it->root->type, depth + 1);
    }

    QList<Token> tokensOf(const SourceFile* file, const Value& v) const { return file->tokens.mid(v.begin, v.end - v.begin); }

    Format formatOf(const Node& node, const SourceFile* file, int depth = 0) const {
        const auto own = node.props.constFind(QStringLiteral("textFormat"));
        if (own == node.props.constEnd()) return defaultFormat(node.type, depth);
        QList<Token> tokens = tokensOf(file, *own);
        if (tokens.size() == 3 && tokens[0].kind == Token::Ident && tokens[1].text == QLatin1String("."))
            tokens = tokens.mid(2);
        if (own->object || tokens.size() != 1) return Format::Binding;
        const QString& name = tokens[0].text;
        if (name == QLatin1String("PlainText")) return Format::Plain;
        if (name == QLatin1String("AutoText")) return Format::Auto;
        if (isRichName(name)) return Format::Rich;
        return Format::Binding;
    }

    // The item's own value of the property, or the one its component's root sets.
    std::optional<std::pair<Value, const SourceFile*>> valueOf(const Node& node, const SourceFile* file, const QString& name,
                                                               int depth = 0) const {
        const auto own = node.props.constFind(name);
        if (own != node.props.constEnd()) return std::make_pair(*own, file);
        const auto it = components_.find(node.type);
        if (it == components_.end() || depth > 16) return std::nullopt;
        return valueOf(*it->root, it->file, name, depth + 1);
    }

    // String literals and Tr.tr() lookups of them, joined by "+".
    bool isFixed(const std::pair<Value, const SourceFile*>& v) const {
        const QList<Token> tokens = tokensOf(v.second, v.first);
        if (v.first.object || tokens.isEmpty()) return false;
        for (int i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == Token::String || t.kind == Token::Newline) continue;
            if (t.kind == Token::Punct && (t.text == QLatin1String("+") || t.text == QLatin1String("(") || t.text == QLatin1String(")")))
                continue;
            if (t.kind == Token::Ident && t.text == QLatin1String("Tr") && i + 2 < tokens.size() &&
                tokens[i + 1].text == QLatin1String(".") && tokens[i + 2].text == QLatin1String("tr")) {
                i += 2;
                continue;
            }
            if (t.kind == Token::Ident && t.text == QLatin1String("qsTr")) continue;
            return false;
        }
        return true;
    }

    // "<id>.text" or "target: <id>" anywhere in the file.
    bool textSetElsewhere(const SourceFile& file, const Node& node) const {
        const auto id = node.props.constFind(QStringLiteral("id"));
        if (id == node.props.constEnd() || id->end - id->begin != 1) return false;
        const QString name = file.tokens[id->begin].text;
        const QList<Token>& t = file.tokens;
        for (int i = 0; i + 2 < t.size(); ++i)
            if (t[i].kind == Token::Ident && t[i].text == name && t[i + 1].text == QLatin1String(".") &&
                t[i + 2].text == QLatin1String("text"))
                return true;
        for (int i = 0; i + 2 < t.size(); ++i)
            if (t[i].text == QLatin1String("target") && t[i + 1].text == QLatin1String(":") && t[i + 2].text == name) return true;
        return false;
    }

    void checkNode(const SourceFile& file, const Node& node, bool componentRoot) {
        const QString builtin = builtinOf(node.type);
        if (!builtin.isEmpty()) checkTextItem(file, node, builtin, componentRoot);
        for (const Node& child : node.children) checkNode(file, child, !child.component.isEmpty());
    }

    void checkTextItem(const SourceFile& file, const Node& node, const QString& builtin, bool componentRoot) {
        ++textItems_;
        const auto own = node.props.constFind(QStringLiteral("textFormat"));
        if (own != node.props.constEnd())
            for (int i = own->begin; i < own->end; ++i) consumed_.insert(i);
        const QString type = node.type;
        if (builtin == QLatin1String("TextField") || builtin == QLatin1String("TextArea")) {
            const auto placeholder = valueOf(node, &file, QStringLiteral("placeholderText"));
            if (placeholder && !isFixed(*placeholder))
                report(file, node.line, QStringLiteral("%1 shows a placeholderText that is not fixed text as AutoText").arg(type));
        }
        switch (builtin == QLatin1String("TextField") ? Format::NotText : formatOf(node, &file)) {
        case Format::NotText:
        case Format::Plain:
            return;
        case Format::Auto:
            report(file, node.line, own != node.props.constEnd()
                                        ? QStringLiteral("%1 sets textFormat to AutoText").arg(type)
                                        : QStringLiteral("%1 leaves textFormat at AutoText (use TextLabel)").arg(type));
            return;
        case Format::Binding:
            report(file, node.line, QStringLiteral("%1 binds textFormat instead of naming a format").arg(type));
            return;
        case Format::Rich:
            break;
        }
        if (escaped_.contains(file.path)) return;
        const auto text = valueOf(node, &file, QStringLiteral("text"));
        if (!text) {
            if (!componentRoot) report(file, node.line, QStringLiteral("%1 shows rich text without a fixed text").arg(type));
            return;  // a component's root: its items are checked
        }
        if (!isFixed(*text))
            report(file, node.line, QStringLiteral("%1 shows text that is not fixed as rich text").arg(type));
        else if (textSetElsewhere(file, node))
            report(file, node.line, QStringLiteral("%1 shows rich text that is also set from elsewhere").arg(type));
    }

    void report(const SourceFile& file, int line, const QString& what) { findings_.append({file.path, line, what}); }

    QStringList escaped_;
    std::vector<std::unique_ptr<SourceFile>> files_;
    QHash<QString, Component> components_;
    QSet<int> consumed_;
    QList<Finding> findings_;
    int textItems_ = 0;
};

QMap<QString, QString> qmlSources() {
    QMap<QString, QString> sources;
    const QString root = QStringLiteral(IMCLIENT_SOURCE_DIR);
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) sources.insert(path.mid(root.size() + 1), QString::fromUtf8(file.readAll()));
    }
    return sources;
}

QStringList describe(const QList<Finding>& findings) {
    QStringList out;
    for (const Finding& f : findings) out << QStringLiteral("%1:%2: %3").arg(f.file).arg(f.line).arg(f.what);
    return out;
}

QStringList places(const QList<Finding>& findings) {
    QStringList out;
    for (const Finding& f : findings) out << QStringLiteral("%1:%2").arg(f.file).arg(f.line);
    return out;
}

// The reader and the rule on small samples -------------------------------------------------------

const char* const kKit = R"(import QtQuick
Text {
    textFormat: Text.PlainText
})";

struct SampleCase {
    const char* name;
    const char* source;  // V.qml, beside the kit's TextLabel.qml
    QStringList findings;  // "file:line"
    QStringList escaped = {};
};

TEST(PlainTextCheck, RuleOnSamples) {
    const SampleCase cases[] = {
        {"bare Text and Label", "import QtQuick\nItem {\n    Text { text: model.name }\n    QQC.Label { text: name }\n}",
         {"V.qml:3", "V.qml:4"}},
        {"plain set, and the kit's text", R"(import QtQuick
Item {
    Text { textFormat: Text.PlainText; text: model.name }
    TextLabel { text: model.name }
    TextLabel { text: x; textFormat: Text.StyledText }
})",
         {"V.qml:5"}},
        {"a nested item's format is not its parent's", R"(Column {
    Text {
        text: model.name
        Text { textFormat: Text.PlainText; text: "}" }
        MouseArea { onClicked: { if (a) { b() } else { c() } } }
    }
    Text {
        id: later
        MouseArea {
            onClicked: { if (a) { b() } }
            anchors { fill: parent; margins: -8 }
        }
        text: model.name
        textFormat: Text.PlainText
    }
})",
         {"V.qml:2"}},
        {"values that are objects and lists of objects", R"(ListView {
    delegate: Text { text: model.name }
    header: TextLabel { text: "a" }
    children: [
        Text { text: a },
        TextLabel { text: b }
    ]
    Behavior on x { NumberAnimation { duration: 100 } }
    property Component row: Text { textFormat: Text.PlainText }
})",
         {"V.qml:2", "V.qml:5"}},
        {"script over several lines", R"(Item {
    property string t: cond
                       ? "a"
                       : "b"
    Text {
        text: root.controller !== null && root.controller.refreshing ? Tr.tr("a")
              : root.pulled > 1 ? Tr.tr("b") : Tr.tr("c")
        onLinkActivated: (link) => {
            root.go(link)
        }
        function f(x) { return { a: x } }
        signal tapped(string link)
        textFormat: Text.PlainText
    }
})",
         {}},
        {"rich formats with fixed text only", R"(Item {
    Text { textFormat: Text.StyledText; text: "<a href=\"-1\">" + Tr.tr("用户协议") + "</a>" }
    Text { textFormat: Text.RichText; text: "<b>" + model.name + "</b>" }
    Text { textFormat: Text.StyledText; text: Tr.tr(model.name) }
    Text { textFormat: Text.MarkdownText }
    Text { textFormat: Text.AutoText; text: "a" }
    Text { textFormat: root.format; text: "a" }
})",
         {"V.qml:3", "V.qml:4", "V.qml:5", "V.qml:6", "V.qml:7"}},
        {"fixed rich text set from elsewhere", R"(Item {
    Text { id: line; textFormat: Text.StyledText; text: "<b>a</b>" }
    Text { id: other; textFormat: Text.StyledText; text: "<b>a</b>" }
    Component.onCompleted: line.text = model.name
    Binding { target: other; property: "text"; value: model.name }
})",
         {"V.qml:2", "V.qml:3"}},
        {"format names outside textFormat", R"(Item {
    TextLabel { id: t; text: x }
    Component.onCompleted: t.textFormat = Text.RichText
    // Text.RichText in a comment, and in a string: "Text.StyledText"
    PropertyChanges { target: t; textFormat: Text.AutoText }
})",
         {"V.qml:3", "V.qml:5"}},
        {"editors", R"(Item {
    TextEdit { text: model.body }
    TextArea { text: model.body; placeholderText: Tr.tr("说点什么") }
    TextArea { placeholderText: model.name }
    TextField { placeholderText: "回复" + model.name }
    TextField { placeholderText: Tr.tr("搜索") }
    TextEdit { textFormat: TextEdit.RichText; text: model.body }
})",
         {"V.qml:4", "V.qml:5", "V.qml:7"}},
        {"inline components hand on their format", R"(Item {
    component Caption: Text { font.bold: true }
    component Plain: Text { textFormat: Text.PlainText }
    component Rich: Text { textFormat: Text.StyledText }
    Caption { text: a }
    Plain { text: a }
    Rich { text: model.name }
    Rich { text: "<b>" + Tr.tr("确定") + "</b>" }
})",
         {"V.qml:2", "V.qml:5", "V.qml:7"}},
        {"allowed file escapes in C++", "Item {\n    Text { textFormat: Text.StyledText; text: model.styledName }\n}", {},
         {QStringLiteral("V.qml")}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Checker checker({{QStringLiteral("TextLabel.qml"), QString::fromUtf8(kKit)}, {QStringLiteral("V.qml"), QString::fromUtf8(c.source)}},
                        c.escaped);
        const QList<Finding> findings = checker.run();
        EXPECT_EQ(places(findings), c.findings) << qPrintable(describe(findings).join(QLatin1Char('\n')));
    }
}

TEST(PlainTextCheck, ComponentFilesHandOnTheirFormat) {
    const QMap<QString, QString> files = {
        {QStringLiteral("TextLabel.qml"), QString::fromUtf8(kKit)},
        {QStringLiteral("Caption.qml"), QStringLiteral("import QtQuick\nText {\n    font.bold: true\n}")},
        {QStringLiteral("RichCaption.qml"), QStringLiteral("import QtQuick\nCaption {\n    textFormat: Text.RichText\n}")},
        {QStringLiteral("Row.qml"), QStringLiteral("Item {\n    Caption { text: a }\n    RichCaption { text: b }\n    TextLabel { text: c }\n}")},
    };
    Checker checker(files, {});
    EXPECT_EQ(checker.defaultFormat(QStringLiteral("TextLabel")), Format::Plain);
    EXPECT_EQ(checker.defaultFormat(QStringLiteral("Caption")), Format::Auto);
    EXPECT_EQ(checker.defaultFormat(QStringLiteral("RichCaption")), Format::Rich);
    EXPECT_EQ(checker.defaultFormat(QStringLiteral("Row")), Format::NotText);
    EXPECT_EQ(places(checker.run()), (QStringList{"Caption.qml:2", "Row.qml:2", "Row.qml:3"}));
}

// What the rule assumes of Qt: Text and Label guess, TextEdit and TextArea start plain, and the
// controls' style draws a placeholder with a Text that guesses.
TEST(PlainTextCheck, QtDefaultsTheRuleRestsOn) {
    testsupport::QmlHarness harness;
    QQuickItem* root = harness.loadInline(R"(
        import QtQuick
        import QtQuick.Controls
        Column {
            property var formats: [text.textFormat, label.textFormat, edit.textFormat, area.textFormat]
            Text { id: text }
            Label { id: label }
            TextEdit { id: edit }
            TextArea { id: area }
            TextField { objectName: "field"; placeholderText: "x" }
        })");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("formats").toList(),
              (QVariantList{int(Qt::AutoText), int(Qt::AutoText), int(Qt::PlainText), int(Qt::PlainText)}));
    int placeholderFormat = -1;
    for (QQuickItem* child : harness.find(QStringLiteral("field"))->childItems())
        if (child->property("text") == QStringLiteral("x")) placeholderFormat = child->property("textFormat").toInt();
    EXPECT_EQ(placeholderFormat, int(Qt::AutoText));
    EXPECT_EQ(harness.warnings(), QStringList());
}

// The sources ------------------------------------------------------------------------------------

TEST(PlainTextCheck, EveryQmlTextIsPlainUnlessItsMarkupIsOurOwn) {
    Checker checker(qmlSources(), kEscapedInCpp);
    const QList<Finding> findings = checker.run();
    EXPECT_TRUE(findings.isEmpty()) << "Text that may take peer or server text for markup:\n"
                                    << qPrintable(describe(findings).join(QLatin1Char('\n')));
    // The kit's text is plain, and the reader found the views' texts.
    EXPECT_EQ(checker.defaultFormat(QStringLiteral("TextLabel")), Format::Plain);
    EXPECT_GT(checker.textItems(), 100);
}

}  // namespace

}  // namespace test_plain_text_check
