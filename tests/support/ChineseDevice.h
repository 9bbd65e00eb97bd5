#pragma once
// A device whose language is Chinese for a whole test program (the screens' texts are the lookup
// keys), and the language of the machine again afterwards. A suite registers it once:
//   ::testing::AddGlobalTestEnvironment(new testsupport::ChineseDevice)
#include "foundation/MLXLanguageManager.h"

#include <gtest/gtest.h>

namespace testsupport {

class ChineseDevice : public ::testing::Environment {
public:
    void SetUp() override {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        MLXLanguageManager::resetSystemLanguage();
    }
    void TearDown() override {
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
        MLXLanguageManager::resetSystemLanguage();
    }
};

}  // namespace testsupport
