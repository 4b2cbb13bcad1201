// The character tables' load over coded fixture files: row limits and empty rows, the converted
// columns, divisions, effects, parts, weapons, sounds, failing steps and the quit request; and
// the sample tables' chest objects and the leader's field motions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "data/tables/tag_converters.h"
#include "event/chara/chara_data_table.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/chara_table_writer.h"
#include "testing/known_answer.h"

namespace chara_data_load_test {

using z64test::CharaTableRows;
using z64test::charaXmlVector;
using z64test::XmlRow;

// Checks the character tables by writing small coded XML files into a test folder, loading them
// and comparing the table's rows and lookup functions with the values written. Each test starts
// from an empty set of files, fills in the tables it is about and calls load, often twice, to show
// what a second load replaces or keeps. The table is a process-wide instance, so the fixture
// destroys it before and after each test. The three short helpers turn tags into indices, so that
// expectations need few fixed numbers.
std::int32_t base(const char* tag) { return vantor::charaBaseTagToIndex(tag); }
std::int32_t chara(const char* tag) { return vantor::charaTagToIndex(tag); }
std::int32_t motion(const char* tag) { return vantor::motionTagToIndex(tag); }

// Gives each test a root folder of its own and a fresh table instance.
class CharaDataLoadTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        // An instance left by other tests would carry its data over. The effects show it most, as
        // a load skips them once the list has entries.
        CharaDataTable::destroy();
        table = CharaDataTable::instance();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        // The table goes before the folder its files came from, the reverse of SetUp.
        CharaDataTable::destroy();
        z64test::RootFolderTest::TearDown();
    }
    // Replaces the files with the given rows. A table whose rows were reset is left without a
    // file, which is how the tests make a step fail.
    void write(const CharaTableRows& rows) { z64test::writeCharaTables(folder, rows); }

    // Belongs to the singleton and is not deleted here; it dangles after destroy().
    CharaDataTable* table = nullptr;
};

