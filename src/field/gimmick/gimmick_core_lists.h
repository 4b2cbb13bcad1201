// The gimmick core's list helpers, shared by its three source files: taking a gimmick out of a
// list, deleting the first gimmick of an id from a map list, the map the field is on and the
// kind table's rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "field/data/fm_data_gimmick.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/world/current_field_map.h"

namespace gimmick_core_lists {

// The run-time kinds: footstep areas, the three drop boxes, gathering points.
constexpr std::int32_t kFootstepKind = 20;
constexpr std::int32_t kDropKindFirst = 47;
constexpr std::int32_t kDropKindLast = 49;
constexpr std::int32_t kGatherKind = 67;

inline bool isDropKind(std::int32_t kind) {
    return kind >= kDropKindFirst && kind <= kDropKindLast;
}

// The map the core's current-map steps use.
inline std::int32_t currentMap() { return getCurrentFieldMapId(); }

// Takes the gimmick out of the list (every occurrence); the gimmick itself stays.
inline void takeOut(std::vector<FMGimmick*>& list, const FMGimmick* gimmick) {
    list.erase(std::remove(list.begin(), list.end(), gimmick), list.end());
}

// The first gimmick of the id in the list, or null.
inline FMGimmick* findById(const std::vector<FMGimmick*>& list, std::int32_t id) {
    for (FMGimmick* gimmick : list)
        if (gimmick != nullptr && gimmick->id == id) return gimmick;
    return nullptr;
}

// Deletes the first gimmick of the id in the map list (its destructor tears it down with its
// placement) after taking it out of the list and out of the placed list.
inline void deleteById(std::vector<FMGimmick*>& list, std::vector<FMGimmick*>& active,
                       std::int32_t id) {
    FMGimmick* gimmick = findById(list, id);
    if (gimmick == nullptr) return;
    takeOut(list, gimmick);
    takeOut(active, gimmick);
    vantor::deleteObject(gimmick);
}

// The kind's row, or null without the table or outside its range.
inline const FMDataGimmickKind* kindRow(std::int32_t kind) {
    const FMDataGimmick* table = FMDataGimmick::instance();
    return table != nullptr ? table->getKind(kind) : nullptr;
}

}  // namespace gimmick_core_lists
