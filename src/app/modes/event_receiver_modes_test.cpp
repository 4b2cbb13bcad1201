// The current sequence's list of event-receiving modes: joining the current manager's list in
// order, leaving it from whichever live manager holds it, and nothing without a manager.
#include "app/modes/event_receiver_modes.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/framework/active_object_registry.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "testing/engine_heaps.h"

namespace {

class ReceiverListTestMode : public GameModeBase {
public:
    explicit ReceiverListTestMode(GameModeManager* manager) : GameModeBase(manager, 13) {}
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
};

TEST(EventReceiverModesTest, JoinsTheCurrentManagerInOrderAndLeavesFromAnyLiveOne) {
    z64test::ScopedEngineHeaps heaps;
    ASSERT_EQ(currentSequence(), nullptr);
    ReceiverListTestMode orphan(nullptr);
    addEventReceiverMode(&orphan);  // no manager: nowhere to go
    EXPECT_EQ(lastEventReceiverMode(), nullptr);
    removeEventReceiverMode(&orphan);

    auto outer = std::make_unique<GameModeManager>();
    ReceiverListTestMode a(outer.get()), b(outer.get());
    addEventReceiverMode(&a);
    addEventReceiverMode(&b);
    EXPECT_EQ(lastEventReceiverMode(), &b);
    {
        // A nested manager becomes current; the outer list keeps its entries.
        GameModeManager inner;
        EXPECT_EQ(currentSequence(), &inner);
        EXPECT_EQ(lastEventReceiverMode(), nullptr);
        ReceiverListTestMode c(&inner);
        addEventReceiverMode(&c);
        EXPECT_EQ(lastEventReceiverMode(), &c);
        // b leaves the outer list although the inner manager is current.
        removeEventReceiverMode(&b);
        ASSERT_EQ(outer->eventReceiverModes().size(), 1u);
        EXPECT_EQ(outer->eventReceiverModes()[0], &a);
        removeEventReceiverMode(&c);
        EXPECT_TRUE(inner.eventReceiverModes().empty());
    }
    EXPECT_EQ(currentSequence(), outer.get());
    EXPECT_EQ(lastEventReceiverMode(), &a);
    // Only the first entry of a mode listed twice leaves.
    addEventReceiverMode(&b);
    addEventReceiverMode(&a);
    removeEventReceiverMode(&a);
    ASSERT_EQ(outer->eventReceiverModes().size(), 2u);
    EXPECT_EQ(outer->eventReceiverModes()[0], &b);
    EXPECT_EQ(outer->eventReceiverModes()[1], &a);
    removeEventReceiverMode(&a);
    removeEventReceiverMode(&b);
    removeEventReceiverMode(&b);  // absent: nothing
    EXPECT_TRUE(outer->eventReceiverModes().empty());
    outer.reset();
    EXPECT_EQ(lastEventReceiverMode(), nullptr);
}

}  // namespace
