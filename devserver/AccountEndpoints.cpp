// Accounts: registration, sign-in by password, SMS code or token, sign-out, SMS codes, password
// reset and change, profile fields, the phone number, the ways others may add a user, calling
// codes, and user look-up.
#include "devserver/CodePicture.h"
#include "devserver/DemoGroups.h"
#include "devserver/Endpoints.h"
#include "devserver/GroupMenus.h"
#include "devserver/RedPacketEndpoints.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <algorithm>

namespace devserver {

namespace endpoints {

// An empty result means the value is no whole number from 1 to kMaxWhole, so 0 and negatives are
// never ids. Callers must test the result before dereferencing it.
std::optional<qint64> idOf(const QVariant& v) { return wholeNumber(v, 1, kMaxWhole); }

// A missing key, or a value scalarText turns into a null string, comes back as an empty but
// non-null string. Handlers can therefore test isEmpty() alone, but they cannot tell an absent
// field from an empty one; code that needs the difference asks r.body.contains().
QString text(const RestRequest& r, const char* key) {
    const QString t = scalarText(r.body.value(QLatin1String(key)));
    return t.isNull() ? QStringLiteral("") : t;
}

// Absent, null and blank values take the fallback, while anything else must parse as a whole
// number of at least 1. The empty result is kept for malformed input, which page() refuses instead
// of replacing it with the default.
std::optional<qint64> pagingValue(const RestRequest& r, const char* key, qint64 fallback) {
    const QVariant v = r.body.value(QLatin1String(key));
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return fallback;
    return wholeNumber(v, 1, kMaxWhole);
}

// Cuts one page out of a complete list, with pageIndex counted from 1. With 45 entries and the
// default size of 20, pages is (45 + 19) / 20 = 3, and page 3 takes indexes 40 to 44. An index
// past the last page gives an empty list, not an error.
RestReply page(const QVariantList& all, const RestRequest& r) {
    constexpr qint64 kMaxPageSize = 200;
    const auto index = pagingValue(r, "pageIndex", 1);
    const auto size = pagingValue(r, "pageSize", 20);
    if (!index || !size) return badRequest(QStringLiteral("分页参数错误"));
    // A size over the limit is lowered, not refused, and the index then counts in the lowered
    // size: with pageSize 500, page 2 starts at entry 200.
    const qint64 n = std::min(*size, kMaxPageSize);
    const qint64 pages = (qint64(all.size()) + n - 1) / n;
    QVariantList out;
    // This test also keeps the products in the loop small: a huge index is dropped before it is
    // multiplied by n and could overflow. For an empty list pages is 0, and as the index is at
    // least 1 the loop is skipped.
    if (*index <= pages)
        for (qint64 i = (*index - 1) * n; i < std::min<qint64>(all.size(), *index * n); ++i) out.append(all.at(i));
    return RestReply::ok(out);
}

}  // namespace endpoints

using namespace endpoints;

namespace {

// Plain digits only, so a number written with "+" or spaces is refused. The length counts too:
// "12345" is a phone number here, "1234" is not.
bool isPhoneNumber(const QString& s) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{5,20}$"));
    return digits.match(s).hasMatch();
}

// The key under which SMS codes are issued and consumed. getSmsCode and the handlers that consume
// a code must build it from the same text, and the prefix keeps these codes apart from the
// "image:" ones for the same number.
QString smsPurpose(const QString& mobile) { return QStringLiteral("sms:") + mobile; }

// A "userUid" in the body, when there is one, names the token's own user.
bool isTokenUser(const RestRequest& r) {
    if (!r.body.contains(QStringLiteral("userUid"))) return true;
    // A "userUid" that is present but not a valid id leaves this empty and so refuses the request;
    // it is not treated like a missing field.
    const auto named = idOf(r.body.value(QStringLiteral("userUid")));
    return named && r.uid && *named == *r.uid;
}

struct Area {
    const char* english;
    const char* country;
    int id;
    const char* code;
};
// getWorldPhoneCode walks this table from top to bottom, so the order here is the order in the
// reply. The strings are read as UTF-8.
const Area kAreas[] = {
    {"China", "中国", 1, "+86"},         {"Hong Kong", "中国香港", 2, "+852"}, {"Taiwan", "中国台湾", 3, "+886"},
    {"Indonesia", "印度尼西亚", 4, "+62"}, {"Vietnam", "越南", 5, "+84"},        {"United States", "美国", 6, "+1"},
    {"United Kingdom", "英国", 7, "+44"}, {"Singapore", "新加坡", 8, "+65"},     {"Malaysia", "马来西亚", 9, "+60"},
};

}  // namespace

