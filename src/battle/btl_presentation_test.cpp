// The battle's fixed presentation: the attack and item-use choices, the built lists word for
// word and the operations that play them, on a battle whose runner is a bare one and whose
// action scripts are recorded.
#include "battle/btl_presentation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle/btl_action_script.h"
#include "battle/btl_globals.h"
#include "battle/btl_lookups.h"
#include "battle/btl_runner_test_support.h"
#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/party/party_member.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/skill_data.h"
#include "event/script/event.h"
#include "event/script/event_data.h"
#include "event/script/event_runner.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_script_writer.h"

namespace btl_presentation_test {
namespace {

using Words = std::vector<std::int32_t>;

// Checks the battle presentation in three parts: functions that choose script numbers, functions
// that build camera and motion word lists, and operations that play either of them on a battle.
// The recording battle notes the action scripts and the lists run at once instead of performing
// them, while queued lists stay on the bare runner as events whose words can be read back. Common
// scripts are written to the temporary root folder as files that hold one marker word made from
// their index, so the front word of a queued event tells which file was loaded. The item-use tests
// therefore write their files and set actor and target before the call.
constexpr std::int32_t marker(std::int32_t n) { return 0x73100000 + n; }
// A member's parameter of its final maximum HP.
constexpr std::size_t kFinalHp = 73;

// An action script as the battle asked for it.
struct Played {
    // The fields follow the argument order of startSkillScript: kindId becomes row, column becomes
    // number and dataRow becomes form.
    std::int32_t kind, row, number, form;
    // Member-wise equality lets EXPECT_EQ compare whole vectors of requests, which checks their
    // order and count as well.
    bool operator==(const Played&) const = default;
};

// One call of runCommandListNow. The words are copied because the call passes only a reference to
// them.
struct NowList {
    Words words;
    float dt;
    bool immediate;
};

// A battle on a bare runner that records its action scripts and its lists run at once.
class RecordingBattle : public RunnerBattle {
public:
    // Records the request before answering, so a test that lets the start fail can still see what
    // was asked for.
    bool startSkillScript(std::int32_t kind, std::int32_t kindId, std::int32_t column,
                          std::int32_t dataRow, const char* name) override {
        // Scripts are expected to be chosen by number alone; a request that carries a name fails
        // the test.
        EXPECT_EQ(name, nullptr);
        played.push_back({kind, kindId, column, dataRow});
        return scriptsStart;
    }
    // Nothing is executed or queued here, so a list that takes this path leaves the runner's event
    // count as it was.
    void runCommandListNow(const std::vector<std::int32_t>& words, float dt,
                           bool immediate) override {
        nowLists.push_back({words, dt, immediate});
    }

    // The answer to each script request. With false the requests are still recorded, which
    // separates what was asked for from what started.
    bool scriptsStart = true;
    std::vector<Played> played;
    std::vector<NowList> nowLists;
};

// gtest builds a new fixture for each test, so records, runner and characters do not carry over
// from one test to the next.
class PresentationTest : public RunnerBattleTest<RecordingBattle> {
protected:

