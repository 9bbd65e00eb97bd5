/*
 * Runs two switch screens that share a convention: flag 0 is on, 1 is off. The notice screen reads
 * its stored flag in viewDidLoad() and brings the tone setting in line with it; each click then
 * writes both through storeTones(). The do-not-disturb screen keeps its flag in memory only.
 */
#include "profile/NewmsgNoticeViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "storage/UserDefaultsToolKits.h"

namespace profile {
namespace {
const QString kFlagKey = QStringLiteral("isoffFlag1");

// The switch's state and the tone setting, stored together.
void storeTones(bool on) {
    UserDefaultsToolKits::setAPPMsgToneOpen(on);
    UserDefaults::setValue(kFlagKey, on ? QStringLiteral("0") : QStringLiteral("1"));
}
}  // namespace

NewmsgNoticeViewController::NewmsgNoticeViewController(QObject* parent)
    : BaseViewController(QStringLiteral("NewmsgNoticeView"), QStringLiteral("Profile"), parent) {
    setTitle(mlxTr(QStringLiteral("最新消息通知")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("最新消息通知"))); });
}

void NewmsgNoticeViewController::viewDidLoad() {
    const QString stored = UserDefaults::stringValue(kFlagKey);
    bool number = false;
    const int value = stored.trimmed().toInt(&number);
    // A missing flag counts as on. It needs its own test because an empty string does not parse as
    // a number. "0" or " 0 " also means on, while "2" or "abc" reaches the last branch.
    if (!UserDefaults::contains(kFlagKey) || (number && value == 0)) {
        setFlag(0);
        UserDefaultsToolKits::setAPPMsgToneOpen(true);
        IMLOG(QStringLiteral("000 打开 isoffFlag1 = %1").arg(stored));
    } else if (number && value == 1) {
        setFlag(1);
        UserDefaultsToolKits::setAPPMsgToneOpen(false);
        IMLOG(QStringLiteral("111 关闭 isoffFlag1 = %1").arg(stored));
    } else {
        // An unreadable flag: the switch shows what the tones really do, and nothing changes.
        setFlag(UserDefaultsToolKits::isAPPMsgToneOpen() ? 0 : 1);
    }
}

void NewmsgNoticeViewController::switchClick() {
    // The current flag gives the new state: from 1 (off), `on` is true, "0" is stored and the flag
    // becomes 0.
    const bool on = isoffFlag_ != 0;
    storeTones(on);
    setFlag(on ? 0 : 1);
    IMLOG(on ? mlxTr(QStringLiteral("打开")) : mlxTr(QStringLiteral("关闭")));
}

void NewmsgNoticeViewController::setFlag(int flag) {
    // The flag starts at 0, so loading a switch that is on emits nothing.
    if (flag == isoffFlag_) return;
    isoffFlag_ = flag;
    emit tonesOnChanged();
}

NodisturbViewController::NodisturbViewController(QObject* parent)
    : BaseViewController(QStringLiteral("NodisturbView"), QStringLiteral("Profile"), parent) {
    setTitle(mlxTr(QStringLiteral("勿扰模式")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this] { setTitle(mlxTr(QStringLiteral("勿扰模式"))); });
}

void NodisturbViewController::switchClick() {
    // Starts at 1 (off), so the first click turns it on.
    isoffFlag_ = isoffFlag_ == 1 ? 0 : 1;
    emit switchOnChanged();
}

}  // namespace profile
