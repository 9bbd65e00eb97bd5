/*
 * Runs the sign-in form: it keeps the typed fields, the sign-in type and the agreement flag, and
 * emits changed() when the view has to read them again. An attempt passes the checks in
 * MX_beginLogin(), goes to the service and ends in the loginSuccess callback. Three timers run
 * beside it: the delayed line chooser or guide, the SMS countdown, and a process-wide pause
 * between attempts. Service replies that touch the screen are wrapped in whileAlive, because they
 * can arrive after it has closed.
 */
#include "signin/SignInViewController.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "foundation/UserDefaults.h"
#include "server/AppConfig.h"
#include "shell/navigation/NavigationController.h"
#include "signin/ResetPassWordViewController.h"
#include "signin/SignInCommon.h"
#include "signin/SignInService.h"
#include "signin/SignUpController.h"
#include "storage/UserDefaultsToolKits.h"
#include "ui/Toast.h"

#include <QFile>

namespace {

// Shared by all instances, so a screen rebuilt within the pause is held back as well.
// MX_beginLogin() sets it and only its timer clears it.
bool g_loginDebounce = false;
// Kept for the life of the process and never destroyed, so that no timer outlives the event loop
// in a static destructor.
Timer*& debounceTimer() {
    static Timer* timer = nullptr;
    return timer;
}

}  // namespace

