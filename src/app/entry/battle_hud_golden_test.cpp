// Golden images of the battle HUD over the clear colour, without a scene: a whole run on a copy
// of sample-data/ loads the three battle layouts and shows, for a party of two (one at 25 of 100
// hit points) against three monsters, the panels, a column of eight turn cards with the turn
// cursor and the command menu on "Attack" (golden/battle_hud.png); and the damage number 1234 in
// the strong-hit colour with a tag beside it (golden/battle_hud_damage.png).
// Z64_UPDATE_GOLDEN=1 rewrites the images (golden/README.md).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/entry/golden_frame_test_support.h"
#include "app/entry/golden_screens_test_support.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/sequence.h"
#include "app/main/tolm_app.h"
#include "battle/btl_test_context.h"
#include "battle/chara/btl_test_chara.h"
#include "battle/hud/btl_hud_command.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_mgr.h"
#include "battle/hud/btl_hud_monster.h"
#include "battle/hud/btl_hud_turn.h"
#include "camera/camera/camera.h"
#include "testing/golden_image.h"

namespace battle_hud_golden_test {

namespace fs = std::filesystem;
using z64test::GoldenFrame;

// Plays a small app frame by frame until the HUD can be photographed. HudApp waits for the load,
// pops the running sequence, builds a battle context with its characters and HUD, steps the HUD a
// fixed number of times, keeps the presented frame and asks to exit. The chosen Scene decides the
// parts shown, the number of steps and the image name. The fixture then reads the app's results
// and compares the kept frame with its golden image.
constexpr float kFrame = 1.0f / 60.0f;
// Long enough for every entrance animation to end; the numbers while they stand.
constexpr int kSettleFrames = 60;
// 30 steps of 1/60 s stop the damage scene after half a second, so changing this changes the
// picture compared.
constexpr int kNumberFrames = 30;

// A battle character with plain parameters.
class HudChara : public TestActChara {
public:
    // Hit points are the only parameters that differ between characters, so a difference between
    // two gauges comes from hp and maxHp.
    HudChara(BtlContext* battle, std::int32_t kind, std::int32_t hp, std::int32_t maxHp)
        : TestActChara(battle, kind) {
        set(BtlChara::kLevel, 5);
        set(BtlChara::kHp, hp);
        set(BtlChara::kMaxHp, maxHp);
        set(BtlChara::kMp, 30);
        set(BtlChara::kMaxMp, 40);
        set(BtlChara::kLp, 50);
        set(BtlChara::kMaxLp, 100);
        setStateFlag(kBtlFlagAlive, true);
    }
};

enum class Scene { Panels, Damage };

class HudApp : public TolmApp {
public:
    explicit HudApp(Scene scene) : scene(scene) {}

    // Runs three phases: waiting for the load, stepping the HUD, then one capture. For the panels,
    // frames goes from 0 to 60 in 60 calls, and the call after them captures.
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            getSequenceManager()->pop();
            setBackgroundColor(vantor::golden_test::kGoldenBackground);
            build();
            return 0;
        }
        if (frames < (scene == Scene::Panels ? kSettleFrames : kNumberFrames)) {
            ++frames;
            // The fixed step, not frameTime, keeps the animation at the same point however fast
            // the machine runs.
            hud->update(kFrame);
            return 0;
        }
        // Keeps a frame that was already presented, so the capture waits for the call after the
        // last HUD step and comes before the HUD is released.
        keepFrame();
        // The HUD was built on the battle pointer, so it goes first; onDraw then skips the empty
        // pointer.
        hud.reset();
        battle.reset();
        vantor::requestExit();
        return 0;
    }

    // The HUD is null before build() and after the capture. It is drawn after the base class so
    // that it lies on top.
    void onDraw(mgfx::CDX9GraphicsDevice* device) override {
        TolmApp::onDraw(device);
        if (hud) {
            hud->updateTransforms();
            hud->draw();
        }
    }

    // Covers a run that ends before the capture; resetting an already empty pointer does nothing.
    int onFinalize() override {
        hud.reset();
        battle.reset();
        return TolmApp::onFinalize();
    }

    Scene scene;
    bool sawLoaded = false;
    int loadWaits = 0;
    int frames = 0;
    GoldenFrame frame;
    // Collected during the run and turned into test failures by check() once the run is over.
    std::vector<std::string> problems;

