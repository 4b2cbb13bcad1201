// The burst gauge (its levels, bounds, start value, carried value and display) and the chain
// counter (which hits count, its animations, its reset and the battle's best).
#include "battle/hud/btl_hud_burst.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/btl_globals.h"
#include "battle/chara/btl_test_chara.h"
#include "battle/hud/btl_hud_test_support.h"
#include "save/state/event_state.h"
#include "save/state/global_state.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace btl_hud_burst_test {
namespace {

using btl_hud_test::BtlHudTest;
using btl_hud_test::el;

// The gauge and the chain read and write global words, so the fixture saves the three it changes
// and writes them back afterwards.
class BtlHudBurstTest : public BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        resetEventProgress();
        m_carry = getGlobalWord(kGlobalBattleValue);
        m_kind = battleScriptVars[kBattleWordMusicKind];
        m_bonus = battleStateBlock[kBattleWordChainBonus];
        // Any kind but 4 makes the gauge start from the carried value, which the next line sets to
        // 1000.
        battleScriptVars[kBattleWordMusicKind] = 0;
        setGlobalWord(kGlobalBattleValue, 1000);
    }
    void TearDown() override {
        resetEventProgress();
        setGlobalWord(kGlobalBattleValue, m_carry);
        battleScriptVars[kBattleWordMusicKind] = m_kind;
        battleStateBlock[kBattleWordChainBonus] = m_bonus;
        BtlHudTest::TearDown();
    }
    // The gauge levels 2 and 3 open with events 189 and 190.
    static void openLevel(std::int32_t level) {
        // Level 3 sets both flags and level 1 clears both. A gauge reads them in its constructor,
        // so this has to be called before the gauge is made.
        eventProgress().execFlag[189] = level >= 2 ? 1 : 0;
        eventProgress().execFlag[190] = level >= 3 ? 1 : 0;
    }

private:
    std::int32_t m_carry = 0;
    std::int32_t m_kind = 0;
    std::int32_t m_bonus = 0;
};

TEST_F(BtlHudBurstTest, LevelsComeFromTheEventsAndSetTheBounds) {
    struct Case {
        bool event189, event190;
        std::int32_t level, min, max;
    };
    // The third case has event 190 without 189 and still expects level 3. The lower bound is 1000
    // at both level 2 and level 3; only the upper one grows.
    const Case cases[] = {
        {false, false, 1, 0, 1000},
        {true, false, 2, 1000, 2000},
        {false, true, 3, 1000, 3000},
        {true, true, 3, 1000, 3000},
    };
    for (const Case& c : cases) {
        eventProgress().execFlag[189] = c.event189 ? 1 : 0;
        eventProgress().execFlag[190] = c.event190 ? 1 : 0;
        // Without a root the gauge finds no text and no fill, but its level and bounds do not
        // depend on them.
        BtlHudBurst burst(nullptr, &battle);
        EXPECT_EQ(burst.level, c.level) << c.event189 << c.event190;
        EXPECT_EQ(burst.min, c.min) << c.level;
        EXPECT_EQ(burst.max, c.max) << c.level;
    }
}

TEST_F(BtlHudBurstTest, AddSubtractAndSetStayWithinTheLevelsBounds) {
    enum Op { kAdd, kSubtract, kSet };
    struct Case {
        std::int32_t level, start;
        Op op;
        std::int32_t amount, expected;
    };
    // The factor changes exactly at 1000: at level 2, 900 plus 100 counts double and gives 1100,
    // and 1000 plus 100 counts once and gives 1100 too. Negative amounts are allowed, and the
    // result is still held at the lower bound.
    const Case cases[] = {
        // Below one charge the amount counts double.
        {2, 900, kAdd, 100, 1100},       {2, 1000, kAdd, 100, 1100},
        {3, 900, kAdd, 600, 2100},       {1, 900, kAdd, 100, 1000},
        {1, 1000, kAdd, 100, 1000},      {1, 400, kAdd, 100, 600},
        {2, 1900, kAdd, 500, 2000},      {1, 500, kSubtract, 100, 300},
        {1, 100, kSubtract, 100, 0},     {3, 1500, kSubtract, 300, 1200},
        {3, 1200, kSubtract, 300, 1000}, {3, 1000, kSubtract, 1, 1000},
        {3, 1000, kAdd, -500, 1000},     {3, 2000, kSet, 0, 1000},
        {3, 2000, kSet, 5000, 3000},     {1, 700, kSet, -1, 0},
        {2, 1500, kSet, 1234, 1234},
    };
    for (const Case& c : cases) {
        openLevel(c.level);
        BtlHudBurst burst(nullptr, &battle);
        ASSERT_EQ(burst.level, c.level);
        // Written directly and not through setValue, which would lift a start of 900 to the lower
        // bound of 1000 at levels 2 and 3.
        burst.value = c.start;
        if (c.op == kAdd) burst.add(c.amount);
        if (c.op == kSubtract) burst.subtract(c.amount);
        if (c.op == kSet) burst.setValue(c.amount);
        EXPECT_EQ(burst.value, c.expected)
            << c.level << " " << c.start << " " << c.op << " " << c.amount;
    }
}

