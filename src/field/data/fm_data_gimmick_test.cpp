// The gimmick kind table: every kind and marker setting against the published columns, the
// kinds' names against the tag converter, the index bounds and repeated loading.
#include "field/data/fm_data_gimmick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>
#include <string>

#include "data/tables/tag_converters.h"

namespace fm_data_gimmick_test {

// One line per kind: index, name suffix, action, size x y z, visual kind, visual id, trigger,
// icon, alternative icon, solid, icon distance.
constexpr const char* kKindColumns = R"(
0 ITEM_BOX 1 1 2 1 -1 0 0 11 -1 0 -1
1 ITEM_D 20 1 2 1 -1 0 0 5 -1 0 -1
2 ITEM_D_MULTIPLE 21 1 2 1 -1 0 0 5 -1 0 -1
3 FIELDMAP_CHANGE 2 1 2 1 -1 0 2 -1 -1 0 -1
4 WORLDMAP_CHANGE 4 1 2 1 -1 0 0 3 -1 0 -1
5 MESSAGE 8 1 2 1 -1 0 0 1 -1 0 -1
6 MESSAGE_BOX 8 1 2 1 -1 0 0 1 -1 1 -1
7 EVENT 9 1 1 1 -1 0 0 0 -1 0 -1
8 EXEC_EVENT 19 1 1 1 -1 0 0 0 -1 0 -1
9 MIX 10 1 2 1 -1 0 0 6 -1 0 -1
10 SHOP 11 1 2 1 -1 0 0 7 -1 0 -1
11 SAVE_AND_LOAD 13 1 1 1 -1 0 0 4 -1 0 -1
12 IN_CHANGE 15 2 2 2 -1 0 2 -1 -1 0 -1
13 EFF_CIRCLE_A 0 2 2 2 -1 0 -1 -1 -1 0 -1
14 EFF_CIRCLE_B 0 2 2 2 -1 0 -1 -1 -1 0 -1
15 SAVE_BASE_H 0 2 2 2 -1 0 -1 -1 -1 0 -1
16 SAVE_EFF_OFF_H 0 2 2 2 -1 0 -1 -1 -1 0 -1
17 SAVE_EFF_ON_H 13 2 2 2 -1 0 0 0 -1 0 -1
18 WARP 16 2 2 2 -1 0 0 3 -1 0 -1
19 MAP_CHANGE_INFO 14 1 1 1 -1 0 2 -1 -1 0 -1
20 FOOTSTEP_SE 17 1 1 1 -1 0 -1 -1 -1 0 -1
21 CALENDAR 22 1 2 1 -1 0 0 0 -1 0 -1
22 TARU 23 1 2 1 -1 0 0 0 -1 0 -1
23 MESSAGE_OBJ 23 1 2 1 -1 0 0 0 -1 0 -1
24 ITEM_TRADE 24 1 2 1 -1 0 0 0 -1 0 -1
25 ROCK 25 1 2 1 -1 0 0 0 -1 0 -1
26 WELL_WATER 26 1 2 1 -1 0 0 5 -1 0 -1
27 COLLECT 21 1 2 1 -1 0 0 5 -1 0 -1
28 FIELDMAP_CHANGE_ANIM 5 1 2 1 -1 0 0 3 -1 0 -1
29 FIELDMAP_CHANGE_EX 2 1 2 1 -1 0 0 3 -1 0 -1
30 WORLDMAP_CHANGE_EX 4 1 2 1 -1 0 0 3 -1 0 -1
31 ENEMY_FORCE_ATTACK 27 1 2 1 -1 0 2 -1 -1 0 -1
32 MESSAGE_ITEM_GET 28 1 2 1 -1 0 0 5 -1 0 -1
33 CALL 12 1 2 1 -1 0 0 7 -1 0 -1
34 UNI 29 1 2 1 -1 0 0 5 -1 0 -1
35 MESSAGE_ICON 8 1 2 1 3 0 0 1 -1 0 25
36 CONTAINER 30 1 2 1 -1 0 0 9 -1 0 -1
37 BOX_KABE 0 1 2 1 -1 0 -1 -1 -1 1 -1
38 POSTER 31 1 2 1 3 0 0 1 -1 0 10
39 BREAKABLE_OBJECT 32 1 1 1 -1 0 3 -1 -1 0 -1
40 TRAIN 33 1 2 1 -1 0 0 1 -1 0 -1
41 BUDGET 34 1 2 1 -1 0 0 -1 -1 0 10
42 MENU_EQUIP 35 1 2 1 -1 0 0 1 -1 0 -1
43 LANDMARK 37 1 2 1 -1 0 0 1 -1 0 -1
44 ITEM_BOX_WITH_OBJ 39 2 2 2 4 615 0 11 -1 0 -1
45 ITEM_BOX_WITH_OBJ_RARE 39 2 2 2 4 616 0 11 -1 0 -1
46 ITEM_BOX_WITH_OBJ_NOBLE 39 2 2 2 4 641 0 11 -1 0 -1
47 ITEM_BOX_WITH_OBJ_DROP 40 2 2 2 4 615 0 11 -1 0 -1
48 ITEM_BOX_WITH_OBJ_DROP_RARE 40 2 2 2 4 616 0 11 -1 0 -1
49 ITEM_BOX_WITH_OBJ_DROP_NOBLE 40 2 2 2 4 641 0 11 -1 0 -1
50 FIELDMAP_CHANGE_WITH_FLAG 41 1 2 1 -1 0 0 3 -1 0 -1
51 WORLDMAP_CHANGE_WITH_FLAG 42 1 2 1 -1 0 0 3 -1 0 -1
52 MAP_CHANGE_INFO_WITH_FLAG 43 1 1 1 -1 0 2 -1 -1 0 -1
53 BREAKABLE_OBJECT_WITH_OBJ 32 1 1 1 4 626 3 -1 -1 0 -1
54 LANDMARK_WITH_OBJ 37 1 2 1 4 625 0 1 -1 0 -1
55 EVENT_OPEN_ICON 8 1 2 1 3 0 0 0 -1 0 25
56 MAP_EFFECT 0 1 2 1 2 2 -1 -1 -1 0 -1
57 MAP_EFFECT2 0 1 2 1 2 4 -1 -1 -1 0 -1
58 MAP_EFFECT_WALL 0 1 2 1 2 3 -1 -1 -1 0 -1
59 TIMEZONE_BARRICADE 44 1 2 1 -1 -1 -1 -1 -1 1 -1
60 WEATHER_BARRICADE 45 1 2 1 -1 -1 -1 -1 -1 1 -1
61 SKY_OBJECT_WOOD 46 1 3 1 4 651 -1 -1 -1 0 -1
62 SKY_OBJECT_NIGHT_FLOWER 46 1 3 1 4 655 -1 -1 -1 0 -1
63 SKY_OBJECT_RAIN_STONE 46 1 3 1 4 656 -1 -1 -1 1 -1
64 SKY_OBJECT_THUNDER_STONE 46 1 3 1 4 657 -1 -1 -1 1 -1
65 SKY_OBJECT_THUNDER_STONE_B 46 1 3 1 4 669 -1 -1 -1 1 -1
66 MESSAGE_OBJ_Q 23 1 2 1 -1 0 0 1 -1 0 -1
67 ITEM_D_MULTIPLE_PROGRAM 21 1 2 1 2 0 0 5 0 0 15
68 ITEM_D_MULTIPLE_RARE_PROGRAM 21 1 2 1 2 0 0 5 -1 0 15
)";

