#include "ui/Toast.h"

#include "foundation/MLXLanguageManager.h"

#include <QThread>
#include <algorithm>

namespace {
// Toasts live on the main thread. A call from another thread (a completion on a worker queue) is
// carried over to it instead of touching the model from the wrong thread.
template <class F>
bool postedToOwnThread(QObject* self, F&& call) {
    if (QThread::currentThread() == self->thread()) return false;
    QMetaObject::invokeMethod(self, std::forward<F>(call), Qt::QueuedConnection);
    return true;
}
}  // namespace

Toast::Toast(std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QAbstractListModel(parent), timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()) {}

Toast::~Toast() = default;

void Toast::add(Kind kind, const QString& text, int hideAfterMs, std::function<void()> atHide) {
    auto entry = std::make_unique<Entry>();
    entry->serial = nextSerial_++;
    entry->kind = kind;
    entry->text = text;
    entry->atHide = std::move(atHide);
    if (hideAfterMs >= 0) {
        const quint64 serial = entry->serial;
        entry->timer = timers_->createTimer([this, serial] { hide(serial); });
        entry->timer->start(std::chrono::milliseconds(hideAfterMs), false);
    }
    const int row = int(entries_.size());
    beginInsertRows(QModelIndex(), row, row);
    entries_.push_back(std::move(entry));
    endInsertRows();
    emit changed();
}

void Toast::hide(quint64 serial) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [serial](const auto& e) { return e->serial == serial; });
    if (it == entries_.end()) return;
    const int row = int(it - entries_.begin());
    std::unique_ptr<Entry> entry = std::move(*it);
    beginRemoveRows(QModelIndex(), row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
    emit changed();
    // The block may show the next toast; it runs after this one is gone. The entry (and its
    // timer, whose callback may be running right now) is released afterwards.
    if (entry->atHide) entry->atHide();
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
        if (complete) complete();
        return;
    }
    add(LogoutWarning, text, kTimedToastMs, std::move(complete));
}

void Toast::showUserDefineToast_OK(const QString& text, std::function<void()> atHide) {
    if (postedToOwnThread(this, [this, text, atHide] { showUserDefineToast_OK(text, atHide); })) return;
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
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if ((*it)->kind == Loading) {
            hide((*it)->serial);
            return;
        }
    }
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (onRootView((*it)->kind)) {
            hide((*it)->serial);
            return;
        }
    }
}

void Toast::showGlobalHUD(bool show) {
    if (postedToOwnThread(this, [this, show] { showGlobalHUD(show); })) return;
    if (show) {
        add(GlobalHud, QString(), -1);
        return;
    }
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if ((*it)->kind == GlobalHud) {
            hide((*it)->serial);
            return;
        }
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
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->kind != Text; });
}

QStringList Toast::texts() const {
    QStringList out;
    for (const auto& e : entries_) out << e->text;
    return out;
}

QList<Toast::Kind> Toast::kinds() const {
    QList<Kind> out;
    for (const auto& e : entries_) out << e->kind;
    return out;
}

int Toast::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

QVariant Toast::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= int(entries_.size())) return {};
    const Entry& e = *entries_[size_t(index.row())];
    switch (role) {
    case KindRole: return int(e.kind);
    case ImageRole:
        switch (e.kind) {
        case Warning:
        case LogoutWarning: return QStringLiteral("toast_warn");
        case Error: return QStringLiteral("toast_error");
        case Sms: return QStringLiteral("toast_loading_still");
        case Loading: return QStringLiteral("toast_loading");
        case CheckMark: return QStringLiteral("Checkmark");
        case GlobalHud: return QStringLiteral("spinner");
        case Text: return QString();
        }
        return QString();
    case TextRole: return e.text;
    case BlockingRole: return e.kind != Text;
    case OnWindowRole: return !onRootView(e.kind);
    case SerialRole: return e.serial;
    default: return {};
    }
}

QHash<int, QByteArray> Toast::roleNames() const {
    return {{KindRole, "kind"},       {ImageRole, "image"},       {TextRole, "text"},
            {BlockingRole, "blocking"}, {OnWindowRole, "onWindow"}, {SerialRole, "serial"}};
}
