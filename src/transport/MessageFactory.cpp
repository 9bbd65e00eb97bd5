/*
 * Builds IM packets, turns them into JSON bytes, and turns received bytes back into packets. On
 * the way out a builder fills a Message, presentFields walks its field table into a map, and a
 * filter per packet kind removes keys before the map is serialised. On the way in the bytes are
 * size-checked, parsed, and checked field by field before a ChatMessage is filled, so a bad value
 * refuses the whole frame. User id, device type and language come from TransportEnvironment; the
 * fingerprint counter is process-wide and guarded by a mutex.
 */
#include "transport/MessageFactory.h"

#include "foundation/Log.h"
#include "storage/ChatKinds.h"
#include "transport/ToolKits.h"
#include "transport/TransportEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// Number fields that are absent while 0 (they have no value until a builder sets one).
const QSet<QString>& optionalNumberKeys() {
    static const QSet<QString> keys{QStringLiteral("width"),       QStringLiteral("height"),
                                    QStringLiteral("redId"),       QStringLiteral("redPackType"),
                                    QStringLiteral("mediaRuntime"), QStringLiteral("mediaFileLength")};
    return keys;
}

// Keys taken out of either packet class when dropLocal is set. Because clone goes through the same
// filter, a key added here is also no longer copied to clones.
const QStringList& packetLocalKeys() {
    static const QStringList keys{QStringLiteral("retryCount"), QStringLiteral("signIn"), QStringLiteral("seq"),
                                  QStringLiteral("revoked")};
    return keys;
}

// Removed in addition to the packet keys, and just for a ChatMessage. Clones lose these values too
// and start with the defaults of a new ChatMessage.
const QStringList& chatMessageLocalKeys() {
    static const QStringList keys{QStringLiteral("sendStatus"),    QStringLiteral("offlinemsgbriefId"),
                                  QStringLiteral("offlinemsgCurrentPage"), QStringLiteral("mediaItem"),
                                  QStringLiteral("redpackState"),  QStringLiteral("didRead"),
                                  QStringLiteral("pin"),           QStringLiteral("mute")};
    return keys;
}

// R decides which field table is walked, so the caller must pass the packet as its real class; a
// ChatMessage passed as a Message would yield just the fields in the Message table.
template <class R>
QVariantMap presentFields(const R& record) {
    QVariantMap out;
    for (const auto& f : R::fieldTable().fields()) {
        const QVariant v = f.get(record);
        // Null and empty text differ here: a null QString leaves the key out, while "" is written.
        // Builders rely on this to choose between an absent key and an empty one.
        if (f.kind == FieldKind::Text && v.toString().isNull()) continue;
        // The zero rule covers just the listed keys; any other integer field is written even when
        // it is 0, which is why the per-kind filters below have to remove unset ones such as type
        // or time.
        if (f.kind == FieldKind::Integer && v.toLongLong() == 0 && optionalNumberKeys().contains(f.key)) continue;
        out.insert(f.key, v);
    }
    return out;
}

// Works on its own copy of the map. Removing a key that is not there does nothing, so a filter may
// name fields the packet left out.
QVariantMap without(QVariantMap map, std::initializer_list<const char*> keys) {
    for (const char* k : keys) map.remove(QString::fromLatin1(k));
    return map;
}

std::mutex& fingerPrintMutex() {
    static std::mutex m;
    return m;
}
// Holds the last number handed out, so the first fingerprint after start carries 1. Read and write
// it only while holding fingerPrintMutex().
int fingerPrintCounter = 0;

// Without a hook the id is a null string: fid is then absent from the map and the sender part of
// the fingerprint is empty.
QString currentUserId() {
    const auto& hook = TransportEnvironment::current().currentLoginUserId;
    return hook ? hook() : QString();
}

