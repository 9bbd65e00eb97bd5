#pragma once
// A web page for tests: a history of addresses with a current entry, and the navigations the page
// was asked to make. Loads finish at once unless `holdLoads` is set (then finishLoad() ends them).
// Header-only and without its own meta-object, so that any suite linking the shell can use it.

#include "shell/tabs/WebPage.h"

#include <QStringList>
#include <QVector>

class FakeWebPage : public WebPage {
public:
    using WebPage::WebPage;

    QString title() const override { return title_; }
    QUrl url() const override { return index_ >= 0 ? history_.at(index_) : QUrl(); }
    double estimatedProgress() const override { return progress_; }
    bool canGoBack() const override { return index_ > 0; }
    int backListCount() const override { return index_ > 0 ? index_ : 0; }

    void load(const QUrl& url) override {
        calls << QStringLiteral("load %1").arg(url.toString());
        if (!decideNavigation(url)) return;
        history_.resize(index_ + 1);
        history_.append(url);
        ++index_;
        started();
    }
    void reload() override {
        calls << QStringLiteral("reload");
        if (index_ >= 0) started();
    }
    bool goBack() override { return goToBackListItem(-1); }
    bool goToBackListItem(int offset) override {
        calls << QStringLiteral("back %1").arg(offset);
        if (refuseBack || offset >= 0 || index_ + offset < 0) return false;
        index_ += offset;
        started();
        return true;
    }
    void scrollToTop() override {
        calls << QStringLiteral("scrollToTop");
        ++scrolledToTop;
    }

    // A link followed inside the page (goes through the navigation policy like a real click).
    void followLink(const QUrl& url) {
        if (!decideNavigation(url)) return;
        history_.resize(index_ + 1);
        history_.append(url);
        ++index_;
        started();
    }
    void setTitle(const QString& t) {
        title_ = t;
        emit titleChanged();
    }
    void setProgress(double p) {
        progress_ = p;
        emit estimatedProgressChanged();
    }
    void finishLoad(bool ok = true) {
        setProgress(1);
        emit loadFinished(ok);
    }
    void crashContent() { emit renderProcessTerminated(); }
    void redirectByServer() { emit serverRedirected(); }
    void failNavigation(bool afterCommit) {
        emit navigationFailed(afterCommit);
        emit loadFinished(false);
    }

    bool holdLoads = false;
    bool refuseBack = false;
    int scrolledToTop = 0;
    QStringList calls;

private:
    void started() {
        emit urlChanged();
        emit canGoBackChanged();
        emit loadStarted();
        setProgress(0.1);
        if (!holdLoads) finishLoad(true);
    }

    QVector<QUrl> history_;
    int index_ = -1;
    QString title_;
    double progress_ = 0;
};

// Installs itself as the maker of every web page and as the system browser for its lifetime:
// records the fake pages made and the addresses handed to the system.
class FakeWebPages {
public:
    FakeWebPages() {
        WebPage::installMaker([this]() -> std::unique_ptr<WebPage> {
            auto page = std::make_unique<FakeWebPage>();
            page->holdLoads = holdLoads;
            pages.append(page.get());
            return page;
        });
        WebPage::installExternalOpener([this](const QUrl& url) {
            handedOver << url.toString();
            return true;
        });
    }
    ~FakeWebPages() {
        WebPage::installMaker({});
        WebPage::installExternalOpener({});
    }
    FakeWebPages(const FakeWebPages&) = delete;
    FakeWebPages& operator=(const FakeWebPages&) = delete;

    FakeWebPage* last() const { return pages.isEmpty() ? nullptr : pages.last(); }

    QList<FakeWebPage*> pages;
    QStringList handedOver;
    bool holdLoads = false;  // for the pages made from now on
};
