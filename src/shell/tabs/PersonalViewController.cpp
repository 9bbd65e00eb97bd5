/*
 * Shows the signed-in user in a header row and, below it, entries that depend on the wallet
 * switch. viewDidLoad reads the switch, builds the entries and subscribes to avatar changes, but
 * leaves the header to reloadData, which viewWillAppear and the subscription call. Table rows
 * count from 1 for the entries because row 0 is the header, so row numbers and positions in
 * entries_ differ by one throughout.
 */
#include "shell/tabs/PersonalViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "shell/routes/WalletRoutes.h"
#include "shell/services/ProfileService.h"
#include "shell/services/WalletService.h"
#include "ui/AvatarImageProvider.h"

namespace {

// A row that opens route R (the wallet, or a route without arguments).
template <class R>
MeEntry entry(const char* titleKey, const char* icon) {
    // didSelectRow passes arguments to the wallet alone and opens other screens by name, so a
    // route that needs arguments must not compile here.
    static_assert(std::is_same_v<R, Routes::Wallet> || std::is_same_v<typename R::Args, Routes::NoArgs>);
    MeEntry e;
    e.titleKey = QString::fromUtf8(titleKey);
    e.icon = QString::fromLatin1(icon);
    e.screenClass = QString::fromLatin1(R::name);
    return e;
}

}  // namespace

PersonalViewController::PersonalViewController(QObject* parent)
    : ShowNavBarViewController(QStringLiteral("PersonalView"), QStringLiteral("Shell"), parent) {
    setTitle(mlxTr(QStringLiteral("我的")));
    navigationItem()->setBarHidden(true);
    // The label in userIdText is translated on reading; this signal makes the view fetch it again
    // in the new language.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            &PersonalViewController::headerChanged);
}

void PersonalViewController::viewDidLoad() {
    loaded_ = true;
    const auto wallet = context().service<WalletService>();
    const auto profile = context().service<ProfileService>();
    // Set before the loop below, since rowHeight(3) depends on it. Without the service the value
    // is 0 and the wallet row is left out.
    isshow_ = wallet ? wallet->walletSwitch() : 0;

    QList<MeEntry> list;
    if (isshow_ == 1) list << entry<Routes::Wallet>(MLX_KEY("我的钱包"), "my_wallet");
    list << entry<Routes::PhotoAlbum>(MLX_KEY("相册"), "my_photo") << entry<Routes::Emoji>(MLX_KEY("表情"), "my_bq")
         << entry<Routes::Setting>(MLX_KEY("设置"), "my_set");
    // r is the table row, not the list position. With the wallet the heights are 60, 50, 60, 50;
    // without it the three entries get 60, 50, 50, and settings moves up to row 3 and takes its
    // Band separator.
    for (int r = 1; r <= list.size(); ++r) {
        MeEntry& e = list[r - 1];
        e.height = rowHeight(r);
        e.separator = (r == 1 || r == 3) ? MeEntry::Band : r == 2 ? MeEntry::Line : MeEntry::NoSeparator;
    }
    entries_.setEntries(list);

    if (profile) disposableSet().add(profile->observeAvatarChanges(whileAlive([this] { reloadData(); })));
}

void PersonalViewController::viewWillAppear() { reloadData(); }

QString PersonalViewController::userIdText() const {
    return QStringLiteral("%1:%2").arg(mlxTr(QStringLiteral("用户ID")), me_.chatid);
}

int PersonalViewController::rowHeight(int row) const {
    switch (row) {
    case 0: return kHeaderRowHeight;
    case 1: return 60;
    case 2: return 50;
    case 3: return isshow_ != 0 ? 60 : 50;
    default: return 50;
    }
}

void PersonalViewController::reloadData() {
    const auto& profile = context().service<ProfileService>();
    if (!profile) return;
    // Read first, because the sex, avatar version and nickname used below come from this copy.
    me_ = profile->me();
    sex_ = me_.isMan();
    certified_ = profile->isCertified();
    avatarpath_ = profile->avatarAddress(me_.avatarVersion);
    avatarSource_ = ui::AvatarImages::url(ui::AvatarImages::kUser, me_.user_uid, me_.avatarVersion, me_.nickname);
    emit headerChanged();
}

void PersonalViewController::didSelectRow(int row) {
    NavigationController* nav = navigationController();
    if (row == 0) {
        ViewControllerFactory::goUserViewController(nav);
        return;
    }
    // The upper bound is inclusive because of the header row: with 4 entries, row 4 opens the
    // entry at position 3 and row 5 does nothing.
    if (row < 1 || row > entries_.count()) return;
    const MeEntry& e = entries_.entries().at(row - 1);
    if (e.screenClass == QLatin1String(Routes::Wallet::name))
        ViewControllerFactory::open<Routes::Wallet>(nav, {avatarpath_, me_.nickname, me_.chatid});
    else
        ViewControllerFactory::open(nav, e.screenClass);
}

void PersonalViewController::fingerTappedUserAvatar() {
    if (const auto& profile = context().service<ProfileService>()) profile->showAvatarFullScreen(context().window());
}
