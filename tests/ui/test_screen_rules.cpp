// The check that the screens keep the one vocabulary of src/ui/README.md. For the files of the
// screen subsystems (src/signin, media, chat, contacts, groups, chatextras, profile, moments,
// wallet, and the shell's tabs, search, chat, media and wallet folders):
//
//   lifetime      a callback that may outlive its owner goes through whileAlive (screens) or a
//                 LifeToken (other helpers): no `QPointer<...> self` captures, no hand-made
//                 shared_ptr<bool>/<int> tokens.
//   notifications NotificationCenter names are declared once, in shell/events/Notifications.h (or
//                 the engine's own header): no literal name at an addObserver/post call, no second
//                 declaration of a declared name; a screen-level name is used by two subsystems at
//                 least (inside one subsystem, a signal).
//   interfaces    service interfaces (*Service.h) show no NSMutableArrayObservableEx or ValuePipe,
//                 and take no QVariantMap body: typed methods, wire keys behind the service.
//   hooks         no process-wide makers or shared instances (static installMaker, setShared,
//                 setMaker, set...Maker, install...): such parts are services of the stack's
//                 environment, set per stack by tests.
//   engine        screen files include no engine/ header (service implementations *Service.cpp
//                 and the subsystems' install files *Screens.cpp may).
//   bodies        controllers build no QVariantMap request body (a {{"key", value}} map handed
//                 to a call).
//   window        screens never reach for the key window (UIWindow::keyWindow()): context().
//   controller    views take a typed controller (`required property SomeViewController
//                 controller`), not `var`.
// And for every file of src/: no file over 800 lines.
//
// A file listed under a rule's known exceptions below may break that rule until it is migrated;
// a listed file that keeps the rule fails the test too, so the list only shrinks.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_screen_rules {

namespace {

// One breach of a rule. The rule is the key used in knownExceptions, and file has to be spelled
// like the paths there for an exception to match. For most rules line is a line number starting at
// 1; a length finding puts the file's line count there, and a finding about a notification name
// has 0 and the name in place of a path.
struct Finding {
    QString rule;
    QString file;
    int line;
    QString what;
};

// Names of folders directly under src/, compared whole with the second part of the path. A folder
// that is not listed is not checked by the screen rules at all, so a new subsystem has to be added
// here.
const QStringList kScreenSubsystems = {
    QStringLiteral("signin"), QStringLiteral("media"),      QStringLiteral("chat"),    QStringLiteral("contacts"),
    QStringLiteral("groups"), QStringLiteral("chatextras"), QStringLiteral("profile"), QStringLiteral("moments"),
    QStringLiteral("wallet"),
};
// The shell is a screen subsystem only in these folders; src/shell/events/, for one, is left out.
// The final slash matters, as a plain prefix src/shell/chat would also take in any folder whose
// name merely begins with chat.
const QStringList kShellScreenFolders = {
    QStringLiteral("src/shell/tabs/"), QStringLiteral("src/shell/search/"), QStringLiteral("src/shell/chat/"),
    QStringLiteral("src/shell/media/"), QStringLiteral("src/shell/wallet/"),
};

// The subsystem of a file under src/ ("groups" for src/groups/...).
QString subsystemOf(const QString& rel) { return rel.section(QLatin1Char('/'), 1, 1); }

// The gate for scanCpp and scanQml: both return no findings for a path that fails it. The path
// must be relative and begin with src/, as sources() makes it.
bool isScreenFile(const QString& rel) {
    if (kScreenSubsystems.contains(subsystemOf(rel))) return true;
    for (const QString& folder : kShellScreenFolders)
        if (rel.startsWith(folder)) return true;
    return false;
}

// Keeps the extension, unlike QFileInfo::baseName, because the service and install checks look at
// the end of the full file name.
QString baseName(const QString& rel) { return rel.section(QLatin1Char('/'), -1); }

// A service interface or implementation (they may reach the engine; the interface rules apply).
bool isServiceFile(const QString& rel) {
    // Anchored at the end only, so PalService.cpp and any longer name ending in Service or
    // Services match, while ServiceRow.cpp does not.
    static const QRegularExpression service(QStringLiteral("Services?\\.(h|cpp)$"));
    return service.match(baseName(rel)).hasMatch();
}
// Headers only. The interface rules look at what a service shows to its callers, so an
// implementation may use the same types freely.
bool isServiceInterface(const QString& rel) {
    static const QRegularExpression service(QStringLiteral("Services?\\.h$"));
    return service.match(baseName(rel)).hasMatch();
}
// A subsystem's install file (ContactsScreens.cpp): it wires the subsystem into the application.
bool isInstallFile(const QString& rel) { return baseName(rel).endsWith(QLatin1String("Screens.cpp")); }

// The source with comments blanked out (line breaks kept); strings stay.
QString withoutComments(const QString& s) {
    // Characters are overwritten in place and never removed. Every offset in the result therefore
    // equals the offset in the source, and lineAt can turn a match position into the real line
    // number.
    QString out = s;
    // Strings and character literals need states of their own, because a // inside a string, as in
    // a web address, must not start a comment. They are left as they are since several rules match
    // on quoted text.
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // A null character at the end of the text, so looking ahead never reads past it.
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
                // Only the first slash is blanked here; the second is blanked on the next pass,
                // when the state is already Line.
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('"')) {
                state = Str;
            } else if (c == QLatin1Char('\'')) {
                state = Chr;
            }
            break;
        case Line:
            // The line break ends the comment and is kept, so the line count doesn't change.
            if (c == QLatin1Char('\n')) state = Code;
            else out[i] = QLatin1Char(' ');
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                // Both characters of the closing mark go at once, and the extra step skips the
                // slash. Read again in the Code state, that slash could pair with a following one
                // and start a comment that isn't there.
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
                state = Code;
            } else if (c != QLatin1Char('\n')) {
                // Line breaks inside a block comment stay, so the code after it keeps its line
                // numbers.
                out[i] = QLatin1Char(' ');
            }
            break;
        case Str:
        case Chr:
            // A backslash skips the next character, so an escaped quote doesn't end the literal. A
            // line break ends it in any case. This limits a lone apostrophe, such as the digit
            // separator in 60'000, to its own line instead of letting it swallow the rest of the
            // file.
            if (c == QLatin1Char('\\')) ++i;
            else if (c == (state == Str ? QLatin1Char('"') : QLatin1Char('\''))) state = Code;
            else if (c == QLatin1Char('\n')) state = Code;
            break;
        }
    }
    return out;
}

