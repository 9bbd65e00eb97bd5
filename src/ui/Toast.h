#pragma once
// The window's toasts and HUDs. Code asks for them here (the window operations of the original
// client: warning, error, SMS, loading, sign-out warning, check mark, info text, global HUD and
// the guide pages); one QML overlay (ToastOverlay.qml) draws what this model holds.
//
// Each toast is one row, in the order shown; later rows are drawn on top. Showing or hiding one
// toast inserts or removes its row only, so the boxes of the others stay as they are. Timed
// toasts hide by themselves on the injected timers; the loading HUD stays until removeToast().
// The operations belong to the main thread; a call from another thread is carried over to it.

#include "foundation/Timer.h"
#include "ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <memory>

// One shown toast.
struct ToastRow {
    quint64 serial = 0;  // the row's id; never reused
    int kind = 0;        // a Toast::Kind
    QString text;
};

class Toast : public ui::RowListModel<ToastRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Toast belongs to a UIWindow")
    // True while a HUD covers the root view, so that no tap reaches the screen under it.
    Q_PROPERTY(bool blocking READ blocking NOTIFY changed)
    Q_PROPERTY(bool guideVisible READ guideVisible NOTIFY guideVisibleChanged)

public:
    enum Kind { Warning, Error, Sms, Loading, LogoutWarning, CheckMark, GlobalHud, Text };
    Q_ENUM(Kind)
    enum Role { KindRole = Qt::UserRole + 1, ImageRole, TextRole, BlockingRole, OnWindowRole, SerialRole };

    // Hide delays, in milliseconds.
    static constexpr int kTimedToastMs = 1000;
    static constexpr int kCheckMarkWithBlockMs = 2000;
    static constexpr int kCheckMarkMs = 500;
    static constexpr int kTextToastMs = 3000;

    explicit Toast(std::shared_ptr<TimerFactory> timers = nullptr, QObject* parent = nullptr);
    ~Toast() override;

    Q_INVOKABLE void showToastWarn(const QString& text);
    Q_INVOKABLE void showToastError(const QString& text);
    Q_INVOKABLE void showSMSSuccess();
    // A null text shows "加载中"; an empty text shows an empty label.
    Q_INVOKABLE void showLoadingWithContent(const QString& text = QString());
    // Empty text: runs the block at once and shows nothing.
    void showLogoutWarn(const QString& text, std::function<void()> complete);
    // The check mark: hides after 2 s with a block, 0.5 s without, then runs the block.
    void showUserDefineToast_OK(const QString& text, std::function<void()> atHide);
    Q_INVOKABLE void showUserDefineToast_OK(const QString& text) { showUserDefineToast_OK(text, nullptr); }
    // A text toast in the middle of the window for 3 s under the title "友情提示" (not shown).
    Q_INVOKABLE void showToastInfo(const QString& text);
    Q_INVOKABLE void showToast(const QString& title, const QString& content);
    // Hides the most recent loading HUD; when none is shown, the most recent HUD of the root view.
    Q_INVOKABLE void removeToast();
    // YES: a plain spinner HUD on the window itself (over modal screens too); NO hides the latest.
    Q_INVOKABLE void showGlobalHUD(bool show);
    Q_INVOKABLE void showGuideView();
    // The guide's enter button.
    Q_INVOKABLE void enterFromGuide();

    bool blocking() const;
    bool guideVisible() const { return guideVisible_; }
    // The texts of the rows, in order (for tests and diagnostics).
    QStringList texts() const;
    QList<Kind> kinds() const;

signals:
    void changed();
    void guideVisibleChanged();

private:
    // What a shown toast does when it goes.
    struct Pending {
        std::unique_ptr<Timer> timer;
        std::function<void()> atHide;
    };
    static QString idOf(quint64 serial) { return QString::number(serial); }
    void add(Kind kind, const QString& text, int hideAfterMs, std::function<void()> atHide = nullptr);
    void hide(quint64 serial);
    static bool onRootView(Kind kind) { return kind != GlobalHud && kind != Text; }

    std::shared_ptr<TimerFactory> timers_;
    std::map<quint64, Pending> pending_;
    quint64 nextSerial_ = 1;
    bool guideVisible_ = false;
};
