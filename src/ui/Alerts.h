#pragma once
// Alerts drawn over the whole window: the application's own ConfirmAlertView and the platform-like
// UIAlertController with its shortcut forms and the "rejects dismiss" flag. Both are shown on a
// UIWindow's alert stack and drawn by its overlay (ConfirmAlertView.qml, SystemAlertView.qml).

#include "ui/RowListModel.h"
#include "ui/UIWindow.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ConfirmAlertView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    // A null text means the part is absent (no label, no button).
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString sureTitle READ sureTitle CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)
    Q_PROPERTY(bool hasTitle READ hasTitle CONSTANT)
    Q_PROPERTY(bool hasMessage READ hasMessage CONSTANT)
    Q_PROPERTY(bool hasSure READ hasSure CONSTANT)
    Q_PROPERTY(bool hasCancel READ hasCancel CONSTANT)

public:
    static constexpr int kSureTag = 2;
    static constexpr int kCancelTag = 1;

    ConfirmAlertView(const QString& title, const QString& message, const QString& sureBtn,
                     const QString& cancleBtn, QObject* parent = nullptr);

    QString title() const { return title_; }
    QString message() const { return message_; }
    QString sureTitle() const { return sure_; }
    QString cancelTitle() const { return cancel_; }
    bool hasTitle() const { return !title_.isNull(); }
    bool hasMessage() const { return !message_.isNull(); }
    bool hasSure() const { return !sure_.isNull(); }
    bool hasCancel() const { return !cancel_.isNull(); }

    // The block gets 2 when the confirm button is tapped; the cancel button never calls it.
    void setResultIndex(std::function<void(int)> block) { resultIndex_ = std::move(block); }
    // Shows the alert on the window (the key window by default), which then owns it.
    void showAlertView(UIWindow* window = nullptr);
    bool isShown() const { return window_ != nullptr; }
    // Both buttons: report the confirm button, then close at once (the alert is released).
    Q_INVOKABLE void buttonEvent(int tag);

private:
    QString title_, message_, sure_, cancel_;
    std::function<void(int)> resultIndex_;
    QPointer<UIWindow> window_;
};

// One button of a UIAlertController.
struct AlertAction {
    int index = 0;  // the row's id: buttons are only ever added
    QString title;
    int style = 0;  // a UIAlertController::ActionStyle
    std::function<void()> handler;
};

// The buttons of a UIAlertController, one row each: "title" and "style" (0 default, 1 cancel,
// 2 destructive). A button added later inserts its row only.
class AlertActionModel : public ui::RowListModel<AlertAction> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to a UIAlertController")

public:
    explicit AlertActionModel(QObject* parent = nullptr);
};

class UIAlertController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(AlertActionModel* actions READ actions CONSTANT)

public:
    enum ActionStyle { Default = 0, Cancel = 1, Destructive = 2 };
    Q_ENUM(ActionStyle)
    // The shortcut forms' block: the alert, the index of the tapped action and the index 0.
    using TapBlock = std::function<void(UIAlertController* alert, int actionIndex, int index)>;

    UIAlertController(const QString& title, const QString& message, QObject* parent = nullptr);

    QString title() const { return title_; }
    QString message() const { return message_; }
    AlertActionModel* actions() const { return actions_; }
    int actionCount() const { return actions_->count(); }
    QStringList actionTitles() const;

    void addAction(const QString& title, ActionStyle style, std::function<void()> handler = nullptr);
    // When set, tapping any button other than a cancel-style one runs its handler and the alert
    // stays on screen.
    void setRejectsDismiss(bool rejects) { rejectsDismiss_ = rejects; }
    bool rejectsDismiss() const { return rejectsDismiss_; }

    // Presents on the window (the key window by default), which then owns the alert.
    void present(UIWindow* window = nullptr);
    bool isPresented() const { return window_ != nullptr; }
    Q_INVOKABLE void tapAction(int index);

    // A titled alert with an OK button (when ok is not empty) and a cancel-style button (when
    // cancel is not empty); both report to the block with index 0.
    static UIAlertController* alertTitle(const QString& title, const QString& message, const QString& ok,
                                         const QString& cancel, TapBlock tapBlock, UIWindow* window = nullptr);
    // One button "确定".
    static UIAlertController* alert(const QString& title, const QString& message, TapBlock tapBlock,
                                    UIWindow* window = nullptr);
    // Title "友情提示", one button "确定".
    static UIAlertController* alertMessage(const QString& message, TapBlock tapBlock, UIWindow* window = nullptr);

private:
    void dismiss();
    QString title_, message_;
    AlertActionModel* actions_;
    bool rejectsDismiss_ = false;
    QPointer<UIWindow> window_;
};
