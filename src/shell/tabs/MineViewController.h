#pragma once
// The earlier "me" page: a header with the signed-in user's avatar, nickname and user id and a
// button for the user's QR-code card, above the entries wallet, album, stickers and settings.
// The tab bar uses PersonalViewController; this page is reached only through the screen factory.

#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/MeEntryModel.h"
#include "storage/RosterElementEntity.h"

#include <QImage>
#include <functional>
#include <memory>

class DocumentImageManager;
class DocumentImageView;

class MineViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(MeEntryModel* entries READ entries CONSTANT)
    Q_PROPERTY(QString avatarpath READ avatarpath NOTIFY headerChanged)
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY avatarSourceChanged)
    Q_PROPERTY(QString username READ username NOTIFY headerChanged)
    Q_PROPERTY(QString chat_id READ chat_id NOTIFY headerChanged)
    Q_PROPERTY(QString usernameText READ usernameText NOTIFY headerChanged)
    Q_PROPERTY(QString userIdText READ userIdText NOTIFY headerChanged)

public:
    // What the page reads; fromAccount() takes it from a signed-in account.
    struct Inputs {
        std::shared_ptr<Account> account;  // handed to the screens the page opens
        std::function<RosterElementEntity()> loginRostoer;
        std::function<QString()> avatarBase;  // the avatar base address, ending in "/"
        std::shared_ptr<DocumentImageManager> myFileManager;
        std::function<void()> showAvatar;  // the full-screen avatar
    };
    static Inputs fromAccount(const std::shared_ptr<Account>& account);

    // Folder of the documents folder in which the avatar is cached.
    static QString avatarFolder();

    explicit MineViewController(Inputs inputs, QObject* parent = nullptr);
    ~MineViewController() override;

    MeEntryModel* entries() { return &entries_; }
    QString avatarpath() const { return avatarpath_; }
    QString avatarSource() const { return avatarSource_; }
    QString username() const { return username_; }
    QString chat_id() const { return chatId_; }
    QString usernameText() const { return usernameText_; }
    QString userIdText() const;

    // The entry rows (0 to 3).
    Q_INVOKABLE int rowHeight(int row) const;
    Q_INVOKABLE void didSelectRow(int row);
    Q_INVOKABLE void fingerTappedUserAvatar();
    // Opens the user's own QR-code card.
    Q_INVOKABLE void qrcodeClick();

    // Fills the header from the signed-in user.
    void refreshDatas();

signals:
    void headerChanged();
    void avatarSourceChanged();

private:
    class AvatarView;
    void initGUI();
    void setAvatarImage(const QImage& image);

    Inputs inputs_;
    MeEntryModel entries_;
    QString avatarpath_;
    QString avatarSource_;
    QString username_;
    QString chatId_;
    QString usernameText_;
    QString userIdValue_;  // what the user-id line shows after "用户ID:"
    std::shared_ptr<DocumentImageView> avatarView_;
};
