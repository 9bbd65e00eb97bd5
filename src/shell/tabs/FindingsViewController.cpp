#include "shell/tabs/FindingsViewController.h"

#include "engine/Account.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "server/SharedContext.h"
#include "shell/tabs/DataWebViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace {
const QString kWebRowIcon = QStringLiteral("groupIcon");
}  // namespace

FindingsViewController::Inputs FindingsViewController::fromAccount(const std::shared_ptr<Account>& account) {
    Inputs in;
    if (!account) return in;
    in.account = account;
    SharedContext* context = account->sharedContext();
    std::shared_ptr<IPServer> ip = context ? context->ipServer() : nullptr;
    in.h5config = [ip] { return ip ? ip->h5config : QString(); };
    std::weak_ptr<Account> weak = account;
    in.currentUserId = [weak] {
        const auto a = weak.lock();
        return a ? a->currentLoginUserId() : QString();
    };
    in.rest = context ? context->httpHelper() : nullptr;
    return in;
}

FindingsViewController::FindingsViewController(Inputs inputs, QObject* parent)
    : ShowNavBarViewController(QStringLiteral("FindingsView"), QStringLiteral("Shell"), parent),
      inputs_(std::move(inputs)) {}

FindingsViewController::~FindingsViewController() = default;

QList<FindingsViewController::H5Entry> FindingsViewController::parseH5Config(const QString& text) {
    QList<H5Entry> entries;
    if (text.trimmed().isEmpty()) return entries;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        IMLOG(QStringLiteral("h5config is not a JSON array; only the fixed rows are shown"));
        return entries;
    }
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        const QJsonValue title = element.toObject().value(QStringLiteral("title"));
        const QJsonValue url = element.toObject().value(QStringLiteral("url"));
        const QUrl address(url.toString(), QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        // Pages load at once, without a tap: only web addresses.
        if (!element.isObject() || !title.isString() || !url.isString() || !address.isValid() ||
            address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            IMLOG(QStringLiteral("h5config entry %1 skipped: it needs a \"title\" text and an http(s) \"url\"").arg(i));
            continue;
        }
        entries.append(H5Entry{title.toString(), url.toString()});
    }
    return entries;
}

void FindingsViewController::viewWillAppear() {
    if (webviewArray_.empty()) initGUI();
}

std::unique_ptr<WebPage> FindingsViewController::createWebviewWithUrl(const QString& url) {
    std::unique_ptr<WebPage> page = WebPage::create();
    // Without the web engine a load opens the system browser: that waits for the row's tap.
    if (!page->isExternal()) page->load(QUrl(url));
    return page;
}

void FindingsViewController::initGUI() {
    dataList_ = {mlxTr(QStringLiteral("朋友圈")), mlxTr(QStringLiteral("扫一扫"))};
    iconList_ = {QStringLiteral("find_friend"), QStringLiteral("find_sys")};
    webviewArray_.clear();
    webUrls_.clear();
    webView_ = nullptr;
    for (const H5Entry& entry : parseH5Config(inputs_.h5config ? inputs_.h5config() : QString())) {
        dataList_.append(entry.title);
        iconList_.append(kWebRowIcon);
        webviewArray_.push_back(createWebviewWithUrl(entry.url));
        webUrls_.append(entry.url);
    }
    isShow_ = false;
    capsule_ = CapsuleHidden;
    capsuleAnimated_ = false;
    emit contentChanged();
    emit capsuleChanged();
}

WebPage* FindingsViewController::webPageAt(int k) const {
    return k >= 0 && k < webPageCount() ? webviewArray_[size_t(k)].get() : nullptr;
}

void FindingsViewController::selectRow(int section) {
    NavigationController* nav = navigationController();
    if (!nav) return;
    if (section == 0) {
        ViewControllerFactory::open<Routes::CircleFriends>(nav, {}, inputs_.account.lock());
        return;
    }
    if (section == 1) {
        ViewControllerFactory::open<Routes::ScanQRCode>(nav, {}, inputs_.account.lock());
        return;
    }
    WebPage* page = webPageAt(section - 2);
    if (!page) return;
    if (page->isExternal()) {
        page->load(QUrl(webUrls_.value(section - 2)));
        return;
    }
    setCapsuleTitle(dataList_.value(section));
    webView_ = page;
    setCapsule(CapsuleHidden);
    openWebView();
}

void FindingsViewController::openWebView() {
    DataWebViewController::open(navigationController(), webView_.data(), packupCallback(), inputs_.timers);
}

std::function<void()> FindingsViewController::packupCallback() {
    QPointer<FindingsViewController> self(this);
    return [self] {
        if (self) self->setCapsule(CapsulePeeking);
    };
}

void FindingsViewController::recoverBtnCilck() {
    if (!isShow_) {
        isShow_ = true;
        setCapsule(CapsuleExpanded, true);
        return;
    }
    isShow_ = false;
    setCapsule(CapsuleHidden);
    if (webView_) openWebView();
}

void FindingsViewController::closeBtnCilck() {
    isShow_ = false;
    setCapsule(CapsuleHidden);
}

void FindingsViewController::setCapsule(CapsuleState state, bool animated) {
    if (state != CapsuleExpanded) isShow_ = false;
    capsule_ = state;
    capsuleAnimated_ = animated;
    emit capsuleChanged();
}

int FindingsViewController::capsuleInset() const {
    switch (capsule_) {
    case CapsuleHidden: return 0;
    case CapsulePeeking: return 45;
    case CapsuleExpanded: return 160;
    }
    return 0;
}

void FindingsViewController::setCapsuleTitle(const QString& title) {
    if (title == capsuleTitle_) return;
    capsuleTitle_ = title;
    emit capsuleTitleChanged();
}

void FindingsViewController::changeBackground(const QString& address, std::function<void(bool)> done) {
    if (!inputs_.rest) {
        IMLOG(QStringLiteral("changeBackground: no REST client"));
        if (done) done(false);
        return;
    }
    const QVariantMap params{
        {QStringLiteral("userUid"), inputs_.currentUserId ? inputs_.currentUserId() : QString()},
        {QStringLiteral("backgroundAddress"), address},
    };
    inputs_.rest->apiChangeBgToServer(params, [done](const RestOutcome& outcome) {
        bool stored = false;
        if (outcome.ok()) {
            const QVariant value = outcome.object.toMap().value(QStringLiteral("backgroundAddress"));
            // A reply without the address keeps the one stored before.
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
                UserDefaults::setValue(QStringLiteral("backgroundPath"), value.toString());
                stored = true;
            } else {
                IMLOG(QStringLiteral("changeBackground: the reply carries no \"backgroundAddress\""));
            }
        }
        if (done) done(stored);
    });
}