// One line per setting: reserved, effect, offset x y z, weights x y z, rate, start,
// colour r g b a, pass-on word, group flag.
constexpr const char* kEffectColumns = R"(
0 0 0 0 0 1 1 1 -1 0 1 1 1 1 0 1
0 628 0 0.2 0 0.3 0.4 0.3 -1 0 0.2 0 0.7 0 0 1
0 759 0 1 0 0.5 0.5 0.5 -1 0 0 0 0 0 0 1
0 645 0 0 0 1 1 1 -1 0 0 0 0 0 0 1
0 761 0 1 0 0.5 0.5 0.5 -1 0 0 0 0 0 0 1
)";

// Compares member by member and exactly, floats included. The names are compared by their
// characters, so equal text at two addresses counts as the same. strcmp needs both names non-null,
// so both records must come from a table that has been loaded.
bool sameKind(const FMDataGimmickKind& a, const FMDataGimmickKind& b) {
    return std::strcmp(a.name, b.name) == 0 && a.actionType == b.actionType &&
           std::equal(a.defaultSize, a.defaultSize + 3, b.defaultSize) &&
           a.visualKind == b.visualKind && a.visualId == b.visualId &&
           a.triggerKind == b.triggerKind && a.icon == b.icon && a.altIcon == b.altIcon &&
           a.solid == b.solid && a.iconDistance == b.iconDistance;
}

