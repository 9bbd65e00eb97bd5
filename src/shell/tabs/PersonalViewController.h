#pragma once
// The me tab: a header row with the signed-in user's avatar, nickname, certification mark, sex
// and user id, and the entries wallet (only when the app config's "ob" is 1), album, stickers and
// settings. The header opens the user's own profile, the avatar shows full screen, and the tab
// reloads when the signed-in user's avatar changes ("K_MsgType_UPDATE_AVATAR").

#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/MeEntryModel.h"
#include "storage/RosterElementEntity.h"

#include <QImage>
#include <functional>
#include <memory>

class PersonalViewController : public ShowNavBarViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(MeEntryModel* entries READ entries CONSTANT)
    Q_PROPERTY(int isshow READ isshow NOTIFY isshowChanged)
    Q_PROPERTY(QString avatarpath READ avatarpath NOTIFY headerChanged)
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY avatarSourceChanged)
    Q_PROPERTY(QString username READ username NOTIFY headerChanged)
    Q_PROPERTY(QString chat_id READ chat_id NOTIFY headerChanged)
    Q_PROPERTY(QString userIdText READ userIdText NOTIFY headerChanged)
    Q_PROPERTY(bool certified READ certified NOTIFY headerChanged)
    Q_PROPERTY(bool sex READ sex NOTIFY headerChanged)
    Q_PROPERTY(QString sexIcon READ sexIcon NOTIFY headerChanged)

public:
    // Loads the picture at an address and hands it back on the main thread (null on failure).
    using ImageLoader = std::function<void(const QString& url, std::function<void(const QImage&)> done)>;

    // What the tab reads; fromAccount() takes it from a signed-in account.
    struct Inputs {
        std::shared_ptr<Account> account;  // handed to the screens the tab opens
        std::function<RosterElementEntity()> loginRostoer;
        std::function<QString()> ob;          // the app config's wallet switch
        std::function<QString()> avatarBase;  // the avatar base address, ending in "/"
        ImageLoader loadImage;
        std::function<void()> showAvatar;  // the full-screen avatar
    };
    static Inputs fromAccount(const std::shared_ptr<Account>& account);
    // The image downloader: the process's image cache, else a download that is then cached.
    static void loadCachedImage(const QString& url, std::function<void(const QImage&)> done);

    explicit PersonalViewController(Inputs inputs, QObject* parent = nullptr);

    static constexpr int kHeaderRowHeight = 145;
    static constexpr int kTableHeaderHeight = 70;

    MeEntryModel* entries() { return &entries_; }
    int isshow() const { return isshow_; }
    QString avatarpath() const { return avatarpath_; }
    QString avatarSource() const { return avatarSource_; }
    QString username() const { return username_; }
    QString chat_id() const { return chatId_; }
    QString userIdText() const;
    bool certified() const { return certified_; }
    bool sex() const { return sex_; }
    QString sexIcon() const;

    // The first showing: reads the wallet switch, fills the entries, starts listening for avatar
    // changes and builds the header row. Runs once; viewWillAppear() runs it when needed.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return loaded_; }

    // Rows of the table: the header row (0) and one per entry.
    Q_INVOKABLE int numberOfRows() const { return entries_.count() + 1; }
    Q_INVOKABLE int rowHeight(int row) const;
    // Opens what the row leads to on the tab's navigation stack.
    Q_INVOKABLE void didSelectRow(int row);
    Q_INVOKABLE void fingerTappedUserAvatar();
    // The tab comes on screen: hides the navigation bar, reads the user's sex again and reloads.
    void viewWillAppear() override;
    // The tab leaves the screen: shows the navigation bar again.
    void viewWillDisappear() override;

    // Rebuilds the header row from the signed-in user.
    void reloadData();
    int reloadCount() const { return reloads_; }
    // The avatar-change notification's object: reloads only for the signed-in user.
    void reloadAvatar(const QVariant& userId);

signals:
    void isshowChanged();
    void headerChanged();
    void avatarSourceChanged();

private:
    RosterElementEntity me() const;
    void setAvatarImage(const QImage& image);

    Inputs inputs_;
    MeEntryModel entries_;
    int isshow_ = 0;
    bool sex_ = false;
    bool certified_ = false;
    QString avatarpath_;
    QString avatarSource_;
    QString avatarSourceUrl_;  // the address avatarSource_ was loaded from
    QString username_;
    QString chatId_;
    int reloads_ = 0;
    bool loaded_ = false;
};
