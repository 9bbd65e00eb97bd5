#pragma once
// The signed-in user as the server's sign-in, registration and password-reset replies give it,
// with the class helpers many subsystems use (time texts, JSON, pinyin, price check, media
// duration).
//
// Every field is absent until set; JSON keys and archive keys equal the field names. No password
// is ever kept: "userPsw" is dropped on input and never written, and "payPassword" is reduced to
// a marker that only tells whether the user has a pay password (read it as hasPayPassword()).
// The access token lives in memory here and in the secret store across starts, never in the
// archive.

#include "foundation/DateFormat.h"
#include "foundation/Json.h"
#include "storage/MediaProbe.h"
#include "storage/RecordFields.h"
#include "storage/RosterElementEntity.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

struct IMLoginUser {
    OptionalNumber isOnline;
    OptionalNumber userStatus;
    OptionalNumber latestLoginTime2;
    OptionalNumber userUid;
    OptionalNumber userSex;  // 1 male
    QString nickname;
    QString latestLoginTime;
    OptionalNumber verificationCode;
    QString whatSUp;
    QString userAvatarFileName;
    OptionalNumber registerIp;
    OptionalNumber userType;
    QString userPsw;  // never set: a password is not kept
    OptionalNumber verificationTime;
    OptionalNumber iosDeviceToken;
    QString registerTime;
    OptionalNumber maxFriend;
    QString mobile;
    OptionalNumber userRegieon;
    OptionalNumber latestLoginIp;
    QString chatid;
    QString userDesc;
    QString accessToken;
    QString payPassword;  // the marker or empty, never the pay password itself
    QString liveStatus;   // "1" online, "0" offline
    QString remark;
    QString buddyRemark;
    QString avatarVersion;  // millisecond time text
    QString isCert;         // "1" certified
    OptionalNumber isFriend;
    OptionalNumber addUserPermission;
    QString selfInviteCode;
    QString gId;
    OptionalNumber isInsider;
    OptionalNumber authStatus;  // real-name verification status
    OptionalNumber mute;        // non-zero = do not disturb

    // The value payPassword holds when the user has a pay password.
    static inline const QString payPasswordMarker = QStringLiteral("set");

    bool hasPayPassword() const { return !payPassword.isEmpty(); }
    void setHasPayPassword(bool has) { payPassword = has ? payPasswordMarker : QString(); }

    // The user id as decimal text; null when absent.
    QString userUidText() const { return RecordFields::numberText(userUid); }

    // Copies every field of the other record except userUid and isFriend.
    void updateViewWithModel(const IMLoginUser& other);

    // This user as a user record (initIMDataWith).
    RosterElementEntity roster() const { return initIMDataWith(*this); }

    // The record from a server reply object: keys set the fields of the same name, unknown keys
    // are ignored, "userPsw" is dropped and "payPassword" becomes the marker.
    static IMLoginUser fromMap(const QVariantMap& map);
    QVariantMap toMap() const;

    static const FieldTable<IMLoginUser>& fieldTable();

    // ---- class constants: REST header names and the reply status key ----
    static inline const QString locTimeKey = QStringLiteral("time");
    static inline const QString secretKey = QStringLiteral("secret");
    static inline const QString userUidStrKey = QStringLiteral("userUid");
    static inline const QString access_tokenKey = QStringLiteral("accessToken");
    static inline const QString statusStrKey = QStringLiteral("status");

    // ---- class helpers ----
    static RosterElementEntity initIMDataWith(const IMLoginUser& user);
    // The user record of a JSON text of a signed-in user; a record with absent fields when the
    // text is not a JSON object.
    static RosterElementEntity roster(const QString& json);

    // Now on the network clock in milliseconds since 1970, no decimals.
    static QString currentTimeStr();
    // The clock the time helpers read (the network clock once the application installs it);
    // nullptr restores the system clock.
    using Clock = std::function<QDateTime()>;
    static void setClock(Clock clock);
    static QDateTime now();

    // Parses JSON text into a map; nullopt (and a log line) when it is not a JSON object.
    static std::optional<QVariantMap> dictionaryWithJsonString(const QString& text);
    // Pretty-printed JSON text of the map; null when a value cannot be written as JSON.
    static QString dictionaryToJson(const QVariantMap& map);

    // A text of 18 or more characters loses its last 3 ("yyyy-MM-dd HH:mm:ss" -> "yyyy-MM-dd HH:mm").
    static QString formatterDate(const QString& text);
    // "yyyy-MM-dd HH:mm:ss" of a milliseconds-since-1970 text; a non-numeric text gives instant 0.
    static QString dateFormat(const QString& millis, const QTimeZone& zone = DateFormat::deviceTimeZone());
    // True when strictly more than 2 minutes have passed from the date to now.
    static bool compareTimeIntervals(const QDateTime& date);

    // Whole seconds of the media file's duration (truncated); 0 when it cannot be read as media
    // or when no probe is installed.
    static qint64 getVideoInfoWithSourcePath(const QString& path);
    static void setMediaProbe(std::shared_ptr<MediaProbe> probe);

    // True for an amount without a leading zero and with at most two decimals, the last not 0.
    static bool checkPrice(const QString& text);

    // Latin letters of the text (Han characters by their pinyin), without diacritics and blanks,
    // lower-cased; null for an empty or absent text. Search and sort key of contacts and groups.
    static QString transformToPinyin(const QString& text);
};

using IMLoginUserPtr = std::shared_ptr<IMLoginUser>;
