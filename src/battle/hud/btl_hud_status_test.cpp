// The status indicator: its parameter and condition slots with their icons, the redraw of a
// single change that turned round, the cycling through several and the redraw when the shown
// one ends.
#include "battle/hud/btl_hud_status.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/hud/btl_hud_panel_test_support.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"

namespace btl_hud_status_test {
namespace {

using btl_hud_test::el;
using btl_hud_test::Element;
using btl_hud_test::PanelChara;

// Binds a parameter indicator and a condition indicator to the same panel and feeds both from one
// character. Each test changes that character, calls refresh or cycle by hand and reads back the
// slot state and the nodes.
class StatusIndicatorTest : public btl_hud_test::BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failure in the base
        // SetUp or in loadLayout has to be checked for here before going on.
        if (HasFatalFailure()) return;
        std::vector<Element> nodes = btl_hud_test::indicatorNodes("param_change");
        btl_hud_test::append(nodes, btl_hud_test::indicatorNodes("condition"));
        loadLayout(db, {el("node", {{"name", "panel"}}, std::move(nodes))});
        if (HasFatalFailure()) return;
        panel = find(db, "panel");
        params.bind(panel);
        conditions.bind(panel);
        // The tests use the bound icons and animations without null checks, so a layout that
        // failed to bind should stop here.
        ASSERT_NE(params.nowIcon, nullptr);
        ASSERT_NE(conditions.outAnim, nullptr);
        auto owned = std::make_unique<PanelChara>(&battle, kBtlCharaMonster);
        // The raw pointer is taken before ownership moves to the battle; it is usable until
        // removeAll in TearDown.
        chara = owned.get();
        battle.charas->adopt(std::move(owned));
    }
    void TearDown() override {
        // The characters' receivers live on the engine heaps the base tears down.
        battle.charas->removeAll();
        // The layout is unloaded before the base TearDown, while the engine is still up.
        db.unload();
        BtlHudTest::TearDown();
    }
    static std::int32_t nowImage(const BtlHudStatusIndicator& i) { return i.nowIcon->getImageNo(); }

    vantor::UIDataBase db;
    vantor::UINode* panel = nullptr;
    BtlHudStatusIndicator params{true};
    BtlHudStatusIndicator conditions{false};
    PanelChara* chara = nullptr;
};

TEST_F(StatusIndicatorTest, EachParameterChangeHasItsSlotAndIcon) {
    struct Case {
        std::int32_t param;
        std::int32_t change;
        std::int32_t slot;  // -1: nothing shown
        std::int32_t icon;
    };
    // A raised parameter shows the image equal to its slot, a lowered one the next image. The last
    // two rows are parameters that no slot follows.
    const Case cases[] = {
        {BtlChara::kAttack, 3, 0, 0},   {BtlChara::kAttack, -3, 0, 1},
        {BtlChara::kDefence, 1, 2, 2},  {BtlChara::kDefence, -1, 2, 3},
        {BtlChara::kSpeed, 2, 4, 4},    {BtlChara::kSpeed, -2, 4, 5},
        {BtlChara::kLevel, 1, 8, 8},    {BtlChara::kLevel, -1, 8, 9},
        {BtlChara::kMaxHp, 50, -1, -1}, {BtlChara::kEvasion, 5, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.param << " by " << c.change);
        params.reset();
        // 77 is no slot's image, so an icon that refresh left alone can be told from one set to 0.
        params.nowIcon->setImageNo(77, false);
        // Both nodes start visible, so finding one hidden afterwards proves that refresh hid it.
        btl_hud::setVisible(params.prev, true);
        btl_hud::setVisible(params.now, true);
        chara->change(c.param, c.change);
        params.refresh(*chara);
        // Ends the change before the next case, which would otherwise find two active slots. The
        // indicator keeps its result until the next refresh.
        chara->change(c.param, 0);
        EXPECT_EQ(params.shown, c.slot);
        EXPECT_EQ(params.activeCount, c.slot >= 0 ? 1 : 0);
        EXPECT_FALSE(params.prev->isVisible());
        EXPECT_EQ(params.now->isVisible(), c.slot >= 0);
        EXPECT_EQ(nowImage(params), c.slot >= 0 ? c.icon : 77);
    }
}

TEST_F(StatusIndicatorTest, EachConditionHasItsSlotAndIcon) {
    const std::int32_t kinds[] = {17, 18, 19, 20, 21, 22, 23, 24, 1};
    for (std::int32_t slot = 0; slot < 9; ++slot) {
        SCOPED_TRACE(kinds[slot]);
        conditions.reset();
        chara->addStatus(kinds[slot], 0, 0, 0);
        conditions.refresh(*chara);
        // Removed at once so that the next pass has a single active condition; the checks below
        // read what refresh stored.
        chara->removeStatus(kinds[slot]);
        EXPECT_EQ(conditions.shown, slot);
        EXPECT_EQ(conditions.activeCount, 1);
        EXPECT_TRUE(conditions.now->isVisible());
        EXPECT_EQ(nowImage(conditions), slot) << "a decreased flag never shifts a condition";
    }
    conditions.reset();
    chara->addStatus(25, 0, 0, 0);
    // The loop left the now node visible, so this refresh has to hide it as well as find no active
    // slot.
    conditions.refresh(*chara);
    EXPECT_EQ(conditions.shown, -1) << "25 is no condition of the panel";
    EXPECT_FALSE(conditions.now->isVisible());
}

