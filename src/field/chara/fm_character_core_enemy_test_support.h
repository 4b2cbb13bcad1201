// Test fixture of the enemy symbols: an enemy table holding only the test's rows, the field-map
// table with map 20 as the current map, a sky the test chooses, the clock's period, no rumour
// done, no curve table (curve 0 is then a linear tween) and the field's trace lines kept. A
// seeded generator is found for the chance draws a test needs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/data/fm_data_enemy.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "platform/win32/win32.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_rumor.h"
#include "scene/curve/curve_file.h"

namespace fm_character_core_enemy_test {

inline constexpr std::int32_t kMap = 20;
// Sky presets of group 1: clear (weather 0) and rain (weather 2).
inline constexpr std::int32_t kSkyClear = 6;
inline constexpr std::int32_t kSkyRain = 8;
inline constexpr std::int32_t kClearBit = 1 << 0;
inline constexpr std::int32_t kRainBit = 1 << 2;

inline std::vector<std::string>& traceLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void keepTrace(const std::string& line) { traceLines().push_back(line); }
inline bool traced(const std::string& line) {
    const std::vector<std::string>& lines = traceLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Seeds the generator with the first seed from 1 on whose first draws of rand() % 100 lie in
// the given inclusive ranges, one range a draw.
inline void seedForDraws(const std::vector<std::pair<int, int>>& ranges) {
    for (unsigned seed = 1; seed < 100000u; ++seed) {
        win32::srand(seed);
        bool fits = true;
        for (const auto& [low, high] : ranges) {
            const int value = win32::rand() % 100;
            if (value < low || value > high) {
                fits = false;
                break;
            }
        }
        if (fits) {
            win32::srand(seed);
            return;
        }
    }
    ADD_FAILURE() << "no seed gives those draws";
}

// An event runner that runs an event of the given id while `running`.
class EventLink : public FieldModeLink {
public:
    EventRunner* eventRunner() override { return running ? &runner : nullptr; }
    void start(std::int32_t eventId) {
        EventStartParam param;
        param.eventIndex = eventId;
        ASSERT_TRUE(runner.pushEvent(vantor::newObject<Event>(param, &runner), 0));
        running = true;
    }
    EventRunner runner{nullptr};
    bool running = false;
};

class EnemySymbolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        info.load();
        info.mapInfoForTest(kMap)->enemyLimit = 4;
        setCurrentFieldMap(kMap, info.getAreaKind(kMap));
        setCurrentFieldEnvironment(&environment);
        environment.setSkyImmediate(kSkyClear);
        savedPrevious = getPreviousTimeZone();
        savedPeriod = getTimeZone();
        period(0, 1);
        resetRumors();
        savedEasingBase = vantor::getCurveEasingBase();
        vantor::loadCurveDocument(nullptr, 0);
        vantor::releaseCurveFile();
        traceLines().clear();
        setFieldTraceHook(&keepTrace);
        setFieldModeLink(&link);
    }
    void TearDown() override {
        core.removeAllEnemySymbols();
        setFieldModeLink(nullptr);
        setFieldTraceHook(nullptr);
        vantor::loadCurveDocument(nullptr, savedEasingBase);
        vantor::releaseCurveFile();
        resetRumors();
        period(savedPrevious, savedPeriod);
        clearCurrentFieldMap();
    }

    // The previous period, then the current one.
    static void period(std::int32_t previous, std::int32_t current) {
        setTimeZone(previous);
        setTimeZone(current);
    }

    // A placement on the test map showing the symbol in every period, for any weather, always.
    static EnemyPlacement placementOf(std::int32_t symbol) {
        EnemyPlacement p{};
        for (std::int32_t k = 0; k < kEnemyPeriods; ++k) {
            p.behaviour[k] = symbol;
            p.encounterGroup[k] = -1;
        }
        p.startEvent = p.endEvent = p.vanishEvent = -1;
        p.rumorA = p.rumorB = p.rumorNot = -1;
        p.map = kMap;
        return p;
    }
    static EnemyBehaviour behaviourOf(std::int32_t id, std::int32_t chance, std::int32_t kind) {
        EnemyBehaviour b{};
        b.id = id;
        b.chara = 60 + id;
        b.scale = 1.0f;
        b.chance = chance;
        b.kind = kind;
        b.walkSpeed = 1.0f;
        b.runSpeed = 2.0f;
        b.roamRadius = 2.0f;
        b.leashRadius = 4.0f;
        b.chaseScript = "ai_wait";
        b.moveScript = "ai_wait";
        b.sight = 5.0f;
        b.viewAngle = 90.0f;
        return b;
    }
    // Placement and behaviour rows `row` for one symbol.
    void symbol(std::int32_t row, std::int32_t id, std::int32_t chance, std::int32_t kind) {
        table.setPlacement(row, placementOf(id));
        table.setBehaviour(row, behaviourOf(id, chance, kind));
    }
    void placement(std::int32_t row, const EnemyPlacement& p) { table.setPlacement(row, p); }
    const EnemyPlacement& placementAt(std::int32_t row) const { return *table.getPlacement(row); }

    std::vector<std::int32_t> candidateIds() const {
        std::vector<std::int32_t> ids;
        for (const EnemyBehaviour* b : core.enemyCandidates) ids.push_back(b->id);
        return ids;
    }
    std::vector<std::int32_t> symbolIds() const {
        std::vector<std::int32_t> ids;
        for (const FMEnemy* e : core.enemies) ids.push_back(e->getSymbolId());
        return ids;
    }
    // The map's entry with the given states.
    void states(const std::vector<std::pair<std::int32_t, std::int32_t>>& entries) {
        auto& map = core.enemyStates[kMap];
        for (const auto& [id, state] : entries) map[id] = state;
    }

    FMDataInfomation info;
    FMDataEnemy table;
    EnvironmentManager environment;
    EventLink link;
    std::int32_t savedPrevious = 0;
    std::int32_t savedPeriod = 0;
    std::int32_t savedEasingBase = 0;
    FMCharacterCore core;
};

}  // namespace fm_character_core_enemy_test