// Covers step 1: values and units, unknown tags, the row limit and a second, shorter table.
TEST_F(CharaDataLoadTest, CharaRowsFillInOrderUpToTheLimitAndTheRestStartEmpty) {
    CharaTableRows rows = CharaTableRows::empty();
    std::vector<XmlRow> charas = {
        {{"BaseTag", "PC00A"},
         {"LoadTexture", "pc00_face"},
         {"Size", charaXmlVector(1.0f, 2.0f, 3.0f)},
         {"Color", charaXmlVector(0.5f, 0.25f, 1.0f)},
         {"Extra", charaXmlVector(0.5f, 0.6f, 0.75f)},
         {"bbScale", "1.5"},
         {"EncHeight", "2"},
         {"High", "-4"},
         {"Height", "150"},
         {"Radius", "30"},
         {"CamH", "120"},
         {"CamR", "400"},
         {"Foot", "0.1"},
         {"Body", "0.5"},
         {"Face", "0.9"},
         {"Head", "1"},
         {"isHideShadow", "true"}},
        {{"BaseTag", "NOT_A_BASE"}},
        // Too long to be a tag: joined as text it names nothing.
        {{"BaseTag", "PC00A" + std::string(100, 'X')}},
    };
    while (charas.size() < 677) charas.push_back({});
    // The padding filled positions 0 to 676, so this row gets index 677, the last one the table
    // has.
    charas.push_back({{"BaseTag", "NPC001"}});
    charas.push_back({{"BaseTag", "MON001"}});  // 679th and 680th: ignored
    charas.push_back({{"BaseTag", "MON001"}});
    rows.chara = charas;
    write(rows);
    ASSERT_TRUE(table->load());

    const CharaDataRow& first = table->rows[0];
    EXPECT_EQ(first.modelId, base("CHARA_BASE_PC00A"));
    // The tag text is dropped once its index is known.
    EXPECT_TRUE(first.baseTag.empty());
    EXPECT_EQ(first.loadTexture, "pc00_face");
    EXPECT_EQ(getCharaSize(0).x, 1.0f);
    EXPECT_EQ(getCharaSize(0).z, 3.0f);
    // Three components were written, so w comes out as 0.
    EXPECT_EQ(getCharaSize(0).w, 0.0f);
    EXPECT_EQ(first.color.y, 0.25f);
    EXPECT_FLOAT_EQ(first.bbScale, 1.5f);
    EXPECT_FLOAT_EQ(first.encHeight, 2.0f);
    EXPECT_TRUE(first.isHideShadow);
    // Pairs each single-value lookup with the number written for character 0. The three Extra
    // lookups split one vector column.
    const struct {
        float (*get)(std::int32_t);
        float value;
    } columns[] = {
        {&getCharaHigh, -4.0f},       {&getCharaHeight, 150.0f},    {&getCharaRadius, 30.0f},
        {&getCharaCamHeight, 120.0f}, {&getCharaCamRadius, 400.0f}, {&getCharaFoot, 0.1f},
        {&getCharaBody, 0.5f},        {&getCharaFace, 0.9f},        {&getCharaHead, 1.0f},
        {&getCharaExtraX, 0.5f},      {&getCharaExtraY, 0.6f},      {&getCharaExtraZ, 0.75f}};
    for (const auto& c : columns) {
        EXPECT_FLOAT_EQ(c.get(0), c.value);
        // Character 1 gave nothing but a base tag, so its other columns must read as 0 and not
        // repeat those of the row before.
        EXPECT_FLOAT_EQ(c.get(1), 0.0f);
    }
    // An unknown name still takes its place in the table; it just has no model.
    EXPECT_EQ(table->rows[1].modelId, -1);
    EXPECT_EQ(table->rows[2].modelId, -1);
    EXPECT_EQ(table->rows[677].modelId, base("CHARA_BASE_NPC001"));
    // MON001 stands in the two rows past the limit alone, so a search by model must not find it.
    EXPECT_EQ(findCharaByModel(base("CHARA_BASE_MON001")), -1);
    EXPECT_EQ(findCharaByModel(base("CHARA_BASE_NPC001")), 677);

    // A shorter table: rows no element reaches are empty, not what an earlier load left.
    rows.chara = std::vector<XmlRow>{{{"BaseTag", "PC01A"}}};
    write(rows);
    // Marks a row that the next file doesn't reach. If the load merely overwrote the rows it read,
    // these values would survive.
    table->rows[5].loadTexture = "left over";
    table->rows[5].head = 99.0f;
    ASSERT_TRUE(table->load());
    EXPECT_EQ(table->rows[0].modelId, base("CHARA_BASE_PC01A"));
    // Three kinds of leftover: row 1 had an element in the first file, row 5 was marked by hand,
    // and row 677 was the last one filled.
    for (const std::size_t id : {std::size_t{1}, std::size_t{5}, std::size_t{677}}) {
        const CharaDataRow& empty = table->rows[id];
        EXPECT_EQ(empty.modelId, -1) << id;
        EXPECT_TRUE(empty.loadTexture.empty()) << id;
        EXPECT_EQ(empty.height, 0.0f) << id;
        EXPECT_EQ(empty.head, 0.0f) << id;
        EXPECT_EQ(empty.size.x, 0.0f) << id;
        EXPECT_EQ(empty.extra.z, 0.0f) << id;
        EXPECT_FALSE(empty.isHideShadow) << id;
    }
}

