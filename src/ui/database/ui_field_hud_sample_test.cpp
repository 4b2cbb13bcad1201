// The field HUD's five sample layouts with their style and animation files and textures: each
// loads with the UI library and holds every node the HUD looks up, of the kind it takes it as,
// with the templates hidden, the animation controllers bound and a picture for every number
// the HUD sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "testing/known_answer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_sample_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"

namespace vantor {
namespace field_hud_sample_test {
namespace {

// Loads the sample layouts through real databases and compares what they hold with tables of
// paths, kinds, picture numbers and sizes. The fixture first copies the layouts with their styles,
// animations and textures into the test's data folder, so a missing sample file shows up before
// any lookup. The first test hands its table to the shared node check; the others open their own
// databases and walk nodes or styles directly. A new picture number or node in the HUD needs its
// row in the matching table.
constexpr const char* kAdvertise1 = "Saves/ui/z64_field/uil_z64_fm_advertise01.xml";
constexpr const char* kAdvertise2 = "Saves/ui/z64_field/uil_z64_fm_advertise02.xml";
constexpr const char* kAdvertise3 = "Saves/ui/z64_field/uil_z64_fm_advertise03.xml";
constexpr const char* kMemberStatus = "Saves/ui/z64_field/uil_z64_fm_member_status.xml";
constexpr const char* kMinimap = "Saves/ui/z64_field/uil_z64_fm_minimap.xml";

class FieldHudSampleTest : public testing::SampleLayoutTest {
protected:
    void SetUp() override {
        SampleLayoutTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check keeps
        // the copy from running on a half-built fixture.
        if (HasFatalFailure()) return;
        // The layouts need the style, animation and texture files beside them: without these the
        // nodes could still be found, but the checks on styles, controller lengths and ready
        // textures would have nothing to pass on.
        copySampleFiles({kAdvertise1, kAdvertise2, kAdvertise3, kMemberStatus, kMinimap,
                         "Saves/ui/z64_field/uis_z64_field.xml",
                         "Saves/ui/z64_field/uia_z64_field.xml", "Saves/ui/uia_common.xml",
                         "Data/Win32/ui/sys_white.v9t", "Data/Win32/ui/z64_field.v9t",
                         "Data/Win32/ui/z64_minimap_020.v9t", "Data/Win32/ui/z64_minimap_021.v9t"});
    }
    // Gives null both for a path that is not found and for a node that is not an image, so one
    // ASSERT_NE at the caller covers the two cases.
    static UIImage* image(UIDataBase& db, const char* path) {
        UINode* node = db.getRoot()->findNode(path);
        return node != nullptr ? node->asImage() : nullptr;
    }
};

using Kind = testing::SampleNodeKind;
using Named = testing::SampleNamed;

TEST_F(FieldHudSampleTest, EveryNodeTheHudFindsIsThereOfItsKind) {
    std::vector<Named> named = {
        {kAdvertise1, "fm_icon", Kind::Node},
        {kAdvertise1, "fm_icon/fm_icon_question", Kind::Node},
        {kAdvertise1, "fm_icon/fm_icon_exclamation", Kind::Node},
        {kAdvertise1, "fm_icon/fm_icon_anger", Kind::Node},
        {kAdvertise1, "fm_icon/fm_icon_balloon/iconbg", Kind::Image},
        {kAdvertise1, "fm_icon/fm_icon_balloon/button", Kind::Text},
        {kAdvertise1, "fm_icon/fm_icon_double_balloon/icon1", Kind::Image},
        {kAdvertise1, "fm_icon/fm_icon_double_balloon/icon2", Kind::Image},
        {kAdvertise2, "fm_guide/text_3", Kind::Text},
        {kAdvertise2, "progress_notice/name", Kind::Text},
        {kAdvertise2, "progress_notice/gauge_main", Kind::Image},
        {kAdvertise2, "progress_notice/get_in_notice", Kind::AnimCtrl},
        {kAdvertise2, "now_map_name/map_name_text", Kind::Text},
        {kAdvertise2, "fm_marquee/log", Kind::Text},
        {kAdvertise2, "fm_marquee/back/anim_fade", Kind::AnimCtrl},
        {kAdvertise2, "fm_tweet/tweet_text", Kind::Text},
        {kAdvertise2, "fm_tweet/tweet_back", Kind::Image},
        {kAdvertise2, "fm_tweet/face_icon", Kind::Image},
        {kAdvertise2, "fm_tweet/anim_ctrl_open", Kind::AnimCtrl},
        {kAdvertise2, "fm_tweet/anim_ctrl_close", Kind::AnimCtrl},
        {kAdvertise2, "fm_tweet/anim_ctrl_up", Kind::AnimCtrl},
        {kAdvertise3, "getItemWin/item_image", Kind::Image},
        {kAdvertise3, "getItemWin/w01", Kind::Image},
        {kAdvertise3, "getItemWin/anim_ctrl_open", Kind::AnimCtrl},
        {kAdvertise3, "getItemWin/anim_ctrl_close", Kind::AnimCtrl},
        {kAdvertise3, "retry_win", Kind::Node},
        {kMemberStatus, "lpbg", Kind::Image},
        {kMemberStatus, "top/lp_list", Kind::Node},
        {kMinimap, "minimap", Kind::Node},
        {kMinimap, "minimap/terrain", Kind::Node},
        {kMinimap, "terrain/terrain_img", Kind::Image},
        {kMinimap, "map_bg", Kind::Image},
        {kMinimap, "part_on_light/eff_pos", Kind::Node},
    };
    // These symbols are checked for presence only, since Kind::Node makes no demand on the type of
    // the node.
    for (const char* symbol : {"icon_player", "icon_monster", "icon_npc", "icon_shop",
                               "icon_fm_change", "icon_wm_change", "icon_collect", "icon_box"})
        named.push_back({kMinimap, symbol, Kind::Node});
    // Three rows of five parts add 15 controllers, with paths such as "part_on/part03/anim_ctrl".
    for (const char* row : {"part_off", "part_on", "part_on_light"}) {
        for (const char* part : {"part01", "part02", "part03", "part04", "part05"})
            named.push_back(
                {kMinimap, std::string(row) + "/" + part + "/anim_ctrl", Kind::AnimCtrl});
    }
    // The check goes through this list of layouts and skips table rows that name another one. A
    // layout left out here would have its rows ignored without a failure.
    testing::expectNamedNodes(named,
                              {kAdvertise1, kAdvertise2, kAdvertise3, kMemberStatus, kMinimap});
}

// The party panel reads four panels in a row from the first child of "top/lp_list".
TEST_F(FieldHudSampleTest, ThePartyPanelHasFourMemberPanelsInARow) {
    UIDataBase db;
    ASSERT_TRUE(db.load(kMemberStatus));
    UINode* list = db.getRoot()->findNode("top/lp_list");
    ASSERT_NE(list, nullptr);
    // The exact count matters because the loop below runs over whatever children it finds: an
    // empty list would otherwise pass without checking a panel.
    ASSERT_EQ(list->getChildCount(), 4);
    float y = 0.0f;
    for (UINode* panel = list->getFirstChild(); panel != nullptr; panel = panel->getNextSibling()) {
        SCOPED_TRACE(panel->getName());
        UINode* picture = panel->findNode("image");
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->asImage(), nullptr);
        // The highest picture number is 16, which matches the largest portrait number in the table
        // of pictures further down.
        EXPECT_EQ(picture->asImage()->getStyle()->getMaxImageNo(), 16);
        EXPECT_NE(UINode::findText(panel, "count"), nullptr);
        EXPECT_NE(UINode::findText(panel, "lp_label"), nullptr);
        // Panels must be stacked 60 units apart in sibling order, so the four expected positions
        // are 0, 60, 120 and 180.
        EXPECT_FLOAT_EQ(panel->position.y, y);
        y += 60.0f;
    }
}

// Templates stay hidden under shown parents: the HUD shows its clones itself.
TEST_F(FieldHudSampleTest, TemplatesAreHiddenUnderShownParents) {
    // The paths are shorter than in the first test, such as "fm_icon_question" instead of
    // "fm_icon/fm_icon_question", and are still looked up from the root.
    const Named templates[] = {
        {kAdvertise1, "fm_icon_question", Kind::Node},
        {kAdvertise1, "fm_icon_exclamation", Kind::Node},
        {kAdvertise1, "fm_icon_anger", Kind::Node},
        {kAdvertise1, "fm_icon_balloon", Kind::Node},
        {kAdvertise1, "fm_icon_double_balloon", Kind::Node},
        {kAdvertise2, "fm_tweet", Kind::Node},
        {kAdvertise3, "getItemWin", Kind::Node},
        {kMinimap, "icon_player", Kind::Node},
        {kMinimap, "icon_box", Kind::Node},
    };
    for (const Named& t : templates) {
        SCOPED_TRACE(t.path);
        // A fresh database for each row means that visibility is read as the layout file sets it,
        // untouched by earlier rows.
        UIDataBase db;
        ASSERT_TRUE(db.load(t.layout));
        UINode* node = db.getRoot()->findNode(t.path.c_str());
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->isVisible());
        // Walks from the direct parent up to the root. A hidden ancestor would be a fault of the
        // layout even though the template itself is rightly hidden, because a node shown under it
        // would have a hidden parent.
        for (UINode* parent = node->getParent(); parent != nullptr; parent = parent->getParent())
            EXPECT_TRUE(parent->isVisible()) << parent->getName();
    }
}

// Every picture number the HUD sets has a picture of its own: balloons 0..14, portraits 0..8,
// 12 and 16, rank frames 0..3, item pictures 0..7 (the sample items' numbers), and the terrain
// of maps 20 and 21.
TEST_F(FieldHudSampleTest, EveryPictureNumberTheHudSetsHasItsPicture) {
    struct Picture {
        const char* layout;
        const char* path;
        // This is the highest valid number and not a count: 7 stands for the eight pictures 0 to
        // 7.
        std::int32_t maxImageNo;
        std::int32_t imageNo;  // one to look at
        const char* texture;
        float width, height;
    };
    // The item pictures are tried at both ends and in the middle of their range. The two terrain
    // rows use one style with different numbers and expect a different texture file for each, so
    // they also cover a style whose pictures do not share a texture.
    const Picture pictures[] = {
        {kAdvertise1, "fm_icon_balloon/iconbg", 14, 9, "ui/z64_field.v9t", 64, 64},
        {kAdvertise2, "fm_tweet/face_icon", 16, 12, "ui/z64_field.v9t", 48, 48},
        {kAdvertise3, "getItemWin/w01", 3, 0, "ui/z64_field.v9t", 64, 64},
        {kAdvertise3, "getItemWin/item_image", 7, 0, "ui/z64_field.v9t", 48, 48},
        {kAdvertise3, "getItemWin/item_image", 7, 4, "ui/z64_field.v9t", 48, 48},
        {kAdvertise3, "getItemWin/item_image", 7, 7, "ui/z64_field.v9t", 48, 48},
        {kMemberStatus, "image", 16, 16, "ui/z64_field.v9t", 48, 48},
        {kMinimap, "terrain_img", 21, 21, "ui/z64_minimap_021.v9t", 192, 192},
        {kMinimap, "terrain_img", 21, 20, "ui/z64_minimap_020.v9t", 192, 192},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(std::string(p.path) + " " + std::to_string(p.imageNo));
        UIDataBase db;
        ASSERT_TRUE(db.load(p.layout));
        UIImage* picture = image(db, p.path);
        ASSERT_NE(picture, nullptr);
        const UIStyleImageInterface* style = picture->getStyle();
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->getMaxImageNo(), p.maxImageNo);
        EXPECT_EQ(style->getTextureName(p.imageNo), p.texture);
        // Passing true makes the node take its size from the style's rectangle for this number.
        // The width and height checks below therefore test the style's cell, not a size written in
        // the layout. The call also acquires the texture that the last check expects to be ready.
        picture->setImageNo(p.imageNo, true);
        EXPECT_FLOAT_EQ(picture->getImageParams().width, p.width);
        EXPECT_FLOAT_EQ(picture->getImageParams().height, p.height);
        EXPECT_TRUE(picture->getTextureRef().isReady());
    }
}

