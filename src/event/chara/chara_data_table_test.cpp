// The character tables' look-ups over rows written in place: neutral answers outside the tables,
// model substitution, names and the motion enumeration, speakers, neck bones and resource groups.
#include "event/chara/chara_data_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "event/services/event_area_services.h"

namespace chara_data_table_test {

// Fixture that gives a test its own empty holder through the table pointer, so rows can be written
// in place and read back through the free look-up functions. The two substitution switches are set
// through free functions and not on the holder, so TearDown turns both on again; otherwise a test
// that ends with one off could change model look-ups in the next.
class CharaDataTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        CharaDataTable::destroy();
        table = CharaDataTable::instance();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        setCostumeSubstitution(true);
        setDollBodySubstitution(true);
        CharaDataTable::destroy();
    }

    CharaDataTable* table = nullptr;
};

// Rows are planted where a careless look-up would land: real values at id 0, which clamping would
// reach, and entries under key -1, which a plain find by key would return. The neutral answers
// below therefore come from a range check and not from an empty table.
TEST_F(CharaDataTableTest, IdsOutsideTheTablesAnswerTheNeutralValue) {
    table->rows[0].height = 5.0f;
    table->divs[0][0][0].end = 1.0f;
    table->parts[-1].push_back({});
    table->weapons[-1].push_back({});
    table->divs[-1][0][0].end = 1.0f;
    // kCharaCount is the first id past the table, so -1 and kCharaCount try both edges; the INT
    // limits catch checks that do arithmetic before comparing.
    for (const std::int32_t id : {-1, kCharaCount, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(getCharaRow(id), nullptr);
        EXPECT_EQ(getCharaHeight(id), 0.0f);
        EXPECT_EQ(getCharaCamRadius(id), 0.0f);
        EXPECT_EQ(getCharaExtraZ(id), 0.0f);
        EXPECT_EQ(getCharaSize(id).x, 0.0f);
        EXPECT_EQ(charaModelIdOf(id), -1);
        EXPECT_STREQ(getCharaEnumName(id), "");
        EXPECT_EQ(getCharaDisplayName(id), nullptr);
        EXPECT_EQ(findSpeakerName(id), nullptr);
        EXPECT_EQ(getSpeakerName(id), nullptr);
    }
    for (const std::int32_t model : {-1, kCharaBaseCount, 1000, INT_MIN}) {
        SCOPED_TRACE(model);
        EXPECT_EQ(getCharaBaseRow(model), nullptr);
        EXPECT_EQ(findMotionDivs(model, 0), nullptr);
        EXPECT_EQ(getMotionDivs(model, 0), nullptr);
        EXPECT_EQ(findCharaParts(model), nullptr);
        EXPECT_EQ(findCharaWeapons(model), nullptr);
        EXPECT_EQ(getCharaBaseEnumName(model), nullptr);
        EXPECT_EQ(getCharaNeckBones(model), nullptr);
    }
    for (const std::int32_t motion : {-1, kCharaMotionCount, 1000}) {
        EXPECT_EQ(findMotionDivs(0, motion), nullptr) << motion;
        EXPECT_EQ(getMotionEnumName(motion), nullptr) << motion;
        EXPECT_STREQ(charaMotionColumnName(motion), "") << motion;
    }
    EXPECT_NE(findMotionDivs(0, 0), nullptr);
    EXPECT_EQ(getCharaHeight(0), 5.0f);
    // Untouched rows resolve to model -1, as row 8 does in the next test, so a search for -1 has
    // to be refused; comparing alone would return one of them.
    EXPECT_EQ(findCharaByModel(-1), -1);
    // Without a holder the look-ups make an empty one.
    CharaDataTable::destroy();
    EXPECT_EQ(findCharaByModel(0), -1);
    EXPECT_EQ(getCharaHeight(0), 0.0f);
    EXPECT_NE(CharaDataTable::existing(), nullptr);
}

TEST_F(CharaDataTableTest, FindCharaByModelAnswersTheLowestCharacter) {
    // Row 7 is written before row 3 and both carry model 12, so the answer 3 depends on the
    // character id and not on the order of writing.
    table->rows[7].modelId = 12;
    table->rows[3].modelId = 12;
    table->rows[9].modelId = 40;
    EXPECT_EQ(findCharaByModel(12), 3);
    EXPECT_EQ(findCharaByModel(40), 9);
    EXPECT_EQ(findCharaByModel(41), -1);
    EXPECT_EQ(resolveCharaRowModel(table->rows[7]), 12);
    EXPECT_EQ(resolveCharaRowModel(table->rows[8]), -1);
    // This row stands outside the table and has a tag but no model number. PC00B must resolve to
    // the same index as the full CHARA_BASE_PC00B, so rows may leave the prefix out.
    CharaDataRow unresolved;
    unresolved.baseTag = "PC00B";
    EXPECT_EQ(resolveCharaRowModel(unresolved), vantor::charaBaseTagToIndex("CHARA_BASE_PC00B"));
    EXPECT_EQ(getCharaRows(), &table->rows[0]);
    EXPECT_EQ(getCharaBaseRows(), &table->baseRows[0]);
}

// Doll bodies: model 10 (and 50) with body 20 in use; costume entries: model 30 selects a costume
// of model 40, model 31 has none selected, model 50 is also an entry.
class ScriptedDollMake : public EventDollMakeServices {
public:
    bool isDollBodyModel(std::int32_t model) override { return model == 10 || model == 50; }
    std::int32_t currentDollBodyCharaBase() override { return currentBody; }
    // Entry 0 is a real entry, here that of model 50, and -1 means no entry, so a caller has to
    // test for negative values and not for zero.
    std::int32_t costumeEntryOfModel(std::int32_t model) override {
        return model == 30 ? 1 : model == 31 ? 2 : model == 50 ? 0 : -1;
    }
    // Entry 2 falls through to -1, so model 31 has an entry with nothing selected. The substituted
    // model is then -1, not 31.
    std::int32_t selectedCostumeModel(std::int32_t entry) override {
        return entry == 1 ? 40 : entry == 0 ? 41 : -1;
    }
    // Set anew for each case below; -1 stands for no doll body in use, and doll models then stay
    // as they are.
    std::int32_t currentBody = 20;
};

// Model 50 is both a doll body and a costume entry, so it shows which rule wins. With both
// switches on and body 20 it becomes 20; with the doll switch off it becomes 41, the costume of
// entry 0; with both on and body -1 it stays 50, so a doll model without a body does not fall
// through to the costume rule.
TEST_F(CharaDataTableTest, ModelsAreSubstitutedDollBodyFirstThenCostume) {
    ScriptedDollMake dollMake;
    const ScopedEventDollMakeServices installed(&dollMake);
    const struct {
        bool doll, costume;
        std::int32_t body, model, expected;
    } cases[] = {
        {true, true, 20, 10, 20},   {true, true, 20, 30, 40},   {true, true, 20, 31, -1},
        {true, true, 20, 5, 5},     {true, true, 20, 50, 20},   {true, true, -1, 10, 10},
        {true, true, -1, 50, 50},   {false, true, 20, 10, 10},  {false, true, 20, 30, 40},
        {false, true, 20, 50, 41},  {true, false, 20, 30, 30},  {true, false, 20, 10, 20},
        {false, false, 20, 10, 10}, {false, false, 20, 30, 30}, {true, true, 20, -1, -1},
    };
    table->baseRows[20].model = "body";
    table->baseRows[40].model = "costume";
    // Motion 3 has divisions for model 40 alone, so a non-null getMotionDivs marks exactly the
    // cases that end at that costume model.
    table->divs[40][3][0].end = 2.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.doll << c.costume << " body " << c.body << " model " << c.model);
        setDollBodySubstitution(c.doll);
        setCostumeSubstitution(c.costume);
        EXPECT_EQ(isDollBodySubstitutionOn(), c.doll);
        EXPECT_EQ(isCostumeSubstitutionOn(), c.costume);
        dollMake.currentBody = c.body;
        EXPECT_EQ(substituteCharaModel(c.model), c.expected);
        table->rows[4].modelId = c.model;
        EXPECT_EQ(charaModelIdOf(4), c.expected);
        const CharaBaseRow* row = getCharaBaseRow(c.model);
        EXPECT_EQ(row, c.expected >= 0 ? &table->baseRows[static_cast<std::size_t>(c.expected)]
                                       : nullptr);
        EXPECT_EQ(getMotionDivs(c.model, 3) != nullptr, c.expected == 40);
    }
    // The row keeps its own model; findMotionDivs does not substitute.
    EXPECT_EQ(table->rows[4].modelId, -1);
    // Both switches are on after the last case, so a substituting look-up would turn 30 into 40
    // and find its motion 3.
    EXPECT_EQ(findMotionDivs(30, 3), nullptr);
}

