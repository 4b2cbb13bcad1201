// The monster status panel: following the projected anchor inside the safe area, the monster's
// numbers written once by setChara, the indicators every frame with their first cycle at once,
// and the enter and exit animations.
#include "battle/hud/btl_hud_monster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/hud/btl_hud_panel_test_support.h"
#include "camera/camera/camera.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace btl_hud_monster_test {
namespace {

using btl_hud_test::el;
using btl_hud_test::Element;
using btl_hud_test::PanelChara;

// Builds a small "monster" layout and a BtlHudParamMonster on it for each test. A test adds a
// character to the battle's manager, hands it to setChara, runs update with a chosen dt and reads
// the results back from the layout's nodes. The battle starts without a camera; a test that needs
// a real projection calls useCamera first.
class MonsterPanelTest : public btl_hud_test::BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        // A fatal assertion in the base's SetUp leaves that function but not this one, so it is
        // checked here before going on with a half-built fixture.
        if (HasFatalFailure()) return;
        std::vector<Element> nodes = {
            el("text", {{"name", "name"}}),
            el("text", {{"name", "lv_text"}}),
            el("text", {{"name", "hp_text"}}),
            el("anim_ctrl", {{"name", "gauge_hp_move"}}),
            el("anim_ctrl", {{"name", "enter"}, {"delay", "0.25"}}),
            el("anim_ctrl", {{"name", "exit"}, {"delay", "0.5"}}),
        };
        btl_hud_test::append(nodes, btl_hud_test::indicatorNodes("param_change"));
        btl_hud_test::append(nodes, btl_hud_test::indicatorNodes("condition"));
        loadLayout(db, {el("node", {{"name", "monster"}}, std::move(nodes))});
        if (HasFatalFailure()) return;
        root = find(db, "monster");
        // The part comes last because it is built from the root node of the loaded layout.
        part = std::make_unique<BtlHudParamMonster>(root, &battle);
    }
    void TearDown() override {
        // The part goes first, while the nodes and the character it points to still exist. The
        // battle's camera pointer is cleared before the camera itself is freed.
        part.reset();
        battle.camera = nullptr;
        camera.reset();
        // The characters' receivers live on the engine heaps the base tears down.
        battle.charas->removeAll();
        db.unload();
        BtlHudTest::TearDown();
    }
    PanelChara* add(std::int32_t kind, const char* name, const Vector4& home) {
        auto owned = std::make_unique<PanelChara>(&battle, kind);
        // The raw pointer is taken before the move, which leaves owned empty. It stays good until
        // the manager removes the character.
        PanelChara* chara = owned.get();
        chara->name = name;
        chara->home = home;
        battle.charas->adopt(std::move(owned));
        return chara;
    }
    void useCamera() {
        camera = std::make_unique<Camera>();
        setupScreenCamera(*camera);
        battle.camera = camera.get();
    }
    std::string text(const char* name) {
        return root->findNode(name)->asText()->getJText()->text();
    }
    vantor::UIAnimCtrl* anim(const char* path) { return root->findNode(path)->asAnimCtrl(); }
    vantor::UIImage* image(const char* path) { return root->findNode(path)->asImage(); }

    vantor::UIDataBase db;
    vantor::UINode* root = nullptr;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<BtlHudParamMonster> part;
};

