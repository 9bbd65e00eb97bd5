#pragma once
// A thin green line for web pages that advances on its own timer: quickly up to 80 %, then slowly,
// until the page reports that it finished; then it fills and goes away a quarter second later.
// The drawn fraction (strokeEnd) may pass 1 while the slow phase runs on; views clamp it.

#include "foundation/Timer.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class WebViewProgressLayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(double strokeEnd READ strokeEnd NOTIFY strokeEndChanged)
    Q_PROPERTY(double lineWidth READ lineWidth CONSTANT)
    Q_PROPERTY(bool hidden READ isHidden NOTIFY hiddenChanged)

public:
    static constexpr int kTickMs = 3;
    static constexpr int kRemoveDelayMs = 250;
    static constexpr double kFastStep = 0.01;
    static constexpr double kSlowStep = 0.002;
    static constexpr double kSlowFrom = 0.8;

    // The timer starts at once.
    explicit WebViewProgressLayer(std::shared_ptr<TimerFactory> timers = nullptr, QObject* parent = nullptr);
    ~WebViewProgressLayer() override;

    double strokeEnd() const { return strokeEnd_; }
    double plusWidth() const { return plusWidth_; }
    double lineWidth() const { return 2; }
    bool isHidden() const { return hidden_; }
    // True once the layer left its superlayer (with hidden).
    bool isRemoved() const { return removed_; }
    bool timerRunning() const { return timer_ != nullptr; }

    // One tick of the timer.
    void pathChanged();
    // Fires the timer now (nothing once it was closed).
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void finishedLoad();
    Q_INVOKABLE void closeTimer();

signals:
    void strokeEndChanged();
    void hiddenChanged();
    // The layer left its superlayer.
    void removed();

private:
    void setStrokeEnd(double value);

    std::shared_ptr<TimerFactory> timers_;
    std::unique_ptr<Timer> timer_;
    std::unique_ptr<Timer> removeTimer_;
    double strokeEnd_ = 0;
    double plusWidth_ = kFastStep;
    bool hidden_ = false;
    bool removed_ = false;
};
