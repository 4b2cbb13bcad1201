// The monster table: the content's fixed facts, the default row, variant and behaviour
// accessors, skills by difficulty, drops and item groups, random traits, names by knowledge and
// the field maps a monster appears on.
#include "data/party/monster_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_queries.h"
#include "data/items/item_services_test_support.h"
#include "data/items/item_use_effects.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/skill_data.h"
#include "data/tables/tag_tables.h"
#include "platform/win32/win32.h"

namespace {

using vantor::DropEntry;
using vantor::ItemGroup;
using vantor::ItemInstance;
using vantor::MonsterBehaviour;
using vantor::MonsterBehaviourEntry;
using vantor::MonsterRow;
using vantor::MonsterVariant;
using MDM = vantor::MonsterDataManager;
using vantor::testing_support::RecordingItemServices;
using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedItemServices;
using vantor::testing_support::ScopedPartyServices;

// The ids are picked to suit the fixture: SetUp gives items one material kind, so 10 and its
// neighbours 11 and 12 serve as plain materials, while 600 gets a different UseType and is the one
// item that depends on who is in the roster. Twelve traits make 0 to 11 the valid trait ids.
constexpr std::int32_t kMonsterTestMaterial = 10;
constexpr std::int32_t kMonsterTestWeapon = 600;
constexpr std::int32_t kMonsterTestTraits = 12;

// A drop entry with a fixed quality and no traits.
DropEntry monsterTestEntry(std::int32_t item, std::int32_t odds, std::int32_t quality = 40) {
    // Both ends of the quality range get the same number, so the quality roll cannot vary and
    // tests can compare exact results, such as 40 becoming 60 at level 10.
    return {item, odds, quality, quality, 0, 0, 0};
}

// Equal drawMin and drawMax make the number of draws exact. The entries must be overwritten
// because value-initialising leaves item 0 in them, while an empty entry is marked by item -1 with
// weight 0. countMin and countMax stay 0 unless a test sets them.
ItemGroup monsterTestGroup(std::int32_t draws) {
    ItemGroup group{};
    group.drawMin = draws;
    group.drawMax = draws;
    for (DropEntry& entry : group.entries) entry = monsterTestEntry(-1, 0);
    return group;
}

// The words are filled with -1 first because that is how a placement says "no condition". Leaving
// them at 0 would not do: the field map test sets word 16 to 0 and expects the placement to be
// left out.
vantor::EnemyPlacement monsterTestPlacement(std::int32_t map, std::int32_t group) {
    vantor::EnemyPlacement placement{};
    std::fill(std::begin(placement.words), std::end(placement.words), -1);
    placement.words[18] = map;
    placement.words[5] = group;
    return placement;
}

class MonsterDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying first drops any item table left from earlier, so each test starts from a
        // newly created one.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        auto& data = vantor::itemData();
        data.items.resize(vantor::ItemData::kItems);
        // Materials are kind 8's base; the weapon is equipment nobody may equip yet.
        for (vantor::ItemRecord& record : data.items) {
            record.base = vantor::traitFlagItemKind(8);
            record.UseType = 0;
        }
        // The equip flags stay unset, so the weapon is no candidate for any roster until a test
        // sets a flag such as PC03.
        data.items[kMonsterTestWeapon].UseType = 2;
        data.traits.resize(kMonsterTestTraits);
        for (std::int32_t t = 0; t < kMonsterTestTraits; ++t) {
            // Level 5 lies inside the 0 to 10 range that the trait tests ask for, and the mat flag
            // lets the trait fit the material items. A test that needs an exception changes a
            // single trait afterwards.
            data.traits[static_cast<std::size_t>(t)].potLv = 5;
            data.traits[static_cast<std::size_t>(t)].mat = true;
        }
        // -1 marks an empty roster slot, so tests begin with no members and add just the ones they
        // need.
        for (std::int32_t& slot : party.roster.roster) slot = -1;
    }
    void TearDown() override {
        // Overrides live outside the fixture object and would otherwise carry over into the next
        // test. Resetting the whole range means a test need not remember which monsters or groups
        // it replaced. A new test that overrides another range has to extend this.
        for (std::int32_t m = 0; m < vantor::kMonsters; ++m)
            vantor::setMonsterRowForTest(m, nullptr);
        for (std::int32_t g = 947; g <= 1038; ++g) vantor::setItemGroupForTest(g, nullptr);
        vantor::ItemData::destroy();
    }

    // A row of the content's monster 0 with its drop slots replaced.
    MonsterRow rowWithDrops(DropEntry a, DropEntry b, DropEntry c) {
        // The row is a copy of real content, so variants, names and the other fields stay valid
        // and just the three drops differ.
        MonsterRow row = MDM::monsterRow(0);
        row.drops[0] = a;
        row.drops[1] = b;
        row.drops[2] = c;
        return row;
    }

    // Declaration order matters here. Members are built top to bottom and destroyed in reverse, so
    // the scopes are set up after the recorders they refer to and are gone before them.
    RecordingPartyServices party;
    RecordingItemServices items;
    ScopedPartyServices partyScope{party};
    ScopedItemServices itemScope{items};
};

