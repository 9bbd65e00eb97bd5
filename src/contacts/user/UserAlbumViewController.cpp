/*
 * Asks the server once, on load, for a user's photo and voice counts and keeps them as text.
 */
#include "contacts/user/UserAlbumViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/routes/ContactsRoutes.h"

namespace contacts {

UserAlbumViewController::UserAlbumViewController(const Routes::UserAlbumArgs& args, std::shared_ptr<PalService> service)
    : BaseViewController(QStringLiteral("UserAlbumView"), QStringLiteral("Contacts")),
      user_(args.datas),
      service_(std::move(service)) {
    setTitle(mlxTr(QStringLiteral("相册")));
}

void UserAlbumViewController::viewDidLoad() {
    if (!user_ || !service_) return;
    service_->resourceCounts(user_->user_uid, whileAlive([this](bool ok, int photos, int voices) {
        // A failed reply leaves both strings as they were, empty after a first load, so the rows
        // never claim a count of 0.
        if (!ok) return;
        photos_ = QString::number(photos);
        voices_ = QString::number(voices);
        emit changed();
    }));
}

}  // namespace contacts
