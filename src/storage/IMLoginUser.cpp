/*
 * Converts the signed-in user between server maps, its own fields and the general user record, and
 * holds the shared time, JSON, price, media and pinyin helpers. One field table drives both
 * fromMap and toMap, and two special entries in it keep password texts out in either direction.
 * The clock and the media probe are process-wide and replaceable; helpers copy them under a mutex
 * and call them after releasing it.
 */
#include "storage/IMLoginUser.h"

#include "foundation/Log.h"
#include "storage/FfmpegMediaProbe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace {

// Guards clockRef and probeRef, whose references carry no protection of their own, so callers lock
// before touching them. The statics are built on first use, which lets a setter run even during
// another file's static initialization.
QMutex& helperMutex() {
    static QMutex m;
    return m;
}

IMLoginUser::Clock& clockRef() {
    static IMLoginUser::Clock clock;
    return clock;
}

std::shared_ptr<MediaProbe>& probeRef() {
    // FFmpeg unless a test puts its own in.
    static std::shared_ptr<MediaProbe> probe = std::make_shared<FfmpegMediaProbe>();
    return probe;
}

using R = IMLoginUser;

// A field whose input is reduced before it is kept.
FieldTable<R>::Field payPasswordField() {
    // Only whether the decoded text is empty matters. The marker survives a round trip: toMap
    // writes "set", and reading "set" back gives hasPayPassword() true again.
    return FieldTable<R>::Field{
        QStringLiteral("payPassword"), QStringLiteral("payPassword"), FieldKind::Text,
        [](const R& r) { return r.hasPayPassword() ? QVariant(R::payPasswordMarker) : QVariant(QString()); },
        [](R& r, const QVariant& v) {
            QString text;
            FieldCodec<QString>::decode(text, v);
            r.setHasPayPassword(!text.isEmpty());
        }};
}

// The password is never read from input nor written out.
FieldTable<R>::Field userPswField() {
    return FieldTable<R>::Field{QStringLiteral("userPsw"), QStringLiteral("userPsw"), FieldKind::Text,
                                [](const R&) { return QVariant(QString()); }, [](R&, const QVariant&) {}};
}

}  // namespace

// The member name serves as both JSON key and archive key, so renaming a member, even an oddly
// spelled one such as userRegieon, stops replies and existing archives from filling it.
const FieldTable<IMLoginUser>& IMLoginUser::fieldTable() {
    static const FieldTable<R> t{
        IM_FIELD(R, isOnline),
        IM_FIELD(R, userStatus),
        IM_FIELD(R, latestLoginTime2),
        IM_FIELD(R, userUid),
        IM_FIELD(R, userSex),
        IM_FIELD(R, nickname),
        IM_FIELD(R, latestLoginTime),
        IM_FIELD(R, verificationCode),
        IM_FIELD(R, whatSUp),
        IM_FIELD(R, userAvatarFileName),
        IM_FIELD(R, registerIp),
        IM_FIELD(R, userType),
        userPswField(),
        IM_FIELD(R, verificationTime),
        IM_FIELD(R, iosDeviceToken),
        IM_FIELD(R, registerTime),
        IM_FIELD(R, maxFriend),
        IM_FIELD(R, mobile),
        IM_FIELD(R, userRegieon),
        IM_FIELD(R, latestLoginIp),
        IM_FIELD(R, chatid),
        IM_FIELD(R, userDesc),
        IM_FIELD(R, accessToken),
        payPasswordField(),
        IM_FIELD(R, liveStatus),
        IM_FIELD(R, remark),
        IM_FIELD(R, buddyRemark),
        IM_FIELD(R, avatarVersion),
        IM_FIELD(R, isCert),
        IM_FIELD(R, isFriend),
        IM_FIELD(R, addUserPermission),
        IM_FIELD(R, selfInviteCode),
        IM_FIELD(R, gId),
        IM_FIELD(R, isInsider),
        IM_FIELD(R, authStatus),
        IM_FIELD(R, mute),
    };
    return t;
}

IMLoginUser IMLoginUser::fromMap(const QVariantMap& map) {
    IMLoginUser u;
    fieldTable().fill(u, map);
    return u;
}

QVariantMap IMLoginUser::toMap() const { return RecordFields::withoutAbsent(fieldTable().toMap(*this)); }

void IMLoginUser::updateViewWithModel(const IMLoginUser& other) {
    // These two must be saved before the whole-record assignment overwrites them. Fields added to
    // the struct later are copied without further work here.
    const OptionalNumber keptUid = userUid;
    const OptionalNumber keptFriend = isFriend;
    *this = other;
    userUid = keptUid;
    isFriend = keptFriend;
    userPsw.clear();
}

RosterElementEntity IMLoginUser::initIMDataWith(const IMLoginUser& u) {
    using RecordFields::numberText;
    RosterElementEntity r;
    r.nickname = u.nickname;
    r.user_uid = numberText(u.userUid);
    r.user_sex = numberText(u.userSex);
    // Both time texts lose their seconds here: "2024-05-01 10:20:30" has 19 characters and becomes
    // "2024-05-01 10:20".
    r.latest_login_time = formatterDate(u.latestLoginTime);
    r.liveStatus = Numbers::clampTo<qint32>(Json::leadingInteger(u.liveStatus));
    r.maxFriend = numberText(u.maxFriend);
    r.register_time = formatterDate(u.registerTime);
    // The access token stays on the signed-in user: user records are logged and stored.
    r.userAvatarFileName = u.userAvatarFileName;
    r.userDesc = u.userDesc;
    r.userType = numberText(u.userType);
    r.whatsUp = u.whatSUp;
    r.buddyRemark = u.buddyRemark;
    r.chatid = u.chatid;
    r.isCert = u.isCert;
    r.avatarVersion = Json::leadingInteger(u.avatarVersion);
    r.isFriend = numberText(u.isFriend);
    r.addUserPermission = u.addUserPermission;
    r.selfInviteCode = u.selfInviteCode;
    // An absent mute counts as 0, so the user is not set to do-not-disturb.
    r.mute = u.mute.value_or(0) != 0;
    r.gId = u.gId;
    return r;
}

