// Test helpers: a system object in a block of its own, and a view of its private locks.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "system/mgfx/system.h"

namespace mgfx {

struct CDX9SystemTestAccess {
    static win32::CRITICAL_SECTION* systemLock(CDX9System* s) { return &s->m_systemLock; }
    static win32::CRITICAL_SECTION* logLock(CDX9System* s) { return &s->m_logLock; }
};

// A system without a file system over a 1 MiB block; TearDown checks nothing is left behind.
class SystemFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(getSystem(), nullptr);
        S_SYSTEM_CONFIG config = defaultSystemConfig();
        config.fileSystem.flags = 0;
        system = createSystemInBlock(block.data(), block.size(), &config);
        ASSERT_NE(system, nullptr);
        baseline = system->getAllocator()->getUsedSize();
    }
    void TearDown() override {
        if (system != nullptr) {
            EXPECT_EQ(system->getAllocator()->getUsedSize(), baseline);
            EXPECT_EQ(system->release(), 0);
        }
        EXPECT_EQ(getSystem(), nullptr);
    }

    std::vector<unsigned char> block = std::vector<unsigned char>(1 << 20);
    CDX9System* system = nullptr;
    std::size_t baseline = 0;
};

}  // namespace mgfx
