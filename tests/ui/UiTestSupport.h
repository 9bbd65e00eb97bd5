#pragma once
// Shared set-up of the view tests: a private data folder, Chinese as the device language, a fake
// clock as the default timer factory (views created by QML use it too) and a window.

#include "foundation/MLXLanguageManager.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "ui/UIWindow.h"

#include <gtest/gtest.h>
#include <memory>

class UiTest : public ::testing::Test {
protected:
    UiTest() : clock_(std::make_shared<testsupport::FakeClock>()) {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        TimerFactory::setDefaultFactory(clock_);
        window_ = std::make_unique<UIWindow>(clock_);
    }
    ~UiTest() override {
        window_.reset();
        TimerFactory::setDefaultFactory(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }
    Toast& toast() { return *window_->toast(); }

    testsupport::ScopedDataDir dir_;
    std::shared_ptr<testsupport::FakeClock> clock_;
    std::unique_ptr<UIWindow> window_;
};