TEST_F(CharaDataTableTest, EnumerationNamesAndDisplayNamesCoverEveryId) {
    for (std::int32_t id = 0; id < kCharaCount; ++id) {
        const std::string name = getCharaEnumName(id);
        ASSERT_EQ(name.rfind("CHARA_", 0), 0u) << id;
        // Going from id to name and back to the same id also rules out two ids sharing a name.
        EXPECT_EQ(vantor::charaTagToIndex(name.c_str()), id) << name;
        // A name cut to fit 48 characters with its terminator would be exactly 47 long, so the
        // length limit below accepts at most 46.
        const char* display = getCharaDisplayName(id);
        ASSERT_NE(display, nullptr) << id;
        EXPECT_NE(display[0], '\0') << id;
        // Held in 48-character slots: none may be cut.
        EXPECT_LT(std::strlen(display), 47u) << id;
    }
    for (std::int32_t model = 0; model < kCharaBaseCount; ++model) {
        const char* name = getCharaBaseEnumName(model);
        ASSERT_NE(name, nullptr) << model;
        EXPECT_EQ(vantor::charaBaseTagToIndex(name), model) << name;
    }
    EXPECT_STREQ(getCharaDisplayName(0), "Lena");
    EXPECT_STREQ(getCharaDisplayName(vantor::charaTagToIndex("CHARA_MON001")), "Monster 001");
}

