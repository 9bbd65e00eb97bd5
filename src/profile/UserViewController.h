#pragma once
// The profile centre: the signed-in user's avatar, account id, nickname, QR-code card, sex,
// signature and, when the user has one, the invitation code; it opens the avatar screen and the
// editors and copies the code. And the avatar screen: the avatar large, replaced from the camera or
// the album (cropped square, 640 px JPEG, uploaded, named on the profile, recorded).

#include "profile/AccountScreen.h"
#include "shell/media/MLImagePickerWrapper.h"

#include <functional>
#include <memory>

namespace profile {

class UserViewController : public AccountScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString avatar READ avatar NOTIFY valuesChanged)
    Q_PROPERTY(QString chatid READ chatid NOTIFY valuesChanged)
    Q_PROPERTY(QString nickname READ nickname NOTIFY valuesChanged)
    Q_PROPERTY(QString sexText READ sexText NOTIFY valuesChanged)
    Q_PROPERTY(QString signature READ signature NOTIFY valuesChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY valuesChanged)
    Q_PROPERTY(bool hasInviteRow READ hasInviteRow CONSTANT)

public:
    explicit UserViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr);

    // The avatar as every view shows it (the avatar provider's address at the current version).
    QString avatar() const { return avatar_; }
    QString chatid() const { return me_.chatid; }
    QString nickname() const { return me_.nickname; }
    // "男" when the user is a man, else "女" (looked up).
    QString sexText() const;
    // The signature, or "说点什么..." (looked up) when it is blank.
    QString signature() const;
    QString inviteCode() const { return me_.selfInviteCode; }
    // Fixed when the view loads: a code that comes later shows in a new profile centre.
    bool hasInviteRow() const { return hasInviteRow_; }
    // The picture address the avatar screen opens with ("avatorPath"); empty without an avatar.
    QString avatorPath() const { return avatorPath_; }

    void viewDidLoad() override;
    // Every appearance reads the record again, so what an editor saved shows at once.
    void viewWillAppear() override;

    Q_INVOKABLE void clickAvatar();
    // 0 nothing, 1 nickname, 2 QR-code card, 3 sex, 4 signature, 5 copy the invitation code.
    Q_INVOKABLE void didSelectRow(int row);
    Q_INVOKABLE void copyInviteCode();

signals:
    void valuesChanged();

private:
    void refreshDatas();

    RosterElementEntity me_;
    QString avatar_, avatorPath_;
    bool hasInviteRow_ = false;
};

class ProfileAvatarViewController : public AccountScreen, public MLImagePickerCompleteDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString avatar READ avatar NOTIFY avatarChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)

public:
    using PickerMaker = std::function<std::unique_ptr<MLImagePickerWrapper>(ProfileAvatarViewController*)>;

    ProfileAvatarViewController(std::shared_ptr<AccountService> service, QString avatorPath,
                                QObject* parent = nullptr);
    ~ProfileAvatarViewController() override;

    QString avatorPath() const { return avatorPath_; }
    // The user's avatar as the provider shows it: the picture at the address the screen was
    // opened with, else the default avatar.
    QString avatar() const { return avatar_; }
    bool sheetOpen() const { return sheetOpen_; }
    // The picker is made by `maker` when set (tests); else the media tools' wrapper.
    void setPickerMaker(PickerMaker maker) { pickerMaker_ = std::move(maker); }
    MLImagePickerWrapper* picker() const { return picker_.get(); }

    void viewDidLoad() override;

    Q_INVOKABLE void backBtnPressed() { back(); }
    // The menu: "拍照" (0) or "从手机相册选择" (1).
    Q_INVOKABLE void changeAvator();
    Q_INVOKABLE void sheetChose(int index);
    Q_INVOKABLE void sheetCancelled();

    void processImagePickerComplete(const QImage& image, const QString& tag) override;

signals:
    void avatarChanged();
    void sheetChanged();

private:
    void setSheetOpen(bool open);
    void upload(const QString& fileName);

    QString avatorPath_, avatar_;
    bool sheetOpen_ = false;
    std::unique_ptr<MLImagePickerWrapper> picker_;
    PickerMaker pickerMaker_;
};

}  // namespace profile