TEST_F(MonsterDataTest, ContentKeepsTheGivenFacts) {
    // The group names.
    struct NameCase {
        std::int32_t id;
        const char* name;
    };
    // The list includes both ends of the group range, 947 and 1038, and the ids just outside it.
    // An unknown id must answer with an empty string and not null, since EXPECT_STREQ treats the
    // two as different.
    const NameCase names[] = {
        {947, "Worthless Treasure - D"},
        {953, "Magnificent Treasure - D"},
        {954, "Worthless Treasure - C"},
        {970, "Normal Treasure - A"},
        {981, "Magnificent Treasure - S"},
        {982, "Common Ore - D"},
        {985, "Legendary Ore - D"},
        {992, "Rare Ore - B"},
        {994, "Common Plant - D"},
        {1005, "Legendary Plant - B"},
        {1006, "Common Material - D"},
        {1012, "Rare Material - C"},
        {1017, "Legendary Material - B"},
        {1018, "Dragon Treasure"},
        {1021, "Dragon Sacred Treasure"},
        {1023, "Spirit Valuable Treasure"},
        {1028, "Demon Secret Treasure"},
        {1030, "Holy Artifact"},
        {1031, "Dragon Material - C"},
        {1033, "Dragon Material - A"},
        {1036, "Spirit Material - A"},
        {1037, "Sun Beast Material"},
        {1038, "Star Bird Material"},
        {946, ""},
        {1039, ""},
        {-1, ""},
    };
    for (const NameCase& c : names) EXPECT_STREQ(MDM::itemGroupName(c.id), c.name) << c.id;
    std::set<std::string> distinct;
    // 1038 - 947 + 1 = 92, so a set of 92 names means no two groups share one.
    for (std::int32_t g = 947; g <= 1038; ++g) distinct.insert(MDM::itemGroupName(g));
    EXPECT_EQ(distinct.size(), 92u);

    // Rows: tags in the MONSTER list's order, 33 flags, 75 scripts, races, classes, variants.
    const vantor::TagEnumeration* tags = vantor::contentTags(vantor::TagList::Monster);
    // An ASSERT, because the loop below dereferences the pointer.
    ASSERT_NE(tags, nullptr);
    std::int32_t flagged = 0;
    std::int32_t scripted = 0;
    for (std::int32_t m = 0; m < vantor::kMonsters; ++m) {
        const char* tag = MDM::monsterTag(m);
        // The position of a tag in the list has to equal the monster's index, so inserting or
        // reordering on one side alone fails here.
        EXPECT_EQ(vantor::findTag(*tags, tag), m) << tag;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix check.
        EXPECT_EQ(std::string(tag).rfind("MONSTER_", 0), 0u) << tag;
        // A real monster without a script must answer with an empty string: building a std::string
        // from null is undefined. Null is kept for invalid indices, as the next test shows.
        const std::string script = MDM::monsterSkillScript(m);
        if (!script.empty()) {
            ++scripted;
            std::string expected = "skill/Skill_";
            expected += tag;
            EXPECT_EQ(script, expected + ".ebd");
        }
        flagged += MDM::monsterFlag(m);
        EXPECT_GE(MDM::monsterRace(m), 0);
        EXPECT_NE(MDM::monsterRaceName(MDM::monsterRace(m)), nullptr);
        EXPECT_TRUE(MDM::monsterClass(m) >= 0 && MDM::monsterClass(m) <= 4) << m;
        // There is no stored count to read here. Variants are counted by asking for 0, 1, 2 and so
        // on until one is refused.
        std::int32_t variants = 0;
        while (MDM::hasMonsterVariant(m, variants)) ++variants;
        EXPECT_TRUE(variants == 1 || variants == 2 || variants == 3 || variants == 5) << m;
        for (std::int32_t s = 0; s < 3; ++s) {
            // -1 is an empty slot. The upper bound is 1038 and not the last plain item because a
            // slot may also name an item group, whose ids run from 947.
            const std::int32_t item = MDM::monsterDropItem(m, s);
            EXPECT_TRUE(item >= -1 && item <= 1038) << m << " " << s;
        }
        for (std::int32_t c = 0; c < MDM::monsterSkillCount(m, 0); ++c) {
            EXPECT_TRUE(vantor::isSkillId(MDM::monsterSkillAt(m, 0, c)));
        }
    }
    EXPECT_EQ(flagged, 33);
    EXPECT_EQ(scripted, 75);
    EXPECT_EQ(MDM::monsterRaceName(13), nullptr);
    EXPECT_EQ(MDM::monsterRaceName(-1), nullptr);
}