TEST_F(MonsterPanelTest, ThePanelFollowsTheAnchorInsideTheSafeArea) {
    useCamera();
    const Vector4 centre = projectToScreen(*camera, {640.0f, 360.0f, 0.0f, 1.0f});
    ASSERT_NEAR(centre.x, 640.0f, 0.01f);
    ASSERT_NEAR(centre.y, 360.0f, 0.01f);
    struct Case {
        Vector4 screen;  // where the anchor projects, roughly
        float x;
        float y;
    };
    // A side of -1 means not clamped: the expected value is then worked out from the projection.
    // Otherwise it is the limit: x 5 gives 5 - 20 = -15, raised to 12, and y 700 gives 700 - 137 =
    // 563, cut to 465. In the last row 258.6 is truncated to 258 first, and 258 - 137 is exactly
    // 121; without the truncation y would be 121.6.
    const Case cases[] = {
        {{-900.0f, 360.0f}, 12.0f, -1.0f},  {{5.0f, 360.0f}, 12.0f, -1.0f},
        {{1270.0f, 360.0f}, 808.0f, -1.0f}, {{2400.0f, 360.0f}, 808.0f, -1.0f},
        {{500.0f, 5.0f}, -1.0f, 121.0f},    {{500.0f, 700.0f}, -1.0f, 465.0f},
        {{300.0f, 400.0f}, -1.0f, -1.0f},   {{828.6f, 258.6f}, 808.0f, 121.0f},
    };
    PanelChara* monster = add(kBtlCharaMonster, "Slime", {0.0f, 0.0f, 0.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << ", " << c.screen.y);
        // The screen camera maps world (x, y, 0) to (1280 - x, 720 - y).
        monster->home = {1280.0f - c.screen.x, 720.0f - c.screen.y, 0.0f, 0.0f};
        part->setChara(monster);
        part->update(0.0f);
        const Vector4 s = projectToScreen(*camera, part->anchor());
        ASSERT_NEAR(s.x, c.screen.x, 0.05f);
        ASSERT_NEAR(s.y, c.screen.y, 0.05f);
        // Uses the measured projection and not the table's rough value: a projected 299.98
        // truncates to 299 and gives 279, where 300 would give 280.
        const float x = c.x >= 0.0f ? c.x : static_cast<float>(static_cast<int>(s.x) - 20);
        const float y = c.y >= 0.0f ? c.y : static_cast<float>(static_cast<int>(s.y) - 137);
        EXPECT_FLOAT_EQ(root->position.x, x);
        EXPECT_FLOAT_EQ(root->position.y, y);
        EXPECT_FLOAT_EQ(root->position.z, s.z);
        EXPECT_FLOAT_EQ(root->position.w, s.w);
    }
}

TEST_F(MonsterPanelTest, WithoutACameraTheOriginIsClampedIntoTheCorner) {
    // Values off the expected ones, so a skipped write would show. The origin gives 0 - 20 and 0 -
    // 137, both below the limits, hence 12 and 121.
    root->position = {500.0f, 500.0f, 3.0f, 3.0f};
    EXPECT_TRUE(part->update(0.0f)) << "no character yet";
    EXPECT_FLOAT_EQ(root->position.x, 12.0f);
    EXPECT_FLOAT_EQ(root->position.y, 121.0f);
    EXPECT_FLOAT_EQ(root->position.z, 0.0f);
    EXPECT_FLOAT_EQ(root->position.w, 0.0f);

    BtlHudParamMonster rootless(nullptr, &battle);
    EXPECT_FALSE(rootless.update(0.0f));
}

TEST_F(MonsterPanelTest, SetCharaWritesTheNumbersAndOnlyAMonsterIsTaken) {
    PanelChara* monster = add(kBtlCharaMonster, "Puni", {1.0f, 2.0f, 3.0f, 0.0f});
    monster->setHp(30, 120);
    monster->set(BtlChara::kLevel, 7);
    root->setVisible(false);
    part->setChara(monster);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(part->chara(), monster);
    EXPECT_EQ(text("name"), "Puni");
    EXPECT_EQ(text("hp_text"), "30");
    EXPECT_EQ(text("lv_text"), "7");
    // The gauge's time is the lost share: (120 - 30) / 120 = 0.75.
    EXPECT_FLOAT_EQ(anim("gauge_hp_move")->time, 0.75f);
    EXPECT_FLOAT_EQ(part->anchor().x, 1.0f);
    EXPECT_FLOAT_EQ(part->anchor().z, 3.0f);

    // Frames leave the numbers alone but follow the indicators.
    monster->setHp(90, 120);
    monster->set(BtlChara::kLevel, 8);
    // A fall in speed is drawn as picture 5 by the next update, while HP and level wait for the
    // next setChara.
    monster->change(BtlChara::kSpeed, -3);
    part->update(0.016f);
    EXPECT_EQ(text("hp_text"), "30");
    EXPECT_EQ(text("lv_text"), "7");
    EXPECT_FLOAT_EQ(anim("gauge_hp_move")->time, 0.75f);
    EXPECT_TRUE(root->findNode("param_change_now")->isVisible());
    EXPECT_EQ(image("param_change_now/icon")->getImageNo(), 5);

    for (std::int32_t kind : {kBtlCharaParty, kBtlCharaEffect, kBtlCharaRemoteWeapon}) {
        SCOPED_TRACE(kind);
        PanelChara* other = add(kind, "Other", {9.0f, 9.0f, 9.0f, 0.0f});
        part->setChara(other);
        EXPECT_FALSE(root->isVisible());
        EXPECT_EQ(part->chara(), monster);
        EXPECT_FLOAT_EQ(part->anchor().x, 1.0f);
        EXPECT_EQ(text("name"), "Puni");
        EXPECT_EQ(text("hp_text"), "30");
        root->setVisible(true);
    }
    part->setChara(nullptr);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(part->chara(), monster);

    // Setting the same monster again reads its current values, so the 90 HP and level 8 set
    // earlier appear only now.
    part->setChara(monster);
    EXPECT_EQ(text("hp_text"), "90");
    EXPECT_EQ(text("lv_text"), "8");
    part->setRootVisible(false);
    EXPECT_FALSE(root->isVisible());
}

