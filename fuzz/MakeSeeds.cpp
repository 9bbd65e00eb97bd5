// make_fuzz_seeds FOLDER: writes the seeds of the targets whose inputs the client itself writes
// (received frames, the signed-in user archive and secret file, the archived server list) into
// FOLDER/<target>/, from the client's own writers. The seeds in fuzz/seeds/ were made with it.

#include "FuzzEntries.h"

#include "foundation/AppPaths.h"
#include "server/ServerConfigInfo.h"
#include "storage/ChatKinds.h"
#include "storage/LoginUserArchive.h"
#include "storage/SecretStore.h"
#include "transport/MessageFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Set in main() before the first save(), which resolves every path against it.
QDir g_out;

// Makes the target's folder if needed and replaces a seed of the same name. A short write counts
// as a failure, and any failure ends the program with status 1, so the seeds after it are not
// written.
void save(const QString& target, const QString& name, const QByteArray& bytes) {
    g_out.mkpath(target);
    QFile f(g_out.filePath(target + QLatin1Char('/') + name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// Gives an empty array when the file cannot be opened, the same as for an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A packet as the server sends it: every field with a value.
QByteArray frame(const Message& m) {
    // JSON text escapes control characters, so a frame never contains a raw NUL and frames() can
    // use that byte as its separator.
    return QJsonDocument::fromVariant(MessageFactory::toMutableDictionary(m, false)).toJson(QJsonDocument::Compact);
}

// Leaves the sender unset; the recipient 42 is the same user relayed() writes to.
Message control(quint64 msgType, const QString& fp) {
    Message m;
    m.msgType = msgType;
    m.fp = fp;
    m.tid = QStringLiteral("42");
    return m;
}

// The result code travels in the signIn field: 200 in the seeds that go on to receive chat, 401 to
// 404 in the others.
Message signIn(quint64 code, const QString& fp, const QString& txt = QString()) {
    Message m = control(MsgType::kSignIn, fp);
    m.route = QStringLiteral("1");
    m.signIn = code;
    m.txt = txt;
    return m;
}

// A packet relayed from user 9 to user 42.
ChatMessage relayed(quint64 msgType, const QString& fp, qint64 seq) {
    ChatMessage m;
    MessageFactory::initWithTxt(m, QStringLiteral("hi"), ChatType::kSingle, QStringLiteral("nine"), QString(),
                                QStringLiteral("42"), QStringLiteral("9_42"), {});
    // Set after initWithTxt so that these values stand whatever it filled in, which keeps the
    // seeds the same from run to run. The time follows seq: seq 2 gives 1700000000002.
    m.msgType = msgType;
    m.fid = QStringLiteral("9");
    m.fp = fp;
    m.time = 1700000000000 + seq;
    m.seq = seq;
    return m;
}

// Puts a NUL between frames and none at the ends, so three frames carry two separators. The target
// cuts at the same byte and takes at most kMaxFrames frames; the longest list here has five.
QByteArray frames(std::initializer_list<QByteArray> list) {
    QByteArray out;
    for (const QByteArray& f : list) {
        if (!out.isEmpty()) out.append('\0');
        out.append(f);
    }
    return out;
}

// Each save() is one input and meets a fresh transport, so state such as a sign-in or a seen fp
// carries over only between frames of the same file.
void imFrameSeeds() {
    const QString t = QStringLiteral("im_frame");
    Message receipt = control(MsgType::kReceipt, QString());
    receipt.route = QStringLiteral("4");
    receipt.ack = QStringLiteral("1700000000000-42-iOS1");
    // The frame c-1 appears twice on purpose: the second copy is what the duplicate filter has to
    // recognise.
    save(t, QStringLiteral("signin-chat.bin"),
         frames({frame(signIn(200, QStringLiteral("s-1"))), frame(relayed(MsgType::kText, QStringLiteral("c-1"), 1)),
                 frame(relayed(MsgType::kText, QStringLiteral("c-1"), 1)), frame(receipt),
                 frame(control(MsgType::kKeepAlive, QString()))}));
    save(t, QStringLiteral("other-device.bin"),
         frames({frame(signIn(200, QStringLiteral("s-1"))), frame(signIn(401, QStringLiteral("s-2"))),
                 frame(signIn(402, QStringLiteral("s-3"), QStringLiteral("signed in elsewhere")))}));
    save(t, QStringLiteral("refused.bin"),
         frames({frame(signIn(403, QStringLiteral("s-1"))), frame(signIn(404, QStringLiteral("s-2")))}));
    Message online = control(MsgType::kOnline, QString());
    online.uid = QStringLiteral("9");
    Message offline = control(MsgType::kOffline, QString());
    offline.uid = QStringLiteral("9");
    // Starts as a one-to-one text from 9 and is turned into a group notice by replacing its sender
    // with 0 and its type.
    ChatMessage system = relayed(MsgType::kGroupChanged, QStringLiteral("y-1"), 2);
    system.fid = QStringLiteral("0");
    system.type = ChatType::kGroup;
    system.sourceFp = QStringLiteral("c-1");
    // Differs from the first notice only in fp; both name the same sourceFp, so a filter on fp
    // alone would see two separate packets.
    ChatMessage systemAgain = system;
    systemAgain.fp = QStringLiteral("y-2");
    save(t, QStringLiteral("system.bin"),
         frames({frame(online), frame(offline), frame(system), frame(systemAgain),
                 frame(relayed(MsgType::kFriendRequest, QStringLiteral("f-1"), 3))}));
    ChatMessage read = relayed(MsgType::kDidRead, QStringLiteral("r-1"), 4);
    read.readFp = QStringLiteral("c-1");
    ChatMessage pin = relayed(MsgType::kPin, QStringLiteral("p-1"), 5);
    pin.pin = true;
    ChatMessage action = relayed(MsgType::kAction, QStringLiteral("a-1"), 6);
    action.action = QStringLiteral("in");
    save(t, QStringLiteral("conversation.bin"),
         frames({frame(read), frame(pin), frame(action), frame(relayed(MsgType::kMute, QStringLiteral("m-1"), 7))}));
}

// Adds to the sound user the fields the seeds should also exercise; payPassword holds the marker
// constant, not a password.
IMLoginUser user() {
    IMLoginUser u = fuzzentry::soundUser();
    u.payPassword = IMLoginUser::payPasswordMarker;
    u.mobile = QStringLiteral("13800000000");
    u.isFriend = 1;
    u.mute = 0;
    return u;
}

// The leading byte of each seed tells the target which file follows: 0 for the archive, 1 for the
// secret file.
void userArchiveSeeds(const QDir& scratch) {
    const QString t = QStringLiteral("user_archive");
    const QString archive = scratch.filePath(QStringLiteral("archive.da"));
    const QString secrets = scratch.filePath(QStringLiteral("secrets.json"));
    FileSecretStore store(secrets);
    if (!LoginUserArchive::write(user(), store, archive)) std::exit(1);
    // Must come before the secret file is read below, so that secrets.bin holds this entry as
    // well.
    store.set(QStringLiteral("deviceId"), QStringLiteral("d-1"));
    save(t, QStringLiteral("archive.bin"), QByteArray(1, '\0') + readAll(archive));
    save(t, QStringLiteral("secrets.bin"), QByteArray(1, '\1') + readAll(secrets));
    // Written over the same archive path, which is fine because archive.bin has already been saved
    // from it. Without token and pay password it covers the user who has signed out.
    IMLoginUser signedOut = user();
    signedOut.accessToken.clear();
    signedOut.payPassword.clear();
    if (!LoginUserArchive::write(signedOut, store, archive)) std::exit(1);
    save(t, QStringLiteral("signed-out.bin"), QByteArray(1, '\0') + readAll(archive));
}

// Goes through the client's own archive() and reads the result back from archivePath(), so the
// data folder must be set first. No selector byte is put in front, unlike in the user archive
// seeds.
void serverListSeeds() {
    NetWorkingConfigInfo list;
    list.name = QStringLiteral("x");
    list.version = 3;
    ServerConfigInfo line;
    line.name = QStringLiteral("a");
    line.zhname = QStringLiteral("z");
    line.apiUrl = QStringLiteral("http://a");
    line.imAddr = QStringLiteral("ws://a:1");
    line.imPort = QStringLiteral("1");
    line.uploadUrl = QStringLiteral("http://a/up");
    list.server = {line};
    list.defaultApiUrl = line.apiUrl;
    if (!list.archive()) std::exit(1);
    save(QStringLiteral("server_config"), QStringLiteral("server-archiver.json"),
         readAll(NetWorkingConfigInfo::archivePath()));
}

}  // namespace

// Returns 2 for wrong usage and 1 when no temporary folder can be made.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    QTemporaryDir data;
    if (!data.isValid()) return 1;
    // Must precede the writers: their working files then land in a folder that is removed when
    // main() returns, and not in the user's real data.
    AppPaths::setDataDir(data.path());
    // The fuzz programs install the same configuration before their first input.
    fuzzentry::installFixedClientConfig();
    g_out = QDir(QString::fromLocal8Bit(argv[1]));
    imFrameSeeds();
    userArchiveSeeds(QDir(data.path()));
    serverListSeeds();
    return 0;
}
