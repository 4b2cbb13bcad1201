// The content lists, built from naming rules into one store on first use.
#include "data/tables/tag_content.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vantor {

namespace {

using ContentNames = std::vector<std::string>;

// Pads with zeros to at least width digits and never cuts: 7 at width 3 gives "007", 1320 at width
// 3 would give "1320". The buffer holds up to 15 characters, ample for any int at the widths of 1
// to 4 used here.
std::string contentNumber(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

std::string contentJoin(const std::string& head, const std::string& tail) {
    std::string name = head;
    name += tail;
    return name;
}

// Appends head + number + tail for the numbers first, first + step, ... up to last.
void contentRun(ContentNames& out, const std::string& head, int first, int last, int width,
                int step = 1, const char* tail = "") {
    // Both ends are included, so 10 to 400 by 10 gives 40 names; first above last gives none. The
    // step must be positive or the loop does not move towards its end.
    for (int n = first; n <= last; n += step) {
        std::string name = head;
        name += contentNumber(n, width);
        name += tail;
        out.push_back(std::move(name));
    }
}

// The nine party members' codes, in party-index order.
std::string contentMember(int member) { return contentJoin("PC", contentNumber(member, 2)); }

// 1023 rows, counted from 0. Chapter c starts at row 1 + 40 x (c - 1), member m at 401 + 40 x m,
// the COLLECT run at 761 and the FREE_CP01 run at 961. As in the other lists, a name's place is
// part of its meaning, so a name put in early shifts all that follow it.
ContentNames contentAchievements() {
    ContentNames out{"ACHIEVEMENT_MAIN_MM00_OP2A_010"};
    for (int chapter = 1; chapter <= 10; ++chapter)
        contentRun(out, "ACHIEVEMENT_MAIN_MM" + contentNumber(chapter, 2) + "_", 10, 400, 3, 10);
    for (int member = 0; member < 9; ++member)
        contentRun(out, "ACHIEVEMENT_CHARA_" + contentMember(member) + "_", 10, 400, 3, 10);
    contentRun(out, "ACHIEVEMENT_COLLECT_", 1, 200, 3);
    contentRun(out, "ACHIEVEMENT_FREE_CP01_", 1, 61, 3);
    out.emplace_back("ACHIEVEMENT_FREE_CP02_FREE_A");
    return out;
}

// The leading name takes row 0, so COUNT_nn sits at row nn, up to 98, and the last name at row 99.
ContentNames contentAchievementWorkConds() {
    ContentNames out{"ACHIEVEMENT_WORK_COND_ACHIEVEMENT_CLEAR"};
    contentRun(out, "ACHIEVEMENT_WORK_COND_COUNT_", 1, 98, 2);
    out.emplace_back("ACHIEVEMENT_WORK_COND_LP_ZERO_COUNT");
    return out;
}

// 213 rows: the nine members at 0 to 8, then NC00 at row 9 and EV01 at row 25.
ContentNames contentBgms() {
    ContentNames out;
    for (int member = 0; member < 9; ++member) out.push_back("BGM_" + contentMember(member));
    contentRun(out, "BGM_NC", 0, 15, 2);
    contentRun(out, "BGM_EV", 1, 60, 2);
    contentRun(out, "BGM_BTL", 1, 30, 2);
    contentRun(out, "BGM_TOWN", 1, 10, 2);
    contentRun(out, "BGM_FM_FIELD", 1, 60, 2);
    contentRun(out, "BGM_FM_DUNGEON", 1, 20, 2);
    contentRun(out, "BGM_SYS", 1, 6, 2);
    contentRun(out, "BGM_FM_EXDUNGEON", 1, 2, 2);
    return out;
}

// 90 stepped names fill rows 0 to 89; the two event bonuses follow at 90 and 91.
ContentNames contentBonuses() {
    ContentNames out;
    contentRun(out, "BONUS_XG01_", 10, 900, 3, 10);
    out.emplace_back("BONUS_MM04_090_EVENT");
    out.emplace_back("BONUS_MM04_100_EVENT");
    return out;
}

// The variant runs fastest: member m with variant v, counted from A as 0, is row 6 x m + v, so
// PC01C is row 8. The NC pairs start at 54, the NPC run at 86 and the MON run at 286, which makes
// 458 rows.
ContentNames contentCharaBases() {
    ContentNames out;
    for (int member = 0; member < 9; ++member)
        for (char variant = 'A'; variant <= 'F'; ++variant)
            out.push_back("CHARA_BASE_" + contentMember(member) + variant);
    for (int person = 0; person < 16; ++person)
        for (char variant = 'A'; variant <= 'B'; ++variant)
            out.push_back("CHARA_BASE_NC" + contentNumber(person, 2) + variant);
    contentRun(out, "CHARA_BASE_NPC", 1, 200, 3);
    contentRun(out, "CHARA_BASE_MON", 1, 172, 3);
    return out;
}

// 678 rows: members from 0, NC from 9, NPC from 25, MON from 325 and PROP from 625. The NPC and
// MON numbers have three digits, the PROP numbers two.
ContentNames contentCharas() {
    ContentNames out;
    for (int member = 0; member < 9; ++member) out.push_back("CHARA_" + contentMember(member));
    contentRun(out, "CHARA_NC", 0, 15, 2);
    contentRun(out, "CHARA_NPC", 1, 300, 3);
    contentRun(out, "CHARA_MON", 1, 300, 3);
    contentRun(out, "CHARA_PROP", 1, 53, 2);
    return out;
}

// The eleven cast members' short names in the ledger's member order, with how many of each
// member's entries follow the main story (the fourth member's first two sit inside it).
constexpr const char* kEmCastNames[11] = {"ARLO", "BEXA", "CIRO", "DALV", "EMRI", "FOSK",
                                          "GANT", "HURO", "ILVA", "JESK", "KORI"};
// Counts of the names added after the main story, not last numbers. For the member at
// kEmCastInMain they start at 03, so its count of 3 means 03, 04 and 05.
constexpr int kEmCastCounts[11] = {4, 13, 6, 3, 2, 2, 7, 3, 2, 5, 1};
// Zero-based index into the two arrays above, so 3 is DALV.
constexpr int kEmCastInMain = 3;

// The main story's entries in ledger order, then the cast members' entries, then the recipes'.
ContentNames contentEmEvents() {
    // The pushes below keep the ledger's order, which is not numeric: 07 comes after 48, 08 after
    // 61, and 48 itself after 51. Sorting or merging the runs would renumber the entries.
    const std::string main = "EM_EVENT_MAIN_";
    const auto cast = [](int member) {
        return std::string("EM_EVENT_") + kEmCastNames[member] + "_";
    };
    ContentNames out;
    contentRun(out, main, 0, 4, 2);
    out.push_back(main + "04_01");
    out.push_back(main + "05");
    out.push_back(main + "05_01");
    out.push_back(main + "06");
    out.push_back(main + "09");
    contentRun(out, main, 10, 20, 2);
    // These two belong between main 20 and 20_01, at rows 21 and 22; the cast loop further down
    // starts this member at 03 so that they are not added twice.
    contentRun(out, cast(kEmCastInMain), 1, 2, 2);
    out.push_back(main + "20_01");
    out.push_back(main + "21");
    out.push_back(main + "21_01");
    contentRun(out, main, 22, 47, 2);
    out.push_back(main + "47_01");
    out.push_back(main + "47_02");
    for (const char* n : {"49", "50", "51", "48", "07"}) out.push_back(main + n);
    contentRun(out, main, 52, 61, 2);
    for (const char* n : {"08", "62", "63", "63_01"}) out.push_back(main + n);
    contentRun(out, main, 64, 69, 2);
    // The main part ends at row 78. The cast adds 48 names at rows 79 to 126, and the ten recipes
    // end the list at row 136.
    for (int member = 0; member < 11; ++member) {
        const int first = member == kEmCastInMain ? 3 : 1;
        contentRun(out, cast(member), first, first + kEmCastCounts[member] - 1, 2);
    }
    contentRun(out, "EM_EVENT_RECIPE_", 1, 10, 2);
    return out;
}

// The dummy at row 0 makes the number in a name equal to its row: ENCOUNT_GROUP_447 is row 447,
// the last.
ContentNames contentEncountGroups() {
    ContentNames out{"ENCOUNT_GROUP_DUMMY"};
    contentRun(out, "ENCOUNT_GROUP_", 1, 447, 3);
    return out;
}

// The named flags above the loop fill rows 0 to 17, which is why the loop starts at 18.
ContentNames contentEventFlags() {
    ContentNames out{
        "EVENT_FLAG_DUMMY_FLAG",    "EVENT_FLAG_CLEAR_FLAG",      "EVENT_FLAG_CLEAR_CHECK_A",
        "EVENT_FLAG_CLEAR_CHECK_B", "EVENT_FLAG_IS_TOWN_A",       "EVENT_FLAG_CHARA_MASTER",
        "EVENT_FLAG_CHAPTER_NO",    "EVENT_FLAG_IS_MAIN_MISSION", "EVENT_FLAG_IS_GAME_OVER",
        "EVENT_FLAG_COUNT_PIANO",   "EVENT_FLAG_RETURN_GIFT",     "EVENT_FLAG_PARTY_CHECK",
        "EVENT_FLAG_BOOKNAVI_FLAG", "EVENT_FLAG_PARTY",           "EVENT_FLAG_BGM_SINGER",
        "EVENT_FLAG_BGM_NC02",      "EVENT_FLAG_PRESENT_COUNT",   "EVENT_FLAG_RECIPE_LOCK_07_COUNT",
    };
    // The name carries its own row number, so the loop bounds must follow the number of names
    // before it. Row 141 has a real name in place of EMPTY_141, and the closing flag lands on row
    // 150.
    for (int row = 18; row <= 149; ++row)
        out.push_back(row == 141 ? std::string("EVENT_FLAG_PLAYGO_1")
                                 : contentJoin("EVENT_FLAG_EMPTY_", std::to_string(row)));
    out.emplace_back("EVENT_FLAG_SOUND_QUEST_FLAG");
    return out;
}

// Series, two-digit number, an optional character short form, then the step.
ContentNames contentEvents() {
    ContentNames out{"EVENT_AA01_010"};
    for (int chapter = 1; chapter <= 8; ++chapter)
        contentRun(out, "EVENT_MM" + contentNumber(chapter, 2) + "_", 10, 800, 3, 10);
    // Here the member is a single digit after P, not the two-digit PC code: chapter 2, member 3
    // gives EVENT_CH02_P3_010 to EVENT_CH02_P3_200.
    for (int chapter = 1; chapter <= 3; ++chapter)
        for (int member = 0; member < 9; ++member)
            contentRun(out,
                       "EVENT_CH" + contentNumber(chapter, 2) + "_P" + std::to_string(member) + "_",
                       10, 200, 3, 10);
    for (int series = 1; series <= 11; ++series)
        contentRun(out, "EVENT_SB" + contentNumber(series, 2) + "_", 10, 100, 3, 10);
    contentRun(out, "EVENT_ZZ01_", 10, 240, 3, 10);
    return out;
}

// 452 rows. The map runs fastest, so dungeon d, map m is row 10 + 22 x (d - 1) + (m - 1):
// D02_01_00 is row 32.
ContentNames contentCollectGroups() {
    ContentNames out;
    contentRun(out, "FIELDMAP_COLLECT_GROUP_IG_T01_04_", 0, 9, 2);
    for (int dungeon = 1; dungeon <= 20; ++dungeon)
        for (int map = 1; map <= 22; ++map)
            out.push_back("FIELDMAP_COLLECT_GROUP_IG_D" + contentNumber(dungeon, 2) + "_" +
                          contentNumber(map, 2) + "_00");
    contentRun(out, "FIELDMAP_COLLECT_GROUP_TREASURE_DLC_", 0, 1, 2);
    return out;
}

// The first run has one-digit numbers and the second two-digit ones; the widths are part of the
// names, so changing one would make lookups by name miss.
ContentNames contentGimmickEnums() {
    ContentNames out;
    contentRun(out, "FIELDMAP_GIMMICK_ENUM_DLC_TREASUE_", 1, 5, 1);
    contentRun(out, "FIELDMAP_GIMMICK_ENUM_GATE_", 1, 75, 2);
    out.emplace_back("FIELDMAP_GIMMICK_ENUM_PIANO");
    return out;
}

// The numbers start at 0, so T01 nnn is row nnn, T02 nnn is row 300 + nnn and S01 nnn is row 600 +
// nnn. The dummy closes the list at row 632.
ContentNames contentNpcMessages() {
    ContentNames out;
    contentRun(out, "FIELDMAP_NPC_MESSAGE_T01_", 0, 299, 3);
    contentRun(out, "FIELDMAP_NPC_MESSAGE_T02_", 0, 299, 3);
    contentRun(out, "FIELDMAP_NPC_MESSAGE_S01_", 0, 31, 3);
    out.emplace_back("FIELDMAP_NPC_MESSAGE_S01_DUMMY");
    return out;
}

// Town rows 0 to 19 come first, then 15 per dungeon: D02_01 is row 35. The world maps start at row
// 320 and the EX points at 326.
ContentNames contentFieldMaps() {
    ContentNames out;
    contentRun(out, "FIELDMAP_T01_TOWN_", 1, 10, 2);
    contentRun(out, "FIELDMAP_T02_TOWN_", 1, 10, 2);
    for (int dungeon = 1; dungeon <= 20; ++dungeon)
        contentRun(out, "FIELDMAP_D" + contentNumber(dungeon, 2) + "_", 1, 15, 2);
    contentRun(out, "FIELDMAP_WORLD_", 1, 6, 2);
    contentRun(out, "FIELDMAP_EX_POINT", 1, 10, 2);
    return out;
}

ContentNames contentFriends() {
    ContentNames out;
    for (int member = 0; member < 9; ++member) out.push_back("FRIEND_" + contentMember(member));
    contentRun(out, "FRIEND_NC", 0, 4, 2);
    return out;
}

// The dummy holds row 0, the five start gifts rows 1 to 5, the event gifts start at 6 and the last
// run at 48.
ContentNames contentGifts() {
    ContentNames out{"GIFT_DUMMY"};
    contentRun(out, "GIFT_START_GIFT", 1, 5, 1);
    contentRun(out, "GIFT_EVENT_", 1, 42, 3);
    contentRun(out, "GIFT_YOBI_", 1, 30, 3);
    return out;
}

// Twelve characters (the nine members, then three more); numbers 01..20 of every character
// come first (20 x character + n - 1), then numbers 21..40 (240 + 20 x character + n - 21).
ContentNames contentGrowData() {
    ContentNames out;
    // The number range is the outer loop, so one character's 40 names are not adjacent:
    // GROW_DATA_PC01_20 is row 39, GROW_DATA_PC01_21 row 260.
    for (const auto& [first, last] : {std::pair{1, 20}, std::pair{21, 40}}) {
        for (int character = 0; character < 12; ++character) {
            const std::string name =
                character < 9 ? contentMember(character) : "DLC" + contentNumber(character - 9, 2);
            contentRun(out, "GROW_DATA_" + name + "_", first, last, 2);
        }
    }
    return out;
}

// Item ids in seven runs: materials, synthesised items, weapons, armour, accessories,
// important items, recipe books.
ContentNames contentItems() {
    ContentNames out;
    // contentRecipeIdeas picks from this list by fixed row numbers. The runs start at 0 (MAT), 142
    // (UNI_BAG), 143 (MIX), 576 (weapons), 686 (ARM), 760 (ACC), 825 (KEY_ITEM) and 887 (books),
    // 947 rows in all. A changed run length has to be carried over there.
    contentRun(out, "ITEM_MAT_", 1, 142, 3);
    out.emplace_back("ITEM_MIX_UNI_BAG");
    contentRun(out, "ITEM_MIX_", 1, 433, 3);
    // Ten owners of 11 weapons each; the tenth has the code SP instead of a number, giving
    // ITEM_PC_SP_WEP_01 at row 675.
    for (int owner = 0; owner <= 9; ++owner) {
        const std::string code = owner < 9 ? contentNumber(owner, 2) : std::string("SP");
        contentRun(out, "ITEM_PC_" + code + "_WEP_", 1, 11, 2);
    }
    contentRun(out, "ITEM_ARM_", 1, 74, 3);
    contentRun(out, "ITEM_ACC_", 1, 65, 3);
    contentRun(out, "ITEM_KEY_ITEM_", 1, 62, 3);
    contentRun(out, "ITEM_BOOK_RECIPE_", 1, 60, 2);
    return out;
}

// 16 families of ten grades fill rows 0 to 159, so DAMAGE_FIRE_1 is row 10. EXTRA_0001 is row 160
// and the "none" entry is last, at row 1480.
ContentNames contentItemEffects() {
    static constexpr const char* kFamilies[] = {
        "DAMAGE_PHY",  "DAMAGE_FIRE", "DAMAGE_ICE", "DAMAGE_THUN", "HEAL_HP",     "HEAL_MP",
        "HEAL_LP",     "ADD_ATK",     "ADD_DEF",    "ADD_SPD",     "RESIST_FIRE", "RESIST_ICE",
        "RESIST_THUN", "PRICE_UP",    "QUALITY_UP", "COUNT_UP",
    };
    ContentNames out;
    for (const char* family : kFamilies)
        contentRun(out, contentJoin("ITEM_EFF_", family) + "_", 1, 10, 1);
    contentRun(out, "ITEM_EFF_EXTRA_", 1, 1320, 4);
    out.emplace_back("ITEM_EFF_NONE_DATA");
    return out;
}

// With one name in front, WORD_nnn is row nnn; the last name follows at row 455.
ContentNames contentNameConventions() {
    ContentNames out{"ITEM_NAME_CONVENTION_MAGIC_GRASS"};
    contentRun(out, "ITEM_NAME_CONVENTION_WORD_", 1, 454, 3);
    out.emplace_back("ITEM_NAME_CONVENTION_POISON");
    return out;
}

ContentNames contentTraits() {
    static constexpr const char* kFamilies[] = {
        "PRICE_DOWN", "PRICE_UP", "QUALITY_UP", "POWER_UP", "HEAL_UP",
        "ATK_UP",     "DEF_UP",   "SPD_UP",     "HP_UP",    "MP_UP",
    };
    ContentNames out;
    // No underscore between family and grade, unlike the item effects: ITEM_POTENTIAL_PRICE_UP1 is
    // row 5. The TRAIT run starts at row 50.
    for (const char* family : kFamilies)
        contentRun(out, contentJoin("ITEM_POTENTIAL_", family), 1, 5, 1);
    contentRun(out, "ITEM_POTENTIAL_TRAIT_", 1, 682, 3);
    out.emplace_back("ITEM_POTENTIAL_NONE_POTENTIAL");
    return out;
}

ContentNames contentMonsters() {
    static constexpr const char* kRaces[] = {
        "SLUG",   "PLANT",   "ELEMENT", "ANIMAL", "BEAST", "DEMIHUMAN",
        "DRAGON", "ALCHEMY", "MAGIC",   "UNDEAD", "DEMON",
    };
    ContentNames out;
    // Eleven names for each of eleven races, so race r starts at row 11 x r. The bosses follow at
    // 121 and the reserve names, numbered from 00, at 131.
    for (const char* race : kRaces) contentRun(out, contentJoin("MONSTER_", race) + "_", 1, 11, 2);
    contentRun(out, "MONSTER_BOSS_", 1, 10, 2);
    contentRun(out, "MONSTER_RESERVE_", 0, 45, 2);
    return out;
}

// Party members, named characters, generic speakers, then town people.
ContentNames contentNames() {
    ContentNames out;
    for (int member = 0; member < 9; ++member) out.push_back("NAME_" + contentMember(member));
    contentRun(out, "NAME_NC", 0, 7, 2);
    for (const char* speaker :
         {"NAME_NARRATOR", "NAME_SOLDIER", "NAME_MERCHANT", "NAME_MONSTER", "NAME_UNKNOWN",
          "NAME_CHILD", "NAME_ELDER", "NAME_GUARD", "NAME_TRAVELER", "NAME_VOICE", "NAME_CROWD",
          "NAME_SHOPKEEPER", "NAME_KNIGHT", "NAME_SCHOLAR", "NAME_FARMER"})
        out.emplace_back(speaker);
    for (char guest = 'A'; guest <= 'F'; ++guest) out.push_back(std::string("NAME_GUEST_") + guest);
    out.emplace_back("NAME_SYSTEM");
    for (int person = 1; person <= 19; ++person)
        for (char variant = 'A'; variant <= 'C'; ++variant)
            out.push_back("NAME_NPC" + contentNumber(person, 2) + variant);
    return out;
}

ContentNames contentParties() {
    ContentNames out;
    for (int member = 0; member < 9; ++member) out.push_back("PARTY_" + contentMember(member));
    return out;
}

// The story steps that name story groups and their general quests.
ContentNames contentStorySteps() {
    ContentNames out;
    contentRun(out, "MM04_", 20, 280, 3, 10);
    return out;
}

// The quest-group sub-tables, in lookup order, with their bases.
struct ContentSubTable {
    ContentNames names;
    // Number given to the table along with its rows. The bases are spaced so that base plus row
    // count stays at or below the next base.
    std::int32_t base;
};

// Six tables of 177, 278, 191, 1, 194 and 28 rows at bases 0, 200, 500, 700, 900 and 1100. The
// tightest fit is the third: 500 + 191 = 691, below 700. contentQuests reads the first four by
// position, so their order matters beyond this list.
std::vector<ContentSubTable> contentQuestGroups() {
    std::vector<ContentSubTable> tables;

    ContentNames monsters;
    contentRun(monsters, "QUEST_GROUP_MONSTER_", 0, 145, 3);
    contentRun(monsters, "QUEST_GROUP_MONSTER_UNIQUE_", 0, 30, 2);
    tables.push_back({std::move(monsters), 0});

    ContentNames mixed;
    contentRun(mixed, "QUEST_GROUP_ITEM_MIX_", 0, 120, 3);
    // Three names stand where ITEM_MIX_121 to 123 would be, so ITEM_MIX_124 is again row 124 of
    // this table.
    contentRun(mixed, "QUEST_GROUP_GRADEUP_", 1, 3, 1);
    contentRun(mixed, "QUEST_GROUP_ITEM_MIX_", 124, 244, 3);
    contentRun(mixed, "QUEST_GROUP_RANKUP_", 1, 2, 2);
    contentRun(mixed, "QUEST_GROUP_ITEM_MIX_UNIQUE_", 0, 30, 2);
    tables.push_back({std::move(mixed), 200});

    ContentNames materials;
    contentRun(materials, "QUEST_GROUP_ITEM_MAT_", 0, 91, 3);
    // Takes the place of ITEM_MAT_092 at row 92, which keeps ITEM_MAT_093 at row 93.
    materials.emplace_back("QUEST_GROUP_ITEM_KEY_ITEM_013");
    contentRun(materials, "QUEST_GROUP_ITEM_MAT_", 93, 158, 3);
    materials.emplace_back("QUEST_GROUP_RANKUP_00");
    contentRun(materials, "QUEST_GROUP_ITEM_MAT_UNIQUE_", 0, 30, 2);
    tables.push_back({std::move(materials), 500});

    tables.push_back({ContentNames{"QUEST_GROUP_Q_EVENT_S1_000"}, 700});

    ContentNames general;
    contentRun(general, "QUEST_GROUP_G_", 0, 88, 3);
    // Fills rows 89 to 91 in place of G_089 to G_091, so that G_092 keeps row 92.
    contentRun(general, "QUEST_GROUP_GG_RANKUP_", 0, 2, 2);
    contentRun(general, "QUEST_GROUP_G_", 92, 163, 3);
    contentRun(general, "QUEST_GROUP_G_UNIQUE_", 0, 29, 2);
    tables.push_back({std::move(general), 900});

    ContentNames story{"QUEST_GROUP_DUMMY_DELIVERY"};
    for (const std::string& step : contentStorySteps())
        story.push_back(contentJoin("QUEST_GROUP_", step));
    tables.push_back({std::move(story), 1100});
    return tables;
}

// The quests: the first four sub-tables follow the groups row for row, then the general
// monster, item and material quests.
std::vector<ContentSubTable> contentQuests(const std::vector<ContentSubTable>& groups) {
    // sizeof counts the closing zero byte, hence the 1 taken off: 12 characters.
    // QUEST_GROUP_MONSTER_000 thus becomes QUEST_MONSTER_000.
    static constexpr std::size_t kGroupHeadLength = sizeof("QUEST_GROUP_") - 1;
    std::vector<ContentSubTable> tables;
    // Needs at least four group tables whose names all start with the group head. A name added to
    // one of those groups gets its quest at the same row and base without further work.
    for (std::size_t t = 0; t < 4; ++t) {
        ContentNames names;
        for (const std::string& group : groups[t].names)
            names.push_back(contentJoin("QUEST_", group.substr(kGroupHeadLength)));
        tables.push_back({std::move(names), groups[t].base});
    }

    ContentNames monsters;
    // 71 rows at base 900. From here on the quest tables no longer match the group tables,
    // although the bases 900 and 1100 occur in both lists.
    contentRun(monsters, "QUEST_G_MONSTER_", 0, 61, 3);
    contentRun(monsters, "QUEST_Q_TOUBATSU_G1_", 0, 2, 3);
    contentRun(monsters, "QUEST_G_RANKUP_MONSTER_", 0, 2, 2);
    contentRun(monsters, "QUEST_GU1_MONSTER_", 0, 2, 2);
    tables.push_back({std::move(monsters), 900});

    const ContentNames steps = contentStorySteps();
    ContentNames mixed;
    contentRun(mixed, "QUEST_G_ITEM_MIX_", 0, 120, 3);
    // The 27 steps take rows 121 to 147. The table has 214 rows, so 1100 + 214 = 1314 stays below
    // the next base, 1400.
    for (const std::string& step : steps) mixed.push_back(contentJoin("QUEST_GM_", step));
    contentRun(mixed, "QUEST_G_RANKUP_ITEM_MIX_", 0, 2, 2);
    contentRun(mixed, "QUEST_GU1_ITEM_MIX_", 0, 20, 2);
    contentRun(mixed, "QUEST_GU2_ITEM_MIX_", 0, 20, 2);
    contentRun(mixed, "QUEST_GF_ITEM_MIX_", 0, 20, 2);
    tables.push_back({std::move(mixed), 1100});

    ContentNames materials;
    contentRun(materials, "QUEST_G_ITEM_MAT_", 0, 92, 3);
    // QUEST_GG_MM04_020 is row 93 of this table, right after ITEM_MAT_092.
    for (const std::string& step : steps) materials.push_back(contentJoin("QUEST_GG_", step));
    contentRun(materials, "QUEST_G_RANKUP_ITEM_MAT_", 0, 2, 2);
    contentRun(materials, "QUEST_GU1_ITEM_MAT_", 0, 13, 2);
    contentRun(materials, "QUEST_GU2_ITEM_MAT_", 0, 12, 2);
    tables.push_back({std::move(materials), 1400});
    return tables;
}

// Colour and two numbers: a ten-by-ten grid of cells per colour and one far cell.
ContentNames contentRecipeBonuses() {
    static constexpr const char* kColours[] = {"RED", "BLUE", "GREEN", "YELLOW", "WHITE"};
    ContentNames out;
    for (const char* colour : kColours) {
        const std::string head = contentJoin("RECIPE_BONUS_", colour) + "_";
        // The tens digit of the cell gives the first number, the ones digit the second: cell 37
        // gives 5 + 3 x 7 = 26 and 3 + 7 x 9 = 66, so "26_66".
        for (int cell = 0; cell < 100; ++cell)
            out.push_back(head + std::to_string(5 + (cell / 10) * 7) + "_" +
                          std::to_string(3 + (cell % 10) * 9));
        // Outside the grid, whose last cell is 68_84, so it is written out. It makes 101 rows per
        // colour: BLUE starts at row 101, and the list has 505.
        out.push_back(head + "73_87");
    }
    return out;
}

// Direction, colour and two numbers; the last row joins two bonus cells.
ContentNames contentRecipeConnectors() {
    static constexpr const char* kDirections[] = {"HORIZON", "VERTICAL", "LEFTUP", "RIGHTUP"};
    static constexpr const char* kColours[] = {"RED", "BLUE", "GREEN", "YELLOW", "WHITE"};
    ContentNames out;
    // Four directions x five colours x eight places would be 160 rows; the loop stops one short
    // because the name added after it takes the last. Row 50 has direction 1 and slot 10, thus
    // colour 1 and place 2: RECIPE_CONNECTOR_VERTICAL_BLUE_13_37.
    for (int row = 0; row < 159; ++row) {
        const int slot = row % 40;
        std::string name = "RECIPE_CONNECTOR_";
        name += kDirections[row / 40];
        name += "_";
        name += kColours[slot / 8];
        name +=
            "_" + std::to_string(5 + (slot % 8) * 4) + "_" + std::to_string(33 + (slot % 8) * 2);
        out.push_back(std::move(name));
    }
    out.emplace_back("RECIPE_CONNECTOR_RIGHTUP_UP_BONUS_RIGHTUP");
    return out;
}

// One idea per learnable recipe, named after the item it makes: the synthesised items, the
// armour, the first accessories, and the last important item.
ContentNames contentRecipeIdeas(const ContentNames& items) {
    ContentNames out;
    // Both ends are rows of the item list and included. There is no range check, so items must be
    // the full list from contentItems.
    const auto addItems = [&](std::size_t first, std::size_t last) {
        for (std::size_t item = first; item <= last; ++item)
            out.push_back(contentJoin("RECIPE_IDEA_", items[item]));
    };
    // Row 142 is ITEM_MIX_UNI_BAG and 143 to 575 are the ITEM_MIX_ names. The weapons at 576 to
    // 685 are left out.
    addItems(142, 575);
    addItems(686, 759);
    // Stops at ITEM_ACC_047; the remaining accessories up to row 824 get no idea.
    addItems(760, 806);
    // ITEM_KEY_ITEM_062. With it the list has 434 + 74 + 47 + 1 = 556 names.
    addItems(886, 886);
    return out;
}

ContentNames contentRecipeLearnConds() {
    ContentNames out;
    contentRun(out, "RECIPE_LEARN_COND_JUMP", 1, 20, 2);
    contentRun(out, "RECIPE_LEARN_COND_FRAGMENT_", 1, 560, 3);
    // Does not share the head of the other names; it is row 580, after 20 jumps and 560 fragments.
    out.emplace_back("RECIPE_FRAGMENT_NONE");
    return out;
}

// 494 rows: areas from 1, items from 25, monsters from 172, events from 272 and sequels from 372.
ContentNames contentRumors() {
    ContentNames out{"RUMOR_MAP_FAIRYWOOD"};
    contentRun(out, "RUMOR_MAP_AREA_", 1, 24, 2);
    contentRun(out, "RUMOR_ITEM_", 1, 147, 3);
    contentRun(out, "RUMOR_MONSTER_", 1, 100, 3);
    contentRun(out, "RUMOR_EVENT_", 1, 100, 3);
    contentRun(out, "RUMOR_SEQUEL_", 1, 122, 3);
    return out;
}

// 384 rows: AURA from 0, BTL from 20, FLD from 220, SYS from 320, and the single card sound at
// 383.
ContentNames contentSes() {
    ContentNames out;
    contentRun(out, "SE_AURA", 1, 20, 2);
    contentRun(out, "SE_BTL_", 1, 200, 3);
    contentRun(out, "SE_FLD_", 1, 100, 3);
    contentRun(out, "SE_SYS_", 1, 63, 3);
    out.emplace_back("SE_MIX_CARD_MOVE01");
    return out;
}

// The two plain attacks come first, so skill n of member m is row 2 + 40 x m + n - 1:
// SKILL_PC01_01 is row 42. The monster skills start at row 362.
ContentNames contentSkills() {
    ContentNames out{"SKILL_ATTACK_PT", "SKILL_ATTACK_ENEMY"};
    for (int member = 0; member < 9; ++member)
        contentRun(out, "SKILL_" + contentMember(member) + "_", 1, 40, 2);
    contentRun(out, "SKILL_MON_", 1, 363, 3);
    return out;
}

// Member numbers run from 000 to 099, so the row reads off the name: PC05_065 is row 565. MISC_01
// is row 900 and the list ends at 914.
ContentNames contentSystemMessages() {
    ContentNames out;
    for (int member = 0; member < 9; ++member)
        contentRun(out, "SYSTEM_MESSAGE_" + contentMember(member) + "_", 0, 99, 3);
    contentRun(out, "SYSTEM_MESSAGE_MISC_", 1, 13, 2);
    out.emplace_back("SYSTEM_MESSAGE_LOAD_DATA");
    out.emplace_back("SYSTEM_MESSAGE_NO_DATA");
    return out;
}

// One list: its tables' names, the row pointers into them, and the enumeration over them.
struct ContentList {
    // Owns the strings. rows points into them, tables into rows and enumeration into tables, so a
    // copied ContentList would still point into the original.
    std::vector<ContentSubTable> subTables;
    std::vector<std::vector<const char*>> rows;
    std::vector<TagTable> tables;
    TagEnumeration enumeration{nullptr, 0};
    std::int32_t count = 0;
    // Set by setTables; a list that was never filled stays false, and find then answers null
    // instead of an empty enumeration.
    bool present = false;
};

constexpr std::size_t kContentListCount = static_cast<std::size_t>(TagList::Count);

// Holds every list, built in one go by the constructor and only read afterwards. Each list goes
// through setTables, which moves the names in and then builds the pointer layers over them; find
// is the one way out. Since readers see a const store that no longer changes, they need no lock.
class ContentStore {
public:
    ContentStore() {
        // Built ahead of the rest because the recipe ideas pick from it by row; the Item list
        // itself gets a copy.
        const ContentNames items = contentItems();
        set(TagList::Achievement, contentAchievements());
        set(TagList::AchievementWorkCond, contentAchievementWorkConds());
        set(TagList::Bgm, contentBgms());
        set(TagList::Bonus, contentBonuses());
        set(TagList::Buc, ContentNames{"BUC_DEFAULT"});
        set(TagList::CharaBase, contentCharaBases());
        set(TagList::Chara, contentCharas());
        set(TagList::EmEvent, contentEmEvents());
        set(TagList::EncountGroup, contentEncountGroups());
        set(TagList::EventFlag, contentEventFlags());
        set(TagList::Event, contentEvents());
        set(TagList::CollectGroup, contentCollectGroups());
        set(TagList::GimmickEnum, contentGimmickEnums());
        set(TagList::NpcMessage, contentNpcMessages());
        set(TagList::FieldMap, contentFieldMaps());
        set(TagList::Friend, contentFriends());
        set(TagList::Gift, contentGifts());
        set(TagList::GrowData, contentGrowData());
        set(TagList::ItemEffect, contentItemEffects());
        set(TagList::NameConvention, contentNameConventions());
        set(TagList::Trait, contentTraits());
        set(TagList::Item, items);
        set(TagList::Monster, contentMonsters());
        set(TagList::Name, contentNames());
        set(TagList::Party, contentParties());
        std::vector<ContentSubTable> groups = contentQuestGroups();
        // Must run before the groups are moved into their list on the next line, as it copies
        // names and bases from them.
        std::vector<ContentSubTable> quests = contentQuests(groups);
        setTables(TagList::QuestGroup, std::move(groups));
        setTables(TagList::Quest, std::move(quests));
        set(TagList::RecipeBonus, contentRecipeBonuses());
        set(TagList::RecipeConnector, contentRecipeConnectors());
        set(TagList::RecipeIdea, contentRecipeIdeas(items));
        set(TagList::RecipeLearnCond, contentRecipeLearnConds());
        set(TagList::Rumor, contentRumors());
        set(TagList::Se, contentSes());
        set(TagList::Skill, contentSkills());
        set(TagList::SystemMessage, contentSystemMessages());
    }

    const ContentList* find(TagList list) const {
        const auto index = static_cast<std::size_t>(list);
        // The bound also catches TagList::Count and negative values, which become huge when
        // converted to size_t.
        if (index >= kContentListCount || !lists_[index].present) return nullptr;
        return &lists_[index];
    }

private:
    // The common case: one table at base 0.
    void set(TagList list, ContentNames names) {
        std::vector<ContentSubTable> tables;
        tables.push_back({std::move(names), 0});
        setTables(list, std::move(tables));
    }

    // The names are final once moved in, so the row pointers stay valid.
    void setTables(TagList list, std::vector<ContentSubTable> subTables) {
        // Meant to run once per list, as the constructor does: rows, tables and count are added
        // to, not reset.
        ContentList& entry = lists_[static_cast<std::size_t>(list)];
        entry.subTables = std::move(subTables);
        // Walks the moved-in tables, not the parameter. c_str() of a short string may point inside
        // the string object, so the pointers can be taken only once the strings lie in their final
        // place.
        for (const ContentSubTable& sub : entry.subTables) {
            std::vector<const char*> rows;
            rows.reserve(sub.names.size());
            for (const std::string& name : sub.names) rows.push_back(name.c_str());
            entry.rows.push_back(std::move(rows));
        }
        for (std::size_t t = 0; t < entry.subTables.size(); ++t) {
            const auto count = static_cast<std::int32_t>(entry.rows[t].size());
            entry.tables.push_back({entry.rows[t].data(), count, entry.subTables[t].base});
            entry.count += count;
        }
        // Taken after the last push_back, since a growing vector may move its elements and leave
        // an earlier data() pointer dangling.
        entry.enumeration = {entry.tables.data(), static_cast<std::int32_t>(entry.tables.size())};
        entry.present = true;
    }

    std::array<ContentList, kContentListCount> lists_{};
};

// Built on first use (any thread) and kept until releaseContentTags.
std::mutex g_contentStoreLock;
// Null means not built, or released.
std::atomic<const ContentStore*> g_contentStore{nullptr};

const ContentStore& contentStore() {
    // The usual path, without the lock. Acquire pairs with the release store below, so a thread
    // that sees the pointer also sees the finished lists.
    if (const ContentStore* store = g_contentStore.load(std::memory_order_acquire)) return *store;
    std::lock_guard<std::mutex> guard(g_contentStoreLock);
    // Second look under the lock: another thread may have built the store while this one waited.
    // Relaxed is enough because the mutex already orders the two.
    const ContentStore* store = g_contentStore.load(std::memory_order_relaxed);
    if (store == nullptr) {
        // Published only once the constructor is done. If it throws, the pointer stays null and
        // the next call tries again.
        store = new ContentStore();
        g_contentStore.store(store, std::memory_order_release);
    }
    return *store;
}

}  // namespace

// The enumeration and its names belong to the store and last until releaseContentTags; null when
// the list has no content.
const TagEnumeration* contentTags(TagList list) {
    const ContentList* entry = contentStore().find(list);
    return entry != nullptr ? &entry->enumeration : nullptr;
}

// The lock keeps out a build, not readers: contentStore returns a reference without holding it.
// Call this only when no thread is still using an enumeration or name from contentTags. A repeated
// call deletes null, which does nothing, and a later lookup builds a new store.
void releaseContentTags() {
    std::lock_guard<std::mutex> guard(g_contentStoreLock);
    delete g_contentStore.exchange(nullptr, std::memory_order_acq_rel);
}

// Sum of the rows over all tables of the list, not its highest number: the quest groups count 869
// rows although their last table starts at base 1100. 0 when the list has no content.
std::int32_t contentTagCount(TagList list) {
    const ContentList* entry = contentStore().find(list);
    return entry != nullptr ? entry->count : 0;
}

}  // namespace vantor
