/*
 * Builds the table that maps UserModel members to named values and back. Most members go through
 * IM_FIELD; the two password entries are written by hand so that their text is never held in the
 * record. The table is a function-local static, built on the first call, and callers share it by
 * reference.
 */
#include "storage/UserModel.h"

#include "storage/IMLoginUser.h"

const FieldTable<UserModel>& UserModel::fieldTable() {
    using U = UserModel;
    // Only whether the incoming text is empty survives decoding: "abc" and "xyz" both store the
    // same marker, an empty text stores an empty string. The getter then gives out that marker.
    static const FieldTable<U>::Field payPasswordField{
        QStringLiteral("payPassword"), QStringLiteral("payPassword"), FieldKind::Text,
        [](const U& u) { return QVariant(u.payPassword); },
        [](U& u, const QVariant& v) {
            QString text;
            FieldCodec<QString>::decode(text, v);
            u.payPassword = text.isEmpty() ? QString() : IMLoginUser::payPasswordMarker;
        }};
    // The key stays in the table, but reading gives an empty text and writing discards the value.
    static const FieldTable<U>::Field userPswField{QStringLiteral("userPsw"), QStringLiteral("userPsw"),
                                                   FieldKind::Text, [](const U&) { return QVariant(QString()); },
                                                   [](U&, const QVariant&) {}};
    static const FieldTable<U> t{
        IM_FIELD(U, logoutTime),
        IM_FIELD(U, userUid),
        IM_FIELD(U, nickname),
        IM_FIELD(U, latestLoginTime),
        IM_FIELD(U, latitude),
        IM_FIELD(U, longitude),
        IM_FIELD(U, userAvatarFileName),
        IM_FIELD(U, invitationCode),
        IM_FIELD(U, balance),
        IM_FIELD(U, latest_login_ip),
        IM_FIELD(U, latestLoginIp),
        IM_FIELD(U, registerTime),
        IM_FIELD(U, mobile),
        IM_FIELD(U, totalOnlineSecond),
        IM_FIELD(U, chatid),
        IM_FIELD(U, areaCode),
        IM_FIELD(U, whatsUp),
        IM_FIELD(U, qqNumber),
        IM_FIELD(U, isCert),
        IM_FIELD(U, wxNumber),
        IM_FIELD(U, mailboxUrl),
        payPasswordField,
        userPswField,
        IM_FIELD(U, accessToken),
        IM_FIELD(U, token),
        IM_FIELD(U, isOnline),
        IM_FIELD(U, userStatus),
        IM_FIELD(U, userSex),
        IM_FIELD(U, liveStatus),
        IM_FIELD(U, userType),
        IM_FIELD(U, isInsider),
        IM_FIELD(U, expiresIn),
        IM_FIELD(U, grade),
        IM_FIELD(U, maxFriend),
    };
    return t;
}
