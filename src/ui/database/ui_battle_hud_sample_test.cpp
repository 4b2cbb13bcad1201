// The battle HUD's three sample layouts with their style and animation files and textures: each
// loads with the UI library and holds every node the HUD looks up, of the kind it takes it as,
// with the templates hidden and their clones shown by their start animation, the animation
// controllers bound (the gauges running the right way) and a picture for every number the HUD
// sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_battle_hud_sample_fixture.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"

namespace vantor {
namespace battle_hud_sample_test {
namespace {

using battle_hud_sample::BattleHudSampleTest;
using battle_hud_sample::kFront;
using battle_hud_sample::kMain;
using battle_hud_sample::kTimeline;
using battle_hud_sample::twoDigits;

using Kind = testing::SampleNodeKind;
using Named = testing::SampleNamed;

// The indicator nodes of a party or monster panel.
void addIndicators(std::vector<Named>& named, const std::string& panel) {
    // Each indicator is a pair, "prev" and "now", with an icon in both, so the old and the new
    // picture can be on screen together.
    for (const char* node :
         {"param_change_prev", "param_change_now", "condition_prev", "condition_now"}) {
        named.push_back({kMain, panel + "/" + node, Kind::Node});
        named.push_back({kMain, panel + "/" + node + "/icon", Kind::Image});
    }
    // The "in" controllers sit under the "now" nodes and the "out" controllers under the "prev"
    // ones: the new picture comes in while the old one goes out.
    named.push_back({kMain, panel + "/param_change_now/param_change_in", Kind::AnimCtrl});
    named.push_back({kMain, panel + "/param_change_prev/param_change_out", Kind::AnimCtrl});
    named.push_back({kMain, panel + "/condition_now/condition_in", Kind::AnimCtrl});
    named.push_back({kMain, panel + "/condition_prev/condition_out", Kind::AnimCtrl});
}

// Builds the list from the numbered names in loops, so that a missing copy of a panel or card is
// found by its own path. The kind goes with each path because a node of the right name and the
// wrong kind would be no use to the HUD.
std::vector<Named> everyNamedNode() {
    std::vector<Named> named;
    // Four party panels, numbered from 0: party_status_00 to party_status_03.
    for (int p = 0; p < 4; ++p) {
        const std::string panel = "party/" + twoDigits("party_status_", p);
        named.push_back({kMain, panel, Kind::Node});
        for (const char* text : {"hp_text", "mp_text"})
            named.push_back({kMain, panel + "/" + text, Kind::Text});
        for (const char* ctrl : {"gauge_hp_move", "gauge_mp_move"})
            named.push_back({kMain, panel + "/" + ctrl, Kind::AnimCtrl});
        for (const char* image : {"face_normal", "face_dead", "support"})
            named.push_back({kMain, panel + "/" + image, Kind::Image});
        for (const char* node : {"hp", "mp"})
            named.push_back({kMain, panel + "/" + node, Kind::Node});
        addIndicators(named, panel);
    }
    for (const char* text : {"name", "lv_text", "hp_text"})
        named.push_back({kMain, std::string("monster/") + text, Kind::Text});
    for (const char* ctrl : {"gauge_hp_move", "enter", "exit"})
        named.push_back({kMain, std::string("monster/") + ctrl, Kind::AnimCtrl});
    // The monster panel has the same indicator nodes as a party panel, so both share the helper.
    addIndicators(named, "monster");
    // Each command icon has two images, one for each look, which makes ten paths.
    for (const char* icon :
         {"cmd_icon_atk", "cmd_icon_item", "cmd_icon_def", "cmd_icon_skill", "cmd_icon_esc"}) {
        for (const char* look : {"cmd_icon_unselect", "cmd_icon_select"})
            named.push_back({kMain, std::string("command/") + icon + "/" + look, Kind::Image});
    }
    named.push_back({kMain, "command/cmd_name_text", Kind::Text});
    for (const char* node : {"stance_attack_1", "stance_defence_1"})
        named.push_back({kMain, std::string("command/") + node, Kind::Node});
    // These controllers have fixed paths. "damage_prim1" appears twice, under "damage" and under
    // "damage/damage_digit", and the clone test checks that the two drive different texts.
    for (const char* ctrl :
         {"command/enter", "command/exit", "common/common_burst_enter", "skill/enter", "skill/exit",
          "chain/enter", "chain/exit", "chain/up", "damage/damage_prim1", "damage/ac_start",
          "damage/damage_digit/damage_prim1", "tag/ac_start"})
        named.push_back({kMain, ctrl, Kind::AnimCtrl});
    for (const char* image : {"damage/damage_hp_img", "damage/damage_mp_img", "tag/tag_prim"})
        named.push_back({kMain, image, Kind::Image});
    for (const char* text : {"damage/damage_digit/damage_hp_number", "damage/damage_mp_number",
                             "skill/line_format/name", "skill/line_format/count", "skill/message",
                             "chain/chain_text", "chain/damage_text"})
        named.push_back({kMain, text, Kind::Text});
    named.push_back({kMain, "skill/menu", Kind::Menu});
    for (const char* banner : {"actname/actname1", "actname/actname2"}) {
        named.push_back({kMain, std::string(banner) + "/enter", Kind::AnimCtrl});
        named.push_back({kMain, std::string(banner) + "/actname_text", Kind::Text});
        named.push_back({kMain, std::string(banner) + "/actname_bg", Kind::Image});
    }
    // Sixteen cards, numbered 00 to 15, each with the same nodes.
    for (int n = 0; n < 16; ++n) {
        const std::string card = "timeline/" + twoDigits("timeline_card_", n);
        for (const char* image :
             {"timeline_card_chara", "timeline_card_bg", "effectmark",
              "timeline_card_break/timeline_card_break_img",
              "timeline_card_break/timeline_card_cross_img", "action/action_tag"})
            named.push_back({kTimeline, card + "/" + image, Kind::Image});
        for (const char* node : {"timeline_card_bar", "timeline_card_break", "contents",
                                 "timeline_card_highlight", "action"})
            named.push_back({kTimeline, card + "/" + node, Kind::Node});
        // The path names the bar in between here, while the tests on the cards' controllers ask
        // for this name straight under the card.
        named.push_back(
            {kTimeline, card + "/timeline_card_bar/timeline_card_break_move", Kind::AnimCtrl});
        named.push_back({kTimeline, card + "/count", Kind::Text});
    }
    for (const char* node : {"timeline/turn_cursor", "timeline/timeline_target_cursor"})
        named.push_back({kTimeline, node, Kind::Node});
    for (const char* link : {"timeline/link01", "timeline/link02", "timeline/link03"})
        named.push_back({kTimeline, link, Kind::Image});
    for (const char* ctrl :
         {"timeline/bg_fade_in", "timeline/bg_fade_out", "chainlink/chainlink_up"})
        named.push_back({kTimeline, ctrl, Kind::AnimCtrl});
    named.push_back({kTimeline, "chainlink/text_link", Kind::Text});
    for (const char* ctrl : {"round/RoundStart/enter", "round/RoundEnd/enter", "round/YesNo/enter",
                             "round/YesNo/exit"})
        named.push_back({kFront, ctrl, Kind::AnimCtrl});
    return named;
}

TEST_F(BattleHudSampleTest, EveryNodeTheHudFindsIsThereOfItsKind) {
    // The whole list is checked against the three layouts. Each entry names its own layout, so a
    // node found in another one does not count for it.
    testing::expectNamedNodes(everyNamedNode(), {kMain, kTimeline, kFront});
}

// Each copied panel and card drives its own nodes, not those of the one it was copied from.
TEST_F(BattleHudSampleTest, CopiedPanelsAndCardsDriveTheirOwnNodes) {
    // A controller and the node it must drive, both as paths in the same layout.
    struct Owned {
        const char* layout;
        std::string ctrl;
        std::string target;
    };
    std::vector<Owned> owned;
    // The same node names return in each panel, so a controller left bound to the first panel
    // would look right by name. That is why the full paths are kept and the nodes themselves
    // compared below.
    for (int p = 0; p < 4; ++p) {
        const std::string panel = "party/" + twoDigits("party_status_", p);
        owned.push_back({kMain, panel + "/gauge_hp_move", panel + "/hp_fill"});
        owned.push_back({kMain, panel + "/gauge_mp_move", panel + "/mp_fill"});
        owned.push_back({kMain, panel + "/param_change_in", panel + "/param_change_now"});
        owned.push_back({kMain, panel + "/condition_out", panel + "/condition_prev"});
    }
    // The cards have one gauge each, which brings the list to 4 * 4 + 16 = 32 pairs.
    for (int n = 0; n < 16; ++n) {
        const std::string card = "timeline/" + twoDigits("timeline_card_", n);
        owned.push_back({kTimeline, card + "/timeline_card_break_move", card + "/bar_fill"});
    }
    // Each layout is loaded once and the pairs of the other one are skipped, instead of loading it
    // anew for each pair.
    for (const char* layout : {kMain, kTimeline}) {
        UIDataBase db;
        ASSERT_TRUE(db.load(layout));
        for (const Owned& o : owned) {
            // Made a string so that the texts are compared and not the pointers.
            if (std::string(o.layout) != layout) continue;
            SCOPED_TRACE(o.ctrl);
            UIAnimCtrl* ctrl = anim(db, o.ctrl);
            ASSERT_NE(ctrl, nullptr);
            // Exactly one binding: a second one would move another node along with the gauge, and
            // with none the access below would be out of range.
            ASSERT_EQ(ctrl->getBindings().size(), 1u);
            // Compares the node pointers, both from this database.
            EXPECT_EQ(ctrl->getBindings()[0]->getTarget(), find(db, o.target));
        }
    }
}

// The party panels sit in a row along the bottom of the screen; the cards start where the
// timeline's logic reads them, at (100, 45 + 35 i) and scale 0.8.
TEST_F(BattleHudSampleTest, PanelsAndCardsStartInTheirPlaces) {
    UIDataBase main;
    ASSERT_TRUE(main.load(kMain));
    // The right edge of the panel before. Starting at 0 also keeps the first panel from beginning
    // left of the screen.
    float right = 0.0f;
    for (int p = 0; p < 4; ++p) {
        UINode* panel = find(main, "party/" + twoDigits("party_status_", p));
        ASSERT_NE(panel, nullptr);
        // Each panel must start at or after the end of the one before, so they neither overlap nor
        // change order.
        EXPECT_GE(panel->position.x, right) << p;
        EXPECT_GE(panel->position.y, 560.0f) << p;
        // Together with the line above this leaves y the range from 560 to 616.
        EXPECT_LE(panel->position.y + 104.0f, 720.0f) << p;
        // The panel's end is its x plus 236, which the next round compares with.
        right = panel->position.x + 236.0f;
    }
    // After the loop this is the end of the whole row, which must stay clear of the command block
    // by 104.
    EXPECT_LE(right, find(main, "command")->position.x - 104.0f);
    UIDataBase timeline;
    ASSERT_TRUE(timeline.load(kTimeline));
    for (int n = 0; n < 16; ++n) {
        UINode* card = find(timeline, "timeline/" + twoDigits("timeline_card_", n));
        ASSERT_NE(card, nullptr);
        EXPECT_FLOAT_EQ(card->position.x, 100.0f) << n;
        // Card 0 is at 45 and card 15 at 45 + 35 * 15 = 570.
        EXPECT_FLOAT_EQ(card->position.y, 45.0f + 35.0f * n) << n;
        EXPECT_FLOAT_EQ(card->scale.x, 0.8f) << n;
    }
}

// The templates are hidden under shown parents; a clone made the HUD's way is shown by its
// start animation and drives itself, and a digit cloned under it drives its own text.
TEST_F(BattleHudSampleTest, TemplateClonesAreShownByTheirStartAnimation) {
    UIDataBase db;
    ASSERT_TRUE(db.load(kMain));
    for (const char* name : {"damage", "tag"}) {
        SCOPED_TRACE(name);
        UINode* pattern = find(db, name);
        ASSERT_NE(pattern, nullptr);
        EXPECT_FALSE(pattern->isVisible());
        // The template lies directly under the root, so a clone added to the root has the same
        // parent and no hidden node above it.
        EXPECT_EQ(pattern->getParent(), db.getRoot());
        // Clones the way the HUD does: the copy goes into the same database, as a child of the
        // root.
        UINode* clone = db.cloneTree(pattern, db.getRoot());
        ASSERT_NE(clone, nullptr);
        // Named apart from the template, which lies under the same root.
        clone->setName("0");
        // The clone starts hidden like its template. Its start animation has to show it.
        EXPECT_FALSE(clone->isVisible());
        // Looked up from the clone, because the template has a controller of the same name.
        UIAnimCtrl* start = clone->findNode("ac_start")->asAnimCtrl();
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(start->getBindings().size(), 1u);
        // The cloned controller must point at the clone. If it still pointed at the template,
        // playing it would show the template instead.
        EXPECT_EQ(start->getBindings()[0]->getTarget(), clone);
        start->rewind();
        start->play(true);
        // Visible right after play, with no update in between, so the popup does not lose its
        // first frame.
        EXPECT_TRUE(clone->isVisible());
        // The template stays hidden, ready for the next clone.
        EXPECT_FALSE(pattern->isVisible());
        // It ends within the popup's life of 1.5 s.
        EXPECT_LE(start->getLength(), 1.5f);
        // The tag has no digits to clone, so the rest is for the damage popup.
        if (std::string(name) != "damage") continue;
        // The digit is cloned from the clone's own digit template and put under the clone, so it
        // belongs to this popup and not to the original.
        UINode* digit = db.cloneTree(clone->findNode("damage_digit"), clone);
        ASSERT_NE(digit, nullptr);
        UIAnimCtrl* pop = digit->findNode("damage_prim1")->asAnimCtrl();
        ASSERT_NE(pop, nullptr);
        // The new digit's controller drives the text inside that digit.
        EXPECT_EQ(pop->getBindings()[0]->getTarget(), digit->findNode("damage_hp_number"));
        // The clone now holds several controllers named "damage_prim1", its own and those of the
        // digits. Its own must still be the one found directly and must drive the MP number.
        EXPECT_EQ(clone->findNode("damage_prim1")->asAnimCtrl()->getBindings()[0]->getTarget(),
                  clone->findNode("damage_mp_number"));
    }
    // The skill list's line is a template too and must start hidden. No clone of it is made here.
    UINode* line = find(db, "skill/line_format");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());
}

// Every picture number the HUD sets has a picture of its own size in its texture.
TEST_F(BattleHudSampleTest, EveryPictureNumberTheHudSetsHasItsPicture) {
    // One image node with the numbers set on it and the texture and size each of them must have. A
    // null texture means that the texture depends on the number.
    struct Picture {
        const char* layout;
        std::string path;
        std::vector<std::int32_t> numbers;
        const char* texture;
        float width, height;
    };
    // The numbers 0 to 8 come first, then a choice of monsters, each at its number plus 13:
    // monster 0 is picture 13 and monster 75 is picture 88.
    std::vector<std::int32_t> cardPictures = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (const std::int32_t monster : {0, 5, 33, 64, 65, 74, 75})
        cardPictures.push_back(monster + 13);
    // All 80 tag pictures, 0 to 79, so that each texture they are spread over is reached.
    std::vector<std::int32_t> tags;
    for (std::int32_t t = 0; t < 80; ++t) tags.push_back(t);
    // One panel and one card stand for the others here. That all of them have these nodes is
    // checked by the test on the whole list.
    const std::string panel = "party/party_status_01/";
    const std::string card = "timeline/timeline_card_03/";
    const Picture pictures[] = {
        {kMain, panel + "face_normal", {0, 1, 2, 3}, "ui/z64_battle.v9t", 64, 64},
        {kMain, panel + "face_dead", {0, 1, 2, 3}, "ui/z64_battle.v9t", 64, 64},
        {kMain, panel + "support", {0, 1, 2, 3}, "ui/z64_battle.v9t", 32, 32},
        {kMain,
         panel + "param_change_now/icon",
         {0, 1, 2, 3, 4, 5, 8, 9},
         "ui/z64_battle.v9t",
         32,
         32},
        {kMain,
         "monster/condition_prev/icon",
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         "ui/z64_battle.v9t",
         32,
         32},
        {kMain, "command/cmd_icon_skill/cmd_icon_unselect", {0, 2}, "ui/z64_battle.v9t", 64, 64},
        {kMain, "command/cmd_icon_esc/cmd_icon_unselect", {0, 2}, "ui/z64_battle.v9t", 64, 64},
        {kTimeline, card + "timeline_card_chara", cardPictures, "ui/z64_battle.v9t", 32, 32},
        {kTimeline, card + "timeline_card_bg", {0, 1}, "ui/z64_battle.v9t", 96, 32},
        {kTimeline, card + "effectmark", {0, 1, 2, 3, 4}, "ui/z64_battle.v9t", 32, 16},
        {kTimeline, card + "action/action_tag", {0, 1, 2, 3, 4, 5}, "ui/z64_battle.v9t", 32, 32},
        {kMain, "tag/tag_prim", tags, nullptr, 128, 24},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.path);
        UIDataBase db;
        ASSERT_TRUE(db.load(p.layout));
        UINode* node = find(db, p.path);
        ASSERT_NE(node, nullptr);
        UIImage* picture = node->asImage();
        ASSERT_NE(picture, nullptr);
        const UIStyleImageInterface* style = picture->getStyle();
        ASSERT_NE(style, nullptr);
        std::vector<UIStyleRect> cells;
        for (const std::int32_t n : p.numbers) {
            SCOPED_TRACE(n);
            // The highest number is included in the style's range. It is checked before the number
            // is used to ask for a texture or a rectangle.
            ASSERT_LE(n, style->getMaxImageNo());
            // The tags lie 32 to a texture: 0 to 31 in the first, 32 to 63 in the second and 64 to
            // 79 in the third. Number 40 gives 1 + 40 / 32 = 2.
            const std::string texture =
                p.texture != nullptr
                    ? p.texture
                    : "ui/z64_battle_damagelette0" + std::to_string(1 + n / 32) + ".v9t";
            EXPECT_EQ(style->getTextureName(n), texture);
            // z and w are the width and height of the picture, x and y its place in the texture.
            const UIStyleRect r = style->getUvwh(n);
            EXPECT_FLOAT_EQ(r.z, p.width);
            EXPECT_FLOAT_EQ(r.w, p.height);
            // The style's data alone does not show that the texture can be loaded. Setting the
            // number on the image and asking its texture does.
            picture->setImageNo(n, true);
            EXPECT_TRUE(picture->getTextureRef().isReady());
            // Tags are left out because the same place in two different textures is not the same
            // picture.
            if (p.texture != nullptr) cells.push_back(r);
        }
        // Different numbers show different pictures (the unselected icons' 0 and 2 too).
        for (std::size_t a = 0; a < cells.size(); ++a) {
            // Compares each pair once. The place is enough, since all cells of a row have the same
            // size and the same texture.
            for (std::size_t b = 0; b < a; ++b)
                EXPECT_FALSE(cells[a].x == cells[b].x && cells[a].y == cells[b].y)
                    << p.numbers[a] << " and " << p.numbers[b];
        }
    }
}

}  // namespace
}  // namespace battle_hud_sample_test
}  // namespace vantor
