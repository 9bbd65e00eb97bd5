/*
 * Fills a header from the signed-in user above a fixed list of four entries. The constructor
 * builds the title and the entries; viewDidLoad then fills the header through refreshDatas, which
 * runs again when the profile service reports an avatar change. The header values are copies that
 * stay as they are until the next refresh, and the wallet receives these same copies when its row
 * is tapped.
 */
#include "shell/tabs/MineViewController.h"

#include "foundation/BasicTool.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "shell/routes/WalletRoutes.h"
#include "shell/services/ProfileService.h"
#include "ui/AvatarImageProvider.h"

namespace {

// A row that opens route R (the wallet, or a route without arguments); no route: a row that
// opens nothing.
template <class R = void>
MeEntry entry(const char* titleKey, const char* icon, int height, MeEntry::Separator separator) {
    MeEntry e;
    // void has no name member, so this branch has to drop out at compile time. screenClass then
    // stays empty, which didSelectRow takes as a row that opens nothing.
    if constexpr (!std::is_void_v<R>) {
        static_assert(std::is_same_v<R, Routes::Wallet> || std::is_same_v<typename R::Args, Routes::NoArgs>);
        e.screenClass = QString::fromLatin1(R::name);
    }
    e.titleKey = QString::fromUtf8(titleKey);
    e.icon = QString::fromLatin1(icon);
    e.height = height;
    e.separator = separator;
    return e;
}

}  // namespace

MineViewController::MineViewController(QObject* parent)
    : BaseViewController(QStringLiteral("MineView"), QStringLiteral("Shell"), parent) {
    setTitle(mlxTr(QStringLiteral("我的")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        setTitle(mlxTr(QStringLiteral("我的")));
        // userIdText is translated each time it is read, so the view has to read it again after a
        // language change.
        emit headerChanged();
    });
    entries_.setEntries({
        entry<Routes::Wallet>(MLX_KEY("钱包"), "mine_wallet", 70, MeEntry::Band),
        entry(MLX_KEY("相册"), "mine_album", 60, MeEntry::Line),
        entry<Routes::Emoji>(MLX_KEY("表情"), "mine_bq", 70, MeEntry::Band),
        entry<Routes::Setting>(MLX_KEY("设置"), "mine_set", 60, MeEntry::NoSeparator),
    });
}

void MineViewController::viewDidLoad() {
    refreshDatas();
    if (const auto& profile = context().service<ProfileService>())
        disposableSet().add(profile->observeAvatarChanges(whileAlive([this] { refreshDatas(); })));
}

void MineViewController::refreshDatas() {
    const auto& profile = context().service<ProfileService>();
    // Without the service the header keeps its previous values and no signal goes out.
    if (!profile) return;
    const RosterElementEntity user = profile->me();
    username_ = user.nickname;
    chatId_ = user.chatid;
    // The page shows the avatar file's picture without a version.
    const bool hasAvatar = !BasicTool::isStringEmpty(user.userAvatarFileName);
    avatarpath_ = hasAvatar ? profile->avatarAddress(0) : QString();
    avatarSource_ = hasAvatar ? ui::AvatarImages::url(ui::AvatarImages::kUser, user.user_uid, 0, user.nickname) : QString();
    // Sent once, after the last field is set, so a reader woken by it does not see old and new
    // values mixed.
    emit headerChanged();
}

QString MineViewController::userIdText() const {
    return QStringLiteral("%1:%2").arg(mlxTr(QStringLiteral("用户ID")), chatId_);
}

int MineViewController::rowHeight(int row) const {
    // Rows count from 0 with no header row: row 0 gives 70, row 1 gives 60, and -1 or 4 gives 0.
    if (row < 0 || row >= entries_.count()) return 0;
    return entries_.entries().at(row).height;
}

void MineViewController::didSelectRow(int row) {
    if (row < 0 || row >= entries_.count()) return;
    const MeEntry& e = entries_.entries().at(row);
    if (e.screenClass.isEmpty()) return;
    // Of these entries only the wallet takes arguments, so it is opened by its type; the name
    // alone is enough for the others.
    if (e.screenClass == QLatin1String(Routes::Wallet::name))
        ViewControllerFactory::open<Routes::Wallet>(navigationController(), {avatarpath_, username_, chatId_});
    else
        ViewControllerFactory::open(navigationController(), e.screenClass);
}

void MineViewController::fingerTappedUserAvatar() {
    if (const auto& profile = context().service<ProfileService>()) profile->showAvatarFullScreen(context().window());
}

void MineViewController::qrcodeClick() {
    ViewControllerFactory::open<Routes::QRCode>(navigationController(), {QStringLiteral("user")});
}