// The item pictures are eight cells of their own in the texture, each 48 x 48 and none
// overlapping another.
TEST_F(FieldHudSampleTest, TheItemPicturesAreEightSeparateCells) {
    UIDataBase db;
    ASSERT_TRUE(db.load(kAdvertise3));
    UIImage* picture = image(db, "getItemWin/item_image");
    ASSERT_NE(picture, nullptr);
    const UIStyleImageInterface* style = picture->getStyle();
    ASSERT_NE(style, nullptr);
    // Fatal, because the loops below use the numbers 0 to 7 without testing them against the style
    // again.
    ASSERT_EQ(style->getMaxImageNo(), 7);
    for (std::int32_t a = 0; a <= 7; ++a) {
        const UIStyleRect r = style->getUvwh(a);
        EXPECT_FLOAT_EQ(r.z, 48.0f) << a;
        EXPECT_FLOAT_EQ(r.w, 48.0f) << a;
        // Comparing each cell only with the lower-numbered ones visits every pair once, 28 pairs
        // for eight cells, and never compares a cell with itself.
        for (std::int32_t b = 0; b < a; ++b) {
            const UIStyleRect q = style->getUvwh(b);
            // Two cells are apart when one ends at or before the start of the other on either
            // axis. Touching edges are allowed: cells at x = 0 and x = 48, both 48 wide, pass
            // because 48 >= 0 + 48.
            const bool apart =
                r.x >= q.x + q.z || q.x >= r.x + r.z || r.y >= q.y + q.w || q.y >= r.y + r.w;
            EXPECT_TRUE(apart) << a << " overlaps " << b;
        }
    }
}

}  // namespace
}  // namespace field_hud_sample_test
}  // namespace vantor
