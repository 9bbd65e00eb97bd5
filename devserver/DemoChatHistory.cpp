/*
 * Seeds a conversation from demo2 to demo1 and a few group texts, with media generated in code. A
 * message is recognised by its sender and a fixed fingerprint, kDemoHistoryFp plus a kind, and
 * finding such rows chooses the path. The first run creates a red packet and inserts the messages;
 * a later run only rewrites the media addresses inside the stored JSON. The media is prepared
 * before either path, and the message writes share one transaction. The upload count endpoint
 * stands apart from the seeding.
 */
#include "devserver/DemoChatHistory.h"

#include "devserver/FileStore.h"
#include "devserver/RedPacketStore.h"
#include "devserver/RestServer.h"
#include "devserver/SolidVideo.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace devserver {
namespace {

// A landscape of simple shapes (the server has no fonts to draw with), as JPEG.
QByteArray drawPicture(int width, int height, QColor sky, QColor hills) {
    // A new QImage is not initialised, so the sky has to fill the whole of it before the other
    // shapes go on top.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient air(0, 0, 0, height);
    air.setColorAt(0, sky.lighter(130));
    air.setColorAt(1, sky);
    p.fillRect(image.rect(), air);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    // All shapes are placed by fractions of the size, so both picture sizes look alike. At 640 by
    // 480 the centre is (480, 134.4) and the radius 52.8.
    p.drawEllipse(QPointF(width * 0.75, height * 0.28), height * 0.11, height * 0.11);
    QPainterPath ground;
    ground.moveTo(0, height * 0.7);
    ground.cubicTo(width * 0.3, height * 0.5, width * 0.55, height * 0.85, width, height * 0.62);
    // The curve is only the skyline; going through both bottom corners makes it an area that the
    // brush can fill.
    ground.lineTo(width, height);
    ground.lineTo(0, height);
    ground.closeSubpath();
    p.setBrush(hills);
    p.drawPath(ground);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 88);
    return bytes;
}

// One second of AMR-NB at 12.2 kbit/s: the header and 50 frames of mode 7.
QByteArray amrSecond() {
    QByteArray amr("#!AMR\n");
    for (int i = 0; i < 50; ++i) {
        // A frame covers 20 ms, so 50 make one second. Its 32 bytes are one header byte and 31 for
        // the 244 speech bits, which gives 6 + 50 * 32 = 1606 bytes in all.
        QByteArray frame(32, '\0');
        // Bits 3 to 6 hold the mode, 7, and bit 2 marks the frame as good.
        frame[0] = char(0x3C);
        amr += frame;
    }
    return amr;
}

// A two-second clip of one colour; empty when this FFmpeg cannot write one.
QByteArray demoClip() {
    // The folder and the clip vanish when this object is destroyed, so the content is read into
    // memory before returning.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    QString why;
    if (!dir.isValid() || !writeSolidVideo(path, 160, 120, 20, 0, why, kBlue)) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A two-page report drawn as a PDF (shapes only: the server runs without a font database), for
// the big-file viewer and the document preview.
QByteArray demoReport() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter is destroyed first, then the writer, and only then
        // is the document complete in the buffer that is read below.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setTitle(QStringLiteral("Quarterly report"));
        writer.setCreator(QStringLiteral("devserver"));
        QPainter p(&writer);
        const int w = writer.width();
        for (int page = 0; page < 2; ++page) {
            if (page > 0) writer.newPage();
            p.fillRect(QRect(300, 250, w - 600, 420), QColor(0x1E, 0x3A, 0x8A));  // the title band
            for (int i = 0; i < 14; ++i)                                           // lines of text
                p.fillRect(QRect(300, 1100 + i * 240, (w - 600) * (i % 4 == 3 ? 55 : 95) / 100, 90), QColor(0xB8, 0xBE, 0xC8));
            for (int bar = 0; bar < 6; ++bar)
                p.fillRect(QRect(400 + bar * 500, 6200 - bar * 180 - page * 300, 360, 600 + bar * 180 + page * 300),
                           QColor(0x4F + bar * 20, 0x8E, 0xF7 - bar * 20));
        }
    }
    return buffer.data();
}