// The motion names in order, from their documented groups.
std::vector<std::string> documentedMotionNames() {
    // Ids 0 to 12. The position in this list is the motion id, so a name added or moved here
    // shifts the later ones.
    std::vector<std::string> names = {"WAIT", "PINCH",     "BREAK",   "GUARD", "DAMAGE",
                                      "DOWN", "DOWN_LOOP", "STANDUP", "B_RUN", "WIN_ACTION",
                                      "LVUP", "B_APPEAR",  "B_DEAD"};
    for (int n = 0; n < 8; ++n) names.push_back("ATTACK0" + std::to_string(n));
    for (const char* name : {"S_ATTACK", "S_GUARD_1", "S_GUARD_2", "S_COMBO_IN", "S_COMBO_1",
                             "S_COMBO_2", "S_COMBO_3", "S_BURST"})
        names.push_back(name);
    // Ids 29 to 38. These count from 1 without padding, so the last is EX10 and ITEMUSE00 follows
    // at 39.
    for (int n = 1; n <= 10; ++n) names.push_back("EX" + std::to_string(n));
    for (int n = 0; n < 8; ++n) names.push_back("ITEMUSE0" + std::to_string(n));
    for (const char* name :
         {"F_WAIT",    "WALK",     "RUN",       "RUN_APP",    "SIT_DOWN",      "TALK",
          "ACT_00",    "ACT_01",   "ACT_02",    "TURN_L",     "TURN_R",        "JUMP",
          "KNOCK",     "PICK",     "BOX",       "F_ITEM",     "F_BATTLE",      "WAIT_LONG",
          "READ",      "WELL",     "CALL",      "EV_NORMAL1", "EV_NORMAL2",    "EV_HAPPY",
          "EV_ANGRY",  "EV_SAD",   "EV_SHOCK",  "EV_THINK",   "EV_YES",        "EV_NO",
          "EV_YES_N1", "EV_NO_N1", "EV_YES_N2", "EV_NO_N2",   "EV_NAME_TELOP", "EV_GREET",
          "EV_MANNER"})
        names.push_back(name);
    // Ids 84 to 144: the bound is inclusive, which gives 61 names here and 145 in all.
    for (int n = 0; n <= 60; ++n) names.push_back("EV_ACT_" + std::to_string(n));
    return names;
}

TEST_F(CharaDataTableTest, TheMotionNamesAreTheDataEnumerationAndTheBaseColumns) {
    const std::vector<std::string> names = documentedMotionNames();
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kCharaMotionCount));
    // Fixed points along the list check the list itself, so a miscounted group shows at the first
    // anchor after it.
    const struct {
        std::int32_t id;
        const char* name;
    } anchors[] = {{0, "WAIT"},    {13, "ATTACK00"},   {29, "EX1"},      {39, "ITEMUSE00"},
                   {47, "F_WAIT"}, {68, "EV_NORMAL1"}, {84, "EV_ACT_0"}, {144, "EV_ACT_60"}};
    for (const auto& a : anchors) EXPECT_EQ(names[static_cast<std::size_t>(a.id)], a.name);
    for (std::int32_t m = 0; m < kCharaMotionCount; ++m) {
        const std::string& name = names[static_cast<std::size_t>(m)];
        ASSERT_NE(getMotionEnumName(m), nullptr) << m;
        EXPECT_EQ(getMotionEnumName(m), "MOTION_" + name) << m;
        EXPECT_EQ(vantor::motionTagToIndex(("MOTION_" + name).c_str()), m) << name;
        EXPECT_EQ(std::string(charaMotionColumnName(m)), name) << m;
    }
}

