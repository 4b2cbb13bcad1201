// The gimmick's trigger test on a scripted pad: distance, shape, height, facing, the button and
// its caption, the overlay, the player's state and the special gathering.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/fm_gimmick_test_support.h"

namespace fm_gimmick_trigger_test {
namespace {

using namespace fm_gimmick_test;

// Yaw in the cases is in radians, while the placement's rotation is in degrees; the two must not
// be mixed.
constexpr float kHalfPi = 1.5707964f;
constexpr std::int32_t kId = 7;
// Has to stay equal to the button that the trigger code asks for special gathering, which is a
// constant of its own over there.
constexpr std::uint32_t kSecondButton = 0;

// The fixture with a scripted pad.
class TriggerTest : public GimmickFixture<> {
protected:
    // A failed ASSERT in the base leaves only the base's SetUp, so the fatal state is checked here
    // before going on with a half-built fixture.
    void SetUp() override {
        GimmickFixture::SetUp();
        if (HasFatalFailure()) return;
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
    }
    void TearDown() override {
        // The world's layouts took their locks from the pad's system: the pad goes last.
        GimmickFixture::TearDown();
        pad.reset();
    }
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
};

// What the pad does in the last step before the test: stays up, presses the action button, or
// presses the second one.
enum class Press { None, Confirm, Second };

TEST_F(TriggerTest, TheTriggerTestByDistanceShapeHeightFacingAndButton) {
    // The gathering point of the special-gather rows, given a special item; point 4 has none.
    constexpr std::int32_t kSpecial = 3;
    constexpr std::int32_t kPlain = 4;
    // The table belongs to the fixture and resetWorld() does not reload it, so setting the two
    // points once serves all the cases.
    collect.pointForTest(kSpecial)->linkedId = 55;
    collect.pointForTest(kPlain)->linkedId = -1;
    // The defaults describe a button gimmick that is pressed and taken, so a case names just what
    // differs. Designated initializers must follow the order of the fields, so moving a field here
    // can break the cases below.
    struct Case {
        const char* what;
        std::int32_t kind;
        Vector4 at;  // the player, centimetres
        float yaw = 0.0f;
        Press press = Press::Confirm;
        // 1 is the cylinder, whose limit is exclusive: with half a width of 50 and a radius of 40,
        // 89.9 is inside and 90 is not. The box accepts exactly 90.
        std::int32_t shape = 0;
        // The cases use 0, 1 and 3 to show that the value itself makes no difference to the test,
        // as long as it is not -1.
        std::int32_t facing = -1;
        // A box 4 m long in x and turned by 90 degrees lies along z: it reaches 200 + 40 = 240
        // there, so 239 is inside, but only 50 + 40 = 90 along x, where 239 is outside.
        float rotation = 0.0f;    // degrees
        float sizeX = -1.0f;      // metres; -1 the kind's
        std::int32_t point = -1;  // P0 of a gathering point
        std::int32_t map = kMap;
        // Runs after the player and brain have been put back to their normal state, so whatever it
        // changes holds for this case.
        std::function<void()> arrange = nullptr;
        bool expected = true;
        bool inRange = true;
        std::int32_t prompt = 1;
        const char* caption = "Check";  // null: none asked for
        std::int32_t interactKind = 0;
    };
    // The sign is 1 x 2 x 1 m at the origin: its footprint reaches 50 from the centre, its height
    // 100 + 10 above and below; the player's radius is 40. A failure before the button leaves
    // the prompt 0 and no caption.
    const auto out = [](Case c) {
        // Clears every sign of an offer together. It is used for failures that happen before the
        // gimmick counts as in range, the running overlay among them.
        c.expected = false;
        c.inRange = false;
        c.prompt = 0;
        c.caption = nullptr;
        return c;
    };
    // Keeps inRange and the prompt as the case has them. The caption stays too unless the case
    // clears it, which the airborne, busy and jumping cases do because the pad is then never
    // asked.
    const auto refused = [](Case c) {  // offered, but not taken
        c.expected = false;
        return c;
    };
    // Captures the fixture, not the world, because resetWorld() replaces the world before each
    // case; a pointer taken here would be dangling by the time it is used.
    const auto overlay = [this] { world->startContrast(0, 1.0f); };
    // The corner cases measure from the corner at (50, 50). From (70, 70) that is 20 each way,
    // about 28.3 and within the radius of 40; from (80, 80) it is 30 each way, about 42.4 and
    // outside. A test by a box widened on all sides would wrongly accept both, since 80 is below
    // 90.
    const std::vector<Case> cases = {
        {.what = "a box one radius outside its footprint", .kind = 5, .at = {90.0f, 0, 0, 0}},
        out({.what = "a box beyond that", .kind = 5, .at = {90.5f, 0, 0, 0}}),
        {.what = "a box reached across its corner", .kind = 5, .at = {70.0f, 0, 70.0f, 0}},
        out({.what = "a box beyond its corner", .kind = 5, .at = {80.0f, 0, 80.0f, 0}}),
        {.what = "a turned box along its long side",
         .kind = 5,
         .at = {0, 0, 239.0f, 0},
         .rotation = 90.0f,
         .sizeX = 4.0f},
        out({.what = "a turned box across its short side",
             .kind = 5,
             .at = {239.0f, 0, 0, 0},
             .rotation = 90.0f,
             .sizeX = 4.0f}),
        {.what = "a cylinder within half its width plus the radius",
         .kind = 5,
         .at = {89.9f, 0, 0, 0},
         .shape = 1},
        out({.what = "a cylinder at exactly that", .kind = 5, .at = {0, 0, 90.0f, 0}, .shape = 1}),
        {.what = "10 cm above the height range", .kind = 5, .at = {0, 110.0f, 0, 0}},
        out({.what = "10.01 cm above it", .kind = 5, .at = {0, 110.01f, 0, 0}}),
        {.what = "10 cm below it", .kind = 5, .at = {0, -110.0f, 0, 0}},
        {.what = "facing -1 from behind", .kind = 5, .at = {-90.0f, 0, 0, 0}, .yaw = -kHalfPi},
        {.what = "facing the gimmick",
         .kind = 5,
         .at = {-90.0f, 0, 0, 0},
         .yaw = kHalfPi,
         .facing = 0},
        out({.what = "facing away from it",
             .kind = 5,
             .at = {-90.0f, 0, 0, 0},
             .yaw = -kHalfPi,
             .facing = 3}),
        {.what = "facing across it (the half-space holds its edge)",
         .kind = 5,
         .at = {-90.0f, 0, 0, 0},
         .facing = 1},
        refused({.what = "without the button only the prompt",
                 .kind = 5,
                 .at = {},
                 .press = Press::None}),
        {.what = "a contact kind needs no button",
         .kind = 19,
         .at = {},
         .press = Press::None,
         .prompt = 0,
         .caption = nullptr},
        out({.what = "a contact kind out of reach",
             .kind = 19,
             .at = {200.0f, 0, 0, 0},
             .press = Press::None}),
        out({.what = "the overlay blocks buttons", .kind = 5, .at = {}, .arrange = overlay}),
        {.what = "the overlay leaves contact",
         .kind = 19,
         .at = {},
         .press = Press::None,
         .arrange = overlay,
         .prompt = 0,
         .caption = nullptr},
        {.what = "a map change", .kind = 4, .at = {}, .caption = "Change Map"},
        {.what = "the cauldron", .kind = 9, .at = {}, .caption = "Synthesis"},
        {.what = "a shop", .kind = 10, .at = {}, .caption = "Talk"},
        {.what = "a save point", .kind = 11, .at = {}, .caption = "Save"},
        refused({.what = "a call shows its prompt and caption and never triggers",
                 .kind = 33,
                 .at = {},
                 .caption = "Talk"}),
        refused({.what = "in the air",
                 .kind = 5,
                 .at = {},
                 .arrange = [this] { player->grounded = 0; },
                 .caption = nullptr}),
        refused({.what = "a busy brain",
                 .kind = 5,
                 .at = {},
                 .arrange = [this] { player->brainBusy = 1; },
                 .caption = nullptr}),
        refused({.what = "jumping",
                 .kind = 5,
                 .at = {},
                 .arrange = [this] { brain->jumping = true; },
                 .caption = nullptr}),
        out({.what = "a brain that may not interact",
             .kind = 19,
             .at = {},
             .press = Press::None,
             .arrange = [this] { brain->interact = false; }}),
        {.what = "a breakable object reached by the tool within the swing's window",
         .kind = 39,
         .at = {0, 0, -300.0f, 0},
         .press = Press::None,
         .arrange =
             [this] {
                 player->anchor2 = {0.0f, 0.0f, -150.0f, 1.0f};  // the tool: the origin
                 // Together with a progress of 0.3 this opens the action window. The body stands
                 // 300 away, far out of reach, so the case passes only if the tool's position is
                 // used.
                 brain->swinging = true;
                 brain->progress = 0.3f;
                 brain->interact = false;  // not asked with a tool
             },
         .prompt = 0,
         .caption = nullptr},
        out({.what = "a breakable object after the swing's window",
             .kind = 39,
             .at = {0, 0, -300.0f, 0},
             .press = Press::None,
             .arrange =
                 [this] {
                     player->anchor2 = {0.0f, 0.0f, -150.0f, 1.0f};
                     brain->swinging = true;
                     // The tool is where it was in the case before and the brain may interact, so
                     // the refusal comes from the progress alone.
                     brain->progress = 0.5f;
                 }}),
        out({.what = "a kind that never triggers", .kind = 13, .at = {}}),
        {.what = "special gathering through the second button",
         .kind = 67,
         .at = {},
         .press = Press::Second,
         .point = kSpecial,
         .interactKind = 1},
        {.what = "special gathering also by the action button",
         .kind = 67,
         .at = {},
         .point = kSpecial,
         .interactKind = 1},
        refused({.what = "no special gathering in the home town",
                 .kind = 67,
                 .at = {},
                 .press = Press::Second,
                 .point = kSpecial,
                 .map = 0}),
        refused({.what = "no special gathering at a plain point",
                 .kind = 67,
                 .at = {},
                 .press = Press::Second,
                 .point = kPlain}),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world per case also ends an overlay started by an earlier one. The player and its
        // brain live on, which is why their fields are put back by hand below.
        resetWorld(c.map);
        FMGimmickRecord r = placed(c.kind);
        r.shape = c.shape;
        r.facing = c.facing;
        r.rotation = c.rotation;
        // A given width replaces all three sizes, making the box 2 m high and 1 m deep. Otherwise
        // the record keeps its default and the kind's size is used.
        if (c.sizeX > 0.0f) {
            r.size[0] = c.sizeX;
            r.size[1] = 2.0f;
            r.size[2] = 1.0f;
        }
        if (c.point >= 0) setParamsA(r, {c.point, 1, 0, 0, 0});
        // make() also runs setup(), so the record has to be complete by now; later changes to r
        // would not go through it.
        FMGimmick& g = make(r, kId);
        player->grounded = 1;
        player->brainBusy = 0;
        player->anchor2 = {0.0f, 0.0f, 0.0f, 1.0f};
        brain->interact = true;
        brain->jumping = false;
        brain->swinging = false;
        stand(c.at, c.yaw);
        if (c.arrange) c.arrange();
        pad->poll();  // up first: a press is a new one
        // Without a press the pad is read a second time with its buttons up, so there is no new
        // press to find.
        if (c.press == Press::None) pad->poll();
        if (c.press == Press::Confirm) pad->press(scripted_pad::kConfirm);
        if (c.press == Press::Second) pad->press(kSecondButton);
        // canActivate() can only raise this flag, so it is lowered right before the call to make
        // the check below meaningful.
        g.inRange = false;
        EXPECT_EQ(g.canActivate(), c.expected);
        EXPECT_EQ(g.inRange, c.inRange);
        EXPECT_EQ(g.prompt, c.prompt);
        EXPECT_EQ(player->interactKind, c.interactKind);
        // The label tells whether the action button was asked for at all, and with which caption.
        // No label is compared as an empty text, which is what a null caption in the case stands
        // for.
        const char* caption = vantor::getPadButtonLabel(scripted_pad::kConfirm);
        EXPECT_EQ(std::string(caption != nullptr ? caption : ""),
                  std::string(c.caption != nullptr ? c.caption : ""));
    }
}

}  // namespace
}  // namespace fm_gimmick_trigger_test
