// The small HUD parts: the open, close, show and hide of the timeline, round, help, common,
// cut-in and result kinds, and the round banners with their sounds and the yes/no prompt.
#include "battle/hud/btl_hud_small.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/hud/btl_hud_test_support.h"
#include "battle/hud/btl_hud_turn.h"
#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"

namespace btl_hud_small_test {
namespace {

using btl_hud_test::BtlHudTest;
using btl_hud_test::el;
using btl_hud_test::Element;

Element node(const char* name, std::vector<Element> children = {}) {
    return el("node", {{"name", name}}, std::move(children));
}
// The delay of 0.5 keeps an animation playing across several small animate steps, so the tests can
// look at it while it runs.
Element anim(const char* name) { return el("anim_ctrl", {{"name", name}, {"delay", "0.5"}}); }

// Each sound call with whether the banner animations were playing when it came.
std::vector<std::string> g_sounds;
// Set by the banner test alone. While they are null, keepSound records the bare call.
const vantor::UIAnimCtrl* g_start = nullptr;
const vantor::UIAnimCtrl* g_end = nullptr;
// Runs inside the sound call, so the suffixes show the animation state at that very moment. This
// is how the order of sound and animation becomes visible: "playSe 83" without "start playing"
// means the sound came first.
void keepSound(const char* line) {
    std::string text(line);
    if (g_start != nullptr && g_start->playing) text += " start playing";
    if (g_end != nullptr && g_end->playing) text += " end playing";
    g_sounds.push_back(text);
}

class BtlHudSmallTest : public BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        if (HasFatalFailure()) return;
        loadLayout(
            db,
            {node("round", {node("RoundStart", {anim("enter")}), node("RoundEnd", {anim("enter")}),
                            node("YesNo", {anim("enter"), anim("exit")})}),
             node("timeline"), node("party"), node("common", {anim("common_burst_enter")})},
            "uil_btl_hud_small_test.xml");
        // The list is global and outlives a test, so it is emptied before the hook starts to fill
        // it again.
        g_sounds.clear();
        setSoundCallHook(&keepSound);
    }
    void TearDown() override {
        // The hook and the two kept controllers are dropped before the unload, so no later sound
        // call can read controllers of a layout that is gone.
        setSoundCallHook(nullptr);
        g_start = nullptr;
        g_end = nullptr;
        db.unload();
        BtlHudTest::TearDown();
    }
    vantor::UIAnimCtrl* animAt(const char* path) { return db.findAnimCtrl(path); }

    vantor::UIDataBase db;
};

// What one operation leaves of the root's visibility and of the release request.
struct After {
    // The defaulted comparison lets EXPECT_EQ check both values at once.
    bool visible;
    bool requested;
    bool operator==(const After&) const = default;
};

// The four kinds differ in who acts on a call. Round leaves both values alone, help's close raises
// the request, common's close lowers it, and turn's show and close change the visibility.
TEST_F(BtlHudSmallTest, OpenCloseShowHideByKind) {
    struct Row {
        const char* kind;
        std::unique_ptr<BtlHud> part;
        // open from (hidden, none), close from (shown, none), close from (shown, requested),
        // show from (hidden, none), hide from (shown, none).
        After open, close, closeRequested, show, hide;
    };
    // For the close from (shown, requested), common ends with the request cleared, while round
    // keeps it because its close is empty.
    Row rows[] = {
        {"turn",
         std::make_unique<BtlHudTurn>(find(db, "timeline"), &battle),
         {false, false},
         {false, true},
         {false, true},
         {true, false},
         {false, false}},
        {"round",
         std::make_unique<BtlHudRound>(find(db, "round")),
         {false, false},
         {true, false},
         {true, true},
         {false, false},
         {true, false}},
        {"help",
         std::make_unique<BtlHudHelp>(find(db, "party")),
         {false, false},
         {true, true},
         {true, true},
         {false, false},
         {true, false}},
        {"common",
         std::make_unique<BtlHudCommon>(find(db, "common")),
         {false, false},
         {true, false},
         {true, false},
         {false, false},
         {true, false}},
    };
    // Both values are set before the operation, so a row's results do not depend on the order of
    // the checks. The lambdas passed in capture nothing, which lets them convert to plain function
    // pointers.
    const auto run = [](BtlHud& part, bool visible, bool requested, void (*op)(BtlHud&)) {
        part.root->setVisible(visible);
        part.releaseRequested = requested;
        op(part);
        return After{part.root->isVisible(), part.releaseRequested};
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.kind);
        BtlHud& p = *r.part;
        ASSERT_NE(p.root, nullptr);
        EXPECT_EQ(run(p, false, false, [](BtlHud& h) { h.open(); }), r.open);
        EXPECT_EQ(run(p, true, false, [](BtlHud& h) { h.close(); }), r.close);
        EXPECT_EQ(run(p, true, true, [](BtlHud& h) { h.close(); }), r.closeRequested);
        EXPECT_EQ(run(p, false, false, [](BtlHud& h) { h.show(0.5f); }), r.show);
        EXPECT_EQ(run(p, true, false, [](BtlHud& h) { h.hide(0.5f); }), r.hide);
        // The update answers true while the part has its root and false after the release, as the
        // last check of the loop shows.
        EXPECT_TRUE(p.update(0.1f));
        p.release();
        EXPECT_EQ(p.root, nullptr);
        EXPECT_FALSE(p.update(0.1f));
    }
    // The cut-in and result parts stay rootless whatever is asked of them.
    BtlHudCutin cutin(&battle);
    BtlHudResult result(&battle);
    // Both are called through the base class, so the overridden open and close are the ones
    // tested. Their constructors hand a null root to the base, hence the false from update.
    for (BtlHud* p : {static_cast<BtlHud*>(&cutin), static_cast<BtlHud*>(&result)}) {
        p->open();
        p->show(0.3f);
        p->hide(0.3f);
        p->close();
        EXPECT_EQ(p->root, nullptr);
        EXPECT_FALSE(p->releaseRequested);
        EXPECT_FALSE(p->update(0.1f));
    }
    // The large party panel answers true even without a root.
    BtlHudParamPartyL large(nullptr);
    // This kind overrides update with a constant true, unlike the rootless parts above.
    EXPECT_TRUE(large.update(0.1f));
}

