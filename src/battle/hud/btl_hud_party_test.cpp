// The party status panels: filling from the formation on the first update, the numbers, gauges,
// faces and warning colours, redrawing only on change, the support mark, and the indicators'
// cycling from the fourth update on.
#include "battle/hud/btl_hud_party.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "battle/hud/btl_hud_panel_test_support.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace btl_hud_party_test {
namespace {

using btl_hud_test::el;
using btl_hud_test::Element;
using btl_hud_test::PanelChara;

// Builds the node tree of one panel with the names the constructor looks up; a name spelt
// differently here would leave that pointer unfound. The number is padded to two digits, so p = 2
// gives "party_status_02".
Element panelElement(int p) {
    char name[32];
    std::snprintf(name, sizeof name, "party_status_%02d", p);
    std::vector<Element> nodes = {
        el("text", {{"name", "hp_text"}}),
        el("text", {{"name", "mp_text"}}),
        el("anim_ctrl", {{"name", "gauge_hp_move"}}),
        el("anim_ctrl", {{"name", "gauge_mp_move"}}),
        el("image", {{"name", "face_normal"}}),
        el("image", {{"name", "face_dead"}}),
        el("node", {{"name", "hp"}}),
        el("node", {{"name", "mp"}}),
        el("image", {{"name", "support"}}),
    };
    btl_hud_test::append(nodes, btl_hud_test::indicatorNodes("param_change"));
    btl_hud_test::append(nodes, btl_hud_test::indicatorNodes("condition"));
    return el("node", {{"name", name}}, std::move(nodes));
}

// Loads a "party" layout of four panels and puts a BtlHudParamPartyS on it. A test adds characters
// to the battle's manager, changes their values, calls update and reads numbers, colours, pictures
// and animation times back from the nodes. Members added before the first update are placed by it;
// later ones need refreshAll. Some tests also scribble on nodes to see what is rewritten, since
// the part compares with its own cache and not with the nodes.
class PartyPanelTest : public btl_hud_test::BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<Element> panels;
        for (int p = 0; p < BtlHudParamPartyS::kPanels; ++p) panels.push_back(panelElement(p));
        loadLayout(db, {el("node", {{"name", "party"}}, std::move(panels))});
        if (HasFatalFailure()) return;
        part = std::make_unique<BtlHudParamPartyS>(find(db, "party"), &battle);
    }
    void TearDown() override {
        // The destructor hides the root, so the part has to go while the layout is still loaded.
        part.reset();
        // The characters' receivers live on the engine heaps the base tears down.
        battle.charas->removeAll();
        db.unload();
        BtlHudTest::TearDown();
    }
    PanelChara* addMember(std::int32_t slot, std::int32_t member) {
        auto owned = std::make_unique<PanelChara>(&battle, kBtlCharaParty);
        PanelChara* chara = owned.get();
        // slotNo chooses the panel and kindId the face picture.
        chara->slotNo = slot;
        chara->kindId = member;
        battle.charas->adopt(std::move(owned));
        return chara;
    }
    vantor::UINode* node(int p, const char* path = nullptr) {
        char name[32];
        std::snprintf(name, sizeof name, "party_status_%02d", p);
        vantor::UINode* panel = find(db, name);
        return path != nullptr && panel != nullptr ? panel->findNode(path) : panel;
    }
    std::string text(int p, const char* name) {
        return node(p, name)->asText()->getJText()->text();
    }
    vantor::UIImage* image(int p, const char* name) { return node(p, name)->asImage(); }
    vantor::UIAnimCtrl* anim(int p, const char* path) { return node(p, path)->asAnimCtrl(); }
    std::uint32_t colour(int p, const char* group) { return node(p, group)->color.word(); }
    void updates(int n, float dt) {
        for (int i = 0; i < n; ++i) part->update(dt);
    }

    static constexpr std::uint32_t kWhite = 0xffffffffu;
    // The words hold red in the lowest byte and alpha in the highest: {255, 128, 0, 255} is ff 80
    // 00 ff from the bottom up, which reads 0xff0080ff.
    static constexpr std::uint32_t kOrange = 0xff0080ffu;
    static constexpr std::uint32_t kRed = 0xff0000ffu;

    vantor::UIDataBase db;
    std::unique_ptr<BtlHudParamPartyS> part;
};

