// The groups tests run on a device whose language is Chinese (the texts are the lookup keys).
#include "support/ChineseDevice.h"

namespace {
[[maybe_unused]] ::testing::Environment* const kChinese = ::testing::AddGlobalTestEnvironment(new testsupport::ChineseDevice);
}  // namespace
