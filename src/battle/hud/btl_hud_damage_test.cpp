// The damage numbers and tags over a small main layout: digits, signs and colours, the fan and
// the stagger of several pop-ups, the safe-area clamps, the lifetime and the clone names.
#include "battle/hud/btl_hud_damage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/chara/btl_test_chara.h"
#include "battle/hud/btl_hud_test_support.h"
#include "camera/camera/camera.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace btl_hud_damage_test {
namespace {

using btl_hud_test::BtlHudTest;
using btl_hud_test::el;
using btl_hud_test::Element;
using vantor::UINode;

// The tests build a small layout in memory, let BtlHudDamage clone its templates into it, and read
// the clones back through popupNode and the layout. The fixture owns the layout, the camera and
// two characters standing on the camera's target. A request spawns its pop-up at once; frame()
// then runs the part and the layout's animations in the order the lifetime checks count on.
// Pop-ups requested without a frame between them share one fan and one stagger, so where a test
// calls frame() decides the offsets and delays it expects.
constexpr const char* kAnim = "Saves/ui/uia_btl_hud_damage_test.xml";
// With red in the lowest byte this is a light green: red and blue 0x80, green and alpha 0xff.
constexpr std::uint32_t kGain = 0xff80ff80u;
constexpr std::uint32_t kWhite = 0xffffffffu;
// The templates' own colours (red in the lowest byte).
constexpr std::uint32_t kMpTextColour = 0xff1e140au;   // 10, 20, 30
// Both words hold the layout's decimal colours in reverse byte order: 40, 50, 60 is 0x28, 0x32,
// 0x3c and reads 3c3228 below the alpha.
constexpr std::uint32_t kMpImageColour = 0xff3c3228u;  // 40, 50, 60

// The tests use only the length of this animation. The alpha ramp gives the curve its last key at
// frame 60, and that key sets the 2 s.
std::string animXml() {
    // "long" runs 2 s (60 frames at 30 per second).
    return z64test::uiLayoutXml(
        el("root", {},
           {el("anim", {{"name", "long"}},
               {el("curve", {{"attr", "color"}, {"interpolate", "linear"}},
                   {el("key", {{"frame", "0"}, {"value", "255,255,255,0"}}),
                    el("key", {{"frame", "60"}, {"value", "255,255,255,255"}})})})}));
}

// The number's texts and images start hidden, so a visible one in a clone was shown by the part.
// Two controllers are named "damage_prim1", one inside the digit and one directly under the
// number; the mana test tells them apart.
std::vector<Element> mainLayout() {
    // The digit is a template inside the template: every clone of "damage" carries one, and an HP
    // number adds further copies of it beside the first.
    Element digit = el("node", {{"name", "damage_digit"}},
                       {el("text", {{"name", "damage_hp_number"}, {"visible", "false"}}),
                        el("anim_ctrl", {{"name", "damage_prim1"}})});
    Element damage = el(
        "node", {{"name", "damage"}},
        {el("image", {{"name", "damage_hp_img"}, {"visible", "false"}}), digit,
         el("text",
            {{"name", "damage_mp_number"}, {"visible", "false"}, {"font_color", "10,20,30,255"}}),
         el("image", {{"name", "damage_mp_img"}, {"visible", "false"}, {"color", "40,50,60,255"}}),
         el("anim_ctrl", {{"name", "damage_prim1"}}),
         el("anim_ctrl", {{"name", "ac_start"}},
            {el("bind_node", {{"node", "."}, {"anim", "long"}})})});
    // The tag's start animation has no length: it ends at the first animation pass.
    Element tag =
        el("node", {{"name", "tag"}},
           {el("image", {{"name", "tag_prim"}}), el("anim_ctrl", {{"name", "ac_start"}})});
    // The command comes first, so the animation file is loaded before the nodes whose "ac_start"
    // binds "long". The path has to be the one SetUp writes.
    return {el("command", {{"load_anim", kAnim}}), damage, tag};
}

// Holds one part with a root, plus the layout, camera and characters it points to. Tests that move
// the camera or a character must project again, because centre and projected keep their starting
// values.
class BtlHudDamageTest : public BtlHudTest {
protected:
    void SetUp() override {
        BtlHudTest::SetUp();
        // A fatal assertion inside a called helper leaves only that helper, so SetUp has to ask
        // for it and stop by itself.
        if (HasFatalFailure()) return;
        // The file must exist before loadLayout, because the layout's first command loads it.
        write(kAnim, animXml());
        loadLayout(db, mainLayout(), "uil_btl_hud_damage_test.xml");
        if (HasFatalFailure()) return;
        setupBattleCamera(camera);
        battle.camera = &camera;
        centre = {camera.target[0], camera.target[1], camera.target[2], 1.0f};
        // Both characters share one anchor, so any difference between their pop-ups comes from the
        // counts and not from where they stand.
        for (TestActChara* c : {&a, &b}) c->home = centre;
        a.id = 1;
        b.id = 2;
        part = std::make_unique<BtlHudDamage>(find(db, "damage"), &db, &battle);
        projected = projectToScreen(camera, centre);
    }
    void TearDown() override {
        // The part goes before the layout is unloaded, because its pop-ups are nodes of that
        // layout.
        part.reset();
        db.unload();
        BtlHudTest::TearDown();
    }
    // A frame of the HUD: the part, then the layout's animations.
    void frame(float dt) {
        // The part runs before the animations, so a start animation that ends in this frame's pass
        // is first seen by the part in the next frame.
        part->update(dt);
        db.animate(dt);
    }
    // The index counts live pop-ups only. When an older one is deleted the later ones move down,
    // so an index is good only until the next frame.
    UINode* popup(std::size_t i) { return part->popupNode(i); }
    static vantor::UIText* text(UINode* node, const char* path) {
        return btl_hud::findText(node, path);
    }
    static std::uint32_t textColour(vantor::UIText* t) { return t->getJText()->getColor(); }
    // The digit clones of a number, ones first (the template stays as the first child).
    static std::vector<UINode*> digits(UINode* number) {
        std::vector<UINode*> out;
        // The first child of this name is the template itself; it only sets the flag, and each
        // later one is a placed digit or sign.
        bool templateSeen = false;
        for (UINode* c = number->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            if (c->name() != "damage_digit") continue;
            if (templateSeen) out.push_back(c);
            templateSeen = true;
        }
        return out;
    }
    // The pop-up's place relative to the projected centre.
    std::pair<int, int> offsetOf(UINode* node) const {
        // Each side is cut to a whole pixel before subtracting, as the positions are. With a
        // centre at 640.7 and an offset of 40 the node stands at 680, and 680 - 640 gives 40;
        // subtracting first would give 39.3 and then 39.
        return {static_cast<int>(node->position.x) - static_cast<int>(projected.x),
                static_cast<int>(node->position.y) - static_cast<int>(projected.y)};
    }
    static float startDelay(UINode* node) {
        vantor::UIAnimCtrl* start = btl_hud::findAnim(node, "ac_start");
        // A missing controller gives -1, which no expected delay can equal, since those start at
        // 0.
        return start != nullptr ? start->delay : -1.0f;
    }

