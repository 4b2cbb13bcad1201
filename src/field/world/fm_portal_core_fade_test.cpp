// The stage core's part fades: the occlusion states as one table over the camera sphere and the
// line from the player to the eye (with the margins and the radius), and the distance fade with
// its hysteresis.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_portal_core_test_support.h"
#include "scene/stage/map_parts.h"

namespace fm_portal_test {
namespace {

// Outside the range of alphas, so it can't be confused with a fade to 0.
constexpr float kNoFade = -1.0f;

// Adds a character manager and a player to the base fixture, and helpers that put a part into a
// known state and read which fade was started. The tests call the fades directly, with no frame
// update between.
class PortalFadeTest : public PortalCoreTest {
protected:
    void SetUp() override {
        PortalCoreTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        characters.emplace();
        characters->player = &player;  // lent: taken back before the manager dies
    }
    void TearDown() override {
        characters->player = nullptr;
        characters.reset();
        PortalCoreTest::TearDown();
    }
    // A part as the load leaves it (or in the given state and alpha), no fade running.
    static void resetPart(vantor::VNFieldObject& part, std::int32_t state, float alpha) {
        // Ends a fade left by an earlier case, which fadeTarget would otherwise report as new.
        part.colorCurve.clearKeys();
        part.color = Vector4{1.0f, 1.0f, 1.0f, alpha};
        part.state = state;
        part.visible = true;
    }
    // The alpha of the fade started since the last reset, or kNoFade.
    static float fadeTarget(const vantor::VNFieldObject& part) {
        // Reads where the fade is heading, so no time needs to pass before the check.
        return part.colorCurve.isRunning() ? part.colorCurve.endValue().w : kNoFade;
    }