// One message to seed: the fields are laid over the packet parts that the messages have in common.
// The kind must be unique and must not change between versions, because later runs find the stored
// row by it.
struct Seeded {
    QString kind;  // the fingerprint's end
    QJsonObject fields;
};

// Texts of demo2 in two of demo1's groups, Chinese and Latin, for the chat-record search: "发布计划"
// twice in the demo group and once in "产品讨论组", "release" in either case in both.
bool seedGroupTexts(Store& store, const UserRow& me, const UserRow& peer, qint64 start,
                    const std::function<qint64(const QString& conversation)>& nextSeq) {
    struct GroupText {
        const char* group;
        const char* kind;
        const char* txt;
    };
    static const GroupText kTexts[] = {
        {"Demo group", "group-plan", "下周一发布计划评审，请大家提前准备。"},
        {"Demo group", "group-release", "Release notes draft is ready for review."},
        {"Demo group", "group-plan-v2", "发布计划 v2 已更新 (release plan v2)"},
        {"产品讨论组", "team-plan", "发布计划已经确认，周五上线。"},
        {"产品讨论组", "team-release", "the release moves to Friday"},
    };
    int i = 0;
    for (const GroupText& t : kTexts) {
        // Group names need not be unique, so the join keeps to the groups demo1 belongs to and the
        // oldest one is taken.
        Statement g(store, "SELECT g.gid FROM groups_ g JOIN group_members m ON m.gid = g.gid AND m.uid = ? WHERE g.name = ? "
                           "ORDER BY g.created LIMIT 1",
                    {me.uid, QString::fromUtf8(t.group)});
        if (!g.next()) continue;  // that group is not seeded
        const QString gid = g.text(0);
        const QString conversation = QStringLiteral("g:") + gid;
        const QString fp = QString::fromLatin1(kDemoHistoryFp) + QString::fromLatin1(t.kind);
        // These texts lie before the private history: with all five, the first is at start minus
        // 300,000 ms and the last at start minus 60,000 ms. The counter moves only for texts whose
        // group was found.
        const qint64 time = start - 60'000 * (static_cast<qint64>(std::size(kTexts)) - i++);
        QJsonObject packet{{"route", "2"}, {"type", 2},     {"fp", fp},     {"fid", QString::number(peer.uid)},
                           {"name", peer.nickname},          {"avatar", "0"}, {"tid", gid}, {"gId", gid},
                           {"bot", false},  {"msgType", 5},  {"txt", QString::fromUtf8(t.txt)},
                           {"time", time},  {"seq", nextSeq(conversation)}};
        // The seq column is read back from the packet instead of calling nextSeq again, so the row
        // and its JSON agree.
        Statement insert(store,
                         "INSERT INTO im_messages (conv, seq, from_uid, fp, route, json, time) VALUES (?, ?, ?, ?, '2', ?, ?)",
                         {conversation, packet.value("seq").toInteger(), peer.uid, fp,
                          QString::fromUtf8(QJsonDocument(packet).toJson(QJsonDocument::Compact)), time});
        if (!insert.run()) return false;
        // last_insert_rowid() means the message inserted just above, so no other insert may come
        // between the two.
        Statement(store, "INSERT OR IGNORE INTO im_offline (uid, message_id) VALUES (?, last_insert_rowid())", {me.uid}).run();
    }
    return true;
}

}  // namespace