    vantor::UIDataBase db;
    Camera camera;
    Vector4 centre{};
    Vector4 projected{};
    TestActChara a{&battle, kBtlCharaMonster};
    TestActChara b{&battle, kBtlCharaMonster};
    std::unique_ptr<BtlHudDamage> part;
};

TEST_F(BtlHudDamageTest, HitPointNumbersLayTheirDigitsOutRightToLeftWithSignAndColour) {
    // The texts are in creation order, ones digit first and sign last. 1234 as damage is listed 4,
    // 3, 2, 1, - and reads -1234 on screen.
    struct Case {
        std::int32_t value, type, colourKind;
        std::vector<std::string> texts;
        std::uint32_t colour;
    };
    // Type and sign of the value decide together. Negative damage turns into a gain with a plus,
    // and a negative heal into a loss with a minus. A gain has the gain colour even when kind 4 is
    // passed, while a loss is tinted by kinds 4, 5 and 6 and stays white for -1. Zero damage still
    // shows one digit and a minus.
    const Case cases[] = {
        {1234, kBtlNumberHpDamage, 4, {"4", "3", "2", "1", "-"}, 0xff1c37c8u},
        {-50, kBtlNumberHpDamage, 4, {"0", "5", "+"}, kGain},
        {0, kBtlNumberHpDamage, 5, {"0", "-"}, 0xffd09855u},
        {7, kBtlNumberHpDamage, 6, {"7", "-"}, 0xff00e5ffu},
        {7, kBtlNumberHpHeal, 4, {"7", "+"}, kGain},
        {-30, kBtlNumberHpHeal, -1, {"0", "3", "-"}, kWhite},
        // Other types keep the value and a loss's look.
        {12, 2, 4, {"2", "1", "-"}, 0xff1c37c8u},
        {12, 5, -1, {"2", "1", "-"}, kWhite},
    };
    for (const Case& c : cases) {
        part->showNumber(c.value, c.type, &a, c.colourKind);
        // No frame passes between the cases, so nothing is deleted and the newest pop-up is the
        // last one.
        UINode* number = popup(part->popupCount() - 1);
        ASSERT_NE(number, nullptr) << c.value;
        UINode* image = btl_hud::findNode(number, "damage_hp_img");
        EXPECT_TRUE(image->isVisible());
        EXPECT_EQ(image->color.word(), c.colour) << c.value;
        EXPECT_FALSE(text(number, "damage_mp_number")->isVisible());
        const std::vector<UINode*> placed = digits(number);
        ASSERT_EQ(placed.size(), c.texts.size()) << c.value;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            vantor::UIText* t = text(placed[i], "damage_hp_number");
            EXPECT_EQ(t->getJText()->text(), c.texts[i]) << c.value << " " << i;
            EXPECT_TRUE(t->isVisible());
            EXPECT_EQ(textColour(t), c.colour) << c.value << " " << i;
            // Each place is 28 to the left of the one before: the ones digit at 0, the minus of
            // 1234, its fifth clone, at -112.
            EXPECT_FLOAT_EQ(placed[i]->position.x, -28.0f * static_cast<float>(i));
            vantor::UIAnimCtrl* prim = btl_hud::findAnim(placed[i], "damage_prim1");
            // The digits start one after another from the right, and even the first one waits:
            // 0.075 s for the ones digit, 0.375 s for the minus of 1234.
            EXPECT_FLOAT_EQ(prim->delay, 0.075f * static_cast<float>(i + 1)) << i;
            EXPECT_TRUE(prim->playing);
        }
    }
}