TEST_F(MonsterDataTest, InvalidIndicesAnswerFromTheDefaults) {
    // 177 is the first index past the table, so it catches an off-by-one that the far value 100000
    // would also hide behind.
    for (const std::int32_t m : {177, -1, 100000}) {
        EXPECT_STREQ(MDM::monsterName(m), "MissingNumber");
        EXPECT_STREQ(MDM::monsterTag(m), "MissingNumber");
        EXPECT_EQ(MDM::monsterRace(m), -1);
        EXPECT_EQ(MDM::monsterFlag(m), -1);
        EXPECT_EQ(MDM::monsterClass(m), -1);
        // The two getters answer 0 although the default row holds 1, as the checks on monsterRow
        // just below show. They must therefore test the index themselves and not simply read the
        // default row.
        EXPECT_EQ(MDM::monsterExp(m), 0);
        EXPECT_EQ(MDM::monsterMoney(m), 0);
        EXPECT_EQ(MDM::monsterRow(m).exp, 1);
        EXPECT_EQ(MDM::monsterRow(m).money, 1);
        EXPECT_EQ(MDM::monsterSkillScript(m), nullptr);
        EXPECT_EQ(MDM::monsterDropSlot(m, 0), nullptr);
        EXPECT_EQ(MDM::monsterDropItem(m, 0), -1);
        EXPECT_EQ(MDM::monsterDropChance(m, 0), 0);
        EXPECT_FALSE(MDM::hasMonsterVariant(m, 0));
        // Variant numbers fall back to 1, unlike the identity fields above, which fall back to -1.
        EXPECT_EQ(MDM::monsterStat(m, 0), 1);
        EXPECT_EQ(MDM::monsterHp(m, 0), 1);
        EXPECT_EQ(MDM::monsterGrowthDamageMax(m, 0), 1);
        // With -1 as the count, a loop from 0 up to it does not run, so callers can iterate
        // without checking the index first.
        EXPECT_EQ(MDM::monsterSkillCount(m, 0), -1);
        EXPECT_EQ(MDM::monsterSkillAt(m, 0, 0), -1);
        EXPECT_EQ(MDM::monsterSkillScriptAt(m, 0, 0), nullptr);
        EXPECT_EQ(MDM::monsterBehaviourValue(m, 0, 0), -1);
        EXPECT_EQ(MDM::monsterBehaviourValues(m, 0), nullptr);
        EXPECT_EQ(MDM::monsterBehaviourEntry(m, 0, 0), nullptr);
        // The list accessor gives a usable object even for a bad index, with -1 in word0, where
        // the neighbouring accessors give null. Callers may therefore dereference it directly.
        EXPECT_EQ(MDM::monsterBehaviourList(m, 0)->word0, -1);
        EXPECT_EQ(MDM::monsterExtraData(m, 0), nullptr);
        EXPECT_STREQ(MDM::monsterNameShown(m), "");
        std::vector<ItemInstance> dropped, grouped;
        std::int32_t count = -7;
        EXPECT_FALSE(MDM::monsterMakeDrop(m, 0, dropped, grouped, count, 10));
    }
    // A variant, slot or place past the end of a real monster.
    EXPECT_FALSE(MDM::hasMonsterVariant(0, 1));
    EXPECT_EQ(MDM::monsterAtk(0, 1), 1);
    EXPECT_EQ(MDM::monsterDropSlot(0, 3), nullptr);
    // A variant has 14 skill places, 0 to 13, so 14 is the first one past the end.
    EXPECT_EQ(MDM::monsterSkillAt(0, 0, 14), -1);
    EXPECT_EQ(MDM::monsterSkillAt(0, 0, -1), -1);
    // The 5s are there so that the -1 checked below must have been written by the call and cannot
    // be a leftover.
    std::int32_t out[3] = {5, 5, 5};
    MDM::monsterSkillInfo(0, 0, 14, out);
    EXPECT_EQ(out[0], -1);

    // Each check is probed at 0, at its last valid value, at the limit and at -1. The item group
    // check takes a zero-based index and not an id: its last valid value is 91, which is 1038 -
    // 947.
    const struct {
        bool (*check)(std::int32_t);
        std::int32_t limit;
    } ranges[] = {{MDM::isDropSlot, 3},
                  {MDM::isMonsterIndex, 177},
                  {MDM::isPartySlot, 9},
                  {MDM::isMonsterSkillPlace, 14},
                  {MDM::isItemGroupIndex, 92}};
    for (const auto& r : ranges) {
        EXPECT_TRUE(r.check(0));
        EXPECT_TRUE(r.check(r.limit - 1));
        EXPECT_FALSE(r.check(r.limit));
        EXPECT_FALSE(r.check(-1));
    }
}

