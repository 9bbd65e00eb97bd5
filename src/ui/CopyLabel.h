#pragma once
// A label that offers a copy menu after a long press of at least 1 s. The view (CopyLabelView.qml)
// reports presses and draws the state; the timing runs on the injected timers.

#include "foundation/Timer.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class CopyLabel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The grey background of a label whose menu was opened.
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY stateChanged)
    Q_PROPERTY(bool menuVisible READ menuVisible NOTIFY stateChanged)
    // Clear at first, light grey while the menu is open, white after a copy.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY stateChanged)

public:
    static constexpr int kMinimumPressMs = 1000;

    explicit CopyLabel(QObject* parent = nullptr);
    CopyLabel(std::shared_ptr<TimerFactory> timers, QObject* parent = nullptr);
    ~CopyLabel() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    bool highlighted() const { return highlighted_; }
    bool menuVisible() const { return menuVisible_; }
    QColor backgroundColor() const { return background_; }

    Q_INVOKABLE void press();
    // A release before the minimum press time ends the press without a menu.
    Q_INVOKABLE void release();
    // The menu's one item ("拷贝"): the background turns white and the text goes to the clipboard.
    Q_INVOKABLE void customCopy();
    // The menu closed without copying: the grey background stays.
    Q_INVOKABLE void dismissMenu();

signals:
    void textChanged();
    void stateChanged();

private:
    void longPressAction();

    std::shared_ptr<TimerFactory> timers_;
    std::unique_ptr<Timer> pressTimer_;
    QString text_;
    bool highlighted_ = false;
    bool menuVisible_ = false;
    QColor background_ = Qt::transparent;
};
