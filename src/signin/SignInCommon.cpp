/*
 * Gathers helpers for the sign-in screens: warnings, a stored flag, text clean-up, and the pushing
 * of the agreement and calling-code screens. The functions hold no state of their own; only the
 * flag outlasts a call, in UserDefaults. Those that navigate do nothing when the screen has no
 * navigation controller.
 */
#include "signin/SignInCommon.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "signin/AreaViewController.h"
#include "signin/SignInService.h"
#include "signin/TreatyController.h"
#include "ui/Toast.h"

namespace signin {

void showWarn(const ScreenContext& context, const QString& text) {
    if (Toast* t = context.toast()) t->showToastWarn(text);
}

// Gives 0 only for a stored text that parses as zero, such as "0" or " 0 "; a missing key, "abc"
// or "7" gives 1.
int readCheckFlag() {
    if (!UserDefaults::contains(QStringLiteral("checkFlag"))) return 1;
    bool ok = false;
    const int value = UserDefaults::value(QStringLiteral("checkFlag")).toString().trimmed().toInt(&ok);
    return ok && value == 0 ? 0 : 1;
}

void writeCheckFlag(int flag) {
    UserDefaults::setValue(QStringLiteral("checkFlag"), flag == 0 ? QStringLiteral("0") : QStringLiteral("1"));
}

// Strips the common start and end: "12" edited to "1x2" leaves "x", and a pure deletion leaves an
// empty string.
QString insertedByEdit(const QString& old, const QString& newText) {
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < newText.size() && old[prefix] == newText[prefix]) ++prefix;
    qsizetype suffix = 0;
    // The bounds keep the suffix off the prefix: "11" to "111" has prefix 2, suffix 0, and gives
    // "1".
    while (suffix < old.size() - prefix && suffix < newText.size() - prefix &&
           old[old.size() - 1 - suffix] == newText[newText.size() - 1 - suffix])
        ++suffix;
    return newText.mid(prefix, newText.size() - prefix - suffix);
}

QString stringByString(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

QString plainAreaCode(const QString& title) {
    QString out = title;
    out.remove(QLatin1Char('+'));
    out.remove(QLatin1Char(' '));
    return out;
}

void openAgreementLink(BaseViewController& screen, std::shared_ptr<SignInService> service, const QString& link) {
    NavigationController* nav = screen.context().navigation();
    if (!nav || (link != u"-1" && link != u"-2")) return;
    nav->pushViewController(new TreatyController(std::move(service), link == u"-1"), true);
}

void pickCallingCode(BaseViewController& screen, std::shared_ptr<SignInService> service,
                     std::function<void(const QString&)> picked) {
    NavigationController* nav = screen.context().navigation();
    if (!nav) return;
    auto* picker = new AreaViewController(std::move(service));
    // Tied to the calling screen and not to the picker, so the callback may use that screen's
    // members.
    picker->setAreaBlock(screen.whileAlive([picked = std::move(picked)](const AreaModel& model) {
        if (picked) picked(model.intervalCode);
    }));
    nav->pushViewController(picker, true);
}

}  // namespace signin