    // Optional so that the manager can be built after the base set-up and destroyed before the
    // base tear-down.
    std::optional<FMCharacterCore> characters;
    FMPlayer player;
};

TEST_F(PortalFadeTest, OcclusionStatesAsOneTable) {
    FMPortalCore& c = loadPlain({z64test::placementInstance("wall_xCT_a", {0.0f, 0.0f, 0.0f})});
    ASSERT_EQ(c.occlusionList(0).size(), 1u);
    vantor::VNFieldObject& part = *c.occlusionList(0)[0];
    // The player at the origin, the eye 1000 along z: the line of sight runs along z.
    placeEye({0.0f, 0.0f, 1000.0f, 1.0f});
    player.anchor2 = Vector4{0.0f, 0.0f, 0.0f, 1.0f};

    // What one call must leave: the part's state and the target of the fade it started.
    struct Frame {
        std::int32_t state;
        float fade;
    };
    struct Case {
        const char* what;
        Vector4 centre;
        Vector4 half;
        std::int32_t state;
        float alpha;
        std::vector<Frame> frames;
        Vector4 margin = {0.0f, 0.0f, 0.0f, 0.0f};
        float radius = 150.0f;
    };
    // Spans z 900 to 1000, so it cuts the line and reaches the eye.
    const Vector4 blockingAndTouching{0.0f, 0.0f, 950.0f, 0.0f};
    // Spans z 450 to 550: on the line, but 450 short of the eye and beyond the sphere's 150.
    const Vector4 blocking{0.0f, 0.0f, 500.0f, 0.0f};
    // With the small box it spans x 110 to 130. That is 110 from the eye, inside a radius of 150
    // but outside one of 100, and clear of the line at x = 0.
    const Vector4 touching{120.0f, 0.0f, 1000.0f, 0.0f};
    const Vector4 clear{500.0f, 0.0f, 500.0f, 0.0f};
    // A margin of 100 makes the half extent 150, so the box then reaches from -30 to 270 and
    // covers the line.
    const Vector4 beside{120.0f, 0.0f, 500.0f, 0.0f};  // 70 .. 170 across the line
    const Vector4 box{50.0f, 50.0f, 50.0f, 0.0f};
    const Vector4 small{10.0f, 10.0f, 10.0f, 0.0f};
    const Case cases[] = {
        {"blocking and touching: half, then out",
         blockingAndTouching,
         box,
         1,
         1.0f,
         {{2, 0.5f}, {0, 0.0f}}},
        {"blocking only: half", blocking, box, 1, 1.0f, {{2, 0.5f}, {2, kNoFade}}},
        {"touching only: out at once", touching, small, 1, 1.0f, {{0, 0.0f}, {0, kNoFade}}},
        {"neither: opaque", clear, box, 1, 1.0f, {{1, kNoFade}}},
        {"touching an invisible part: nothing", touching, small, 1, 0.0f, {{1, kNoFade}}},
        {"faded out, then clear: back", clear, box, 0, 0.0f, {{1, 1.0f}}},
        {"faded out, then clear at full alpha: no fade", clear, box, 0, 1.0f, {{1, kNoFade}}},
        {"faded out, then blocking: half", blocking, box, 0, 0.0f, {{2, 0.5f}}},
        {"faded out and touching: stays out", touching, small, 0, 0.0f, {{0, kNoFade}}},
        {"half, then clear: back", clear, box, 2, 0.5f, {{1, 1.0f}}},
        {"half, then touching: out", touching, small, 2, 0.5f, {{0, 0.0f}}},
        {"far parts are left alone", blockingAndTouching, box, 3, 1.0f, {{3, kNoFade}}},
        {"beside the line", beside, box, 1, 1.0f, {{1, kNoFade}}},
        {"beside the line, widened by the margin",
         beside,
         box,
         1,
         1.0f,
         {{2, 0.5f}},
         {100.0f, 0.0f, 0.0f, 0.0f}},
        {"a margin that shrinks the box leaves 0.001 of it",
         blocking,
         box,
         1,
         1.0f,
         {{2, 0.5f}},
         {-100.0f, -100.0f, -100.0f, 0.0f}},
        {"touching no more with a smaller radius",
         touching,
         small,
         1,
         1.0f,
         {{1, kNoFade}},
         {0.0f, 0.0f, 0.0f, 0.0f},
         100.0f},
    };
    const Vector4 axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        part.touchBox.set(k.centre, axes, k.half);
        // Margin, radius and part are shared by all cases, so each case sets every one of them
        // again.
        c.setOcclusionMargin(0, k.margin);
        c.setCameraRadius(k.radius);
        resetPart(part, k.state, k.alpha);
        for (std::size_t f = 0; f < k.frames.size(); ++f) {
            SCOPED_TRACE(f);
            // Clears the fade of the previous frame without advancing it. The alpha therefore
            // stays at the case's starting value, and only a fade started by this call is seen.
            part.colorCurve.clearKeys();
            c.fadeOccludingParts();
            EXPECT_EQ(part.state, k.frames[f].state);
            // Exact comparison works because the targets are the literal values 0, 0.5 and 1, or
            // kNoFade.
            EXPECT_EQ(fadeTarget(part), k.frames[f].fade);
        }
    }
    const Vector4 eye = c.cameraCentre();
    EXPECT_EQ(eye.z, 1000.0f) << "the sphere follows the eye";

