/*
 * Keeps the shown toasts as model rows and, beside them, a map from serial to what happens when
 * each one goes. The show methods pick a kind, a text and a delay and end in add(), which makes
 * both entries; a timer or an explicit removal ends in hide(), which takes both away. A serial
 * ties row, map entry and timer callback together, so a late or repeated hide of a toast already
 * gone does nothing. The guide pages are a separate flag and never become a row.
 */
#include "ui/Toast.h"

#include "foundation/MLXLanguageManager.h"

#include <QThread>
#include <algorithm>

namespace {
// Toasts live on the main thread. A call from another thread (a completion on a worker queue) is
// carried over to it instead of touching the model from the wrong thread.
template <class F>
bool postedToOwnThread(QObject* self, F&& call) {
    // False means the caller is already on the owning thread and must do the work itself. True
    // means the call was queued and the caller must return: the queued lambda enters the same
    // method again, this time on the owning thread, and passes this check. Callers capture their
    // arguments by value because the references may be gone by then.
    if (QThread::currentThread() == self->thread()) return false;
    QMetaObject::invokeMethod(self, std::forward<F>(call), Qt::QueuedConnection);
    return true;
}

QString imageOf(int kind) {
    switch (Toast::Kind(kind)) {
    case Toast::Warning:
    case Toast::LogoutWarning: return QStringLiteral("toast_warn");
    case Toast::Error: return QStringLiteral("toast_error");
    case Toast::Sms: return QStringLiteral("toast_loading_still");
    case Toast::Loading: return QStringLiteral("toast_loading");
    case Toast::CheckMark: return QStringLiteral("Checkmark");
    case Toast::GlobalHud: return QStringLiteral("spinner");
    case Toast::Text: return QString();
    }
    // Reached only for a number outside the enum, since the kind is stored as a plain int.
    return QString();
}

// In the order of Toast::Role.
std::vector<ui::RowListModel<ToastRow>::Role> toastRoles() {
    // The model numbers roles by position: "kind" at index 0 becomes Qt::UserRole + 1 (KindRole),
    // "serial" at index 5 becomes Qt::UserRole + 6 (SerialRole). A new role must take the same
    // place here and in the enum.
    return {
        {"kind", [](const ToastRow& r) { return QVariant(r.kind); }},
        {"image", [](const ToastRow& r) { return QVariant(imageOf(r.kind)); }},
        {"text", [](const ToastRow& r) { return QVariant(r.text); }},
        {"blocking", [](const ToastRow& r) { return QVariant(r.kind != Toast::Text); }},
        {"onWindow", [](const ToastRow& r) { return QVariant(r.kind == Toast::GlobalHud || r.kind == Toast::Text); }},
        {"serial", [](const ToastRow& r) { return QVariant(r.serial); }},
    };
}
}  // namespace

Toast::Toast(std::shared_ptr<TimerFactory> timers, QObject* parent)
    : RowListModel(toastRoles(), [](const ToastRow& r) { return idOf(r.serial); }, parent),
      timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()) {}

Toast::~Toast() = default;

void Toast::add(Kind kind, const QString& text, int hideAfterMs, std::function<void()> atHide) {
    const quint64 serial = nextSerial_++;
    // Every toast gets an entry, even one without a timer or block, because hide() ignores serials
    // it does not find here.
    Pending& pending = pending_[serial];
    pending.atHide = std::move(atHide);
    // A negative delay means no timer: the toast stays until something calls hide() for it.
    if (hideAfterMs >= 0) {
        // Captures the serial rather than a row position, which shifts as other toasts come and
        // go.
        pending.timer = timers_->createTimer([this, serial] { hide(serial); });
        pending.timer->start(std::chrono::milliseconds(hideAfterMs), false);
    }
    append(ToastRow{serial, int(kind), text});
    emit changed();
}

void Toast::hide(quint64 serial) {
    const auto it = pending_.find(serial);
    if (it == pending_.end()) return;
    // The block may show the next toast; it runs after this one is gone. The timer (whose
    // callback may be running right now) is released afterwards.
    Pending gone = std::move(it->second);
    // Erased before the signals and the block run, so that a nested hide() of the same serial
    // returns early and the block runs only once.
    pending_.erase(it);
    remove(idOf(serial));
    emit changed();
    if (gone.atHide) gone.atHide();
}

