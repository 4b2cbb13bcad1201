// The field stage core: maps it refuses, the load as one call log with its quit checks, packages
// it cannot read, the release order, the prefetch, the running time of shader vector 30, the
// stage colour curve and the glow values.
#include "field/world/fm_portal_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/camera_field_services.h"
#include "camera/effect/effect_manager.h"
#include "camera/posteffect/post_effect_glow.h"
#include "field/chara/field_camera_services.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_wind.h"
#include "field/world/fm_portal_core_test_support.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/collision/collision_scene.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "system/files/file_faults.h"
#include "system/files/resource_requests.h"
#include "testing/debug_output.h"

namespace fm_portal_test {
namespace {

// The sky entry of map 20's load log. The adjacent literals join into one string, so the space
// that ends the first piece belongs to the expected text. Two tests use it: as a step of the full
// load and as the last step before the third quit check.
const std::string kPlainSky =
    "sky Field/C_SPHERE/ sky_day_clear.vantor.gz sky_day_cloudy.vantor.gz sky_night.vantor.gz "
    "sky_far_hills.vantor.gz";

std::vector<std::string> portalLinesWith(const std::vector<std::string>& lines,
                                         const std::string& text) {
    // Matching is by substring and keeps the log's order. With no match the result is empty, so a
    // caller that takes front() relies on at least one matching line.
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
}

// ---- Load -------------------------------------------------------------------------------------

TEST_F(PortalCoreTest, MapsOutside0To335LoadNothing) {
    FMPortalCore& c = makeCore();
    // -1 and 336 lie one step outside either end of the range; the other two are far outside it.
    // One core takes all four in turn, so a refusal must leave it in the same empty state for the
    // next.
    for (std::int32_t map : {-1, 336, 100000, INT32_MIN}) {
        SCOPED_TRACE(map);
        EXPECT_FALSE(c.loadMap(map));
        EXPECT_EQ(c.loadedMap(), -1);
        EXPECT_EQ(c.sceneManager(), nullptr);
        EXPECT_EQ(c.collisionScene(), nullptr);
        EXPECT_EQ(c.calls.lines().back(), "loadMap " + std::to_string(map) + " refused");
    }
    // The refusal comes before the first quit check, so the mode link has not been asked at all.
    EXPECT_EQ(link.checks, 0);
}

TEST_F(PortalCoreTest, TheLoadRunsInItsOrderWithThreeQuitChecks) {
    // Each tag ends in an underscore, which keeps "xCT_" from matching wall_xCT2_b. The five names
    // therefore give the counts 1, 1, 0, 1, 1 in the log, and rock_e, which has no tag, is placed
    // but counted in no list.
    registerPlain({z64test::placementInstance("wall_xCT_a", {1.0f, 0.0f, 0.0f}),
                   z64test::placementInstance("wall_xCT2_b", {2.0f, 0.0f, 0.0f}),
                   z64test::placementInstance("tree_xFT_c", {3.0f, 0.0f, 0.0f}),
                   z64test::placementInstance("tree_xFT2_d", {4.0f, 0.0f, 0.0f}),
                   z64test::placementInstance("rock_e", {5.0f, 0.0f, 0.0f})});
    // Starts switched off and in HDR mode 1, the opposite of what the load should leave, so the
    // checks for enabled and mode 0 below can't pass on untouched values.
    PostEffectManager postEffects;
    postEffects.setEnabled(false);
    postEffects.setHdrMode(1);
    link.postEffects = &postEffects;
    FMEffectCore effects;
    effects.initialize();
    FMPortalCore& c = makeCore();
    c.initialize();
    // Drops what initialize logged, so the expected list can start at the loadMap entry.
    c.calls.clear();

    ASSERT_TRUE(c.loadMap(kPlainMap));
    // The whole log is compared, so an added, missing or swapped step fails the test. The quit
    // checks stand after the collision world, after the stage package and after the sky, which are
    // the points where a load can be abandoned.
    const std::vector<std::string> expected = {
        "loadMap 20",
        "scene set-up 1024",
        "collision world",
        "quit check",
        "stage S01_PLAIN_01",
        "quit check",
        "scene stage, effects and post effects, HDR mode 0",
        "collision model, map 2, objects 4",
        kPlainSky,
        "quit check",
        "parts xCT_ 1 xCT2_ 1 xCT3_ 0 xFT_ 1 xFT2_ 1",
        "wind bound",
    };
    EXPECT_EQ(c.calls.lines(), expected);
    EXPECT_EQ(link.checks, 3);
    EXPECT_EQ(c.loadedMap(), kPlainMap);

    vantor::VNSceneManager* scene = c.sceneManager();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(c.fieldStage(), nullptr);
    EXPECT_TRUE(c.fieldStage()->isLoaded());
    EXPECT_EQ(scene->camera, holder->camera()) << "set up for the game camera";
    EXPECT_EQ(scene->fieldStage, c.fieldStage());
    EXPECT_EQ(scene->effectManager, effects.effectManager());
    EXPECT_EQ(scene->postEffectManager, &postEffects);
    EXPECT_TRUE(postEffects.isEnabled());
    EXPECT_EQ(postEffects.hdrMode(), 0);
    ASSERT_NE(c.collisionScene(), nullptr);
    EXPECT_NE(c.collisionScene()->space(), nullptr);
    // The fixture's height field is the one usable collision entry (its "OC9V" data is empty).
    ASSERT_EQ(c.collisionScene()->objects().size(), 1u);
    EXPECT_EQ(c.collisionScene()->objects()[0]->getGroup(), 1u) << "the terrain's group";
    // The ground stands in the space: its raised middle under a ray cast straight down.
    const vantor::VNCollisionHit hit = c.collisionScene()->castRay(
        {10.0f, 50.0f, 10.0f, 1.0f}, {10.0f, -50.0f, 10.0f, 1.0f}, 0.0f, 7);
    EXPECT_TRUE(hit.hit);
    // The test ground is a grid of 3 x 3 heights spaced 10 apart with only the middle one raised
    // to 6. The ray at x 10, z 10 runs down through that middle point, so it must stop at y 6.
    EXPECT_NEAR(hit.position.y, 6.0f, 1e-3f);
    ASSERT_NE(c.sky(), nullptr);
    EXPECT_EQ(c.sky()->sceneManager, scene);
    ASSERT_NE(c.wind(), nullptr);
    EXPECT_EQ(c.wind()->stage(), c.fieldStage());
    EXPECT_EQ(c.wind()->sky(), c.sky());
    // List indices run one behind the tag numbers: xCT_ fills occlusion list 0, and xFT2_ fills
    // distance list 1. The size is asserted first because the next line reads element 0.
    ASSERT_EQ(c.occlusionList(0).size(), 1u);
    EXPECT_EQ(c.occlusionList(0)[0], c.fieldStage()->parts().findPartByName("wall_xCT_a"));
    ASSERT_EQ(c.distanceList(1).size(), 1u);
    EXPECT_EQ(c.distanceList(1)[0], c.fieldStage()->parts().findPartByName("tree_xFT2_d"));
    // The scene holds plain pointers to the local effects and postEffects, while the core is a
    // fixture member that would outlive them until TearDown. The link is cleared and the core
    // destroyed here, before those locals go out of scope.
    link.postEffects = nullptr;
    core.reset();
}

TEST_F(PortalCoreTest, AQuitRequestStopsTheLoadAtEachCheckAndReleaseTakesDownWhatWasBuilt) {
    registerPlain();
    struct Case {
        // Counted from 1: the link answers yes from this check onwards.
        int quitFrom;
        std::string lastStep;  // before the quitting check
        bool stage;
        bool sky;
    };
    // Each row names what exists when the load stops. Quitting at check 2 leaves the stage but no
    // sky, and quitting at check 3 leaves both.
    const Case cases[] = {
        {1, "collision world", false, false},
        {2, "stage S01_PLAIN_01", true, false},
        {3, kPlainSky, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quitFrom);
        // The counter belongs to the fixture and outlives each case. Without the reset, case 2
        // would start at 1, reach 2 on its first check and quit one step too early.
        link.checks = 0;
        link.quitFrom = c.quitFrom;
        FMPortalCore& stage = makeCore();
        EXPECT_FALSE(stage.loadMap(kPlainMap));
        const std::vector<std::string> lines = stage.calls.lines();
        // Two entries are needed because the last step is read at size - 2, just before the
        // quitting check's own entry.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], c.lastStep);
        EXPECT_EQ(lines.back(), "quit check: quitting");
        // Equality shows that the load asked no further once it was told to quit.
        EXPECT_EQ(link.checks, c.quitFrom);
        // A load that quits returns false but leaves what it has built in place. Taking that down
        // is left to release, which the second half of the case checks.
        EXPECT_NE(stage.sceneManager(), nullptr);
        EXPECT_NE(stage.collisionScene(), nullptr);
        EXPECT_EQ(stage.fieldStage() != nullptr, c.stage);
        EXPECT_EQ(stage.sky() != nullptr, c.sky);
        // The parts are sorted into their lists after the third check, so the lists are empty in
        // all three cases.
        EXPECT_TRUE(stage.occlusionList(0).empty());
        stage.release();
        EXPECT_EQ(stage.sceneManager(), nullptr);
        EXPECT_EQ(stage.collisionScene(), nullptr);
        EXPECT_EQ(stage.fieldStage(), nullptr);
        EXPECT_EQ(stage.sky(), nullptr);
        // makeCore builds the new core before the assignment destroys the old one. Resetting here
        // keeps two cores from existing at the same time.
        core.reset();
    }
}

TEST_F(PortalCoreTest, AMapPackageItCannotReadIsNamedOnceAndTheFieldGoesOnWithoutGround) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool write;  // false: no file at all
        const char* reason;
    };
    // The missing case has to come first: it writes nothing, while the later cases put a file at
    // the same path.
    const Case cases[] = {
        {"missing", {}, false, "missing"},
        // A first chunk that promises sixteen bytes after its zlib header.
        {"cut short", {0x10, 0x00, 0x00, 0x00, 0x78, 0x9c, 0x4b}, true, "cut short"},
        {"random bytes",
         {0x13, 0x99, 0x02, 0xfe, 0x41, 0x00, 0x7c, 0x55, 0xaa, 0x01},
         true,
         "not of its format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both loads of a case share one set of reports, which is what makes the single line below
        // meaningful. Resetting per case lets the next one report the same path afresh.
        vantor::resetFileReports();
        if (c.write) writeResource(kPlainMapPath, c.bytes);
        z64test::DebugOutputCapture output;
        // The second load meets the same unreadable package, and its failure must add no second
        // line to the debug output.
        for (int load = 0; load < 2; ++load) {
            FMPortalCore& stage = makeCore();
            // An unreadable map package does not fail the load. The result is true with a null
            // stage, so a caller that needs the ground has to test fieldStage() itself.
            EXPECT_TRUE(stage.loadMap(kPlainMap));
            EXPECT_EQ(portalLinesWith(stage.calls.lines(), "stage ").front(),
                      "stage S01_PLAIN_01 not loaded");
            EXPECT_EQ(stage.fieldStage(), nullptr);
            ASSERT_NE(stage.sceneManager(), nullptr);
            EXPECT_EQ(stage.sceneManager()->fieldStage, nullptr);
            EXPECT_NE(stage.collisionScene(), nullptr);
            EXPECT_NE(stage.sky(), nullptr) << "the sky still loads";
            // With a scene but no stage the frame calls still succeed; they return false after a
            // release.
            EXPECT_TRUE(stage.update(1.0f / 60.0f));
            EXPECT_TRUE(stage.draw());
            core.reset();
        }
        const std::string text = output.take();
        const std::string line = std::string("the field stage package RES:") + kPlainMapPath +
                                 " could not be read (" + c.reason + ")";
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << text;
        // The search resumes one character past the first hit. If there was no hit, npos + 1 wraps
        // to 0 and this search finds nothing either, so only the check above fails.
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "named once";
    }
}

TEST_F(PortalCoreTest, ANameTooLongForTheResourceServiceFailsTheLoadCleanly) {
    FMPortalCore& c = makeCore();
    // "Field/" + n + "/" + n + "_Obj.vantor.gz" is 2n + 21 characters; 127 is the limit.
    const std::string fits(53, 'a');
    // The two lengths sit on either side of the limit: 2 x 53 + 21 = 127 still fits, and 2 x 54 +
    // 21 = 129 does not.
    const std::string tooLong(54, 'a');
    // No package exists under this name, yet the load returns true: an absent package is
    // tolerated, and the length of the name alone decides between the two calls.
    EXPECT_TRUE(c.loadStage(fits));
    EXPECT_FALSE(portalLinesWith(c.calls.lines(), "stage " + fits + " not loaded").empty());
    c.release();
    c.calls.clear();

    EXPECT_FALSE(c.loadStage(tooLong));
    EXPECT_EQ(c.calls.lines().back(), "stage name too long");
    EXPECT_EQ(c.fieldStage(), nullptr);
    // The scene has already been set up when the name is refused, so a failed load still needs the
    // release below.
    EXPECT_NE(c.sceneManager(), nullptr);
    c.release();
    EXPECT_EQ(c.sceneManager(), nullptr);
}

TEST_F(PortalCoreTest, ASecondLoadTakesTheFirstDown) {
    FMPortalCore& c = loadPlain();
    // Valid until the second load, which releases this stage; it must not be read after that.
    const vantor::VNFieldStage* first = c.fieldStage();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(c.loadMap(kPlainMap));
    const std::vector<std::string> lines = c.calls.lines();
    // Eight entries make both the range 1 to 6 and the index 7 below valid.
    ASSERT_GE(lines.size(), 8u);
    // Entry 0 is the new loadMap line. The next six take the first stage down, and set-up starts
    // at entry 7, so the two stages do not overlap. The wind and stage colour steps of a full
    // release are not among them.
    const std::vector<std::string> down(lines.begin() + 1, lines.begin() + 7);
    EXPECT_EQ(down, (std::vector<std::string>{"part lists emptied", "sky released",
                                              "collision released", "light maps cleared",
                                              "scene finalised", "stage released"}));
    EXPECT_EQ(lines[7], "scene set-up 1024");
    EXPECT_NE(c.fieldStage(), nullptr);
}

TEST_F(PortalCoreTest, TheFieldCameraCastsItsRaysThroughTheStagesCollisionScene) {
    // The services stay installed for this scope, so the checks go through the same global access
    // that the camera code uses.
    const ScopedCameraFieldServices installed(&fieldCameraServices());
    EXPECT_EQ(cameraFieldServices().collisionScene(), nullptr) << "no stage core";
    FMPortalCore& c = loadPlain();
    ASSERT_NE(c.collisionScene(), nullptr);
    EXPECT_EQ(cameraFieldServices().collisionScene(), c.collisionScene());
    vantor::VNCollisionScene own;
    // A scene set on the holder wins over the stage core's. Setting null again restores the
    // fallback and also drops the pointer to this local before it goes out of scope.
    holder->setCollisionScene(&own);
    EXPECT_EQ(cameraFieldServices().collisionScene(), &own) << "a scene the holder was given";
    holder->setCollisionScene(nullptr);
    c.release();
    // The core still exists here, but its collision scene is gone, so the lookup gives null and no
    // stale pointer.
    EXPECT_EQ(cameraFieldServices().collisionScene(), nullptr);
}

// ---- Release ------------------------------------------------------------------------------------

TEST_F(PortalCoreTest, ReleaseTakesEverythingDownInItsOrder) {
    registerPlain({z64test::placementInstance("wall_xCT_a", {1.0f, 0.0f, 0.0f}),
                   z64test::placementInstance("tree_xFT_b", {3.0f, 0.0f, 0.0f})});
    FMPortalCore& c = makeCore();
    c.initialize();
    ASSERT_TRUE(c.loadMap(kPlainMap));
    // Gives release two package handles to let go, which adds the two prefetch steps to the log.
    c.prefetchPackages();
    c.setLightColor({0.5f, 0.5f, 0.5f, 1.0f});
    // Leaves a curve running towards black. White after the release then shows that the colour was
    // reset and the curve dropped, not that the curve ran out.
    c.startLightColorCurve({0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    ASSERT_FALSE(c.isLightColorCurveFinished());
    c.calls.clear();

    c.release();
    // The order follows who points at whom. The part lists hold pointers to the stage's parts, so
    // they are emptied before the stage goes, and the sky holds a pointer to the scene manager, so
    // it is released before the scene is finalised.
    const std::vector<std::string> expected = {
        "part lists emptied",  "prefetch 0 released",
        "prefetch 1 released", "sky released",
        "collision released",  "light maps cleared",
        "scene finalised",     "stage released",
        "wind deleted",        "stage colour white, curve released",
    };
    EXPECT_EQ(c.calls.lines(), expected);
    EXPECT_TRUE(c.occlusionList(0).empty());
    EXPECT_TRUE(c.distanceList(0).empty());
    EXPECT_EQ(c.prefetchHandle(0), nullptr);
    EXPECT_EQ(c.prefetchHandle(1), nullptr);
    EXPECT_EQ(c.wind(), nullptr);
    EXPECT_TRUE(c.isLightColorCurveFinished());
    const Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(c.stageColor().x, white.x);
    EXPECT_EQ(c.stageColor().y, white.y);
    // Without a scene the three frame calls report false, in contrast to a loaded core whose
    // ground is missing.
    EXPECT_FALSE(c.preUpdate(0.1f));
    EXPECT_FALSE(c.update(0.1f));
    EXPECT_FALSE(c.draw());

    c.calls.clear();
    c.release();  // nothing held: only the lists and the colour
    EXPECT_EQ(c.calls.lines(), (std::vector<std::string>{"part lists emptied",
                                                         "stage colour white, curve released"}));
}

// ---- Prefetch -----------------------------------------------------------------------------------

std::vector<std::string>& portalRequests() {
    // The observer is a plain function and can carry no state, so the names live in static
    // storage. They outlast each test, which is why they are cleared before every recording.
    static std::vector<std::string> names;
    return names;
}

void portalRecordRequest(const char* name, std::uint32_t) { portalRequests().push_back(name); }

TEST_F(PortalCoreTest, PrefetchingTwiceRequestsThePackagesOnce) {
    FMPortalCore& c = loadPlain();
    portalRequests().clear();
    // Installed just around the prefetch calls, so that requests made by the load itself are not
    // recorded.
    vantor::setResourceRequestObserver(&portalRecordRequest);
    c.prefetchPackages();
    c.prefetchPackages();
    vantor::setResourceRequestObserver(nullptr);
    // Two calls give two names, not four: the second finds both handles held. The map package is
    // requested before the object package.
    EXPECT_EQ(portalRequests(), (std::vector<std::string>{kPlainMapPath, kPlainObjectPath}));
    EXPECT_EQ(c.prefetchHandle(0), mapHandle) << "the package the stage holds";
    EXPECT_EQ(c.prefetchHandle(1), plainObjects);

    // Without a loaded map nothing is requested.
    FMPortalCore& empty = makeCore();
    // makeCore has just destroyed the core behind c, so that reference must not be used from here
    // on.
    portalRequests().clear();
    vantor::setResourceRequestObserver(&portalRecordRequest);
    empty.prefetchPackages();
    vantor::setResourceRequestObserver(nullptr);
    EXPECT_TRUE(portalRequests().empty());
    EXPECT_EQ(empty.prefetchHandle(0), nullptr);
}

// ---- Frame --------------------------------------------------------------------------------------

TEST_F(PortalCoreTest, ShaderVector30KeepsARunningTimeThatWrapsAndCounts) {
    FMPortalCore& c = loadPlain();
    mgfx::CShaderParameterBlock* global =
        stateManager->block(mgfx::CShaderStateManager::BLOCK_GLOBAL);
    ASSERT_NE(global, nullptr);
    // The components are the running time, the count of wraps, the wrap limit and the last time
    // step. The 9 is a filler that the first update must overwrite with 0.25.
    const float start[4] = {3599.5f, 2.0f, 3600.0f, 9.0f};
    mgfx::setCachedShaderVector(global, 30, start);
    // Reads the slot afresh on each call, so every check sees the values after the latest update.
    // The numbers used here are exact in binary, which allows a comparison without tolerance.
    auto timer = [&] {
        const mgfx::SShaderParamSlot* slot = global->slot(30);
        return std::vector<float>{slot->value.f[0], slot->value.f[1], slot->value.f[2],
                                  slot->value.f[3]};
    };
    ASSERT_TRUE(c.update(0.25f));
    EXPECT_EQ(timer(), (std::vector<float>{3599.75f, 2.0f, 3600.0f, 0.25f}));
    ASSERT_TRUE(c.update(0.25f));  // 3600 does not exceed 3600
    EXPECT_EQ(timer(), (std::vector<float>{3600.0f, 2.0f, 3600.0f, 0.25f}));
    // 3600 + 0.5 exceeds the limit of 3600, so the time goes back to 0.5 and the count rises from
    // 2 to 3.
    ASSERT_TRUE(c.update(0.5f));
    EXPECT_EQ(timer(), (std::vector<float>{0.5f, 3.0f, 3600.0f, 0.5f}));
}

TEST_F(PortalCoreTest, TheLightColourCurveMovesTheStageColourUntilItFinishes) {
    FMPortalCore& c = loadPlain();
    c.setLightColor({0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(c.stageColor().x, 0.5f);
    EXPECT_TRUE(c.isLightColorCurveFinished());
    c.startLightColorCurve({1.0f, 0.0f, 0.5f, 1.0f}, 1.0f, 0);  // linear
    EXPECT_FALSE(c.isLightColorCurveFinished());
    // Half of the one second has passed, so each component is midway: x from 0.5 to 1 gives 0.75,
    // and y from 0.5 to 0 gives 0.25.
    ASSERT_TRUE(c.update(0.5f));
    EXPECT_NEAR(c.stageColor().x, 0.75f, 1e-5f);
    EXPECT_NEAR(c.stageColor().y, 0.25f, 1e-5f);
    ASSERT_TRUE(c.update(0.5f));
    EXPECT_FLOAT_EQ(c.stageColor().x, 1.0f);
    EXPECT_FLOAT_EQ(c.stageColor().y, 0.0f);
    // The colour has reached its target at one second. The finished state is asked for after one
    // further update, which must also leave the colour on the target.
    ASSERT_TRUE(c.update(0.1f));
    EXPECT_TRUE(c.isLightColorCurveFinished());
    EXPECT_FLOAT_EQ(c.stageColor().y, 0.0f);

    // No time sets the colour at once; a stopped curve leaves the colour where it was.
    c.startLightColorCurve({0.2f, 0.2f, 0.2f, 1.0f}, 0.0f, 0);
    // True without an update in between: a duration of zero bypasses the curve.
    EXPECT_TRUE(c.isLightColorCurveFinished());
    EXPECT_EQ(c.stageColor().x, 0.2f);
    c.startLightColorCurve({1.0f, 1.0f, 1.0f, 1.0f}, 2.0f, 0);
    // Stopped before any time has passed. Had the curve kept running, the one second of its two
    // below would have moved x from 0.2 to 0.6.
    c.stopLightColorCurve();
    ASSERT_TRUE(c.update(1.0f));
    EXPECT_TRUE(c.isLightColorCurveFinished());
    EXPECT_EQ(c.stageColor().x, 0.2f);
}

// ---- Post effects -------------------------------------------------------------------------------

TEST_F(PortalCoreTest, TheGlowValuesPassOnlyWhenThePostEffectsHaveAGlow) {
    // initialize is what creates the glow; the second manager is left without that call so that
    // its glow stays null.
    PostEffectManager withGlow;
    withGlow.initialize();
    ASSERT_NE(withGlow.glow(), nullptr);
    PostEffectManager withoutGlow;
    ASSERT_EQ(withoutGlow.glow(), nullptr);
    struct Case {
        const char* what;
        PostEffectManager* manager;
    };
    const Case cases[] = {
        {"no post effects", nullptr}, {"no glow", &withoutGlow}, {"a glow", &withGlow}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        link.postEffects = k.manager;
        PostEffectGlow* glow = withGlow.glow();
        // Marker values that differ from the core's defaults. If they survive, nothing was passed
        // to the glow.
        glow->setHdrThreshold(0.1f);
        glow->setGlowAddRate(0.2f);
        // The glow watched is withGlow's in all three cases, so the first two also show that a
        // manager that is not linked is left alone.
        const bool passes = k.manager == &withGlow;

        FMPortalCore& c = makeCore();
        c.initialize();
        EXPECT_EQ(c.calls.has("glow 0.85 1"), passes);
        EXPECT_FLOAT_EQ(glow->hdrThreshold(), passes ? 0.85f : 0.1f);
        EXPECT_FLOAT_EQ(glow->glowAddRate(), passes ? 1.0f : 0.2f);

        // The setters keep their values whether or not a glow exists, so the getters below return
        // them in every case.
        c.setHdrThreshold(0.6f);
        c.setGlowAddRate(2.5f);
        c.setPostEffectValue(0.75f);
        EXPECT_FLOAT_EQ(c.hdrThreshold(), 0.6f);
        EXPECT_FLOAT_EQ(c.glowAddRate(), 2.5f);
        EXPECT_FLOAT_EQ(c.postEffectValue(), 0.75f);
        EXPECT_FLOAT_EQ(glow->hdrThreshold(), passes ? 0.6f : 0.1f);
        EXPECT_FLOAT_EQ(glow->glowAddRate(), passes ? 2.5f : 0.2f);

        // After a battle the stored values are passed again.
        glow->setHdrThreshold(0.3f);
        // The glow now differs from the stored 0.6 and 2.5. Reapplying must bring those back when
        // a glow is linked, and otherwise 0.3 and 0.4 stay.
        glow->setGlowAddRate(0.4f);
        c.reapplyPostEffectValues();
        EXPECT_FLOAT_EQ(glow->hdrThreshold(), passes ? 0.6f : 0.3f);
        EXPECT_FLOAT_EQ(glow->glowAddRate(), passes ? 2.5f : 0.4f);
        EXPECT_FLOAT_EQ(c.postEffectValue(), 0.75f);
        // The next case needs a fresh core, whose initialize passes the defaults 0.85 and 1 again
        // and not this case's values.
        core.reset();
    }
    // The link points at managers local to this test, so it is cleared before they are finalised
    // and destroyed.
    link.postEffects = nullptr;
    withGlow.finalize();
}

}  // namespace
}  // namespace fm_portal_test
