#pragma once
// The earlier "me" page: a header with the signed-in user's avatar, nickname and user id and a
// button for the user's QR-code card, above the entries wallet, album, stickers and settings.
// The tab bar uses PersonalViewController; this page is reached only through the screen factory.

#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/MeEntryModel.h"

class MineViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(MeEntryModel* entries READ entries CONSTANT)
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY headerChanged)
    Q_PROPERTY(QString username READ username NOTIFY headerChanged)
    Q_PROPERTY(QString userIdText READ userIdText NOTIFY headerChanged)

public:
    explicit MineViewController(QObject* parent = nullptr);

    MeEntryModel* entries() { return &entries_; }
    // The avatar's address (without version) for the wallet; empty when the user has no avatar
    // file. The view's avatar (AvatarImages::url), empty then too.
    QString avatarpath() const { return avatarpath_; }
    QString avatarSource() const { return avatarSource_; }
    QString username() const { return username_; }
    QString chat_id() const { return chatId_; }
    QString userIdText() const;

    // The entry rows (0 to 3).
    Q_INVOKABLE int rowHeight(int row) const;
    Q_INVOKABLE void didSelectRow(int row);
    Q_INVOKABLE void fingerTappedUserAvatar();
    // Opens the user's own QR-code card.
    Q_INVOKABLE void qrcodeClick();

    // Fills the header from the signed-in user and follows the avatar.
    void viewDidLoad() override;

signals:
    void headerChanged();

private:
    void refreshDatas();

    MeEntryModel entries_;
    QString avatarpath_;
    QString avatarSource_;
    QString username_;
    QString chatId_;
};