bool seedDemoChatHistory(Store& store, const QString& dataDir, const QString& httpBase,
                         const std::function<qint64(const QString& conversation)>& nextSeq) {
    const auto me = store.userByAccount(QStringLiteral("demo1"));
    const auto peer = store.userByAccount(QStringLiteral("demo2"));
    // Without both demo users there is nothing to seed, which counts as success.
    if (!me || !peer) return true;
    const QString demo1 = QString::number(me->uid);
    const QString demo2 = QString::number(peer->uid);
    // The smaller uid goes first, so the conversation has one name whoever writes: uids 7 and 3
    // give "3_7" and "u:3_7".
    const QString gid = QStringLiteral("%1_%2").arg(std::min(me->uid, peer->uid)).arg(std::max(me->uid, peer->uid));
    const QString conversation = QStringLiteral("u:") + gid;

    // The media, kept once (the store keeps content by MD5); the addresses follow the server.
    FileStore files(store, dataDir);
    // A file of the same name owned by demo2 is reused without comparing its content. A change to
    // the drawing code therefore does not show in a data folder that was seeded before.
    auto media = [&](const QByteArray& content, const QString& name) -> std::optional<StoredFile> {
        if (content.isEmpty()) return std::nullopt;
        if (auto kept = files.byName(name); kept && kept->owner == demo2) return kept;
        return files.put(content, name, demo2, QStringLiteral("file"));
    };
    const auto picture = media(drawPicture(640, 480, QColor(0x6F, 0xB1, 0xF2), QColor(0x3F, 0x9B, 0x5A)),
                               QStringLiteral("demo-picture.jpg"));
    const auto voice = media(amrSecond(), QStringLiteral("1000_demo-voice.amr"));
    const auto clip = media(demoClip(), QStringLiteral("demo-clip.mp4"));
    const auto cover = media(drawPicture(160, 120, QColor(0x2F, 0x55, 0xD4), QColor(0x1E, 0x3A, 0x8A)),
                             QStringLiteral("demo-clip.jpg"));
    const auto notes = media(QByteArrayLiteral("周五例会纪要\n1. 发布计划\n2. 测试安排\n"), QStringLiteral("demo-notes.txt"));
    const auto report = media(demoReport(), QStringLiteral("季度报告.pdf"));
    // The clip is left out of this check because it may be missing where no video can be written;
    // the history then goes without the video message.
    if (!picture || !voice || !cover || !notes || !report) return false;
    auto address = [&](const StoredFile& f) { return downloadAddress(httpBase, f); };

    QList<Seeded> history{
        {QStringLiteral("text"), {{"msgType", 5}, {"txt", QStringLiteral("你好！这条消息、下面的图片、语音、视频和文件都可以转发。")}}},
        {QStringLiteral("picture"), {{"msgType", 6}, {"media", address(*picture)}, {"width", 640}, {"height", 480}}},
        {QStringLiteral("voice"), {{"msgType", 15}, {"media", address(*voice)}, {"mediaRuntime", 1}}},
        {QStringLiteral("file"),
         {{"msgType", 14},
          {"media", address(*notes)},
          {"mediaName", notes->name},
          {"mediaFileLength", notes->size},
          {"mediaMd5", notes->md5}}},
        {QStringLiteral("pdf"),
         {{"msgType", 14},
          {"media", address(*report)},
          {"mediaName", report->name},
          {"mediaFileLength", report->size},
          {"mediaMd5", report->md5}}},
    };
    // Index 3 puts the video between the voice and file messages; the position also decides its
    // time below.
    if (clip)
        history.insert(3, {QStringLiteral("video"), {{"msgType", 16}, {"media", address(*clip)}, {"mediaAlbum", address(*cover)}}});

    // Rewritten in place after a start on other ports.
    Statement seeded(store, "SELECT COUNT(*) FROM im_messages WHERE from_uid = ? AND fp LIKE ?",
                     {peer->uid, QString::fromLatin1(kDemoHistoryFp) + QLatin1Char('%')});
    // The group texts share the prefix and the sender, so they count here too.
    const bool again = seeded.next() && seeded.integer(0) > 0;

    // The red packet, paid from demo2's wallet and given back to it, so that the demo balances
    // stay as they were seeded.
    if (!again) {
        // Only the first run does this, since each create would make a new packet. On later runs
        // the list has no such entry, so the stored red packet message is not touched.
        RedPacketStore wallet(store);
        if (!wallet.open()) return false;
        const qint64 before = wallet.balance(peer->uid);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const auto redId = wallet.create(peer->uid, demo1, 1, 1, 100, QStringLiteral("周末愉快"), now);
        if (!redId || !wallet.setBalance(peer->uid, before)) return false;
        history.append({QStringLiteral("redpacket"),
                        {{"msgType", 7}, {"txt", QStringLiteral("周末愉快")}, {"redId", *redId}, {"redPackType", 1}}});
    }

    // Taken after the list is complete, since its length sets the start. With seven messages the
    // first is seven minutes old and the last one minute old.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 60'000 * history.size();
    // One transaction for all messages: a half-written history would be taken for a finished one
    // at the next start.
    store.exec("BEGIN");
    for (int i = 0; i < history.size(); ++i) {
        const QString fp = QString::fromLatin1(kDemoHistoryFp) + history[i].kind;
        QJsonObject packet{{"route", "2"}, {"type", 0},     {"fp", fp},    {"fid", demo2},   {"name", peer->nickname},
                           {"avatar", "0"}, {"tid", demo1}, {"gId", gid}, {"bot", false}};
        for (auto it = history[i].fields.begin(); it != history[i].fields.end(); ++it) packet.insert(it.key(), it.value());
        if (again) {
            Statement row(store, "SELECT seq, time, json FROM im_messages WHERE from_uid = ? AND fp = ?", {peer->uid, fp});
            // A message that is no longer stored, or never was, is not created on a later run.
            if (!row.next()) continue;
            // Only the addresses change; the rest (the red packet's id) stays as stored.
            QJsonObject stored = QJsonDocument::fromJson(row.text(2).toUtf8()).object();
            // Only the keys this kind of message has are replaced: a text has neither, a picture
            // has "media" alone, and the video has both.
            for (const char* key : {"media", "mediaAlbum"})
                if (packet.contains(QLatin1String(key))) stored.insert(QLatin1String(key), packet.value(QLatin1String(key)));
            Statement(store, "UPDATE im_messages SET json = ? WHERE from_uid = ? AND fp = ?",
                      {QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)), peer->uid, fp})
                .run();
            continue;
        }
        const qint64 time = start + 60'000 * i;
        // Asked for only after the rewriting branch, so later runs use up no sequence numbers.
        const qint64 seq = nextSeq(conversation);
        packet.insert("time", time);
        packet.insert("seq", seq);
        Statement insert(store,
                         "INSERT INTO im_messages (conv, seq, from_uid, fp, route, json, time) VALUES (?, ?, ?, ?, '2', ?, ?)",
                         {conversation, seq, peer->uid, fp, QString::fromUtf8(QJsonDocument(packet).toJson(QJsonDocument::Compact)),
                          time});
        if (!insert.run()) {
            // The rollback leaves no fingerprint behind, so the next start takes the first-run
            // path again.
            store.exec("ROLLBACK");
            return false;
        }
        Statement(store, "INSERT OR IGNORE INTO im_offline (uid, message_id) VALUES (?, last_insert_rowid())", {me->uid}).run();
    }
    // Group texts carry no media address, so a later run has nothing to rewrite in them.
    if (!again && !seedGroupTexts(store, *me, *peer, start, nextSeq)) {
        store.exec("ROLLBACK");
        return false;
    }
    return store.exec("COMMIT");
}

void registerUploadCountEndpoint(RestServer& server) {
    ServerContext& c = server.context();
    server.addEndpoint(QStringLiteral("api/dev/uploads"), Access::SignedIn, [&c](const RestRequest& r) {
        FileStore files(c.store, c.dataDir);
        // The uid is dereferenced without a check and relies on Access::SignedIn above; it must
        // not be opened to callers without a uid.
        return RestReply::ok(QVariantMap{{"count", files.countOf(QString::number(*r.uid), QStringLiteral("file"))}});
    });
}

}  // namespace devserver