namespace signin {

SignInViewController::SignInViewController(std::shared_ptr<SignInService> service, LoginSuccess loginSuccess,
                                           QObject* parent)
    : ShowNavBarViewController(QStringLiteral("SignInView"), QStringLiteral("SignIn"), parent),
      service_(std::move(service)),
      loginSuccess_(std::move(loginSuccess)) {
    sendTitle_ = mlxTr(QStringLiteral("发送"));
    checkFlag_ = readCheckFlag();
    // Read once here because the watch set up next reports later changes only. The service must
    // not be null.
    useMobileRegister_ = service_->useMobileRegister();
    // The app config may arrive after the screen was built.
    mobileRegisterWatch_ = service_->watchUseMobileRegister(whileAlive([this](bool on) { updateUIWithUseMobileRegister(on); }));
    navigationItem()->setBarHidden(true);
    userName_ = UserDefaultsToolKits::getDefaultLoginName().value_or(QString());
    removeAD();

    // The chooser comes up a second after loading: after the route file once the guide was
    // dismissed, else the guide that points at the switch-line button.
    loadDelay_ = context().timers()->createTimer(whileAlive([this] {
        // Despite its name, true means that the guide was already dismissed; a missing value
        // counts as false. It is read when the timer fires, not when the screen is built.
        if (UserDefaults::value(QStringLiteral("firstLaunch")).toBool()) {
            changeServerAction();
        } else {
            guideVisible_ = true;
            emit changed();
        }
    }));
    if (!UserDefaults::value(QStringLiteral("firstLaunch")).toBool()) IMLOG(QStringLiteral("安装之后首次开启App"));
    loadDelay_->start(std::chrono::seconds(1), false);
}

SignInViewController::~SignInViewController() = default;

void SignInViewController::set(QString& field, const QString& value) {
    // Writing back the same text emits nothing, so a view bound both ways does not loop.
    if (field == value) return;
    field = value;
    emit changed();
}

void SignInViewController::setUserName(const QString& v) { set(userName_, v); }
void SignInViewController::setPassword(const QString& v) { set(password_, v); }
void SignInViewController::setSmsCode(const QString& v) { set(smsCode_, v); }

QString SignInViewController::versionText() const {
    const QString version = AppConfig::appVersion(), build = AppConfig::appBuildVersion();
    // A program without version information shows none rather than "()".
    if (version.isEmpty() && build.isEmpty()) return QString();
    // Version "1.2" with build "34" gives "1.2(34)"; a build without a version gives "(34)".
    return QStringLiteral("%1(%2)").arg(version, build);
}

// Built on first use and then reused, so showChooser() has to set the flag and the lines each
// time. The callback holds the service itself and needs nothing from the screen.
ChooseMeunAlertView* SignInViewController::chooser() {
    if (!chooseMeunAlertView_) {
        chooseMeunAlertView_ = new ChooseMeunAlertView(
            mlxTr(QStringLiteral("切换线路")), mlxTr(QStringLiteral("如果您当前网络不稳定，请切换线路试一下")),
            [service = service_](const std::optional<ServerConfigInfo>& line) { service->applyServerLine(line); }, this);
    }
    return chooseMeunAlertView_;
}

void SignInViewController::updateUIWithUseMobileRegister(bool useMobileRegister) {
    if (useMobileRegister_ == useMobileRegister) return;
    useMobileRegister_ = useMobileRegister;
    emit changed();
}

void SignInViewController::changeLogInType(int type) {
    // 0 is the password form and 1 the SMS form; other values are ignored, which the checks in
    // MX_beginLogin() rely on.
    if (type != 0 && type != 1) return;
    if (loginType_ == type) return;
    loginType_ = type;
    emit changed();
}

void SignInViewController::clickPsd() {
    passwordVisible_ = !passwordVisible_;
    emit changed();
}

SignInService::Credentials SignInViewController::getParameters() const {
    SignInService::Credentials c;
    c.userName = userName_;
    c.bySmsCode = loginType_ != 0;
    // Only the secret of the form in use is copied; text left in the other field is not sent.
    if (c.bySmsCode) c.smsCode = smsCode_;
    else c.password = password_;
    return c;
}

bool SignInViewController::loginDebounceSet() { return g_loginDebounce; }

// The first check that fails shows its warning and ends the attempt. The pause starts only after
// the checks have passed, so a rejected press can be corrected and repeated at once.
void SignInViewController::MX_beginLogin() {
    if (checkFlag_ == 1) {
        showWarn(context(), QStringLiteral("请阅读并同意用户协议和隐私政策"));  // not-ui-text: shown as it stands
        return;
    }
    if (userName_.isEmpty()) {
        showWarn(context(), useMobileRegister_ ? mlxTr(QStringLiteral("请输入手机号")) : mlxTr(QStringLiteral("请输入账号")));
        return;
    }
    if (loginType_ == 0 && password_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入密码")));
        return;
    }
    if (loginType_ == 1 && smsCode_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入验证码")));
        return;
    }
    if (g_loginDebounce) return;
    g_loginDebounce = true;
    Timer*& timer = debounceTimer();
    // The old timer has already fired, since nothing else clears the flag tested above; on the
    // first attempt the pointer is null and delete does nothing.
    delete timer;
    // release() takes the timer out of its owner, so it outlives the screen. If it belonged to the
    // screen, closing that within the second would leave the flag set and block later attempts.
    timer = context().timers()->createTimer([] { g_loginDebounce = false; }).release();
    timer->start(std::chrono::seconds(1), false);
    doLogin2AuthToHTTPServer(getParameters());
}

void SignInViewController::doLogin2AuthToHTTPServer(const SignInService::Credentials& credentials) {
    if (Toast* t = context().toast()) t->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    // Captured so that the name stored as the default is the one that was sent, even if the field
    // is edited before the reply.
    const QString name = credentials.userName;
    service_->signIn(credentials, whileAlive([this, name](IMLoginUserPtr user) {
        UserDefaultsToolKits::saveDefaultLoginName(name);
        if (loginSuccess_) loginSuccess_(user);
    }));
}

void SignInViewController::sendClick() {
    if (userName_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入手机号")));
        return;
    }
    // A countdown that is already running (or about to tick) takes no second request.
    if (timer_ && timer_->isActive()) return;
    // The countdown starts without waiting for the reply, so a send that fails also holds the
    // button until it ends.
    sendVerVode();
    // timer_ is the screen's own member, so the bare this is used only while the screen exists.
    // Assigning here also replaces the timer stopped by the last countdown.
    timer_ = context().timers()->createTimer([this] { handleTimer(); });
    timer_->start(std::chrono::seconds(1), true);
    sendEnabled_ = false;
    emit changed();
}

void SignInViewController::sendVerVode() {
    // The toast shows also when the screen has gone meanwhile.
    QPointer<UIWindow> window = context().window();
    QString area = areaCode_;
    // The field keeps its "+" for display while the request gets plain digits: "+86" goes out as
    // "86".
    area.remove(QLatin1Char('+'));
    service_->sendSignInSms(userName_, area, [window] {
        if (window) window->toast()->showSMSSuccess();
    });
}

void SignInViewController::handleTimer() {
    // Each tick shows the count and then lowers it. At 0 the button returns and the count is set
    // to 60, which the common decrement below makes 59. The next countdown thus shows "59 s" on
    // its first tick, "1 s" on the 59th, and frees the button on the 60th.
    if (count_ != 0) {
        sendTitle_ = QStringLiteral("%1 s").arg(count_);
        sendEnabled_ = false;
    } else {
        sendEnabled_ = true;
        sendTitle_ = mlxTr(QStringLiteral("发送"));
        count_ = 60;
        // Stopped but not destroyed, because this code runs inside the timer's own callback.
        if (timer_) timer_->stop();
    }
    --count_;
    emit changed();
}

void SignInViewController::removeAD() {
    const QString path = AppPaths::documentsDir() + QStringLiteral("/dic.plist");
    // Runs whenever the screen is built; a missing file or a failed removal changes nothing.
    if (QFile::exists(path)) QFile::remove(path);
}

void SignInViewController::changeServerAction() {
    // The service has already stored and applied the default line when this runs. Without a usable
    // route file the chooser does not open.
    service_->serverLines(whileAlive([this](const NetWorkingConfigInfo& info) { showChooser(info, false); }));
}

void SignInViewController::showChooser(const NetWorkingConfigInfo& info, bool first) {
    ChooseMeunAlertView* c = chooser();
    c->setIsFirst(first);
    c->setConfigInfo(info);
    c->showInVC();
}

void SignInViewController::dismissGuide() {
    if (!guideVisible_) return;
    guideVisible_ = false;
    // From now on the delayed start goes to changeServerAction() instead of the guide.
    UserDefaults::setValue(QStringLiteral("firstLaunch"), true);
    emit changed();
    // This chooser is filled from the stored lines without a request; with none stored, dismissing
    // the guide opens nothing.
    if (const auto archived = NetWorkingConfigInfo::unarchive()) showChooser(*archived, true);
}

void SignInViewController::checkPressed() {
    checkFlag_ = checkFlag_ == 1 ? 0 : 1;
    // Written at once, so the other screens that read the shared flag see the new choice: 1
    // becomes 0, and 0 becomes 1.
    writeCheckFlag(checkFlag_);
    emit changed();
}

// The namespace has to be spelled out: the member of the same name hides the free function.
void SignInViewController::openAgreementLink(const QString& link) { signin::openAgreementLink(*this, service_, link); }

void SignInViewController::changeAreaCode(const QString& code) { set(areaCode_, code); }

void SignInViewController::doArea() {
    // The bare this relies on pickCallingCode() delivering a code only while this screen lives.
    pickCallingCode(*this, service_, [this](const QString& code) { changeAreaCode(code); });
}

void SignInViewController::doRegister() {
    NavigationController* nav = context().navigation();
    if (!nav) return;
    nav->pushViewController(new SignUpController(service_, whileAlive([this](const QString& area, const QString& name,
                                                                               const QString& psw) {
                                                     registerSuccessBack(area, name, psw);
                                                 })),
                            true);
}

void SignInViewController::registerSuccessBack(const QString& areaCode, const QString& userName, const QString& password) {
    // Switches to the password form, since registration returns a password and no SMS code. The
    // fields are then set directly and announced by a single changed(). Signing in still takes a
    // press of the button.
    changeLogInType(0);
    userName_ = userName;
    password_ = password;
    areaCode_ = areaCode;
    emit changed();
}

void SignInViewController::doForgetPassword() {
    // Pushed directly with this screen's service, because the password route needs the service of
    // an account and there is none yet.
    if (NavigationController* nav = context().navigation()) nav->pushViewController(new ResetPassWordViewController(service_), true);
}

}  // namespace signin