// Every member takes part, the reserved word too, so a field added to the struct has to be added
// here or a difference in it goes unnoticed. The floats are compared without a tolerance because
// two loads should produce identical values, not merely close ones.
bool sameSettings(const FMDataGimmickEffectSettings& a, const FMDataGimmickEffectSettings& b) {
    return a.reserved == b.reserved && a.effectNumber == b.effectNumber &&
           std::equal(a.offset, a.offset + 3, b.offset) &&
           std::equal(a.scaleWeights, a.scaleWeights + 3, b.scaleWeights) && a.rate == b.rate &&
           a.startValue == b.startValue && std::equal(a.colour, a.colour + 4, b.colour) &&
           a.passOnWord == b.passOnWord && a.groupFlag == b.groupFlag;
}

}  // namespace fm_data_gimmick_test

// Walks the column text row by row and holds each record against it, then sends the record's own
// name through the tag converter. A kind moved in only one of the three places, the table, the
// text or the converter, therefore fails here.
TEST(FMDataGimmickTest, EveryKindMatchesItsColumnsAndItsTag) {
    // The constructor registers this local object as the singleton. Its records are zeroed until
    // load() runs, so the names are still null at this point.
    FMDataGimmick table;
    table.load();
    EXPECT_EQ(FMDataGimmick::instance(), &table);

    // Extraction skips any white space, so the line breaks in the text, including the one before
    // row 0, carry no meaning. Only the order and number of the values matter: a value left out of
    // a row pulls in the next row's index.
    std::istringstream in(fm_data_gimmick_test::kKindColumns);
    std::int32_t rows = 0;
    std::int32_t index;
    std::string suffix;
    // Ends when no further index can be read. That happens at the end of the text but also at a
    // malformed index, which is why the rows are counted and checked after the loop.
    while (in >> index >> suffix) {
        SCOPED_TRACE(index);
        // The text must list the kinds in order without gaps or repeats: the n-th row read,
        // counted from 0, has to carry index n.
        EXPECT_EQ(index, rows);
        float size[3], distance;
        std::int32_t action, visualKind, visualId, trigger, icon, altIcon, solid;
        in >> action >> size[0] >> size[1] >> size[2] >> visualKind >> visualId >> trigger >>
            icon >> altIcon >> solid >> distance;
        // Stops the test on a short or malformed row. After a failed read the remaining variables
        // would be uninitialised, and comparing them would mean nothing.
        ASSERT_TRUE(in);
        const FMDataGimmickKind* kind = table.getKind(index);
        // An ASSERT rather than an EXPECT, because the following lines dereference the pointer.
        ASSERT_NE(kind, nullptr);
        const std::string name = "FIELDMAP_GIMMICK_TYPE_" + suffix;
        EXPECT_STREQ(kind->name, name.c_str());
        // The converter gets the table's full name and must return the row's position; for row 9
        // that is FIELDMAP_GIMMICK_TYPE_MIX giving 9. This ties the table's order to the tag
        // order.
        EXPECT_EQ(vantor::gimmickTypeTagToIndex(kind->name), index);
        EXPECT_EQ(kind->actionType, action);
        // Exact comparison is fine here: the sizes are small whole numbers, which a float holds
        // without rounding.
        for (int n = 0; n < 3; ++n) EXPECT_EQ(kind->defaultSize[n], size[n]) << n;
        EXPECT_EQ(kind->visualKind, visualKind);
        EXPECT_EQ(kind->visualId, visualId);
        EXPECT_EQ(kind->triggerKind, trigger);
        EXPECT_EQ(kind->icon, icon);
        EXPECT_EQ(kind->altIcon, altIcon);
        EXPECT_EQ(kind->solid, solid);
        EXPECT_EQ(kind->iconDistance, distance);
        ++rows;
    }
    // Without this count, a text that stopped early, or was read as empty, would pass with the
    // missing kinds unchecked.
    EXPECT_EQ(rows, kGimmickKindCount);
}