TEST_F(BtlHudBurstTest, TheGaugeStartsFromTheCarryExceptInBattlesOfKindFour) {
    setGlobalWord(kGlobalBattleValue, 1234);
    openLevel(2);
    BtlHudBurst carried(nullptr, &battle);
    EXPECT_EQ(carried.value, 1234);
    EXPECT_FLOAT_EQ(carried.shown, 1233.0f);
    // The carry of 1234 and the level stay the same, so the kind alone accounts for the empty
    // start of the second gauge.
    battleScriptVars[kBattleWordMusicKind] = 4;
    BtlHudBurst empty(nullptr, &battle);
    EXPECT_EQ(empty.value, 0);
    // -1 is one off from 0, so an empty gauge is drawn by its first update as well.
    EXPECT_FLOAT_EQ(empty.shown, -1.0f);

    // Only dropCarry writes the carry: a battle's end value is not carried on.
    carried.add(300);
    EXPECT_EQ(getGlobalWord(kGlobalBattleValue), 1234);
    BtlHudBurst::dropCarry();
    EXPECT_EQ(getGlobalWord(kGlobalBattleValue), 0);
}

TEST_F(BtlHudBurstTest, TheDisplayRunsAfterTheValue) {
    vantor::UIDataBase db;
    loadLayout(
        db,
        {el("node", {{"name", "chainlink"}},
            {el("text", {{"name", "text_link"}}), el("anim_ctrl", {{"name", "chainlink_up"}})})});
    openLevel(3);
    // 1150 lies 150 above level 3's lower bound, which gives both the number and the fill
    // something to show on the first update.
    setGlobalWord(kGlobalBattleValue, 1150);
    BtlHudBurst burst(find(db, "chainlink"), &battle);
    vantor::UIText* text = find(db, "chainlink/text_link")->asText();
    vantor::UIAnimCtrl* fill = find(db, "chainlink/chainlink_up")->asAnimCtrl();
    const auto shownText = [&] { return text->getJText()->text(); };

    // One off at the start: the first update draws.
    EXPECT_TRUE(burst.update(0.1f));
    // The display starts at 1149 and could rise by 150 in this time, but it stops at the value.
    EXPECT_FLOAT_EQ(burst.shown, 1150.0f);
    EXPECT_EQ(shownText(), "115");
    EXPECT_FLOAT_EQ(fill->time, 0.075f);  // (1150 - 1000) / 2000

    // Up at 1500 per second, down at 1000, stopping at the value.
    burst.setValue(3000);
    // 0.1 seconds at 1500 per second add 150 to 1150. The next step adds 750 and reaches 2050, and
    // the one after would reach 3550 but is held at 3000.
    burst.update(0.1f);
    EXPECT_FLOAT_EQ(burst.shown, 1300.0f);
    EXPECT_EQ(shownText(), "130");
    burst.update(0.5f);
    EXPECT_FLOAT_EQ(burst.shown, 2050.0f);
    burst.update(1.0f);
    EXPECT_FLOAT_EQ(burst.shown, 3000.0f);
    EXPECT_FLOAT_EQ(fill->time, 1.0f);
    burst.setValue(1000);
    // A quarter of a second at 1000 per second takes 250 off 3000. The long step after it would
    // pass the value and stops at 1000, where the fill is 0.
    burst.update(0.25f);
    EXPECT_FLOAT_EQ(burst.shown, 2750.0f);
    EXPECT_EQ(shownText(), "275");
    burst.update(5.0f);
    EXPECT_FLOAT_EQ(burst.shown, 1000.0f);
    EXPECT_FLOAT_EQ(fill->time, 0.0f);

    // At the value nothing is redrawn.
    text->setText("x");
    // The text "x" and the time 0.5 are values that the gauge would not show at 1000, so a redraw
    // would replace them and be noticed.
    fill->time = 0.5f;
    burst.update(0.1f);
    EXPECT_EQ(shownText(), "x");
    EXPECT_FLOAT_EQ(fill->time, 0.5f);

    // The carry is still 1150, so this gauge also starts one off and its update goes through the
    // drawing steps with neither a text nor a fill.
    BtlHudBurst rootless(nullptr, &battle);
    EXPECT_FALSE(rootless.update(0.1f));
}