int lineAt(const QString& s, qsizetype at) { return int(s.left(at).count(QLatin1Char('\n'))) + 1; }

// Adds one finding for each match that doesn't overlap an earlier one, in the order of the text.
// Several breaches in one file are thus reported separately, and the sample test relies on that
// count and order.
void matchAll(QList<Finding>& out, const QString& rule, const QString& rel, const QString& code,
              const QRegularExpression& re, const QString& what) {
    auto it = re.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A text without %1 is used as it is, because arg() warns when there is no marker to fill.
        // simplified() folds line breaks and runs of spaces, so a match that spans lines still
        // prints on one.
        const QString text = what.contains(QLatin1String("%1")) ? what.arg(m.captured(0).simplified()) : what;
        out.append({rule, rel, lineAt(code, m.capturedStart()), text});
    }
}

// The rules of one C++ file of src/ (comments already removed).
QList<Finding> scanCpp(const QString& rel, const QString& code) {
    // Findings come out grouped by rule in the order of the checks below, and by position within a
    // rule. The expected lists in RulesOnSamples depend on this order, so moving a check can mean
    // changing a sample.
    QList<Finding> out;
    if (!isScreenFile(rel)) return out;

    // Goes by the variable name self, which marks a guard on the object itself. A QPointer to
    // something else, such as QPointer<QObject> target, is allowed.
    static const QRegularExpression selfPointer(QStringLiteral("QPointer<[^>]+>\\s+self\\b"));
    // Matches the type and the maker separately, so a line that declares a shared_ptr<bool> and
    // fills it with make_shared<bool> gives two findings.
    static const QRegularExpression boolToken(QStringLiteral("\\b(?:make_shared|shared_ptr|weak_ptr)<\\s*(?:bool|int)\\s*>"));
    matchAll(out, QStringLiteral("lifetime"), rel, code, selfPointer, QStringLiteral("%1 (use whileAlive)"));
    matchAll(out, QStringLiteral("lifetime"), rel, code, boolToken, QStringLiteral("%1 token (use whileAlive or a LifeToken)"));

    // The literal must be the first argument. post(QStringLiteral("...")) is found, while
    // addObserver(Notifications::kA, ...) passes.
    static const QRegularExpression literalName(
        QStringLiteral("\\b(?:addObserver|post)\\s*\\(\\s*QStringLiteral\\s*\\(\\s*\"[^\"]*\"\\s*\\)"));
    matchAll(out, QStringLiteral("notifications"), rel, code, literalName,
             QStringLiteral("%1: a notification name declared at its call (declare it in shell/events/Notifications.h)"));

    if (isServiceInterface(rel)) {
        // The names count anywhere in the header, as a return type, a parameter or a member,
        // because each of them would show the type to the service's callers.
        static const QRegularExpression observable(QStringLiteral("\\b(?:NSMutableArrayObservableEx|ValuePipe)\\b"));
        matchAll(out, QStringLiteral("interfaces"), rel, code, observable,
                 QStringLiteral("%1 in a service interface (a Signal or a typed call)"));
        // Finds a pure virtual method with a const QVariantMap& parameter. The parts that exclude
        // ; and { keep the match inside one declaration, so a map in one method can't be joined
        // with the = 0 of a later one.
        static const QRegularExpression body(QStringLiteral("\\bvirtual\\b[^;{]*\\bconst\\s+QVariantMap\\s*&\\s*\\w+[^;{]*=\\s*0"));
        matchAll(out, QStringLiteral("interfaces"), rel, code, body,
                 QStringLiteral("a QVariantMap body in a service call (typed arguments; keys behind the service)"));
    }

    // Only static functions returning void are taken as hooks, so an accessor such as static P&
    // shared() passes. The name must be followed by a bracket, which leaves out names that merely
    // begin like setShared.
    static const QRegularExpression hook(QStringLiteral(
        "\\bstatic\\s+void\\s+(?:installMaker|setShared|setMaker|set\\w*Maker|install\\w+|installUnlessProvided)\\s*\\("));
    // Only headers are checked, since static stands on the declaration in the class and is not
    // repeated on the definition in the .cpp file.
    if (rel.endsWith(QLatin1String(".h")))
        matchAll(out, QStringLiteral("hooks"), rel, code, hook,
                 QStringLiteral("%1: a process-wide hook (make it a service of the screen environment)"));

    // Services and install files are exempt from all three rules in this block, not just from the
    // engine rule. The lifetime, notification and hook checks above still apply to them.
    if (!isServiceFile(rel) && !isInstallFile(rel)) {
        // Works because withoutComments leaves strings alone; with the quoted path blanked there
        // would be nothing to match. Only paths that begin with engine/ count.
        static const QRegularExpression engine(QStringLiteral("#\\s*include\\s*\"engine/[^\"]+\""));
        matchAll(out, QStringLiteral("engine"), rel, code, engine,
                 QStringLiteral("%1 in a screen file (reach the engine through a service)"));
        // A map literal handed to a call through a pointer (a service, the REST client, a kit),
        // or a map named as a request body.
        static const QRegularExpression mapBody(QStringLiteral(
            "->\\s*\\w+\\s*\\((?:[^;(){}]*,)?\\s*(?:QVariantMap\\s*)?\\{\\s*\\{\\s*(?:QStringLiteral\\s*\\(\\s*)?\"[^\"]+\""));
        // Goes by the variable's name, since the type alone doesn't tell a request body from other
        // maps. A map under another name passes, and so does a const QVariantMap& parameter,
        // because the pattern wants only space between type and name.
        static const QRegularExpression namedBody(
            QStringLiteral("\\bQVariantMap\\s+(?:body|params?|parameters|dic|dict|request)\\b"));
        // The map must start with a quoted key and be an argument of a call made with ->. So
        // rest->call({{QStringLiteral("groupId"), gid}}, done) is found, but
        // list.append(QVariantMap{{"title", t}}) is not. Arguments before the map may not contain
        // brackets, braces or semicolons, which keeps the match within one call.
        matchAll(out, QStringLiteral("bodies"), rel, code, mapBody,
                 QStringLiteral("a request body handed to a call (%1...): a typed service method"));
        matchAll(out, QStringLiteral("bodies"), rel, code, namedBody,
                 QStringLiteral("%1: a request body built by a screen (a typed service method)"));
        // Any call of keyWindow() without arguments counts, whatever stands before it, so leaving
        // out the UIWindow:: prefix makes no difference.
        static const QRegularExpression keyWindow(QStringLiteral("\\bkeyWindow\\s*\\(\\s*\\)"));
        matchAll(out, QStringLiteral("window"), rel, code, keyWindow,
                 QStringLiteral("%1 in a screen file (context().window())"));
    }
    return out;
}

