#pragma once
// The fixture of the contact search tests: a roster of three friends and two groups in a fake
// service, a window whose toasts and alerts the tests read, and a fake clock for every timer.

#include "FakeContactSearchService.h"
#include "contacts/search/SearchContactViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "ui/UIWindow.h"

#include <gtest/gtest.h>

namespace contactsearchtest {

using testsupport::FakeContactSearchService;


inline QStringList uidsOf(const QList<RosterElementEntityPtr>& list) {
    QStringList out;
    for (const auto& r : list) out << r->user_uid;
    return out;
}

inline QString hitNames(const QList<contacts::ContactSearchHit>& hits) {
    QStringList out;
    for (const auto& h : hits) out << (h.ree ? QStringLiteral("u:") + h.ree->user_uid : QStringLiteral("g:") + h.ge->g_id);
    return out.join(QLatin1Char(' '));
}

// "plain[hit]plain" of highlight pieces.
inline QString pieces(const QVariantList& segments) {
    QString out;
    for (const QVariant& v : segments) {
        const QVariantMap m = v.toMap();
        out += m.value("hit").toBool() ? QLatin1Char('[') + m.value("text").toString() + QLatin1Char(']')
                                       : m.value("text").toString();
    }
    return out;
}

class ContactSearchTest : public ::testing::Test {
protected:
    ContactSearchTest() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        stack.window = &window;
        stack.timers = clock;
        // The forward card's picture is asked for and never answered: no download outlives a test.
        stack.loadImage = [this](const QString& url, std::function<void(const QImage&)>) { imagesAsked << url; };
        service->addFriend("2001", QStringLiteral("张伟"));
        service->addFriend("2002", QStringLiteral("Lily"), QStringLiteral("同事小王"));
        service->addFriend("2003", QStringLiteral("王芳"), QStringLiteral("王芳姐"));
        service->addGroup("g1", QStringLiteral("张家群"), QStringLiteral("伟哥"));
        service->addGroup("g2", QStringLiteral("王芳"));
    }
    ~ContactSearchTest() override {
        stack.nav.reset();
        Singleton::sharedSingleton().clear();
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // The screen pushed over `below` placeholders (the first of them the root).
    template <class Screen>
    Screen* pushOver(Screen* screen, int below) {
        auto* root = new PlaceholderViewController(QStringLiteral("Root"));
        stack.show(root);
        for (int i = 1; i < below; ++i)
            stack.nav->pushViewController(new PlaceholderViewController(QStringLiteral("S%1").arg(i)), false);
        stack.nav->pushViewController(screen, false);
        return screen;
    }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>(1'700'000'000'000);
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    QStringList imagesAsked;
    std::shared_ptr<FakeContactSearchService> service = std::make_shared<FakeContactSearchService>();
};


}  // namespace contactsearchtest