RosterElementEntity IMLoginUser::roster(const QString& json) {
    IMLoginUser u;
    // A text that fails to parse leaves the record with its fields absent, so the caller gets an
    // ordinary user record and no sign of the failure.
    if (auto map = dictionaryWithJsonString(json)) u = fromMap(*map);
    return initIMDataWith(u);
}

void IMLoginUser::setClock(Clock clock) {
    QMutexLocker lock(&helperMutex());
    clockRef() = std::move(clock);
}

QDateTime IMLoginUser::now() {
    // The clock is copied out and called without the lock, since the mutex is not recursive and a
    // clock that itself used setClock or now() would otherwise deadlock. An empty function selects
    // the system clock.
    Clock clock;
    {
        QMutexLocker lock(&helperMutex());
        clock = clockRef();
    }
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

QString IMLoginUser::currentTimeStr() { return QString::number(now().toMSecsSinceEpoch()); }

std::optional<QVariantMap> IMLoginUser::dictionaryWithJsonString(const QString& text) {
    // A null text returns quietly, while an empty non-null one reaches the parser, fails there and
    // is logged.
    if (text.isNull()) return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError) {
        IMLOG(QStringLiteral("json解析失败：%1").arg(err.errorString()));
        return std::nullopt;
    }
    // Valid JSON may still be an array, such as "[1]", which has no keys to map.
    if (!doc.isObject()) {
        IMLOG(QStringLiteral("json解析失败：%1").arg(QStringLiteral("not an object")));
        return std::nullopt;
    }
    return doc.object().toVariantMap();
}

QString IMLoginUser::dictionaryToJson(const QVariantMap& map) {
    // Checked first because fromVariant does not report a value JSON cannot hold; it would quietly
    // write a substitute.
    if (!Json::isRepresentable(QVariant(map))) return QString();
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Indented));
}

QString IMLoginUser::formatterDate(const QString& text) {
    // The shortened result has 16 characters, below the limit, so a second pass leaves it
    // unchanged.
    if (text.size() >= 18) return text.left(text.size() - 3);
    return text;
}

QString IMLoginUser::dateFormat(const QString& millis, const QTimeZone& zone) {
    const qint64 ms = Json::leadingInteger(millis);
    return QDateTime::fromMSecsSinceEpoch(ms, zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool IMLoginUser::compareTimeIntervals(const QDateTime& date) {
    // An invalid date is never overdue. A date in the future gives a negative distance and is
    // false too; exactly 120000 ms is still false and 120001 ms is true.
    if (!date.isValid()) return false;
    return date.msecsTo(now()) > 120 * 1000;
}

qint64 IMLoginUser::getVideoInfoWithSourcePath(const QString& path) {
    std::shared_ptr<MediaProbe> probe;
    {
        QMutexLocker lock(&helperMutex());
        // Holding a shared pointer keeps the probe alive if setMediaProbe swaps it during the
        // measurement, which runs outside the lock because reading a file can take long.
        probe = probeRef();
    }
    if (!probe || path.isEmpty()) return 0;
    const std::optional<MediaTime> t = probe->duration(path);
    // Rejecting a timescale of 0 or less prevents a division by zero below. A value of 1500 at
    // timescale 600 is 2.5 seconds and returns 2.
    if (!t || t->timescale <= 0 || t->value <= 0) return 0;
    return t->value / t->timescale;
}

void IMLoginUser::setMediaProbe(std::shared_ptr<MediaProbe> probe) {
    QMutexLocker lock(&helperMutex());
    probeRef() = std::move(probe);
}

bool IMLoginUser::checkPrice(const QString& text) {
    // Anchoring makes the whole text count, so "12abc" fails. "0", "12.5" and "0.05" pass; "01"
    // fails on its leading zero, and "1.50" and "1.0" fail on the last decimal.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("([1-9][0-9]*|0)(\\.[0-9]?[1-9])?")));
    return re.match(text).hasMatch();
}

QString IMLoginUser::transformToPinyin(const QString& text) {
    if (text.isEmpty()) return QString();
    // One transliterator is created on first use and shared by later calls, with creation and use
    // both under this mutex. After a failed creation it is not tried again; texts then only lose
    // their spaces and are lower-cased.
    static QMutex mutex;
    static std::unique_ptr<icu::Transliterator> translit;
    static bool failed = false;
    icu::UnicodeString u(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
    {
        QMutexLocker lock(&mutex);
        if (!translit && !failed) {
            UErrorCode status = U_ZERO_ERROR;
            // Any script to Latin (Han by its pinyin), then fold diacritics away.
            translit.reset(icu::Transliterator::createInstance(
                icu::UnicodeString::fromUTF8("Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC"), UTRANS_FORWARD,
                status));
            if (U_FAILURE(status) || !translit) {
                translit.reset();
                failed = true;
                IMLOG(QStringLiteral("transliterator unavailable: %1").arg(QString::fromLatin1(u_errorName(status))));
            }
        }
        if (translit) translit->transliterate(u);
    }
    // The length is taken from the result, as the Latin text can be longer than the input: "张三"
    // becomes "zhang san" and, once the space is removed, "zhangsan".
    QString out(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
    out.remove(QLatin1Char(' '));
    return out.toLower();
}
