// The field world's provisional save and party hooks.
#include "field/world/field_world_hooks.h"

namespace {
// Keeps one shared hooks object and reaches its first-play flags through one number-to-slot
// mapping.
FieldWorldHooks g_hooks;

std::int32_t firstPlaySlot(std::int32_t music) {
    // Music 6 gives slot 3; 7 and 12 give -1.
    return music >= 0 && music <= 10 && music % 2 == 0 ? music / 2 : -1;
}
}  // namespace

FieldWorldHooks& fieldWorldHooks() { return g_hooks; }

void resetFieldWorldHooks() { g_hooks = FieldWorldHooks{}; }

bool isFirstPlayMusic(std::int32_t music) { return firstPlaySlot(music) >= 0; }

bool isFirstPlayDone(std::int32_t music) {
    const std::int32_t slot = firstPlaySlot(music);
    // Music outside the table counts as done, and the test keeps -1 from indexing the array.
    return slot < 0 || g_hooks.firstPlayDone[slot];
}

void setFirstPlayDone(std::int32_t music) {
    const std::int32_t slot = firstPlaySlot(music);
    if (slot >= 0) g_hooks.firstPlayDone[slot] = true;
}