// The counterpart of scanCpp for views, with the same gate on the path. It too expects code
// without comments.
QList<Finding> scanQml(const QString& rel, const QString& code) {
    QList<Finding> out;
    if (!isScreenFile(rel)) return out;
    // Starts at the word property, so the declaration is found with or without required in front
    // of it.
    static const QRegularExpression untyped(QStringLiteral("\\bproperty\\s+var\\s+controller\\b"));
    matchAll(out, QStringLiteral("controller"), rel, code, untyped,
             QStringLiteral("%1 (a typed controller: required property <Controller> controller)"));
    return out;
}

// One file as every scan sees it. rel begins with src/ and uses forward slashes, the form that the
// path checks and the exception lists compare against.
struct Source {
    QString rel;
    QString code;  // comments removed
};

// Each file is read once and its comments are blanked here, so the scans never see a comment and
// can share the same list.
QList<Source> sources(const QStringList& patterns) {
    QList<Source> out;
    const QString root = QStringLiteral(IMCLIENT_SOURCE_DIR);
    QDirIterator it(root + QStringLiteral("/src"), patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        // The extra 1 drops the slash after the root, so <root>/src/groups/X.cpp becomes
        // src/groups/X.cpp.
        out.append({path.mid(root.size() + 1), withoutComments(QString::fromUtf8(file.readAll()))});
    }
    // The directory iterator promises no order, so the files are sorted to make the report the
    // same on every machine.
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.rel < b.rel; });
    return out;
}

