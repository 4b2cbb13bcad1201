// Our content for the monster table, made by fixed rules in the order of the MONSTER tag list:
// eleven races of eleven monsters, ten bosses and 46 reserve rows. Levels rise through each run
// and stats, rewards, drops and skills follow from the level. The item group names are fixed;
// the groups' entries draw from the item runs that fit each group.
#include "data/party/monster_content.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace vantor {

namespace {

// The row numbering rests on these constants: race runs fill rows 0 to 120, bosses 121 to 130, and
// reserve rows start at 131. Changing a run length or the boss count shifts later rows, so the
// rows would no longer line up with the tag list.
constexpr std::int32_t kMcRaceRuns = 11;
constexpr std::int32_t kMcRunLength = 11;
constexpr std::int32_t kMcFirstBoss = kMcRaceRuns * kMcRunLength;
constexpr std::int32_t kMcBosses = 10;
constexpr std::int32_t kMcFirstReserve = kMcFirstBoss + kMcBosses;
// Bosses and reserve rows have no run of their own in the race order, so they take the two races
// after the eleven runs: 11 is named Spirit and 12 Unknown.
constexpr std::int32_t kMcBossRace = 11;
constexpr std::int32_t kMcReserveRace = 12;

constexpr const char* kMcRaceNames[kMonsterRaces] = {
    "Slug",    "Plant", "Element", "Animal", "Beast",  "Demihuman", "Dragon",
    "Alchemy", "Magic", "Undead",  "Demon",  "Spirit", "Unknown",
};
// Upper-case forms for the tags, in the same order as the first eleven race names. The two tables
// are indexed by the same race number, so they must be reordered together.
constexpr const char* kMcRaceWords[kMcRaceRuns] = {
    "SLUG",   "PLANT",   "ELEMENT", "ANIMAL", "BEAST", "DEMIHUMAN",
    "DRAGON", "ALCHEMY", "MAGIC",   "UNDEAD", "DEMON",
};

// Item runs of the item list: first id and length.
struct McItemRun {
    std::int32_t first, count;
    // Wraps n into the run, so callers can pass any non-negative number and still get an id inside
    // it. For kMcMaterials, at(50) is 96 + 50 % 46 = 100. A negative n could give an id before the
    // run.
    std::int32_t at(std::int32_t n) const { return first + n % count; }
};
constexpr McItemRun kMcOres{0, 48};
constexpr McItemRun kMcPlants{48, 48};
constexpr McItemRun kMcMaterials{96, 46};
// Spans the ore, plant and material runs together, ids 0 to 141, so its length has to follow
// theirs.
constexpr McItemRun kMcAllMaterials{0, 142};
constexpr McItemRun kMcMixed{143, 433};
constexpr McItemRun kMcWeapons{576, 110};
constexpr McItemRun kMcArmour{686, 74};
constexpr McItemRun kMcAccessories{760, 65};

// The monsters' own skills.
constexpr McItemRun kMcSkills{362, 330};

// Group ids by family.
constexpr std::int32_t kMcTreasureGroups = kFirstItemGroup;           // 5 ranks x 7 tiers
constexpr std::int32_t kMcOreGroups = kFirstItemGroup + 35;           // 3 ranks x 4 grades
constexpr std::int32_t kMcPlantGroups = kFirstItemGroup + 47;         // 3 ranks x 4 grades
constexpr std::int32_t kMcMaterialGroups = kFirstItemGroup + 59;      // 3 ranks x 4 grades
constexpr std::int32_t kMcRaceTreasureGroups = kFirstItemGroup + 71;  // 3 races x 4 grades
constexpr std::int32_t kMcHolyArtifact = kFirstItemGroup + 83;
constexpr std::int32_t kMcSpecialMaterials = kFirstItemGroup + 84;  // eight groups

// Indexed by rank from lowest to highest, so rank 0 is D and rank 4 is S.
constexpr const char* kMcRankLetters = "DCBAS";
constexpr const char* kMcTreasureTiers[7] = {"Worthless", "Poor",      "Normal",     "Decent",
                                             "Good",      "Excellent", "Magnificent"};
constexpr const char* kMcGrades[4] = {"Common", "Fine", "Rare", "Legendary"};
constexpr const char* kMcMaterialKinds[3] = {"Ore", "Plant", "Material"};
constexpr const char* kMcTreasureRaces[3] = {"Dragon", "Spirit", "Demon"};
constexpr const char* kMcRaceTreasures[4] = {"Treasure", "Valuable Treasure", "Secret Treasure",
                                             "Sacred Treasure"};

// What a row is made from.
struct McShape {
    std::int32_t kind;    // 0 race run, 1 boss, 2 reserve
    std::int32_t race;    // 0..12
    std::int32_t number;  // run 1..11, boss 1..10, reserve 0..45
    std::int32_t level;
};

// Turns a row number into its kind, its number within that kind and its base level; the row, drop
// and variant builders all work from this result. Row 37 is race 3, number 5, level 2 + 4 * 4 + 3
// = 21. Race runs span levels 2 to 52, bosses 15 to 87 and reserve rows 30 to 75. Race run and
// boss numbers start at 1, reserve numbers at 0.
McShape mcShape(std::int32_t m) {
    if (m < kMcFirstBoss) {
        const std::int32_t race = m / kMcRunLength;
        const std::int32_t number = m % kMcRunLength + 1;
        return {0, race, number, 2 + 4 * (number - 1) + race};
    }
    if (m < kMcFirstReserve) {
        const std::int32_t k = m - kMcFirstBoss;
        return {1, kMcBossRace, k + 1, 15 + 8 * k};
    }
    const std::int32_t k = m - kMcFirstReserve;
    return {2, kMcReserveRace, k, 30 + k};
}

// Most monsters have one variant; the last of each race run two, bosses three or five.
constexpr std::int32_t mcVariantCount(std::int32_t m) {
    // Row 10, the eleventh of the first run, gets two variants. Bosses alternate: the first has
    // three, the second five.
    if (m < kMcFirstBoss) return m % kMcRunLength == kMcRunLength - 1 ? 2 : 1;
    if (m < kMcFirstReserve) return (m - kMcFirstBoss) % 2 == 0 ? 3 : 5;
    return 1;
}

// Sizes the shared variant array at compile time, with one extra slot per monster for its end
// marker. buildRow fills the array using the same mcVariantCount, so both have to agree or the
// writes run past the end or leave slots over. 177 monsters need 395 slots.
constexpr std::int32_t mcVariantSlots() {
    std::int32_t total = 0;
    for (std::int32_t m = 0; m < kMonsters; ++m) total += mcVariantCount(m) + 1;
    return total;
}

constexpr std::int32_t kMcBehaviourEntries = 3;
constexpr std::size_t kMcGroupNameLength = 40;

// An item of -1 marks an empty drop place.
DropEntry mcNoDrop() { return {-1, 0, 0, 0, 0, 0, 0}; }
// A drop's first field holds either an item id or a group id, and group ids start at
// kFirstItemGroup. The remaining fields stay zero because a group's own entries carry those
// values.
DropEntry mcGroupDrop(std::int32_t group, std::int32_t chance) {
    return {group, chance, 0, 0, 0, 0, 0};
}

// Owns the text, rows and lists that the view reaches. Rows, variants and behaviours hold raw
// pointers into these arrays, so the store must stay where it was built: a copy would still point
// into the old object.
struct McStore {
    std::array<std::array<char, 24>, kMonsters> names{};
    std::array<std::array<char, 32>, kMonsters> tagTexts{};
    std::array<std::array<char, 48>, kMonsters> scripts{};
    std::array<const char*, kMonsters> tags{};
    std::array<std::array<char, kMcGroupNameLength>, kItemGroups> groupTexts{};
    std::array<const char*, kItemGroups> groupNames{};
    std::array<MonsterRow, kMonsters> rows{};
    std::array<MonsterVariant, mcVariantSlots()> variants{};
    std::array<std::array<std::int32_t, kMonsterSkillPlaces>, kMonsters> skills{};
    std::array<std::array<std::int32_t, kMonsterExtraSkills>, kMonsters> extras{};
    std::array<std::array<MonsterBehaviourEntry, kMcBehaviourEntries + 1>, kMonsterRaces>
        behaviourEntries{};
    std::array<MonsterBehaviour, kMonsterRaces> behaviours{};
    std::array<ItemGroup, kItemGroups> groups{};
    MonsterContentView view{};

