#pragma once
// The endpoints of accounts, friends and groups (with real storage and the access rules of
// groups) and the placeholders of the wallet and moments, which answer well-formed
// empty results. The acting user is always the signed-in user of the request, never an id from
// the body.

#include "devserver/Numbers.h"
#include "devserver/RestServer.h"
#include "devserver/SocialStore.h"

#include <memory>
#include <optional>

namespace devserver {

// Opens the extra tables and registers the four groups below; false when the tables cannot be made.
bool registerSocialEndpoints(RestServer& server);

void registerAccountEndpoints(RestServer& server, const std::shared_ptr<SocialStore>& social);
void registerFriendEndpoints(RestServer& server, const std::shared_ptr<SocialStore>& social);
void registerGroupEndpoints(RestServer& server, const std::shared_ptr<SocialStore>& social);
void registerPlaceholderEndpoints(RestServer& server);
// The QR-code card pictures and the web sign-in tickets.
void registerQrCodeEndpoints(RestServer& server, const std::shared_ptr<SocialStore>& social);
// "/api/msg/transfer": one chat of the signed-in user to many of their groups and friends.
void registerMassSendEndpoint(RestServer& server, const std::shared_ptr<SocialStore>& social);

namespace endpoints {

// An id (1 and above) sent as a whole number or as decimal text; nullopt for anything else.
std::optional<qint64> idOf(const QVariant& v);
// The body value as text ("" when absent; numbers without rounding).
QString text(const RestRequest& r, const char* key);

// A paging value: absent or empty text gives the default, anything but a whole number from 1 up
// is refused.
std::optional<qint64> pagingValue(const RestRequest& r, const char* key, qint64 fallback);
// One page of the list ("pageIndex" from 1, "pageSize" 20 when absent, up to 200); a page beyond
// the end is empty; a paging value that is no whole number from 1 up is refused.
RestReply page(const QVariantList& all, const RestRequest& r);
template <class T>
RestReply page(const QList<T>& all, const RestRequest& r) {
    QVariantList list;
    list.reserve(all.size());
    for (const T& item : all) list.append(QVariant::fromValue(item));
    return page(list, r);
}

inline RestReply badRequest(const QString& msg) { return RestReply::fail(400, msg); }
inline RestReply forbidden(const QString& msg) { return RestReply::fail(403, msg); }
inline RestReply notFound(const QString& msg) { return RestReply::fail(404, msg); }
inline RestReply done() { return RestReply::ok(QVariantMap()); }

}  // namespace endpoints
}  // namespace devserver
