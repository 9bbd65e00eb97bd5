#pragma once
// The new-message notice: one switch for the message tones, kept in "isoffFlag1" ("0" on, "1"
// off) and in the tone setting the chat's sound player reads; both are written together. The
// do-not-disturb screen beside it stores nothing and nothing opens it.

#include "shell/navigation/BaseViewController.h"

namespace profile {

class NewmsgNoticeViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool tonesOn READ tonesOn NOTIFY tonesOnChanged)

public:
    explicit NewmsgNoticeViewController(QObject* parent = nullptr);

    // 0 on, 1 off.
    int isoffFlag() const { return isoffFlag_; }
    bool tonesOn() const { return isoffFlag_ == 0; }

    void viewDidLoad() override;
    Q_INVOKABLE void switchClick();

signals:
    void tonesOnChanged();

private:
    void setFlag(int flag);
    int isoffFlag_ = 0;
};

class NodisturbViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool switchOn READ switchOn NOTIFY switchOnChanged)

public:
    explicit NodisturbViewController(QObject* parent = nullptr);

    bool switchOn() const { return isoffFlag_ == 0; }
    Q_INVOKABLE void switchClick();

signals:
    void switchOnChanged();

private:
    int isoffFlag_ = 1;
};

}  // namespace profile
