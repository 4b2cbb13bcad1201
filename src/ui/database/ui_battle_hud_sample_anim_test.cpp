// The battle HUD's sample layouts played: the gauges follow their controllers' time the way the
// HUD drives them, and the banners and panels show while played.
#include <gtest/gtest.h>

#include <string>

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_battle_hud_sample_fixture.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"

namespace vantor {
namespace battle_hud_sample_anim_test {
namespace {

using battle_hud_sample::BattleHudSampleTest;
using battle_hud_sample::kFront;
using battle_hud_sample::kMain;
using battle_hud_sample::kTimeline;

// The gauges run the way the HUD drives them: the panels' by the lost fraction, the cards' and
// the burst gauge's by the filled one.
TEST_F(BattleHudSampleTest, GaugesFollowTheirControllersTime) {
    struct Gauge {
        const char* layout;
        const char* ctrl;
        const char* fill;
        bool drains;
    };
    const Gauge gauges[] = {
        {kMain, "party/party_status_02/gauge_hp_move", "party/party_status_02/hp_fill", true},
        {kMain, "party/party_status_03/gauge_mp_move", "party/party_status_03/mp_fill", true},
        {kMain, "monster/gauge_hp_move", "monster/hp_fill", true},
        {kTimeline, "timeline/timeline_card_07/timeline_card_break_move",
         "timeline/timeline_card_07/bar_fill", false},
        {kTimeline, "chainlink/chainlink_up", "chainlink/gauge_fill", false},
    };
    for (const Gauge& g : gauges) {
        SCOPED_TRACE(g.ctrl);
        UIDataBase db;
        ASSERT_TRUE(db.load(g.layout));
        UIAnimCtrl* ctrl = anim(db, g.ctrl);
        UINode* fill = find(db, g.fill);
        ASSERT_NE(ctrl, nullptr);
        ASSERT_NE(fill, nullptr);
        EXPECT_FLOAT_EQ(ctrl->getLength(), 1.0f);
        for (const float t : {0.0f, 0.25f, 1.0f}) {
            ctrl->time = t;
            ctrl->applyCurrentTime();
            EXPECT_NEAR(fill->scaleFactor.x, g.drains ? 1.0f - t : t, 1e-5f) << t;
            EXPECT_FLOAT_EQ(fill->scaleFactor.y, 1.0f);
        }
    }
}

// Banners and panels hidden until played: "enter" shows them; the round and action-name
// banners hide again at their end, "exit" hides the rest.
TEST_F(BattleHudSampleTest, BannersAndPanelsShowWhilePlayed) {
    struct Played {
        const char* layout;
        const char* node;
        const char* ctrl;
        bool hidesAtEnd;
    };
    const Played played[] = {
        {kFront, "round/RoundStart", "round/RoundStart/enter", true},
        {kFront, "round/RoundEnd", "round/RoundEnd/enter", true},
        {kFront, "round/YesNo", "round/YesNo/enter", false},
        {kFront, "round/YesNo", "round/YesNo/exit", true},
        {kMain, "actname/actname1", "actname/actname1/enter", true},
        {kMain, "actname/actname2", "actname/actname2/enter", true},
        {kMain, "monster", "monster/enter", false},
        {kMain, "monster", "monster/exit", true},
        {kMain, "command", "command/enter", false},
        {kMain, "command", "command/exit", true},
        {kMain, "skill", "skill/enter", false},
        {kMain, "skill", "skill/exit", true},
        {kMain, "chain", "chain/enter", false},
        {kMain, "chain", "chain/exit", true},
    };
    for (const Played& p : played) {
        SCOPED_TRACE(p.ctrl);
        UIDataBase db;
        ASSERT_TRUE(db.load(p.layout));
        UINode* node = find(db, p.node);
        UIAnimCtrl* ctrl = anim(db, p.ctrl);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(ctrl, nullptr);
        EXPECT_FALSE(node->isVisible());
        ctrl->rewind();
        ctrl->play(true);
        EXPECT_EQ(node->isVisible(), !p.hidesAtEnd || std::string(p.ctrl).ends_with("enter"));
        ctrl->update(ctrl->getLength() + 0.1f);
        EXPECT_FALSE(ctrl->isPlaying());
        EXPECT_EQ(node->isVisible(), !p.hidesAtEnd);
    }
}

}  // namespace
}  // namespace battle_hud_sample_anim_test
}  // namespace vantor