// These rows carry no index of their own, so a row's place in the text is its settings index. The
// loop runs on the table's count, and a text with too few rows fails at the stream check instead
// of ending the loop quietly.
TEST(FMDataGimmickTest, EveryEffectSettingMatchesItsColumns) {
    FMDataGimmick table;
    table.load();
    std::istringstream in(fm_data_gimmick_test::kEffectColumns);
    for (std::int32_t index = 0; index < kGimmickEffectSettingsCount; ++index) {
        SCOPED_TRACE(index);
        std::int32_t reserved, effect, start, passOn, group;
        float offset[3], weights[3], rate, colour[4];
        in >> reserved >> effect >> offset[0] >> offset[1] >> offset[2] >> weights[0] >>
            weights[1] >> weights[2] >> rate >> start >> colour[0] >> colour[1] >> colour[2] >>
            colour[3] >> passOn >> group;
        // Guards the comparisons below against values that were never read.
        ASSERT_TRUE(in);
        const FMDataGimmickEffectSettings* settings = table.getEffectSettings(index);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->reserved, reserved);
        EXPECT_EQ(settings->effectNumber, effect);
        for (int n = 0; n < 3; ++n) {
            // Values such as 0.2 and 0.3 have no exact binary form. Equality holds because the
            // parsed text and the table's value must round to the same float, so a value computed
            // in another way could fail by its last bit.
            EXPECT_EQ(settings->offset[n], offset[n]) << n;
            EXPECT_EQ(settings->scaleWeights[n], weights[n]) << n;
        }
        EXPECT_EQ(settings->rate, rate);
        EXPECT_EQ(settings->startValue, start);
        for (int n = 0; n < 4; ++n) EXPECT_EQ(settings->colour[n], colour[n]) << n;
        EXPECT_EQ(settings->passOnWord, passOn);
        EXPECT_EQ(settings->groupFlag, group);
    }
}

// Tries the nearest index on each side of the tables, -1 and the count itself, and the extremes of
// the integer range, where a careless offset calculation or cast would wrap.
TEST(FMDataGimmickTest, IndicesOutsideTheTablesHaveNoRecord) {
    FMDataGimmick table;
    table.load();
    for (const std::int32_t index : {-1, kGimmickKindCount, INT_MIN, INT_MAX}) {
        EXPECT_EQ(table.getKind(index), nullptr) << index;
    }
    // The other side of the limits: first and last kind, 0 and 68, must exist. A lookup that
    // returned null for everything would otherwise pass.
    EXPECT_NE(table.getKind(0), nullptr);
    EXPECT_NE(table.getKind(kGimmickKindCount - 1), nullptr);
    for (const std::int32_t index : {-1, kGimmickEffectSettingsCount, INT_MIN}) {
        EXPECT_EQ(table.getEffectSettings(index), nullptr) << index;
    }
    EXPECT_NE(table.getEffectSettings(kGimmickEffectSettingsCount - 1), nullptr);
}

