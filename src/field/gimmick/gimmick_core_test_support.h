// Test support of the gimmick core: placement lists built in code for a map of the information
// table, the map's normal entry (clear, build, daily respawn, place), and a fixture with the kind
// and map tables loaded, the user data's stored states and event work reset, the calendar day
// kept and a core of its own on the test map.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "field/data/fm_data_gimmick.h"
#include "field/data/fm_data_infomation.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/world/current_field_map.h"
#include "save/state/event_state.h"
#include "save/state/field_state.h"
#include "save/state/game_clock.h"

namespace gimmick_core_test_support {

// A map outside the area kinds 19 to 21, whose placements the tests replace.
inline constexpr std::int32_t kMap = 21;
inline constexpr std::int32_t kOtherMap = 22;

// Kinds the tests use, with their action types.
inline constexpr std::int32_t kBox = 0;                 // action 1, by button, icon 11
inline constexpr std::int32_t kPickup = 1;              // action 20
inline constexpr std::int32_t kMultiPickup = 2;         // action 21
inline constexpr std::int32_t kMix = 9;                 // action 10, by button
inline constexpr std::int32_t kNotice = 19;             // action 14, by contact
inline constexpr std::int32_t kWell = 26;               // action 26
inline constexpr std::int32_t kCall = 33;               // action 12
inline constexpr std::int32_t kBoxWithObject = 44;      // action 39
inline constexpr std::int32_t kMapEffect = 56;          // visual kind 2, never triggers
inline constexpr std::int32_t kExitWithFlag = 50;       // action 41
inline constexpr std::int32_t kWorldExitWithFlag = 51;  // action 42
inline constexpr std::int32_t kNoticeWithFlag = 52;     // action 43
inline constexpr std::int32_t kGather = 67;             // action 21, gathering points

// Placements built in code for a map of the information table: appended with add, made the
// map's list by commit.
class PlacementList {
public:
    // Appends a placement of the kind at (x, y, z) metres: no facing, chance 100, open window,
    // any leader, the kind's size; params (when given) become parameters A.
    FMGimmickPlacement& add(std::int32_t kind, float x, float z,
                            const std::vector<std::int32_t>& params = {}, float y = 0.0f) {
        // clang-format off
        FMGimmickPlacement placement{kind, -1, 0.0f, 100, {x, y, z}, {-1.0f, -1.0f, -1.0f}, -1, -1,
                                     -1, -1, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, -1, 0};
        // clang-format on
        if (!params.empty()) {
            std::array<std::int32_t, 5>& block = blocks.emplace_back();
            block.fill(0);
            std::size_t i = 0;
            for (const std::int32_t word : params)
                if (i < block.size()) block[i++] = word;
            placement.paramsA = block.data();
        }
        placements.push_back(placement);
        return placements.back();
    }
    // The placements become the map's list (ended by a record of kind -1).
    void commit(FMDataInfomation& table, std::int32_t map) {
        list = placements;
        // clang-format off
        list.push_back({-1, -1, 0.0f, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1, -1, -1, -1, 0,
                        0, 0, 0, nullptr, nullptr, nullptr, nullptr, -1, 0});
        // clang-format on
        table.mapInfoForTest(map)->gimmicks = list.data();
    }

    std::vector<FMGimmickPlacement> placements;
    std::vector<FMGimmickPlacement> list;
    std::deque<std::array<std::int32_t, 5>> blocks;
};

// The map's entry: the old gimmicks go, the map's are built, respawned and placed.
inline void enterMap(FMGimmickCore& core, std::int32_t map) {
    core.deactivateAll(true);
    core.clearAll();
    core.createMapGimmicks(map);
    core.dailyRespawn();
    core.activateMap(map, -1);
}

// The gimmick of the id in the map's list (placed or not), or null.
inline FMGimmick* builtGimmick(const FMGimmickCore& core, std::int32_t map, std::int32_t id) {
    const std::vector<FMGimmick*>* gimmicks = core.getMapList(map);
    if (gimmicks == nullptr) return nullptr;
    for (FMGimmick* gimmick : *gimmicks)
        if (gimmick->id == id) return gimmick;
    return nullptr;
}

// The tables and a core of its own on the test map (no field world).
class GimmickMap : public PlacementList {
public:
    void setUp() {
        savedDay = getCalendarDay();
        resetFieldMap();
        resetEventProgress();
        kinds.load();
        information.load();
        information.mapInfoForTest(kMap)->gimmicks = nullptr;
        information.mapInfoForTest(kOtherMap)->gimmicks = nullptr;
        setCurrentFieldMap(kMap, information.getAreaKind(kMap));
        FMGimmickCore::destroy();
        FMGimmickCore::create();
        core = FMGimmickCore::instance();
    }
    void tearDown() {
        FMGimmickCore::destroy();
        core = nullptr;
        clearCurrentFieldMap();
        resetFieldMap();
        resetEventProgress();
        setCalendarDay(savedDay);
    }
    void commit(std::int32_t map = kMap) { PlacementList::commit(information, map); }
    void enter(std::int32_t map = kMap) { enterMap(*core, map); }
    FMGimmick* built(std::int32_t id, std::int32_t map = kMap) const {
        return builtGimmick(*core, map, id);
    }

    FMDataGimmick kinds;
    FMDataInfomation information;
    FMGimmickCore* core = nullptr;
    std::int32_t savedDay = 0;
};

class GimmickCoreTest : public ::testing::Test, public GimmickMap {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

}  // namespace gimmick_core_test_support