TEST_F(StatusIndicatorTest, ASingleChangeThatTurnsRoundIsRedrawnAtOnce) {
    chara->change(BtlChara::kAttack, 4);
    params.refresh(*chara);
    ASSERT_EQ(nowImage(params), 0);
    chara->change(BtlChara::kAttack, -4);
    // The shown slot is 0 before and after, so only the change of direction can trigger this
    // redraw from image 0 to image 1.
    params.refresh(*chara);
    EXPECT_EQ(params.shown, 0);
    EXPECT_EQ(nowImage(params), 1);
    chara->change(BtlChara::kAttack, 6);
    params.refresh(*chara);
    EXPECT_EQ(nowImage(params), 0);

    // Beside a second change the shown icon waits for the next cycle.
    chara->change(BtlChara::kSpeed, 2);
    params.refresh(*chara);
    chara->change(BtlChara::kAttack, -6);
    // Attack is now lowered, but with two active slots the redraw is skipped: nowIcon keeps image
    // 0 although iconImage(0) already gives 1.
    params.refresh(*chara);
    EXPECT_EQ(params.activeCount, 2);
    EXPECT_EQ(nowImage(params), 0);
    params.cycle();
    EXPECT_EQ(params.prevIcon->getImageNo(), 1) << "the outgoing icon as it stands now";
    // Speed is raised in slot 4, so its image is 4.
    EXPECT_EQ(nowImage(params), 4);
}

TEST_F(StatusIndicatorTest, CyclingVisitsEveryActiveSlotAndWraps) {
    // Kinds 17, 20 and 1 sit in slots 0, 3 and 8.
    for (std::int32_t kind : {17, 20, 1}) chara->addStatus(kind, 0, 0, 0);
    conditions.refresh(*chara);
    ASSERT_EQ(conditions.shown, 0);
    ASSERT_FALSE(conditions.prev->isVisible());
    // Starting from slot 0, the third cycle wraps from 8 back to 0 and the fourth shows that the
    // round repeats.
    const std::int32_t order[] = {3, 8, 0, 3};
    std::int32_t before = 0;
    for (std::int32_t next : order) {
        SCOPED_TRACE(next);
        // Cleared on each pass, so the checks below prove that this cycle started both animations.
        conditions.outAnim->playing = false;
        conditions.inAnim->playing = false;
        // A refresh between cycles must keep the shown slot; falling back to the first active one
        // would break the order.
        conditions.refresh(*chara);
        conditions.cycle();
        EXPECT_TRUE(conditions.prev->isVisible());
        // A condition's image equals its slot, so the previous slot number is also the expected
        // outgoing image.
        EXPECT_EQ(conditions.prevIcon->getImageNo(), before);
        EXPECT_TRUE(conditions.outAnim->playing);
        EXPECT_EQ(conditions.shown, next);
        EXPECT_EQ(nowImage(conditions), next);
        EXPECT_TRUE(conditions.now->isVisible());
        EXPECT_TRUE(conditions.inAnim->playing);
        before = next;
    }
}

TEST_F(StatusIndicatorTest, OneActiveSlotNeverCycles) {
    chara->addStatus(22, 0, 0, 0);
    conditions.refresh(*chara);
    conditions.cycle();
    // Kind 22 is slot 5. As the only active slot it makes cycle return before it touches a node or
    // an animation.
    EXPECT_EQ(conditions.shown, 5);
    EXPECT_FALSE(conditions.prev->isVisible());
    EXPECT_FALSE(conditions.outAnim->playing);
    EXPECT_FALSE(conditions.inAnim->playing);
}

TEST_F(StatusIndicatorTest, WhenTheShownSlotEndsTheFirstActiveOneIsShown) {
    for (std::int32_t kind : {17, 20, 1}) chara->addStatus(kind, 0, 0, 0);
    conditions.refresh(*chara);
    conditions.cycle();
    ASSERT_EQ(conditions.shown, 3);
    chara->removeStatus(20);
    // Kind 20 was slot 3, the shown one. Its end resets shown to -1, and the search falls back to
    // the lowest active slot, not to the next one after 3.
    conditions.refresh(*chara);
    EXPECT_EQ(conditions.shown, 0);
    EXPECT_EQ(nowImage(conditions), 0);
    EXPECT_FALSE(conditions.prev->isVisible()) << "the outgoing icon goes with a redraw";
    EXPECT_EQ(conditions.activeCount, 2);

    chara->removeStatus(17);
    chara->removeStatus(1);
    // With no slot active, refresh hides the now node and returns before it picks a new slot, so
    // shown stays -1.
    conditions.refresh(*chara);
    EXPECT_EQ(conditions.shown, -1);
    EXPECT_EQ(conditions.activeCount, 0);
    EXPECT_FALSE(conditions.now->isVisible());
}

}  // namespace
}  // namespace btl_hud_status_test
