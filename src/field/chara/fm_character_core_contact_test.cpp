// The enemy contact of the character manager: the touch's height bands and reach, the strike's
// body centre and range, which symbols take part and which wins, and the encounter request with
// its first strike and the symbol's event id.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_normal.h"

namespace fm_character_core_contact_test {
namespace {

using fm_character_core_test::made;

// The sizes below are picked so the distances in the cases come out as round numbers; the expected
// ids and ranges depend on them, so changing one means working the case tables out again.
constexpr std::int32_t kPlayerChara = 0;
constexpr float kPlayerHeight = 150.0f;
constexpr float kPlayerRadius = 40.0f;  // touch reach 60
constexpr float kSymbolRadius = 20.0f;  // 22 of the symbol's own
// A symbol row whose body centre stands 0.5 x (100 - 20) = 40 above its feet.
constexpr std::int32_t kPlainRow = 60;
constexpr float kPlainRaise = 40.0f;
// Row 125 counts its High 1.3 times: 0.5 x (100 - 26) = 37.
constexpr std::int32_t kRaisedRow = 125;
// An event character id stands by its model's row: 0.5 x (200 - 0) = 100.
constexpr std::int32_t kEventChara = 400;
// Character 400 is measured through this model, which SetUp gives to row 70. The fixture sets no
// sizes for row 400 itself, so a strike measured by the wrong row lands at another height and the
// event id cases fail.
constexpr std::int32_t kEventModel = 77;
constexpr std::int32_t kEventModelRow = 70;

// The player's brain: the jump start and the swing the tests set.
class PlayerBrain : public FMIBrain {
public:
    explicit PlayerBrain(FMICharacter* owner) : FMIBrain(owner) {}
    bool isJumpStarting() const override { return jumpStarting; }
    bool isSwinging() const override { return swinging; }
    // Together with isSwinging this decides whether the player is in the action window, without
    // which checkEnemyContact does not try the strike at all.
    float getSwingProgress() const override { return progress; }
    bool jumpStarting = false;
    bool swinging = false;
    float progress = 0.0f;
};

// A symbol's brain with the answers the contact reads.
class SymbolBrain : public FMIBrain {
public:
    explicit SymbolBrain(FMICharacter* owner) : FMIBrain(owner) {}
    std::int32_t getEncounterId() const override { return row; }
    bool query12() const override { return noFirstStrike; }
    bool query13() const override { return refusing; }
    bool isForceEncount() const override { return forced; }
    // The same -1 that describe reports for a symbol without a brain; symbol() overwrites it.
    std::int32_t row = -1;
    // Takes away the first strike but not the encounter, which still starts with a 0 in that
    // argument.
    bool noFirstStrike = false;
    // Drops the symbol inside takesPart, so neither search can return it.
    bool refusing = false;
    // Read after a search has picked the symbol, so a forced symbol can still be found by
    // findTouchedEnemy and findStruckEnemy while checkEnemyContact answers false.
    bool forced = false;
};

// Gives each test a fresh data table, a fresh state core and a player with a settable brain, but
// no symbols. Tests add those with symbol(), place them relative to the player's anchor or tool,
// and then either call one search through touched() or struck(), or run checkEnemyContact and read
// the request back from the state core.
class EnemyContactTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Rows are singleton data, so the old table goes first; otherwise sizes written by an
        // earlier test could still be in place.
        CharaDataTable::destroy();
        CharaDataTable* table = CharaDataTable::instance();
        ASSERT_NE(table, nullptr);
        row(kPlayerChara, kPlayerHeight, 0.0f, 0.0f);
        row(kPlainRow, 100.0f, 20.0f, 0.5f);
        row(kRaisedRow, 100.0f, 20.0f, 0.5f);
        row(kEventModelRow, 200.0f, 0.0f, 0.5f);
        table->rows[kEventModelRow].modelId = kEventModel;
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
        player = made<FMPlayer>();
        player->charaId = kPlayerChara;
        player->collisionRadius = kPlayerRadius;
        // The touch measures from this anchor. With it at the origin, a symbol's x and z are its
        // ground offset and its y is the height difference to the player's feet.
        player->anchor1 = {0.0f, 0.0f, 0.0f, 1.0f};
        player->anchor2 = {0.0f, 100.0f, 0.0f, 1.0f};
        // The player adopts the brain, and the fixture keeps the pointer just to set its flags.
        playerBrain = vantor::newObject<PlayerBrain>(player);
        player->adoptBrain(playerBrain);
        core.player = player;
    }
    void TearDown() override {
        // The core is a member and its destructor runs after TearDown, so it is emptied here while
        // the state core and the data table still exist.
        core.clearAll();
        FMStateCore::destroy();
        CharaDataTable::destroy();
    }

