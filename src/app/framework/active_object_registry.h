// The application's registry of live objects: ten stacks of object pointers, one per kind. An
// object pushes itself on its kind's stack while it lives and takes itself off when it goes; the
// top of a stack is the kind's current (innermost) instance. The registry also carries the
// storage of the effect base table and of the battle mode for the whole run.
//
// Slots: 0 game-mode managers (pushSequence / removeSequence only), 1 nothing, 2 the field mode,
// 3 event runners, 4 event item selections, 5 clear-data saves, 6 battles, 7 world maps, 8 event
// captions, 9 item-received messages.
//
// There is one process-wide registry. The application creates it first when it initialises and
// destroys it last when it finalises; until then, and after it, the first use makes an empty one,
// so objects built without an application (tests) register and find each other the same way.
// Destroying drops every entry, so no stale pointer outlives it. Game thread only (the
// application's finalise runs on the entry thread once the game thread has ended); not locked.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

class GameModeManager;

enum ActiveObjectSlot : int {
    kSlotGameModeManager = 0,
    kSlotUnused = 1,
    kSlotFieldMode = 2,
    kSlotEventRunner = 3,
    kSlotEventItemSelect = 4,
    kSlotClearSave = 5,
    kSlotBattle = 6,
    kSlotWorldMap = 7,
    kSlotEventTelop = 8,
    kSlotMessageItem = 9,
};

// The battle mode's two lists, kept here for the whole run; their rows come with the battle.
struct BattleStorage {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> second;
};

class ActiveObjectRegistry {
public:
    static constexpr int kSlots = 10;
    using Stack = std::deque<void*>;

    // The application's registry: create makes it (keeping one that first use already made) and
    // answers it; destroy drops it with every entry and both storages.
    static ActiveObjectRegistry& create();
    static void destroy();
    // Whether a registry exists now.
    static bool exists();

    // Appends the object at the top of the slot's stack. Slot 0, slots outside 0..9 and null are
    // ignored.
    void push(int slot, void* object);
    // Erases the first entry equal to the object, from the bottom; nothing when it is absent.
    // Slot 0 and slots outside 0..9 are ignored.
    void remove(int slot, const void* object);
    // The top entry; null for an empty stack or a slot outside 0..9.
    void* top(int slot) const;
    // The slot's stack; an empty one for a slot outside 0..9.
    const Stack& stack(int slot) const;

    // Slot 0: only the managers' own constructor and destructor call these.
    void pushSequence(GameModeManager* manager);
    void removeSequence(const GameModeManager* manager);

    std::vector<std::int32_t>& effectBaseStorage() { return m_effectBase; }
    BattleStorage& battleStorage() { return m_battle; }

private:
    ActiveObjectRegistry() = default;
    ~ActiveObjectRegistry() = default;
    friend ActiveObjectRegistry& activeObjectRegistry();

    void pushAny(int slot, void* object);
    void removeAny(int slot, const void* object);

    std::vector<std::int32_t> m_effectBase;
    Stack m_stacks[kSlots];
    Stack m_none;  // answered for a slot outside the stacks; made with the registry
    BattleStorage m_battle;
};

// The process-wide registry (made on first use when the application has not made it).
ActiveObjectRegistry& activeObjectRegistry();

// The innermost live game-mode manager (top of slot 0), or null.
GameModeManager* currentSequence();
