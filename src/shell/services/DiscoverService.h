#pragma once
// What the discover tab and the web tab read from the app config: the configured web pages
// ("h5config", a JSON array of {"title", "url"}) and the web tab's "discovery" and "explore"
// addresses, and the floating web ball. Read at each call (the app config may arrive late).
// Implemented once over the signed-in account; tests use the recording fake in tests/support.

#include <QList>
#include <QString>
#include <memory>

class Account;

class DiscoverService {
public:
    // One configured web page.
    struct Page {
        QString title;
        QString url;
        bool operator==(const Page&) const = default;
    };

    virtual ~DiscoverService() = default;

    // The usable pages of "h5config" (parseH5Config); none before the app config arrived.
    virtual QList<Page> pages() const = 0;
    virtual QString discoveryAddress() const = 0;
    virtual QString exploreAddress() const = 0;

    // ---- the floating web ball over the tabs ----
    // The address of its picture stored for the user; empty: none (the placeholder shows).
    virtual QString floatingBallImage() const = 0;
    // Whether the user left it shown.
    virtual bool floatingBallShown() const = 0;
    // What its tap opens: the last group web page, else the menu's home page (both empty: none).
    struct WebBallTarget {
        QString path;
        QString home;
    };
    virtual WebBallTarget floatingBallTarget() const = 0;

    // The usable entries of an "h5config" text: none for an empty text, a text that is not JSON or
    // not an array. Elements that are not objects with a "title" text and an http(s) "url" are
    // skipped.
    static QList<Page> parseH5Config(const QString& text);

    static std::shared_ptr<DiscoverService> overAccount(const std::shared_ptr<Account>& account);
};
