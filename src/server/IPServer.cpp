/*
 * Holds the server addresses and the application settings in memory. applyServerLine fills the
 * addresses from a chosen line, and configureDefaultInfo fills the settings from a configuration
 * reply, then tells observers if the mobile-registration switch changed. The avatar base is also
 * written to UserDefaults, from where later calls start. A missing reply clears the addresses, so
 * a line has to be applied again afterwards.
 */
#include "server/IPServer.h"

#include "foundation/Collections.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "server/AppConfig.h"
#include "server/ClientConfig.h"
#include "server/LocalizedText.h"

#include <QDateTime>
#include <QFile>

namespace {

// Accepts text, a boolean or a number, where any number but zero is true. Absent values and other
// types give false.
bool flagValue(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (Collections::isAbsent(v)) return false;
    if (v.typeId() == QMetaType::QString) return Json::textFlag(v.toString());
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return Json::detail::isNumber(v) && v.toDouble() != 0.0;
}

qint64 integerValue(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (Collections::isAbsent(v)) return 0;
    // Text and numbers take separate paths because the reply may carry either; a value that yields
    // no integer counts as 0.
    if (v.typeId() == QMetaType::QString) return Json::leadingInteger(v.toString());
    return Json::integerOf<qint64>(v).value_or(0);
}

void storeOrRemove(const QVariantMap* map, const QString& key) {
    // A null map gives an invalid value, which counts as absent, so the map is dereferenced only
    // when there is one. Removing the key keeps a setting the server has dropped from living on.
    const QVariant v = map ? map->value(key) : QVariant();
    if (Collections::isAbsent(v)) UserDefaults::remove(key);
    else UserDefaults::setValue(key, Collections::stringValue(*map, key));
}

}  // namespace

QString IPServer::startingAvatarBase() {
    const QString stored = UserDefaults::stringValue(aliyunossKey());
    return stored.isEmpty() ? ClientConfig::current().avatarBaseUrl : stored;
}

void IPServer::applyServerLine(const std::optional<ServerConfigInfo>& line) {
    BASE_URL = line ? line->apiUrl : QString();
    BASE_URL_UPLOAD = line ? line->uploadUrl : QString();
    IM_SERVER_IP = line ? line->imAddr : QString();
    IM_SERVER_PORT = line ? line->imPort : QString();
    // Taken from the stored or configured value, not from the line, even when there is no line.
    ALIYUNOSS = startingAvatarBase();
}

int IPServer::observeUseMobileRegister(std::function<void(bool)> changed) {
    // The counter rises with each registration, so the id of a removed observer is not handed to a
    // new one.
    mobileRegisterObservers_.emplace(++nextObserver_, std::move(changed));
    return nextObserver_;
}

void IPServer::removeObserver(int id) { mobileRegisterObservers_.erase(id); }

void IPServer::configureDefaultInfo(const std::optional<QVariantMap>& reply) {
    // Remembered before the update so that observers hear of real changes only. A missing reply
    // leaves the switch alone and so notifies nobody.
    const bool mobileRegisterBefore = useMobileRegister;
    applyAppConfig(reply);
    if (useMobileRegister == mobileRegisterBefore) return;
    // A copy: an observer may end its own or another observation.
    const auto observers = mobileRegisterObservers_;
    // The live map is checked before each call, so an observer removed by an earlier one is
    // skipped. One added during the loop waits for the next change.
    for (const auto& [id, changed] : observers)
        if (mobileRegisterObservers_.count(id) && changed) changed(useMobileRegister);
}

void IPServer::applyAppConfig(const std::optional<QVariantMap>& reply) {
    storeOrRemove(reply ? &*reply : nullptr, QStringLiteral("iosAtt2"));
    storeOrRemove(reply ? &*reply : nullptr, QStringLiteral("iosAtt3"));
    if (reply) {
        const QVariantMap& m = *reply;
        auto text = [&m](const char* key) { return Collections::stringValue(m, QString::fromLatin1(key)); };
        payAddress = text("payAddress");
        inviteSwitch = flagValue(m, QStringLiteral("inviteSwitch"));
        payJump = flagValue(m, QStringLiteral("payJump"));
        // Without "aliyunoss" the avatar base stays as it was.
        if (!Collections::isAbsent(m.value(QStringLiteral("aliyunoss")))) ALIYUNOSS = text("aliyunoss");
        redText = text("redPackBlessing");
        ob = text("ob");
        useMobileRegister = integerValue(m, QStringLiteral("useMobileRegister")) != 0;
        explore = text("explore");
        discovery = text("discovery");
        h5config = text("h5config");
        versionStatus = text("versionStatus");
        iosTitle = text("iosTitle");
        iosUpdateContent = text("iosUpdateContent");
        iosAddress = text("iosAddress");
        // Saved for startingAvatarBase(). When the reply had no "aliyunoss", this writes back the
        // value already in use.
        UserDefaults::setValue(aliyunossKey(), ALIYUNOSS);
    } else {
        // Only the fields set in this branch are reset; others, such as explore and h5config, keep
        // their earlier values.
        BASE_URL_UPLOAD.clear();
        BASE_URL.clear();
        IM_SERVER_IP.clear();
        IM_SERVER_PORT = QStringLiteral("9903");
        inviteSwitch = false;
        payAddress.clear();
        ALIYUNOSS = startingAvatarBase();
    }
    // Runs with or without a reply, so the text is replaced by the default when it is empty or
    // contains a printed "(null)".
    if (redText.isEmpty() || redText.contains(u"(null)"))
        redText = LocalizedText::lookup(QStringLiteral("旗开得胜，盈利多多"));
    IMLOG(QStringLiteral("\n==================== 获取配置信息 ====================\n"
                         "BASE_URL = %1\nBASE_URL_UPLOAD = %2\nIM_SERVER_PORT = %3\nIM_SERVER_IP = %4\n"
                         "=====================================================")
              .arg(BASE_URL, BASE_URL_UPLOAD, IM_SERVER_PORT, IM_SERVER_IP));
}

QString IPServer::appVersion() {
    if (appVersion_.isEmpty())
        appVersion_ = QStringLiteral("v%1(%2)").arg(AppConfig::appVersion(), AppConfig::appBuildVersion());
    return appVersion_;
}

qint64 IPServer::realLongTimeStamp() { return QDateTime::currentMSecsSinceEpoch(); }

std::optional<QVariant> IPServer::readLocalFileWithName(const QString& name) {
    // Reads from the resources built into the program: "areas" opens ":/areas.json". A name that
    // cannot be opened gives nothing.
    QFile f(QStringLiteral(":/%1.json").arg(name));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return Json::parse(f.readAll());
}
