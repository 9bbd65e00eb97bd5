#pragma once
// The me tab: a header row with the signed-in user's avatar, nickname, certification mark, sex
// and user id, and the entries wallet (only when the app config's "ob" is 1), album, stickers and
// settings. The header opens the user's own profile, the avatar shows full screen, and the header
// follows the user's avatar. The tab has no navigation bar.

#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/MeEntryModel.h"
#include "storage/RosterElementEntity.h"

class PersonalViewController : public ShowNavBarViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(MeEntryModel* entries READ entries CONSTANT)
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY headerChanged)
    Q_PROPERTY(QString username READ username NOTIFY headerChanged)
    Q_PROPERTY(QString userIdText READ userIdText NOTIFY headerChanged)
    Q_PROPERTY(bool certified READ certified NOTIFY headerChanged)
    Q_PROPERTY(bool sex READ sex NOTIFY headerChanged)

public:
    explicit PersonalViewController(QObject* parent = nullptr);

    static constexpr int kHeaderRowHeight = 145;
    static constexpr int kTableHeaderHeight = 70;

    MeEntryModel* entries() { return &entries_; }
    // The wallet switch as read when the tab was first shown.
    int isshow() const { return isshow_; }
    // The avatar's address for the wallet, and for the view (AvatarImages::url).
    QString avatarpath() const { return avatarpath_; }
    QString avatarSource() const { return avatarSource_; }
    QString username() const { return me_.nickname; }
    QString chat_id() const { return me_.chatid; }
    QString userIdText() const;
    bool certified() const { return certified_; }
    bool sex() const { return sex_; }
    bool isViewLoaded() const { return loaded_; }

    // Rows of the table: the header row (0) and one per entry.
    Q_INVOKABLE int numberOfRows() const { return entries_.count() + 1; }
    Q_INVOKABLE int rowHeight(int row) const;
    // Opens what the row leads to on the tab's navigation stack.
    Q_INVOKABLE void didSelectRow(int row);
    Q_INVOKABLE void fingerTappedUserAvatar();

    // Reads the wallet switch (once: by then the app config has usually arrived), fills the
    // entries and follows the avatar.
    void viewDidLoad() override;
    // Reads the user again.
    void viewWillAppear() override;

signals:
    void headerChanged();

private:
    void reloadData();

    MeEntryModel entries_;
    RosterElementEntity me_;
    int isshow_ = 0;
    bool sex_ = false;
    bool certified_ = false;
    QString avatarpath_;
    QString avatarSource_;
    bool loaded_ = false;
};
