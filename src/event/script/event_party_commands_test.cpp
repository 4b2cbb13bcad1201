// The event's party commands run from writer-made scripts on a real game-mode manager's runner:
// roster and formation changes, joins and leaves on whether an event has run, the remembered
// in-party flags, level raises, HP, bonus parameters, recovery and friendship points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/game_mode_manager.h"
#include "data/items/item_data.h"
#include "data/party/friendship.h"
#include "data/party/party_member.h"
#include "data/party/party_roster.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_party.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_script_writer.h"
#include "widgets/screen/button_help.h"

namespace event_party_commands_test {

using runner_test::Words;
using vantor::PartyMember;
using z64test::eventCommand;
using z64test::eventWords;

// Each case resets the shared party state, writes its commands as a script file, lets the
// manager's frames run it to the end and then reads the roster, formation, levels or points
// directly. The state outlives a single run, so resetState has to come before the set-up of each
// case. The fixture keeps the manager and the bridge that the event services point to. Where a
// command must change nothing, or one value alone, a snapshot taken before is compared with one
// taken after.
constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kPlayer = 0;
constexpr std::int32_t kMember = 3;
constexpr std::int32_t kOther = 4;
constexpr std::int32_t kExecutedEvent = 12;
// Index in params of the final, that is the maximum, HP; params[0] holds the current HP.
constexpr std::int32_t kFinalHp = vantor::partyFinalParam(0);
constexpr std::int32_t kLevelCapBonus = 2;

// Dereferences without a check, so i must be the index of an existing record. The tests use 0, 3,
// 4 and 6 both as character ids and as record indices; 9 is a character without a record.
PartyMember& member(std::int32_t i) { return *getPartyData(i); }

// The member at the level with that level's experience and stats.
void putAtLevel(std::int32_t i, std::int32_t level) {
    // Writes the fields directly, because setLevel is expected never to lower a level and could
    // not set up every case. Experience is set along with the level, since the raise test compares
    // it.
    member(i).level = level;
    member(i).exp = PartyMember::expForLevel(level);
    member(i).applyLevelStats();
}

// What the party commands may change, for comparing before and after.
struct PartySnapshot {
    // Current HP is inside params, so HP changes show up too. Experience and the remembered
    // in-party flags are not held, so an equal snapshot says nothing about them.
    std::array<std::int32_t, vantor::kPartyMembers> levels{};
    std::array<std::array<std::int32_t, vantor::kPartyParams>, vantor::kPartyMembers> params{};
    std::array<std::uint8_t, vantor::kPartyMembers> joined{};
    vantor::RosterWords words;
    std::array<std::array<float, kFriendPointKinds>, kFriends> friendPoints{};

    // Copies the values, so an earlier snapshot keeps its contents while later commands change the
    // live state.
    static PartySnapshot take() {
        PartySnapshot s;
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
            const auto n = static_cast<std::size_t>(i);
            s.levels[n] = member(i).level;
            std::copy(std::begin(member(i).params), std::end(member(i).params),
                      s.params[n].begin());
            s.joined[n] = member(i).joined;
        }
        s.words = userDataParty().words;
        for (std::int32_t f = 0; f < kFriends; ++f) {
            for (std::int32_t k = 0; k < kFriendPointKinds; ++k) {
                s.friendPoints[static_cast<std::size_t>(f)][static_cast<std::size_t>(k)] =
                    userDataFriend().points[f][k];
            }
        }
        return s;
    }
    // Floats are compared exactly, so an expected friendship value has to be the very number the
    // command produces, not one close to it.
    bool operator==(const PartySnapshot& o) const {
        return levels == o.levels && params == o.params && joined == o.joined &&
               std::equal(std::begin(words.roster), std::end(words.roster),
                          std::begin(o.words.roster)) &&
               std::equal(std::begin(words.formation), std::end(words.formation),
                          std::begin(o.words.formation)) &&
               friendPoints == o.friendPoints;
    }
};