TEST_F(CharaDataTableTest, SpeakerRecordsPairsAndTheGroup) {
    for (std::int32_t i = 0; i < kSpeakerRecordCount; ++i) {
        const SpeakerRecord* record = getSpeakerRecord(i);
        ASSERT_NE(record, nullptr) << i;
        ASSERT_NE(record->name, nullptr) << i;
        EXPECT_NE(record->name[0], '\0') << i;
        EXPECT_GE(record->plateKind, 1) << i;
        EXPECT_LE(record->plateKind, 9) << i;
        EXPECT_EQ(record->word0, -1) << i;
        EXPECT_EQ(record->word1, 0) << i;
        for (const float c : record->color) EXPECT_EQ(c, 255.0f) << i;
    }
    EXPECT_EQ(getSpeakerRecord(-1), nullptr);
    EXPECT_EQ(getSpeakerRecord(kSpeakerRecordCount), nullptr);

    const std::int32_t npc1 = vantor::charaTagToIndex("CHARA_NPC001");
    const std::int32_t monster = vantor::charaTagToIndex("CHARA_MON001");
    // The pairs sit at the edges of two runs. Characters 0, 8 and 16 use the record of their own
    // number and 17 has none; NPC001 starts at record 39, so npc1 + 56 gives 95 and npc1 + 57
    // falls past the run.
    const struct {
        std::int32_t chara, speaker;
    } pairs[] = {{0, 0},          {8, 8},          {16, 16},      {17, -1}, {npc1, 39},
                 {npc1 + 56, 95}, {npc1 + 57, -1}, {monster, -1}, {-1, -1}};
    for (const auto& p : pairs) {
        EXPECT_EQ(speakerIndexOf(p.chara), p.speaker) << p.chara;
        if (p.speaker >= 0) {
            EXPECT_STREQ(findSpeakerName(p.chara), getSpeakerRecord(p.speaker)->name);
            EXPECT_STREQ(getSpeakerName(p.chara), getSpeakerRecord(p.speaker)->name);
        } else if (p.chara >= 0) {
            EXPECT_EQ(findSpeakerName(p.chara), nullptr);
            // Without a record the display name speaks.
            EXPECT_STREQ(getSpeakerName(p.chara), getCharaDisplayName(p.chara)) << p.chara;
        }
    }

    // Filled beforehand, so that appending instead of replacing would show.
    std::vector<std::int32_t> out = {7, 7};
    EXPECT_TRUE(speakerGroupOf(0, out));
    EXPECT_EQ(out, std::vector<std::int32_t>{0});
    // A false answer still leaves the id itself in out, even for -1 and 400, so callers can walk
    // out without looking at the result.
    for (const std::int32_t id : {1, 95, -1, 400}) {
        out = {7, 7};
        EXPECT_FALSE(speakerGroupOf(id, out));
        EXPECT_EQ(out, std::vector<std::int32_t>{id});
    }
}

TEST_F(CharaDataTableTest, NeckBonesAndResourceGroupsByTable) {
    // The first and last bone of each model's list; model 450 must give 13 to 44, which is 32
    // bones in rising order with no gap.
    const struct {
        std::int32_t model, first, last;
    } necks[] = {{449, 19, 47}, {450, 13, 44}, {201, 9, 11},  {202, 9, 11},
                 {205, 9, 11},  {206, 9, 11},  {207, 9, 11},  {451, 9, 11},
                 {203, 15, 23}, {204, 15, 23}, {208, 13, 39}, {209, 11, 27}};
    for (const auto& n : necks) {
        const std::int32_t* bones = getCharaNeckBones(n.model);
        ASSERT_NE(bones, nullptr) << n.model;
        std::vector<std::int32_t> expected;
        for (std::int32_t b = n.first; b <= n.last; ++b) expected.push_back(b);
        std::vector<std::int32_t> got;
        // The list carries no length and ends at -1, so the null test above has to be fatal.
        for (const std::int32_t* b = bones; *b != -1; ++b) got.push_back(*b);
        EXPECT_EQ(got, expected) << n.model;
    }
    for (const std::int32_t model : {0, 200, 210, 448, 452, 457})
        EXPECT_EQ(getCharaNeckBones(model), nullptr) << model;

    // Both sides of each change are tried: 0xFF01 is expected at the ends of 1 to 11, 643 to 650
    // and 673 to 677, and the ids next to those runs give 0x1234, as does -1.
    const struct {
        std::int32_t chara;
        std::uint32_t group;
    } groups[] = {{0, 0x1234},   {1, 0xFF01},   {8, 0xFF01},   {11, 0xFF01},  {12, 0x1234},
                  {642, 0x1234}, {643, 0xFF01}, {650, 0xFF01}, {651, 0x1234}, {672, 0x1234},
                  {673, 0xFF01}, {677, 0xFF01}, {-1, 0x1234},  {678, 0x1234}};
    for (const auto& g : groups) EXPECT_EQ(charaResourceGroup(g.chara), g.group) << g.chara;
}

}  // namespace chara_data_table_test
