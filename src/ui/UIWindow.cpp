#include "ui/UIWindow.h"

namespace {
QPointer<UIWindow>& keyWindowRef() {
    static QPointer<UIWindow> window;
    return window;
}
}  // namespace

void AlertStack::push(QObject* alert, const QString& type) {
    if (!alert) return;
    for (const auto& a : alerts_)
        if (a.first == alert) return;
    const int row = int(alerts_.size());
    beginInsertRows(QModelIndex(), row, row);
    alerts_.append({alert, type});
    endInsertRows();
    connect(alert, &QObject::destroyed, this, [this](QObject* gone) { remove(gone); });
    emit countChanged();
}

void AlertStack::remove(QObject* alert) {
    for (int i = 0; i < alerts_.size(); ++i) {
        if (alerts_[i].first != alert) continue;
        beginRemoveRows(QModelIndex(), i, i);
        alerts_.removeAt(i);
        endRemoveRows();
        disconnect(alert, &QObject::destroyed, this, nullptr);
        emit countChanged();
        return;
    }
}

int AlertStack::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(alerts_.size()); }

QVariant AlertStack::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= alerts_.size()) return {};
    const auto& a = alerts_[index.row()];
    if (role == AlertRole) return QVariant::fromValue(a.first);
    if (role == TypeRole) return a.second;
    return {};
}

QHash<int, QByteArray> AlertStack::roleNames() const { return {{AlertRole, "alert"}, {TypeRole, "type"}}; }

UIWindow::UIWindow(std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QObject(parent), toast_(new Toast(std::move(timers), this)), alerts_(new AlertStack(this)) {}

UIWindow::~UIWindow() {
    if (keyWindowRef() == this) keyWindowRef() = nullptr;
}

UIWindow* UIWindow::keyWindow() { return keyWindowRef(); }

void UIWindow::setKeyWindow(UIWindow* window) { keyWindowRef() = window; }