    // Writes the three sizes bodyCentre reads, which raise the centre by body x (height - high).
    // The id indexes the rows directly, so it must lie within the table.
    static void row(std::int32_t id, float height, float high, float body) {
        CharaDataRow& r = CharaDataTable::instance()->rows[static_cast<std::size_t>(id)];
        r.height = height;
        r.high = high;
        r.body = body;
    }
    // A qualifying symbol at the position (activated, AI mode 0, the manager owns it).
    FMEnemy* symbol(std::int32_t symbolId, std::int32_t charaId, const Vector4& at) {
        FMEnemy* enemy = made<FMEnemy>(symbolId, charaId, charaId);
        auto* brain = vantor::newObject<SymbolBrain>(enemy);
        enemy->adoptBrain(brain);
        brain->aiMode = 0;
        // Ties the encounter row to the symbol: symbol 9 reports row 90, so a request built from
        // the wrong symbol shows up in the arguments.
        brain->row = symbolId * 10;
        enemy->activated = 1;
        enemy->collisionRadius = kSymbolRadius;
        enemy->setPosition(at);
        core.addEnemy(enemy);
        return enemy;
    }
    // Gives null once the brain has been taken away, so it is meant for symbols that still have
    // the one symbol() made.
    static SymbolBrain* brainOf(FMEnemy* enemy) { return dynamic_cast<SymbolBrain*>(enemy->brain); }
    // In the swing's action window (0.2 .. 0.4 of the swing for action kind 0).
    void swing(float progress = 0.3f) {
        // Nothing in the fixture ends the swing again, so it stays on for the later checks of the
        // same test.
        playerBrain->swinging = true;
        playerBrain->progress = progress;
    }
    // The arguments in order are the event id, the character id, the icon key, the encounter row,
    // the first strike and the noWandWin flag. Without a request the list is empty, so a test that
    // indexes it must first have seen one succeed.
    std::vector<std::int32_t> lastEncounter() const {
        const FMStateCore::Request* request = states->lastRequest("requestEncount");
        return request != nullptr ? request->args : std::vector<std::int32_t>{};
    }
    // Calls the search directly and so skips the swing, forced and state core tests of
    // checkEnemyContact. The ids used here are positive, which leaves -1 free to mean nothing
    // found.
    std::int32_t touched() {
        FMCharacterCore::EnemyContact out;
        return core.findTouchedEnemy(out) ? out.symbolId : -1;
    }
    std::int32_t struck() {
        FMCharacterCore::EnemyContact out;
        return core.findStruckEnemy(out) ? out.symbolId : -1;
    }
    // Strike cases are laid out from this point, so they do not depend on where the player's tool
    // happens to be.
    Vector4 tool() const { return player->getToolPosition(); }
    static Vector4 plus(const Vector4& a, float x, float y, float z) {
        return {a.x + x, a.y + y, a.z + z, a.w};
    }

    FMCharacterCore core;
    FMStateCore* states = nullptr;
    FMPlayer* player = nullptr;
    PlayerBrain* playerBrain = nullptr;
};

