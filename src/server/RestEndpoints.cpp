/*
 * Sends named REST operations to fixed server paths and shapes each reply into the completion form
 * its caller expects. Control runs from an operation to the run overload for that form, then
 * through post to the virtual postVariant, and the reply comes back through the lambdas wrapped on
 * the way. Generated operations take their row from kEndpoints, while hand-written ones take
 * theirs from kSpecial and mostly convert the payload before completing. Calls share the gate
 * timestamps, tested and set under gateMutex_; a successful login also writes to the user
 * defaults.
 */
#include "server/RestEndpoints.h"

#include "foundation/Collections.h"
#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "foundation/UserDefaults.h"

#include <array>
#include <cstring>

const FieldTable<AreaModel>& AreaModel::fieldTable() {
    static const FieldTable<AreaModel> t{
        IM_FIELD(AreaModel, englishName),
        IM_FIELD(AreaModel, country),
        IM_FIELD_KEY(AreaModel, areaId, "id"),
        IM_FIELD(AreaModel, intervalCode),
    };
    return t;
}

namespace {

using E = RestEndpoints;

// #op turns the operation's identifier into the string that endpoint() compares, so method name
// and lookup name come from the same token. X(logoutCheckToServer, "api/auth/logout",
// ObjectOrNothing, ...) gives a row starting {"logoutCheckToServer", "api/auth/logout",
// E::Form::ObjectOrNothing, ...}.
#define IM_REST_ROW(op, path, form, variant, gate, label) \
    E::Endpoint{#op, path, E::Form::form, E::Variant::variant, E::Gate::gate, label},
const E::Endpoint kEndpoints[] = {IM_REST_ENDPOINTS(IM_REST_ROW)};
#undef IM_REST_ROW

// The operations written out by hand, with the form their conversion starts from.
const E::Endpoint kSpecial[] = {
    {"QX_LoginCheckToServer", "api/auth/login", E::Form::ObjectOrNothing, E::Variant::Standard, E::Gate::None, nullptr},
    {"QX_RegisterCheckToServer", "api/auth/addUser", E::Form::SuccessOnly, E::Variant::Standard, E::Gate::None,
     nullptr},
    {"QX_ForgetPswCheckToServer", "api/general/resetPwd", E::Form::SuccessOnly, E::Variant::Standard, E::Gate::None,
     nullptr},
    {"getWorldPhoneCodeCheckToServer", "api/general/getWorldPhoneCode", E::Form::ObjectOrNothing,
     E::Variant::Standard, E::Gate::None, nullptr},
    {"updatePwdCheckToServer", "api/auth/updatePwd", E::Form::FlagAndObject, E::Variant::Standard, E::Gate::None,
     nullptr},
    {"getRedPacksCheckToServer", "api/redpacks/getRedPacks", E::Form::ObjectOrNothing, E::Variant::Standard,
     E::Gate::None, nullptr},
    {"apiCustomerServiceCheckToServer", "api/client/apiCustomerService", E::Form::ObjectOrNothing,
     E::Variant::Standard, E::Gate::None, nullptr},
    {"apiAddbankToServer", "api/bankCard/addBankCard", E::Form::SuccessOnly, E::Variant::Standard, E::Gate::None,
     nullptr},
};

// "authed_info" values the account screens read from the user defaults after a sign-in.
void storeSignInDefaults(const QVariantMap& info) {
    // An absent version removes the stored one, so a value from an earlier sign-in does not
    // linger.
    const QVariant avatarVersion = info.value(QStringLiteral("avatarVersion"));
    if (Collections::isAbsent(avatarVersion)) UserDefaults::remove(QStringLiteral("avatarVersion"));
    else UserDefaults::setValue(QStringLiteral("avatarVersion"), avatarVersion);
    // The fallback replaces only an absent value; one that is present goes through stringValue.
    const auto textOr = [&info](const char* key, const QString& fallback) {
        const QVariant v = info.value(QString::fromLatin1(key));
        if (Collections::isAbsent(v)) return fallback;
        return Collections::stringValue(info, QString::fromLatin1(key));
    };
    // Written even when absent, as empty text, so that an earlier account's details are
    // overwritten.
    for (const char* key : {"qqNumber", "wxNumber", "mailboxUrl", "mobile"})
        UserDefaults::setValue(QString::fromLatin1(key), textOr(key, QStringLiteral("")));
    UserDefaults::setValue(QStringLiteral("friendVerification"), textOr("friendVerification", QStringLiteral("1")));
    UserDefaults::setValue(QStringLiteral("balance"), textOr("balance", QStringLiteral("0")));
    // Reduced to two texts: 0 is stored as "0", any other number, such as 2, as "1".
    qint64 isCert = 0;
    FieldCodec<qint64>::decode(isCert, info.value(QStringLiteral("isCert")));
    UserDefaults::setValue(QStringLiteral("isCert"), isCert != 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace

// Covers the generated rows only; endpoint() is the lookup that searches the hand-written ones
// too.
std::span<const RestEndpoints::Endpoint> RestEndpoints::endpoints() { return kEndpoints; }

// Exact, case-sensitive match over both arrays, generated rows first; an unknown name gives
// nullptr.
const RestEndpoints::Endpoint* RestEndpoints::endpoint(const QString& operation) {
    for (const Endpoint& e : kEndpoints)
        if (operation == QLatin1String(e.operation)) return &e;
    for (const Endpoint& e : kSpecial)
        if (operation == QLatin1String(e.operation)) return &e;
    return nullptr;
}

// The name must match a kSpecial row exactly. A miss reaches Q_UNREACHABLE, which is undefined
// behaviour, so a new hand-written operation needs its row before it calls this.
const RestEndpoints::Endpoint& RestEndpoints::special(const char* operation) {
    for (const Endpoint& e : kSpecial)
        if (std::strcmp(e.operation, operation) == 0) return e;
    Q_UNREACHABLE();
}

qint64 RestEndpoints::gateNowMs() const {
    const std::shared_ptr<Clock> clock = gateClock_ ? gateClock_ : Clock::system();
    // Uptime is in seconds and the gates count milliseconds: 12.3456 becomes 12346. A negative
    // uptime selects the wall clock.
    const double up = clock->uptime();
    // Uptime does not jump when the user sets the device clock; the wall clock is the fallback.
    return up >= 0 ? qRound64(up * 1000.0) : clock->nowMs();
}

// Each gate keeps its own closing time, so a friends request does not hold back a groups request.
// The gate closes before the request is posted, and a failed reply does not reopen it.
bool RestEndpoints::passGate(Gate gate) {
    std::optional<qint64>* closedAt = nullptr;
    switch (gate) {
    case Gate::None: return true;
    case Gate::FriendsList: closedAt = &friendsGateClosedAt_; break;
    case Gate::GroupInfoList: closedAt = &groupsGateClosedAt_; break;
    }
    // Test and update happen under one lock; otherwise two threads could both find the gate open
    // and both send.
    const std::lock_guard<std::mutex> lock(gateMutex_);
    const qint64 now = gateNowMs();
    // With a closing time of 10000, a call at 11999 is refused and one at 12000 passes. A refusal
    // leaves the time unchanged, so repeated calls cannot extend the wait. A time before the
    // closing time passes, so a clock that moved back cannot keep the gate shut.
    if (*closedAt && now >= **closedAt && now - **closedAt < kGateMs) return false;
    *closedAt = now;
    return true;
}

void RestEndpoints::post(const Endpoint& endpoint, const QVariantMap& params, const Result& result) {
    const QString path = QString::fromLatin1(endpoint.path);
    // Only the label pointer is captured, so the reply handler does not depend on the endpoint
    // reference outliving this call.
    const char* label = endpoint.logLabel;
    postVariant(endpoint.variant, path, params, [label, result](bool ok, const QVariant& object) {
        if (ok && label) IMLOG(QString::fromUtf8(label).arg(Log::content(Log::excerpt(Collections::describe(object)))));
        if (result) result(ok, object);
    });
}

void RestEndpoints::run(const Endpoint& endpoint, const QVariantMap& params, const FlagAndObject& complete) {
    post(endpoint, params, [complete](bool ok, const QVariant& object) {
        if (complete) complete(ok, object);
    });
}

// Success with an empty payload still yields an engaged optional, which keeps it distinct from
// failure.
void RestEndpoints::run(const Endpoint& endpoint, const QVariantMap& params, const ObjectOrNothing& complete) {
    post(endpoint, params, [complete](bool ok, const QVariant& object) {
        if (complete) complete(ok ? std::optional<QVariant>(object) : std::nullopt);
    });
}

// The one overload that consults the gate; a gate set on a row of another form would have no
// effect.
void RestEndpoints::run(const Endpoint& endpoint, const QVariantMap& params, const SuccessOnly& complete) {
    if (!passGate(endpoint.gate)) {
        // Turned away: the caller hears "busy" after this call returns, like any reply.
        IMLOG(QStringLiteral("%1 2秒内重复请求，已忽略").arg(QLatin1String(endpoint.operation)));
        Queue::main()->async([complete] {
            if (complete) complete(RestOutcome{RestOutcome::Status::Busy, QVariantMap()});
        });
        return;
    }
    // On failure the object handed over by the posting variant is dropped for an empty map.
    post(endpoint, params, [complete](bool ok, const QVariant& object) {
        if (complete)
            complete(RestOutcome{ok ? RestOutcome::Status::Success : RestOutcome::Status::Failure,
                                 ok ? object : QVariant(QVariantMap())});
    });
}

// Only the member matching the row's form is used. If that member is empty, the request is still
// posted and its reply goes unreported.
void RestEndpoints::postEndpoint(const Endpoint& endpoint, const QVariantMap& params, const AnyCompletion& complete) {
    switch (endpoint.form) {
    case Form::FlagAndObject: return run(endpoint, params, complete.flagAndObject);
    case Form::ObjectOrNothing: return run(endpoint, params, complete.objectOrNothing);
    case Form::SuccessOnly: return run(endpoint, params, complete.successOnly);
    }
}

// The form argument names both the row's enumerator and the completion type, so the run overload
// always agrees with the table. The lookup happens on the first call and is kept in a static;
// dereferencing it relies on the row coming from the same list.
#define IM_REST_DEFINE(op, path, form, variant, gate, label)                  \
    void RestEndpoints::op(const QVariantMap& params, const form& complete) { \
        static const Endpoint& e = *endpoint(QString::fromLatin1(#op));            \
        run(e, params, complete);                                             \
    }
IM_REST_ENDPOINTS(IM_REST_DEFINE)
#undef IM_REST_DEFINE

// ---- operations whose completion converts the payload ----

void RestEndpoints::QX_LoginCheckToServer(const QVariantMap& params,
                                          const std::function<void(IMLoginUserPtr)>& complete) {
    run(special("QX_LoginCheckToServer"), params, ObjectOrNothing([complete](const std::optional<QVariant>& object) {
            // Failure and a missing key both leave an invalid variant here, which the type test
            // below turns away.
            const QVariant info_ = object ? object->toMap().value(QStringLiteral("authed_info")) : QVariant();
            // A reply without the user's object is no sign-in.
            if (info_.typeId() != QMetaType::QVariantMap) {
                if (complete) complete(nullptr);
                return;
            }
            const QVariantMap info = info_.toMap();
            // Stored before completing, so the completion already finds the new values; this
            // happens even without a completion.
            storeSignInDefaults(info);
            if (complete) complete(std::make_shared<IMLoginUser>(IMLoginUser::fromMap(info)));
        }));
}

namespace {
// Unlike the login, the whole payload is the user's object, and no defaults are written.
std::function<void(const RestOutcome&)> userFromPayload(const std::function<void(IMLoginUserPtr)>& complete) {
    return [complete](const RestOutcome& outcome) {
        if (!complete) return;
        // Both tests are needed: a failed outcome carries an empty map, which would pass the type
        // test and yield a user built from nothing.
        if (!outcome.ok() || outcome.object.typeId() != QMetaType::QVariantMap) return complete(nullptr);
        complete(std::make_shared<IMLoginUser>(IMLoginUser::fromMap(outcome.object.toMap())));
    };
}
}  // namespace

void RestEndpoints::QX_RegisterCheckToServer(const QVariantMap& params,
                                             const std::function<void(IMLoginUserPtr)>& complete) {
    run(special("QX_RegisterCheckToServer"), params, SuccessOnly(userFromPayload(complete)));
}

void RestEndpoints::QX_ForgetPswCheckToServer(const QVariantMap& params,
                                              const std::function<void(IMLoginUserPtr)>& complete) {
    run(special("QX_ForgetPswCheckToServer"), params, SuccessOnly(userFromPayload(complete)));
}

void RestEndpoints::getWorldPhoneCodeCheckToServer(const QVariantMap& params,
                                                   const std::function<void(const QList<AreaModel>&)>& complete) {
    run(special("getWorldPhoneCodeCheckToServer"), params,
        ObjectOrNothing([complete](const std::optional<QVariant>& object) {
            // Stays empty on failure, so the caller cannot tell that from an empty list sent by
            // the server.
            QList<AreaModel> areas;
            if (object) FieldCodec<QList<AreaModel>>::decode(areas, *object);
            if (complete) complete(areas);
        }));
}

void RestEndpoints::updatePwdCheckToServer(const QVariantMap& params, const std::function<void(bool)>& complete) {
    run(special("updatePwdCheckToServer"), params, FlagAndObject([complete](bool ok, const QVariant&) {
            if (complete) complete(ok);
        }));
}

void RestEndpoints::getRedPacksCheckToServer(const QVariantMap& params, const ObjectOrNothing& complete) {
    run(special("getRedPacksCheckToServer"), params, ObjectOrNothing([complete](const std::optional<QVariant>& object) {
            // Logged ahead of the type check, so a payload that is not an object shows up in the
            // log although the caller gets nothing.
            if (object) IMLOG(QStringLiteral("红包状态 ==  %1").arg(Log::content(Log::excerpt(Collections::describe(*object)))));
            const bool isMap = object && object->typeId() == QMetaType::QVariantMap;
            if (complete) complete(isMap ? object : std::nullopt);
        }));
}

void RestEndpoints::apiCustomerServiceCheckToServer(
    const QVariantMap& params, const std::function<void(const std::optional<QList<RosterElementEntityPtr>>&)>& complete) {
    run(special("apiCustomerServiceCheckToServer"), params,
        ObjectOrNothing([complete](const std::optional<QVariant>& object) {
            if (!complete) return;
            // Failure gives nullopt, whereas a successful reply gives a list, even if no users
            // were decoded.
            if (!object) return complete(std::nullopt);
            QList<RosterElementEntityPtr> users;
            FieldCodec<QList<RosterElementEntityPtr>>::decode(users, *object);
            complete(users);
        }));
}

// No conversion here: the caller's completion goes straight to the success-only run, which
// tolerates an empty one.
void RestEndpoints::apiAddbankToServer(const QVariantMap& params, const SuccessOnly& complete) {
    run(special("apiAddbankToServer"), params, complete);
}