TEST_F(BtlHudSmallTest, CommonKeepsItsBurstAnimationUnplayed) {
    BtlHudCommon common(find(db, "common"));
    ASSERT_NE(common.burstEnter, nullptr);
    // Compares pointers, so the kept controller must be the one in the layout and not just one
    // with the same name.
    EXPECT_EQ(common.burstEnter, animAt("common/common_burst_enter"));
    common.open();
    // One animate step after open shows that nothing was started, neither by the constructor nor
    // by open.
    db.animate(0.1f);
    EXPECT_FALSE(common.burstEnter->playing);
}

TEST_F(BtlHudSmallTest, RoundBannersPlayTheirSoundThenTheirAnimation) {
    BtlHudRound round(find(db, "round"));
    // From here on the hook can see both banner animations, so a sound played after its animation
    // had started would carry a suffix and fail the comparisons.
    g_start = animAt("round/RoundStart/enter");
    g_end = animAt("round/RoundEnd/enter");
    ASSERT_NE(g_start, nullptr);
    ASSERT_NE(g_end, nullptr);

    EXPECT_FALSE(round.isRoundStartPlaying());
    round.playRoundStart();
    EXPECT_EQ(g_sounds, std::vector<std::string>{"playSe 83"});
    EXPECT_TRUE(round.isRoundStartPlaying());
    EXPECT_FALSE(round.isRoundEndPlaying());
    // 0.1 is still within the delay of 0.5. The three further steps of 0.15 bring the total to
    // 0.55, after which the start banner is no longer playing.
    db.animate(0.1f);
    EXPECT_TRUE(round.isRoundStartPlaying());
    db.animate(0.15f);
    db.animate(0.15f);
    db.animate(0.15f);
    EXPECT_FALSE(round.isRoundStartPlaying());

    round.playRoundEnd();
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"playSe 83", "playSe 84"}));
    EXPECT_TRUE(round.isRoundEndPlaying());
    EXPECT_FALSE(round.isRoundStartPlaying());
    // A start during the end's animation: its sound comes before its own animation.
    round.playRoundStart();
    // No time has passed since the end banner began, so it is still playing. The missing "start
    // playing" proves that the sound precedes the start animation.
    EXPECT_EQ(g_sounds.back(), "playSe 83 end playing");
    EXPECT_TRUE(round.isRoundStartPlaying());
}

TEST_F(BtlHudSmallTest, YesNoPromptPlaysEnterAndExit) {
    BtlHudRound round(find(db, "round"));
    vantor::UIAnimCtrl* enter = animAt("round/YesNo/enter");
    vantor::UIAnimCtrl* exit = animAt("round/YesNo/exit");
    ASSERT_NE(enter, nullptr);
    ASSERT_NE(exit, nullptr);
    round.openYesNo();
    EXPECT_TRUE(enter->playing);
    EXPECT_FALSE(exit->playing);
    round.closeYesNo();
    EXPECT_TRUE(exit->playing);
    // The prompt is silent, unlike the banners.
    EXPECT_TRUE(g_sounds.empty());
    // Round banners are not the prompt's.
    EXPECT_FALSE(round.isRoundStartPlaying());
}

// Without a root the banners only sound.
TEST_F(BtlHudSmallTest, RootlessRoundOnlyPlaysItsSounds) {
    BtlHudRound round(find(db, "round"));
    // The release clears the root while the part still holds its controller pointers, which is the
    // state live() guards against.
    round.release();
    round.playRoundStart();
    round.openYesNo();
    // The sound does not depend on the root, so exactly one call is recorded; openYesNo adds none.
    EXPECT_EQ(g_sounds, std::vector<std::string>{"playSe 83"});
    EXPECT_FALSE(round.isRoundStartPlaying());
    // The controllers are fetched through the database, which is still loaded, to show that they
    // were not started. Asking the part would not prove it, since without a root it answers false
    // anyway.
    EXPECT_FALSE(animAt("round/RoundStart/enter")->playing);
    EXPECT_FALSE(animAt("round/YesNo/enter")->playing);
}

}  // namespace
}  // namespace btl_hud_small_test