// States single facts about chosen kinds in literal numbers, apart from the column text. If table
// and columns were changed together, the first test would still pass but this one would fail.
TEST(FMDataGimmickTest, KindsThatReadersSingleOut) {
    FMDataGimmick table;
    table.load();
    // Kind 13 runs nothing and never triggers.
    EXPECT_EQ(table.getKind(13)->actionType, 0);
    EXPECT_EQ(table.getKind(13)->triggerKind, -1);
    // The two save kinds: the same action by button, different hint icons; 17 is 2 m wide.
    const FMDataGimmickKind* save = table.getKind(11);
    const FMDataGimmickKind* saveOn = table.getKind(17);
    EXPECT_EQ(save->actionType, 13);
    EXPECT_EQ(saveOn->actionType, 13);
    EXPECT_EQ(save->triggerKind, 0);
    EXPECT_EQ(saveOn->triggerKind, 0);
    EXPECT_EQ(save->icon, 4);
    EXPECT_EQ(saveOn->icon, 0);
    // Covers all three extents, so the kind is 2 m in height and depth as well.
    for (const float extent : saveOn->defaultSize) EXPECT_EQ(extent, 2.0f);
    // The boxes with objects carry their object characters and trigger as the plain box.
    const std::int32_t objects[6] = {615, 616, 641, 615, 616, 641};
    // Kind k pairs with objects[k - 44]: kind 47 reads objects[3], 615, the same object as kind
    // 44. The trigger and icon are compared with kind 0 instead of literals, so these kinds have
    // to follow the plain box if it changes.
    for (std::int32_t k = 44; k <= 49; ++k) {
        EXPECT_EQ(table.getKind(k)->visualKind, 4) << k;
        EXPECT_EQ(table.getKind(k)->visualId, objects[k - 44]) << k;
        EXPECT_EQ(table.getKind(k)->triggerKind, table.getKind(0)->triggerKind) << k;
        EXPECT_EQ(table.getKind(k)->icon, table.getKind(0)->icon) << k;
    }
    // HUD icon 0 within 25 m; no icon but a distance of 10 m.
    EXPECT_EQ(table.getKind(35)->visualKind, 3);
    EXPECT_EQ(table.getKind(35)->visualId, 0);
    EXPECT_EQ(table.getKind(35)->iconDistance, 25.0f);
    // Kind 41 shows that a distance can be set without any icon, so neither field may be inferred
    // from the other.
    EXPECT_EQ(table.getKind(41)->icon, -1);
    EXPECT_EQ(table.getKind(41)->iconDistance, 10.0f);
    // Map effects and gathering points name effect settings that exist.
    const std::int32_t effects[][2] = {{56, 2}, {57, 4}, {58, 3}, {67, 0}, {68, 0}};
    // For visual kind 2 the visual id is an index into the effect settings, so it must lie in
    // 0..4. The last check follows that link: kind 57 holds 4, the last settings row.
    for (const auto& [kind, settings] : effects) {
        EXPECT_EQ(table.getKind(kind)->visualKind, 2) << kind;
        EXPECT_EQ(table.getKind(kind)->visualId, settings) << kind;
        EXPECT_NE(table.getEffectSettings(table.getKind(kind)->visualId), nullptr) << kind;
    }
}

TEST(FMDataGimmickTest, LoadingTwiceGivesTheSameContentAndTheSingletonFollowsTheTable) {
    // Holds only if no other table is alive in the process, so tables made by earlier tests must
    // already have been destroyed.
    EXPECT_EQ(FMDataGimmick::instance(), nullptr);
    {
        // The inner block ends this table's life before the last check of the test.
        FMDataGimmick table;
        EXPECT_EQ(FMDataGimmick::instance(), &table);
        table.load();
        // Keeps copies of the records, not the pointers. Pointers would show whatever the second
        // load() wrote, and each row would be compared with itself.
        FMDataGimmickKind kinds[kGimmickKindCount];
        FMDataGimmickEffectSettings settings[kGimmickEffectSettingsCount];
        for (std::int32_t k = 0; k < kGimmickKindCount; ++k) kinds[k] = *table.getKind(k);
        for (std::int32_t s = 0; s < kGimmickEffectSettingsCount; ++s) {
            settings[s] = *table.getEffectSettings(s);
        }
        // Loads over the filled table without clearing it first, the case in which leftovers or
        // appended rows would show.
        table.load();
        for (std::int32_t k = 0; k < kGimmickKindCount; ++k) {
            EXPECT_TRUE(fm_data_gimmick_test::sameKind(kinds[k], *table.getKind(k))) << k;
        }
        for (std::int32_t s = 0; s < kGimmickEffectSettingsCount; ++s) {
            EXPECT_TRUE(
                fm_data_gimmick_test::sameSettings(settings[s], *table.getEffectSettings(s)))
                << s;
        }
    }
    // The table went out of scope with the block, and its destruction must have withdrawn the
    // registration, leaving no dangling pointer.
    EXPECT_EQ(FMDataGimmick::instance(), nullptr);
}