TEST_F(BtlHudDamageTest, ManaNumbersAreOneTextTintedOnlyForAGain) {
    struct Case {
        std::int32_t value, type;
        const char* text;
        std::uint32_t textColour, imageColour;
    };
    const Case cases[] = {
        {20, kBtlNumberMpDamage, "-20", kMpTextColour, kMpImageColour},
        {-5, kBtlNumberMpDamage, "+5", kGain, kGain},
        {20, kBtlNumberMpHeal, "+20", kGain, kGain},
        {-5, kBtlNumberMpHeal, "-5", kMpTextColour, kMpImageColour},
    };
    for (const Case& c : cases) {
        // Kind 4 would tint an HP loss. It is passed in every case to show that an MP loss keeps
        // the template's own colours.
        part->showNumber(c.value, c.type, &a, 4);
        UINode* number = popup(part->popupCount() - 1);
        vantor::UIText* t = text(number, "damage_mp_number");
        // The sign is part of the one text here, while an HP number gives it a clone of its own.
        EXPECT_EQ(t->getJText()->text(), c.text);
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(textColour(t), c.textColour) << c.text;
        UINode* image = btl_hud::findNode(number, "damage_mp_img");
        EXPECT_TRUE(image->isVisible());
        EXPECT_EQ(image->color.word(), c.imageColour) << c.text;
        EXPECT_FALSE(btl_hud::findNode(number, "damage_hp_img")->isVisible());
        EXPECT_TRUE(digits(number).empty());
        // Its own controller (the second "damage_prim1"), not the digit template's.
        vantor::UIAnimCtrl* own = nullptr;
        // Only direct children are visited, so the controller inside the digit template cannot be
        // picked up by its equal name.
        for (UINode* n = number->getFirstChild(); n != nullptr; n = n->getNextSibling())
            if (n->name() == "damage_prim1") own = n->asAnimCtrl();
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->playing);
        // The unused digit template must stay still; the path reaches its controller through its
        // parent.
        EXPECT_FALSE(btl_hud::findAnim(number, "damage_digit/damage_prim1")->playing);
    }
}

