#pragma once
// The marquee: one line of text moving sideways inside the view, one point per timer tick, in one
// of four modes (0 continuous, 1 intermittent, 2 from outside, 3 wandering) and two directions
// (0 towards the left, 1 towards the right). This object holds the positions; the view
// (HorizonScrollTextView.qml) draws the labels where it says and gives it its size.

#include "foundation/Timer.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class HorizonScrollText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont NOTIFY textChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY settingsChanged)
    Q_PROPERTY(int moveMode READ moveMode WRITE setMoveMode NOTIFY settingsChanged)
    Q_PROPERTY(int moveDirection READ moveDirection WRITE setMoveDirection NOTIFY settingsChanged)
    Q_PROPERTY(double selfWidth READ selfWidth WRITE setSelfWidth NOTIFY sizeChanged)
    Q_PROPERTY(double selfHeight READ selfHeight WRITE setSelfHeight NOTIFY sizeChanged)
    Q_PROPERTY(double textWidth READ textWidth NOTIFY textChanged)
    Q_PROPERTY(int labelCount READ labelCount NOTIFY positionsChanged)
    Q_PROPERTY(double label1X READ label1X NOTIFY positionsChanged)
    Q_PROPERTY(double label2X READ label2X NOTIFY positionsChanged)
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)

public:
    explicit HorizonScrollText(QObject* parent = nullptr);
    // With a given timer factory (the default factory otherwise) and size.
    HorizonScrollText(std::shared_ptr<TimerFactory> timers, double width, double height, QObject* parent = nullptr);
    ~HorizonScrollText() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    QFont textFont() const { return font_; }
    void setTextFont(const QFont& font);
    QColor textColor() const { return color_; }
    void setTextColor(const QColor& color);
    double speed() const { return speed_; }
    // Stores the interval and (re)starts moving.
    void setSpeed(double seconds);
    int moveMode() const { return mode_; }
    // Stops, rebuilds the labels at the mode's start positions for the current direction, moves.
    void setMoveMode(int mode);
    int moveDirection() const { return direction_; }
    // Takes effect at the next step; the labels stay where they are until the next setMoveMode().
    void setMoveDirection(int direction);
    double selfWidth() const { return width_; }
    void setSelfWidth(double w);
    double selfHeight() const { return height_; }
    void setSelfHeight(double h);
    // The measured width can be replaced, so that tests need not depend on font metrics.
    void setTextWidthForTesting(double width);

    double textWidth() const { return textWidth_; }
    int labelCount() const { return labels_; }
    double label1X() const { return x1_; }
    double label2X() const { return x2_; }
    bool moving() const { return timer_ && timer_->isActive(); }

    Q_INVOKABLE void move();
    Q_INVOKABLE void stop();
    // One timer tick (public for the view's tests; the timer calls it).
    void step();

signals:
    void textChanged();
    void textColorChanged();
    void settingsChanged();
    void sizeChanged();
    void positionsChanged();
    void movingChanged();

private:
    void updateTextWidth();
    void updateLabelsFrame();
    void resetLabelsPosition();
    void moveContinuous();
    void moveIntermittent();
    void moveFromOutside();
    void moveWandering();

    std::shared_ptr<TimerFactory> timers_;
    std::unique_ptr<Timer> timer_;
    double width_ = 100, height_ = 20;
    int mode_ = 3, direction_ = 0, wanderingOffset_ = -1;
    QString text_;
    QFont font_;
    QColor color_ = Qt::black;
    double speed_ = 0.03;
    double textWidth_ = 0;
    bool fixedTextWidth_ = false;
    int labels_ = 0;
    double x1_ = 0, x2_ = 0;
};