TEST_F(MonsterDataTest, VariantAndBehaviourAccessorsReadTheirWords) {
    static const std::int32_t kList6[] = {4, -1};
    // The second entry has a null list to show that an entry may go without one. The end is marked
    // twice, by the -1 in the third entry and by the count of 2 in kBehaviour.
    static const MonsterBehaviourEntry kEntries[] = {{7, 1, 2, 3, 4, 5, kList6, 8},
                                                     {9, 11, 12, 13, 14, 15, nullptr, 18},
                                                     {-1, 0, 0, 0, 0, 0, nullptr, 0}};
    static const MonsterBehaviour kBehaviour = {kEntries, 2, {20, 21, 22, 23, 24, 25, 26, 27, 28}};
    // Skill 400 appears twice and place 3 is empty before 402, so the lookups below have to cope
    // with a repeat and a gap.
    static const std::int32_t kSkills[14] = {400, 401, 400, -1, 402, -1, -1,
                                             -1,  -1,  -1,  -1, -1,  -1, -1};
    static const std::int32_t kExtras[3] = {-1, -1, -1};
    static const std::int32_t kExtraData[] = {77};
    MonsterVariant first{};
    // A different value in each word exposes an accessor that reads its neighbour: word 7 holds
    // 107, word 8 holds 108.
    for (std::int32_t w = 0; w < vantor::kMonsterVariantWords; ++w) first.words[w] = 100 + w;
    first.words[0] = 12;
    // Words 13 to 16 are the four that collectMonsterIds reads. The -1 between 5 and 6 checks that
    // an empty word is skipped and does not end the search.
    first.words[13] = 5;
    first.words[14] = -1;
    first.words[15] = 6;
    first.words[16] = -1;
    first.behaviour = &kBehaviour;
    first.skills = kSkills;
    first.extraSkills = kExtras;
    first.extraData = kExtraData;
    // The copy shares the behaviour and skill pointers with the first variant and differs in words
    // 0 and 1 alone, which is enough to prove that the variant index is used.
    MonsterVariant second = first;
    second.words[0] = 22;
    second.words[1] = 999;
    MonsterVariant end{};
    // A variant list is ended by -1 in word 0. Value-initialising leaves 0 there, so without this
    // line nothing would mark the end of the array.
    end.words[0] = -1;
    const MonsterVariant variants[] = {first, second, end};
    MonsterRow row = MDM::monsterRow(4);
    row.variants = variants;
    vantor::setMonsterRowForTest(4, &row);

    EXPECT_TRUE(MDM::hasMonsterVariant(4, 1));
    EXPECT_FALSE(MDM::hasMonsterVariant(4, 2));
    EXPECT_EQ(MDM::monsterStat(4, 1), 22);
    EXPECT_EQ(MDM::monsterHp(4, 1), 999);
    using Accessor = std::int32_t (*)(std::int32_t, std::int32_t);
    const std::pair<Accessor, std::int32_t> words[] = {
        {MDM::monsterStat, 0},
        {MDM::monsterHp, 1},
        {MDM::monsterAtk, 2},
        {MDM::monsterDef, 3},
        {MDM::monsterSpd, 4},
        {MDM::monsterDamageMin, 5},
        {MDM::monsterDamageMax, 6},
        {MDM::monsterBreak, 7},
        {MDM::monsterBreakRecovery, 8},
        {MDM::monsterBreakAutoHeal, 9},
        {MDM::monsterActionCount, 10},
        {MDM::monsterGaugeGain, 11},
        {MDM::monsterGaugeMax, 12},
        {MDM::monsterGrowthHp, 17},
        {MDM::monsterGrowthAtk, 18},
        {MDM::monsterGrowthDef, 19},
        {MDM::monsterGrowthSpd, 20},
        {MDM::monsterGrowthDamageMin, 21},
        {MDM::monsterGrowthDamageMax, 22},
    };
    // The comparison goes to the stored words and not to 100 + word, because word 0 was replaced
    // with 12 above.
    for (const auto& [accessor, word] : words) EXPECT_EQ(accessor(4, 0), first.words[word]) << word;

    // The vector starts with a 1 to show that ids are appended and the caller's contents are kept.
    std::vector<std::int32_t> ids{1};
    MDM::collectMonsterIds(4, 0, ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 5, 6}));
    EXPECT_EQ(MDM::monsterExtraData(4, 0), kExtraData);

    EXPECT_EQ(MDM::monsterBehaviourValue(4, 0, 0), 20);
    EXPECT_EQ(MDM::monsterBehaviourValue(4, 0, 8), 28);
    // The block holds nine values, in places 0 to 8, so place 9 answers -1.
    EXPECT_EQ(MDM::monsterBehaviourValue(4, 0, 9), -1);
    EXPECT_EQ(MDM::monsterBehaviourEntry(4, 0, 1), &kEntries[1]);
    EXPECT_EQ(MDM::monsterBehaviourEntry(4, 0, 2), nullptr);
    // Word 6 of an entry is the list pointer and not a number, so the numeric accessor answers -1
    // for it. The list is reached through monsterBehaviourEntryList instead.
    const std::pair<std::int32_t, std::int32_t> entryWords[] = {{0, 9},  {2, 12}, {3, 13}, {4, 14},
                                                                {5, 15}, {7, 18}, {6, -1}};
    for (const auto& [word, value] : entryWords) {
        EXPECT_EQ(MDM::monsterBehaviourEntryWord(4, 0, 1, word), value) << word;
    }
    EXPECT_EQ(MDM::monsterBehaviourEntryList(4, 0, 0), kList6);
    EXPECT_EQ(MDM::monsterBehaviourEntryList(4, 0, 1), nullptr);

    // The count of 3 stops short of 402 in place 4, which monsterSkillIndexOf still finds. A loop
    // over the count alone would miss a skill that sits behind a gap.
    EXPECT_EQ(MDM::monsterSkillCount(4, 0), 3);
    // 400 is in places 0 and 2, and the first of them is the answer.
    EXPECT_EQ(MDM::monsterSkillIndexOf(4, 0, 400), 0);
    EXPECT_EQ(MDM::monsterSkillIndexOf(4, 0, 402), 4);
    EXPECT_EQ(MDM::monsterSkillIndexOf(4, 0, 403), -1);
    EXPECT_STREQ(MDM::monsterSkillScriptAt(4, 0, 1), vantor::skillScript(401));
    std::int32_t out[3];
    std::int32_t expected[3];
    MDM::monsterSkillInfo(4, 0, 4, out);
    vantor::skillSummary(402, expected);
    EXPECT_TRUE(std::equal(out, out + 3, expected));
    std::vector<vantor::UseEffectRecord> effects;
    MDM::monsterSkillEffects(4, 0, 1, effects);
    EXPECT_EQ(effects.size(), 2u);
}