    McStore();
    void buildBehaviours();
    void buildGroupNames();
    void buildGroups();
    // nextVariant is the first free slot in the shared variant array. The call moves it past this
    // monster's variants and end marker, so successive calls pack their lists without gaps.
    void buildRow(std::int32_t m, std::int32_t& nextVariant);
    void buildDrops(std::int32_t m, const McShape& shape);
    MonsterVariant variantOf(std::int32_t m, const McShape& shape, std::int32_t level) const;
};

McStore::McStore() {
    buildBehaviours();
    buildGroupNames();
    buildGroups();
    std::int32_t nextVariant = 0;
    for (std::int32_t m = 0; m < kMonsters; ++m) buildRow(m, nextVariant);
    // The view only borrows the arrays. Their addresses are fixed for the life of the store, so
    // nothing needs refreshing after this.
    view = {rows.data(), tags.data(), groups.data(), groupNames.data(), kMcRaceNames};
}

void McStore::buildBehaviours() {
    for (std::int32_t b = 0; b < kMonsterRaces; ++b) {
        // This must be a reference: the behaviour below keeps list.data(), and a local copy would
        // leave that pointer dangling.
        auto& list = behaviourEntries[static_cast<std::size_t>(b)];
        for (std::int32_t i = 0; i < kMcBehaviourEntries; ++i) {
            list[static_cast<std::size_t>(i)] = {i, b, 30 + 10 * i, 100, i, 1, nullptr, 0};
        }
        // The list is closed by an entry of -1, which the count of three given to the behaviour
        // leaves out.
        list[kMcBehaviourEntries] = {-1, 0, 0, 0, 0, 0, nullptr, 0};
        behaviours[static_cast<std::size_t>(b)] = {
            list.data(), kMcBehaviourEntries, {b, 1, 2, 3, 50, 100, 0, 0, 1}};
    }
}

void McStore::buildGroupNames() {
    // Names are matched to groups only by the order of the calls to next(), so each group needs
    // exactly one call and the loops must follow the order of the group id constants. A skipped or
    // extra call would shift the names after it.
    std::size_t g = 0;
    // The next name's buffer, recorded as that group's name.
    auto next = [&]() {
        char* text = groupTexts[g].data();
        groupNames[g++] = text;
        return text;
    };
    for (std::int32_t rank = 0; rank < 5; ++rank) {
        for (const char* tier : kMcTreasureTiers) {
            std::snprintf(next(), kMcGroupNameLength, "%s Treasure - %c", tier,
                          kMcRankLetters[rank]);
        }
    }
    for (const char* kind : kMcMaterialKinds) {
        for (std::int32_t rank = 0; rank < 3; ++rank) {
            for (const char* grade : kMcGrades) {
                std::snprintf(next(), kMcGroupNameLength, "%s %s - %c", grade, kind,
                              kMcRankLetters[rank]);
            }
        }
    }
    for (const char* race : kMcTreasureRaces) {
        for (const char* treasure : kMcRaceTreasures) {
            std::snprintf(next(), kMcGroupNameLength, "%s %s", race, treasure);
        }
    }
    std::snprintf(next(), kMcGroupNameLength, "Holy Artifact");
    // Special materials use ranks 1 to 3, giving the letters C, B and A for each of the two races.
    // With the two names that follow, they fill the eight special groups.
    for (const char* race : {"Dragon", "Spirit"}) {
        for (std::int32_t rank = 1; rank < 4; ++rank) {
            std::snprintf(next(), kMcGroupNameLength, "%s Material - %c", race,
                          kMcRankLetters[rank]);
        }
    }
    std::snprintf(next(), kMcGroupNameLength, "Sun Beast Material");
    std::snprintf(next(), kMcGroupNameLength, "Star Bird Material");
}

void McStore::buildGroups() {
    for (std::int32_t gi = 0; gi < kItemGroups; ++gi) {
        ItemGroup& group = groups[static_cast<std::size_t>(gi)];
        group.countMin = 0;
        group.countMax = 0;
        group.drawMin = 1;
        group.drawMax = 1;
        // All entries are emptied first because the families fill different numbers of places,
        // from three to eight; the rest stay at -1.
        for (DropEntry& entry : group.entries) entry = mcNoDrop();
        const std::int32_t id = kFirstItemGroup + gi;
        // Fills one entry of the current group. The upper end of the quantity given as qmin is
        // always qmin + 40, and traits are capped at 3.
        auto set = [&](std::int32_t i, std::int32_t item, std::int32_t weight, std::int32_t qmin,
                       std::int32_t tmin, std::int32_t toff, std::int32_t traits) {
            group.entries[i] = {item, weight, qmin, qmin + 40, tmin, toff, std::min(traits, 3)};
        };
        if (id < kMcOreGroups) {
            // Groups run through the seven tiers before the rank goes up. Group 33 is rank 4, tier
            // 5, or "Excellent Treasure - S", with q = 10 + 80 + 25 = 115 and t = 25.
            const std::int32_t rank = gi / 7;
            const std::int32_t tier = gi % 7;
            // The weights add up to 120 here and to 105 in the ore, plant and material groups, so
            // they don't share a fixed total and can't be read as percentages.
            constexpr std::int32_t kWeights[8] = {30, 25, 20, 15, 10, 10, 5, 5};
            group.drawMax = tier >= 4 ? 2 : 1;
            const std::int32_t q = 10 + rank * 20 + tier * 5;
            const std::int32_t t = rank * 5 + tier;
            // Steps of 29 across a run of 433 keep the four items of a group distinct.
            for (std::int32_t i = 0; i < 4; ++i) {
                set(i, kMcMixed.at(gi * 13 + i * 29), kWeights[i], q, t, tier, tier / 2);
            }
            set(4, kMcArmour.at(gi * 5), kWeights[4], q, t, tier, tier / 2);
            set(5, kMcArmour.at(gi * 5 + 1), kWeights[5], q, t, tier, tier / 2);
            set(6, kMcAccessories.at(gi * 3), kWeights[6], q, t, tier, tier / 2);
            set(7, kMcWeapons.at(gi * 7), kWeights[7], q, t, tier, tier / 2);
        } else if (id < kMcRaceTreasureGroups) {
            // n counts from the first ore group across all three kinds, twelve groups to a kind. n
            // = 17 is a plant group with rank 1 and grade 1, named "Fine Plant - C".
            const std::int32_t n = id - kMcOreGroups;
            const McItemRun run =
                id < kMcPlantGroups ? kMcOres : (id < kMcMaterialGroups ? kMcPlants : kMcMaterials);
            const std::int32_t rank = (n % 12) / 4;
            const std::int32_t grade = n % 4;
            constexpr std::int32_t kWeights[6] = {30, 25, 20, 15, 10, 5};
            group.drawMax = 2;
            // Six steps of 5 cover 25 places, less than the shortest of the three runs, so no item
            // repeats within a group even when the index wraps. For n = 17 the items start at 48 +
            // 15 = 63.
            for (std::int32_t i = 0; i < 6; ++i) {
                set(i, run.at(rank * 12 + grade * 3 + i * 5), kWeights[i],
                    10 + rank * 20 + grade * 10, rank * 5 + grade * 2, 0, grade / 2);
            }
        } else if (id < kMcHolyArtifact) {
            const std::int32_t grade = (id - kMcRaceTreasureGroups) % 4;
            const std::int32_t q = 60 + grade * 15;
            const std::int32_t t = 15 + grade * 5;
            const std::int32_t traits = 1 + grade / 2;
            set(0, kMcAccessories.at(gi * 7), 30, q, t, grade, traits);
            set(1, kMcAccessories.at(gi * 7 + 1), 25, q, t, grade, traits);
            set(2, kMcWeapons.at(gi * 11), 20, q, t, grade, traits);
            set(3, kMcWeapons.at(gi * 11 + 13), 15, q, t, grade, traits);
            set(4, kMcMixed.at(gi * 17), 10, q, t, grade, traits);
        } else if (id == kMcHolyArtifact) {
            // Picks accessories 800, 809 and 818 with equal weight.
            for (std::int32_t i = 0; i < 3; ++i) {
                set(i, kMcAccessories.at(40 + i * 9), 10, 100, 30, 5, 3);
            }
        } else {
            const std::int32_t n = id - kMcSpecialMaterials;
            // The weights fall 20, 15, 10, while the values rise with n, from 50 and 10 in the
            // first special group to 85 and 17 in the eighth.
            for (std::int32_t i = 0; i < 3; ++i) {
                set(i, kMcMaterials.at(gi * 5 + i * 7), 20 - 5 * i, 50 + n * 5, 10 + n, 0, 1);
            }
        }
    }
}

// Builds one variant from the level passed in, which can be above shape.level. Variants of one
// monster share its behaviour and skill lists by pointer, so only values that depend on the level
// differ between them.
MonsterVariant McStore::variantOf(std::int32_t m, const McShape& shape, std::int32_t level) const {
    const bool boss = shape.kind == 1;
    MonsterVariant v{};
    std::int32_t* w = v.words;
    w[kMonsterLevel] = level;
    // The first monster of each race run is the weak one a new party fells in a few blows.
    const bool weakest = shape.kind == 0 && shape.number == 1;
    // At level 2 the weakest monster has 18 HP where another would have 60. A level 15 boss has
    // (30 + 225) * 3 = 765.
    w[kMonsterHp] = weakest ? 10 + 4 * level : (30 + 15 * level) * (boss ? 3 : 1);
    w[kMonsterAtk] = 8 + 3 * level;
    w[kMonsterDef] = 6 + 2 * level;
    w[kMonsterSpd] = 10 + level;
    w[kMonsterDamageMin] = 4 + level;
    w[kMonsterDamageMax] = 8 + 2 * level;
    w[kMonsterBreak] = 40 + 2 * level;
    w[kMonsterBreakRecovery] = 5 + level / 10;
    w[kMonsterBreakAutoHeal] = 2 + level / 20;
    // Bosses 9 and 10 act three times, the other bosses twice.
    w[kMonsterActionCount] = boss ? (shape.number >= 9 ? 3 : 2) : 1;
    w[kMonsterGaugeGain] = 10 + level / 10;
    w[kMonsterGaugeMax] = 100;
    for (std::int32_t i = 0; i < 4; ++i) w[kMonsterIds + i] = -1;
    // A boss calls up the reserve monster of its own number.
    if (boss) w[kMonsterIds] = kMcFirstReserve + shape.number - 1;
    constexpr std::int32_t kGrowth[6] = {15, 3, 2, 1, 1, 2};
    // The six growth values are written to consecutive words from kMonsterGrowthHp, so those words
    // must stay together and in this order.
    for (std::int32_t i = 0; i < 6; ++i) w[kMonsterGrowthHp + i] = kGrowth[i];
    v.behaviour = &behaviours[static_cast<std::size_t>(shape.race)];
    v.skills = skills[static_cast<std::size_t>(m)].data();
    v.extraSkills = extras[static_cast<std::size_t>(m)].data();
    v.extraData = nullptr;
    return v;
}

void McStore::buildDrops(std::int32_t m, const McShape& shape) {
    MonsterRow& row = rows[static_cast<std::size_t>(m)];
    const std::int32_t level = shape.level;
    // 37 shares no factor with the run's length of 142, so monsters less than 142 rows apart get
    // different materials.
    row.drops[0] = {kMcAllMaterials.at(m * 37), 60, 10, 20 + level, 1, 0, level >= 30 ? 2 : 1};
    // A rank covers 20 levels, capped at the fifth so the index stays within the treasure groups.
    // Row 37, at level 21, has rank 1 and tier 4 * 7 / 11 = 2, so it draws from "Normal Treasure -
    // C".
    const std::int32_t rank = std::min(4, level / 20);
    const std::int32_t tier = shape.kind == 0
                                  ? (shape.number - 1) * 7 / 11
                                  : (shape.kind == 1 ? 5 + shape.number % 2 : shape.number % 7);
    const std::int32_t chance = shape.kind == 0 ? 25 : (shape.kind == 1 ? 100 : 30);
    row.drops[1] = mcGroupDrop(kMcTreasureGroups + rank * 7 + tier, chance);
    if (shape.kind == 0) {
        // Races 0 to 2 drop from plant groups, 3 to 6 from material groups and 7 to 10 from ore
        // groups.
        const std::int32_t base = shape.race <= 2   ? kMcPlantGroups
                                  : shape.race <= 6 ? kMcMaterialGroups
                                                    : kMcOreGroups;
        const std::int32_t n = shape.number;
        const std::int32_t grade = n <= 5 ? 0 : (n <= 8 ? 1 : (n <= 10 ? 2 : 3));
        // These families have only three ranks, so the cap is 2 here rather than 4. Row 37 gets
        // rank 1, grade 0: "Common Material - C".
        row.drops[2] = mcGroupDrop(base + std::min(2, level / 20) * 4 + grade, 15);
    } else if (shape.kind == 1) {
        // The first nine bosses cycle through the three treasure races and move up a grade after
        // every three. Boss 5 has k = 4, giving race 1 and grade 1, "Spirit Valuable Treasure";
        // boss 10 gets the artifact group.
        const std::int32_t k = shape.number - 1;
        const std::int32_t group =
            k == 9 ? kMcHolyArtifact : kMcRaceTreasureGroups + (k % 3) * 4 + std::min(3, k / 3);
        row.drops[2] = mcGroupDrop(group, 50);
    } else {
        row.drops[2] =
            shape.number < 8 ? mcGroupDrop(kMcSpecialMaterials + shape.number, 10) : mcNoDrop();
    }
}

// Must be called once per monster, in row order, since it takes its variant slots from the running
// index. It fills the row's texts, rewards, drops and skills, then its variants.
void McStore::buildRow(std::int32_t m, std::int32_t& nextVariant) {
    const McShape shape = mcShape(m);
    const auto index = static_cast<std::size_t>(m);
    char word[16];
    if (shape.kind == 0) {
        std::snprintf(names[index].data(), names[index].size(), "%s %02d", kMcRaceNames[shape.race],
                      shape.number);
        std::snprintf(word, sizeof word, "%s", kMcRaceWords[shape.race]);
    } else {
        const char* family = shape.kind == 1 ? "Boss" : "Reserve";
        std::snprintf(names[index].data(), names[index].size(), "%s %02d", family, shape.number);
        std::snprintf(word, sizeof word, "%s", shape.kind == 1 ? "BOSS" : "RESERVE");
    }
    std::snprintf(tagTexts[index].data(), tagTexts[index].size(), "MONSTER_%s_%02d", word,
                  shape.number);
    tags[index] = tagTexts[index].data();

    // Scripts for the first five of each race run, the bosses and the first ten reserve rows (75).
    const bool scripted = (shape.kind == 0 && shape.number <= 5) || shape.kind == 1 ||
                          (shape.kind == 2 && shape.number < 10);
    // Rows without a script keep their zero-filled buffer, so skillScript below is an empty string
    // and not null.
    if (scripted) {
        std::snprintf(scripts[index].data(), scripts[index].size(), "skill/Skill_%s.ebd",
                      tags[index]);
    }

    MonsterRow& row = rows[index];
    row.name = names[index].data();
    row.race = shape.race;
    // Flagged: the last of each race run, the bosses and the first twelve reserve rows (33).
    row.flag = (shape.kind == 0 && shape.number == kMcRunLength) || shape.kind == 1 ||
                       (shape.kind == 2 && shape.number < 12)
                   ? 1
                   : 0;
    // Experience and money use the base level, and the row holds one value of each, whichever
    // variant is fought.
    row.exp = shape.level * 12 + 5;
    row.money = shape.level * 8 + 10;
    // Race runs get class 0 for numbers 1 to 4, 1 for 5 to 8 and 2 for 9 to 11.
    row.monsterClass = shape.kind == 1 ? (shape.number <= 5 ? 3 : 4)
                                       : (shape.kind == 2 ? 2 : (shape.number - 1) / 4);
    row.skillScript = scripts[index].data();
    buildDrops(m, shape);

    auto& places = skills[index];
    // Unused skill places hold -1. The fill comes first because most monsters use fewer places
    // than a boss's eight.
    places.fill(-1);
    // A race run starts with two skills and gains one every three numbers, reaching five at number
    // 10.
    const std::int32_t used =
        shape.kind == 0 ? 2 + (shape.number - 1) / 3 : (shape.kind == 1 ? 8 : 3);
    for (std::int32_t c = 0; c < used; ++c)
        places[static_cast<std::size_t>(c)] = kMcSkills.at(m * 5 + c);
    for (std::int32_t i = 0; i < kMonsterExtraSkills; ++i) {
        extras[index][static_cast<std::size_t>(i)] = kMcSkills.at(m * 5 + 7 + i * 3);
    }

    // Taken before the loop advances nextVariant, so it points at the monster's first variant.
    row.variants = &variants[static_cast<std::size_t>(nextVariant)];
    const std::int32_t count = mcVariantCount(m);
    for (std::int32_t v = 0; v < count; ++v) {
        // Each further variant is ten levels higher, up to 99. Boss 10 starts at 87 and has five
        // variants, at 87, 97, 99, 99 and 99.
        const std::int32_t level = std::min(99, shape.level + 10 * v);
        variants[static_cast<std::size_t>(nextVariant++)] = variantOf(m, shape, level);
    }
    // A level of -1 ends the list. The row stores no variant count, so a reader has to stop at
    // this marker or run on into the next monster's variants.
    MonsterVariant end{};
    end.words[kMonsterLevel] = -1;
    variants[static_cast<std::size_t>(nextVariant++)] = end;
}

}  // namespace

const MonsterContentView& monsterContent() {
    // The whole table is built on the first call, and later calls return the same view. A static
    // local is initialised once even when threads race to it, and it is built in place, which
    // keeps its inner pointers valid until the program ends.
    static const McStore store;
    return store.view;
}

}  // namespace vantor
