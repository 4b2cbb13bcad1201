// The switch records and motion defaults as given, and the switch states by event window, time
// of day and the saved game.
#include "field/data/fm_data_animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "save/state/event_state.h"
#include "save/state/field_effects.h"
#include "save/state/game_clock.h"

namespace fm_data_animation_test {

// Compares the loaded records with a second list of expected values, then checks both ways of
// getting switch states: from events and time of day, and from the saved game. The events, the
// time zone and the effect block are global, so the fixture clears the events named here around
// each test and puts the other two back. A new event number used in a case must be added to this
// list, or its flag would carry over into later cases.
constexpr std::int32_t kUsedEvents[] = {366, 406, 450, 913, 914};

// The expected values are written out apart from the table's own constants, so a changed record
// there fails the comparison. The spare bytes are not part of it.
struct SwitchRow {
    std::int32_t map;
    int defaultOn;
    int eventDriven;
    std::int32_t startEvent;
    std::int32_t endEvent;
    std::int32_t timeRule;
    const char* pattern;
};

// Row n is compared with switch n, so the rows must keep the index order.
const SwitchRow kRows[14] = {
    {0, 1, 0, -1, -1, -1, "xDS_KAMA_A_xx"},    {0, 0, 0, -1, -1, -1, "xDS_KAMA_B_xx"},
    {0, 0, 0, -1, -1, -1, "xDS_KAMA_C_xx"},    {0, 1, 0, -1, -1, -1, "xxEFF_KAMAxx"},
    {88, 0, 1, 366, -1, -1, "xxTEMPLE_OFFxx"}, {88, 1, 1, -1, 366, -1, "xxTEMPLE_ONxx"},
    {8, 1, 1, -1, 450, -1, "xDS_SHOP_OFFxx"},  {8, 0, 1, 450, -1, -1, "xDS_SHOP_ONxx"},
    {8, 0, 1, 450, -1, 0, "xSHOP_ONxx"},       {8, 0, 1, 450, -1, 1, "xSHOP_OFFxx"},
    {8, 1, 1, -1, 406, -1, "xDS_SHOP2_OFFxx"}, {8, 0, 1, 406, -1, 0, "xSHOP2_ONxx"},
    {8, 0, 1, 406, -1, 1, "xSHOP2_OFFxx"},     {89, 0, 1, 913, 914, -1, "xxL08_SEALE04_EFFxx"},
};

using States = std::map<std::string, bool>;

class FMDataAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        keptEffects = fieldEffectBlock();
        keptPrevious = getPreviousTimeZone();
        keptZone = getTimeZone();
        for (const std::int32_t e : kUsedEvents) setExecuted(e, false);
        table.load();
    }
    void TearDown() override {
        for (const std::int32_t e : kUsedEvents) setExecuted(e, false);
        // The order matters: the kept zone is set last so that it ends up as the current one,
        // after the older zone has been set before it.
        setTimeZone(keptPrevious);
        setTimeZone(keptZone);
        fieldEffectBlock() = keptEffects;
    }
    // Writes the progress flag directly, so a case can combine events freely without playing
    // through the story.
    static void setExecuted(std::int32_t event, bool executed) {
        eventProgress().execFlag[event] = executed ? 1 : 0;
    }
    // Starts from an empty map, so a state left by an earlier case cannot hide a missing one.
    States evaluate(std::int32_t map) const {
        States out;
        table.evaluateSwitches(map, out);
        return out;
    }

    FMDataAnimation table;
    FieldEffectBlock keptEffects{};
    std::int32_t keptPrevious = 0;
    std::int32_t keptZone = 0;
};