TEST_F(PartyPanelTest, TheFirstUpdateFillsThePanelsByFormationSlot) {
    PanelChara* first = addMember(2, 6);
    first->setHp(30, 120);
    first->setMp(10, 40);
    PanelChara* second = addMember(0, 3);
    auto monster = std::make_unique<PanelChara>(&battle, kBtlCharaMonster);
    // A valid slot for the monster, so that its kind is what keeps panel 1 empty.
    monster->slotNo = 1;
    battle.charas->adopt(std::move(monster));
    EXPECT_EQ(part->panelChara(2), nullptr) << "nothing before the first update";

    EXPECT_TRUE(part->update(0.0f));
    EXPECT_EQ(part->panelChara(0), second);
    EXPECT_EQ(part->panelChara(1), nullptr) << "a monster has no panel";
    EXPECT_EQ(part->panelChara(2), first);
    EXPECT_EQ(part->panelChara(3), nullptr);
    EXPECT_TRUE(node(0)->isVisible());
    EXPECT_FALSE(node(1)->isVisible());
    EXPECT_TRUE(node(2)->isVisible());
    EXPECT_FALSE(node(3)->isVisible());

    EXPECT_EQ(image(2, "face_normal")->getImageNo(), 6);
    EXPECT_EQ(image(2, "face_dead")->getImageNo(), 6);
    EXPECT_EQ(image(0, "face_normal")->getImageNo(), 3);
    EXPECT_EQ(text(2, "hp_text"), "30");
    EXPECT_EQ(text(2, "mp_text"), "10");
    // 90 of 120 HP and 30 of 40 MP are lost, both 0.75.
    EXPECT_FLOAT_EQ(anim(2, "gauge_hp_move")->time, 0.75f);
    EXPECT_FLOAT_EQ(anim(2, "gauge_mp_move")->time, 0.75f);
    EXPECT_FLOAT_EQ(anim(0, "gauge_hp_move")->time, 0.0f);
    // The indicators' nodes are hidden since the member's parameters are at their base and it has
    // no conditions.
    for (const char* icon :
         {"param_change_prev", "param_change_now", "condition_prev", "condition_now"})
        EXPECT_FALSE(node(0, icon)->isVisible()) << icon;
}

TEST_F(PartyPanelTest, ThePhasesRunTwoToFiveAndAMemberJoinsOnlyThroughRefreshAll) {
    addMember(0, 0);
    // The phase after each update; it starts at 2 and stops at 5.
    const std::int32_t phases[] = {3, 4, 5, 5, 5};
    for (std::int32_t phase : phases) {
        part->update(0.0f);
        EXPECT_EQ(part->phase(), phase);
    }
    PanelChara* late = addMember(1, 4);
    // The fill happened in the first update, so another update leaves the newcomer out.
    part->update(0.0f);
    EXPECT_EQ(part->panelChara(1), nullptr);
    part->refreshAll();
    EXPECT_EQ(part->panelChara(1), late);
    EXPECT_TRUE(node(1)->isVisible());
}

TEST_F(PartyPanelTest, TheNumbersWarnInAPinchAndWhenDown) {
    struct Case {
        std::int32_t hp;
        std::int32_t maxHp;
        std::uint32_t colour;
        bool dead;
    };
    // A quarter of the maximum or less is a pinch here: 25 of 100 is, 26 is not, 1 of 3 is not,
    // and 33 of 133 is because a quarter of 133 is 33.25. Each row differs from the one before in
    // HP, so each one redraws.
    const Case cases[] = {
        {0, 100, kRed, true},      {25, 100, kOrange, false}, {26, 100, kWhite, false},
        {100, 100, kWhite, false}, {1, 3, kWhite, false},     {33, 133, kOrange, false},
    };
    PanelChara* member = addMember(1, 2);
    part->update(0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " of " << c.maxHp);
        member->setHp(c.hp, c.maxHp);
        part->update(0.0f);
        EXPECT_EQ(colour(1, "hp"), c.colour);
        EXPECT_EQ(colour(1, "mp"), c.colour);
        EXPECT_EQ(image(1, "face_normal")->isVisible(), !c.dead);
        EXPECT_EQ(image(1, "face_dead")->isVisible(), c.dead);
        EXPECT_EQ(text(1, "hp_text"), std::to_string(c.hp));
        EXPECT_FLOAT_EQ(anim(1, "gauge_hp_move")->time,
                        static_cast<float>(c.maxHp - c.hp) / static_cast<float>(c.maxHp));
    }
}

