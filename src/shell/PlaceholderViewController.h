#pragma once
// The screen shown in place of one that is not part of the application yet: it names the missing
// screen so that a person trying the client sees what a tap would open.

#include "shell/BaseViewController.h"

class PlaceholderViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString missingScreen READ missingScreen CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    explicit PlaceholderViewController(QString missingScreen, bool rootScreen = false, QObject* parent = nullptr);

    QString missingScreen() const { return missing_; }
    QString message() const;
    bool hasBackButton() const override { return !root_; }

private:
    QString missing_;
    bool root_;
};
