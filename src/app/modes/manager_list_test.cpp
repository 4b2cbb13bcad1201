// The live game-mode managers in slot 0 of the object registry and the class that keeps itself
// in each of the ten slots.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "app/framework/active_object_registry.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "event/modes/event_item_select_mode.h"
#include "event/modes/event_telop_mode.h"
#include "camera/time/time_effect.h"
#include "event/script/event_runner.h"
#include "field/modes/fm_core.h"
#include "save/modes/clear_save_mode.h"
#include "widgets/modes/message_item_gp_mode.h"
#include "widgets/screen/button_help.h"

namespace {

// Checks that objects enter the registry slots as they are constructed and leave them as they are
// destroyed. The first test nests two managers in scopes and follows slot 0 as they come and go.
// The second walks a table with one row per slot: it builds the row's object, compares the slot's
// top and the stack sizes, destroys the object and compares again. Both measure against sizes
// taken beforehand, since the registry is shared state and may already hold entries.
TEST(ActiveObjectSlots, SlotZeroHoldsTheLiveManagersWithTheNewestCurrent) {
    ActiveObjectRegistry& registry = activeObjectRegistry();
    GameModeManager* const outer = currentSequence();
    const std::size_t before = registry.stack(kSlotGameModeManager).size();
    {
        GameModeManager first;
        EXPECT_EQ(currentSequence(), &first);
        {
            GameModeManager second;
            // Starting from an empty slot, the size is 2 here, 1 once the inner scope ends and 0
            // after the outer one.
            EXPECT_EQ(registry.stack(kSlotGameModeManager).size(), before + 2);
            EXPECT_EQ(currentSequence(), &second);

            // Other objects cannot enter or leave the managers' slot.
            int other = 0;
            registry.push(kSlotGameModeManager, &other);
            EXPECT_EQ(currentSequence(), &second);
            // second is still alive here; if this removal took effect, the current manager would
            // fall back to first.
            registry.remove(kSlotGameModeManager, &second);
            EXPECT_EQ(currentSequence(), &second);
        }
        EXPECT_EQ(currentSequence(), &first);
    }
    EXPECT_EQ(registry.stack(kSlotGameModeManager).size(), before);
    EXPECT_EQ(currentSequence(), outer);
}

// Each slot with the class that keeps itself there while it lives; slot 1 has none.
TEST(ActiveObjectSlots, EachSlotHoldsItsClassWhileItLives) {
    // Objects travel as void* so that one loop can serve unrelated classes; destroy must cast back
    // to the very pointer type that make converted from.
    struct Case {
        int slot;
        const char* kind;
        std::function<void*(GameModeManager&)> make;  // null: nothing registers
        std::function<void(void*)> destroy;
    };
    auto mode = [](auto* p) { return static_cast<void*>(p); };
    const Case cases[] = {
        {kSlotGameModeManager, "GameModeManager",
         [&](GameModeManager&) { return mode(vantor::newObject<GameModeManager>()); },
         [](void* p) { vantor::deleteObject(static_cast<GameModeManager*>(p)); }},
        {kSlotUnused, "none", nullptr, nullptr},
        // The field mode stands there as its GameModeBase.
        {kSlotFieldMode, "FMCore",
         [&](GameModeManager& m) {
             // The cast to the base comes before the conversion to void*, because a base pointer
             // may differ in address from the full object's, and both the top comparison and
             // destroy rely on the base pointer.
             return mode(
                 static_cast<GameModeBase*>(vantor::newObject<FMCore>(&m, GameModeFieldEntry{})));
         },
         [](void* p) { vantor::deleteObject(static_cast<GameModeBase*>(p)); }},
        {kSlotEventRunner, "EventRunner",
         [&](GameModeManager& m) { return mode(vantor::newObject<EventRunner>(&m)); },
         [](void* p) { vantor::deleteObject(static_cast<EventRunner*>(p)); }},
        {kSlotEventItemSelect, "EventItemSelectGameMode",
         [&](GameModeManager& m) { return mode(vantor::newObject<EventItemSelectGameMode>(&m)); },
         [](void* p) { vantor::deleteObject(static_cast<EventItemSelectGameMode*>(p)); }},
        {kSlotClearSave, "ClearSaveGameMode",
         [&](GameModeManager& m) { return mode(vantor::newObject<ClearSaveGameMode>(&m)); },
         [](void* p) { vantor::deleteObject(static_cast<ClearSaveGameMode*>(p)); }},
        // The battle mode registers itself above this library (its own tests).
        {kSlotBattle, "GameModeBattle", nullptr, nullptr},
        {kSlotWorldMap, "WMGameMode",
         [&](GameModeManager& m) { return mode(vantor::newObject<WMGameMode>(&m, 1, 2, 3, 4)); },
         [](void* p) { vantor::deleteObject(static_cast<WMGameMode*>(p)); }},
        {kSlotEventTelop, "EventTelopGameMode",
         [&](GameModeManager& m) { return mode(vantor::newObject<EventTelopGameMode>(&m)); },
         [](void* p) { vantor::deleteObject(static_cast<EventTelopGameMode*>(p)); }},
        {kSlotMessageItem, "MessageItemGpGameMode",
         [&](GameModeManager& m) { return mode(vantor::newObject<MessageItemGpGameMode>(&m)); },
         [](void* p) { vantor::deleteObject(static_cast<MessageItemGpGameMode*>(p)); }},
    };
    // Adding a slot to the registry without a row here stops the build.
    static_assert(std::size(cases) == ActiveObjectRegistry::kSlots);

    ActiveObjectRegistry& registry = activeObjectRegistry();
    {
        // Passed to every make call; the inner scope ends its life before the cleanup at the end
        // of the test.
        GameModeManager manager;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            // A baseline is needed because the outer manager already fills slot 0 and the event
            // runner slot: the manager row takes slot 0 from n to n + 1 and back.
            std::size_t sizes[ActiveObjectRegistry::kSlots];
            for (int s = 0; s < ActiveObjectRegistry::kSlots; ++s)
                sizes[s] = registry.stack(s).size();
            if (!c.make) {
                EXPECT_EQ(registry.top(c.slot), nullptr);
                continue;
            }
            void* object = c.make(manager);
            // A failed assertion returns from the test, so a null object is never compared with a
            // top that may also be null, nor destroyed.
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(registry.top(c.slot), object);
            // Only its own slot grew (a manager also brings its event runner).
            for (int s = 0; s < ActiveObjectRegistry::kSlots; ++s) {
                const bool grows =
                    s == c.slot || (c.slot == kSlotGameModeManager && s == kSlotEventRunner);
                EXPECT_EQ(registry.stack(s).size(), sizes[s] + (grows ? 1 : 0)) << s;
            }
            // The outer manager's own runner is registered too, so this shows that the newest one
            // counts as running.
            if (c.slot == kSlotEventRunner) {
                EXPECT_EQ(getRunningEventRunner(), object);
            }
            c.destroy(object);
            for (int s = 0; s < ActiveObjectRegistry::kSlots; ++s)
                EXPECT_EQ(registry.stack(s).size(), sizes[s]) << s;
            // The pointer is dangling by now and only its address is compared. The top need not be
            // null, as the outer manager's entries may remain.
            EXPECT_NE(registry.top(c.slot), object);
            EXPECT_NE(static_cast<void*>(getRunningEventRunner()), object);
        }
    }
    TimeEffect::destroyChannels();
    delete ButtonHelp::instance();
}

}  // namespace
