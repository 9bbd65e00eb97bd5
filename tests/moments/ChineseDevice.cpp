// The moments tests run on a device whose language is Chinese (the texts are the lookup keys).
#include "foundation/MLXLanguageManager.h"

#include <gtest/gtest.h>

namespace {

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

[[maybe_unused]] ::testing::Environment* const kChinese = ::testing::AddGlobalTestEnvironment(new ChineseDevice);

}  // namespace
