// The field animation table.
#include "field/data/field_animation_table.h"

namespace {

// Pairs each entry with a presence flag, because the array always holds default entries and an
// index that was not set must still read as null.
FieldAnimationEntry g_animationEntries[kFieldAnimationEntries];
bool g_animationEntryPresent[kFieldAnimationEntries] = {};

bool animationIndexValid(std::int32_t index) {
    return index >= 0 && index < kFieldAnimationEntries;
}

}  // namespace

const FieldAnimationEntry* getAnimationTableEntry(std::int32_t index) {
    if (!animationIndexValid(index) || !g_animationEntryPresent[index]) return nullptr;
    return &g_animationEntries[index];
}

void setAnimationTableEntry(std::int32_t index, const FieldAnimationEntry& entry) {
    if (!animationIndexValid(index)) return;
    g_animationEntries[index] = entry;
    g_animationEntryPresent[index] = true;
}

void clearAnimationTable() {
    // Lowering the flags is enough: the old entries stay in storage but cannot be read until set
    // again.
    for (bool& present : g_animationEntryPresent) present = false;
}