// Covers step 3. Of the three movement values, two are scaled by 100 and the slope value is not.
TEST_F(CharaDataLoadTest, BaseRowsReadTheMotionColumnsAndScaleTheFieldMovement) {
    CharaTableRows rows = CharaTableRows::empty();
    std::vector<XmlRow> bases = {{{"Directory", "chara/pc00"},
                                  {"FileHead", "pc00"},
                                  {"Model", "pc00a"},
                                  {"Motion1", "m1"},
                                  {"Motion2", "m2"},
                                  {"Motion3", "m3"},
                                  {"Facial", "face"},
                                  {"Neck", "neck"},
                                  {"FMrad", "1.5"},
                                  {"FMhig", "0.25"},
                                  {"FMslp", "0.5"},
                                  {"WAIT", "wait01"},
                                  {"F_WAIT", "fwait"},
                                  {"EV_ACT_60", "act60"}}};
    while (bases.size() < 457) bases.push_back({});
    // Index 457, the last base row. The one after it is past the limit and must not show up.
    bases.push_back({{"Model", "last"}});
    bases.push_back({{"Model", "past the table"}});
    rows.charaBase = bases;
    write(rows);
    ASSERT_TRUE(table->load());
    const CharaBaseRow& row = table->baseRows[0];
    EXPECT_EQ(row.directory, "chara/pc00");
    EXPECT_EQ(row.fileHead, "pc00");
    EXPECT_EQ(row.model, "pc00a");
    EXPECT_EQ(row.motion3, "m3");
    EXPECT_EQ(row.facial, "face");
    EXPECT_EQ(row.neck, "neck");
    // 1.5 x 100, and below it 0.25 x 100 gives 25.
    EXPECT_FLOAT_EQ(row.fmRad, 150.0f);
    EXPECT_FLOAT_EQ(row.fmHig, 25.0f);
    EXPECT_FLOAT_EQ(row.fmSlp, 0.5f);
    // The column name picks the slot: WAIT is motion 0, F_WAIT motion 47 and EV_ACT_60 motion 144.
    // The numbers are written out, so a shift in the motion enumeration shows here.
    EXPECT_EQ(row.motionFiles[0], "wait01");
    EXPECT_EQ(row.motionFiles[47], "fwait");
    EXPECT_EQ(row.motionFiles[144], "act60");
    // Motion 1 had no attribute, so its file name is empty.
    EXPECT_TRUE(row.motionFiles[1].empty());
    EXPECT_EQ(table->baseRows[457].model, "last");
    // A second load scales the values read, not the scaled ones.
    ASSERT_TRUE(table->load());
    // A factor applied twice would give 15000.
    EXPECT_FLOAT_EQ(table->baseRows[0].fmRad, 150.0f);
}

