/*
 * Builds a message list page from made-up rows that need no network. The constructor writes a
 * generated GIF to a temporary folder, gives the model callbacks for pictures, media items and
 * quoted messages, fills it with one conversation over two days, and then turns the model's
 * signals into short event strings. Rows are found by sample name through a map to their fp, since
 * row numbers can shift. A voice factory has to be set before the demo is constructed, because the
 * constructor decides then whether to add the voice row.
 */
#include "MessageListDemo.h"

#include "ChatDemos.h"

#include "chat/list/ChatMediaItem.h"
#include "foundation/MLXLanguageManager.h"
#include "ui/AvatarImageProvider.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace chat {

namespace {
// One slot for the whole process, created on first use and shared by each demo. It is empty until
// setVoiceItemFactory fills it.
MessageListModel::MediaItemFactory& voiceFactory() {
    static MessageListModel::MediaItemFactory factory;
    return factory;
}

// GIF: 8-bit LZW with a clear code before the table fills, so every code stays 9 bits.
QByteArray gifFrame(const QList<quint8>& pixels, int w, int h) {
    // Takes one palette index per pixel, row by row, w times h in all, and returns the control
    // block, the image descriptor and the coded pixels of one frame.
    QByteArray out;
    // GIF stores 16-bit numbers low byte first: 600 becomes 0x58, 0x02.
    auto u16 = [&](int v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    out.append(char(0x21)).append(char(0xF9)).append(char(4)).append(char(0)); // graphic control
    u16(40);                                                                  // 0.4 s
    out.append(char(0)).append(char(0));
    // The descriptor places the frame at the top left in full size and declares no colour table of
    // its own, so the pixels index the global table written by animatedGif.
    out.append(char(0x2C));
    u16(0), u16(0), u16(w), u16(h);
    out.append(char(0));
    out.append(char(8));  // minimum code size
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs 9-bit codes into bytes, lowest bit first. The first code, 256, gives the byte 0x00 and
    // leaves a single 1 bit; a following code 1 makes the next byte 0x03 and leaves two bits. At
    // most 7 bits wait between calls, so 16 are held at once and the 32-bit buffer cannot
    // overflow.
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 9;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    int sinceClear = 0;
    // With a minimum code size of 8, codes 0 to 255 are the pixel values, 256 clears the table and
    // 257 ends the data. A decoder expects the clear code first.
    put(256);
    for (quint8 p : pixels) {
        // A decoder adds a table entry for each code after the first since a clear. 250 pixels
        // make 249 entries, 258 to 506, which stays below 512, where it would start to read 10-bit
        // codes. Raising the limit much further would garble the picture.
        if (sinceClear == 250) {
            put(256);
            sinceClear = 0;
        }
        // Each pixel is written as its own code, so nothing is compressed, but the writer needs no
        // table.
        put(p);
        ++sinceClear;
    }
    put(257);
    // The last bits rarely fill a byte; the rest of it stays zero.
    if (count > 0) data.append(char(bits & 0xff));
    // The length of a block is one byte, hence at most 255 bytes in each. A 96 by 96 frame has
    // 9216 pixels, 37 clears and one end code: 9254 codes of 9 bits, or 10411 bytes, which makes
    // 40 full blocks and one of 211.
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    // A block of length zero ends the frame's data.
    out.append(char(0));
    return out;
}
}  // namespace

// Replaces the factory for the whole process. Demos that already exist use the new one for later
// items, but gain no voice row.
void MessageListDemo::setVoiceItemFactory(MessageListModel::MediaItemFactory factory) {
    voiceFactory() = std::move(factory);
}

QByteArray MessageListDemo::animatedGif() {
    const int w = 96, h = 96;
    QByteArray out("GIF89a");
    auto u16 = [&](int v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    u16(w), u16(h);
    out.append(char(0xF7)).append(char(0)).append(char(0));  // global table of 256 colours
    // The header promises 256 colours, so all 768 bytes must follow. Entries 4 to 255 repeat entry
    // 0 and only fill the table; the drawing uses 0 to 3.
    for (int i = 0; i < 256; ++i) {
        // 0: sky, 1: sea, 2: foam, 3: sun, the rest grey.
        static const quint8 palette[4][3] = {{204, 229, 255}, {40, 120, 220}, {255, 255, 255}, {255, 196, 60}};
        const quint8* c = i < 4 ? palette[i] : palette[0];
        out.append(char(c[0])).append(char(c[1])).append(char(c[2]));
    }
    // The length is given because the data holds zero bytes, at which a plain C string would end:
    // 3 bytes, 11 of name and 5 more make 19.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop for ever
    for (int frame = 0; frame < 2; ++frame) {
        QList<quint8> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The water line swings between 50 and 62, and the second frame shifts it by 12
                // pixels so that it seems to move. Later tests win over earlier ones: at x 0 in
                // the first frame the line is at 56, so rows 55 to 57 are foam, those below sea
                // and those above sky.
                const double wave = 56 + 6 * std::sin((x + frame * 12) / 8.0);
                quint8 p = y > wave ? 1 : 0;
                if (std::abs(y - wave) < 2) p = 2;
                // A disc of radius 10 around (70, 24). It ends well above the highest wave, so the
                // two never meet.
                if ((x - 70) * (x - 70) + (y - 24) * (y - 24) < 100) p = 3;
                pixels.append(p);
            }
        out.append(gifFrame(pixels, w, h));
    }
    // The trailer byte that closes a GIF file.
    out.append(char(0x3B));
    return out;
}

QImage MessageListDemo::picture() {
    // A new QImage has undefined pixels, so the gradient has to cover the whole rectangle before
    // anything else is drawn. The size matches the width and height set on the picture row.
    QImage image(600, 800, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(255, 183, 120));
    sky.setColorAt(0.55, QColor(250, 120, 110));
    sky.setColorAt(1, QColor(80, 60, 120));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(255, 236, 170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(300, 420), 90, 90);
    // The path runs up the left edge, along the curve and down the right edge; filling closes it
    // along the bottom.
    QPainterPath hills;
    hills.moveTo(0, 800);
    hills.lineTo(0, 560);
    hills.cubicTo(150, 470, 300, 640, 600, 520);
    hills.lineTo(600, 800);
    p.setBrush(QColor(60, 40, 90));
    p.drawPath(hills);
    return image;
}

QImage MessageListDemo::videoCover() {
    // Wider than high, in contrast to the upright picture, so the list shows both shapes.
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sea(0, 0, 0, 720);
    sea.setColorAt(0, QColor(120, 200, 240));
    sea.setColorAt(0.5, QColor(40, 130, 200));
    sea.setColorAt(1, QColor(10, 60, 120));
    p.fillRect(image.rect(), sea);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 220, 170));
    QPainterPath beach;
    beach.moveTo(0, 720);
    beach.lineTo(0, 560);
    beach.cubicTo(400, 520, 800, 640, 1280, 600);
    beach.lineTo(1280, 720);
    p.drawPath(beach);
    return image;
}

