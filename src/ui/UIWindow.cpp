/*
 * Holds the one key window and the stack of alerts shown on it. An alert is identified by its
 * address, which can still be worked out while the object is being destroyed, so its row can go
 * without a call into the alert.
 */
#include "ui/UIWindow.h"

namespace {
QPointer<UIWindow>& keyWindowRef() {
    static QPointer<UIWindow> window;
    return window;
}

QString alertId(const QObject* alert) { return QString::number(quintptr(alert), 16); }
}  // namespace

AlertStack::AlertStack(QObject* parent)
    : RowListModel({{"alert", [](const AlertRow& r) { return QVariant::fromValue(r.alert); }},
                    {"type", [](const AlertRow& r) { return QVariant(r.type); }}},
                   [](const AlertRow& r) { return r.id; }, parent) {}

void AlertStack::push(QObject* alert, const QString& type) {
    // A null alert or one already on the stack is ignored, which also keeps the `destroyed`
    // connection to one per alert.
    if (!alert || contains(alertId(alert))) return;
    append(AlertRow{alertId(alert), alert, type});
    connect(alert, &QObject::destroyed, this, [this](QObject* gone) { remove(gone); });
}

void AlertStack::remove(QObject* alert) {
    if (!RowListModel::remove(alertId(alert))) return;
    // Lets the same alert be pushed again later without a second connection.
    disconnect(alert, &QObject::destroyed, this, nullptr);
}

UIWindow::UIWindow(std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QObject(parent), toast_(new Toast(std::move(timers), this)), alerts_(new AlertStack(this)) {}

UIWindow::~UIWindow() {
    if (keyWindowRef() == this) keyWindowRef() = nullptr;
}

UIWindow* UIWindow::keyWindow() { return keyWindowRef(); }

void UIWindow::setKeyWindow(UIWindow* window) { keyWindowRef() = window; }