// Skills of the monster table that carry an action, by action kind.
std::map<std::int32_t, std::vector<std::int32_t>> monsterTestSkillsByAction() {
    // A skill is filed under the kind of its first effect alone, and only if that effect's
    // parameter is not 0. The test can then pick real skills by what they do, without fixed ids
    // that a content change would break.
    std::map<std::int32_t, std::vector<std::int32_t>> byAction;
    for (std::int32_t s = 362; s < 692; ++s) {
        const vantor::SkillRecord* record = vantor::skillRecord(s);
        if (record == nullptr) continue;
        const std::int32_t kind = record->effects[0].kind;
        if (kind >= 0 && vantor::skillEffectParam(s, kind, 0) != 0) byAction[kind].push_back(s);
    }
    return byAction;
}

TEST_F(MonsterDataTest, ExtraSkillsJoinByDifficulty) {
    const auto byAction = monsterTestSkillsByAction();
    // Four skills of the same kind are needed: one for a normal place and three for the extra
    // skills.
    auto chosen = std::find_if(byAction.begin(), byAction.end(),
                               [](const auto& entry) { return entry.second.size() >= 4; });
    ASSERT_NE(chosen, byAction.end());
    const std::int32_t kind = chosen->first;
    const std::vector<std::int32_t>& with = chosen->second;
    std::int32_t without = -1;
    for (std::int32_t s = 362; s < 692 && without == -1; ++s) {
        if (!vantor::skillHasAction(s, kind)) without = s;
    }
    ASSERT_NE(without, -1);

    // The skill without the action comes first, so finding the action at place 1 proves that the
    // search looks past place 0.
    const std::int32_t places[14] = {without, with[0], -1, -1, -1, -1, -1,
                                     -1,      -1,      -1, -1, -1, -1, -1};
    const std::int32_t extras[3] = {with[1], with[2], with[3]};
    const std::int32_t nothing[14] = {without, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    MonsterVariant variant = MDM::monsterVariant(2, 0);
    variant.skills = places;
    variant.extraSkills = extras;
    // This variant has the action nowhere but in its extra skills, so a positive answer for it has
    // to come from them.
    MonsterVariant onlyExtras = variant;
    onlyExtras.skills = nothing;
    MonsterVariant end{};
    end.words[0] = -1;
    const MonsterVariant variants[] = {variant, onlyExtras, end};
    MonsterRow row = MDM::monsterRow(2);
    row.variants = variants;
    vantor::setMonsterRowForTest(2, &row);

    EXPECT_EQ(MDM::monsterSkillWithAction(2, 0, kind), 1);
    EXPECT_EQ(MDM::monsterSkillWithAction(2, 1, kind), -1);
    // Values are rolled in their ranges: both sides draw from the same seed in the same order
    // (the places, then the extra skills in use).
    for (std::int32_t d = 0; d <= 4; ++d) {
        party.difficultySetting = d;
        // Difficulties 0 and 1 use no extra skill, 2 uses one, 3 uses two and 4 uses all three.
        const std::int32_t used = std::max(0, d - 1);
        EXPECT_EQ(MDM::extraSkillsInUse(), used);
        std::vector<std::int32_t> order{without, with[0]};
        order.insert(order.end(), extras, extras + used);
        for (const std::int32_t mode : {0, 1}) {
            // Reseeding before each side makes both consume the same random sequence. A change in
            // the order or number of rolls inside the data manager would shift the sequence and
            // fail here even if the skills added were right.
            win32::srand(42u + static_cast<unsigned>(d));
            std::int32_t expected = 0;
            for (const std::int32_t s : order) expected += vantor::skillEffectParam(s, kind, mode);
            win32::srand(42u + static_cast<unsigned>(d));
            EXPECT_EQ(MDM::monsterSumActionValue(2, 0, kind, mode), expected) << d << " " << mode;
        }
        EXPECT_EQ(MDM::monsterHasAction(2, 1, kind), used > 0) << d;

        win32::srand(7u);
        vantor::ActionValueMap expectedMaps;
        for (const std::int32_t s : order) vantor::addSkillEffectToMap(expectedMaps, s, kind);
        win32::srand(7u);
        vantor::ActionValueMap maps;
        MDM::monsterCollectActionMaps(maps, 2, kind, 0);
        EXPECT_EQ(maps, expectedMaps) << d;
        EXPECT_FALSE(maps.empty());
    }
    // Without a cap, a setting of 9 would give 9 - 1 = 8, but a variant has just three extra
    // skills to read.
    party.difficultySetting = 9;
    EXPECT_EQ(MDM::extraSkillsInUse(), 3);
}

TEST_F(MonsterDataTest, SlotsMakeItemsOrExpandGroups) {
    // Three draws with a count of 2 keep the two numbers apart: the draws decide how many
    // instances are made, while the count is handed back separately. With entry 4 as the sole
    // candidate, the outcome needs no seed.
    ItemGroup group = monsterTestGroup(3);
    group.countMin = 2;
    group.countMax = 2;
    group.entries[4] = monsterTestEntry(kMonsterTestMaterial, 25);
    vantor::setItemGroupForTest(980, &group);
    // The slots cover the three cases: a plain item, a group id that must be expanded, and an
    // empty slot. The odds of 60 and 30 play no part in the results expected below.
    const MonsterRow row = rowWithDrops(monsterTestEntry(kMonsterTestMaterial + 1, 60),
                                        {980, 30, 0, 0, 0, 0, 0}, monsterTestEntry(-1, 0));
    vantor::setMonsterRowForTest(6, &row);

    std::vector<ItemInstance> dropped, grouped;
    std::int32_t count = -1;
    EXPECT_TRUE(MDM::monsterMakeDrop(6, 1, dropped, grouped, count, 10));
    EXPECT_TRUE(dropped.empty());
    ASSERT_EQ(grouped.size(), 3u);
    EXPECT_EQ(count, 2);
    for (const ItemInstance& item : grouped) {
        EXPECT_EQ(item.itemId, kMonsterTestMaterial);
        // 40 * (10 + 20) * 5 / 100 = 60.
        EXPECT_FLOAT_EQ(item.quality, 60.0f);
    }

    EXPECT_TRUE(MDM::monsterMakeDrop(6, 0, dropped, grouped, count, 10));
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].itemId, kMonsterTestMaterial + 1);
    EXPECT_EQ(dropped[0].count, 1);
    // Plain items and group items go to separate vectors and are added to what is there, so the
    // three from the earlier call remain.
    EXPECT_EQ(grouped.size(), 3u);

    EXPECT_FALSE(MDM::monsterMakeDrop(6, 2, dropped, grouped, count, 10));
    EXPECT_FALSE(MDM::monsterMakeDrop(6, 3, dropped, grouped, count, 10));
    EXPECT_EQ(dropped.size(), 1u);

    // Quality: c * (level + 20) * 5 / 100 in integers, held in 0..999.
    struct QualityCase {
        std::int32_t quality, level;
        float expected;
    };
    // 300 at level 99 gives 300 * 119 * 5 / 100 = 1785, which is held to 999. 33 at level 1 gives
    // 3465 / 100, cut to 34, so the division has to come last. -40 at level 10 gives -60, which is
    // raised to 0.
    const QualityCase cases[] = {{40, 10, 60.0f}, {300, 99, 999.0f}, {7, 0, 7.0f},
                                 {33, 1, 34.0f},  {0, 50, 0.0f},     {-40, 10, 0.0f}};
    for (const QualityCase& c : cases) {
        const ItemInstance item =
            MDM::makeDropItem(monsterTestEntry(kMonsterTestMaterial, 1, c.quality), c.level);
        EXPECT_FLOAT_EQ(item.quality, c.expected) << c.quality << " at " << c.level;
    }
}

