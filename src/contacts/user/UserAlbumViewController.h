#pragma once
// A user's profile album in numbers: one settings-style row (UserViewCell) for the photos and one
// for the voices, each with its count, as the server counts them.

#include "contacts/user/PalService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ContactsRoutes.h"

namespace contacts {

class UserAlbumViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString photos READ photos NOTIFY changed)
    Q_PROPERTY(QString voices READ voices NOTIFY changed)

public:
    UserAlbumViewController(const Routes::UserAlbumArgs& args, std::shared_ptr<PalService> service);

    // The counts as the rows show them; empty until the server answered.
    QString photos() const { return photos_; }
    QString voices() const { return voices_; }

    void viewDidLoad() override;

signals:
    void changed();

private:
    RosterElementEntityPtr user_;
    std::shared_ptr<PalService> service_;
    QString photos_, voices_;
};

}  // namespace contacts
