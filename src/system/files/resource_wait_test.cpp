// Waiting for the resource channels: it returns once every queued request has reached its final
// state, and at once when nothing is to be waited for or the application quits.
#include "system/files/resource_wait.h"

#include <gtest/gtest.h>

#include <thread>

#include "system/files/resource_service_test_support.h"

namespace vantor::resource_test {
namespace {

using ResourceWait = ResourceServiceTest;

bool alwaysQuitting() { return true; }

TEST_F(ResourceWait, ReturnsOnceEveryChannelHasLoadedItsQueue) {
    waitForResourceChannels();  // nothing requested

    writeResource("a.bin", "a");
    writeResource("b.bin", "b");
    VNResourceHandle* held = holdChannel(0);
    ASSERT_NE(held, nullptr);
    VNResourceHandle* a = requestResource("a.bin", 0, &counted, nullptr, 0);
    ASSERT_NE(a, nullptr);

    // While the application quits nothing is waited for, however busy the channels are. Only the
    // held channel has work meanwhile: a channel that wakes while the application quits stops.
    setResourceQuitQuery(&alwaysQuitting);
    waitForResourceChannels();
    setResourceQuitQuery(nullptr);
    EXPECT_EQ(held->state(), RESOURCE_LOADING);

    VNResourceHandle* b = requestResource("b.bin", 2, &counted, nullptr, 0);
    VNResourceHandle* missing = requestResource("missing.bin", 1, &counted, nullptr, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(missing, nullptr);

    std::thread waiter([] { waitForResourceChannels(); });
    win32::SetEvent(gate.open);
    waiter.join();
    // Every request is final without asking its handle to wait.
    EXPECT_EQ(held->state(), RESOURCE_LOADED);
    EXPECT_EQ(a->state(), RESOURCE_LOADED);
    EXPECT_EQ(b->state(), RESOURCE_LOADED);
    EXPECT_EQ(missing->state(), RESOURCE_FAILED);
    for (int channel = 0; channel < kResourceChannels; ++channel)
        EXPECT_EQ(ResourceServiceAccess::pending(channel), 0) << channel;
    for (VNResourceHandle* h : {held, a, b, missing}) h->release();
}

TEST_F(ResourceWait, ReturnsAtOnceWithoutARunningService) {
    shutdownResourceService();
    waitForResourceChannels();
    EXPECT_FALSE(isResourceServiceRunning());
}

}  // namespace
}  // namespace vantor::resource_test
