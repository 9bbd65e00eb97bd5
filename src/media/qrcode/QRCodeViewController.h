#pragma once
// A QR-code card: the signed-in user's own ("我的二维码") or a group's ("群二维码名片"). The code
// picture comes from the server (a GET with the user's signed headers); the card lays the avatar,
// the name, a line of text and an invitation around it. The bar's button offers sharing the code
// picture with friends (uploaded, then the picture share) and saving a grab of the whole card to
// the album.
//
// The card's address names the id, the kind and the owner, each percent-encoded: the user's
// mobile number for both (the user id when there is none), or the group's id and the user's id.

#include "foundation/Timer.h"
#include "media/qrcode/QrCodeService.h"
#include "shell/media/PhotoLibrary.h"
#include "shell/navigation/BaseViewController.h"
#include "storage/GroupEntity.h"

#include <QImage>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QRCodeViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen factory")
    Q_PROPERTY(bool isGroup READ isGroup CONSTANT)
    Q_PROPERTY(QString nickname READ nickname NOTIFY cardChanged)
    Q_PROPERTY(QString descri READ descri NOTIFY cardChanged)
    Q_PROPERTY(QString bottomText READ bottomText NOTIFY cardChanged)
    Q_PROPERTY(QString avatar READ avatar NOTIFY cardChanged)
    Q_PROPERTY(bool certified READ certified NOTIFY cardChanged)
    Q_PROPERTY(bool female READ female NOTIFY cardChanged)
    Q_PROPERTY(QImage codeImage READ codeImage NOTIFY codeChanged)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY codeChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QStringList sheetEntries READ sheetEntries CONSTANT)
    Q_PROPERTY(bool touchEnabled READ touchEnabled NOTIFY touchChanged)

public:
    static constexpr int kTouchPauseMs = 3000;

    QRCodeViewController(std::shared_ptr<QrCodeService> service, QString type, GroupEntityPtr group,
                         std::shared_ptr<PhotoLibrary> library = nullptr, QObject* parent = nullptr);

    bool isGroup() const { return group_ != nullptr; }
    QString type() const { return type_; }
    QString nickname() const { return nickname_; }
    QString descri() const { return descri_; }
    QString bottomText() const { return bottomText_; }
    QString avatar() const { return avatar_; }
    bool certified() const { return certified_; }
    bool female() const { return female_; }
    QImage codeImage() const { return codeImage_; }
    bool hasCode() const { return !codeImage_.isNull(); }
    bool sheetOpen() const { return sheetOpen_; }
    QStringList sheetEntries() const;
    bool touchEnabled() const { return touchEnabled_; }
    // The address the card picture was asked at.
    QString cardAddress() const { return cardAddress_; }

    void viewDidLoad() override;

    Q_INVOKABLE void shareFriends();
    // The sheet's rows: 0 "分享给朋友", 1 "存储相册"; anything else closes it.
    Q_INVOKABLE void sheetChosen(int index);
    // A picture of the card as the view draws it (the view answers grabRequested with it).
    Q_INVOKABLE void savePhotoToalbum(const QImage& image);
    void processImage(const QImage& image);

signals:
    void cardChanged();
    void codeChanged();
    void sheetChanged();
    void touchChanged();
    // Asks the view for a grab of the card, which it hands to savePhotoToalbum.
    void grabRequested();

private:
    void initCode();
    void fill();
    void setTouchEnabled(bool enabled);

    std::shared_ptr<QrCodeService> service_;
    QString type_;
    GroupEntityPtr group_;
    std::shared_ptr<PhotoLibrary> library_;
    QString nickname_, descri_, bottomText_, avatar_, cardAddress_;
    bool certified_ = false;
    bool female_ = false;
    QImage codeImage_;
    bool sheetOpen_ = false;
    bool touchEnabled_ = true;
    std::unique_ptr<Timer> touchTimer_;
};
