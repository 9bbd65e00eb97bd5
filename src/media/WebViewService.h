#pragma once
// What the web page screen needs besides its screen context: the users it acts for, the
// web-menu path table of its account, the clipboard and the haptic tap. Implemented once
// (forAccount); tests use the recording fake tests/support/FakeWebViewService.h.

#include <QString>
#include <QStringList>
#include <memory>

class Account;
class MyDataBase;
class Queue;

class WebViewService {
public:
    virtual ~WebViewService() = default;

    // The signed-in user of the screen's account; empty without one.
    virtual QString userId() const = 0;
    // The user of the application's current account, whose floating-ball switch is kept.
    virtual QString appUserId() const = 0;
    // Stores the address as the last path of each group id, for the user; returns when stored.
    // Nothing without an account.
    virtual void updatePaths(const QString& path, const QStringList& groupIds, const QString& userId) = 0;
    // Puts the text on the clipboard; false when there is none.
    virtual bool copyText(const QString& text) = 0;
    // The heavy haptic tap; nothing on machines without one.
    virtual void impact() = 0;

    // The account's own (null: a screen without an account, which stores no path).
    static std::shared_ptr<WebViewService> forAccount(const std::shared_ptr<Account>& account);
    // The same over a database and its queue (the web-menu path table, written on the queue and
    // waited for) for the user.
    static std::shared_ptr<WebViewService> overDatabase(std::weak_ptr<Queue> queue, std::weak_ptr<MyDataBase> database,
                                                        QString userId);
};