    // Other lists keep their own margin; indices outside 0..2 are ignored.
    c.setOcclusionMargin(1, {7.0f, 0.0f, 0.0f, 0.0f});
    c.setOcclusionMargin(3, {9.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(c.occlusionMargin(1).x, 7.0f);
    EXPECT_EQ(c.occlusionMargin(3).x, 0.0f);
    // The last case of the table used a zero margin, so list 0 must still read zero after the
    // writes to the other indices.
    EXPECT_EQ(c.occlusionMargin(0).x, 0.0f);
}

TEST_F(PortalFadeTest, WithoutAPlayerNothingBlocksAndWithoutACameraNothingFades) {
    FMPortalCore& c = loadPlain({z64test::placementInstance("wall_xCT_a", {0.0f, 0.0f, 0.0f})});
    vantor::VNFieldObject& part = *c.occlusionList(0)[0];
    placeEye({0.0f, 0.0f, 1000.0f, 1.0f});
    const Vector4 axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // On the line but out of the sphere's reach, so only a player could make it fade.
    part.touchBox.set({0.0f, 0.0f, 500.0f, 0.0f}, axes, {50.0f, 50.0f, 50.0f, 0.0f});
    characters->player = nullptr;
    resetPart(part, 1, 1.0f);
    c.fadeOccludingParts();
    EXPECT_EQ(part.state, 1);
    EXPECT_EQ(fadeTarget(part), kNoFade);

    characters->player = &player;
    // Now around the eye itself: with a camera it would both block and touch, so an unchanged
    // state shows that the missing camera ended the call.
    part.touchBox.set({0.0f, 0.0f, 1000.0f, 0.0f}, axes, {50.0f, 50.0f, 50.0f, 0.0f});
    holder->destroyCamera();
    c.fadeOccludingParts();
    EXPECT_EQ(part.state, 1);
    EXPECT_EQ(fadeTarget(part), kNoFade);
}

TEST_F(PortalFadeTest, DistantPartsFadeWith300OfHysteresis) {
    FMPortalCore& c = loadPlain({z64test::placementInstance("tree_xFT_a", {0.0f, 0.0f, 0.0f}),
                                 z64test::placementInstance("tree_xFT2_b", {0.0f, 0.0f, 0.0f})});
    ASSERT_EQ(c.distanceList(0).size(), 1u);
    ASSERT_EQ(c.distanceList(1).size(), 1u);
    vantor::VNFieldObject& part = *c.distanceList(0)[0];
    vantor::VNFieldObject& other = *c.distanceList(1)[0];
    // The eye is placed relative to the part's own translation, so the step's number is the exact
    // distance.
    const Vector4 at = part.transforms[0].translation;

    struct Step {
        float distance;
        std::int32_t state;
        bool drawn;
        float fade;
    };
    struct Case {
        const char* what;
        float limit;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"D 1000: out beyond it, back within 700",
         1000.0f,
         {{1000.0f, 1, true, kNoFade},
          {1000.5f, 3, false, 0.0f},
          {800.0f, 3, false, kNoFade},
          {700.5f, 3, false, kNoFade},
          {700.0f, 1, true, 1.0f},
          {1000.0f, 1, true, kNoFade}}},
        {"D 300: back only at 0",
         300.0f,
         {{301.0f, 3, false, 0.0f}, {1.0f, 3, false, kNoFade}, {0.0f, 1, true, 1.0f}}},
        {"D 100: back only at 0",
         100.0f,
         {{101.0f, 3, false, 0.0f}, {0.5f, 3, false, kNoFade}, {0.0f, 1, true, 1.0f}}},
        {"D negative: never", -1.0f, {{1.0e6f, 1, true, kNoFade}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        resetPart(part, 1, 1.0f);
        // The steps of a case build on each other. With limit 1000, 1000 stays, 1000.5 goes far,
        // 700.5 is still too far to return, 700 returns, and 1000 then stays again.
        for (const Step& step : k.steps) {
            SCOPED_TRACE(step.distance);
            placeEye({at.x, at.y, at.z + step.distance, 1.0f});
            part.colorCurve.clearKeys();
            // The negative second distance skips the other list, whose state is checked at the end
            // of each step.
            c.fadeDistantParts(k.limit, -1.0f);
            EXPECT_EQ(part.state, step.state);
            EXPECT_EQ(part.visible, step.drawn);
            EXPECT_EQ(fadeTarget(part), step.fade);
            // The next step's test looks at the current alpha, so it has to have reached the
            // fade's target.
            part.advance(1.0f);  // the fade ends
            EXPECT_EQ(other.state, 1) << "its list has no distance";
        }
    }

    // The second list follows the second distance; without a world neither list fades.
    resetPart(part, 1, 1.0f);
    placeEye({at.x, at.y, at.z + 600.0f, 1.0f});
    // At 600 away any limit below that would fade a part, but without a world the call ends before
    // limits are read.
    c.fadeDistantParts();
    EXPECT_EQ(part.state, 1);
    EXPECT_EQ(other.state, 1);
    // 600 is beyond 500, so the second list's part goes far, while the negative first distance
    // leaves the other alone.
    c.fadeDistantParts(-1.0f, 500.0f);
    EXPECT_EQ(part.state, 1);
    EXPECT_EQ(other.state, 3);
    EXPECT_FALSE(other.visible);
}

}  // namespace
}  // namespace fm_portal_test
