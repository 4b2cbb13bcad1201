// The event cast table: its command rewriting, bindings and accessors, and the event services'
// cast answers over the process's table.
#include "event/script/event_cast_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "event/script/event_runner.h"
#include "event/widget_services.h"
#include "save/state/event_state.h"

namespace {

using CastWords = std::vector<std::int32_t>;

// The player id the scripts expect in place of 601. It differs from every actor bound in them (12,
// 21, 22, 23, 30), so a result tells which rule replaced the word.
constexpr std::int32_t kCastPlayer = 7;

// The player id sits in event flags outside the table, so it outlives a test. The fixture sets a
// known one before each test and puts the former back afterwards.
class EventCastTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the flag is overwritten on the next line, or TearDown would restore
        // the test's own value.
        m_savedPlayer = getPlayerCharaId();
        setEventFlagSilently(kEventFlagCharaMaster, kCastPlayer);
    }
    void TearDown() override { setEventFlagSilently(kEventFlagCharaMaster, m_savedPlayer); }

private:
    std::int32_t m_savedPlayer = 0;
};

// One command offered to the table, with the words and answer it must leave.
struct CastStep {
    CastWords in;
    // Compared as a whole list, so a step also proves that the words it does not rewrite stay as
    // they were.
    CastWords out;
    // The expected answer of remapCommand. It is not the same as "a word changed": 0x7800000A with
    // 10086 keeps its words and still answers true.
    bool writeBack;
};

// The steps share one table, so a binding made in one step is seen by the steps after it; their
// order is part of the test.
struct CastScript {
    std::string name;
    std::vector<CastStep> steps;
};

// Each script runs in order on one fresh table, as the commands of the events one runner prepares
// reach it.
TEST_F(EventCastTableTest, ScriptsRewriteTheirActorIds) {
    // Compact ids are lifted by 10000 - 678: 705 becomes 10027, which is slot 1, so it ends as 12
    // while that slot is bound to 12 and as 10027 otherwise. 680 becomes 10002, below the first
    // alias, and stays there. 718 becomes 10040, slot 14. Slot 60 does not exist, so 10086 (10026
    // + 60) must come back unchanged. An actor read from a slot is not lifted again (705 stays
    // 705), but 601 read from a slot still becomes the player.
    const CastScript scripts[] = {
        {"compact alias with its slot bound, then unbound",
         {{{EventCastTable::kBind, 1, 12}, {EventCastTable::kBind, 1, 12}, false},
          {{0x73000005, 705}, {0x73000005, 12}, true},
          {{EventCastTable::kUnbindAll}, {EventCastTable::kUnbindAll}, false},
          {{0x73000005, 705}, {0x73000005, 10027}, true}}},
        {"compact id is lifted once",
         {{{0x73000005, 680}, {0x73000005, 10002}, true},
          {{0x73000005, 10002}, {0x73000005, 10002}, true}}},
        {"bind by slot index, by cast id, and not past the last slot",
         {{{EventCastTable::kBind, 3, 21}, {EventCastTable::kBind, 3, 21}, false},
          {{EventCastTable::kBind, 10030, 22}, {EventCastTable::kBind, 10030, 22}, false},
          {{EventCastTable::kBind, 60, 23}, {EventCastTable::kBind, 60, 23}, false},
          {{0x7800000A, 10029}, {0x7800000A, 21}, true},
          {{0x7800000A, 10030}, {0x7800000A, 22}, true},
          {{0x7800000A, 10086}, {0x7800000A, 10086}, true},
          {{0x7800000A, 10078}, {0x7800000A, 10078}, true}}},
        {"a binding holds for later commands only, and across events until unbound",
         {{{0x73000005, 10040}, {0x73000005, 10040}, true},
          {{EventCastTable::kBind, 14, 30}, {EventCastTable::kBind, 14, 30}, false},
          {{0x73000005, 10040}, {0x73000005, 30}, true},
          // the next event prepared by the same runner
          {{0x7300002A, 718}, {0x7300002A, 30}, true},
          {{EventCastTable::kUnbindAll}, {EventCastTable::kUnbindAll}, false},
          {{0x7300002A, 718}, {0x7300002A, 10040}, true}}},
        {"the player in an actor argument only",
         {{{0x73000005, 601, 601}, {0x73000005, kCastPlayer, 601}, true},
          {{0x73000004, 601, 601, 601}, {0x73000004, kCastPlayer, 601, kCastPlayer}, true}}},
        {"an alias bound to the player's stand-in id becomes the player",
         {{{EventCastTable::kBind, 0, 601}, {EventCastTable::kBind, 0, 601}, false},
          {{0x73000005, 704}, {0x73000005, kCastPlayer}, true}}},
        {"the binding's actor is stored as given",
         {{{EventCastTable::kBind, 2, 705}, {EventCastTable::kBind, 2, 705}, false},
          {{0x73000005, 10028}, {0x73000005, 705}, true}}},
        {"actor of a portrait command only for kinds 2 and 3",
         {{{EventCastTable::kBind, 1, 12}, {EventCastTable::kBind, 1, 12}, false},
          {{0x74000001, 1, 705, 705}, {0x74000001, 1, 705, 705}, true},
          {{0x74000001, 2, 705, 705}, {0x74000001, 2, 705, 12}, true},
          {{0x74000001, 3, 705, 601}, {0x74000001, 3, 705, kCastPlayer}, true},
          {{0x74000001, 4, 705, 705}, {0x74000001, 4, 705, 705}, true},
          {{0x74000001}, {0x74000001}, true}}},
        {"short commands keep to their words",
         {{{0x73000004, 705}, {0x73000004, 10027}, true},
          {{0x74000009, 705, 705}, {0x74000009, 705, 10027}, true},
          {{0x73000005}, {0x73000005}, true},
          {{EventCastTable::kBind, 1}, {EventCastTable::kBind, 1}, false},
          {{0x7300005F, 705}, {0x7300005F, 10027}, true}}},
    };
    for (const CastScript& script : scripts) {
        SCOPED_TRACE(script.name);
        // Made anew for each script, so no binding leaks from one script into the next.
        EventCastTable table;
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            SCOPED_TRACE(i);
            // A copy, because remapCommand writes into the words it is given and the script is
            // const.
            CastWords words = script.steps[i].in;
            EXPECT_EQ(table.remapCommand(words), script.steps[i].writeBack);
            EXPECT_EQ(words, script.steps[i].out);
        }
    }
}

