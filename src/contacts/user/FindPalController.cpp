/*
 * Runs the search screen for finding another user. The view feeds text through setInput(), and
 * clickSubmit() trims it, decides between e-mail and other text, and starts the lookup. canCommit_
 * is the gate: it closes when a lookup starts and opens again in the reply, which also sets
 * notFound_. One changed() signal serves all the changing properties.
 */
#include "contacts/user/FindPalController.h"

#include "foundation/MLXLanguageManager.h"
#include "server/AppConfig.h"
#include "shell/navigation/NavigationController.h"
#include "ui/Toast.h"

#include <QRegularExpression>

namespace contacts {

bool isValidEmail(const QString& text) {
    // Built once, on the first call. The last label must have two to four letters, so "info"
    // passes and "museum" with six fails; such a text is then looked up as an ID or account.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}$"));
    return pattern.match(text).hasMatch();
}

FindPalController::FindPalController(std::shared_ptr<PalService> service)
    : BaseViewController(QStringLiteral("FindPalView"), QStringLiteral("Contacts")),
      service_(std::move(service)),
      lookup_(service_) {
    setTitle(mlxTr(QStringLiteral("添加好友")));
    navigationItem()->setBarHidden(true);
}

QString FindPalController::placeholder() const {
    return mlxTr(AppConfig::appName()) + QLatin1Char(' ') + mlxTr(QStringLiteral("ID/账号"));
}

QString FindPalController::myId() const {
    return mlxTr(QStringLiteral("我的")) + mlxTr(AppConfig::appName()) + QLatin1Char(' ') + mlxTr(QStringLiteral("ID：")) +
           (service_ ? service_->me().chatid : QString());
}

void FindPalController::viewWillAppear() { navigationItem()->setBarHidden(true); }
void FindPalController::viewWillDisappear() {}

void FindPalController::callBack() {
    // Pops only while this screen is on top; otherwise the pop would take away a screen lying
    // above it.
    if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

void FindPalController::clickSearchBtn() {
    if (searching_) return;
    searching_ = true;
    emit changed();
}

void FindPalController::cancelSearch() {
    if (!searching_ && !notFound_) return;
    searching_ = false;
    notFound_ = false;
    emit changed();
}

void FindPalController::setInput(const QString& text) {
    if (text == input_) return;
    input_ = text;
    emit changed();
}

void FindPalController::textFieldShouldReturn() {
    if (canCommit_) clickSubmit();
}

void FindPalController::clickSubmit() {
    if (!canCommit_) return;
    const QString text = input_.trimmed();
    if (text.isEmpty()) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("请输入查询内容!")));
        return;
    }
    // Closed before the lookup starts, so that a reply arriving within the call would still have
    // the last word and leave the gate open.
    canCommit_ = false;
    emit changed();
    const bool email = isValidEmail(text);
    // Just one of the two text arguments is filled, matching the flag; the other stays empty.
    lookup_.doIt(email, email ? text : QString(), email ? QString() : text, navigationController(), true,
                 QStringLiteral("mobile"), true,
                 whileAlive([this](bool found) {
                     notFound_ = !found;
                     canCommit_ = true;
                     emit changed();
                 }));
}

}  // namespace contacts