// The formatter gets the given day in place of the real date, so time labels come out the same
// whenever the demo runs.
MessageListDemo::MessageListDemo(const QDateTime& today, QObject* parent)
    : QObject(parent),
      model_(new MessageListModel(this)),
      formatter_([today] { return today; }),
      dir_(std::make_unique<QTemporaryDir>()) {
    registerDemoTypes();
    const QString gifPath = dir_->filePath(QStringLiteral("wave.gif"));
    // The file is closed at the end of this statement, so its content is on disk before the image
    // loader reads it.
    if (QFile f(gifPath); f.open(QIODevice::WriteOnly)) f.write(animatedGif());

    model_->setTimestampFormatter(&formatter_);
    model_->setMeId(kMe);
    // The rows are numbered from 1 in the order they are added, so 5 is the number of the gif row.
    model_->setMaxReadSeq(5);
    model_->setDefaultBlessing([] { return QStringLiteral("恭喜发财，大吉大利"); });  // not-ui-text: sample data
    model_->setAvatarAddress([](const ChatMessage& m) {
        return ui::AvatarImages::url(QStringLiteral("user"), m.fid, 0, m.fid == kMe ? QStringLiteral("Me") : QStringLiteral("Ann"));
    });
    // The stand-in network: the sample's addresses give the pictures drawn here, at once.
    model_->setImageLoader([gifPath](const QString& address, std::function<void(const QImage&, const QUrl&)> done) {
        // The callback runs before the loader returns. Only the GIF comes with a file address
        // besides its first frame; the drawn pictures pass an empty one. An address that matches
        // none of the three gets no callback at all.
        if (address.endsWith(QStringLiteral("/picture.png"))) done(picture(), QUrl());
        else if (address.endsWith(QStringLiteral("/cover.png"))) done(videoCover(), QUrl());
        else if (address.endsWith(QStringLiteral("/wave.gif"))) done(QImage(gifPath).copy(), QUrl::fromLocalFile(gifPath));
    });
    // The factory is looked up on each call. Rows of other types, or an empty factory, get no
    // media item.
    model_->setMediaItemFactory([](const ChatMessage& m, QObject* parent) -> ChatMediaItem* {
        return m.msgType == 15 && voiceFactory() ? voiceFactory()(m, parent) : nullptr;
    });

    // Two days before the given day, so the rows fall on two dates: the first five at 9:12 and
    // after, the rest from 10:03 today.
    const QDateTime dayBefore = today.addDays(-2);
    int seq = 0;
    ChatMessageList rows;
    // Appends a row with the common fields and files its fp under the sample name. The fp counts
    // from the rows already there, so the first is "demo-1". The returned pointer is the same
    // object the list holds, so fields set on it afterwards reach the model.
    auto add = [&](const QString& sample, quint64 type, bool own, const QDateTime& at, const QString& txt) {
        auto m = std::make_shared<ChatMessage>();
        m->fp = QStringLiteral("demo-%1").arg(rows.size() + 1);
        m->msgType = type;
        m->fid = own ? kMe : kPeer;
        m->name = own ? QStringLiteral("Me") : QStringLiteral("Ann");
        m->time = at.toMSecsSinceEpoch();
        m->txt = txt;
        // Default for a delivered row; the sending and failed samples below overwrite it with 0
        // and 2.
        m->sendStatus = own ? 1 : 3;
        m->seq = ++seq;
        fpBySample_.insert(sample, m->fp);
        rows.append(m);
        return m;
    };
    const QDateTime d1 = QDateTime(dayBefore.date(), QTime(9, 12));
    const QDateTime d2 = QDateTime(today.date(), QTime(10, 3));
    add(QStringLiteral("friendNotice"), 10, false, d1, QStringLiteral("Ann") + QStringLiteral("已经是好友,开始聊天吧!"));  // not-ui-text: sample data
    add(QStringLiteral("peerSticker"), 5, false, d1.addSecs(60),
        QStringLiteral("早上好[微笑] 周末的照片在这里 https://example.org/album <b>不是标记</b>"));  // not-ui-text: sample data
    auto reply = add(QStringLiteral("ownReply"), 5, true, d1.addSecs(120), QStringLiteral("太好看了[喜欢]"));  // not-ui-text: sample data
    // Reads the map, so the quoted row must have been added earlier. The lookup set further down
    // turns this fp back into the message.
    reply->sourceFp = fpBySample_.value(QStringLiteral("peerSticker"));
    auto pic = add(QStringLiteral("picture"), 6, false, d1.addSecs(180), QString());
    pic->media = QStringLiteral("https://demo.invalid/picture.png");
    pic->width = 600;
    pic->height = 800;
    auto gif = add(QStringLiteral("gif"), 6, true, d1.addSecs(240), QString());
    gif->media = QStringLiteral("https://demo.invalid/wave.gif");
    gif->width = 96;
    gif->height = 96;
    auto video = add(QStringLiteral("video"), 16, false, d2, QString());
    video->media = QStringLiteral("https://demo.invalid/beach.mp4");
    video->mediaAlbum = QStringLiteral("https://demo.invalid/cover.png");
    video->mediaName = QStringLiteral("beach.mp4");
    // The voice row shows the voice item; without its factory the sample has none.
    if (voiceFactory()) {
        // When present, this row pushes the later ones down by one and changes their fp: the file
        // row is "demo-8" with it and "demo-7" without.
        auto voice = add(QStringLiteral("voice"), 15, true, d2.addSecs(30), QString());
        voice->media = QStringLiteral("https://demo.invalid/voice_12.amr");
        voice->mediaRuntime = 12;
    }
    auto file = add(QStringLiteral("file"), 14, false, d2.addSecs(60), QString());
    file->media = QStringLiteral("https://demo.invalid/files/report.docx");
    file->mediaName = QStringLiteral("季度报告.docx");  // not-ui-text: sample data
    // 1500 times 1024 bytes.
    file->mediaFileLength = 1536000;
    auto red = add(QStringLiteral("redPacket"), 7, false, d2.addSecs(90), QStringLiteral("周末快乐"));  // not-ui-text: sample data
    red->redId = 9001;
    red->redPackType = 2;
    auto opened = add(QStringLiteral("redPacketOpened"), 7, true, d2.addSecs(120), QString());
    opened->redId = 9002;
    opened->redPackType = 4;
    opened->redpackState = 1;
    auto recall = add(QStringLiteral("recall"), 98, false, d2.addSecs(150), QString());
    recall->name = QStringLiteral("Ann");
    add(QStringLiteral("ownRead"), 5, true, d2.addSecs(180), QStringLiteral("晚上见 👋"));  // not-ui-text: sample data
    auto sending = add(QStringLiteral("ownSending"), 5, true, d2.addSecs(200), QStringLiteral("路上了"));  // not-ui-text: sample data
    sending->sendStatus = 0;
    auto failed = add(QStringLiteral("ownFailed"), 5, true, d2.addSecs(210), QStringLiteral("到了吗？"));  // not-ui-text: sample data
    failed->sendStatus = 2;

    // Copies the list of shared pointers, so the lookup keeps working after the constructor's
    // local list is gone. An fp that matches no row gives null.
    model_->setQuotedLookup([rows](const QString& fp) -> ChatMessagePtr {
        for (const ChatMessagePtr& m : rows)
            if (m->fp == fp) return m;
        return nullptr;
    });
    // Comes after all the callbacks are set, so the model has them when the rows arrive, and
    // before the connections below, so filling it adds no events.
    model_->setMessages(rows);

    connect(model_, &MessageListModel::didTapAvatar, this,
            [this](int row, const QString& fid) { log(QStringLiteral("avatar:%1:%2").arg(row).arg(fid)); });
    // The event is logged first, so a tap shows up even when the row has no media item to play.
    connect(model_, &MessageListModel::didTapMessageBubble, this, [this](int row, quint64 type) {
        log(QStringLiteral("bubble:%1:%2").arg(row).arg(type));
        // A voice bubble plays or stops its item, as the chat screen does.
        if (type == 15)
            if (ChatMediaItem* item = model_->mediaItemAt(row))
                QMetaObject::invokeMethod(item, "tappedMediaItem");
    });
    connect(model_, &MessageListModel::didTapCell, this,
            [this](int row, QPointF) { log(QStringLiteral("cell:%1").arg(row)); });
    connect(model_, &MessageListModel::didLongTapAvatar, this,
            [this](int row, const QString& fid) { log(QStringLiteral("avatarLongPress:%1:%2").arg(row).arg(fid)); });
    connect(model_, &MessageListModel::didLongPressCell, this,
            [this](int row) { log(QStringLiteral("longPress:%1").arg(row)); });
    connect(model_, &MessageListModel::didTapResendMessage, this,
            [this](int, const QString& fp) { log(QStringLiteral("resend:%1").arg(fp)); });
    connect(model_, &MessageListModel::didTapLink, this,
            [this](int, const QString& address) { log(QStringLiteral("link:%1").arg(address)); });
    // There are no older rows to add, so the refresh is ended at once.
    connect(model_, &MessageListModel::loadEarlierRequested, this, [this] {
        log(QStringLiteral("loadEarlier"));
        model_->endRefreshing();
    });
}

MessageListDemo::~MessageListDemo() = default;

QString MessageListDemo::title() const { return mlxTr(QStringLiteral("消息列表")); }

// Tests should ask here rather than count rows, as the voice row may be absent.
int MessageListDemo::rowOfSample(const QString& name) const { return model_->rowOf(fpBySample_.value(name)); }

void MessageListDemo::log(const QString& event) {
    events_.append(event);
    emit eventsChanged();
}

}  // namespace chat