TEST_F(FMDataAnimationTest, RecordsAreTheGivenOnes) {
    // The constructor registers the object, so the fixture's own table is the singleton instance
    // during the test.
    EXPECT_EQ(FMDataAnimation::instance(), &table);
    for (std::int32_t n = 0; n < 14; ++n) {
        const FieldObjectSwitch* record = table.getSwitch(n);
        // An assertion that ends the test, because the lines below read through the pointer.
        ASSERT_NE(record, nullptr) << n;
        const SwitchRow& row = kRows[n];
        EXPECT_EQ(record->map, row.map) << n;
        EXPECT_EQ(record->defaultOn, row.defaultOn) << n;
        EXPECT_EQ(record->eventDriven, row.eventDriven) << n;
        EXPECT_EQ(record->startEvent, row.startEvent) << n;
        EXPECT_EQ(record->endEvent, row.endEvent) << n;
        EXPECT_EQ(record->timeRule, row.timeRule) << n;
        ASSERT_NE(record->namePattern, nullptr) << n;
        EXPECT_STREQ(record->namePattern, row.pattern) << n;
    }
    EXPECT_EQ(table.getSwitch(14), nullptr);
    EXPECT_EQ(table.getSwitch(-1), nullptr);
    EXPECT_STREQ(table.getSwitch(13)->namePattern, "xxL08_SEALE04_EFFxx");

    const FieldMotionDefaults* defaults = table.getMotionDefaults(0);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->map, -1);
    EXPECT_EQ(defaults->namePattern, nullptr);
    EXPECT_EQ(defaults->startFrame, -1.0f);
    EXPECT_EQ(defaults->endFrame, -1.0f);
    EXPECT_EQ(defaults->speed, 1.0f);
    EXPECT_EQ(defaults->loop, 1);
    EXPECT_EQ(defaults->hold, 0);
    EXPECT_EQ(defaults->restart, 0);
    EXPECT_EQ(table.getMotionDefaults(1), nullptr);
    EXPECT_EQ(table.getMotionDefaults(-1), nullptr);

    // The defaults name no pattern, so no map gets a motion pattern.
    for (const std::int32_t map : {-1, 0, 8, 335}) {
        std::map<std::int32_t, std::vector<std::string>> patterns;
        table.collectMotionPatterns(map, patterns);
        EXPECT_TRUE(patterns.empty()) << map;
    }
}

TEST_F(FMDataAnimationTest, EventDrivenSwitchesFollowTheEventsAndTheTimeOfDay) {
    // Before a case is evaluated, the events in executed are marked as done, the other used events
    // as not done, and period becomes the time zone.
    struct Case {
        const char* name;
        std::int32_t map;
        std::vector<std::int32_t> executed;
        std::int32_t period;
        States expected;
    };
    // With no event executed, a record that has just an end event is on, since its window has no
    // start to wait for: xDS_SHOP_OFFxx ends at 450. Records that start at 406 or 450 are still
    // off.
    const States shopBefore = {{"xDS_SHOP_OFFxx", true},  {"xDS_SHOP_ONxx", false},
                               {"xSHOP_ONxx", false},     {"xSHOP_OFFxx", false},
                               {"xDS_SHOP2_OFFxx", true}, {"xSHOP2_ONxx", false},
                               {"xSHOP2_OFFxx", false}};
    // Period 3 is night. With 406 and 450 done at night, xSHOP2_ONxx has an open window but rule 0
    // turns it off, while rule 1 lets xSHOP2_OFFxx stay on; at noon the pair for 450 is the other
    // way round.
    const std::vector<Case> cases = {
        {"map 8 before 450 at noon", 8, {}, 1, shopBefore},
        {"map 8 after 450 at night",
         8,
         {450},
         3,
         {{"xDS_SHOP_OFFxx", false},
          {"xDS_SHOP_ONxx", true},
          {"xSHOP_ONxx", false},
          {"xSHOP_OFFxx", true},
          {"xDS_SHOP2_OFFxx", true},
          {"xSHOP2_ONxx", false},
          {"xSHOP2_OFFxx", false}}},
        {"map 8 after 450 at noon",
         8,
         {450},
         1,
         {{"xDS_SHOP_OFFxx", false},
          {"xDS_SHOP_ONxx", true},
          {"xSHOP_ONxx", true},
          {"xSHOP_OFFxx", false},
          {"xDS_SHOP2_OFFxx", true},
          {"xSHOP2_ONxx", false},
          {"xSHOP2_OFFxx", false}}},
        {"map 8 after 406 and 450 at night",
         8,
         {406, 450},
         3,
         {{"xDS_SHOP_OFFxx", false},
          {"xDS_SHOP_ONxx", true},
          {"xSHOP_ONxx", false},
          {"xSHOP_OFFxx", true},
          {"xDS_SHOP2_OFFxx", false},
          {"xSHOP2_ONxx", false},
          {"xSHOP2_OFFxx", true}}},
        {"map 88 before 366", 88, {}, 0, {{"xxTEMPLE_OFFxx", false}, {"xxTEMPLE_ONxx", true}}},
        {"map 88 after 366", 88, {366}, 3, {{"xxTEMPLE_OFFxx", true}, {"xxTEMPLE_ONxx", false}}},
        {"map 89 between 913 and 914", 89, {913}, 2, {{"xxL08_SEALE04_EFFxx", true}}},
        {"map 89 after 914", 89, {913, 914}, 2, {{"xxL08_SEALE04_EFFxx", false}}},
        // The cauldron records follow the saved game, not the events.
        {"map 0", 0, {450}, 1, {}},
        {"map 7", 7, {450}, 1, {}},
    };
    for (const Case& c : cases) {
        // Clearing first keeps the events of the previous case out of this one.
        for (const std::int32_t e : kUsedEvents) setExecuted(e, false);
        for (const std::int32_t e : c.executed) setExecuted(e, true);
        setTimeZone(c.period);
        // Whole maps are compared, so a pattern too many fails as well; this is what the empty
        // results for maps 0 and 7 rely on.
        EXPECT_EQ(evaluate(c.map), c.expected) << c.name;
    }
}