// Opens the social store first, because the handlers registered below work on it. False means the
// store or the red packet endpoints failed, and then none of the later groups is registered. The
// store is shared by the handler groups that receive it.
bool registerSocialEndpoints(RestServer& server) {
    auto social = std::make_shared<SocialStore>(server.context().store);
    if (!social->open()) return false;
    if (!registerRedPacketEndpoints(server)) return false;
    GroupMenus::open(server.context().store);
    // The callback holds a reference to the context and reads httpBase whenever it is called, so a
    // base address set after this point is still picked up.
    GroupMenus::setPageBase([&c = server.context()] { return c.addresses.httpBase; });
    // The page base is set on GroupMenus, not on this server, so it would otherwise outlast the
    // server together with the reference it captured. Clearing it on destruction ends that.
    QObject::connect(&server, &QObject::destroyed, [] { GroupMenus::setPageBase(nullptr); });
    registerDemoGroupPages(server);
    registerAccountEndpoints(server, social);
    registerFriendEndpoints(server, social);
    registerGroupEndpoints(server, social);
    registerMassSendEndpoint(server, social);
    registerPlaceholderEndpoints(server);
    registerQrCodeEndpoints(server, social);
    return true;
}

void registerAccountEndpoints(RestServer& server, const std::shared_ptr<SocialStore>& social) {
    ServerContext& c = server.context();

    // "loginType": "1" password ("userName", "password"), "3" SMS code ("userName",
    // "mobileCode"), "2" the check of a token the client holds ("userUid", "accessToken").
    server.addEndpoint(QStringLiteral("api/auth/login"), Access::Public, [&c, social](const RestRequest& r) {
        const QString type = text(r, "loginType");
        // This branch returns before createSession: a token that still matches is handed back as
        // it is, and no second session is made.
        if (type == u"2") {
            const auto uid = idOf(r.body.value("userUid"));
            const QString token = text(r, "accessToken");
            if (!uid || !c.store.sessionMatches(*uid, token))
                return RestReply::fail(401, QStringLiteral("登录已失效，请重新登录"));
            return RestReply::ok(QVariantMap{{"authed_info", social->authedInfo(*uid, token)}});
        }
        const QString name = text(r, "userName");
        const auto user = name.isEmpty() ? std::nullopt : c.store.userByAccount(name);
        if (type == u"1") {
            // An unknown account and a wrong password get the same answer, so the reply does not
            // tell which accounts exist. The user test must stay first, as the right-hand side
            // dereferences it.
            if (!user || !c.store.checkPassword(user->uid, text(r, "password")))
                return RestReply::fail(401, QStringLiteral("账号或密码错误"));
        } else if (type == u"3") {
            // The user test comes first, so a code for a number without an account is not consumed
            // here. The code is looked up by the name as typed, and getSmsCode issues codes for
            // phone numbers only, so userName has to be the number itself.
            if (!user || !c.codes.consume(smsPurpose(name), text(r, "mobileCode")))
                return RestReply::fail(401, QStringLiteral("验证码错误"));
        } else {
            return badRequest(QStringLiteral("登录方式错误"));
        }
        // Reached by password and SMS sign-in alone, once the check has passed. An empty token
        // means that no session was created.
        const QString token = c.store.createSession(user->uid);
        if (token.isEmpty()) return RestReply::fail(500, QStringLiteral("登录失败"));
        return RestReply::ok(QVariantMap{{"authed_info", social->authedInfo(user->uid, token)}});
    });

    // The image code of a phone number: the code is issued (and printed, or the fixed one) and
    // drawn into the picture, so that a person can read it.
    server.http().route("/api/general/getImgCode/<arg>", QHttpServerRequest::Method::Get,
                        [&c](const QString& phone, const QHttpServerRequest&) {
                            // Checked before a code is issued, so that arbitrary text in the path
                            // does not become a key in the code store.
                            if (!isPhoneNumber(phone))
                                return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
                            const QString code = c.codes.issue(QStringLiteral("image:") + phone);
                            return QHttpServerResponse(QByteArray("image/png"), codePicturePng(code));
                        });

    server.addEndpoint(QStringLiteral("api/general/getSmsCode"), Access::Public, [&c](const RestRequest& r) {
        const QString mobile = text(r, "mobile");
        if (!isPhoneNumber(mobile)) return badRequest(QStringLiteral("请输入正确的手机号"));
        // The code itself is not put in the reply. Whether the number has an account is not
        // checked either, since registration and a change of number need codes for numbers that
        // have none yet.
        c.codes.issue(smsPurpose(mobile));
        return done();
    });

    // A phone number registers with its SMS code; an account name (letters) needs none.
    server.addEndpoint(QStringLiteral("api/auth/addUser"), Access::Public, [&c, social](const RestRequest& r) {
        const QString mobile = text(r, "mobile");
        const QString password = text(r, "password");
        if (mobile.isEmpty() || password.isEmpty()) return badRequest(QStringLiteral("账号和密码不能为空"));
        const bool phone = isPhoneNumber(mobile);
        // The form of the name decides: "13800000000" needs a code, while "alice" or the
        // four-digit "1234" counts as an account name and skips this check.
        if (phone && !c.codes.consume(smsPurpose(mobile), text(r, "mobileCode")))
            return badRequest(QStringLiteral("验证码错误"));
        if (c.store.userByAccount(mobile)) return RestReply::fail(409, QStringLiteral("该账号已注册"));
        const QString nickname = text(r, "nickname").isEmpty() ? mobile : text(r, "nickname");
        // The phone field is filled only when the name is a phone number; an account name leaves
        // it empty.
        const auto uid = c.store.createUser(mobile, phone ? mobile : QString(), nickname, password);
        // createUser can still refuse after the look-up above found nothing, and the client gets
        // the same conflict answer in both cases.
        if (!uid) return RestReply::fail(409, QStringLiteral("该账号已注册"));
        QVariantMap user = social->userObject(*uid);
        user.insert("userUid", *uid);
        return RestReply::ok(user);
    });

    server.addEndpoint(QStringLiteral("api/general/resetPwd"), Access::Public, [&c, social](const RestRequest& r) {
        const QString mobile = text(r, "mobile");
        const auto user = mobile.isEmpty() ? std::nullopt : c.store.userByAccount(mobile);
        // The code takes the place of a sign-in here. A number without an account is answered like
        // a wrong code, so the reply does not reveal which numbers are registered.
        if (!user || !c.codes.consume(smsPurpose(mobile), text(r, "mobileCode")))
            return badRequest(QStringLiteral("验证码错误"));
        if (text(r, "newPwd").isEmpty()) return badRequest(QStringLiteral("密码不能为空"));
        if (!social->setPassword(user->uid, text(r, "newPwd"))) return RestReply::fail(500, QStringLiteral("重置失败"));
        QVariantMap out = social->userObject(user->uid);
        out.insert("userUid", user->uid);
        return RestReply::ok(out);
    });

    server.addEndpoint(QStringLiteral("api/auth/logout"), Access::SignedIn, [social](const RestRequest& r) {
        // Names the session by the token this request came with, not by the user alone.
        social->deleteSession(*r.uid, r.headers.accessToken);
        return done();
    });

    // The profile fields under the client's keys ("nickName", "sex", "whatsUp", "userDesc", the
    // bindings, "userAvatar") or the record's own ("nickname", "userSex", ...). A nickname may not
    // be blank, and "userAvatar" must name a picture the user uploaded as their avatar.
    server.addEndpoint(QStringLiteral("api/auth/updateUser"), Access::SignedIn, [&c, social](const RestRequest& r) {
        if (!isTokenUser(r)) return forbidden(QStringLiteral("不能修改其他用户"));
        // A working copy: keys are renamed and removed in it, while r.body stays as sent and is
        // asked later which fields the client supplied.
        QVariantMap fields = r.body;
        // Moves a value to the record's key. When both spellings were sent, the client's one wins:
        // "nickName" A and "nickname" B end as "nickname" A.
        const auto rename = [&fields](const char* from, const char* to) {
            if (fields.contains(QLatin1String(from))) fields.insert(QLatin1String(to), fields.take(QLatin1String(from)));
        };
        rename("nickName", "nickname");
        rename("sex", "userSex");
        // Runs after the renames, because it lists the record's keys. Fields that were not sent
        // are not added, so a partial update leaves them out.
        for (const char* key : {"nickname", "userSex", "whatsUp", "whatSUp", "userDesc", "qqNumber", "wxNumber",
                                "mailboxUrl", "friendVerification", "userAvatar", "userAvatarFileName"})
            if (fields.contains(QLatin1String(key)))
                fields.insert(QLatin1String(key), scalarText(fields.value(QLatin1String(key))));
        // A missing nickname is fine and means no change. Trimming serves the test only; the name
        // is passed on with its spaces.
        if (fields.contains("nickname") && fields.value("nickname").toString().trimmed().isEmpty())
            return badRequest(QStringLiteral("昵称不能为空"));
        // Taken out of the fields so that updateProfile does not receive it; the picture is set
        // through useUploadedAvatar instead.
        const QString avatar = fields.take(QStringLiteral("userAvatar")).toString();
        const bool newAvatar = r.body.contains("userAvatar");
        // Done before updateProfile, so a refused picture leaves the other profile fields
        // unchanged.
        if (newAvatar && !social->useUploadedAvatar(*r.uid, avatar))
            return badRequest(QStringLiteral("头像文件不存在"));
        social->updateProfile(*r.uid, fields);
        // Read after both writes, so the reply and the notice below carry the new state,
        // avatarVersion included.
        const QVariantMap user = social->userObject(*r.uid);
        // A new picture: the user's friends and the user's own devices hear its version (notice 40).
        if ((newAvatar || r.body.contains("userAvatarFileName")) && c.notifyUser) {
            const QJsonObject notice{{"type", 0},
                                     {"msgType", 40},
                                     {"tid", QString::number(*r.uid)},
                                     {"avatar", QString::number(user.value("avatarVersion").toLongLong())}};
            for (const qint64 friendUid : social->friendsOf(*r.uid)) c.notifyUser(friendUid, notice, true);
            c.notifyUser(*r.uid, notice, false);
        }
        return RestReply::ok(user);
    });

    server.addEndpoint(QStringLiteral("api/auth/updatePwd"), Access::SignedIn, [&c, social](const RestRequest& r) {
        if (!isTokenUser(r)) return forbidden(QStringLiteral("不能修改其他用户"));
        if (!c.store.checkPassword(*r.uid, text(r, "oldPwd"))) return badRequest(QStringLiteral("原密码错误"));
        // The empty case is tested ahead of the length to give it its own message. The length
        // counts UTF-16 units: "abcde" is refused, "abcdef" passes.
        if (text(r, "newPwd").isEmpty()) return badRequest(QStringLiteral("密码不能为空"));
        if (text(r, "newPwd").size() < 6) return badRequest(QStringLiteral("密码不能少于6个字符"));
        return social->setPassword(*r.uid, text(r, "newPwd")) ? done()
                                                              : RestReply::fail(500, QStringLiteral("修改失败"));
    });

    server.addEndpoint(QStringLiteral("api/auth/userChangePhoneNumber"), Access::SignedIn,
                       [&c, social](const RestRequest& r) {
                           if (!isTokenUser(r)) return forbidden(QStringLiteral("不能修改其他用户"));
                           const QString mobile = text(r, "mobile");
                           if (!isPhoneNumber(mobile)) return badRequest(QStringLiteral("请输入正确的手机号"));
                           // The code is the one issued for the new number, which shows that the
                           // user can receive messages there.
                           if (!c.codes.consume(smsPurpose(mobile), text(r, "mobileCode")))
                               return badRequest(QStringLiteral("验证码错误"));
                           const auto other = c.store.userByAccount(mobile);
                           // Finding the user's own record is no conflict, so confirming the
                           // number one already has goes through.
                           if (other && other->uid != *r.uid)
                               return RestReply::fail(409, QStringLiteral("该手机号已被使用"));
                           return social->setMobile(*r.uid, mobile) ? done()
                                                                    : RestReply::fail(500, QStringLiteral("修改失败"));
                       });

    server.addEndpoint(QStringLiteral("api/auth/getUserAddMethod"), Access::SignedIn,
                       [social](const RestRequest& r) { return RestReply::ok(social->addMethods(*r.uid)); });
    server.addEndpoint(QStringLiteral("api/auth/saveUserAddMethod"), Access::SignedIn, [social](const RestRequest& r) {
        if (!isTokenUser(r)) return forbidden(QStringLiteral("不能修改其他用户"));
        // Keys outside this list are ignored, and a way that was not sent keeps its setting. Any
        // value other than "1" is saved as "0", so "true" switches a way off.
        for (const char* key : {"mobileType", "uidType", "chatidType", "qrCodeType"})
            if (r.body.contains(QLatin1String(key)))
                social->saveAddMethod(*r.uid, QLatin1String(key), text(r, key) == u"1" ? "1" : "0");
        return RestReply::ok(social->addMethods(*r.uid));
    });

    // The signed-in user's complaint or suggestion, stored as typed; an empty one is refused.
    server.addEndpoint(QStringLiteral("api/complaint/addComplaint"), Access::SignedIn, [social](const RestRequest& r) {
        if (!isTokenUser(r)) return forbidden(QStringLiteral("不能代替其他用户提交"));
        const QString content = text(r, "complaintContent");
        if (content.isEmpty()) return badRequest(QStringLiteral("请输入您的建议与投诉"));
        return social->addComplaint(*r.uid, content) ? done() : RestReply::fail(500, QStringLiteral("提交失败"));
    });

    server.addEndpoint(QStringLiteral("api/general/getWorldPhoneCode"), Access::Public, [](const RestRequest& r) {
        const QString search = text(r, "country");
        QVariantList out;
        for (const Area& a : kAreas) {
            const QString country = QString::fromUtf8(a.country);
            const QString english = QString::fromUtf8(a.english);
            // An empty search keeps all entries. Otherwise part of either name is enough: "united"
            // finds the United States and the United Kingdom, and "中国" finds the first three rows.
            // Calling codes are not searched, so "86" finds nothing.
            if (!search.isEmpty() && !country.contains(search) && !english.contains(search, Qt::CaseInsensitive))
                continue;
            out.append(QVariantMap{{"englishName", english}, {"country", country}, {"id", a.id}, {"intervalCode", a.code}});
        }
        return RestReply::ok(out);
    });

    // "account" and "type": "uid" and "qrcode" look up a user id, "mobile" an account or phone
    // number; the user's add-me ways decide whether the look-up may find them.
    server.addEndpoint(QStringLiteral("api/friend/find"), Access::SignedIn, [&c, social](const RestRequest& r) {
        const QString type = text(r, "type");
        const QString account = text(r, "account");
        std::optional<UserRow> user;
        if (type == u"mobile") {
            // The account look-up goes first, so an account or number equal to the text wins over
            // a profile that holds it as an e-mail address.
            user = c.store.userByAccount(account);
            // An e-mail address names the user whose profile holds it.
            if (!user && !account.isEmpty())
                if (const auto byMail = social->userByMail(account)) user = c.store.userById(*byMail);
        } else if (const auto id = idOf(account)) {
            user = c.store.userById(*id);
        }
        if (!user) return notFound(QStringLiteral("用户不存在"));
        // Looking oneself up skips the add-me ways, so users find themselves even with all ways
        // switched off.
        if (user->uid != *r.uid) {
            const QVariantMap ways = social->addMethods(user->uid);
            // A type other than "mobile" and "qrcode" falls under the "uidType" setting, matching
            // the branch above, which treats such a look-up as one by id.
            const char* way = type == u"mobile" ? "mobileType" : type == u"qrcode" ? "qrCodeType" : "uidType";
            if (ways.value(QLatin1String(way)).toString() != u"1")
                return forbidden(QStringLiteral("对方已关闭此添加方式"));
        }
        return RestReply::ok(social->userObject(user->uid, *r.uid));
    });

    // With "groupId" the look-up is of a member by a member of that group, within the group's
    // permission to see member profiles.
    server.addEndpoint(QStringLiteral("api/friend/personalInformation"), Access::SignedIn,
                       [&c, social](const RestRequest& r) {
                           const auto uid = idOf(r.body.value("userUid"));
                           if (!uid || !c.store.userById(*uid)) return notFound(QStringLiteral("用户不存在"));
                           const QString gid = text(r, "groupId");
                           // Without a group, or when users look at themselves, the group's rules
                           // do not apply.
                           if (!gid.isEmpty() && *uid != *r.uid) {
                               const auto me = social->member(gid, *r.uid);
                               // Both users must belong to the group; otherwise a member could use
                               // its id to look up outsiders, or an outsider its members.
                               if (!me || !social->member(gid, *uid))
                                   return forbidden(QStringLiteral("您不是该群成员"));
                               const QVariantMap g = social->groupObject(gid, *r.uid, true);
                               // The restriction binds role "2" alone, and friends of the
                               // looked-up user are exempt from it. A missing permission value
                               // reads as 0 and therefore forbids.
                               if (me->role == u"2" && g.value("viewUserInfoPermission").toInt() == 0 &&
                                   !c.store.areFriends(*r.uid, *uid))
                                   return forbidden(QStringLiteral("群主已禁止查看群成员信息"));
                           }
                           // The second argument is the viewer, as in api/friend/find, so the
                           // object is built for the user who asks.
                           return RestReply::ok(social->userObject(*uid, *r.uid));
                       });
}

}  // namespace devserver