// Covers step 4: frames to seconds, the loop flag, precedence between the two files, and the links
// from the base rows.
TEST_F(CharaDataLoadTest, DivisionsAreSecondsTheSubTableReplacesAndUnknownMotionsDrop) {
    CharaTableRows rows = CharaTableRows::empty();
    rows.charaBase = std::vector<XmlRow>{{{"Model", "pc00a"}}};
    // Div0 and Div1 share their frames and differ in z alone, which isolates the loop flag. Div24
    // is the last column, so it checks the end of the index range.
    rows.charaDiv = std::vector<XmlRow>{
        {{"BaseTag", "PC00A"},
         {"MotionTag", "WAIT"},
         {"Div0", charaXmlVector(30, 60, 1)},
         {"Div1", charaXmlVector(30, 60, 0)},
         {"Div24", charaXmlVector(3, 6, 1)}},
        {{"BaseTag", "PC00A"}, {"MotionTag", "RUN"}, {"Div0", charaXmlVector(0, 15, 1)}},
        {{"BaseTag", "PC00A"}, {"MotionTag", "NOT_A_MOTION"}, {"Div0", charaXmlVector(1, 2, 1)}},
    };
    // Names the same model and motion as the RUN row above, with other frames and no loop.
    rows.subCharaDiv = std::vector<XmlRow>{
        {{"BaseTag", "PC00A"}, {"MotionTag", "RUN"}, {"Div0", charaXmlVector(45, 90, 0)}}};
    write(rows);
    ASSERT_TRUE(table->load());
    const std::int32_t pc = base("CHARA_BASE_PC00A");
    const CharaMotionDiv* wait = getMotionDivs(pc, motion("MOTION_WAIT"));
    ASSERT_NE(wait, nullptr);
    // 30 frames / 30 is 1 second and 60 / 30 is 2.
    EXPECT_FLOAT_EQ(wait[0].start, 1.0f);
    EXPECT_FLOAT_EQ(wait[0].end, 2.0f);
    EXPECT_TRUE(wait[0].loop);
    EXPECT_FLOAT_EQ(wait[1].start, 1.0f);
    EXPECT_FALSE(wait[1].loop);
    // 6 / 30 in the last division.
    EXPECT_FLOAT_EQ(wait[24].end, 0.2f);
    // Divisions the row leaves out are zero.
    EXPECT_EQ(wait[2].end, 0.0f);
    const CharaMotionDiv* run = findMotionDivs(pc, motion("MOTION_RUN"));
    ASSERT_NE(run, nullptr);
    // 45 / 30 and 90 / 30 come from the sub-table; the main table's row would have given 0 and
    // 0.5.
    EXPECT_FLOAT_EQ(run[0].start, 1.5f);
    EXPECT_FLOAT_EQ(run[0].end, 3.0f);
    EXPECT_FALSE(run[0].loop);
    // WAIT and RUN. The row with the unknown motion must not have left an entry, not even under
    // -1.
    EXPECT_EQ(table->divs[pc].size(), 2u);
    // Each row points at its divisions.
    EXPECT_EQ(table->baseRows[static_cast<std::size_t>(pc)].divs[0], wait);
    EXPECT_EQ(table->baseRows[static_cast<std::size_t>(pc)].divs[motion("MOTION_RUN")], run);
    // A motion without divisions has a null pointer, not a list of zeros.
    EXPECT_EQ(table->baseRows[static_cast<std::size_t>(pc)].divs[1], nullptr);

    // Without the sub-table the step fails, and no row keeps a pointer into the emptied table.
    rows.subCharaDiv.reset();
    // The earlier sub-table must be gone from the folder after this, or the load below would
    // succeed.
    write(rows);
    EXPECT_FALSE(table->load());
    EXPECT_TRUE(table->divs.empty());
    EXPECT_EQ(table->baseRows[static_cast<std::size_t>(pc)].divs[0], nullptr);
    // The lookup has to give null as well, since a caller would otherwise read freed divisions.
    EXPECT_EQ(getMotionDivs(pc, 0), nullptr);
}