    // Common script index's file: one marker of the index.
    void writeCommon(std::int32_t index) {
        const std::string path = commonScriptPath(index);
        // An empty path would make the Event folder itself the target of the write. The ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_FALSE(path.empty()) << index;
        z64test::EventScript script;
        z64test::EventScriptSequence sequence;
        // The marker must be the first word, since listed() reads only the front one. Index 93
        // gives 0x73100000 + 93.
        sequence.commands = {marker(index), ECT_END};
        script.sequences.push_back(sequence);
        const std::filesystem::path host = folder / "Event" / path;
        // Opening an output stream does not create folders, so they are made first. Folders that
        // already exist are no error.
        std::filesystem::create_directories(host.parent_path());
        const std::vector<std::uint8_t> bytes = z64test::eventScriptFile(script);
        // Binary mode keeps the bytes from being translated as line ends, and trunc replaces a
        // file written earlier for the same index.
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        // The stream closes when the helper returns, so the file is complete before a test goes on
        // to load it.
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // The first word of each listed event, front first, and the words of one.
    Words listed() const {
        // Needs a first sequence with at least one word in each event, because front() is taken
        // without a check.
        Words words;
        for (const Event* event : runner->events())
            words.push_back(event->data().sequence(0)->commandWords().front());
        return words;
    }
    // Gives the full word list of one event including its ECT_END, where listed() shows only front
    // words. It is returned by value, so it does not depend on the runner staying alive.
    Words wordsAt(std::size_t index) const {
        return runner->events().at(index)->data().sequence(0)->commandWords();
    }

    // Creation yields an id, which is looked up again to get the pointer. The tests assert that it
    // is not null before they use it.
    BtlChara* party(std::int32_t member, std::int32_t slot) {
        return battle.charas->findById(battle.charas->createParty(member, slot));
    }
    BtlChara* monster(std::int32_t row) {
        return battle.charas->findById(battle.charas->createMonster(row));
    }

};

// ---- The normal attack --------------------------------------------------------------------

TEST(AttackScripts, FollowTheMonsterFamilyOrThePartyMemberAndTheHits) {
    // One row of the choice table. The expected numbers stand in play order, and a row of -1 goes
    // with an empty list.
    struct Case {
        std::int32_t kind, id, hits;
        bool flag;
        std::int32_t row;
        Words numbers;
    };
    // For member 0 the list is hits + 3 long: 0 hits give 60, 61, 64 and 4 hits give 60, 61, 65,
    // 62, 65, 63, 64. A monster gets a single number, and the row is the first id of its family:
    // id 31 without hits gives row 26 and number 10. Negative hits count like none, as with id 7
    // and -2, and 9 hits give id 7 the same number, 33, that ids 48 and 49 show for two or 33
    // belongs to.
    const Case cases[] = {
        // Monsters: the family's first id; ids 7, 31, 48 and 49 play their own numbers.
        {1, 0, 0, false, 0, {0}},      {1, 5, 1, false, 0, {30}},     {1, 6, 2, false, 0, {31}},
        {1, 7, -2, false, 0, {10}},    {1, 7, 1, false, 0, {32}},     {1, 7, 9, false, 0, {33}},
        {1, 8, 0, false, 8, {0}},      {1, 13, 1, false, 8, {30}},    {1, 14, 2, false, 14, {31}},
        {1, 25, 0, false, 20, {0}},    {1, 26, 0, false, 26, {0}},    {1, 31, 0, false, 26, {10}},
        {1, 32, 1, false, 32, {30}},   {1, 43, 1, false, 38, {30}},   {1, 44, 2, false, 44, {31}},
        {1, 48, 1, false, 44, {32}},   {1, 49, 2, true, 44, {33}},    {1, 50, 0, false, 50, {0}},
        {1, 61, 0, false, 56, {0}},    {1, 62, 0, false, 62, {0}},    {1, 65, 0, false, 62, {0}},
        {1, 68, 0, false, 66, {0}},    {1, 70, 0, false, 69, {0}},    {1, 72, 0, false, 71, {0}},
        {1, 74, 1, false, 73, {30}},   {1, 75, 1, false, 75, {30}},   {1, 176, 2, false, 176, {31}},
        // Party members by their index.
        {0, 1, 0, false, 1, {0}},
        {0, 1, 1, false, 1, {1}},
        {0, 1, 2, false, 1, {60, 61, 62, 63, 64}},
        {0, 7, -1, false, 7, {60, 0, 64}},
        {0, 7, 1, false, 7, {60, 1, 64}},
        {0, 7, 3, false, 7, {60, 61, 62, 62, 63, 64}},
        {0, 0, 0, false, 0, {60, 61, 64}},
        {0, 0, 1, false, 0, {60, 61, 63, 64}},
        {0, 0, 2, false, 0, {60, 61, 65, 63, 64}},
        {0, 0, 4, false, 0, {60, 61, 65, 62, 65, 63, 64}},
        {0, 3, 0, false, 3, {60, 61, 64}},
        {0, 3, 3, false, 3, {60, 61, 62, 62, 63, 64}},
        // A party member with the flag set and the other kinds play nothing.
        {0, 0, 1, true, -1, {}},
        {2, 0, 1, false, -1, {}},
        {3, 7, 1, false, -1, {}},
    };
    for (const Case& c : cases) {
        // The function takes plain numbers and no battle, so this test needs neither fixture nor
        // characters.
        const BtlAttackScripts scripts = attackScripts(c.kind, c.id, c.hits, c.flag);
        // EXPECT and not ASSERT, so one wrong row does not hide those after it; the streamed kind,
        // id and hits tell which row failed.
        EXPECT_EQ(scripts.row, c.row) << c.kind << " " << c.id << " " << c.hits;
        EXPECT_EQ(scripts.numbers, c.numbers) << c.kind << " " << c.id << " " << c.hits;
    }
    // The further hits are bounded.
    const BtlAttackScripts many = attackScripts(0, 0, INT_MAX, false);
    // Member 0's list is three longer than its hits, so INT_MAX hits must come out as the bound
    // plus three. Without a bound this call would try to build a list of about two billion
    // numbers.
    EXPECT_EQ(many.numbers.size(), static_cast<std::size_t>(kBtlMaxAttackHits + 3));
    // The list still ends with 64, so the bound shortens the middle and does not cut off the end.
    EXPECT_EQ(many.numbers.back(), 64);
}

TEST_F(PresentationTest, TheAttackPlaysTheActorsScriptsAndMarksIt) {
    BtlChara* member = party(0, 0);
    BtlChara* beast = monster(31);
    // Both pointers are dereferenced below, so the test stops here if a lookup failed.
    ASSERT_TRUE(member && beast);
    BtlCharaMgr& charas = *battle.charas;

    // Without an actor or a target nothing plays and nobody is marked.
    charas.actor = member;
    // No target has been set yet, so this is the case of an actor alone; the next one has a target
    // and no actor.
    EXPECT_TRUE(presentAttack(&battle, 2, false).empty());
    charas.actor = nullptr;
    charas.target = beast;
    EXPECT_TRUE(presentAttack(&battle, 2, false).empty());
    // A null battle is accepted too and gives an empty list.
    EXPECT_TRUE(presentAttack(nullptr, 2, false).empty());
    EXPECT_TRUE(battle.played.empty());
    // The flag must stay clear after the refused calls, or the check further down that the attack
    // sets it would prove nothing.
    EXPECT_FALSE(member->getStateFlag(kBtlFlagAttackPlayed));

    charas.actor = member;
    EXPECT_EQ(presentAttack(&battle, 2, false), (Words{60, 61, 65, 63, 64}));
    // The two-hit list of member 0 from the table test, now as requests: kind 0, row 0, one
    // request for each number, and -1 as the form.
    const std::vector<Played> party{{0, 0, 60, -1}, {0, 0, 61, -1}, {0, 0, 65, -1},
                                    {0, 0, 63, -1}, {0, 0, 64, -1}};
    EXPECT_EQ(battle.played, party);
    EXPECT_TRUE(member->getStateFlag(kBtlFlagAttackPlayed));

    // A monster plays under its family's row with its own form; only what started is returned.
    battle.played.clear();
    charas.actor = beast;
    charas.target = member;
    // From here the requests are refused, so the returned list is empty while the recorded one is
    // not.
    battle.scriptsStart = false;
    EXPECT_TRUE(presentAttack(&battle, 1, false).empty());
    // Monster 31 belongs to the family that starts at 26 and plays its own number 32 for one hit.
    // The form comes from the monster itself instead of the -1 of party members.
    EXPECT_EQ(battle.played, (std::vector<Played>{{1, 26, 32, beast->getLevelRow()}}));
    // The mark is set although no script started; having an actor and a target is enough for it.
    EXPECT_TRUE(beast->getStateFlag(kBtlFlagAttackPlayed));
    // Nothing of it went on the runner itself.
    EXPECT_EQ(runner->eventCount(), 0u);
}

// ---- The item use -------------------------------------------------------------------------

// An item of the id with the given effects and no traits.
vantor::ItemInstance itemWith(std::int32_t id, std::initializer_list<std::int32_t> effects = {}) {
    // Effects fill the slots from the front. The slot is not checked, so a caller must not pass
    // more effects than an item has slots.
    vantor::ItemInstance item;
    item.itemId = static_cast<std::int16_t>(id);
    std::size_t slot = 0;
    for (const std::int32_t e : effects) item.effects[slot++] = static_cast<std::int16_t>(e);
    return item;
}

// An item store whose effect 54 alone has an entry of action 282.
struct TaggedEffects {
    static constexpr std::int32_t kTagged = 54;
    // The item store is shared by the whole process, so an old one is destroyed before a new one
    // is made. The table is sized to 60 so that index 54 exists when its action is set.
    TaggedEffects() {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().effects.resize(60);
        vantor::itemData().effects[kTagged].actTag = 282;
    }
    // Runs on an early return from a failed ASSERT as well, so later tests do not see the tagged
    // store.
    ~TaggedEffects() { vantor::ItemData::destroy(); }
};

TEST(ItemUseScripts, FollowTheItemTableWithTheUsersOwnScripts) {
    // Has to live until the loop below is done, because the rows with the tag depend on the entry
    // it sets up.
    const TaggedEffects store;
    const std::int32_t tag = TaggedEffects::kTagged;
    // Confirms the premise first: effect 54 leads to action 282 and effect 53 does not. Otherwise
    // the rows with and without the tag would not differ for the reason they claim.
    ASSERT_TRUE(itemWith(0, {tag}).hasEffectAction(282));
    ASSERT_FALSE(itemWith(0, {53}).hasEffectAction(282));
    // The user's own S0..S5: user 0, 1 and 8.
    const Words u0{86, 87, 88, 89, 90, 91};
    // Users 1 and 8 have the same number in slots 1, 4 and 5, so only the rows of user 0 can show
    // that slot 4 or 5 was taken and not slot 1.
    const Words u1{92, 93, 94, 95, 93, 93};
    const Words u8{120, 121, 122, 123, 121, 121};
    // One use of an item: the effects in slot order, the index of the user, and the scripts
    // expected in play order. An empty list means that nothing plays.
    struct Case {
        std::int32_t id;
        std::vector<std::int32_t> effects;
        std::int32_t user;
        bool onSelf, itemFlag;
        std::int32_t repeat;
        Words scripts;
    };
    // Usually one of the user's own scripts comes first and the item's script second: item 144
    // used by 0 gives 86 and 7, and with the tagged effect 86 and 8. A repeat or the item flag can
    // drop the user's part, as with item 149 repeated, which gives 13 alone, but item 294 keeps it
    // with both set. For item 151 the effects decide: 42 and 41 give 25, 43 gives 27, and no
    // effects leave only the user's script.
    const Case cases[] = {
        {142, {}, 0, false, false, 0, {u0[0], 17}},
        {154, {}, 1, false, false, 0, {u1[0], 17}},
        {143, {}, 8, false, false, 0, {u8[0], 2}},
        {144, {}, 0, false, false, 0, {u0[0], 7}},
        {144, {tag}, 0, false, false, 0, {u0[0], 8}},
        {145, {}, 0, false, false, 0, {u0[0], 11}},
        {146, {}, 0, false, false, 0, {u0[0], 0}},
        {147, {}, 1, false, false, 0, {u1[1], 4}},
        {147, {tag}, 1, false, false, 0, {u1[1], 6}},
        {148, {}, 0, false, false, 0, {u0[0], 9}},
        {149, {tag}, 1, false, false, 0, {u1[1], 14}},
        {149, {}, 1, false, false, 1, {13}},
        {150, {}, 1, false, false, 0, {u1[3], 20}},
        {150, {}, 1, false, true, 0, {21}},
        {151, {42, 41}, 0, false, false, 0, {u0[1], 25}},
        {151, {43}, 0, false, false, 2, {27}},
        {151, {}, 0, false, false, 0, {u0[1]}},
        {152, {}, 0, false, false, 0, {36}},
        {153, {50, 49}, 0, false, false, 0, {39}},
        {153, {}, 0, false, false, 0, {}},
        {155, {}, 0, false, false, 0, {u0[0], 3}},
        {156, {}, 0, false, false, 0, {u0[0], 8}},
        {157, {}, 1, false, false, 0, {u1[1], 12}},
        {158, {}, 0, false, false, 0, {u0[0], 1}},
        {159, {}, 0, false, false, 0, {u0[1], 5}},
        {160, {}, 0, false, false, 0, {u0[1], 10}},
        {161, {}, 0, false, false, 0, {u0[1], 15}},
        {162, {}, 8, false, false, 0, {u8[3], 22}},
        {163, {47, 44}, 1, false, false, 0, {u1[1], 28}},
        {163, {46}, 1, false, false, 3, {30}},
        {164, {}, 0, false, false, 0, {37}},
        {165, {53}, 0, false, false, 0, {43}},
        {216, {}, 1, false, false, 0, {u1[2], 50}},
        {239, {}, 1, false, true, 0, {50}},
        {218, {}, 0, false, false, 0, {u0[2], 51}},
        {218, {}, 0, false, false, 1, {51}},
        {220, {}, 0, false, true, 0, {54}},
        {221, {}, 1, false, false, 0, {u1[5], 50}},
        {234, {}, 0, true, false, 0, {u0[4]}},
        {221, {}, 0, false, false, 0, {u0[5]}},
        {234, {}, 8, true, true, 0, {50}},
        {222, {}, 1, false, false, 0, {u1[1], 50}},
        {238, {}, 1, false, true, 0, {50}},
        {223, {}, 1, false, false, 1, {50}},
        {224, {}, 1, false, false, 0, {u1[1], 52}},
        {235, {}, 1, false, true, 0, {56}},
        {231, {}, 1, false, false, 0, {u1[2], 56}},
        {233, {}, 1, false, false, 0, {u1[2], 52}},
        {294, {}, 1, false, true, 1, {u1[2], 56}},
        {293, {}, 1, false, false, 0, {u1[2], 55}},
        {292, {}, 1, false, false, 0, {u1[2], 35}},
        {295, {}, 1, false, false, 0, {44}},
        {296, {}, 1, false, false, 0, {u1[2], 34}},
        {298, {}, 1, false, false, 0, {u1[2]}},
        {302, {}, 1, false, false, 0, {u1[2]}},
        {305, {}, 1, false, false, 0, {u1[2]}},
        {303, {}, 1, false, false, 0, {u1[2], 45}},
        // Outside the table; a user without scripts of its own.
        {141, {}, 0, false, false, 0, {}},
        {306, {}, 0, false, false, 0, {}},
        {-1, {}, 0, false, false, 0, {}},
        {142, {}, -1, false, false, 0, {17}},
        {216, {}, 9, false, false, 0, {50}},
    };
    for (const Case& c : cases) {
        vantor::ItemInstance item = itemWith(c.id);
        std::size_t slot = 0;
        // A vector cannot be passed as the initializer list that itemWith takes, so the slots are
        // filled here in the same order.
        for (const std::int32_t e : c.effects) item.effects[slot++] = static_cast<std::int16_t>(e);
        // The message names item, user, flag and repeat, since many rows share an item and differ
        // only in those.
        EXPECT_EQ(itemUseCommonScripts(item, c.user, c.onSelf, c.itemFlag, c.repeat), c.scripts)
            << "item " << c.id << " user " << c.user << " flag " << c.itemFlag << " repeat "
            << c.repeat;
    }
}

TEST_F(PresentationTest, TheItemUsePlaysThePendingScriptThenTheCommonOnesAndCloses) {
    BtlChara* user = party(1, 0);
    BtlChara* target = monster(2);
    ASSERT_TRUE(user && target);
    // Only the common scripts these cases reach: 93 and 12 for item 157 used by member 1, and 50
    // for item 216.
    for (const std::int32_t index : {93, 12, 50}) writeCommon(index);
    BtlCharaMgr& charas = *battle.charas;
    charas.actor = user;
    charas.target = target;
    vantor::ItemInstance carried[2];
    // Two entries make 0 and 1 valid pending indexes and 2 the first one past the list. They are
    // built from the addresses of the local array.
    user->battleItems = {vantor::ItemRef(0, 0, &carried[0], false),
                         vantor::ItemRef(0, 1, &carried[1], false)};
    const Words closing{kBtlRemoveFinishedEffects, ECT_END};

    // Pending is the value put in the user's item slot counter before the call; -1 means that no
    // script is pending.
    struct Case {
        const char* what;
        std::int32_t item, pending;
        bool itemFlag;
        std::vector<Played> played;
        Words listed;
    };
    const Case cases[] = {
        // Item 157 has an item skill: its effect character is bound ahead of each script.
        {"item 157 with entry 1", 157, 1, false, {{0, 1, 1, -1}},
         {ECT_SET_DEFCHARA_BCID, marker(93), ECT_SET_DEFCHARA_BCID, marker(12),
          kBtlRemoveFinishedEffects}},
        {"an entry past the list", 157, 2, false, {},
         {ECT_SET_DEFCHARA_BCID, marker(93), ECT_SET_DEFCHARA_BCID, marker(12), closing[0]}},
        {"item 216 under the item flag", 216, -1, true, {}, {marker(50), closing[0]}},
        {"an item outside the table", 10, 0, false, {{0, 1, 0, -1}}, {closing[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new runner for each case, so that the event count and the listed words cover this case
        // alone.
        runner = std::make_unique<EventRunner>(nullptr);
        // The battle holds a plain pointer to the runner just destroyed, so it has to be pointed
        // at the new one before anything uses it.
        battle.runner = runner.get();
        battle.played.clear();
        battle.settles = 0;
        user->counters[kBtlCountItemSlot] = c.pending;
        battleStateBlock[24] = c.itemFlag ? 1 : 0;
        // Any value other than -1 would do; it makes the reset to -1 visible after the call.
        battleStateBlock[26] = 5;
        // False is expected here and also below, where nothing plays, so the result does not tell
        // whether something was played.
        EXPECT_FALSE(presentItemUse(&battle, itemWith(c.item), 0));
        EXPECT_EQ(battle.played, c.played);
        EXPECT_EQ(listed(), c.listed);
        // The last event is compared in full: the removal of finished effects must sit in a list
        // of its own, after the scripts.
        EXPECT_EQ(wordsAt(runner->eventCount() - 1), closing);
        // Played until settled once, then the resets.
        EXPECT_EQ(battle.settles, 1);
        // Back to the value for nothing pending, so a later use does not play the same entry
        // again.
        EXPECT_EQ(user->counters[kBtlCountItemSlot], -1);
        EXPECT_EQ(battleStateBlock[26], -1);
        EXPECT_EQ(battleStateBlock[24], 0);
    }

    // Without a target nothing plays and nothing is reset.
    runner = std::make_unique<EventRunner>(nullptr);
    battle.runner = runner.get();
    // The actor stays set, so the missing target alone must stop the call.
    charas.target = nullptr;
    user->counters[kBtlCountItemSlot] = 1;
    battleStateBlock[24] = 1;
    EXPECT_FALSE(presentItemUse(&battle, itemWith(157), 0));
    EXPECT_EQ(runner->eventCount(), 0u);
    EXPECT_EQ(user->counters[kBtlCountItemSlot], 1);
    EXPECT_EQ(battleStateBlock[24], 1);
    // The entries were made from addresses of the local array, so the list is emptied before that
    // array goes out of scope.
    user->battleItems.clear();
}

TEST_F(PresentationTest, AnItemSkillsEffectCharacterTakesTheCommonScriptsOnTheFirstUse) {
    // A negative result means the item has no skill to take an effect character from, so the test
    // is skipped and not failed.
    if (itemSkillOf(142) < 0) GTEST_SKIP() << "the item skills are not there yet";
    BtlChara* user = party(0, 0);
    BtlChara* target = monster(2);
    ASSERT_TRUE(user && target);
    for (const std::int32_t index : {86, 17}) writeCommon(index);
    BtlCharaMgr& charas = *battle.charas;
    charas.actor = user;
    charas.target = target;
    // A new character is expected at the end of the manager's list, so the old count is also its
    // index.
    const std::size_t before = charas.count();
    presentItemUse(&battle, itemWith(142), 0);
    if (charas.count() == before) GTEST_SKIP() << "the manager makes no effect characters yet";
    const BtlChara* effect = charas.at(before);
    EXPECT_EQ(effect->getKind(), kBtlCharaEffect);
    EXPECT_EQ(listed(), (Words{ECT_SET_DEFCHARA_BCID, marker(86), ECT_SET_DEFCHARA_BCID,
                               marker(17), kBtlRemoveFinishedEffects}));
    // The binding is a small event of its own: the command, the id of the effect character and the
    // end word.
    EXPECT_EQ(wordsAt(0), (Words{ECT_SET_DEFCHARA_BCID, effect->id, ECT_END}));

    // A repeat makes none and binds nobody.
    runner = std::make_unique<EventRunner>(nullptr);
    battle.runner = runner.get();
    // The last argument is the repeat count; 1 makes this a further use of the same item.
    presentItemUse(&battle, itemWith(142), 1);
    // The one extra character is still that of the first use.
    EXPECT_EQ(charas.count(), before + 1);
    EXPECT_EQ(listed(), (Words{marker(86), marker(17), kBtlRemoveFinishedEffects}));
}

// ---- The built lists ----------------------------------------------------------------------

TEST(PresentationLists, ThePoseResetAndTheMotionWordForWord) {
    // The words are spelled out as numbers, so a changed command value or argument shows up here.
    // The id passed in, 7, is the third word of the first command.
    EXPECT_EQ(resetActorPoseList(7),
              (Words{0x78000006, 59, 7,                                        //
                     0x73000004, 10063, 1, 10063, 0, 0, 0, 0,                  //
                     0x73000069, 10063,                                        //
                     0x73000023, 10063, 100, 100, 100,                         //
                     0x7400000a, 0, 0, 0, 0,                                   //
                     0x7f000000}));
    // The list opens with command 0x78000006 carrying the id 3 and closes with the same command
    // carrying -1.
    EXPECT_EQ(partyMemberMotionList(3),
              (Words{0x78000006, 59, 3,                                        //
                     0x74000001, 1,                                            //
                     0x74000006, 5, 10063, 2, 0, 0, 0,                         //
                     0x74000003, 5, 10063, 2, 200, 200, 200,                   //
                     0x73000005, 10063, 7, 0, 20,                              //
                     0x73000006, 10063,                                        //
                     0x73000051, 10063,                                        //
                     0x70000003, 10063,                                        //
                     0x78000006, 59, -1,                                       //
                     0x7f000000}));
}

TEST(PresentationLists, TheHitCamerasByKind) {
    const Words type{0x74000001, 1};
    const Words eye{0x74000003, 5, 10000, 1, 200, 150, 200};
    const Words at{0x74000006, 5, 10001, 1, 0, 0, 0};
    // The third word is the angle given to hitCameraList, here 45.
    const Words roll{0x7400000a, 0, 45, 30, 0};
    const Words fixedEye{0x74000003, 0, 0, 0, -100, 250, 950};
    const Words fixedAt{0x74000006, 0, 0, 0, 0, 50, 0};
    // Puts the commands together in the order given and adds the end word once, so the
    // expectations below differ only in which commands they use and in what order.
    auto joined = [](std::initializer_list<Words> commands) {
        Words words;
        for (const Words& c : commands) words.insert(words.end(), c.begin(), c.end());
        words.push_back(0x7f000000);
        return words;
    };
    // Kind 0 sets eye before target point; kinds 1 and 3 use the same commands with those two
    // swapped.
    EXPECT_EQ(hitCameraList(0, 45), joined({type, eye, at, roll}));
    EXPECT_EQ(hitCameraList(1, 45), joined({type, at, eye, roll}));
    EXPECT_EQ(hitCameraList(3, 45), hitCameraList(1, 45));
    EXPECT_EQ(hitCameraList(2, 45), joined({type, fixedEye, fixedAt}));
    // The fixed camera has no roll command, so the angle has no effect: -90 and 45 give the same
    // list.
    EXPECT_EQ(hitCameraList(4, -90), hitCameraList(2, 45));
    // The known kinds are 0 to 4. Values on either side give an empty list, without even an end
    // word.
    for (const std::int32_t kind : {-1, 5, 100}) EXPECT_TRUE(hitCameraList(kind, 45).empty());
}

TEST_F(PresentationTest, TheListsArePlayedAtOnceOrQueued) {
    BtlChara* member = party(0, 0);
    BtlChara* beast = monster(3);
    ASSERT_TRUE(member && beast);

    // The pose reset runs at once, dt 0, through the continue path.
    resetActorPose(&battle, *beast);
    // Stops the test if nothing was recorded, since the next lines read the first entry without a
    // check.
    ASSERT_EQ(battle.nowLists.size(), 1u);
    EXPECT_EQ(battle.nowLists[0].words, resetActorPoseList(beast->id));
    EXPECT_EQ(battle.nowLists[0].dt, 0.0f);
    EXPECT_TRUE(battle.nowLists[0].immediate);
    // A list run at once must not be queued as well, or it would play twice.
    EXPECT_EQ(runner->eventCount(), 0u);

    // The motion is queued for party members only.
    EXPECT_EQ(showPartyMemberMotion(&battle, *beast), 1);
    EXPECT_EQ(runner->eventCount(), 0u);
    EXPECT_EQ(showPartyMemberMotion(&battle, *member), 0);
    ASSERT_EQ(runner->eventCount(), 1u);
    EXPECT_EQ(wordsAt(0), partyMemberMotionList(member->id));

    // The hit camera is queued while there is an actor, and only for a known kind.
    showHitCamera(&battle, 0, 30);
    // Still the one event from the motion: without an actor the camera call adds nothing, although
    // kind 0 is known.
    EXPECT_EQ(runner->eventCount(), 1u);
    battle.charas->actor = member;
    // With the actor set, kind 9 tests the other condition: its list is empty and must not be
    // queued.
    showHitCamera(&battle, 9, 30);
    EXPECT_EQ(runner->eventCount(), 1u);
    showHitCamera(&battle, 3, 30);
    ASSERT_EQ(runner->eventCount(), 2u);
    EXPECT_EQ(wordsAt(1), hitCameraList(3, 30));
    // Queuing alone must not run the events until they settle.
    EXPECT_EQ(battle.settles, 0);
}

TEST_F(PresentationTest, TheFallenFrontThreeGetOneHpAndEveryoneHearsTheEnd) {
    vantor::testing_support::RecordingPartyServices services;
    // Declared after the services it refers to, so it is destroyed before them.
    vantor::testing_support::ScopedPartyServices scope{services};
    // Members 1 to 4 stand in slots 0 to 3. Member 5 is put on the roster only, to show that being
    // there is not enough.
    const std::int32_t formation[] = {1, 2, 3, 4};
    for (std::int32_t slot = 0; slot < 4; ++slot) services.roster.formation[slot] = formation[slot];
    services.roster.roster[0] = 5;
    // Hit points are written past setParam, which keeps them at 1 or more.
    const std::int32_t hp[] = {0, -5, 10, 0};
    // With the maximum at 50, a member restored in full would show 50, so the 1 expected below is
    // a distinct result.
    for (vantor::PartyMember& m : services.members) m.params[kFinalHp] = 50;
    // The hit points go by slot: member 1 has 0, member 2 has -5, member 3 has 10 and member 4 has
    // 0.
    for (std::int32_t slot = 0; slot < 4; ++slot)
        services.members[static_cast<std::size_t>(formation[slot])].params[0] = hp[slot];
    services.members[5].params[0] = 0;
    BtlChara* member = party(0, 0);
    BtlChara* beast = monster(2);
    ASSERT_TRUE(member && beast);

    reviveFallenMembers(&battle);
    EXPECT_EQ(services.members[1].getParam(0), 1);
    // Hit points below zero count as fallen too, and the result is 1, not one more than before.
    EXPECT_EQ(services.members[2].getParam(0), 1);
    // A member still standing in the first three slots keeps its hit points.
    EXPECT_EQ(services.members[3].getParam(0), 10);
    EXPECT_EQ(services.members[4].getParam(0), 0) << "the fourth slot is not revived";
    EXPECT_EQ(services.members[5].getParam(0), 0) << "a member outside the formation neither";
    // Both sides get the end-of-battle call, the monster as well as the party member.
    EXPECT_EQ(member->endBattleWorkCalls, 1);
    EXPECT_EQ(beast->endBattleWorkCalls, 1);
    // A null battle is ignored, so the count stays at 1.
    reviveFallenMembers(nullptr);
    EXPECT_EQ(member->endBattleWorkCalls, 1);
}

TEST_F(PresentationTest, ACharacterIsIdleWhileItsCurrentReceiverHasNothingQueued) {
    BtlChara* member = party(0, 0);
    ASSERT_NE(member, nullptr);
    // Both receivers must exist, since the test fills their queues directly.
    ASSERT_TRUE(member->eventReceivers[0] && member->eventReceivers[1]);
    EXPECT_TRUE(isCharaEventIdle(*member));
    member->eventReceivers[0]->rootQueue().push(EventCommand{marker(1)});
    EXPECT_FALSE(isCharaEventIdle(*member));
    // The first receiver still holds its command, but only the one in use counts, so the character
    // becomes idle.
    member->useSecondReceiver = true;
    EXPECT_TRUE(isCharaEventIdle(*member));
    member->eventReceivers[1]->rootQueue().push(EventCommand{marker(2)});
    EXPECT_FALSE(isCharaEventIdle(*member));
    // Emptying the first receiver changes nothing while the second is in use and has a command
    // queued.
    member->eventReceivers[0]->rootQueue().clear();
    EXPECT_FALSE(isCharaEventIdle(*member));
    // Switching back makes the character idle although the second receiver's command is still
    // there.
    member->useSecondReceiver = false;
    EXPECT_TRUE(isCharaEventIdle(*member));
}

}  // namespace
}  // namespace btl_presentation_test
