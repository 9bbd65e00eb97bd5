/*
 * Computes the label positions of a scrolling text, which a view reads after each
 * positionsChanged. A repeating timer calls step(), which hands over to the mover of the current
 * mode; mode 0 uses two labels one text width apart, the others just the first. Text and font
 * changes remeasure the text and close the gap between the two labels. No label exists until
 * setMoveMode() has been called, so until then the timer ticks without moving anything.
 */
#include "ui/HorizonScrollText.h"

#include "foundation/CustomFontSizeTool.h"

#include <QFontMetricsF>

HorizonScrollText::HorizonScrollText(QObject* parent) : HorizonScrollText(nullptr, 100, 20, parent) {}

HorizonScrollText::HorizonScrollText(std::shared_ptr<TimerFactory> timers, double width, double height,
                                     QObject* parent)
    : QObject(parent),
      timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()),
      width_(width),
      height_(height),
      font_(UIFont::systemFontOfSize(12)) {}

HorizonScrollText::~HorizonScrollText() = default;

void HorizonScrollText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateTextWidth();
    updateLabelsFrame();
    emit textChanged();
}

void HorizonScrollText::setTextFont(const QFont& font) {
    if (font == font_) return;
    font_ = font;
    updateTextWidth();
    updateLabelsFrame();
    emit textChanged();
}

void HorizonScrollText::setTextColor(const QColor& color) {
    color_ = color;
    emit textColorChanged();
}

void HorizonScrollText::setSpeed(double seconds) {
    speed_ = seconds;
    emit settingsChanged();
    // The interval is read in move(), so a new speed needs a new timer.
    move();
}

void HorizonScrollText::setMoveDirection(int direction) {
    direction_ = direction;
    emit settingsChanged();
}

void HorizonScrollText::setMoveMode(int mode) {
    mode_ = mode;
    // moving() looks at the timer, so it has to be asked before the reset.
    const bool wasMoving = moving();
    timer_.reset();
    if (wasMoving) emit movingChanged();
    labels_ = mode_ == 0 ? 2 : 1;
    resetLabelsPosition();
    emit settingsChanged();
    move();
}

void HorizonScrollText::setSelfWidth(double w) {
    if (w == width_) return;
    width_ = w;
    emit sizeChanged();
}

void HorizonScrollText::setSelfHeight(double h) {
    if (h == height_) return;
    height_ = h;
    emit sizeChanged();
}

void HorizonScrollText::setTextWidthForTesting(double width) {
    fixedTextWidth_ = true;
    textWidth_ = width;
    updateLabelsFrame();
    emit textChanged();
}

void HorizonScrollText::updateTextWidth() {
    if (fixedTextWidth_) return;
    textWidth_ = QFontMetricsF(font_).horizontalAdvance(text_);
}

// Keeps the two labels touching when the text width changes. With label 1 at -30 and label 2 at
// 70, a width growing from 100 to 120 moves label 2 to 90.
void HorizonScrollText::updateLabelsFrame() {
    if (labels_ == 2) {
        // The label further left keeps its place; the other follows right after it.
        if (x1_ <= x2_)
            x2_ = x1_ + textWidth_;
        else
            x1_ = x2_ + textWidth_;
    }
    emit positionsChanged();
}

void HorizonScrollText::resetLabelsPosition() {
    const double W = width_, T = textWidth_;
    const bool left = direction_ == 0;
    switch (mode_) {
    case 0:
        // For a view of 100 and a text of 60, the labels start at 0 and 60 when moving left, at 40
        // and -20 when moving right.
        x1_ = left ? 0 : W - T;
        x2_ = left ? T : W - 2 * T;
        break;
    case 1: x1_ = left ? 0 : W - T; break;
    case 2: x1_ = left ? W : T; break;
    default: x1_ = 0; break;
    }
    emit positionsChanged();
}

void HorizonScrollText::move() {
    timer_.reset();
    timer_ = timers_->createTimer([this] { step(); });
    // Seconds become whole milliseconds, 0.03 giving 30; a zero or negative speed is raised to 1
    // ms.
    timer_->start(std::chrono::milliseconds(std::max<qint64>(1, qRound64(speed_ * 1000.0))), true);
    emit movingChanged();
}

void HorizonScrollText::stop() {
    const bool wasMoving = moving();
    timer_.reset();
    resetLabelsPosition();
    if (wasMoving) emit movingChanged();
}

void HorizonScrollText::step() {
    if (labels_ == 0) return;
    switch (mode_) {
    case 0: moveContinuous(); break;
    case 1: moveIntermittent(); break;
    case 2: moveFromOutside(); break;
    case 3: moveWandering(); break;
    default: return;
    }
    emit positionsChanged();
}

void HorizonScrollText::moveContinuous() {
    const double W = width_, T = textWidth_;
    if (direction_ == 0) {
        x1_ -= 1;
        x2_ -= 1;
        // A label that has wholly left goes behind the other. With a text of 60, a step takes the
        // labels from -60 and 0 to -61 and -1, and the first is then put at 59.
        if (x1_ < -T) x1_ = x2_ + T;
        if (x2_ < -T) x2_ = x1_ + T;
    } else {
        x1_ += 1;
        x2_ += 1;
        if (x1_ > W) x1_ = x2_ - T;
        if (x2_ > W) x2_ = x1_ - T;
    }
}

// The text runs out of the view completely, then reappears at once in its start position rather
// than sliding in.
void HorizonScrollText::moveIntermittent() {
    const double W = width_, T = textWidth_;
    if (direction_ == 0) {
        x1_ -= 1;
        if (x1_ < -T) x1_ = 0;
    } else {
        x1_ += 1;
        if (x1_ > W) x1_ = W - T;
    }
}

// The text re-enters from the opposite edge: just right of the view when moving left, just left of
// it when moving right.
void HorizonScrollText::moveFromOutside() {
    const double W = width_, T = textWidth_;
    if (direction_ == 0) {
        x1_ -= 1;
        if (x1_ < -T) x1_ = W;
    } else {
        x1_ += 1;
        if (x1_ > W) x1_ = -T;
    }
}

// The text swings back and forth whatever the direction setting; one exactly as wide as the view
// stays still. In a view of 100, a text of 140 turns after passing -42 or 2, which shows both ends
// with a small margin, and a text of 60 turns after passing 0 or 40.
void HorizonScrollText::moveWandering() {
    const double W = width_, T = textWidth_;
    if (T > W) {
        x1_ += wanderingOffset_;
        if (x1_ < -(T - W + 2))
            wanderingOffset_ = 1;
        else if (x1_ > 2)
            wanderingOffset_ = -1;
    } else if (T < W) {
        x1_ += wanderingOffset_;
        if (x1_ < 0)
            wanderingOffset_ = 1;
        else if (x1_ > W - T)
            wanderingOffset_ = -1;
    }
}