// Notification names: where each declared name is declared and used, by subsystem.
QList<Finding> scanNotificationNames(const QList<Source>& cpp) {
    // Needs the C++ files as a whole, unlike the rules that judge a file alone: the names are
    // collected first, then every file is compared with them.
    QList<Finding> out;
    // name -> value, from the two headers that declare them.
    static const QRegularExpression decl(
        QStringLiteral("(?:static\\s+)?inline\\s+const\\s+QString\\s+(\\w+)\\s*=\\s*QStringLiteral\\s*\\(\\s*\"([^\"]+)\"\\s*\\)"));
    // Built completely before the loops below use it, since a second declaration may be in a file
    // that sorts before the header.
    QHash<QString, QString> valueOf;  // identifier -> value
    QSet<QString> screenNames;        // declared in shell/events/Notifications.h
    for (const Source& s : cpp) {
        const bool screenHeader = s.rel == QLatin1String("src/shell/events/Notifications.h");
        // All other files are skipped here; a name they declare is not a declared notification
        // name but at most a duplicate of one.
        if (!screenHeader && s.rel != QLatin1String("src/engine/NotificationCenterFactory.h")) continue;
        auto it = decl.globalMatch(s.code);
        while (it.hasNext()) {
            const auto m = it.next();
            valueOf.insert(m.captured(1), m.captured(2));
            // Only the names of the screen header must be shared by subsystems. Those of the
            // engine's header are just guarded against a second declaration.
            if (screenHeader) screenNames.insert(m.captured(1));
        }
    }
    // Iterating a QHash gives its values, so this is the set of notification texts, not of
    // identifiers.
    const QSet<QString> values(valueOf.cbegin(), valueOf.cend());
    // A second declaration of a declared value anywhere else.
    static const QRegularExpression anyDecl(
        QStringLiteral("QString\\s+(\\w+)\\s*=\\s*QStringLiteral\\s*\\(\\s*\"([^\"]+)\"\\s*\\)"));
    // Runs over every C++ file of src/, not just the screens. The comparison is by text, so a copy
    // under another identifier is found too: if a header gives kA the text "x", then QString kB =
    // QStringLiteral("x") in another file is reported as "x" declared again as kB.
    for (const Source& s : cpp) {
        // Without this skip, every name in the two headers would be reported as a duplicate of
        // itself.
        if (s.rel == QLatin1String("src/shell/events/Notifications.h") ||
            s.rel == QLatin1String("src/engine/NotificationCenterFactory.h"))
            continue;
        auto it = anyDecl.globalMatch(s.code);
        while (it.hasNext()) {
            const auto m = it.next();
            if (values.contains(m.captured(2)))
                out.append({QStringLiteral("notifications"), s.rel, lineAt(s.code, m.capturedStart()),
                            QStringLiteral("\"%1\" declared again as %2").arg(m.captured(2), m.captured(1))});
        }
    }
    // A screen-level name used by one subsystem only.
    for (const QString& name : screenNames) {
        // The closing word boundary keeps a name from being counted as used where only a longer
        // name beginning with it occurs. The use must be qualified with Notifications:: to count.
        const QRegularExpression use(QStringLiteral("\\bNotifications::%1\\b").arg(name));
        // A set of folder names, so ten files of one subsystem count once. All shell folders count
        // together as shell, and src/engine counts as a user like any other.
        QSet<QString> users;
        for (const Source& s : cpp)
            if (s.rel != QLatin1String("src/shell/events/Notifications.h") && use.match(s.code).hasMatch())
                users.insert(subsystemOf(s.rel));
        // Covers both one user and none. There is no single place to point at, so the finding
        // carries the name instead of a path, and therefore no path in the exception lists can
        // excuse it.
        if (users.size() < 2)
            out.append({QStringLiteral("notifications"), QStringLiteral("Notifications::%1").arg(name), 0,
                        QStringLiteral("%1 is used by %2 only (a signal inside one subsystem)")
                            .arg(name, users.isEmpty() ? QStringLiteral("nobody") : *users.cbegin())});
    }
    return out;
}

