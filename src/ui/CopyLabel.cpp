/*
 * A press starts a timer that opens the copy menu unless a release stops it first; copying or
 * dismissing then closes the menu.
 */
#include "ui/CopyLabel.h"

#include <QClipboard>
#include <QGuiApplication>

CopyLabel::CopyLabel(QObject* parent) : CopyLabel(nullptr, parent) {}

CopyLabel::CopyLabel(std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QObject(parent), timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()) {}

CopyLabel::~CopyLabel() = default;

void CopyLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit textChanged();
}

void CopyLabel::press() {
    // Replaces the timer of an earlier press, so release() acts on the newest one.
    pressTimer_ = timers_->createTimer([this] { longPressAction(); });
    pressTimer_->start(std::chrono::milliseconds(kMinimumPressMs), false);
}

void CopyLabel::release() {
    if (pressTimer_) pressTimer_->stop();
}

void CopyLabel::longPressAction() {
    highlighted_ = true;
    menuVisible_ = true;
    background_ = QColor(0xef, 0xef, 0xf4);
    emit stateChanged();
}

void CopyLabel::customCopy() {
    highlighted_ = false;
    menuVisible_ = false;
    background_ = Qt::white;
    if (QGuiApplication::clipboard()) QGuiApplication::clipboard()->setText(text_);
    emit stateChanged();
}

void CopyLabel::dismissMenu() {
    // After customCopy() the menu is already hidden, so a dismissal that follows it emits nothing
    // and leaves the white background.
    if (!menuVisible_) return;
    menuVisible_ = false;
    emit stateChanged();
}
