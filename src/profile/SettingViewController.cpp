/*
 * Shows the settings rows from a fixed table, opens the screen behind a tapped row and handles
 * cache, sign-out and account deletion itself. Cache work runs on the thread pool with a copy of
 * the folder path, and its result returns to the main thread before it touches the screen.
 * Sign-out and deletion are two-step: one call opens a sheet or dialog through a flag the view
 * watches, another closes it and acts. A successful deletion ends in the same logout as the
 * sign-out sheet.
 */
#include "profile/SettingViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "profile/CacheFolder.h"
#include "server/videocache/VideoCacheProxy.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ProfileRoutes.h"
#include "ui/Alerts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace profile {
namespace {

// One line of the list. The texts are keys, not translations, so the constant list stays valid
// when the language changes. A row's position in kRows is the number didSelectRow receives, so
// moving a row means changing the switch there too.
struct Row {
    const char* key;
    const char* suffixKey;
    int height;
    bool band;
};
// The display name that follows "关于" is itself a text of the tables.
const Row kRows[] = {
    {MLX_KEY("账户与安全"), "", 60, true},
    {MLX_KEY("最新消息通知"), "", 50, false},
    {MLX_KEY("隐私"), "", 50, false},
    {MLX_KEY("关于"), "IMClient", 50, false},
    {MLX_KEY("清除缓存"), "", 50, false},
    {MLX_KEY("字体大小"), "", 50, false},
    {MLX_KEY("切换语言"), "", 60, true},
};
// The position of "清除缓存" in kRows, counted from 0; it both marks the row that shows the size and
// picks the one that opens the clearing alert.
constexpr int kCacheRow = 4;

// Runs `work` on the thread pool, then `done` with its result on the main thread while the screen
// lives.
template <class Work, class Done>
void inBackground(QObject* screen, Work work, Done done) {
    QPointer<QObject> self(screen);  // read on the main thread only
    // The work runs on a pool thread and must not use the screen, which may be destroyed
    // meanwhile; what it needs has to be copied into it.
    QThreadPool::globalInstance()->start([self, work, done]() {
        auto result = work();
        // Posted to the application object rather than the screen, because that object can receive
        // the call even when the screen is gone. The queued call runs on the main thread, where
        // self can be tested without the screen vanishing between test and use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, done, result]() {
                if (self) done(result);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

SettingViewController::SettingViewController(std::shared_ptr<SettingsService> service, QString cachesFolder,
                                             QObject* parent)
    : BaseViewController(QStringLiteral("SettingView"), QStringLiteral("Profile"), parent),
      service_(std::move(service)),
      cachesFolder_(cachesFolder.isEmpty() ? CacheFolder::appCaches() : std::move(cachesFolder)) {
    setTitle(mlxTr(QStringLiteral("设置")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("设置"))); });
}

QVariantList SettingViewController::rows() const {
    QVariantList out;
    int index = 0;
    for (const Row& r : kRows) {
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromUtf8(r.key)},
                               {QStringLiteral("suffixKey"), QString::fromUtf8(r.suffixKey)},
                               {QStringLiteral("height"), r.height},
                               {QStringLiteral("band"), r.band},
                               {QStringLiteral("cache"), index == kCacheRow}});
        ++index;
    }
    return out;
}

void SettingViewController::viewDidLoad() { getCacheSize(); }

void SettingViewController::didSelectRow(int row) {
    NavigationController* nav = navigationController();
    switch (row) {
    case 0: ViewControllerFactory::open<Routes::AccountSafety>(nav, {}); return;
    case 1: ViewControllerFactory::open<Routes::NewmsgNotice>(nav, {}); return;
    case 2: ViewControllerFactory::open<Routes::Privacy>(nav, {}); return;
    case 3: ViewControllerFactory::open<Routes::Aboutmlx>(nav, {}); return;
    case kCacheRow: clearDialog(); return;
    case 5: ViewControllerFactory::open<Routes::SetFontSize>(nav, {}); return;
    case 6: ViewControllerFactory::open<Routes::ChooseLanguage>(nav, {}); return;
    default: return;
    }
}

void SettingViewController::getCacheSize() {
    // A local copy, since capturing the member would make the pool thread read through the screen.
    const QString folder = cachesFolder_;
    inBackground(
        this, [folder] { return CacheFolder::size(folder); },
        [this](qint64 bytes) {
            setCacheSize(CacheFolder::sizeText(bytes));
            emit cacheWorkDone();
        });
}

void SettingViewController::clearDialog() {
    auto* alert = new UIAlertController(mlxTr(QStringLiteral("清除缓存")), QStringLiteral(" "));
    // Without a handler this button changes nothing; only the other one starts the clearing.
    alert->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Default);
    QPointer<SettingViewController> self(this);
    alert->addAction(mlxTr(QStringLiteral("确定")), UIAlertController::Default, [self] {
        if (self) self->cleanCache();
    });
    alert->present(context().window());
}

void SettingViewController::cleanCache() {
    const QString folder = cachesFolder_;
    inBackground(
        this,
        [folder] {
            // The video cache first, so that it forgets what it kept before its files go.
            if (VideoCacheProxy* videos = VideoCacheProxy::shared()) videos->deleteAllCaches();
            return CacheFolder::clean(folder);
        },
        [this](const CacheFolder::Cleaned&) {
            // The label is set directly, without measuring the folder again.
            setCacheSize(QStringLiteral("0k"));
            emit cacheWorkDone();
        });
}

void SettingViewController::gooutLogin() { setSheetOpen(true); }

void SettingViewController::confirmLogout() {
    setSheetOpen(false);
    // The sheet is closed first, so its state is settled before logout starts.
    if (service_) service_->logout();
}

void SettingViewController::cancelSheet() { setSheetOpen(false); }

void SettingViewController::popDlgClick() { setDeletionOpen(true); }

void SettingViewController::donelClick() {
    setDeletionOpen(false);
    // destroying_ keeps a second tap from sending another deletion while the first is unanswered.
    if (!service_ || destroying_) return;
    destroying_ = true;
    service_->destroyAccount(whileAlive([this](bool ok, const QVariant&) {
        // Reset on failure as well, so that the user can try again; the account is signed out only
        // when the server confirmed the deletion.
        destroying_ = false;
        if (ok) service_->logout();
    }));
}

void SettingViewController::closeDialog() { setDeletionOpen(false); }

void SettingViewController::setCacheSize(const QString& text) {
    // An unchanged text sends no cacheSizeChanged, so whoever waits for the end of a measurement
    // has to use cacheWorkDone.
    if (text == cacheSize_) return;
    cacheSize_ = text;
    emit cacheSizeChanged();
}

void SettingViewController::setSheetOpen(bool open) {
    if (open == sheetOpen_) return;
    sheetOpen_ = open;
    emit sheetOpenChanged();
}

void SettingViewController::setDeletionOpen(bool open) {
    if (open == deletionOpen_) return;
    deletionOpen_ = open;
    emit deletionOpenChanged();
}

}  // namespace profile