TEST_F(BtlHudDamageTest, PopupsOfOneFrameFanOutAndStagger) {
    frame(0.016f);
    for (int i = 0; i < 3; ++i) part->showNumber(10, kBtlNumberHpDamage, &a);
    // Each slot steps 10 to the right and 40 up, y growing downwards: slot 2 is at 2 x 10 and 2 x
    // -40.
    const std::pair<int, int> fan[] = {{0, 0}, {10, -40}, {20, -80}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(offsetOf(popup(i)), fan[i]) << i;
        EXPECT_FLOAT_EQ(startDelay(popup(i)), 0.2f * static_cast<float>(i)) << i;
        EXPECT_TRUE(btl_hud::findAnim(popup(i), "ac_start")->playing);
    }
    // The count that picks the slot is kept on the character, not in the part.
    EXPECT_EQ(a.counters[kBtlCountNumbersShown], 3);
    // Tags of the same frame: their own slots, staggered after every pop-up before them.
    part->showTag(61, &a);
    part->showTag(62, &a);
    // Tags start from a place of their own, 40 right and 50 down, and take the same step: the
    // second is at 40 + 10 and 50 - 40.
    EXPECT_EQ(offsetOf(popup(3)), std::make_pair(40, 50));
    EXPECT_EQ(offsetOf(popup(4)), std::make_pair(50, 10));
    // The delay counts numbers and tags together: three numbers come before the first tag, so 3 x
    // 0.2 s, and 0.8 s for the next.
    EXPECT_FLOAT_EQ(startDelay(popup(3)), 0.6f);
    EXPECT_FLOAT_EQ(startDelay(popup(4)), 0.8f);
    EXPECT_EQ(btl_hud::findImage(popup(4), "tag_prim")->getImageNo(), 62);
    EXPECT_EQ(a.counters[kBtlCountNumbersShown], 3);
    EXPECT_EQ(a.counters[kBtlCountTagsShown], 2);

    // The next frame starts the fan again.
    frame(0.016f);
    part->showNumber(10, kBtlNumberHpDamage, &a);
    // The five earlier pop-ups are still alive after one short frame, so the new one has index 5.
    EXPECT_EQ(offsetOf(popup(5)), std::make_pair(0, 0));
    EXPECT_FLOAT_EQ(startDelay(popup(5)), 0.0f);
    EXPECT_EQ(a.counters[kBtlCountNumbersShown], 1);
    // The restart clears both counts, though only a number was spawned.
    EXPECT_EQ(a.counters[kBtlCountTagsShown], 0);

    // Ten in one frame: the tenth wraps to slot 0 but keeps its place in the stagger.
    frame(0.016f);
    const std::size_t first = part->popupCount();
    for (int i = 0; i < 10; ++i) part->showNumber(1, kBtlNumberHpDamage, &b);
    // There are nine slots, and the ninth stands 8 x 10 to the right. Only x is compared, because
    // 8 x 40 up can pass the top edge of the safe area and be clamped.
    EXPECT_EQ(offsetOf(popup(first + 8)).first, 80);
    EXPECT_EQ(offsetOf(popup(first + 9)), std::make_pair(0, 0));
    // The delay does not wrap with the slot: nine pop-ups come before this one, so 9 x 0.2 s.
    EXPECT_FLOAT_EQ(startDelay(popup(first + 9)), 1.8f);
}

TEST_F(BtlHudDamageTest, TwoCharactersOfOneFrameKeepTheirOwnCounts) {
    frame(0.016f);
    part->showNumber(1, kBtlNumberHpDamage, &b);
    part->showNumber(1, kBtlNumberHpDamage, &b);
    frame(0.016f);
    // a's spawn restarts only a's counts; b goes on from the two it kept.
    a.counters[kBtlCountNumbersShown] = 5;
    // The order of these two calls matters: the first spawn after a frame is the one that restarts
    // its character's counts.
    part->showNumber(1, kBtlNumberHpDamage, &a);
    part->showNumber(1, kBtlNumberHpDamage, &b);
    EXPECT_EQ(offsetOf(popup(2)), std::make_pair(0, 0));
    // With two numbers still counted, b takes slot 2, and its delay below is 2 x 0.2 s.
    EXPECT_EQ(offsetOf(popup(3)), std::make_pair(20, -80));
    EXPECT_FLOAT_EQ(startDelay(popup(3)), 0.4f);
    EXPECT_EQ(a.counters[kBtlCountNumbersShown], 1);
    EXPECT_EQ(b.counters[kBtlCountNumbersShown], 3);
}