class BtlHudChainTest : public BtlHudBurstTest {
protected:
    void SetUp() override {
        BtlHudBurstTest::SetUp();
        if (HasFatalFailure()) return;
        loadLayout(db,
                   {el("node", {{"name", "chain"}},
                       {el("text", {{"name", "chain_text"}}), el("text", {{"name", "damage_text"}}),
                        el("anim_ctrl", {{"name", "enter"}}), el("anim_ctrl", {{"name", "exit"}}),
                        el("anim_ctrl", {{"name", "up"}})})});
        // The chain part looks its nodes up in its constructor, so it is made only after the
        // layout has loaded.
        if (HasFatalFailure()) return;
        chain = std::make_unique<BtlHudChain>(find(db, "chain"));
    }
    void TearDown() override {
        // The chain part points to nodes of the layout, so it goes before the layout is unloaded.
        chain.reset();
        db.unload();
        BtlHudBurstTest::TearDown();
    }
    vantor::UIAnimCtrl* anim(const char* name) {
        return find(db, (std::string("chain/") + name).c_str())->asAnimCtrl();
    }
    std::string text(const char* name) {
        return find(db, (std::string("chain/") + name).c_str())->asText()->getJText()->text();
    }
    // Which of the three animations the last call started.
    std::string played() {
        std::string out;
        for (const char* name : {"enter", "exit", "up"}) {
            if (anim(name)->playing) out += name;
            // Each flag is cleared after it is read, so the next call reports just what was
            // started since. Two animations at once would show up as joined names, such as
            // "enterup".
            anim(name)->playing = false;
        }
        return out;
    }

    vantor::UIDataBase db;
    std::unique_ptr<BtlHudChain> chain;
    TestActChara party{&battle, kBtlCharaParty};
    TestActChara ally{&battle, kBtlCharaParty};
    TestActChara monster{&battle, kBtlCharaMonster};
};

TEST_F(BtlHudChainTest, OnlyThePartysHitsOnMonstersCount) {
    // One pair for each way a hit can fail to count: a monster's hit, a hit on an ally, no
    // attacker and no target. None of them may start the chain, so the first valid hit below still
    // plays "enter".
    chain->addHit(&monster, &party, 40);
    chain->addHit(&party, &ally, 40);
    chain->addHit(nullptr, &monster, 40);
    chain->addHit(&party, nullptr, 40);
    EXPECT_EQ(chain->count, 0);
    EXPECT_EQ(played(), "");

    chain->addHit(&party, &monster, 25);
    EXPECT_EQ(played(), "enter");
    // Another party member carries the same chain on: "up" plays and not "enter".
    chain->addHit(&ally, &monster, 30);
    EXPECT_EQ(played(), "up");
    // A monster's hit in the middle of a chain neither counts nor ends it: the count stays 2, the
    // total 25 + 30 = 55, and the ally remains the last attacker.
    chain->addHit(&monster, &ally, 99);
    EXPECT_EQ(played(), "");
    EXPECT_EQ(chain->count, 2);
    EXPECT_EQ(chain->total, 55);
    EXPECT_EQ(chain->lastAttacker, &ally);
    EXPECT_EQ(text("chain_text"), "2");
    EXPECT_EQ(text("damage_text"), "55");
}

TEST_F(BtlHudChainTest, ResetEndsTheChainAndTheBonusButNotTheBattlesBest) {
    EXPECT_EQ(battleMaxChainCount, 0);
    EXPECT_EQ(battleMaxChainTotal, 0);
    for (std::int32_t damage : {10, 20, 30}) chain->addHit(&party, &monster, damage);
    // Clears the animations the three hits started, so that the next check sees only what reset
    // plays.
    played();
    // A bonus other than 0, so that the reset has something to clear.
    battleStateBlock[kBattleWordChainBonus] = 25;
    chain->reset();
    EXPECT_EQ(played(), "exit");
    EXPECT_EQ(chain->count, 0);
    EXPECT_EQ(chain->total, 0);
    EXPECT_EQ(chain->lastAttacker, nullptr);
    EXPECT_EQ(battleStateBlock[kBattleWordChainBonus], 0);
    // The best values are those of the finished chain: three hits and 10 + 20 + 30 = 60.
    EXPECT_EQ(battleMaxChainCount, 3);
    EXPECT_EQ(battleMaxChainTotal, 60);

    // A new chain starts with "enter"; the best count and the best total go separately.
    chain->addHit(&party, &monster, 100);
    EXPECT_EQ(played(), "enter");
    // The new chain has one hit, which does not beat 3, but its total of 100 beats 60.
    EXPECT_EQ(battleMaxChainCount, 3);
    EXPECT_EQ(battleMaxChainTotal, 100);

    // The next battle's chain part starts the best again.
    BtlHudChain next(nullptr);
    // Constructing the part is what clears the best values; the first chain part still exists at
    // this point.
    EXPECT_EQ(battleMaxChainCount, 0);
    EXPECT_EQ(battleMaxChainTotal, 0);
    // The chain part has no update of its own, so the base's answer comes through: true with a
    // root, false without one.
    EXPECT_TRUE(chain->update(0.1f));
    EXPECT_FALSE(next.update(0.1f));
}

}  // namespace
}  // namespace btl_hud_burst_test