// Applies to all of src/, with no gate on the screen folders. Blanked comments keep their line
// breaks, so they count towards the length.
QList<Finding> scanLengths(const QList<Source>& all) {
    QList<Finding> out;
    for (const Source& s : all) {
        // A last line without a line break is counted as well: "a\nb" and "a\nb\n" both give 2.
        const int lines = int(s.code.count(QLatin1Char('\n'))) + (s.code.endsWith(QLatin1Char('\n')) ? 0 : 1);
        // A file of exactly 800 lines passes and one of 801 does not.
        if (lines > 800)
            out.append({QStringLiteral("length"), s.rel, lines, QStringLiteral("%1 lines (800 at most)").arg(lines)});
    }
    return out;
}

// The one place where the rules meet the real tree. A new scan has to be added here to take
// effect, since the test looks only at this list.
QList<Finding> scanSources() {
    QList<Finding> all;
    const QList<Source> cpp = sources({QStringLiteral("*.h"), QStringLiteral("*.cpp")});
    const QList<Source> qml = sources({QStringLiteral("*.qml")});
    for (const Source& s : cpp) all += scanCpp(s.rel, s.code);
    for (const Source& s : qml) all += scanQml(s.rel, s.code);
    all += scanNotificationNames(cpp);
    // Both kinds of file go through one call, so the limit is the same for C++ and QML.
    all += scanLengths(cpp + qml);
    return all;
}

// One line per finding, used only in failure messages. The matched text is filled in last, so a
// percent sign in it can't be taken for one of the markers.
QString describe(const QList<Finding>& findings) {
    QString out;
    for (const Finding& f : findings)
        out += QStringLiteral("  [%1] %2:%3: %4\n").arg(f.rule, f.file).arg(f.line).arg(f.what);
    return out;
}

// ---- the known exceptions: files not migrated yet, by rule ----

