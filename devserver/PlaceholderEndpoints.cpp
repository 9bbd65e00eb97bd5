// The wallet, profile resources and a few account extras answer well-formed empty
// results until their own parts of the server fill them in: an empty list where the client reads
// a list, an empty object where it reads an outcome.
#include "devserver/Endpoints.h"

namespace devserver {

void registerPlaceholderEndpoints(RestServer& server) {
    static const char* const kLists[] = {
        // wallet
        "api/bankCard/bankCardAccountDetail",
        // profile photos and voices
        "api/friend/resourceNum", "api/friend/albumPicture", "api/friend/completeResource",
        // launch adverts: none
        "api/config/openSAdv",
    };
    static const char* const kOutcomes[] = {
        "api/friend/delectResource", "api/friend/saveResource",
        "api/user/deviceToken/switchBackEnd",
    };
    for (const char* path : kLists)
        server.addEndpoint(QString::fromLatin1(path), Access::SignedIn,
                           [](const RestRequest&) { return RestReply::ok(QVariantList()); });
    for (const char* path : kOutcomes)
        server.addEndpoint(QString::fromLatin1(path), Access::SignedIn, [](const RestRequest&) { return endpoints::done(); });
}

}  // namespace devserver