void Toast::showToastWarn(const QString& text) {
    if (postedToOwnThread(this, [this, text] { showToastWarn(text); })) return;
    if (text.isEmpty()) return;
    add(Warning, text, kTimedToastMs);
}

void Toast::showToastError(const QString& text) {
    if (postedToOwnThread(this, [this, text] { showToastError(text); })) return;
    if (text.isEmpty()) return;
    add(Error, text, kTimedToastMs);
}

void Toast::showSMSSuccess() {
    if (postedToOwnThread(this, [this] { showSMSSuccess(); })) return;
    add(Sms, mlxTr(QStringLiteral("短信已发送")), kTimedToastMs);
}

void Toast::showLoadingWithContent(const QString& text) {
    if (postedToOwnThread(this, [this, text] { showLoadingWithContent(text); })) return;
    add(Loading, text.isNull() ? mlxTr(QStringLiteral("加载中")) : text, -1);
}

void Toast::showLogoutWarn(const QString& text, std::function<void()> complete) {
    if (postedToOwnThread(this, [this, text, complete] { showLogoutWarn(text, complete); })) return;
    if (text.isEmpty()) {
        // Nothing will be shown, so no hide would ever run the block; it has to run here.
        if (complete) complete();
        return;
    }
    add(LogoutWarning, text, kTimedToastMs, std::move(complete));
}

void Toast::showUserDefineToast_OK(const QString& text, std::function<void()> atHide) {
    if (postedToOwnThread(this, [this, text, atHide] { showUserDefineToast_OK(text, atHide); })) return;
    // The delay must be chosen before the block is moved into add(), as a moved-from function can
    // no longer tell whether there was one.
    const int delay = atHide ? kCheckMarkWithBlockMs : kCheckMarkMs;
    add(CheckMark, text, delay, std::move(atHide));
}

void Toast::showToastInfo(const QString& text) { showToast(mlxTr(QStringLiteral("友情提示")), text); }

void Toast::showToast(const QString& title, const QString& content) {
    if (postedToOwnThread(this, [this, title, content] { showToast(title, content); })) return;
    Q_UNUSED(title);
    add(Text, content, kTextToastMs);
}

void Toast::removeToast() {
    if (postedToOwnThread(this, [this] { removeToast(); })) return;
    // A loading HUD is the one toast that never hides by itself: it goes first, so that a
    // warning shown over it cannot leave it covering the window for good.
    for (auto it = rows().crbegin(); it != rows().crend(); ++it) {
        // Searches from the newest row and returns straight after hiding, since the removal
        // invalidates the iterator. With a loading HUD (serial 1) under a warning (serial 2), the
        // first call hides 1 and a second call hides 2.
        if (it->kind == Loading) return hide(it->serial);
    }
    for (auto it = rows().crbegin(); it != rows().crend(); ++it) {
        // Global HUDs and text toasts are passed over; they go through showGlobalHUD(false) and
        // their own timer.
        if (onRootView(Kind(it->kind))) return hide(it->serial);
    }
}

void Toast::showGlobalHUD(bool show) {
    if (postedToOwnThread(this, [this, show] { showGlobalHUD(show); })) return;
    if (show) {
        add(GlobalHud, QString(), -1);
        return;
    }
    for (auto it = rows().crbegin(); it != rows().crend(); ++it) {
        if (it->kind == GlobalHud) return hide(it->serial);
    }
}

void Toast::showGuideView() {
    if (postedToOwnThread(this, [this] { showGuideView(); })) return;
    if (guideVisible_) return;
    guideVisible_ = true;
    emit guideVisibleChanged();
}

void Toast::enterFromGuide() {
    if (!guideVisible_) return;
    guideVisible_ = false;
    emit guideVisibleChanged();
}

bool Toast::blocking() const {
    // A global HUD counts as blocking too, although it is not on the root view; only text toasts
    // let taps through.
    return std::any_of(rows().begin(), rows().end(), [](const ToastRow& r) { return r.kind != Text; });
}

QStringList Toast::texts() const {
    QStringList out;
    for (const ToastRow& r : rows()) out << r.text;
    return out;
}

QList<Toast::Kind> Toast::kinds() const {
    QList<Kind> out;
    for (const ToastRow& r : rows()) out << Kind(r.kind);
    return out;
}
