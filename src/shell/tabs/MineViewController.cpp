#include "shell/tabs/MineViewController.h"

#include "engine/Account.h"
#include "foundation/BasicTool.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/ViewHelpers.h"
#include "server/IPServer.h"
#include "server/SharedContext.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "storage/DocumentImageCache.h"

#include <QPointer>

namespace {

// A row that opens route R (the wallet, or a route without arguments); no route: a row that
// opens nothing.
template <class R = void>
MeEntry entry(const char* titleKey, const char* icon, int height, MeEntry::Separator separator) {
    MeEntry e;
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

// Hands the downloaded avatar to the page while the page lives.
class MineViewController::AvatarView : public DocumentImageView {
public:
    explicit AvatarView(MineViewController* page) : page_(page) {}
    void setImage(const QImage& image) override {
        if (page_) page_->setAvatarImage(image);
    }

private:
    QPointer<MineViewController> page_;
};

MineViewController::Inputs MineViewController::fromAccount(const std::shared_ptr<Account>& account) {
    Inputs in;
    in.account = account;
    in.myFileManager = std::make_shared<DocumentImageManager>();
    if (!account) return in;
    Account* a = account.get();  // the page holds the account for as long as it lives
    in.loginRostoer = [a] { return a->loginRostoer(); };
    in.avatarBase = [a] {
        const auto server = a->sharedContext() ? a->sharedContext()->ipServer() : std::shared_ptr<IPServer>();
        return server ? server->ALIYUNOSS : QString();
    };
    return in;
}

QString MineViewController::avatarFolder() { return QStringLiteral("MineAvatar"); }

MineViewController::MineViewController(Inputs inputs, QObject* parent)
    : BaseViewController(QStringLiteral("MineView"), QStringLiteral("Shell"), parent), inputs_(std::move(inputs)) {
    avatarView_ = std::make_shared<AvatarView>(this);
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        setTitle(mlxTr(QStringLiteral("我的")));
        emit headerChanged();
    });
    initGUI();
    refreshDatas();
}

MineViewController::~MineViewController() = default;

void MineViewController::initGUI() {
    setTitle(mlxTr(QStringLiteral("我的")));
    entries_.setEntries({
        entry<Routes::Wallet>(MLX_KEY("钱包"), "mine_wallet", 70, MeEntry::Band),
        entry(MLX_KEY("相册"), "mine_album", 60, MeEntry::Line),
        entry<Routes::Emoji>(MLX_KEY("表情"), "mine_bq", 70, MeEntry::Band),
        entry<Routes::Setting>(MLX_KEY("设置"), "mine_set", 60, MeEntry::NoSeparator),
    });
    usernameText_ = QStringLiteral("username");
    userIdValue_ = QStringLiteral("1121");
    emit headerChanged();
}

void MineViewController::refreshDatas() {
    const RosterElementEntity user = inputs_.loginRostoer ? inputs_.loginRostoer() : RosterElementEntity();
    username_ = user.nickname;
    chatId_ = user.chatid;
    usernameText_ = username_;
    userIdValue_ = chatId_;
    if (!BasicTool::isStringEmpty(user.userAvatarFileName)) {
        const QString base = inputs_.avatarBase ? inputs_.avatarBase() : QString();
        avatarpath_ = QStringLiteral("%1%2/%3/%4%5").arg(base, QStringLiteral("user"), user.user_uid, user.user_uid,
                                                        QStringLiteral(".png"));
        setAvatarImage(QImage());
        if (inputs_.myFileManager)
            inputs_.myFileManager->addImgFromDocument(avatarView_, avatarFolder(), avatarpath_, false);
    }
    emit headerChanged();
}

QString MineViewController::userIdText() const {
    return QStringLiteral("%1:%2").arg(mlxTr(QStringLiteral("用户ID")), userIdValue_);
}

void MineViewController::setAvatarImage(const QImage& image) {
    const QString source = Image::pngDataUrl(image);
    if (source == avatarSource_) return;
    avatarSource_ = source;
    emit avatarSourceChanged();
}

int MineViewController::rowHeight(int row) const {
    if (row < 0 || row >= entries_.count()) return 0;
    return entries_.entries().at(row).height;
}

void MineViewController::didSelectRow(int row) {
    if (row < 0 || row >= entries_.count()) return;
    const MeEntry& e = entries_.entries().at(row);
    if (e.screenClass.isEmpty()) return;
    if (e.screenClass == QLatin1String(Routes::Wallet::name))
        ViewControllerFactory::open<Routes::Wallet>(navigationController(), {avatarpath_, username_, chatId_},
                                                    inputs_.account);
    else
        ViewControllerFactory::open(navigationController(), e.screenClass, inputs_.account);
}

void MineViewController::fingerTappedUserAvatar() {
    if (inputs_.showAvatar) {
        inputs_.showAvatar();
    } else if (inputs_.account) {
        showLocalUserAvatarBigImage(*inputs_.account);
    }
}

void MineViewController::qrcodeClick() {
    ViewControllerFactory::open<Routes::QRCode>(navigationController(), {QStringLiteral("user")}, inputs_.account);
}
