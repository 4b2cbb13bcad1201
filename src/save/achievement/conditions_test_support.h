// A fixture for the condition tests: a fresh table whose rows the test appends (main rows, no
// gates, no reward), the manager built from it on demand, and the achievement records, event
// progress and world services reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table.h"
#include "save/state/clock_services.h"
#include "save/state/event_state.h"

namespace conditions_test {

class ConditionsFixture : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        AchievementManager::destroy();
        AchievementTable::destroy();
        clearAchievementRecords();
        resetEventProgress();
        setClockWorldServices(nullptr);
    }

    // Appends a main row of the type with Prm1.. as given (the rest -1); returns its id.
    static std::int32_t addRow(std::int32_t type, std::initializer_list<std::int32_t> prm = {}) {
        AchievementTable* table = AchievementTable::instance();
        AchievementRow row;
        row.isMain = 1;
        row.workCond = type;
        int i = 0;
        for (const std::int32_t value : prm)
            if (i < 5) row.prm[i++] = value;
        table->appendRow(row);
        return static_cast<std::int32_t>(table->size()) - 1;
    }

    // The manager, built from the rows appended so far on first use.
    static AchievementManager& manager() { return AchievementManager::instance(); }
    static AchievementBase* achievement(std::int32_t id) { return manager().achievement(id); }
    static void dispatch(const AchievementEvent& event) { manager().dispatchEvent(event); }

    static std::int32_t work0(std::int32_t id) { return getAchievementValue(id, 0); }
    static std::int32_t work1(std::int32_t id) { return getAchievementValue(id, 1); }
    static std::int32_t state(std::int32_t id) { return getAchievementState(id); }
    static std::int32_t storedProgress(std::int32_t id) { return getAchievementProgress(id); }

    // (current, maximum) of the achievement's progress operation.
    struct Measure {
        std::int32_t current = 0;
        std::int32_t maximum = 0;
    };
    static Measure measure(std::int32_t id) {
        Measure m;
        achievement(id)->progress(m.current, m.maximum);
        return m;
    }
};

// World services with a field world that tests switch on and off.
class FieldWorld : public ClockWorldServices {
public:
    bool fieldWorldExists() override { return exists; }
    std::int32_t currentFieldMapId() override { return exists ? map : -1; }
    std::int32_t learnedRecipeIdeaCount() override { return ideas; }
    std::int32_t mixSkillType(std::int32_t skill) override { return skill == 0 ? 3 : -1; }

    bool exists = false;
    std::int32_t map = -1;
    std::int32_t ideas = 0;
};

}  // namespace conditions_test