// Reads all the roster slots but returns the first four, the length of the expected lists. Empty
// slots read -1.
std::vector<std::int32_t> roster() {
    std::int32_t out[vantor::kRosterSlots];
    vantor::getRoster(out);
    return {out, out + 4};
}

// Returns every formation slot, the leader first and empty ones as -1.
std::vector<std::int32_t> formation() {
    std::int32_t out[vantor::kFormationSlots];
    vantor::getActiveFormation(out);
    return {std::begin(out), std::end(out)};
}

class PartyCommandsTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so without this
        // check the set-up would go on without its folder.
        if (HasFatalFailure()) return;
        // Destroying first gives each test new item data, whatever an earlier one left behind.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(947);
        // The save services are in place before resetState runs, and TearDown keeps the same rule
        // by resetting before it uninstalls them.
        installPartySaveServices();
        resetState();
        manager = std::make_unique<GameModeManager>();
        bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
        // The services receive a bare pointer while the fixture keeps ownership, so it has to be
        // withdrawn before the bridge is destroyed.
        setEventBridgeServices(bridge.get());
    }
    void TearDown() override {
        // The manager goes while the bridge is still registered. The pointer is then cleared, and
        // the bridge object itself lives on until the fixture is destroyed.
        manager.reset();
        setEventBridgeServices(nullptr);
        resetState();
        uninstallPartySaveServices();
        vantor::ItemData::destroy();
        // Deleting a null pointer does nothing, so this also holds when no button help was made.
        delete ButtonHelp::instance();
        RootFolderTest::TearDown();
    }
    static void resetState() {
        vantor::FriendshipData::destroy();
        AchievementBridge::clearUnlocked();
        resetEventProgress();
        // Set after the event progress is reset. The level test that names another player
        // character here is undone by the next reset.
        setEventFlagSilently(kEventFlagCharaMaster, kPlayer);
        resetPartyState();
        // Levels up to 99 (the cap is 20 plus this bonus value).
        userDataPartyValues().bonus[kLevelCapBonus] = 79;
        // The rows are filled before resetFriends is called, so that it finds the default points
        // at 0 and the limit at 100, whatever a data file would give.
        for (std::int32_t f = 0; f < kFriends; ++f) {
            vantor::FriendPointRow& row = *vantor::FriendshipData::instance().friendPointRow(f);
            row.defaultPoints = 0;
            row.defaultLimit = 100;
            row.passEvents.fill(-1);
        }
        resetFriends();
    }

    // Runs the commands as one script through the manager's frames until the event ends.
    void run(const std::vector<Words>& commands) {
        // Each run writes the same path again, so a second run within a test replaces the first
        // script.
        runner_test::writeCommandScript(folder, "test/party.ebd", commands);
        EventRunner& runner = *manager->getEventRunner();
        ASSERT_TRUE(runner.startScriptFile(-1, "test/party.ebd", 0));
        // At most 30 frames, half a second of game time; the check after the loop turns a script
        // that never ends into a failure. A failed ASSERT leaves only this function, so the
        // calling test still goes on to its own checks.
        for (int i = 0; i < 30 && runner.isRunning(); ++i) ASSERT_TRUE(manager->update(kFrame));
        ASSERT_FALSE(runner.isRunning());
    }

    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
};

// ---- Roster, formation and the in-party flags ---------------------------------------------------

