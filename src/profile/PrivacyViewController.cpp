/*
 * Runs two screens of switches over SettingsService, with flags kept inverted: 0 means on, 1 means
 * off. Loading fills the flags, from UserDefaults on the privacy screen and from a server query on
 * the add-me-ways screen. A tap derives the wanted value from the current flag, marks the switch
 * busy and sends the value; the reply clears the mark and flips the flag only on success. The
 * replies are wrapped in whileAlive because they write members of the screen.
 */
#include "profile/PrivacyViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "ui/Toast.h"

#include <QPointer>

namespace profile {
namespace {
const QString kVerificationKey = QStringLiteral("friendVerification");

// A flag of the server's reply: 0 (allowed) for a value whose number is 1, else 1.
int flagOf(const QVariantMap& ways, const char* key) {
    bool number = false;
    // Going through text lets the number 1 and the strings "1", " 1 " and "1.0" read alike as
    // allowed; a missing key gives an empty text, which is no number, so that way counts as not
    // allowed.
    const double v = ways.value(QLatin1String(key)).toString().trimmed().toDouble(&number);
    return number && v == 1 ? 0 : 1;
}
}  // namespace

PrivacyViewController::PrivacyViewController(std::shared_ptr<SettingsService> service, QObject* parent)
    : BaseViewController(QStringLiteral("PrivacyView"), QStringLiteral("Profile"), parent),
      service_(std::move(service)) {
    setTitle(mlxTr(QStringLiteral("隐私")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("隐私"))); });
}

void PrivacyViewController::viewDidLoad() {
    isoffFlag_ = UserDefaults::stringValue(kVerificationKey).trimmed() == QLatin1String("1") ? 0 : 1;
    mobile_ = UserDefaults::stringValue(QStringLiteral("mobile"));
    qqNumber_ = UserDefaults::stringValue(QStringLiteral("qqNumber"));
    chatid_ = service_ ? service_->me().chatid : QString();
    emit verificationOnChanged();
    emit valuesChanged();
}

void PrivacyViewController::switchClick() {
    if (!service_ || inFlight_) return;
    inFlight_ = true;
    // The flag is inverted, so "1" for a switch that is off (flag 1) asks for on; once accepted,
    // the same value sets the flag to 0.
    const QString value = isoffFlag_ == 1 ? QStringLiteral("1") : QStringLiteral("0");
    service_->updateFriendVerification(value, whileAlive([this, value](bool ok, const QVariant&) {
        // Cleared before ok is checked, so that a refused change leaves the switch usable in its
        // old position.
        inFlight_ = false;
        if (!ok) return;
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("设置成功")));
        UserDefaults::setValue(kVerificationKey, value);
        isoffFlag_ = value == QLatin1String("1") ? 0 : 1;
        emit verificationOnChanged();
    }));
}

void PrivacyViewController::didSelectRow(int row) {
    if (row == 1)
        ViewControllerFactory::open<Routes::AddmeWay>(navigationController(), {});
    else if (row == 5)
        ViewControllerFactory::open<Routes::Blacklist>(navigationController(), {});
}

AddmeWayViewController::AddmeWayViewController(std::shared_ptr<SettingsService> service, QObject* parent)
    : BaseViewController(QStringLiteral("AddmeWayView"), QStringLiteral("Profile"), parent),
      service_(std::move(service)) {
    setTitle(mlxTr(QStringLiteral("添加我的方式")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("添加我的方式"))); });
}

void AddmeWayViewController::viewDidLoad() {
    if (!service_) return;
    service_->getAddMethods(whileAlive([this](bool ok, const QVariant& data) {
        // After a failed query the initial flags stay: phone shown as on, QR code as off.
        if (!ok) return;
        const QVariantMap ways = data.toMap();
        // A change made while the query was on its way stays as the server accepted it.
        if (!phoneBusy_) phoneFlag_ = flagOf(ways, "mobileType");
        idFlag_ = flagOf(ways, "uidType");
        ttFlag_ = flagOf(ways, "chatidType");
        if (!erBusy_) erFlag_ = flagOf(ways, "qrCodeType");
        emit waysChanged();
    }));
}

// Both switches share this code but pass their own flag and busy mark, so a request of one does
// not block the other.
void AddmeWayViewController::toggle(const QString& key, int& flag, bool& busy) {
    if (!service_ || busy) return;
    busy = true;
    const QString value = flag == 1 ? QStringLiteral("1") : QStringLiteral("0");
    // The members outlive the request only while the screen does.
    int* flagPtr = &flag;
    bool* busyPtr = &busy;
    service_->saveAddMethod(key, value, whileAlive([this, value, flagPtr, busyPtr](bool ok, const QVariant&) {
        *busyPtr = false;
        if (!ok) return;
        *flagPtr = value == QLatin1String("1") ? 0 : 1;
        emit waysChanged();
    }));
}

}  // namespace profile