private:
    // The context adopts the character, so the returned pointer is only borrowed; it is taken
    // before the move empties owned.
    HudChara* add(std::int32_t kind, std::int32_t slot, std::int32_t kindId, std::int32_t hp,
                  std::int32_t maxHp) {
        auto owned = std::make_unique<HudChara>(battle.get(), kind, hp, maxHp);
        HudChara* chara = owned.get();
        chara->slotNo = slot;
        chara->kindId = kindId;
        battle->charas->adopt(std::move(owned));
        return chara;
    }

    void build() {
        battle = std::make_unique<TestBtlContext>();
        // The screen camera shows a point (x, y, 0) at (x, 720 - y).
        setupScreenCamera(camera);
        battle->camera = &camera;
        hud = std::make_unique<BtlHudMgr>(battle.get());
        hud->create();
        // Layouts after kFront are not checked. A missing root is noted by file name and the build
        // goes on.
        for (int i = 0; i < BtlHudMgr::kLayouts; ++i) {
            if (i <= BtlHudMgr::kFront && hud->layout(i).getRoot() == nullptr)
                problems.push_back(std::string("layout not loaded: ") + BtlHudMgr::kLayoutFiles[i]);
        }
        HudChara* first = add(kBtlCharaParty, 0, 0, 25, 100);
        add(kBtlCharaParty, 1, 1, 80, 100);
        std::vector<HudChara*> monsters;
        for (int m = 0; m < 3; ++m) {
            // The sample monsters 0 and 5: cards 13 and 18.
            HudChara* monster = add(kBtlCharaMonster, -1, m == 1 ? 5 : 0, 30, 30);
            // Homes lie at x 760, 880 and 1000; with y 360 the first appears on screen at (760,
            // 720 - 360) = (760, 360).
            monster->setHome({760.0f + 120.0f * m, 360.0f, 0.0f, 1.0f}, 0.0f);
            monsters.push_back(monster);
        }
        monsters[0]->name = "Beast";
        hud->showAll(0.0f);
        if (scene == Scene::Panels) {
            if (BtlHudTurn* turn = hud->turn()) {
                // Member, monster, member, monster, monster and three empty cards.
                const std::int32_t pictures[8] = {0, 13, 1, 18, 13, -1, -1, -1};
                for (int i = 0; i < BtlHudTurn::kCards; ++i) {
                    // pictures has eight entries, so cards from index 8 on are reset instead of
                    // reading past its end.
                    if (i >= 8) {
                        turn->resetCard(i);
                        continue;
                    }
                    turn->setCard(i, false, pictures[i], 0);
                    // Cards stand 35 apart, from y 45 for the first to 45 + 35 * 7 = 290 for the
                    // eighth; the cursor below is placed at the first card's position.
                    turn->setCardPosition(i, {100.0f, 45.0f + 35.0f * i, 0.0f, 0.0f});
                    turn->setCardScale(i, 0.8f);
                }
                turn->showTurnCursor(true);
                turn->placeTurnCursor(100, 45);
            }
            if (BtlHudParamMonster* panel = hud->monster()) {
                panel->open();
                panel->setChara(monsters[0]);
            }
            if (BtlHudCommand* command = hud->command()) {
                command->setupFor(*first);
                command->select(0);
                command->show(0.0f);
            }
        } else if (BtlHudDamage* damage = hud->damage()) {
            damage->showNumber(1234, kBtlNumberHpDamage, monsters[0], 4);
            damage->showTag(3, monsters[0]);
        }
    }

    void keepFrame() {
        frame.name = scene == Scene::Panels ? "battle_hud" : "battle_hud_damage";
        if (!vantor::golden_test::keepPresentedFrame(getDevice(), frame))
            problems.push_back("no presented frame");
    }

    // Declared before battle and hud, so it is destroyed after them; battle keeps a pointer to it.
    Camera camera;
    std::unique_ptr<TestBtlContext> battle;
    std::unique_ptr<BtlHudMgr> hud;
};

class BattleHudGolden : public vantor::framework_test::SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before factory is used.
        if (HasFatalFailure()) return;
        factory->script().rasterize = true;
    }
    void check(Scene scene) {
        HudApp app(scene);
        EXPECT_EQ(run(app), 0);
        // Without a finished load build() never ran and no frame was kept, so the comparison is
        // not reached.
        ASSERT_TRUE(app.sawLoaded);
        for (const std::string& problem : app.problems) ADD_FAILURE() << problem;
        // Fails the test on a file reported as unreadable even when the image still matches.
        EXPECT_EQ(output.find("could not be"), std::string::npos) << output;
        vantor::golden_test::expectGoldenFrame(
            app.frame, fs::path(oldDirectory) / vantor::golden_test::kGoldenOutput);
    }
};

TEST_F(BattleHudGolden, PanelsTimelineAndCommandMenu) { check(Scene::Panels); }

TEST_F(BattleHudGolden, DamageNumberWithATag) { check(Scene::Damage); }

}  // namespace battle_hud_golden_test
