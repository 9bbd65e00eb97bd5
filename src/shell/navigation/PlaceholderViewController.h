#pragma once
// The screen shown in place of one that is not part of the application yet: it says so in the
// user's language. The missing screen's class name is kept for logs and tests, never shown.

#include "shell/navigation/BaseViewController.h"

class PlaceholderViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit PlaceholderViewController(QString missingScreen, bool rootScreen = false, QObject* parent = nullptr);

    QString missingScreen() const { return missing_; }
    QString message() const;
    bool hasBackButton() const override { return !root_; }

signals:
    void messageChanged();

private:
    QString missing_;
    bool root_;
};