// Covers step 5 and the collecting of one character's effects.
TEST_F(CharaDataLoadTest, EffectsAreScaledReadOnceAndCollectedUpToAnEmptyNode) {
    CharaTableRows rows = CharaTableRows::empty();
    // The third row, with its empty node, ends the list of character 0, so the fourth is loaded
    // but not collected.
    rows.effects = std::vector<XmlRow>{
        {{"CharaTag", "CHARA_PC00"},
         {"Node", "hand_R"},
         {"FollowAlpha", "1"},
         {"AddEffect", "0"},
         {"Type", "2"},
         {"Number", "7"},
         {"Pos", charaXmlVector(1, 2, 3)},
         {"Rot", charaXmlVector(10, 20, 30)},
         {"Scale", charaXmlVector(100, 50, 200)},
         {"Color", charaXmlVector(1, 0.5f, 0.25f, 0.75f)}},
        {{"CharaTag", "CHARA_PC01"}, {"Node", "foot"}, {"AddEffect", "3"}},
        {{"CharaTag", "CHARA_PC00"}, {"Node", ""}},
        {{"CharaTag", "CHARA_PC00"}, {"Node", "head"}},
    };
    write(rows);
    ASSERT_TRUE(table->load());
    // The load itself keeps all four rows; the stop at an empty node happens when collecting.
    ASSERT_EQ(table->effects.size(), 4u);
    // Starts with a null entry, to show that collecting replaces the list instead of adding to it.
    std::vector<const CharaEffectEntry*> found = {nullptr};
    collectCharaEffects(0, found);
    ASSERT_EQ(found.size(), 1u);
    const CharaEffectEntry& e = *found[0];
    EXPECT_EQ(e.charaId, 0);
    EXPECT_EQ(e.node, "hand_R");
    EXPECT_TRUE(e.followAlpha);
    EXPECT_FALSE(e.addEffect);
    EXPECT_EQ(e.type, 2);
    EXPECT_EQ(e.number, 7);
    // Positions are multiplied by 100, so x goes from 1 to 100 and z from 3 to 300. Rotation stays
    // as written.
    EXPECT_FLOAT_EQ(e.position.x, 100.0f);
    EXPECT_FLOAT_EQ(e.position.z, 300.0f);
    EXPECT_FLOAT_EQ(e.rotation.y, 20.0f);
    // Percentages: 100, 50 and 200 become 1, 0.5 and 2.
    EXPECT_FLOAT_EQ(e.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(e.scale.y, 0.5f);
    EXPECT_FLOAT_EQ(e.scale.z, 2.0f);
    // Color is read with four components, so its w comes from the file.
    EXPECT_FLOAT_EQ(e.color.w, 0.75f);
    collectCharaEffects(1, found);
    ASSERT_EQ(found.size(), 1u);
    // The file says 3, and any value but 0 sets the flag.
    EXPECT_TRUE(found[0]->addEffect);
    // No character has index -1, so the list is emptied and nothing is added.
    collectCharaEffects(-1, found);
    EXPECT_TRUE(found.empty());

    // A second load keeps the list it read first.
    rows.effects = std::vector<XmlRow>{{{"CharaTag", "CHARA_PC02"}, {"Node", "x"}}};
    write(rows);
    // Succeeds without taking the new file: the four entries of the first load are still there,
    // where a fresh read would give one.
    ASSERT_TRUE(table->load());
    ASSERT_EQ(table->effects.size(), 4u);
    EXPECT_EQ(table->effects[0].node, "hand_R");
}

// Covers steps 6 and 8, both of which group their entries by model and start over on each load.
TEST_F(CharaDataLoadTest, PartsOfBothKindsAndWeaponsReadOnceEachLoad) {
    CharaTableRows rows = CharaTableRows::empty();
    rows.partsChange = std::vector<XmlRow>{
        {{"BaseTag", "PC00A"}, {"GroupNo", "1"}, {"Node1", "arm_*"}, {"Node4", "leg_*"}}};
    rows.pakaPaka = std::vector<XmlRow>{{{"BaseTag", "PC00A"}, {"Node1", "mouth_open"}}};
    XmlRow weapon = {{"BaseTag", "PC00A"}, {"WeaponNo", "3"}};
    for (int n = 1; n <= 8; ++n)
        weapon.push_back({"Node" + std::to_string(n), "w" + std::to_string(n)});
    rows.weapons = std::vector<XmlRow>{weapon,
                                       {{"BaseTag", "PC00A"}, {"WeaponNo", "4"}},
                                       {{"BaseTag", "NPC001"}, {"WeaponNo", "1"}}};
    write(rows);
    const std::int32_t pc = base("CHARA_BASE_PC00A");
    // The second round loads the same files again. Without the clearing, the model would have four
    // parts and four weapons.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(table->load());
        const std::vector<CharaPartsEntry>* parts = findCharaParts(pc);
        ASSERT_NE(parts, nullptr);
        ASSERT_EQ(parts->size(), 2u);
        // The entries of the parts-change file come first with kind 0, and those of the other file
        // follow with kind 1.
        EXPECT_EQ((*parts)[0].kind, 0);
        EXPECT_EQ((*parts)[0].modelId, pc);
        EXPECT_EQ((*parts)[0].groupNo, 1);
        EXPECT_EQ((*parts)[0].nodes[0], "arm_*");
        EXPECT_EQ((*parts)[0].nodes[3], "leg_*");
        EXPECT_EQ((*parts)[1].kind, 1);
        EXPECT_EQ((*parts)[1].nodes[0], "mouth_open");
        const std::vector<CharaWeaponEntry>* weapons = findCharaWeapons(pc);
        ASSERT_NE(weapons, nullptr);
        ASSERT_EQ(weapons->size(), 2u);
        EXPECT_EQ((*weapons)[0].weaponNo, 3);
        EXPECT_EQ((*weapons)[0].nodes[0], "w1");
        // Checks the offset between column and slot at its far end: Node8 belongs in nodes[7].
        EXPECT_EQ((*weapons)[0].nodes[7], "w8");
        EXPECT_EQ((*weapons)[1].weaponNo, 4);
        // The second weapon names no nodes. An empty string here shows that nothing carried over
        // from the row before it.
        EXPECT_TRUE((*weapons)[1].nodes[7].empty());
        ASSERT_NE(findCharaWeapons(base("CHARA_BASE_NPC001")), nullptr);
        // A model may have weapons and no parts; the lookup then gives null rather than an empty
        // list.
        EXPECT_EQ(findCharaParts(base("CHARA_BASE_NPC001")), nullptr);
    }
}