// Which arguments each code treats as actors, at the edges of its runs and beside the codes that
// keep their arguments: every argument 705 with slot 1 bound to 12.
TEST_F(EventCastTableTest, EachCodeRemapsItsOwnArguments) {
    // An empty list expects the answer false as well as unchanged words. That differs from a known
    // code whose actor argument is merely absent, which answers true in the scripts above.
    struct Case {
        std::int32_t code;
        std::vector<int> remapped;  // argument positions, 1-based; empty: unchanged
    };
    const Case cases[] = {
        {0x70000003, {1}},    {0x70000004, {}},     {0x71000003, {1}},    {0x71000006, {}},
        {0x71000028, {1}},    {0x73000002, {}},     {0x73000004, {1, 3}}, {0x73000005, {1}},
        {0x73000011, {1}},    {0x73000012, {1, 3}}, {0x73000016, {}},     {0x7300001F, {}},
        {0x73000026, {1, 6}}, {0x73000027, {1}},    {0x73000028, {1, 6}}, {0x73000029, {1, 4}},
        {0x73000031, {1}},    {0x73000032, {}},     {0x73000033, {}},     {0x73000039, {}},
        {0x73000045, {1, 2}}, {0x73000048, {}},     {0x7300004B, {1, 2}}, {0x7300004C, {}},
        {0x73000057, {1, 3}}, {0x73000058, {}},     {0x73000075, {}},     {0x73000078, {1}},
        {0x73000079, {}},     {0x74000002, {}},     {0x74000003, {2}},    {0x74000005, {}},
        {0x74000009, {2, 8}}, {0x7400000A, {}},     {0x74000011, {2}},    {0x74100011, {1}},
        {0x74100012, {1}},    {0x74100013, {}},     {0x7500002A, {}},     {0x7500002D, {1}},
        {0x7800000A, {1}},    {0x7F000000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EventCastTable table;
        // Bound through assign, so this test does not depend on the binding command.
        table.assign(10027, 12);
        // The code word and eight arguments, enough for the highest position listed (8, for
        // 0x74000009). With 705 in each, an argument wrongly taken for an actor shows up as 12 and
        // a missed one stays 705.
        CastWords words(9, 705);
        words[0] = c.code;
        CastWords expected = words;
        // Position 1 is the word right after the code, so a position serves directly as the index
        // into the words.
        for (int argument : c.remapped) expected[static_cast<std::size_t>(argument)] = 12;
        EXPECT_EQ(table.remapCommand(words), !c.remapped.empty());
        EXPECT_EQ(words, expected);
    }
}

// One table goes through all stages: unbound, bound, ids outside the range, values, then unbound
// again. The later checks rely on the assignments made before them.
TEST_F(EventCastTableTest, AccessorsKeepToTheirRange) {
    EventCastTable table;
    // Unbound: the id itself.
    EXPECT_EQ(table.mappedId(10026), 10026);
    EXPECT_EQ(table.mappedId(500), 500);
    EXPECT_EQ(table.findCastId(12), -1);
    EXPECT_EQ(table.findCastId(-1), -1);

    struct IndexCase {
        std::int32_t index;
        std::int32_t id;
    };
    // The last case is the lowest int32, written as a difference because 2147483648 does not fit
    // an int literal. It checks that a far negative index is refused and not wrapped into the
    // range.
    for (const IndexCase& c :
         {IndexCase{0, 10026}, {52, 10078}, {-1, -1}, {53, -1}, {-2147483647 - 1, -1}}) {
        EXPECT_EQ(EventCastTable::idOfIndex(c.index), c.id) << c.index;
    }
    for (std::int32_t id : {10026, 10078}) EXPECT_TRUE(EventCastTable::isCastId(id)) << id;
    for (std::int32_t id : {10025, 10079, 601, -1}) EXPECT_FALSE(EventCastTable::isCastId(id));

    table.assign(10026, 12);
    table.assign(10078, 3);
    // A second slot for actor 12, so that the search below has a duplicate to choose from.
    table.assign(10040, 12);
    EXPECT_EQ(table.mappedId(10026), 12);
    EXPECT_EQ(table.mappedId(10078), 3);
    EXPECT_EQ(table.mappedId(500), 500);
    EXPECT_EQ(table.findCastId(12), 10026);  // the first entry wins
    EXPECT_EQ(table.findCastId(3), 10078);
    EXPECT_EQ(table.findCastId(-1), -1);  // the unbound entries name nobody

    // Outside the range nothing is stored.
    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (std::int32_t id : {10025, 10079, -1}) {
        table.assign(id, 44);
        table.setValue(id, value);
        EXPECT_EQ(table.mappedId(id), id);
        // Filled with 9 so that the zeros must have been written by getValue and cannot be left
        // over from the start.
        float out[4] = {9.0f, 9.0f, 9.0f, 9.0f};
        table.getValue(id, out);
        EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 0.0f)) << id;
    }
    // None of the three refused assignments may have landed in some other slot.
    EXPECT_EQ(table.findCastId(44), -1);

    table.setValue(10050, value);
    float out[4] = {};
    table.getValue(10050, out);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(value, value + 4));
    // The buffer still holds 1 to 4 from the read before, so zeros here show both that it is
    // overwritten and that the value of 10050 did not spill into its neighbour.
    table.getValue(10051, out);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 0.0f));

    // Unbinding every slot clears the values too.
    CastWords unbind = {EventCastTable::kUnbindAll};
    // Goes through the command, not reset(), so the command word itself is covered too.
    EXPECT_FALSE(table.remapCommand(unbind));
    EXPECT_EQ(table.mappedId(10026), 10026);
    EXPECT_EQ(table.findCastId(12), -1);
    // Slot 10050 was given a value but no actor; its value must be cleared all the same.
    table.getValue(10050, out);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 0.0f));
}

TEST_F(EventCastTableTest, TheEventServicesReadTheLatestRunnersTable) {
    vantor::EventWidgetServices services;
    // These two checks must come before the runners below are constructed, since they cover the
    // answers without one.
    EXPECT_EQ(services.castMappedId(10030), 10030);  // no runner: ids stand for themselves
    EXPECT_EQ(services.castFindId(7), -1);
    EventRunner older(nullptr);
    // Constructed last, so the services must answer from this one's table.
    EventRunner runner(nullptr);
    // The same slot gets a different actor in each table, so an answer of 7 and not 9 shows which
    // table was read.
    older.castTable().assign(10030, 9);
    runner.castTable().assign(10030, 7);
    const float value[4] = {0.5f, 0.0f, 0.0f, 2.0f};
    runner.castTable().setValue(10030, value);
    EXPECT_EQ(services.castMappedId(10030), 7);
    EXPECT_EQ(services.castMappedId(10031), 10031);
    EXPECT_EQ(services.castFindId(7), 10030);
    float out[4] = {};
    services.castValue(10030, out);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[3], 2.0f);
}

}  // namespace