// 32-bit and unsigned integer fields; every other integer field is signed 64-bit.
bool isInt32Field(const QString& key) {
    return key == QLatin1String("retryCount") || key == QLatin1String("redpackState") ||
           key == QLatin1String("offlinemsgCurrentPage");
}
// Only the lower bound changes for these: -1 is refused, and the upper bound stays that of a
// signed 64-bit number.
bool isUnsignedField(const QString& key) {
    return key == QLatin1String("type") || key == QLatin1String("msgType") || key == QLatin1String("signIn");
}

// Checks a received value against its field; empty when it fits, else the reason.
QString checkValue(const QString& key, FieldKind kind, const QVariant& v) {
    // The check only judges the value; the map keeps it as it arrived, and the field table's fill
    // does the conversion.
    const int t = v.typeId();
    const bool isNumber = t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int ||
                          t == QMetaType::ULongLong || t == QMetaType::UInt;
    switch (kind) {
    case FieldKind::Text:
        // Numbers pass as text, so an id sent as 12345 without quotes is accepted; a boolean, list
        // or nested object is not.
        if (t == QMetaType::QString || isNumber) return QString();
        return QStringLiteral("\"%1\" is not text").arg(key);
    case FieldKind::Flag:
        // Numeric flags such as 0 and 1 pass, but text such as "true" is refused.
        if (t == QMetaType::Bool || isNumber) return QString();
        return QStringLiteral("\"%1\" is not a flag").arg(key);
    case FieldKind::Real:
        if (isNumber && std::isfinite(v.toDouble())) return QString();
        return QStringLiteral("\"%1\" is not a number").arg(key);
    // Each accepted form is first brought to a signed 64-bit value, then one range test at the end
    // applies the limits of the field.
    case FieldKind::Integer: {
        qint64 lo = std::numeric_limits<qint64>::min();
        qint64 hi = std::numeric_limits<qint64>::max();
        if (isInt32Field(key)) {
            lo = std::numeric_limits<qint32>::min();
            hi = std::numeric_limits<qint32>::max();
        } else if (isUnsignedField(key)) {
            lo = 0;
        }
        qint64 value = 0;
        if (t == QMetaType::Double) {
            // 5.0 passes and 5.5 does not. The range must be tested before the cast, since casting
            // a double outside the 64-bit range is undefined. The lower limit itself is allowed
            // because -2^63 fits exactly.
            const double d = v.toDouble();
            // 2^63 is the first double beyond the 64-bit range.
            if (!std::isfinite(d) || d != std::floor(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
                return QStringLiteral("\"%1\" is not a whole number in range").arg(key);
            value = static_cast<qint64>(d);
        } else if (t == QMetaType::ULongLong) {
            // Tested before the conversion, which would otherwise turn a value above the signed
            // maximum into a negative number.
            if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                return QStringLiteral("\"%1\" is out of range").arg(key);
            value = v.toLongLong();
        } else if (isNumber) {
            value = v.toLongLong();
        } else if (t == QMetaType::QString) {
            bool ok = false;
            // Whole numbers sent as text are accepted, with surrounding spaces ignored: " 42 "
            // gives 42, while "4.2" and blank text fail.
            value = v.toString().trimmed().toLongLong(&ok);
            if (!ok) return QStringLiteral("\"%1\" is not a whole number").arg(key);
        } else {
            return QStringLiteral("\"%1\" is not a number").arg(key);
        }
        // Example: 3000000000 for retryCount fits 64 bits but exceeds 2147483647, so it is refused
        // here.
        if (value < lo || value > hi) return QStringLiteral("\"%1\" is out of range").arg(key);
        return QString();
    }
    default:
        return QString();
    }
}

}  // namespace

// ---- own packets ----------------------------------------------------------------------------------

MessagePtr MessageFactory::createLoginInfo(const QString& uid, const QString& token) {
    auto m = std::make_shared<Message>();
    m->fid = uid;
    m->tid = QStringLiteral("0");
    m->device = TransportEnvironment::current().deviceType;
    m->token = token;
    m->route = QStringLiteral("0");
    // With no language hook lang stays null, and the key is left out of the sign-in frame.
    const auto& lang = TransportEnvironment::current().clientLanguage;
    m->lang = lang ? lang() : QString();
    return m;
}

// Carries neither user id nor token. It shares the sign-in filter, which strips type, msgType,
// time and isBot; presentFields would otherwise write them although they are unset here.
MessagePtr MessageFactory::createPKeepAlive() {
    auto m = std::make_shared<Message>();
    m->tid = QStringLiteral("0");
    m->route = QStringLiteral("1");
    return m;
}

MessagePtr MessageFactory::createLogOutInfo() {
    auto m = std::make_shared<Message>();
    m->tid = QStringLiteral("0");
    m->device = TransportEnvironment::current().deviceType;
    m->route = QStringLiteral("3");
    // The sign-out filter keeps msgType and isBot, unlike the sign-in one, so both are set
    // explicitly.
    m->msgType = MsgType::kSignOut;
    m->isBot = false;
    return m;
}

MessagePtr MessageFactory::createRecivedBack(const QString& tid, const QString& ack, quint64 type) {
    auto m = std::make_shared<Message>();
    m->tid = tid;
    m->route = QStringLiteral("4");
    m->ack = ack;
    // The receipt filter keeps type, so the value given here reaches the wire, while msgType, time
    // and isBot are stripped.
    m->type = type;
    return m;
}

// ---- chat packets ---------------------------------------------------------------------------------

void MessageFactory::initWithType(Message& m, quint64 type, const QString& name, const QString& avatar,
                                  const QString& tid, const QString& gid, quint64 msgType, const QString& txt,
                                  const QString& media, const QStringList& remind, qint64 width, qint64 height,
                                  qint64 redId, qint64 redPackType) {
    m.type = type;
    m.fid = currentUserId();
    m.time = ToolKits::getTimeStampWithMillisecond_l();
    // Needs fid and time to be set already, as the fingerprint is made from both. A double holds
    // whole numbers exactly up to 2^53, well above a millisecond timestamp, so the text matches
    // m.time.
    m.fp = genFingerPrint(m.fid, double(m.time));
    m.isBot = false;
    m.name = name;
    // A null avatar would be dropped by presentFields; the empty string keeps the key in the
    // packet.
    m.avatar = avatar.isNull() ? QStringLiteral("") : avatar;
    m.tid = tid;
    m.route = QStringLiteral("2");
    m.msgType = msgType;
    m.gId = gid;
    m.txt = txt;
    m.media = media;
    // Ids "7" and "9" become "7,9". An empty list leaves the field untouched.
    if (!remind.isEmpty()) m.remind = remind.join(QLatin1Char(','));
    // Sizes of 0 or less leave the field as it was, whereas redId and redPackType are assigned as
    // given and a 0 there is dropped when the map is built.
    if (width > 0) m.width = width;
    if (height > 0) m.height = height;
    m.redId = redId;
    m.redPackType = redPackType;
}

void MessageFactory::initWithTxt(Message& m, const QString& txt, quint64 type, const QString& name,
                                 const QString& avatar, const QString& tid, const QString& gid,
                                 const QStringList& remind) {
    // The null media string and the four zeros keep the media, size and red packet keys out of the
    // map.
    initWithType(m, type, name, avatar, tid, gid, MsgType::kText, txt, QString(), remind, 0, 0, 0, 0);
}

void MessageFactory::initWithMedia(Message& m, const QString& media, quint64 type, const QString& name,
                                   const QString& avatar, const QString& tid, const QString& gid, quint64 msgType,
                                   qint64 width, qint64 height, const QString& mediaAlbum, qint64 mediaRuntime) {
    // The text is null, so txt is absent from a media packet. The caller chooses msgType because
    // this builder is not tied to one media kind; album and runtime are added after the common
    // part.
    initWithType(m, type, name, avatar, tid, gid, msgType, QString(), media, {}, width, height, 0, 0);
    m.mediaAlbum = mediaAlbum;
    if (mediaRuntime > 0) m.mediaRuntime = mediaRuntime;
}

void MessageFactory::initWithFilePath(Message& m, const QString& filePath, quint64 type, const QString& name,
                                      const QString& avatar, const QString& tid, const QString& gid,
                                      qint64 mediaFileLength, const QString& mediaName) {
    // The file path travels in media, the same field that holds the media of initWithMedia; length
    // and name are added afterwards.
    initWithType(m, type, name, avatar, tid, gid, MsgType::kFile, QString(), filePath, {}, 0, 0, 0, 0);
    if (mediaFileLength != 0) m.mediaFileLength = mediaFileLength;
    m.mediaName = mediaName;
}

void MessageFactory::initRedPackMsgWihtToId(Message& m, const QString& toId, const QString& gid, quint64 type,
                                            const QString& txt, const QString& name, const QString& avatar,
                                            qint64 redId, qint64 redPackType) {
    initWithType(m, type, name, avatar, toId, gid, MsgType::kRedPacket, txt, QString(), {}, 0, 0, redId, redPackType);
}

void MessageFactory::initWithdrawMsgWihtToId(Message& m, const QString& toId, const QString& gid, quint64 type,
                                             const QString& txt, const QString& name) {
    initWithType(m, type, name, QStringLiteral(""), toId, gid, MsgType::kRecall, txt, QString(), {}, 0, 0, 0, 0);
}

// ---- dictionaries ---------------------------------------------------------------------------------

QVariantMap MessageFactory::toMutableDictionary(const Message& m, bool dropLocal) {
    // The real class picks the field table, so callers holding a plain Message reference still get
    // the chat fields.
    const auto* chat = dynamic_cast<const ChatMessage*>(&m);
    QVariantMap d = chat ? presentFields(*chat) : presentFields(m);
    if (dropLocal) {
        for (const QString& k : packetLocalKeys()) d.remove(k);
        if (chat)
            for (const QString& k : chatMessageLocalKeys()) d.remove(k);
    }
    return d;
}

QVariantMap MessageFactory::toLoginMutableDictionary(const Message& m) {
    return without(toMutableDictionary(m, true), {"type", "msgType", "time", "isBot"});
}

QVariantMap MessageFactory::toCommonMutableDictionary(const Message& m) {
    // initWithType sets fid and builds fp from it, so the sender's id is still on the wire inside
    // fp after fid itself is removed.
    return without(toMutableDictionary(m, true), {"fid"});
}

QVariantMap MessageFactory::toLogoutMutableDictionary(const Message& m) {
    return without(toMutableDictionary(m, true), {"type", "time"});
}

QVariantMap MessageFactory::toAckMutableDictionary(const Message& m) {
    return without(toMutableDictionary(m, true), {"msgType", "time", "isBot"});
}

QByteArray MessageFactory::toLoginBytes(const Message& m) {
    return CharsetHelper::getJSONBytesWithDictionary(toLoginMutableDictionary(m));
}
QByteArray MessageFactory::toBytes(const Message& m) {
    return CharsetHelper::getJSONBytesWithDictionary(toCommonMutableDictionary(m));
}
QByteArray MessageFactory::toLogOutBytes(const Message& m) {
    return CharsetHelper::getJSONBytesWithDictionary(toLogoutMutableDictionary(m));
}
QByteArray MessageFactory::toAckBytes(const Message& m) {
    return CharsetHelper::getJSONBytesWithDictionary(toAckMutableDictionary(m));
}
QByteArray MessageFactory::toReadDateBytes(const Message& m) {
    // The one byte form that filters nothing: the local keys and fid stay in the output.
    return CharsetHelper::getJSONBytesWithDictionary(toMutableDictionary(m, false));
}

MessagePtr MessageFactory::clone(const Message& m) {
    // The copy goes through the filtered map, so fp and time are carried over and the clone has
    // the same fingerprint, while the removed local fields take the defaults of a new packet.
    const QVariantMap d = toMutableDictionary(m, true);
    if (dynamic_cast<const ChatMessage*>(&m)) {
        auto c = std::make_shared<ChatMessage>();
        ChatMessage::fieldTable().fill(*c, d);
        return c;
    }
    auto c = std::make_shared<Message>();
    Message::fieldTable().fill(*c, d);
    return c;
}

// ---- fingerprints ---------------------------------------------------------------------------------

QString MessageFactory::genFingerPrint(const QString& fid, double timeMs) {
    int counter;
    {
        std::lock_guard<std::mutex> lock(fingerPrintMutex());
        // Runs 98, 99, 0, 1, so a repeat for one sender within the same millisecond would take
        // more than 100 calls.
        fingerPrintCounter = fingerPrintCounter == 99 ? 0 : fingerPrintCounter + 1;
        // Copied while locked, so the log line and the fingerprint use this call's own number even
        // if another thread advances the counter.
        counter = fingerPrintCounter;
    }
    IMLOG(QStringLiteral("resetNum== %1").arg(counter));
    // Time 1700000000123, sender "42" and counter 5 give "1700000000123-42-iOS5". Format 'f' with
    // 0 decimals prevents exponent notation.
    return QStringLiteral("%1-%2-iOS%3").arg(QString::number(timeMs, 'f', 0), fid).arg(counter);
}

void MessageFactory::resetFingerPrintCounterForTests() {
    std::lock_guard<std::mutex> lock(fingerPrintMutex());
    fingerPrintCounter = 0;
}

// ---- reading --------------------------------------------------------------------------------------

ChatMessagePtr MessageFactory::initWithReceiveData(const QByteArray& bytes, QString* error) {
    auto fail = [error](const QString& why) -> ChatMessagePtr {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.isEmpty()) return fail(QStringLiteral("empty frame"));
    // Checked before parsing so an oversized frame costs no JSON work. The limit is 1114112 bytes,
    // and a frame of exactly that size still passes.
    if (bytes.size() > kMaxFrameBytes) return fail(QStringLiteral("frame of %1 bytes is too large").arg(bytes.size()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not JSON: %1").arg(parseError.errorString()));
    // An array is valid JSON too, but a packet must be an object with named fields.
    if (!doc.isObject()) return fail(QStringLiteral("not a JSON object"));
    return initWithReceiveDictionary(doc.object().toVariantMap(), error);
}

ChatMessagePtr MessageFactory::initWithReceiveDictionary(const QVariantMap& input, QString* error) {
    auto fail = [error](const QString& why) -> ChatMessagePtr {
        if (error) *error = why;
        return nullptr;
    };
    // A copy, so the alias below does not alter the caller's map. When both names are present, the
    // value of "bot" replaces that of "isBot".
    QVariantMap dict = input;
    // Incoming packets name the robot flag "bot".
    if (dict.contains(QStringLiteral("bot"))) dict.insert(QStringLiteral("isBot"), dict.value(QStringLiteral("bot")));
    const QVariant msgType = dict.value(QStringLiteral("msgType"));
    // A missing key gives an invalid variant and a JSON null gives a null one; both are refused.
    // Whether the value is a fitting number is left to the loop below.
    if (!msgType.isValid() || msgType.isNull()) return fail(QStringLiteral("\"msgType\" is missing"));
    // Walks the known fields rather than the input, so unknown keys are ignored. The first misfit
    // ends the read before a packet is created.
    for (const auto& f : ChatMessage::fieldTable().fields()) {
        auto it = dict.constFind(f.key);
        // Absent and null fields other than msgType are allowed and skip the check.
        if (it == dict.constEnd() || it->isNull()) continue;
        const QString why = checkValue(f.key, f.kind, *it);
        if (!why.isEmpty()) return fail(why);
    }
    auto m = std::make_shared<ChatMessage>();
    ChatMessage::fieldTable().fill(*m, dict);
    // Set after the fill so that a sendStatus inside the frame cannot override it.
    m->sendStatus = 3;
    return m;
}