TEST_F(FMDataAnimationTest, SavedSwitchesGiveTheSavedStates) {
    // The first four values are the opposite of the records' defaultOn, so a lookup that gave the
    // defaults would fail on map 0.
    const bool saved[14] = {false, true, true,  false, true,  false, true,
                            false, true, false, true,  false, true,  true};
    for (std::int32_t n = 0; n < 14; ++n) setEffectVisible(n, saved[n]);

    // Map 0: the four cauldron patterns with their saved states; other entries stay.
    States out = {{"kept", true}, {"xDS_KAMA_A_xx", true}};
    // xDS_KAMA_A_xx goes in as true and must come out false, which shows that an entry already
    // present is overwritten.
    table.collectSavedSwitches(0, out);
    EXPECT_EQ(out, (States{{"kept", true},
                           {"xDS_KAMA_A_xx", false},
                           {"xDS_KAMA_B_xx", true},
                           {"xDS_KAMA_C_xx", true},
                           {"xxEFF_KAMAxx", false}}));
    // The event-driven ones of map 8 take the saved states too.
    out.clear();
    table.collectSavedSwitches(8, out);
    // Records 6 to 12 belong to map 8, which makes seven patterns.
    EXPECT_EQ(out.size(), 7u);
    EXPECT_TRUE(out.at("xDS_SHOP_OFFxx"));
    EXPECT_FALSE(out.at("xDS_SHOP_ONxx"));
    out.clear();
    table.collectSavedSwitches(5, out);
    EXPECT_TRUE(out.empty());

    // One switch: only for its map and an index 0..13.
    table.applySavedSwitch(13, 89, out);
    EXPECT_EQ(out, (States{{"xxL08_SEALE04_EFFxx", true}}));
    out.clear();
    // Index 13 is valid but its record belongs to map 89, so asking for map 8 adds nothing; the
    // next two calls fail on the index instead.
    table.applySavedSwitch(13, 8, out);
    table.applySavedSwitch(14, 89, out);
    table.applySavedSwitch(-1, 0, out);
    EXPECT_TRUE(out.empty());

    // The saved state is read outside 0..13 as false.
    EXPECT_FALSE(getFieldObjectSwitchState(14));
    EXPECT_FALSE(getFieldObjectSwitchState(-1));
}

}  // namespace fm_data_animation_test