TEST_F(MonsterDataTest, GroupDrawsFollowTheRosterAndTheWeights) {
    ItemGroup weapons = monsterTestGroup(5);
    weapons.entries[0] = monsterTestEntry(kMonsterTestWeapon, 50);
    vantor::setItemGroupForTest(1020, &weapons);
    std::vector<ItemInstance> dropped;
    std::int32_t count = -1;

    // Nobody in the roster may equip it: nothing at all.
    party.roster.roster[0] = 1;
    party.roster.roster[1] = 4;
    // The flag belongs to member 3, while the roster holds 1 and 4, so the group's one real entry
    // drops out and no candidate is left.
    vantor::itemData().items[kMonsterTestWeapon].PC03 = true;
    MDM::expandItemGroupDrop(1020, dropped, count, 20);
    EXPECT_TRUE(dropped.empty());
    // The count began at -1, so the call does write it for a valid group even when nothing is
    // drawn.
    EXPECT_EQ(count, 0);

    // Member 3 joins: every draw gives the weapon.
    party.roster.roster[2] = 3;
    MDM::expandItemGroupDrop(1020, dropped, count, 20);
    EXPECT_EQ(dropped.size(), 5u);

    // A single candidate of weight 25 among empty entries is always drawn.
    ItemGroup single = monsterTestGroup(40);
    // Forty draws under three seeds would reveal a roll that can land on an empty entry and so
    // give fewer items.
    single.entries[6] = monsterTestEntry(kMonsterTestMaterial + 2, 25);
    vantor::setItemGroupForTest(947, &single);
    for (const unsigned seed : {1u, 99u, 31337u}) {
        win32::srand(seed);
        dropped.clear();
        MDM::expandItemGroupDrop(947, dropped, count, 5);
        ASSERT_EQ(dropped.size(), 40u);
        EXPECT_TRUE(std::all_of(dropped.begin(), dropped.end(), [](const ItemInstance& item) {
            return item.itemId == kMonsterTestMaterial + 2;
        }));
    }

    // Each candidate is drawn in proportion to its weight: two of weight 1 both come up.
    ItemGroup pair = monsterTestGroup(200);
    pair.entries[0] = monsterTestEntry(kMonsterTestMaterial, 1);
    pair.entries[1] = monsterTestEntry(kMonsterTestMaterial + 1, 1);
    vantor::setItemGroupForTest(948, &pair);
    win32::srand(7);
    dropped.clear();
    MDM::expandItemGroupDrop(948, dropped, count, 5);
    ASSERT_EQ(dropped.size(), 200u);
    const auto second = std::count_if(dropped.begin(), dropped.end(), [](const ItemInstance& item) {
        return item.itemId == kMonsterTestMaterial + 1;
    });
    // With equal weights about 100 of 200 draws are expected, with a standard deviation near 7.
    // The limits of 60 and 140 are more than five deviations away, so they allow for a different
    // random sequence but not for a skewed choice.
    EXPECT_GT(second, 60);
    EXPECT_LT(second, 140);

    // Ids outside the groups draw nothing and leave the count alone.
    count = 17;
    dropped.clear();
    MDM::expandItemGroupDrop(946, dropped, count, 5);
    MDM::expandItemGroupDrop(1039, dropped, count, 5);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(count, 17);

    std::vector<std::int32_t> ids;
    MDM::groupItemIds(947, ids);
    // Empty entries are reported as -1 and not skipped, so an id's position in the list matches
    // its entry: entry 6 is the seventh value.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{-1, -1, -1, -1, -1, -1, kMonsterTestMaterial + 2, -1,
                                              -1, -1}));
    MDM::groupItemIds(1039, ids);
    // The id past the last group adds nothing, so the ten from the call before are still all
    // there.
    EXPECT_EQ(ids.size(), 10u);
}