TEST_F(PartyPanelTest, OnlyHpMaxHpAndMpRedrawTheNumbers) {
    PanelChara* member = addMember(0, 1);
    member->setMp(20, 40);
    part->update(0.0f);
    ASSERT_EQ(text(0, "mp_text"), "20");
    // Overwrites one text, one gauge and one colour; whatever is still there after an update was
    // not redrawn.
    auto scribble = [&] {
        node(0, "mp_text")->asText()->setText("x");
        anim(0, "gauge_mp_move")->time = 9.0f;
        node(0, "hp")->color = {1, 2, 3, 4};
    };

    scribble();
    member->setMp(20, 80);
    part->update(0.0f);
    EXPECT_EQ(text(0, "mp_text"), "x") << "the maximum MP alone redraws nothing";
    EXPECT_FLOAT_EQ(anim(0, "gauge_mp_move")->time, 9.0f);
    EXPECT_EQ(node(0, "hp")->color.r, 1);

    // (80 - 60) / 80 = 0.25, already with the new maximum of 80. The redraw also puts the
    // scribbled colour back to white.
    member->setMp(60, 80);
    part->update(0.0f);
    EXPECT_EQ(text(0, "mp_text"), "60");
    EXPECT_FLOAT_EQ(anim(0, "gauge_mp_move")->time, 0.25f);
    EXPECT_EQ(colour(0, "hp"), kWhite);

    scribble();
    // HP keeps its 100 and the maximum doubles, so half is lost. One changed value rewrites all
    // the numbers, the MP text included.
    member->setHp(100, 200);
    part->update(0.0f);
    EXPECT_EQ(text(0, "mp_text"), "60") << "a new maximum HP redraws";
    EXPECT_FLOAT_EQ(anim(0, "gauge_hp_move")->time, 0.5f);
}

TEST_F(PartyPanelTest, TheSupportMarkIsTouchedOnlyWhenItChanges) {
    PanelChara* member = addMember(3, 0);
    vantor::UIImage* support = image(3, "support");
    // A picture number put in by hand; it survives because the mark of -1 equals the cached -1.
    support->setImageNo(7, false);
    part->update(0.0f);
    EXPECT_TRUE(support->isVisible()) << "none at the start is no change";
    EXPECT_EQ(support->getImageNo(), 7);

    member->mark = 2;
    part->update(0.0f);
    EXPECT_TRUE(support->isVisible());
    EXPECT_EQ(support->getImageNo(), 2);

    // The cache already holds 2, so both changes made here stay.
    support->setImageNo(9, false);
    support->setVisible(false);
    part->update(0.0f);
    EXPECT_FALSE(support->isVisible());
    EXPECT_EQ(support->getImageNo(), 9);

    part->refreshAll();
    EXPECT_EQ(support->getImageNo(), 9) << "refreshAll keeps the mark's cache";

    // From 2 to -1 is a change, and a negative mark hides the image.
    member->mark = -1;
    support->setVisible(true);
    part->update(0.0f);
    EXPECT_FALSE(support->isVisible());
}

TEST_F(PartyPanelTest, ASingleChangeThatTurnsRoundIsRedrawnInTheSameFrame) {
    PanelChara* member = addMember(0, 0);
    // There is a single change both times, first +5 and then -5, so a redraw cannot rely on the
    // count of changes; pictures 2 and 3 differ.
    member->change(BtlChara::kDefence, 5);
    part->update(0.0f);
    EXPECT_EQ(image(0, "param_change_now/icon")->getImageNo(), 2);
    EXPECT_TRUE(node(0, "param_change_now")->isVisible());
    member->change(BtlChara::kDefence, -5);
    part->update(0.0f);
    EXPECT_EQ(image(0, "param_change_now/icon")->getImageNo(), 3);
    member->change(BtlChara::kDefence, 0);
    part->update(0.0f);
    EXPECT_FALSE(node(0, "param_change_now")->isVisible());
}

