#pragma once
// The services of the application window that code outside the screens reaches: its toasts and
// HUDs (Toast) and the alerts shown over everything (an AlertStack). The app shell creates one
// window and makes it the key window; the QML overlay of that window draws both.

#include "ui/RowListModel.h"
#include "ui/Toast.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// One alert on the window.
struct AlertRow {
    QString id;  // the alert's address, fixed when pushed (still known while it goes away)
    QObject* alert = nullptr;
    QString type;  // "confirm" or "system"
};

// The alerts on the window, in the order shown (the last one on top). Each row is an alert
// object: a ConfirmAlertView or a UIAlertController. Pushing or removing one alert inserts or
// removes its row only.
class AlertStack : public ui::RowListModel<AlertRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AlertStack belongs to a UIWindow")

public:
    // In the order of the role table.
    enum Role { AlertRole = Qt::UserRole + 1, TypeRole };
    explicit AlertStack(QObject* parent = nullptr);

    // The stack does not own the alert; an alert removes itself when it closes or goes away.
    void push(QObject* alert, const QString& type);
    void remove(QObject* alert);
    QObject* top() const { return rows().isEmpty() ? nullptr : rows().constLast().alert; }
};

class UIWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app shell")
    Q_PROPERTY(Toast* toast READ toast CONSTANT)
    Q_PROPERTY(AlertStack* alerts READ alerts CONSTANT)

public:
    explicit UIWindow(std::shared_ptr<TimerFactory> timers = nullptr, QObject* parent = nullptr);
    ~UIWindow() override;

    Toast* toast() const { return toast_; }
    AlertStack* alerts() const { return alerts_; }

    // The application's window (the key window); null before the shell made one.
    static UIWindow* keyWindow();
    static void setKeyWindow(UIWindow* window);

private:
    Toast* toast_;
    AlertStack* alerts_;
};