TEST_F(MonsterDataTest, RandomTraitsFillFreeSlotsWithNewTraits) {
    for (const unsigned seed : {2u, 5u, 77u, 1234u}) {
        win32::srand(seed);
        ItemInstance full(kMonsterTestMaterial);
        full.traits[0] = 1;
        full.traits[1] = 2;
        full.traits[2] = 3;
        // The arguments after the item are the lowest and highest trait level, the number of
        // traits to add and whether they must fit the item. With no free slot, asking for three
        // changes nothing.
        MDM::rollRandomTraits(full, 0, 10, 3, true);
        EXPECT_EQ(full.traits[0], 1);
        EXPECT_EQ(full.traits[1], 2);
        EXPECT_EQ(full.traits[2], 3);

        ItemInstance one(kMonsterTestMaterial);
        one.traits[0] = 4;
        one.traits[1] = -1;
        one.traits[2] = -1;
        MDM::rollRandomTraits(one, 0, 10, 3, true);
        EXPECT_EQ(one.traits[0], 4);
        // Three different values in the set mean that the two new traits differ from each other
        // and from the 4 already held.
        const std::set<std::int16_t> distinct(std::begin(one.traits), std::end(one.traits));
        EXPECT_EQ(distinct.size(), 3u) << seed;
        EXPECT_TRUE(std::all_of(std::begin(one.traits), std::end(one.traits),
                                [](std::int16_t t) { return t >= 0 && t < kMonsterTestTraits; }));

        // A trait behind a gap is not drawn again.
        ItemInstance gap(kMonsterTestMaterial);
        gap.traits[0] = 5;
        gap.traits[1] = -1;
        // Traits already held have to be gathered from all three slots before drawing. A scan that
        // stopped at the empty slot 1 would miss the 7 and could draw it again.
        gap.traits[2] = 7;
        MDM::rollRandomTraits(gap, 0, 10, 3, true);
        EXPECT_NE(gap.traits[1], 5);
        EXPECT_NE(gap.traits[1], 7);
        EXPECT_GE(gap.traits[1], 0);
    }

    // Count limits the traits added; candidates limit them too.
    ItemInstance item(kMonsterTestMaterial);
    std::fill(std::begin(item.traits), std::end(item.traits), std::int16_t{-1});
    MDM::rollRandomTraits(item, 0, 10, 1, true);
    EXPECT_GE(item.traits[0], 0);
    EXPECT_EQ(item.traits[1], -1);
    // Raising trait 3 to level 40 leaves it as the sole candidate for the range 40 to 45, since
    // the others are at 5. Three are asked for, one is added, and the remaining slots stay -1.
    vantor::itemData().traits[3].potLv = 40;
    std::fill(std::begin(item.traits), std::end(item.traits), std::int16_t{-1});
    MDM::rollRandomTraits(item, 40, 45, 3, true);
    EXPECT_EQ(item.traits[0], 3);
    EXPECT_EQ(item.traits[1], -1);
    // Fitting: a trait for another kind of item is not drawn.
    vantor::itemData().traits[3].mat = false;
    std::fill(std::begin(item.traits), std::end(item.traits), std::int16_t{-1});
    MDM::rollRandomTraits(item, 40, 45, 3, true);
    EXPECT_EQ(item.traits[0], -1);
    // The same call without the fitting rule draws trait 3, which shows that the mat flag alone
    // kept it out before.
    MDM::rollRandomTraits(item, 40, 45, 3, false);
    EXPECT_EQ(item.traits[0], 3);
    // Drawn traits become known.
    EXPECT_GE(items.traitKnowledge(3), 10);
}