// Covers step 9 and the matching of sounds by motion together with model or character.
TEST_F(CharaDataLoadTest, SoundEffectsGoToTheirModelsCharactersAndMotions) {
    CharaTableRows rows = CharaTableRows::empty();
    // Row 0 names just a model, row 1 just a character, row 2 another motion, and row 3 uses
    // shortened tags that resolve to nothing but the motion.
    rows.soundEffects = std::vector<XmlRow>{
        {{"baseTag", "CHARA_BASE_PC00A"},
         {"motionTag", "MOTION_WAIT"},
         {"frame", "12.5"},
         {"seTag", "SE_BTL_001"},
         {"randPitch", charaXmlVector(0.1f, 0.2f, 0.3f)},
         {"is3DSE", "true"},
         {"maxDistance", "500"},
         {"minDistance", "50"},
         {"volume", "0.8"},
         {"randPlayRate", "40"}},
        {{"charaTag", "CHARA_NPC001"}, {"motionTag", "MOTION_WAIT"}},
        {{"baseTag", "CHARA_BASE_PC00A"}, {"motionTag", "MOTION_RUN"}},
        {{"baseTag", "PC00A"},
         {"charaTag", "NPC001"},
         {"motionTag", "MOTION_WAIT"},
         {"seTag", "?"}},
    };
    write(rows);
    ASSERT_TRUE(table->load());
    ASSERT_EQ(table->soundEffects.size(), 4u);
    // The entries' addresses serve as expected values below; they hold because the table is not
    // loaded again in this test.
    const CharaSoundEffectEntry* const all = table->soundEffects.data();
    EXPECT_EQ(all[0].seId, vantor::seTagToIndex("SE_BTL_001"));
    // If the sound tag were unknown, both sides of the check above would be -1 and agree, so this
    // rules that out.
    EXPECT_GE(all[0].seId, 0);
    EXPECT_FLOAT_EQ(all[0].frame, 12.5f);
    EXPECT_FLOAT_EQ(all[0].randPitch.z, 0.3f);
    EXPECT_TRUE(all[0].is3DSE);
    EXPECT_FLOAT_EQ(all[0].maxDistance, 500.0f);
    EXPECT_FLOAT_EQ(all[0].minDistance, 50.0f);
    EXPECT_FLOAT_EQ(all[0].volume, 0.8f);
    EXPECT_EQ(all[0].randPlayRate, 40);
    EXPECT_EQ(all[0].charaId, -1);
    EXPECT_EQ(all[1].modelId, -1);
    // Names that are not full enumeration names give -1.
    EXPECT_EQ(all[3].modelId, -1);
    EXPECT_EQ(all[3].charaId, -1);
    EXPECT_EQ(all[3].seId, -1);

    const std::int32_t pc = base("CHARA_BASE_PC00A");
    const std::int32_t npc = chara("CHARA_NPC001");
    const std::int32_t wait = motion("MOTION_WAIT");
    // An entry is collected when its motion matches and either its model or its character does.
    // The fifth case asks for -1 and -1: that must not match the entries whose own index is -1. In
    // the third case both ways match, and the result follows table order.
    const struct {
        std::int32_t chara, model, motion;
        std::vector<const CharaSoundEffectEntry*> expected;
    } cases[] = {
        {5, pc, wait, {&all[0]}},
        {npc, base("CHARA_BASE_MON001"), wait, {&all[1]}},
        {npc, pc, wait, {&all[0], &all[1]}},
        {0, pc, motion("MOTION_RUN"), {&all[2]}},
        {-1, -1, wait, {}},
        {npc, pc, motion("MOTION_JUMP"), {}},
    };
    for (const auto& c : cases) {
        std::vector<const CharaSoundEffectEntry*> out = {nullptr};
        collectCharaSoundEffects(c.chara, c.model, c.motion, out);
        // Compares pointers, so both the entries and their order have to agree.
        EXPECT_EQ(out, c.expected) << c.chara << " " << c.model << " " << c.motion;
    }
}

