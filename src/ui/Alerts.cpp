/*
 * Runs the life of two kinds of alert, from being shown on a window's alert stack to their own
 * deferred deletion. Showing one sets window_ and makes the stack its parent; closing removes it,
 * clears window_ and calls deleteLater(). A set window_ thus means "on screen", and it guards
 * against showing or closing twice. The static forms of UIAlertController all go through
 * alertTitle(), which builds, presents and returns the alert.
 */
#include "ui/Alerts.h"

#include "foundation/MLXLanguageManager.h"

ConfirmAlertView::ConfirmAlertView(const QString& title, const QString& message, const QString& sureBtn,
                                   const QString& cancleBtn, QObject* parent)
    : QObject(parent), title_(title), message_(message), sure_(sureBtn), cancel_(cancleBtn) {}

void ConfirmAlertView::showAlertView(UIWindow* window) {
    if (!window) window = UIWindow::keyWindow();
    // With no window to use, nothing is shown and ownership does not change, so the caller still
    // has to free the alert.
    if (!window || window_) return;
    window_ = window;
    setParent(window->alerts());
    window->alerts()->push(this, QStringLiteral("confirm"));
}

void ConfirmAlertView::buttonEvent(int tag) {
    if (!window_) return;  // already closed: a second tap does nothing
    // The block runs while the alert is still shown. Any other tag closes without a report.
    if (tag == kSureTag && resultIndex_) resultIndex_(kSureTag);
    if (window_) window_->alerts()->remove(this);
    window_ = nullptr;
    // Deletion waits for the event loop because the tap that led here may still be using this
    // object.
    deleteLater();
}

AlertActionModel::AlertActionModel(QObject* parent)
    : RowListModel({{"title", [](const AlertAction& a) { return QVariant(a.title); }},
                    {"style", [](const AlertAction& a) { return QVariant(a.style); }}},
                   [](const AlertAction& a) { return QString::number(a.index); }, parent) {}

UIAlertController::UIAlertController(const QString& title, const QString& message, QObject* parent)
    : QObject(parent), title_(title), message_(message), actions_(new AlertActionModel(this)) {}

QStringList UIAlertController::actionTitles() const {
    QStringList out;
    for (const AlertAction& a : actions_->rows()) out << a.title;
    return out;
}

void UIAlertController::addAction(const QString& title, ActionStyle style, std::function<void()> handler) {
    // The count before appending becomes the index, so the first button gets 0 and an index always
    // equals its row, which tapAction() relies on.
    actions_->append({actionCount(), title, int(style), std::move(handler)});
}

void UIAlertController::present(UIWindow* window) {
    if (!window) window = UIWindow::keyWindow();
    if (!window || window_) return;
    window_ = window;
    setParent(window->alerts());
    window->alerts()->push(this, QStringLiteral("system"));
}

void UIAlertController::dismiss() {
    if (!window_) return;
    window_->alerts()->remove(this);
    window_ = nullptr;
    deleteLater();
}

void UIAlertController::tapAction(int index) {
    if (!window_ || index < 0 || index >= actionCount()) return;
    // The copy keeps the handler intact even if it adds buttons and the model's storage moves.
    const AlertAction action = actions_->at(index);
    // Closing comes before the handler, so the handler finds the alert no longer presented. The
    // object itself lives until the event loop deletes it, so the handler may use the pointer but
    // must not keep it. With rejectsDismiss_ set, a Default tap leaves the alert open and a Cancel
    // tap closes it.
    if (!rejectsDismiss_ || action.style == Cancel) dismiss();
    if (action.handler) action.handler();
}

UIAlertController* UIAlertController::alertTitle(const QString& title, const QString& message, const QString& ok,
                                                 const QString& cancel, TapBlock tapBlock, UIWindow* window) {
    auto* alert = new UIAlertController(title, message);
    if (!ok.isEmpty())
        alert->addAction(ok, Default, [alert, tapBlock] {
            if (tapBlock) tapBlock(alert, 0, 0);
        });
    if (!cancel.isEmpty()) {
        // Taken before the button is added: 1 when there is an OK button, 0 when ok is empty. A
        // block must not assume that 0 means OK.
        const int actionIndex = alert->actionCount();
        alert->addAction(cancel, Cancel, [alert, tapBlock, actionIndex] {
            if (tapBlock) tapBlock(alert, actionIndex, 0);
        });
    }
    alert->present(window);
    // Without a window the alert has no parent to free it, so it is deleted here. Callers must
    // expect null, and the block is then never called.
    if (!alert->isPresented()) {
        delete alert;
        return nullptr;
    }
    return alert;
}

UIAlertController* UIAlertController::alert(const QString& title, const QString& message, TapBlock tapBlock,
                                            UIWindow* window) {
    // The empty cancel text leaves a single button, so the block can only receive action index 0.
    return alertTitle(title, message, mlxTr(QStringLiteral("确定")), QString(), std::move(tapBlock), window);
}

UIAlertController* UIAlertController::alertMessage(const QString& message, TapBlock tapBlock, UIWindow* window) {
    return alertTitle(mlxTr(QStringLiteral("友情提示")), message, mlxTr(QStringLiteral("确定")), QString(),
                      std::move(tapBlock), window);
}