TEST_F(PartyPanelTest, TwoConditionsAlternateEveryTwoSecondsFromPhaseFive) {
    PanelChara* two = addMember(0, 0);
    // Conditions 18 and 23 draw pictures 1 and 6, the pair that shown alternates between.
    two->addStatus(18, 0, 0, 0);
    two->addStatus(23, 0, 0, 0);
    PanelChara* one = addMember(1, 1);
    one->addStatus(21, 0, 0, 0);
    vantor::UIAnimCtrl* out = anim(0, "condition_prev/condition_out");
    vantor::UIAnimCtrl* in = anim(0, "condition_now/condition_in");
    vantor::UIImage* now = image(0, "condition_now/icon");
    vantor::UIImage* prev = image(0, "condition_prev/icon");

    // Long frames in phases 2 to 4 leave the timer alone.
    updates(3, 5.0f);
    ASSERT_EQ(part->phase(), 5);
    // 15 s have passed, but the timer is untouched until phase 5.
    EXPECT_FLOAT_EQ(part->cycleTimer(), 2.0f);
    EXPECT_EQ(now->getImageNo(), 1);
    EXPECT_FALSE(out->playing);

    std::int32_t shown = 1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        updates(2, 1.0f);  // down to exactly 0: not yet
        EXPECT_EQ(now->getImageNo(), shown);
        EXPECT_FALSE(out->playing);
        // The timer stands at 0 and goes to -0.5, which cycles: the shown picture moves to the
        // prev icon and the other one comes in.
        part->update(0.5f);
        const std::int32_t next = shown == 1 ? 6 : 1;
        EXPECT_TRUE(out->playing);
        EXPECT_TRUE(in->playing);
        EXPECT_TRUE(node(0, "condition_prev")->isVisible());
        EXPECT_EQ(prev->getImageNo(), shown);
        EXPECT_EQ(now->getImageNo(), next);
        EXPECT_FLOAT_EQ(part->cycleTimer(), 2.0f);
        // Cleared by hand, so the next round's checks see a fresh start and not this one.
        out->playing = false;
        in->playing = false;
        shown = next;
    }
    EXPECT_EQ(image(1, "condition_now/icon")->getImageNo(), 4);
    EXPECT_FALSE(anim(1, "condition_prev/condition_out")->playing) << "one condition stays";
    EXPECT_FALSE(node(1, "condition_prev")->isVisible());
}

TEST_F(PartyPanelTest, AMemberTheBattleDeletedIsNotReadAgain) {
    PanelChara* member = addMember(2, 5);
    member->setHp(40, 100);
    part->update(0.0f);
    // After this the member may not be read; the part drops its pointer and leaves the node drawn.
    battle.charas->remove(member);
    part->update(0.0f);
    EXPECT_EQ(part->panelChara(2), nullptr);
    EXPECT_EQ(text(2, "hp_text"), "40") << "left as last drawn";
    part->refreshAll();
    EXPECT_FALSE(node(2)->isVisible());
}

TEST_F(PartyPanelTest, WithoutARootNothingHappensAndDestructionHidesTheRoot) {
    addMember(0, 0);
    // update returns before the fill and before the phase step, so both stay at their start.
    BtlHudParamPartyS rootless(nullptr, &battle);
    EXPECT_FALSE(rootless.update(0.0f));
    EXPECT_EQ(rootless.phase(), 2);
    EXPECT_EQ(rootless.panelChara(0), nullptr);

    vantor::UINode* root = find(db, "party");
    part->close();
    EXPECT_FALSE(root->isVisible());
    part->open();
    EXPECT_TRUE(root->isVisible());
    // TearDown's own reset then finds nothing to do. The root belongs to db, so it can still be
    // read.
    part.reset();
    EXPECT_FALSE(root->isVisible());
}

}  // namespace
}  // namespace btl_hud_party_test
