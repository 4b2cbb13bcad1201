// The application's device-lost resolver: which callback each index sets and what is called.
#include "gfx/services/device_lost_resolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace device_lost_resolver_test {

// Checks the resolver by recording calls instead of touching a device. Two stub callbacks append
// their name and the resolver they were given to one shared list, and each test compares that list
// with the calls it expects. Since the list is global, a test clears it before the notifications
// it measures. A null device will do, as the resolver ignores that argument.
std::vector<std::pair<std::string, const CDeviceLostResolver*>> g_calls;

void lost(CDeviceLostResolver* r) { g_calls.emplace_back("lost", r); }
void reset(CDeviceLostResolver* r) { g_calls.emplace_back("reset", r); }

using Calls = std::vector<std::pair<std::string, const CDeviceLostResolver*>>;

TEST(DeviceLostResolver, WithoutCallbacksNothingIsCalled) {
    g_calls.clear();
    CDeviceLostResolver resolver;
    resolver.onLost(nullptr);
    resolver.onReset(nullptr);
    EXPECT_TRUE(g_calls.empty());
}

TEST(DeviceLostResolver, EachCallbackReceivesItsResolver) {
    g_calls.clear();
    CDeviceLostResolver resolver;
    resolver.setCallback(CDeviceLostResolver::CALLBACK_LOST, &lost);
    resolver.setCallback(CDeviceLostResolver::CALLBACK_RESET, &reset);
    resolver.onLost(nullptr);
    resolver.onReset(nullptr);
    resolver.onReset(nullptr);
    // The second reset entry shows that a callback stays set after it has been called.
    EXPECT_EQ(g_calls, (Calls{{"lost", &resolver}, {"reset", &resolver}, {"reset", &resolver}}));
}

TEST(DeviceLostResolver, IndexZeroSetsLostAndAnyOtherSetsReset) {
    struct Case {
        int which;
        Calls expected;  // after onLost, then onReset
    };
    CDeviceLostResolver resolver;
    // The expected entries hold the resolver's address, so the resolver has to be declared before
    // this table.
    const Case cases[] = {{0, {{"lost", &resolver}}},
                          {1, {{"reset", &resolver}}},
                          {2, {{"reset", &resolver}}},
                          {-1, {{"reset", &resolver}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        // One resolver serves all cases, so both callbacks are cleared first; otherwise the "lost"
        // stub set by case 0 would also fire in case 1.
        resolver.setCallback(0, nullptr);
        resolver.setCallback(1, nullptr);
        resolver.setCallback(c.which, c.which == 0 ? &lost : &reset);
        g_calls.clear();
        resolver.onLost(nullptr);
        resolver.onReset(nullptr);
        EXPECT_EQ(g_calls, c.expected);
    }
    // A null callback clears the one it replaces.
    resolver.setCallback(0, &lost);
    resolver.setCallback(0, nullptr);
    g_calls.clear();
    resolver.onLost(nullptr);
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace device_lost_resolver_test
