#pragma once
// Shared pieces of the settings tests: a private data folder, Chinese as the device language, a
// fake clock for every timer, a window whose toasts and alerts the tests read, and a recording
// settings service whose requests the tests answer.

#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "profile/SettingsService.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "ui/Alerts.h"
#include "ui/UIWindow.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace profiletest {

class FakeSettingsService : public SettingsService {
public:
    struct Call {
        QString what;
        QStringList args;
        Done done;
    };
    QList<Call> calls;
    RosterElementEntity user;
    QString version = QStringLiteral("v1.0.0(1)");
    QString status;
    // What the service saw when it was asked to rebuild (the order of the calls).
    QStringList events;

    QStringList names() const {
        QStringList out;
        for (const Call& c : calls) out << c.what;
        return out;
    }
    int count(const QString& what) const { return int(names().count(what)); }
    // Answers the latest request of that kind.
    void answer(const QString& what, bool ok, const QVariant& data = QVariant()) {
        for (qsizetype i = calls.size() - 1; i >= 0; --i)
            if (calls[i].what == what) {
                const Done done = calls[i].done;
                if (done) done(ok, data);
                return;
            }
        ADD_FAILURE() << "no request " << what.toStdString();
    }

    RosterElementEntity me() const override { return user; }
    QString appVersion() const override { return version; }
    QString versionStatus() const override { return status; }
    void updateFriendVerification(const QString& value, Done done) override {
        calls.append({QStringLiteral("updateFriendVerification"), {value}, std::move(done)});
    }
    void getAddMethods(Done done) override { calls.append({QStringLiteral("getAddMethods"), {}, std::move(done)}); }
    void saveAddMethod(const QString& key, const QString& value, Done done) override {
        calls.append({QStringLiteral("saveAddMethod"), {key, value}, std::move(done)});
    }
    void addComplaint(const QString& text, Done done) override {
        calls.append({QStringLiteral("addComplaint"), {text}, std::move(done)});
    }
    void destroyAccount(Done done) override { calls.append({QStringLiteral("destroyAccount"), {}, std::move(done)}); }
    void logout() override {
        calls.append({QStringLiteral("logout"), {}, nullptr});
        events << QStringLiteral("logout");
    }
    void rebuildScreens() override {
        calls.append({QStringLiteral("rebuildScreens"), {}, nullptr});
        events << QStringLiteral("rebuild:") + MLXLanguage::currentLanguage();
    }
};

class ProfileTest : public ::testing::Test {
protected:
    ProfileTest() : clock_(std::make_shared<testsupport::FakeClock>()) {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        TimerFactory::setDefaultFactory(clock_);
        window_ = std::make_unique<UIWindow>(clock_);
        UIWindow::setKeyWindow(window_.get());
        stack_.window = window_.get();
        stack_.timers = clock_;
    }
    ~ProfileTest() override {
        stack_.nav.reset();
        UIWindow::setKeyWindow(nullptr);
        window_.reset();
        TimerFactory::setDefaultFactory(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
        MLXLanguageManager::resetSystemLanguage();
    }

    QStringList toasts() const { return window_->toast()->texts(); }
    // The alert on top of the window (null when none).
    UIAlertController* topAlert() const { return qobject_cast<UIAlertController*>(window_->alerts()->top()); }
    // Taps the button of the top alert with that title.
    bool tapAlert(const QString& title) {
        UIAlertController* alert = topAlert();
        if (!alert) return false;
        const int index = int(alert->actionTitles().indexOf(title));
        if (index < 0) return false;
        alert->tapAction(index);
        return true;
    }

    testsupport::ScopedDataDir dir_;
    std::shared_ptr<testsupport::FakeClock> clock_;
    std::unique_ptr<UIWindow> window_;
    testsupport::ScreenStack stack_;
    std::shared_ptr<FakeSettingsService> service_ = std::make_shared<FakeSettingsService>();
};

}  // namespace profiletest
