// The live-object registry: stacks per slot with the newest on top, removal of the first equal
// entry, slots it refuses, its two storages, and its creation and destruction.
#include "app/framework/active_object_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<const void*> registryStackOf(int slot) {
    const ActiveObjectRegistry::Stack& stack = activeObjectRegistry().stack(slot);
    return std::vector<const void*>(stack.begin(), stack.end());
}

TEST(ActiveObjectRegistry, StacksKeepTheirObjectsApart) {
    ActiveObjectRegistry& registry = activeObjectRegistry();
    int a = 0;
    int b = 0;
    const std::vector<const void*> before = registryStackOf(kSlotClearSave);
    EXPECT_EQ(registry.top(kSlotEventItemSelect), nullptr);
    registry.push(kSlotClearSave, &a);
    registry.push(kSlotClearSave, &b);
    registry.push(kSlotClearSave, &a);
    EXPECT_EQ(registry.top(kSlotClearSave), &a);
    EXPECT_EQ(registry.stack(kSlotClearSave).size(), before.size() + 3);
    EXPECT_EQ(registry.top(kSlotEventItemSelect), nullptr);
    EXPECT_EQ(registry.top(kSlotBattle), nullptr);

    // Removal takes the first equal entry from the bottom, one at a time.
    registry.remove(kSlotClearSave, &a);
    std::vector<const void*> expected = before;
    expected.push_back(&b);
    expected.push_back(&a);
    EXPECT_EQ(registryStackOf(kSlotClearSave), expected);
    EXPECT_EQ(registry.top(kSlotClearSave), &a);

    // An object not registered (or registered elsewhere) changes nothing.
    int stranger = 0;
    registry.remove(kSlotClearSave, &stranger);
    registry.remove(kSlotEventRunner, &b);
    EXPECT_EQ(registryStackOf(kSlotClearSave), expected);

    registry.remove(kSlotClearSave, &a);
    EXPECT_EQ(registry.top(kSlotClearSave), &b);
    registry.remove(kSlotClearSave, &b);
    EXPECT_EQ(registryStackOf(kSlotClearSave), before);
}

TEST(ActiveObjectRegistry, BadSlotsNullObjectsAndTheManagersSlotAreRefused) {
    ActiveObjectRegistry& registry = activeObjectRegistry();
    int a = 0;
    for (const int slot : {-1, ActiveObjectRegistry::kSlots, 1000}) {
        SCOPED_TRACE(slot);
        registry.push(slot, &a);
        EXPECT_EQ(registry.top(slot), nullptr);
        EXPECT_TRUE(registry.stack(slot).empty());
        registry.remove(slot, &a);
    }
    const std::size_t before = registry.stack(kSlotEventRunner).size();
    registry.push(kSlotEventRunner, nullptr);
    EXPECT_EQ(registry.stack(kSlotEventRunner).size(), before);

    // Slot 0 holds game-mode managers only: the plain operations leave it alone.
    const std::vector<const void*> managers = registryStackOf(kSlotGameModeManager);
    registry.push(kSlotGameModeManager, &a);
    EXPECT_EQ(registryStackOf(kSlotGameModeManager), managers);
    EXPECT_EQ(currentSequence(), registry.top(kSlotGameModeManager));
}

TEST(ActiveObjectRegistry, DestroyDropsEveryEntryAndBothStorages) {
    int a = 0;
    {
        ActiveObjectRegistry& registry = ActiveObjectRegistry::create();
        EXPECT_TRUE(ActiveObjectRegistry::exists());
        // Creating again keeps the registry and what it holds.
        registry.push(kSlotWorldMap, &a);
        EXPECT_EQ(&ActiveObjectRegistry::create(), &registry);
        EXPECT_EQ(registry.top(kSlotWorldMap), &a);
        registry.effectBaseStorage().assign({1, 2, 3});
        registry.battleStorage().first.assign({4});
        registry.battleStorage().second.assign({5, 6});
    }
    ActiveObjectRegistry::destroy();
    EXPECT_FALSE(ActiveObjectRegistry::exists());
    ActiveObjectRegistry::destroy();

    // The next use starts an empty registry; a late removal is harmless.
    activeObjectRegistry().remove(kSlotWorldMap, &a);
    ActiveObjectRegistry& fresh = activeObjectRegistry();
    EXPECT_TRUE(ActiveObjectRegistry::exists());
    for (int slot = 0; slot < ActiveObjectRegistry::kSlots; ++slot) {
        EXPECT_EQ(fresh.top(slot), nullptr) << slot;
    }
    EXPECT_EQ(currentSequence(), nullptr);
    EXPECT_TRUE(fresh.effectBaseStorage().empty());
    EXPECT_TRUE(fresh.battleStorage().first.empty());
    EXPECT_TRUE(fresh.battleStorage().second.empty());
}

}  // namespace
