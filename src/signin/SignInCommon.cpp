#include "signin/SignInCommon.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

namespace signin {

Toast* windowToast() {
    UIWindow* w = UIWindow::keyWindow();
    return w ? w->toast() : nullptr;
}

void showWarn(const QString& text) {
    if (Toast* t = windowToast()) t->showToastWarn(text);
}

int readCheckFlag() {
    if (!UserDefaults::contains(QStringLiteral("checkFlag"))) return 1;
    bool ok = false;
    const int value = UserDefaults::value(QStringLiteral("checkFlag")).toString().trimmed().toInt(&ok);
    return ok && value == 0 ? 0 : 1;
}

void writeCheckFlag(int flag) {
    UserDefaults::setValue(QStringLiteral("checkFlag"), flag == 0 ? QStringLiteral("0") : QStringLiteral("1"));
}

QString insertedByEdit(const QString& old, const QString& newText) {
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < newText.size() && old[prefix] == newText[prefix]) ++prefix;
    qsizetype suffix = 0;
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

QString legalTermsUrl(const QString& baseUrl) { return baseUrl + QStringLiteral("/agreement.html"); }

namespace {
WebPageOpener& opener() {
    static WebPageOpener o;
    return o;
}
}  // namespace

void setWebPageOpener(WebPageOpener o) { opener() = std::move(o); }

void openWebPage(const QString& url, const QString& title, NavigationController* nav) {
    if (opener()) opener()(url, title, nav);
    else IMLOG(QStringLiteral("web page not opened (no opener): ") + url);
}

}  // namespace signin