TEST_F(MonsterPanelTest, SeveralIndicatorsCycleOnTheFirstUpdateAndEveryTwoSeconds) {
    PanelChara* monster = add(kBtlCharaMonster, "Bat", {0.0f, 0.0f, 0.0f, 0.0f});
    // Two conditions and two changed parameters, since an indicator with a single entry does not
    // cycle. The first draw is picture 0 for both; the other entries are 7 and 9.
    monster->addStatus(17, 0, 0, 0);
    monster->addStatus(24, 0, 0, 0);
    monster->change(BtlChara::kAttack, 2);
    monster->change(BtlChara::kLevel, -1);
    part->setChara(monster);
    vantor::UIImage* condition = image("condition_now/icon");
    vantor::UIImage* param = image("param_change_now/icon");

    part->update(0.0f);
    EXPECT_EQ(condition->getImageNo(), 7) << "drawn at 0, cycled at once";
    EXPECT_EQ(image("condition_prev/icon")->getImageNo(), 0);
    EXPECT_TRUE(anim("condition_prev/condition_out")->playing);
    EXPECT_TRUE(anim("condition_now/condition_in")->playing);
    EXPECT_EQ(param->getImageNo(), 9);
    EXPECT_TRUE(anim("param_change_prev/param_change_out")->playing);
    EXPECT_FLOAT_EQ(part->cycleTimer(), 2.0f);

    // The timer runs 2.0, 1.0, 0.0, and the second of these updates cycles because zero already
    // counts as run out. The party panel waits until it is below zero.
    part->update(1.0f);
    EXPECT_EQ(condition->getImageNo(), 7);
    part->update(1.0f);
    EXPECT_EQ(condition->getImageNo(), 0) << "at exactly 0 it cycles";
    EXPECT_EQ(param->getImageNo(), 0);

    // One condition and one change stay put.
    monster->removeStatus(24);
    monster->change(BtlChara::kLevel, 0);
    // Cleared by hand so that a new cycle would be visible. The 4.5 s below take the timer from
    // 2.0 through 0.5 to below zero, so a cycle does come due.
    anim("condition_prev/condition_out")->playing = false;
    for (int i = 0; i < 3; ++i) part->update(1.5f);
    EXPECT_EQ(condition->getImageNo(), 0);
    EXPECT_FALSE(anim("condition_prev/condition_out")->playing);
}

TEST_F(MonsterPanelTest, AMonsterThatLeftTheBattleIsLetGo) {
    PanelChara* monster = add(kBtlCharaMonster, "Imp", {0.0f, 0.0f, 0.0f, 0.0f});
    monster->addStatus(19, 0, 0, 0);
    part->setChara(monster);
    part->update(0.0f);
    ASSERT_EQ(image("condition_now/icon")->getImageNo(), 2);
    // From here monster may not be read; the test compares chara() with null and does not touch
    // it.
    battle.charas->remove(monster);
    part->update(0.0f);
    EXPECT_EQ(part->chara(), nullptr);
    EXPECT_FLOAT_EQ(root->position.x, 12.0f) << "the panel still follows its anchor";
}

TEST_F(MonsterPanelTest, CloseKeepsTheRootAndOpenReplaysEnter) {
    vantor::UIAnimCtrl* enter = anim("enter");
    vantor::UIAnimCtrl* exit = anim("exit");
    part->open();
    EXPECT_TRUE(enter->playing);
    EXPECT_FALSE(exit->playing);
    enter->time = 0.1f;
    part->close();
    EXPECT_EQ(part->root, root);
    EXPECT_TRUE(exit->playing);
    EXPECT_FALSE(enter->playing);
    // A stopped animation goes back to minus its layout delay: 0.25 gives -0.25 here, and 0.5
    // gives -0.5 for exit below.
    EXPECT_FLOAT_EQ(enter->time, -0.25f);
    part->open();
    EXPECT_TRUE(enter->playing);
    EXPECT_FALSE(exit->playing);
    EXPECT_FLOAT_EQ(exit->time, -0.5f);
}

}  // namespace
}  // namespace btl_hud_monster_test
