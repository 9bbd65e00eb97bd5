#pragma once
// The opening card of a received red packet, shown over a chat: the sender's avatar and name, the
// greeting and an open button. The wallet provides the card (its install() sets the maker). The
// chat presents it with a dimmed background whose tap dismisses it
// while allowed.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Account;

class OpenHongCardView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString fromNickname READ fromNickname NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY contentChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool dismissOnBackgroundTap READ dismissOnBackgroundTap NOTIFY shownChanged)

public:
    using QObject::QObject;

    void setFromNickname(const QString& name, const QString& text, const QString& url);
    QString fromNickname() const { return name_; }
    QString text() const { return text_; }
    QString avatarUrl() const { return url_; }

    // Run when the open button is tapped, and once the open animation has started.
    void setDisableDismiss(std::function<void()> block) { disableDismiss_ = std::move(block); }
    void setOpenRed(std::function<void()> block) { openRed_ = std::move(block); }

    // Presenting: pops the card in; background taps dismiss it while allowed.
    void popUp();
    void setDismissOnBackgroundTap(bool enabled);
    bool dismissOnBackgroundTap() const { return dismissOnTap_; }
    bool shown() const { return shown_; }
    void dismiss();
    // Removes the card and its background.
    void closeView() { dismiss(); }

    // The QML component that draws the card; it binds to this object as "card".
    virtual QUrl viewComponent() const = 0;

    // What the view calls.
    Q_INVOKABLE void backgroundTapped();
    // The open button: the dismissal block, then the open block as the animation starts.
    Q_INVOKABLE void openTapped();

    // The maker of cards, set by the wallet.
    using Maker = std::function<OpenHongCardView*(const std::shared_ptr<Account>& account)>;
    static void setMaker(Maker maker);
    static bool hasMaker();
    static OpenHongCardView* make(const std::shared_ptr<Account>& account);

signals:
    void contentChanged();
    void shownChanged();
    // The card left the screen.
    void dismissed();

private:
    QString name_, text_, url_;
    std::function<void()> disableDismiss_, openRed_;
    bool shown_ = false;
    bool dismissOnTap_ = true;
};