TEST_F(PartyCommandsTest, JoinsAndLeavesChangeTheRosterAndTheFormation) {
    using Ints = std::vector<std::int32_t>;
    // Roster and formation are expected separately because some commands touch only one: "roster
    // remove" empties the roster while member 3 stays in the formation. A join or leave changes
    // both.
    struct Case {
        const char* name;
        bool executed;            // event 12 has run
        bool memberJoinedBefore;  // member 3 joined (roster and formation) first
        Words command;
        Ints roster;     // first four roster slots after
        Ints formation;  // after
    };
    const Ints alone = {-1, -1, -1, -1};
    const Ints rosterWith3 = {3, -1, -1, -1};
    const Ints leaderOnly = {0, -1, -1, -1};
    const Ints leaderAnd3 = {0, 3, -1, -1};
    const Case cases[] = {
        {"roster add", false, false, eventCommand(0x75000041, {3}), rosterWith3, leaderOnly},
        {"roster add default 0",
         false,
         false,
         eventCommand(0x75000041),
         {0, -1, -1, -1},
         leaderOnly},
        {"roster remove", false, true, eventCommand(0x75000042, {3}), alone, leaderAnd3},
        {"join", false, false, eventCommand(0x77110001, {3}), rosterWith3, leaderAnd3},
        {"join without operand", false, false, eventCommand(0x77110001), alone, leaderOnly},
        {"join without record", false, false, eventCommand(0x77110001, {9}), alone, leaderOnly},
        {"leave", false, true, eventCommand(0x77110002, {3}), alone, leaderOnly},
        {"join if run, run", true, false, eventCommand(0x77110004, {12, 3}), rosterWith3,
         leaderAnd3},
        {"join if run, not run", false, false, eventCommand(0x77110004, {12, 3}), alone,
         leaderOnly},
        {"leave if run, run", true, true, eventCommand(0x77110005, {12, 3}), alone, leaderOnly},
        {"leave if run, not run", false, true, eventCommand(0x77110005, {12, 3}), rosterWith3,
         leaderAnd3},
        {"join if not run, not run", false, false, eventCommand(0x77110006, {12, 3}), rosterWith3,
         leaderAnd3},
        {"join if not run, run", true, false, eventCommand(0x77110006, {12, 3}), alone, leaderOnly},
        {"leave if not run, not run", false, true, eventCommand(0x77110007, {12, 3}), alone,
         leaderOnly},
        {"leave if not run, run", true, true, eventCommand(0x77110007, {12, 3}), rosterWith3,
         leaderAnd3},
        // Event -1 has never run.
        {"join if not run, no event", false, false, eventCommand(0x77110006, {-1, 3}), rosterWith3,
         leaderAnd3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetState();
        // Marks the event as run without running it. It has to follow resetState, which resets the
        // event progress.
        eventProgress().execFlag[kExecutedEvent] = c.executed ? 1 : 0;
        if (c.memberJoinedBefore) {
            // Puts the member into both lists by hand, as a join would, so that a leave has
            // something to take out of each.
            joinParty(kMember);
            vantor::formationAdd(kMember);
        }
        run({c.command});
        EXPECT_EQ(roster(), c.roster);
        EXPECT_EQ(formation(), c.formation);
        // The joined flag must agree with the roster: set exactly in the cases that expect member
        // 3 there.
        EXPECT_EQ(member(kMember).joined != 0, c.roster == rosterWith3);
    }
}

TEST_F(PartyCommandsTest, LeavingAllKeepsTheLeaderAndTheRememberedFlagsComeBack) {
    for (const std::int32_t leaveAll : {0x7500004E, 0x77110003}) {
        SCOPED_TRACE(leaveAll);
        resetState();
        for (const std::int32_t chara : {kMember, kOther, 6}) {
            joinParty(chara);
            vantor::formationAdd(chara);
        }
        // The player is only flagged here; the check below shows the player already leading the
        // formation without being added.
        setMemberInParty(kPlayer, true);
        // Confirms a full formation first, since clearing an empty one would prove nothing.
        ASSERT_EQ(formation(), (std::vector<std::int32_t>{0, 3, 4, 6}));
        run({eventCommand(leaveAll)});
        EXPECT_EQ(formation(), (std::vector<std::int32_t>{0, -1, -1, -1}));
        EXPECT_TRUE(isMemberInParty(kPlayer));
        for (const std::int32_t chara : {kMember, kOther, 6}) EXPECT_FALSE(isMemberInParty(chara));
    }

    // Remember, leave, restore: the flags are as they were before leaving.
    resetState();
    // Only joined, not placed in the formation, because this part looks at the flags alone.
    for (const std::int32_t chara : {kMember, 6}) joinParty(chara);
    setMemberInParty(kPlayer, true);
    // The order inside the script matters: the flags are remembered before everyone leaves,
    // otherwise the emptied state would be stored.
    run({eventCommand(0x7500004C), eventCommand(0x7500004E)});
    EXPECT_FALSE(isMemberInParty(kMember));
    // Flagged after the flags were remembered, so restoring has to clear it again. This shows that
    // a restore replaces the current flags and does not merely add the remembered ones.
    setMemberInParty(kOther, true);
    run({eventCommand(0x7500004D)});
    EXPECT_TRUE(isMemberInParty(kPlayer));
    EXPECT_TRUE(isMemberInParty(kMember));
    EXPECT_TRUE(isMemberInParty(6));
    EXPECT_FALSE(isMemberInParty(kOther));
}

// ---- Levels ---------------------------------------------------------------------------------

TEST_F(PartyCommandsTest, LevelRaisesFollowTheirBaseAndNeverLower) {
    // The rows that never lower start above the target: 40 against 20 + 2 = 22, and 28 against 30
    // - 5 = 25. The command still calls setLevel there, so it is setLevel that must keep the
    // higher level. In the row with 2147483647 the sum is first held within int32 and then stops
    // at the level cap.
    struct Case {
        const char* name;
        Words command;
        std::int32_t memberLevel;  // member 3's level before
        std::int32_t expected;     // member 3's level after
    };
    // The player character (0) at 30, member 4 at 20.
    const Case cases[] = {
        {"raise by 5", eventCommand(0x77110008, {3, 5}), 10, 15},
        {"raise by 0 does nothing", eventCommand(0x77110008, {3, 0}), 10, 10},
        {"raise by -3 does nothing", eventCommand(0x77110008, {3, -3}), 10, 10},
        {"raise without n does nothing", eventCommand(0x77110008, {3}), 10, 10},
        {"raise stops at 99", eventCommand(0x77110008, {3, 2147483647}), 10, 99},
        {"above member 4 by 2", eventCommand(0x77110009, {3, 4, 2}), 10, 22},
        {"above member 4 by 0 does nothing", eventCommand(0x77110009, {3, 4, 0}), 10, 10},
        {"above member 4 never lowers", eventCommand(0x77110009, {3, 4, 2}), 40, 40},
        {"above a character without record", eventCommand(0x77110009, {3, 9, 2}), 10, 10},
        {"above the player by 0", eventCommand(0x7711000A, {3, 0}), 10, 30},
        {"above the player by -5", eventCommand(0x7711000A, {3, -5}), 10, 25},
        {"above the player without n", eventCommand(0x7711000A, {3}), 10, 30},
        {"above the player never lowers", eventCommand(0x7711000A, {3, -5}), 28, 28},
        {"above the player by 3", eventCommand(0x7711000A, {3, 3}), 10, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetState();
        // The levels go in after resetState, which also sets the bonus that lifts the level cap.
        putAtLevel(kPlayer, 30);
        putAtLevel(kOther, 20);
        putAtLevel(kMember, c.memberLevel);
        run({c.command});
        EXPECT_EQ(member(kMember).level, c.expected);
        // A raise brings the experience of its level along.
        EXPECT_GE(member(kMember).exp, PartyMember::expForLevel(c.expected));
        // Player and other member are only bases for the sum; a command that mixed up target and
        // base would move one of these.
        EXPECT_EQ(member(kPlayer).level, 30);
        EXPECT_EQ(member(kOther).level, 20);
    }

    // Without a record for the player character the raise above it does nothing.
    resetState();
    putAtLevel(kMember, 10);
    // Character 9 has no party record, so the lookup of the player fails while member 3 is still
    // found.
    setEventFlagSilently(kEventFlagCharaMaster, 9);
    run({eventCommand(0x7711000A, {3, 5})});
    EXPECT_EQ(member(kMember).level, 10);
}

// ---- HP, bonus parameters, recovery ---------------------------------------------------------

TEST_F(PartyCommandsTest, HpBonusParametersAndRecoveryChangeOnlyWhatTheyName) {
    // Each case changes the current HP of member 3 only and gives the value expected afterwards,
    // as a fixed number or as the member's own maximum.
    struct Case {
        const char* name;
        Words command;
        std::int32_t hpBefore;
        std::int32_t hpAfter;  // -1: the maximum
    };
    const Case hpCases[] = {
        {"set 5", eventCommand(0x7500002B, {3, 5}), 20, 5},
        {"set 0 holds at 1", eventCommand(0x7500002B, {3, 0}), 20, 1},
        {"set -40 holds at 1", eventCommand(0x7500002B, {3, -40}), 20, 1},
        {"set above the maximum", eventCommand(0x7500002B, {3, 100000}), 20, -1},
        {"set default 999", eventCommand(0x7500002B, {3}), 20, -1},
        {"heal 15", eventCommand(0x7500002D, {3, 15}), 10, 25},
        {"heal past the maximum", eventCommand(0x7500002D, {3, 100000}), 10, -1},
        {"heal default 999", eventCommand(0x7500002D, {3}), 10, -1},
    };
    for (const Case& c : hpCases) {
        SCOPED_TRACE(c.name);
        resetState();
        const std::int32_t maxHp = member(kMember).params[kFinalHp];
        // The table depends on this range: healing 15 from 10 must reach 25 without hitting the
        // maximum, and the default of 999 must lie above it to count as a full heal.
        ASSERT_GT(maxHp, 25);
        ASSERT_LT(maxHp, 999);
        // Set directly, past the limits that setHp and healHp keep.
        member(kMember).params[0] = c.hpBefore;
        run({c.command});
        EXPECT_EQ(member(kMember).params[0], c.hpAfter < 0 ? maxHp : c.hpAfter);
    }

    // Bonus parameters 38..45 only, added without recalculation.
    struct BonusCase {
        std::int32_t index;
        std::int32_t value;
        bool changes;
    };
    // 38 and 45 are the ends of the accepted range, and 37 and 46 lie just outside it. A negative
    // value such as -2 is added like any other.
    const BonusCase bonusCases[] = {{38, 4, true},  {45, -2, true}, {41, 7, true},
                                    {37, 5, false}, {46, 5, false}, {0, 5, false},
                                    {-1, 5, false}, {108, 5, false}};
    for (const BonusCase& c : bonusCases) {
        SCOPED_TRACE(c.index);
        resetState();
        const PartySnapshot before = PartySnapshot::take();
        run({eventCommand(0x7500002C, {3, c.index, c.value})});
        // The expected state is the earlier one with a single parameter moved. Comparing the whole
        // snapshot also shows that the final parameters were not worked out again.
        PartySnapshot expected = before;
        if (c.changes) {
            expected.params[kMember][static_cast<std::size_t>(c.index)] += c.value;
        }
        EXPECT_TRUE(PartySnapshot::take() == expected);
    }

    // Recovery restores the members in the party only.
    resetState();
    // The player and member 3 are in the party and member 4 is not; all three are then brought
    // down alike, so only membership can make the difference.
    setMemberInParty(kPlayer, true);
    joinParty(kMember);
    for (const std::int32_t i : {kPlayer, kMember, kOther}) {
        member(i).params[0] = 1;
        member(i).params[1] = 0;
    }
    run({eventCommand(0x77160001)});
    for (const std::int32_t i : {kPlayer, kMember}) {
        EXPECT_EQ(member(i).params[0], member(i).params[kFinalHp]) << i;
        // params[1] is refilled like HP; its maximum lies right after the final HP.
        EXPECT_EQ(member(i).params[1], member(i).params[kFinalHp + 1]) << i;
    }
    // Outside the party the lowered values must stay as they were.
    EXPECT_EQ(member(kOther).params[0], 1);
    EXPECT_EQ(member(kOther).params[1], 0);
}

// ---- Friendship and characters without a record ---------------------------------------------

TEST_F(PartyCommandsTest, FriendshipPointsAreHundredthsOfKindTwo) {
    // The character ids in the commands are not friend indices: 1 is friend 0, 2 is friend 1 and
    // 283 is friend 12. Characters 14 and 0, and a missing operand, give no friend at all.
    struct Case {
        Words command;
        std::int32_t friendIndex;  // -1: nothing changes
        float kindTwo;
    };
    // 9000 hundredths are 90 points and are held at 50; -300 would be -3 and is held at 0. Without
    // a second operand 0 points are added.
    const Case cases[] = {
        {eventCommand(0x77160013, {1, 250}), 0, 2.5f},
        {eventCommand(0x77160013, {2, 1}), 1, 0.01f},
        {eventCommand(0x77160013, {283, 400}), 12, 4.0f},  // a friend without a party record
        {eventCommand(0x77160013, {1, 9000}), 0, 50.0f},   // the cap of kind 2
        {eventCommand(0x77160013, {1, -300}), 0, 0.0f},    // never below 0
        {eventCommand(0x77160013, {1}), 0, 0.0f},
        {eventCommand(0x77160013, {14, 250}), -1, 0.0f},
        {eventCommand(0x77160013, {0, 250}), -1, 0.0f},
        {eventCommand(0x77160013), -1, 0.0f},
    };
    for (const Case& c : cases) {
        // The last command has no operand, so -100 labels it instead of a read past its end.
        SCOPED_TRACE(c.command.size() > 1 ? c.command[1] : -100);
        resetState();
        // Taken after the reset, so the only allowed difference is the one value of kind 2 that is
        // replaced below.
        PartySnapshot expected = PartySnapshot::take();
        run({c.command});
        if (c.friendIndex >= 0) {
            expected.friendPoints[static_cast<std::size_t>(c.friendIndex)][2] = c.kindTwo;
            // Compares the value by itself with a small tolerance and prints it on failure; the
            // snapshot check below only answers true or false.
            EXPECT_FLOAT_EQ(userDataFriend().points[c.friendIndex][2], c.kindTwo);
        }
        EXPECT_TRUE(PartySnapshot::take() == expected);
    }
}

TEST_F(PartyCommandsTest, CommandsOnACharacterWithoutARecordChangeNothing) {
    // Character 283 is a friend without a party record, so the friendship command would change
    // something for it and is left out of the script below.
    for (const std::int32_t chara : {-1, 9, 283}) {
        SCOPED_TRACE(chara);
        resetState();
        // Member 3 is in the roster and the formation, so a leave that hit the wrong member would
        // show.
        joinParty(kMember);
        vantor::formationAdd(kMember);
        // With HP at 2 for everyone, setting or healing by 5 would be visible on whichever member
        // it reached.
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) member(i).params[0] = 2;
        const PartySnapshot before = PartySnapshot::take();
        // The raise above another member names character 0, who has a record, so only the missing
        // target can stop it. Event -1 has never run: the conditional join gets as far as looking
        // up the character, while the conditional leave already stops at its event check.
        run({eventCommand(0x75000042, {chara}), eventCommand(0x77110002, {chara}),
             eventCommand(0x77110008, {chara, 5}), eventCommand(0x77110009, {chara, 0, 5}),
             eventCommand(0x7711000A, {chara, 5}), eventCommand(0x7500002B, {chara, 5}),
             eventCommand(0x7500002C, {chara, 38, 5}), eventCommand(0x7500002D, {chara, 5}),
             eventCommand(0x77110005, {-1, chara}), eventCommand(0x77110006, {-1, chara})});
        EXPECT_TRUE(PartySnapshot::take() == before);
    }
    // Commands on a member without their character operand name no one.
    resetState();
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) member(i).params[0] = 2;
    const PartySnapshot before = PartySnapshot::take();
    // Each of these reads a missing character as -1, which has no record. A default of 0 would
    // reach the player character instead and change the player's HP.
    run({eventCommand(0x77110008), eventCommand(0x7500002B), eventCommand(0x7500002C),
         eventCommand(0x7500002D)});
    EXPECT_TRUE(PartySnapshot::take() == before);
}

}  // namespace event_party_commands_test