TEST_F(MonsterDataTest, DropperListAndShownNamesFollowKnowledge) {
    ItemGroup group = monsterTestGroup(1);
    // Entry 9 is the last of the ten, so the search for droppers has to go through the whole
    // group.
    group.entries[9] = monsterTestEntry(kMonsterTestMaterial, 5);
    vantor::setItemGroupForTest(960, &group);
    const DropEntry none = monsterTestEntry(-1, 0);
    const DropEntry direct = monsterTestEntry(kMonsterTestMaterial, 50);
    const MonsterRow bySlot = rowWithDrops(none, direct, none);
    const MonsterRow byGroup = rowWithDrops({960, 20, 0, 0, 0, 0, 0}, none, none);
    // The item can be reached in three ways here, yet the monster must be listed once.
    const MonsterRow twice = rowWithDrops(direct, direct, {960, 20, 0, 0, 0, 0, 0});
    const MonsterRow other = rowWithDrops(none, none, none);
    // Clearing the drops of the whole table first keeps the content's own rows out of the expected
    // list.
    for (std::int32_t m = 0; m < vantor::kMonsters; ++m) vantor::setMonsterRowForTest(m, &other);
    vantor::setMonsterRowForTest(3, &bySlot);
    vantor::setMonsterRowForTest(5, &byGroup);
    vantor::setMonsterRowForTest(7, &bySlot);
    vantor::setMonsterRowForTest(9, &twice);
    // Monster 7 drops the item but gets no level, and monster 11 has a level but drops nothing.
    // Both must be missing from the list, which therefore needs a known monster and a matching
    // drop.
    for (const std::int32_t m : {3, 5, 9, 11}) party.monsterLevels[m] = 1;

    std::vector<std::int32_t> list{-5};
    MDM::monstersDroppingItem(kMonsterTestMaterial, list);
    EXPECT_EQ(list, (std::vector<std::int32_t>{-5, 3, 5, 9}));
    list.clear();
    // Empty slots also hold -1, so a plain comparison would match nearly the whole table. Asking
    // for -1 must list nobody.
    MDM::monstersDroppingItem(-1, list);
    MDM::monstersDroppingItem(kMonsterTestMaterial + 1, list);
    EXPECT_TRUE(list.empty());

    // The name is revealed at level 10: 9 still hides it and 10 shows it. Being listed as a
    // dropper takes less, since level 1 was enough above.
    party.monsterLevels[3] = 9;
    party.monsterLevels[5] = 10;
    EXPECT_STREQ(MDM::monsterNameShown(3), "？？？？");
    EXPECT_STREQ(MDM::monsterNameShown(5), MDM::monsterName(5));
    EXPECT_STREQ(MDM::monsterNameShown(8), "？？？？");
}

TEST_F(MonsterDataTest, FieldMapsComeFromMatchingPlacements) {
    constexpr std::int32_t kMonster = 2;
    // Groups 10 and 11 both contain the monster and group 12 holds a different one, so placements
    // are matched through the group and not by a monster id.
    party.enemyGroups = {{10, kMonster}, {11, kMonster}, {12, kMonster + 1}};
    party.placements.push_back(monsterTestPlacement(4, 10));  // counts
    party.placements.push_back(monsterTestPlacement(7, -1));  // counts once its event has run
    // Word 8 names a second group that goes with the event in word 12. Word 5 is -1 here, so the
    // event group is the sole link to the monster. These edits go through back(), so they must
    // directly follow their own push_back.
    party.placements.back().words[8] = 11;
    party.placements.back().words[12] = 50;
    party.placements.push_back(monsterTestPlacement(9, 10));  // a further condition
    party.placements.back().words[15] = 3;
    party.placements.push_back(monsterTestPlacement(-1, 10));   // no map
    party.placements.push_back(monsterTestPlacement(12, 12));   // another monster
    party.placements.push_back(monsterTestPlacement(4, 11));    // map 4 again
    party.placements.push_back(monsterTestPlacement(335, 10));  // the last map
    party.placements.push_back(monsterTestPlacement(20, 10));   // the other condition
    // 0 counts as a condition because just -1 means none, so map 20 is left out.
    party.placements.back().words[16] = 0;

    struct Case {
        bool eventsOnly;
        bool eventRun;
        std::vector<std::int32_t> maps;
    };
    // Map 7 depends on event 50. With eventsOnly off it is listed whether or not the event has
    // run; with it on, it appears only after the event. Map 4 is reached by two placements but
    // listed once.
    const Case cases[] = {
        {false, false, {4, 7, 335}}, {true, false, {4, 335}}, {true, true, {4, 7, 335}}};
    for (const Case& c : cases) {
        party.events.clear();
        if (c.eventRun) party.events.insert(50);
        std::vector<std::int32_t> list;
        MDM::collectMonsterFieldMaps(kMonster, list, c.eventsOnly);
        EXPECT_EQ(list, c.maps) << c.eventsOnly << c.eventRun;

        std::bitset<vantor::kFieldMaps> bits;
        // Bit 100 is set beforehand and belongs to no placement. It has to survive, which shows
        // that marking adds to the caller's bits and does not clear them, and it is left out of
        // the comparison below.
        bits.set(100);
        MDM::markMonsterFieldMaps(kMonster, bits, c.eventsOnly);
        std::vector<std::int32_t> marked;
        for (std::int32_t map = 0; map < vantor::kFieldMaps; ++map) {
            if (bits.test(static_cast<std::size_t>(map)) && map != 100) marked.push_back(map);
        }
        EXPECT_EQ(marked, c.maps) << c.eventsOnly << c.eventRun;
        EXPECT_TRUE(bits.test(100));
    }
    std::vector<std::int32_t> list;
    // 177 is not a valid monster, and monster 7 is valid but belongs to no enemy group. Both leave
    // the list empty.
    MDM::collectMonsterFieldMaps(177, list, false);
    MDM::collectMonsterFieldMaps(kMonster + 5, list, false);
    EXPECT_TRUE(list.empty());
}

}  // namespace