const QMap<QString, QStringList>& knownExceptions() {
    // Rule to paths, built once on first use. The keys must equal the rule names in the findings
    // and the paths must equal Source::rel letter for letter; an entry with a typing error excuses
    // nothing and is itself reported as not needed. An exception covers the whole file for that
    // rule, however many breaches it has.
    static const QMap<QString, QStringList> exceptions = {
        {QStringLiteral("bodies"),
         {QStringLiteral("src/chat/redpacket/RedPacketOpener.cpp"),
          QStringLiteral("src/signin/AuthenticationViewController.cpp")}},
        {QStringLiteral("controller"),
         {QStringLiteral("src/chat/grouptalk/GroupTalkTitleView.qml"),
          QStringLiteral("src/chat/grouptalk/GroupTalkView.qml"),
          QStringLiteral("src/chat/talk/TalkTitleView.qml"), QStringLiteral("src/chat/talk/TalkView.qml"),
          QStringLiteral("src/contacts/user/FindPalView.qml"),
          QStringLiteral("src/contacts/user/PalProcessView.qml"),
          QStringLiteral("src/contacts/user/PalReqSendView.qml"),
          QStringLiteral("src/contacts/user/PersonalinfoView.qml"),
          QStringLiteral("src/contacts/user/UserAlbumView.qml"),
          QStringLiteral("src/contacts/user/UserEditRemarkView.qml"),
          QStringLiteral("src/groups/create/QunSelectMemberView.qml"),
          QStringLiteral("src/groups/edit/EditGroupNickNameView.qml"),
          QStringLiteral("src/groups/edit/QunMsgEditView.qml"),
          QStringLiteral("src/groups/info/QunViewinfoView.qml"),
          QStringLiteral("src/groups/join/AddQunInfoView.qml"),
          QStringLiteral("src/groups/list/QunsView.qml"),
          QStringLiteral("src/groups/manage/GroupExitFooterView.qml"),
          QStringLiteral("src/groups/manage/GroupMuteView.qml"),
          QStringLiteral("src/groups/manage/TransferGroupOwnerView.qml"),
          QStringLiteral("src/groups/members/GroupAllMemView.qml"),
          QStringLiteral("src/groups/members/GroupMemberPickerView.qml"),
          QStringLiteral("src/groups/members/QunMemView.qml"),
          QStringLiteral("src/groups/notice/GroupNoticeView.qml"),
          QStringLiteral("src/groups/strip/GroupMemberStripView.qml"),
          QStringLiteral("src/media/browser/ImageBrowseView.qml"),
          QStringLiteral("src/media/picker/AlbumView.qml"),
          QStringLiteral("src/media/picker/CameraView.qml"), QStringLiteral("src/media/picker/CropView.qml"),
          QStringLiteral("src/media/player/MediaPlayerView.qml"),
          QStringLiteral("src/media/preview/DocumentPreviewView.qml"),
          QStringLiteral("src/profile/AboutmlxView.qml"), QStringLiteral("src/profile/AddmeWayView.qml"),
          QStringLiteral("src/profile/ChangeIconView.qml"),
          QStringLiteral("src/profile/ChooseLanguageView.qml"),
          QStringLiteral("src/profile/NewmsgNoticeView.qml"),
          QStringLiteral("src/profile/NodisturbView.qml"), QStringLiteral("src/profile/PrivacyView.qml"),
          QStringLiteral("src/profile/SetFontSizeView.qml"), QStringLiteral("src/profile/SettingView.qml"),
          QStringLiteral("src/profile/SuggestView.qml")}},
        {QStringLiteral("engine"),
         {QStringLiteral("src/chat/group/GroupMentions.cpp"),
          QStringLiteral("src/chat/grouptalk/GroupTalkController.cpp"),
          QStringLiteral("src/chat/input/ChatInputToolbar.cpp"),
          QStringLiteral("src/chat/input/EmojiView.cpp"), QStringLiteral("src/chat/list/AudioMediaItem.cpp"),
          QStringLiteral("src/chat/list/ChatLayout.cpp"), QStringLiteral("src/chat/list/FaSoundHelper.cpp"),
          QStringLiteral("src/chat/list/MessageListModel.cpp"),
          QStringLiteral("src/chat/screen/ChatDialogSource.cpp"),
          QStringLiteral("src/chat/screen/ChatViewController.cpp"),
          QStringLiteral("src/chat/talk/TalkBaseViewController.cpp"),
          QStringLiteral("src/chat/talk/TalkViewController.cpp"),
          QStringLiteral("src/chat/voice/VoiceRecordHUD.cpp"),
          QStringLiteral("src/contacts/requests/FicatiViController.cpp"),
          QStringLiteral("src/contacts/tab/ContactViewController.cpp"),
          QStringLiteral("src/contacts/user/PersonalinfoViewController.cpp"),
          QStringLiteral("src/groups/edit/QunMsgEditController.cpp"),
          QStringLiteral("src/groups/manage/GroupMuteRows.cpp"),
          QStringLiteral("src/groups/manage/TransferGroupOwnerViewController.cpp"),
          QStringLiteral("src/groups/strip/GroupMemberStrip.cpp"),
          QStringLiteral("src/media/MX_WebViewController.cpp"),
          QStringLiteral("src/media/browser/ImageBrowseViewController.cpp"),
          QStringLiteral("src/media/browser/PagedImageBrowser.cpp"),
          QStringLiteral("src/shell/tabs/ConversationRowModel.h"),
          QStringLiteral("src/shell/tabs/MainTabsViewController.cpp"),
          QStringLiteral("src/shell/tabs/MessageViewController.cpp")}},
        {QStringLiteral("hooks"),
         {QStringLiteral("src/chat/talk/ChatMediaOpener.h"),
          QStringLiteral("src/media/picker/AlbumPicker.h"),
          QStringLiteral("src/media/picker/PermissionHelper.h"),
          QStringLiteral("src/media/player/MediaPlayer.h"),
          QStringLiteral("src/shell/chat/OpenHongCardView.h"),
          QStringLiteral("src/shell/media/MLImagePickerWrapper.h"),
          QStringLiteral("src/shell/media/PhotoLibrary.h"), QStringLiteral("src/shell/tabs/WebPage.h")}},
        {QStringLiteral("interfaces"),
         {QStringLiteral("src/contacts/user/PalService.h")}},
        {QStringLiteral("lifetime"),
         {QStringLiteral("src/chat/group/MessageMenuActions.cpp"),
          QStringLiteral("src/chat/group/MessageMenuActions.h"),
          QStringLiteral("src/chat/grouptalk/GroupTalkController.cpp"),
          QStringLiteral("src/chat/input/StickerPicture.cpp"),
          QStringLiteral("src/chat/list/AudioMediaItem.cpp"),
          QStringLiteral("src/chat/redpacket/RedPacketOpener.cpp"),
          QStringLiteral("src/chat/redpacket/RedPacketOpener.h"),
          QStringLiteral("src/chat/screen/ChatViewController.cpp"),
          QStringLiteral("src/chat/talk/TalkBaseViewController.cpp"),
          QStringLiteral("src/chat/talk/TalkViewController.cpp"),
          QStringLiteral("src/chat/voice/AudioDevices.cpp"), QStringLiteral("src/chat/voice/QtAudio.cpp"),
          QStringLiteral("src/chat/voice/VoiceRecordHUD.cpp"),
          QStringLiteral("src/chat/voice/VoiceRecorderViewController.cpp"),
          QStringLiteral("src/contacts/requests/FicatiViController.cpp"),
          QStringLiteral("src/contacts/search/ContactSearchService.cpp"),
          QStringLiteral("src/contacts/search/FindKeywordTable.cpp"),
          QStringLiteral("src/contacts/user/PalService.cpp"),
          QStringLiteral("src/groups/manage/GroupExitFooter.cpp"),
          QStringLiteral("src/groups/members/MemberPager.h"),
          QStringLiteral("src/groups/strip/GroupMemberStrip.cpp"),
          QStringLiteral("src/media/picker/ImagePickerWrapper.cpp"),
          QStringLiteral("src/profile/ChooseLanguageViewController.cpp"),
          QStringLiteral("src/profile/SetFontSizeViewController.cpp"),
          QStringLiteral("src/profile/SettingViewController.cpp"),
          QStringLiteral("src/shell/tabs/MainTabsViewController.cpp")}},
        {QStringLiteral("notifications"),
         {QStringLiteral("src/media/browser/ImageBrowseViewController.cpp"),
          QStringLiteral("src/media/browser/PagedImageBrowser.cpp")}},
        {QStringLiteral("window"),
         {QStringLiteral("src/chat/input/ChatInputToolbar.cpp"),
          QStringLiteral("src/chat/list/FaSoundHelper.cpp"),
          QStringLiteral("src/media/picker/ImagePickerWrapper.cpp")}},
    };
    return exceptions;
}

