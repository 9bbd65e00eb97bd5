#pragma once
// What the QR-code scanner and the QR-code card need outside their screens: the signed-in user,
// the user and group look-ups a scanned card leads to, the card picture from the server and the
// upload of a picture to share. Implemented once over the signed-in account (overAccount); tests
// use the recording fake in tests/media.

#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class Account;

class QrCodeService {
public:
    struct Me {
        QString uid;
        QString mobile;  // empty when the user has none
        QString nickname;
        QString userDesc;
        bool female = false;
        qint64 avatarVersion = 0;
        bool certified = false;  // "isCert" is "1"
    };
    enum class Upload { Done, NotPrepared, Failed };

    virtual ~QrCodeService() = default;

    // The signed-in user (an empty record once signed out).
    virtual Me me() const = 0;
    // The REST base address ("http://host:port"), without a trailing slash.
    virtual QString restBase() const = 0;

    // A user by a scanned card's id (look-up type "qrcode"); `done` gets the user, or null when
    // the look-up failed (the REST layer has shown why). The user's mute state is kept.
    virtual void findUser(const QString& uid, std::function<void(RosterElementEntityPtr)> done) = 0;
    // A group from the server: whether the user is a member, and the group (null when none came).
    virtual void queryGroup(const QString& gid, std::function<void(bool member, GroupEntityPtr)> done) = 0;
    // GET of the card picture's address with the user's signed headers; `done` gets the reply
    // body, or ok = false when the request failed.
    virtual void fetchCardPicture(const QString& address, std::function<void(bool ok, QByteArray body)> done) = 0;
    // Uploads a picture as a chat picture; `done` gets the outcome and the stored file's address.
    virtual void uploadPicture(const QImage& image, std::function<void(Upload, QString fileUrl)> done) = 0;

    // The card picture's address: <base>/api/general/getQRcode/<id>/<type>/<owner>, each of the
    // three percent-encoded.
    static QString cardAddress(const QString& base, const QString& id, const QString& type, const QString& owner);

    static std::shared_ptr<QrCodeService> overAccount(const std::shared_ptr<Account>& account);
};
