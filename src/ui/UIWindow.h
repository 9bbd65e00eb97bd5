#pragma once
// The services of the application window that code outside the screens reaches: its toasts and
// HUDs (Toast) and the alerts shown over everything (an AlertStack). The app shell creates one
// window and makes it the key window; the QML overlay of that window draws both.

#include "ui/Toast.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The alerts on the window, in the order shown (the last one on top). Each row is an alert
// object: a ConfirmAlertView or a UIAlertController.
class AlertStack : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AlertStack belongs to a UIWindow")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { AlertRole = Qt::UserRole + 1, TypeRole };
    using QAbstractListModel::QAbstractListModel;

    // The stack does not own the alert; an alert removes itself when it closes or goes away.
    void push(QObject* alert, const QString& type);
    void remove(QObject* alert);
    int count() const { return int(alerts_.size()); }
    QObject* top() const { return alerts_.isEmpty() ? nullptr : alerts_.last().first; }
    QObject* at(int i) const { return alerts_.value(i).first; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<QPair<QObject*, QString>> alerts_;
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