TEST_F(BtlHudDamageTest, PopupsStayInsideTheSafeArea) {
    // x and y are read only where the matching flag is set; elsewhere the expected place is
    // computed from the projection. The clamps used below put the area at 288 to 992 across and 48
    // to 672 down.
    struct Case {
        float dx, dy;
        bool clampsX, clampsY;
        float x, y;
    };
    // Far to each side of the centre, in the plane of the camera's target (the battle camera
    // looks along +z: world +x is on the screen's left, +y above).
    const Case cases[] = {
        {20000.0f, 0.0f, true, false, 288.0f, 0.0f},
        {-20000.0f, 0.0f, true, false, 992.0f, 0.0f},
        {0.0f, 20000.0f, false, true, 0.0f, 48.0f},
        {0.0f, -20000.0f, false, true, 0.0f, 672.0f},
        {-20000.0f, 20000.0f, true, true, 992.0f, 48.0f},
        {300.0f, -200.0f, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A frame before each tag restarts the fan, so every case has the plain tag offset of 40,
        // 50. The home must be set before showTag, which takes the anchor.
        frame(0.016f);
        a.home = {centre.x + c.dx, centre.y + c.dy, centre.z, 1.0f};
        part->showTag(1, &a);
        UINode* node = popup(part->popupCount() - 1);
        const Vector4 p = projectToScreen(camera, a.home);
        // The offset is added before the cut to whole pixels, so 0.6 + 40 gives 40.
        EXPECT_FLOAT_EQ(node->position.x,
                        c.clampsX ? c.x : static_cast<float>(static_cast<int>(p.x + 40)))
            << c.dx << " " << c.dy;
        EXPECT_FLOAT_EQ(node->position.y,
                        c.clampsY ? c.y : static_cast<float>(static_cast<int>(p.y + 50)))
            << c.dx << " " << c.dy;
        // The projected depth is passed on unchanged, even when x and y are clamped.
        EXPECT_FLOAT_EQ(node->position.z, p.z);
    }
    // Without a camera the anchor projects to the origin: the top left corner of the area.
    battle.camera = nullptr;
    frame(0.016f);
    part->showNumber(3, kBtlNumberHpDamage, &a);
    // A first number has no offset, so the origin itself is clamped to the corner.
    EXPECT_FLOAT_EQ(popup(part->popupCount() - 1)->position.x, 288.0f);
    EXPECT_FLOAT_EQ(popup(part->popupCount() - 1)->position.y, 48.0f);
}

TEST_F(BtlHudDamageTest, PopupsFollowTheirAnchorAsTheCameraMoves) {
    part->showNumber(3, kBtlNumberHpDamage, &a);
    const float before = popup(0)->position.x;
    // The anchor was taken at the spawn: the character's later moves do not count.
    a.home.x += 300.0f;
    // Eye and target move by the same amount, so the camera slides without turning. World +x is on
    // the screen's left, so the fixed anchor drifts to the right.
    camera.eye[0] += 100.0f;
    camera.target[0] += 100.0f;
    frame(0.016f);
    const Vector4 p = projectToScreen(camera, centre);
    EXPECT_FLOAT_EQ(popup(0)->position.x, static_cast<float>(static_cast<int>(p.x)));
    // Makes sure the camera move was large enough to see; otherwise a pop-up that never moved
    // could pass the check above.
    EXPECT_GT(popup(0)->position.x, before + 50.0f);
}

TEST_F(BtlHudDamageTest, APopupLivesOneAndAHalfSecondsOrUntilItsStartEnds) {
    constexpr float kFrame = 1.0f / 60.0f;
    int frames = 0;
    // Takes the frame number to reach, not how many to run, so the calls below read as one
    // timeline at 60 frames per second.
    const auto runTo = [&](int last) {
        for (; frames < last; ++frames) frame(kFrame);
    };
    const std::size_t nodesBefore = db.nodeCount();
    // The tag's start has no length; the number's runs 2 s after a 0.2 s stagger.
    part->showTag(5, &a);
    part->showNumber(9, kBtlNumberHpDamage, &a);
    EXPECT_EQ(popup(0)->name(), "0");
    EXPECT_EQ(popup(1)->name(), "1");
    // Frame 89 is 1.483 s, just short of the 1.5 s life.
    runTo(89);
    EXPECT_EQ(part->popupCount(), 2u);
    runTo(91);  // past 1.5 s the tag is done, and gone at the next update
    ASSERT_EQ(part->popupCount(), 1u);
    EXPECT_EQ(find(db, "0"), nullptr);
    // The number moved down to index 0 but keeps the name it was cloned with.
    EXPECT_EQ(popup(0)->name(), "1");
    // While one lives, the names go on.
    part->showTag(5, &a);
    EXPECT_EQ(popup(1)->name(), "2");
    // Frame 125 is 2.083 s: the life of the number is over, but its start runs until 0.2 + 2 = 2.2
    // s, which is frame 132.
    runTo(125);
    EXPECT_EQ(part->popupCount(), 2u) << "the number waits for its start animation";
    runTo(140);
    ASSERT_EQ(part->popupCount(), 1u);
    EXPECT_EQ(popup(0)->name(), "2");
    // The second tag was spawned at frame 91 and lives 90 frames, to frame 181.
    runTo(190);
    EXPECT_EQ(part->popupCount(), 0u);
    // The digits cloned inside the number must be gone with it, not only the pop-up's top node.
    EXPECT_EQ(db.nodeCount(), nodesBefore);
    // Every pop-up gone: the names start again.
    part->showTag(5, &a);
    EXPECT_EQ(popup(0)->name(), "0");
}

TEST_F(BtlHudDamageTest, CloneNamesWrapAfterThirty) {
    for (int i = 0; i < 31; ++i) part->showTag(1, &a);
    EXPECT_EQ(popup(29)->name(), "29");
    // The first pop-up still lives under the name "0", so names are not unique here and a clone
    // has to be reached by index.
    EXPECT_EQ(popup(30)->name(), "0");
}

TEST_F(BtlHudDamageTest, EveryRequestIsKeptAndARootlessPartDoesNothingElse) {
    part->showNumber(12, kBtlNumberMpDamage, &a, 4);
    part->showTag(7, &b);
    ASSERT_EQ(part->shown.size(), 2u);
    EXPECT_EQ(part->shown[0].charaId, 1);
    EXPECT_EQ(part->shown[0].value, 12);
    EXPECT_EQ(part->shown[0].type, kBtlNumberMpDamage);
    EXPECT_EQ(part->shown[0].colour, 4);
    EXPECT_EQ(part->shown[1].charaId, 2);
    EXPECT_EQ(part->shown[1].type, -1);

    BtlHudDamage rootless(nullptr, &db, &battle);
    const std::size_t nodes = db.nodeCount();
    // Sends 69 requests with the values 0 to 68. The first five are dropped, so 5 is the oldest
    // kept and 68 the latest.
    for (std::size_t i = 0; i < BtlHudDamage::kKept + 5; ++i)
        rootless.showNumber(static_cast<std::int32_t>(i), kBtlNumberHpDamage, &b);
    // A value other than the initial 0 shows that update leaves the timer alone when there is no
    // root.
    rootless.sinceLastSpawn = 0.5f;
    EXPECT_TRUE(rootless.update(0.25f));
    EXPECT_EQ(rootless.sinceLastSpawn, 0.5f);
    EXPECT_EQ(rootless.popupCount(), 0u);
    EXPECT_EQ(db.nodeCount(), nodes);
    // The tag shown over b earlier went to the tag count, so this one would change only if the
    // rootless part counted its numbers.
    EXPECT_EQ(b.counters[kBtlCountNumbersShown], 0);
    ASSERT_EQ(rootless.shown.size(), BtlHudDamage::kKept);
    EXPECT_EQ(rootless.shown.front().value, 5);
    EXPECT_EQ(rootless.shown.back().value, static_cast<std::int32_t>(BtlHudDamage::kKept + 4));
}

}  // namespace
}  // namespace btl_hud_damage_test