// Both limits are inclusive: 82 touches and 83 does not, and a gap of exactly 75 passes while 76
// fails. The ground plane case lies sqrt(60 x 60 + 50 x 50) = 78 away on the ground; with its
// height of 40 counted it would be 88 and out of reach.
TEST_F(EnemyContactTest, TouchKeepsToTheHeightBandsAndTheReachOfBothRadii) {
    struct Case {
        const char* what;
        Vector4 at;  // the symbol's feet; the player's anchor is at the origin
        bool jumpStarting;
        bool touches;
    };
    // Symbol height 100, player height 150; reach 1.5 x 40 + 1.1 x 20 = 82.
    const Case cases[] = {
        {"beside", {50.0f, 0.0f, 0.0f, 0.0f}, false, true},
        {"at the reach", {82.0f, 0.0f, 0.0f, 0.0f}, false, true},
        {"beyond the reach", {83.0f, 0.0f, 0.0f, 0.0f}, false, false},
        {"in the ground plane only", {60.0f, 40.0f, 50.0f, 0.0f}, false, true},
        {"its head 75 below the player's feet", {0.0f, -175.0f, 10.0f, 0.0f}, false, true},
        {"its head 76 below", {0.0f, -176.0f, 10.0f, 0.0f}, false, false},
        {"its feet 75 above the player's head", {0.0f, 225.0f, 10.0f, 0.0f}, false, true},
        {"its feet 76 above", {0.0f, 226.0f, 10.0f, 0.0f}, false, false},
        {"while the jump is starting", {50.0f, 0.0f, 0.0f, 0.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves one symbol per case, so a hit cannot come from the one before.
        core.removeAllEnemySymbols();
        playerBrain->jumpStarting = c.jumpStarting;
        symbol(3, kPlainRow, c.at);
        EXPECT_EQ(touched(), c.touches ? 3 : -1);
    }
}

// With the centre level with the tool, offsets 120 and 160 give exactly 200. Row 125 placed at -40
// has its centre 3 below the tool, which makes the distance just over 200 and a miss. The event id
// placed at 0 has its centre 100 up, so the distance is about 224, where its feet alone would be
// at 200.
TEST_F(EnemyContactTest, StrikeMeasuresFromTheToolToTheBodyCentreWithinTheActionRange) {
    struct Case {
        const char* what;
        std::int32_t charaId;
        float dx, dy, dz;  // the symbol's feet from the tool
        float actionRange;
        bool strikes;
    };
    // Range 180 + the symbol's radius 20 = 200 from the body centre.
    const Case cases[] = {
        {"at the range", kPlainRow, 120.0f, -kPlainRaise, 160.0f, 180.0f, true},
        {"beyond it", kPlainRow, 120.0f, -kPlainRaise, 161.0f, 180.0f, false},
        {"straight below", kPlainRow, 0.0f, -kPlainRaise - 200.0f, 0.0f, 180.0f, true},
        {"the feet in range, the centre not", kPlainRow, 0.0f, 170.0f, 0.0f, 180.0f, false},
        {"row 125 raised by 37", kRaisedRow, 120.0f, -37.0f, 160.0f, 180.0f, true},
        {"row 125 not by 40", kRaisedRow, 120.0f, -kPlainRaise, 160.0f, 180.0f, false},
        {"an event id by its model's row", kEventChara, 120.0f, -100.0f, 160.0f, 180.0f, true},
        {"not by its own row", kEventChara, 120.0f, 0.0f, 160.0f, 180.0f, false},
        {"a shorter reach", kPlainRow, 0.0f, -kPlainRaise, 170.0f, 150.0f, true},
        {"a shorter reach missed", kPlainRow, 0.0f, -kPlainRaise, 171.0f, 150.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.removeAllEnemySymbols();
        player->actionRange = c.actionRange;
        FMEnemy* enemy = symbol(4, c.charaId, plus(tool(), c.dx, c.dy, c.dz));
        // Set for every case but read by strikeRowOf just for the event character ids; the plain
        // and raised rows are measured by their own number.
        enemy->modelId = kEventModel;
        EXPECT_EQ(struck(), c.strikes ? 4 : -1);
    }
}

// The first five symbols each fail a different part of takesPart while standing well within reach,
// so a result other than -1 points at the part that stopped working.
TEST_F(EnemyContactTest, OnlyQualifyingSymbolsTakePartAndTheNearestOrEarlierWins) {
    const Vector4 near{10.0f, 0.0f, 0.0f, 0.0f};
    FMEnemy* unactivated = symbol(1, kPlainRow, near);
    unactivated->activated = 0;
    FMEnemy* movingIn = symbol(2, kPlainRow, near);
    movingIn->setAiMode(1);
    FMEnemy* leaving = symbol(3, kPlainRow, near);
    leaving->setAiMode(2);
    FMEnemy* refusing = symbol(4, kPlainRow, near);
    brainOf(refusing)->refusing = true;
    FMEnemy* brainless = symbol(5, kPlainRow, near);
    // Covers the null brain, which takesPart has to rule out before it asks query13.
    brainless->adoptBrain(nullptr);
    EXPECT_EQ(touched(), -1);
    // Everything near the tool as well.
    for (FMEnemy* e : core.enemies) e->setPosition(plus(tool(), 0.0f, -kPlainRaise, 5.0f));
    // Their body centres are now 5 from the tool. No swing is needed, since struck() calls the
    // search without the action window test.
    EXPECT_EQ(struck(), -1);

    FMEnemy* far = symbol(6, kPlainRow, {70.0f, 0.0f, 0.0f, 0.0f});
    // Added before the symbol at the same distance of 40. The search replaces its choice on a
    // strictly smaller distance, so this one is kept.
    FMEnemy* nearer = symbol(7, kPlainRow, {40.0f, 0.0f, 0.0f, 0.0f});
    FMEnemy* tie = symbol(8, kPlainRow, {0.0f, 0.0f, 40.0f, 0.0f});
    FMCharacterCore::EnemyContact out;
    ASSERT_TRUE(core.findTouchedEnemy(out));
    EXPECT_EQ(out.enemy, nearer) << "the nearer, and the earlier of two at one distance";
    EXPECT_EQ(out.charaId, kPlainRow);
    EXPECT_EQ(out.encounterRow, 70);
    EXPECT_EQ(out.kind, 0);

    far->setPosition(plus(tool(), 0.0f, -kPlainRaise, 150.0f));
    nearer->setPosition(plus(tool(), 0.0f, -kPlainRaise, 100.0f));
    tie->setPosition(plus(tool(), 100.0f, -kPlainRaise, 0.0f));
    ASSERT_TRUE(core.findStruckEnemy(out));
    EXPECT_EQ(out.enemy, nearer);
    // At 99 against 100 the later symbol wins, which shows that the order in the list decides ties
    // and nothing else.
    tie->setPosition(plus(tool(), 99.0f, -kPlainRaise, 0.0f));
    ASSERT_TRUE(core.findStruckEnemy(out));
    EXPECT_EQ(out.enemy, tie) << "strictly nearer replaces";
}

TEST_F(EnemyContactTest, ATouchAsksForTheEncounterAndGivesTheSymbolEventId391) {
    FMEnemy* enemy = symbol(9, kPlainRow, {30.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_NE(enemy->chara, nullptr);
    // No swing is on, so with strikeOnly set the check returns before the touch search, and
    // neither the request nor the event id is written.
    EXPECT_FALSE(core.checkEnemyContact(true)) << "walking in counts only when not blinking";
    EXPECT_EQ(states->requestCount("requestEncount"), 0);
    EXPECT_NE(enemy->chara->charaId, 391);

    EXPECT_TRUE(core.checkEnemyContact(false));
    EXPECT_EQ(lastEncounter(), (std::vector<std::int32_t>{391, kPlainRow, 9, 90, 0, 0}));
    EXPECT_EQ(enemy->chara->charaId, 391);
    // The lookup by 391 works because checkEnemyContact has rewritten the character id on the
    // symbol's event character.
    EXPECT_EQ(core.findCharacter(391), enemy) << "the encounter finds it by the event id";
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEncount);
}

TEST_F(EnemyContactTest, AStrikeCountsWhileBlinkingAndIsAFirstStrikeUnlessTheBrainSaysNo) {
    symbol(10, kPlainRow, plus(tool(), 0.0f, -kPlainRaise, 100.0f));
    swing(0.1f);  // swinging, before the action window
    EXPECT_FALSE(core.checkEnemyContact(true));
    swing(0.4f);  // the window's end counts
    EXPECT_TRUE(core.checkEnemyContact(true));
    EXPECT_EQ(lastEncounter(), (std::vector<std::int32_t>{391, kPlainRow, 10, 100, 1, 0}));

    core.removeAllEnemySymbols();
    // Still struck, because the swing is at 0.4 from above; the brain's answer just turns the
    // first strike argument to 0.
    FMEnemy* wary = symbol(11, kPlainRow, plus(tool(), 0.0f, -kPlainRaise, 100.0f));
    brainOf(wary)->noFirstStrike = true;
    EXPECT_TRUE(core.checkEnemyContact(false));
    EXPECT_EQ(lastEncounter(), (std::vector<std::int32_t>{391, kPlainRow, 11, 110, 0, 0}));
}

TEST_F(EnemyContactTest, AStruckSymbolGoesBeforeATouchedOneAndAMissFallsBackToTheTouch) {
    // It lies sqrt(20 x 20 + 60 x 60) = 63 from the anchor, inside the touch reach of 82, so it
    // would be chosen if the strike did not come first.
    symbol(12, kPlainRow, {-20.0f, 0.0f, -60.0f, 0.0f});  // touched, out of the tool's range
    FMEnemy* hit = symbol(13, kPlainRow, plus(tool(), 0.0f, -kPlainRaise, 150.0f));
    swing();
    EXPECT_TRUE(core.checkEnemyContact(false));
    EXPECT_EQ(lastEncounter()[2], 13);
    EXPECT_EQ(lastEncounter()[4], 1);

    hit->setPosition(plus(tool(), 0.0f, -kPlainRaise, 250.0f));  // the swing misses
    EXPECT_TRUE(core.checkEnemyContact(false));
    EXPECT_EQ(lastEncounter()[2], 12);
    EXPECT_EQ(lastEncounter()[4], 0) << "a touch is never a first strike";
    EXPECT_FALSE(core.checkEnemyContact(true)) << "blinking: the touch does not count";
}

TEST_F(EnemyContactTest, AForcedEncounterSymbolNeverStartsOne) {
    FMEnemy* forced = symbol(14, kPlainRow, plus(tool(), 0.0f, -kPlainRaise, 10.0f));
    // Moved to the player's anchor for the touch; the strike half below puts it back at the tool.
    forced->setPosition({10.0f, 0.0f, 0.0f, 0.0f});
    brainOf(forced)->forced = true;
    EXPECT_FALSE(core.checkEnemyContact(false)) << "touched";
    forced->setPosition(plus(tool(), 0.0f, -kPlainRaise, 10.0f));
    swing();
    EXPECT_FALSE(core.checkEnemyContact(false)) << "struck";
    // The forced test comes before the event id is written and before the request, so a refused
    // contact leaves both the symbol and the state core as they were.
    EXPECT_EQ(states->requestCount("requestEncount"), 0);
    EXPECT_NE(forced->chara->charaId, 391);
}

// Runs the check through the normal state's step instead of calling it on the core. The step has
// to respect the player's switch and hand on the blink as strikeOnly, so the same standing symbol
// is refused twice and then accepted.
TEST_F(EnemyContactTest, TheNormalStatesContactStepPassesTheBlinkAndNeedsTheSwitch) {
    FMEnemy* enemy = symbol(15, kPlainRow, {30.0f, 0.0f, 0.0f, 0.0f});
    FMStateNormalLink& link = fmStateNormalLink();
    player->enemyContactEnabled = 0;
    EXPECT_FALSE(link.run(FMNormalStep::kCheckEnemyContact, 0.0f)) << "the switch is off";
    EXPECT_EQ(states->requestCount("requestEncount"), 0);
    EXPECT_NE(enemy->chara->charaId, 391) << "not even looked at";
    player->enemyContactEnabled = 1;
    player->startBlink();
    ASSERT_TRUE(player->isBlinking());
    EXPECT_FALSE(link.run(FMNormalStep::kCheckEnemyContact, 0.0f));
    // Ends the blink by emptying its timer, with no need to run frames.
    player->blinkTimer.remaining = 0.0f;
    EXPECT_TRUE(link.run(FMNormalStep::kCheckEnemyContact, 0.0f));
    EXPECT_EQ(lastEncounter()[2], 15);
}

// Without a player both searches return at their first test, and the check must not reach for the
// player's brain or action window.
TEST(EnemyContactWithoutAPlayer, FindsNothing) {
    FMCharacterCore core;
    FMCharacterCore::EnemyContact out;
    EXPECT_FALSE(core.findTouchedEnemy(out));
    EXPECT_FALSE(core.findStruckEnemy(out));
    EXPECT_FALSE(core.checkEnemyContact(false));
    EXPECT_FALSE(fmStateNormalLink().run(FMNormalStep::kCheckEnemyContact, 0.0f));
}

}  // namespace
}  // namespace fm_character_core_contact_test