// ---- the scanner on samples ----

struct SampleCase {
    const char* name;
    // The path needn't exist, but it decides which rules apply: the same text can pass under
    // src/engine/ and fail under src/groups/.
    const char* file;
    const char* source;
    // One entry for each finding, so a rule broken twice is listed twice.
    QStringList rules;  // of the findings, in order
};

TEST(ScreenRules, RulesOnSamples) {
    // Many rows pair a breach with a near miss. In the row about bodies, the map given to
    // rest->call, the one given to service->find and the variable named body make the three
    // findings; the returned map, the call without a map and list.append must stay silent.
    const SampleCase cases[] = {
        {"a QPointer self and a bool token", "src/groups/X.cpp",
         "void f() {\n QPointer<X> self(this);\n auto t = std::make_shared<bool>(true);\n}", {"lifetime", "lifetime"}},
        {"whileAlive and a LifeToken", "src/groups/X.cpp",
         "void f() {\n s->fetch(whileAlive([this] {}));\n token_.guard([] {});\n QPointer<QObject> target;\n}", {}},
        {"outside the screen subsystems", "src/engine/X.cpp", "QPointer<X> self(this);\n#include \"engine/A.h\"\n", {}},
        {"an engine include", "src/contacts/tab/X.cpp", "#include \"engine/Account.h\"\n#include \"shell/a.h\"\n",
         {"engine"}},
        {"an engine include in a service or an install file", "src/contacts/PalService.cpp",
         "#include \"engine/Account.h\"\n", {}},
        {"a literal notification name", "src/media/X.cpp",
         "void f() {\n center.post(QStringLiteral(\"Kesa_VN\"));\n center.addObserver(Notifications::kA, this, g);\n}",
         {"notifications"}},
        {"a body handed to a call", "src/groups/X.cpp",
         "void f() {\n rest->call({{QStringLiteral(\"groupId\"), gid}}, done);\n"
         " return {QVariantMap{{QStringLiteral(\"kind\"), 1}}};\n service->mute(gid, true);\n"
         " service->find(uid, QVariantMap{{\"type\", 1}});\n QVariantMap body;\n"
         " list.append(QVariantMap{{\"title\", t}});\n}",
         {"bodies", "bodies", "bodies"}},
        {"a role table is no body", "src/groups/X.cpp",
         "M::M(QObject* p)\n : RowListModel({{\"rowId\", [](const R& r) { return r.id; }}}, p) {}\n", {}},
        {"the key window", "src/shell/tabs/X.cpp", "auto* w = UIWindow::keyWindow();\n", {"window"}},
        {"comments are skipped", "src/groups/X.cpp", "// QPointer<X> self(this);\n/* UIWindow::keyWindow() */\n", {}},
        {"interfaces", "src/groups/GroupService.h",
         "class S {\n virtual std::shared_ptr<NSMutableArrayObservableEx<G>> list() = 0;\n"
         " virtual void mute(const QVariantMap& body, Done done) = 0;\n virtual void ok(const QString& gid) = 0;\n};",
         {"interfaces", "interfaces"}},
        {"hooks", "src/media/X.h",
         "class P {\n static void installMaker(Maker m);\n static void setShared(std::shared_ptr<P> p);\n"
         " static P& shared();\n};",
         {"hooks", "hooks"}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The snippet goes through the same two steps as a real file, so the row with breaches
        // inside comments tests withoutComments as well.
        const QList<Finding> findings =
            scanCpp(QString::fromLatin1(c.file), withoutComments(QString::fromUtf8(c.source)));
        QStringList rules;
        for (const Finding& f : findings) rules << f.rule;
        // Compares the whole lists, so an extra, a lost or a reordered finding fails, and the
        // message shows what was found.
        EXPECT_EQ(rules, c.rules) << qPrintable(describe(findings));
    }
    // The view rule has a scanner of its own, so it is tried here on one untyped and one typed
    // controller.
    const QList<Finding> views = scanQml(QStringLiteral("src/groups/V.qml"),
                                         QStringLiteral("Item {\n required property var controller\n}\n"));
    EXPECT_EQ(views.size(), 1);
    EXPECT_TRUE(scanQml(QStringLiteral("src/groups/V.qml"),
                        QStringLiteral("Item {\n required property QunsController controller\n}\n"))
                    .isEmpty());
}

// ---- the sources ----

TEST(ScreenRules, EveryScreenFileKeepsTheVocabulary) {
    // Holds the excused breaches too. They are sorted out below, because the second check needs to
    // know which exceptions are still in use.
    const QList<Finding> findings = scanSources();
    QList<Finding> breaking;
    QMap<QString, QSet<QString>> breakingByRule;
    for (const Finding& f : findings) {
        // Recorded before the exceptions are looked at; otherwise every listed file would seem to
        // keep its rule.
        breakingByRule[f.rule].insert(f.file);
        // Exceptions hold for one rule each. RedPacketOpener.cpp is listed under bodies and
        // lifetime, so an engine include in it would still fail. A rule with no entry, such as
        // length, yields an empty list and so excuses no file.
        if (!knownExceptions().value(f.rule).contains(f.file)) breaking.append(f);
    }
    EXPECT_TRUE(breaking.isEmpty()) << breaking.size() << " breaches of the screen rules (src/ui/README.md):\n"
                                    << qPrintable(describe(breaking));
    // A known exception that keeps the rule leaves the list.
    QStringList kept;
    // Goes through the table instead of the findings, so it also reports a path that was renamed
    // or deleted, as such a path can no longer have a finding.
    for (auto it = knownExceptions().cbegin(); it != knownExceptions().cend(); ++it)
        for (const QString& file : it.value())
            if (!breakingByRule.value(it.key()).contains(file)) kept << QStringLiteral("[%1] %2").arg(it.key(), file);
    EXPECT_TRUE(kept.isEmpty()) << "known exceptions that keep the rule now (remove them from the list):\n  "
                                << qPrintable(kept.join(QStringLiteral("\n  ")));
}

}  // namespace

}  // namespace test_screen_rules
