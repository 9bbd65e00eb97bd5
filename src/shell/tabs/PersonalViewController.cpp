#include "shell/tabs/PersonalViewController.h"

#include "engine/Account.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/Json.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "foundation/ViewHelpers.h"
#include "server/FileDownloadHelper.h"
#include "server/HeadHelper.h"
#include "server/ImageCache.h"
#include "server/SharedContext.h"
#include "shell/navigation/ViewControllerFactory.h"

#include <QPointer>

namespace {

// A row that opens route R (the wallet, or a route without arguments).
template <class R>
MeEntry entry(const char* titleKey, const char* icon) {
    static_assert(std::is_same_v<R, Routes::Wallet> || std::is_same_v<typename R::Args, Routes::NoArgs>);
    MeEntry e;
    e.titleKey = QString::fromUtf8(titleKey);
    e.icon = QString::fromLatin1(icon);
    e.screenClass = QString::fromLatin1(R::name);
    return e;
}

}  // namespace

PersonalViewController::Inputs PersonalViewController::fromAccount(const std::shared_ptr<Account>& account) {
    Inputs in;
    in.account = account;
    in.loadImage = &PersonalViewController::loadCachedImage;
    if (!account) return in;
    Account* a = account.get();  // the screen holds the account for as long as it lives
    in.loginRostoer = [a] { return a->loginRostoer(); };
    auto server = [a] { return a->sharedContext() ? a->sharedContext()->ipServer() : std::shared_ptr<IPServer>(); };
    in.ob = [server] {
        const auto s = server();
        return s ? s->ob : QString();
    };
    in.avatarBase = [server] {
        const auto s = server();
        return s ? s->ALIYUNOSS : QString();
    };
    return in;
}

void PersonalViewController::loadCachedImage(const QString& url, std::function<void(const QImage&)> done) {
    const QImage cached = ImageCache::shared().imageFromMemory(url);
    if (!cached.isNull()) {
        if (done) done(cached);
        return;
    }
    FileDownloadHelper::downloadImage(url, [url, done](const QImage& image) {
        if (!image.isNull()) ImageCache::shared().store(image, url);
        if (done) done(image);
    });
}

PersonalViewController::PersonalViewController(Inputs inputs, QObject* parent)
    : ShowNavBarViewController(QStringLiteral("PersonalView"), QStringLiteral("Shell"), parent),
      inputs_(std::move(inputs)) {
    setTitle(mlxTr(QStringLiteral("我的")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            &PersonalViewController::headerChanged);
}

void PersonalViewController::loadViewIfNeeded() {
    if (loaded_) return;
    loaded_ = true;
    // The wallet switch is read when the tab is first shown, by which time the app config has
    // usually arrived; it is not read again.
    isshow_ = Numbers::clampTo<int>(Json::leadingInteger(inputs_.ob ? inputs_.ob() : QString()));
    emit isshowChanged();

    QList<MeEntry> list;
    if (isshow_ == 1) list << entry<Routes::Wallet>(MLX_KEY("我的钱包"), "my_wallet");
    list << entry<Routes::PhotoAlbum>(MLX_KEY("相册"), "my_photo") << entry<Routes::Emoji>(MLX_KEY("表情"), "my_bq")
         << entry<Routes::Setting>(MLX_KEY("设置"), "my_set");
    for (int r = 1; r <= list.size(); ++r) {
        MeEntry& e = list[r - 1];
        e.height = rowHeight(r);
        e.separator = (r == 1 || r == 3) ? MeEntry::Band : r == 2 ? MeEntry::Line : MeEntry::NoSeparator;
    }
    entries_.setEntries(list);

    // Posted on the engine's thread; the reload runs on this screen's.
    NotificationCenter::defaultCenter().addObserver(
        NotificationCenter::K_MsgType_UPDATE_AVATAR, this, [this](const QVariant& object, const QVariantMap&) {
            QMetaObject::invokeMethod(this, [this, object] { reloadAvatar(object); });
        });

    sex_ = me().isMan();
    reloadData();
}

RosterElementEntity PersonalViewController::me() const {
    return inputs_.loginRostoer ? inputs_.loginRostoer() : RosterElementEntity();
}

QString PersonalViewController::userIdText() const {
    return QStringLiteral("%1:%2").arg(mlxTr(QStringLiteral("用户ID")), chatId_);
}

QString PersonalViewController::sexIcon() const {
    return sex_ ? QStringLiteral("myqrcode_boy") : QStringLiteral("myqrcode_girl");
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

void PersonalViewController::viewWillAppear() {
    loadViewIfNeeded();
    if (NavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    sex_ = me().isMan();
    reloadData();
}

void PersonalViewController::viewWillDisappear() {
    if (NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void PersonalViewController::reloadData() {
    ++reloads_;
    const RosterElementEntity user = me();
    const QString base = inputs_.avatarBase ? inputs_.avatarBase() : QString();
    avatarpath_ = HeadHelper::userAvatarURL(base, user.user_uid,
                                            user.avatarVersion > 0 ? QString::number(user.avatarVersion) : QString());
    username_ = user.nickname;
    chatId_ = user.chatid;
    certified_ = UserDefaults::stringValue(QStringLiteral("isCert")) == QLatin1String("1");
    emit headerChanged();

    // The placeholder shows until the picture of this address is there.
    if (avatarSourceUrl_ != avatarpath_) setAvatarImage(QImage());
    if (!inputs_.loadImage) return;
    const QString url = avatarpath_;
    QPointer<PersonalViewController> self(this);
    inputs_.loadImage(url, [self, url](const QImage& image) {
        if (!self || image.isNull() || self->avatarpath_ != url) return;
        self->avatarSourceUrl_ = url;
        self->setAvatarImage(image);
    });
}

void PersonalViewController::setAvatarImage(const QImage& image) {
    const QString source = Image::pngDataUrl(image);
    if (image.isNull()) avatarSourceUrl_.clear();
    if (source == avatarSource_) return;
    avatarSource_ = source;
    emit avatarSourceChanged();
}

void PersonalViewController::reloadAvatar(const QVariant& userId) {
    if (userId.toString() == me().user_uid) reloadData();
}

void PersonalViewController::didSelectRow(int row) {
    NavigationController* nav = navigationController();
    if (row == 0) {
        ViewControllerFactory::goUserViewController(nav, inputs_.account);
        return;
    }
    if (row < 1 || row > entries_.count()) return;
    const MeEntry& e = entries_.entries().at(row - 1);
    if (e.screenClass == QLatin1String(Routes::Wallet::name))
        ViewControllerFactory::open<Routes::Wallet>(nav, {avatarpath_, username_, chatId_}, inputs_.account);
    else
        ViewControllerFactory::open(nav, e.screenClass, inputs_.account);
}

void PersonalViewController::fingerTappedUserAvatar() {
    if (inputs_.showAvatar) {
        inputs_.showAvatar();
    } else if (inputs_.account) {
        showLocalUserAvatarBigImage(*inputs_.account);
    }
}
