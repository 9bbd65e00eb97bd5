#pragma once
// The window's toasts and HUDs. Code asks for them here (the window operations of the original
// client: warning, error, SMS, loading, sign-out warning, check mark, info text, global HUD and
// the guide pages); one QML overlay (ToastOverlay.qml) draws what this model holds.
//
// Each toast is one row, in the order shown; later rows are drawn on top. Timed toasts hide by
// themselves on the injected timers; the loading HUD stays until removeToast(). The operations
// belong to the main thread; a call from another thread is carried over to it.

#include "foundation/Timer.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

class Toast : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Toast belongs to a UIWindow")
    // True while a HUD covers the root view, so that no tap reaches the screen under it.
    Q_PROPERTY(bool blocking READ blocking NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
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
    int count() const { return int(entries_.size()); }
    bool guideVisible() const { return guideVisible_; }
    // The texts of the rows, in order (for tests and diagnostics).
    QStringList texts() const;
    QList<Kind> kinds() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void changed();
    void guideVisibleChanged();

private:
    struct Entry {
        quint64 serial = 0;
        Kind kind = Warning;
        QString text;
        std::unique_ptr<Timer> timer;
        std::function<void()> atHide;
    };
    void add(Kind kind, const QString& text, int hideAfterMs, std::function<void()> atHide = nullptr);
    void hide(quint64 serial);
    static bool onRootView(Kind kind) { return kind != GlobalHud && kind != Text; }

    std::shared_ptr<TimerFactory> timers_;
    std::vector<std::unique_ptr<Entry>> entries_;
    quint64 nextSerial_ = 1;
    bool guideVisible_ = false;
};
