#pragma once
// Shared pieces of the sign-in tests: a private data folder, Chinese as the device language, a
// fake clock for every timer, an application window whose toasts the tests read, and the sign-in
// service over a shared context whose REST client records each request and either holds it (the
// test answers it) or sends it to the local server.

#include "foundation/MLXLanguageManager.h"
#include "server/ClientConfig.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "shell/navigation/NavigationController.h"
#include "signin/SignInService.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <gtest/gtest.h>
#include <memory>

namespace signintest {

class RecordingRest : public QX_HttpRestHelper {
public:
    using QX_HttpRestHelper::QX_HttpRestHelper;
    struct Call {
        QString path;
        QVariantMap params;
        Result result;
    };
    QList<Call> calls;
    bool sendToServer = false;

    QStringList paths() const {
        QStringList out;
        for (const Call& c : calls) out << c.path;
        return out;
    }
    // Answers the last held request.
    void answer(bool success, const QVariant& object) { calls.last().result(success, object); }

protected:
    void postVariant(RestEndpoints::Variant variant, const QString& path, const QVariantMap& params,
                     const Result& result) override {
        calls.append({path, params, result});
        if (sendToServer) QX_HttpRestHelper::postVariant(variant, path, params, result);
    }
};

struct QuietToasts : ToastWindow {
    QStringList shown;
    void removeToast() override {}
    void showToastWarn(const QString& t) override { shown << t; }
    void showToastError(const QString& t) override { shown << t; }
};

class TestContext : public SharedContext {
public:
    TestContext() { helper = std::make_unique<RecordingRest>(&toasts, ip, &manager); }
    std::shared_ptr<IPServer> ipServer() override { return ip; }
    QX_HttpRestHelper* httpHelper() override { return helper.get(); }
    HttpServiceManager* httpManager() override { return &manager; }
    ToastWindow* window() override { return &toasts; }
    void setServerInfo(const std::optional<ServerConfigInfo>& line) override { appliedLines.append(line); }
    void getConfigJson() override {}
    void appVersionUpdate() override {}

    RecordingRest& rest() { return *helper; }

    std::shared_ptr<IPServer> ip = std::make_shared<IPServer>();
    IMLoginUserPtr user;
    HttpServiceManager manager{[this] { return user; }};
    QuietToasts toasts;
    std::unique_ptr<RecordingRest> helper;
    QList<std::optional<ServerConfigInfo>> appliedLines;
};

class SignInTest : public ::testing::Test {
protected:
    SignInTest() : clock_(std::make_shared<testsupport::FakeClock>()) {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        TimerFactory::setDefaultFactory(clock_);
        window_ = std::make_unique<UIWindow>(clock_);
        UIWindow::setKeyWindow(window_.get());
        // The guard against repeated sign-in taps belongs to the process: let it run out.
        clock_->advance(1000);
    }
    ~SignInTest() override {
        clock_->advance(1000);
        UIWindow::setKeyWindow(nullptr);
        window_.reset();
        TimerFactory::setDefaultFactory(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
        MLXLanguageManager::resetSystemLanguage();
        SecretStore::setShared(nullptr);
    }

    Toast& toast() { return *window_->toast(); }
    // The warning toasts shown so far.
    QStringList warnings() const {
        QStringList out;
        const QStringList texts = window_->toast()->texts();
        const QList<Toast::Kind> kinds = window_->toast()->kinds();
        for (int i = 0; i < texts.size(); ++i)
            if (kinds.at(i) == Toast::Warning) out << texts.at(i);
        return out;
    }
    void clearToasts() { clock_->advance(3000); }

    testsupport::ScopedDataDir dir_;
    std::shared_ptr<testsupport::FakeClock> clock_;
    std::unique_ptr<UIWindow> window_;
    TestContext context_;
    // The screens' requests go through the recording REST client of context_.
    std::shared_ptr<signin::SignInService> service_ = signin::SignInService::over(&context_);
};

// A local server with a fixed SMS code, started once for the test program.
testsupport::DevServer& devServer();
inline const QString kSmsCode = QStringLiteral("246810");

// Points the context at the local server and lets its requests through.
void connectToDevServer(TestContext& context);

}  // namespace signintest