// The sample tables of sample-data/ as the loader reads them: the chest objects (characters
// 615, 616 and 641) over one model row whose first motion file is the lid's opening, each with a
// look of its own, the leader's pick-up in its two parts, the leader's gimmick motions (the
// gesture 53, the find held up 62, the well 66) each played whole as its division 0, and the
// sample battles' monsters (characters 16 + monster id) on the two sample enemies' models.
TEST_F(CharaDataLoadTest, TheSampleTablesGiveTheChestObjectsTheirModelAndTheLeaderItsMotions) {
    namespace fs = std::filesystem;
    const fs::path from = z64test::sourceRoot() / "sample-data" / "Saves" / "chara";
    fs::create_directories(folder / "Saves" / "chara");
    // Copied into the test folder, so the load reads the sample tables through the same path as
    // the fixture files.
    for (const fs::directory_entry& file : fs::directory_iterator(from)) {
        if (file.is_regular_file())
            fs::copy_file(file.path(), folder / "Saves" / "chara" / file.path().filename());
    }
    ASSERT_TRUE(table->load());
    const std::int32_t chest = charaModelIdOf(615);
    EXPECT_EQ(chest, base("CHARA_BASE_MON172"));
    std::vector<std::string> looks;
    for (const std::int32_t id : {615, 616, 641}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(charaModelIdOf(id), chest);
        looks.push_back(getCharaRow(id)->loadTexture);
        EXPECT_FALSE(looks.back().empty());
    }
    // Checked in all three pairs, since two unequal neighbours don't rule out that the first and
    // last agree.
    EXPECT_NE(looks[0], looks[1]);
    EXPECT_NE(looks[1], looks[2]);
    EXPECT_NE(looks[0], looks[2]);
    const CharaBaseRow* row = getCharaBaseRow(chest);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->directory, "Chara/OBJ_CHEST");
    EXPECT_EQ(row->model, "obj_chest");
    EXPECT_FALSE(row->motion1.empty());
    EXPECT_EQ(row->motionFiles[motion("MOTION_BOX")], "open");
    EXPECT_GT(row->fmRad, 0.0f);

    const struct {
        std::int32_t monster;
        const char* model;
    } monsters[] = {{0, "CHARA_BASE_MON001"},  {5, "CHARA_BASE_MON001"},
                    {33, "CHARA_BASE_MON002"}, {64, "CHARA_BASE_MON002"},
                    {65, "CHARA_BASE_MON002"}, {75, "CHARA_BASE_MON002"}};
    for (const auto& m : monsters) {
        SCOPED_TRACE(m.monster);
        // Monster 5 is character 21 and monster 75 is character 91.
        EXPECT_EQ(charaModelIdOf(16 + m.monster), base(m.model));
        EXPECT_GT(getCharaCamHeight(16 + m.monster), 0.0f);
    }

    const std::int32_t leader = charaModelIdOf(0);
    const std::int32_t pick = motion("MOTION_PICK");
    // Pins the motion's number, so a shift in the enumeration is reported here and not as a
    // missing clip.
    ASSERT_EQ(pick, 60);
    EXPECT_EQ(getCharaBaseRow(leader)->motionFiles[pick], "pick");
    const CharaMotionDiv* parts = getMotionDivs(leader, pick);
    ASSERT_NE(parts, nullptr);
    EXPECT_FLOAT_EQ(parts[0].start, 0.0f);
    // 0.6 seconds is frame 18 at 30 frames per second. The second part starts where the first ends
    // and runs to 1.1 seconds, frame 33.
    EXPECT_FLOAT_EQ(parts[0].end, 0.6f);
    EXPECT_FALSE(parts[0].loop);
    EXPECT_FLOAT_EQ(parts[1].start, 0.6f);
    EXPECT_FLOAT_EQ(parts[1].end, 1.1f);
    EXPECT_FALSE(parts[1].loop);

    const struct {
        const char* tag;
        std::int32_t number;
        const char* clip;
        float seconds;
    } gimmickMotions[] = {{"MOTION_ACT_00", 53, "act_00", 1.0f},
                          {"MOTION_F_ITEM", 62, "f_item", 1.2f},
                          {"MOTION_WELL", 66, "well", 2.0f}};
    for (const auto& m : gimmickMotions) {
        SCOPED_TRACE(m.tag);
        ASSERT_EQ(motion(m.tag), m.number);
        EXPECT_EQ(getCharaBaseRow(leader)->motionFiles[m.number], m.clip);
        const CharaMotionDiv* whole = getMotionDivs(leader, m.number);
        ASSERT_NE(whole, nullptr);
        EXPECT_FLOAT_EQ(whole[0].start, 0.0f);
        // The end is frames / 30 in single precision, so a small tolerance is allowed.
        EXPECT_NEAR(whole[0].end, m.seconds, 1e-5f);
        EXPECT_FALSE(whole[0].loop);
    }
}

// Shows how far a failed load gets: steps before the failing one have stored their rows, and later
// ones have not run.
TEST_F(CharaDataLoadTest, AFailingStepStopsTheLoadAndEarlierRowsStay) {
    CharaTableRows rows = CharaTableRows::empty();
    rows.chara = std::vector<XmlRow>{{{"BaseTag", "PC00A"}}};
    // Leaves CharaBase.xml out, so step 3 fails. Step 1 is done by then, and step 8 with the
    // weapon row is not reached.
    rows.charaBase.reset();
    rows.weapons = std::vector<XmlRow>{{{"BaseTag", "PC00A"}, {"WeaponNo", "1"}}};
    write(rows);
    EXPECT_FALSE(table->load());
    EXPECT_EQ(table->rows[0].modelId, base("CHARA_BASE_PC00A"));
    EXPECT_TRUE(table->weapons.empty());
    // A table that is not well-formed fails its step the same way.
    rows.charaBase = std::vector<XmlRow>{};
    write(rows);
    // Comes after write(), which would otherwise replace the broken file with its own. The text
    // ends inside an attribute, so step 8 fails, and step 9 after it does not run.
    z64test::writeCodedFile(folder, "Saves/chara/CharaWeapon.xml",
                            std::string("<CharaWeapon><W a="));
    EXPECT_FALSE(table->load());
    EXPECT_TRUE(table->weapons.empty());
    EXPECT_TRUE(table->soundEffects.empty());
}

// The request is seen before step 1, so the load reports success with nothing read.
TEST_F(CharaDataLoadTest, AQuitRequestEndsTheLoadWithTrueBeforeTheNextStep) {
    CharaTableRows rows = CharaTableRows::empty();
    rows.chara = std::vector<XmlRow>{{{"BaseTag", "PC00A"}}};
    write(rows);
    {
        // The block limits the framework's life: the load after it runs without the quit request.
        vantor::VNFramework framework;
        framework.exitRequested.store(1);
        EXPECT_TRUE(table->load());
        // The table has its rows before any load, and an unfilled row has model -1.
        EXPECT_EQ(table->rows[0].modelId, -1);
    }
    // The same files now load in full, so the early end left nothing behind that blocks a later
    // load.
    EXPECT_TRUE(table->load());
    EXPECT_EQ(table->rows[0].modelId, base("CHARA_BASE_PC00A"));
}

}  // namespace chara_data_load_test
