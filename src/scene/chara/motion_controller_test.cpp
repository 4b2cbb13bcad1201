// Motion controller: play states, stepping, names, packages, layers and resource waits.
#include "scene/chara/motion_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/win32.h"
#include "scene/chara/motion_controller_test_support.h"

namespace vantor::motion_test {
namespace {

// Drives a motion controller step by step and checks its state after each step, without posing a
// model. A case registers motions of chosen lengths through the fixture, starts one with play,
// often writes a frame through the mutable accessors to reach an edge quickly, and then calls
// advance. The package cases feed handles in and read back the entries built from them, where the
// layer count set beforehand decides the grouping. The constant is the amount by which a motion's
// length falls short of its nominal duration, so a 10 second plan ends at 10 minus this value.
constexpr float kMcBias = mgfx::kMotionDurationBias;

TEST_F(MotionControllerTest, ALoopingMotionWrapsToItsStartAndIsFinishedForThatAdvanceOnly) {
    addMotions({{"loop.v9a", bodyPlan(10.0f, kModeSeconds)}});
    mc().play(0, 0.0f, 2.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(mc().current().frame, 2.0f);
    EXPECT_EQ(mc().current().timer, -1.0f);
    // Writing the frame after play places it just before the end: play itself puts the frame on
    // the start. The next advance reaches 10.5, passes the length of about 10 and carries the
    // excess of 0.5 over to the start at 2, giving 2.5. The carry includes the duration bias,
    // hence the tolerance.
    mc().current().frame = 9.5f;
    mc().advance(1.0f);
    EXPECT_NEAR(mc().current().frame, 2.5f, 1e-4f);
    EXPECT_TRUE(mc().current().finished);
    EXPECT_EQ(mc().current().timer, -1.0f);  // a stopped timer stays stopped
    // An advance that does not wrap clears the finished flag again, so code that waits for the end
    // of a loop must look at it after each advance.
    mc().advance(0.5f);
    EXPECT_NEAR(mc().current().frame, 3.0f, 1e-4f);
    EXPECT_FALSE(mc().current().finished);

    // Start equal to the length: the wrap lands on the start.
    mc().play(0, 0.0f, 10.0f - kMcBias, -1.0f, true, 1.0f);
    // The stretch between start and length is zero here, so there is nothing to take the excess of
    // 3 seconds modulo. The frame must be exactly the start, and the advance still counts as
    // finished.
    mc().advance(3.0f);
    EXPECT_EQ(mc().current().frame, 10.0f - kMcBias);
    EXPECT_TRUE(mc().current().finished);
}

TEST_F(MotionControllerTest, ANonLoopingMotionStopsAtItsEndOrAtItsLength) {
    addMotions({{"once.v9a", bodyPlan(10.0f, kModeSeconds)}});
    struct Case {
        float end;
        float stop;
    };
    // A negative end means the motion's own length; an end of 4 stops earlier. With start 1 and
    // speed 2 the first advance gives 3 in both cases, still before either stop.
    for (const Case c : {Case{-1.0f, 10.0f - kMcBias}, Case{4.0f, 4.0f}}) {
        mc().play(0, 0.0f, 1.0f, c.end, false, 2.0f);
        mc().advance(1.0f);
        EXPECT_EQ(mc().current().frame, 3.0f) << c.end;
        EXPECT_FALSE(mc().current().finished) << c.end;
        // Unclamped, four more steps of 2 would reach 11, past both stops. The frame is held on
        // the stop exactly, not on the last step before it, and the finished flag stays set,
        // unlike that of a loop.
        for (int i = 0; i < 4; ++i) mc().advance(1.0f);
        EXPECT_EQ(mc().current().frame, c.stop) << c.end;
        EXPECT_TRUE(mc().current().finished) << c.end;
        mc().advance(1.0f);
        EXPECT_EQ(mc().current().frame, c.stop) << c.end;
        float start = 0.0f;
        float end = 0.0f;
        // The range comes back resolved: for an end of -1 it reports the motion's length, not the
        // negative value given to play.
        mc().getFrameRange(start, end);
        EXPECT_EQ(start, 1.0f);
        EXPECT_EQ(end, c.stop);
    }
}

TEST_F(MotionControllerTest, TimeModeOtherThanOneStepsOneRefreshPeriodWhateverDtAndSpeed) {
    addMotions({{"frames.v9a", bodyPlan(100.0f, kModeFrames)}});
    // No device counts as 60 Hz.
    ASSERT_EQ(mgfx::CDX9GraphicsDevice::instance(), nullptr);
    // Speed 3 and a dt of 0.5 would move a motion timed in seconds by 1.5. In this mode both are
    // ignored and the frame moves by one refresh period.
    mc().play(0, 0.0f, 0.0f, -1.0f, true, 3.0f);
    mc().advance(0.5f);
    EXPECT_FLOAT_EQ(mc().current().frame, 1.0f / 60.0f);
    // Even a dt of 0 moves the frame, so calling advance with 0 does not pause a motion in this
    // mode.
    mc().advance(0.0f);
    EXPECT_FLOAT_EQ(mc().current().frame, 2.0f / 60.0f);

    // A device that reports 0 Hz counts as 60 Hz; 50 Hz steps 1/50.
    d3d9::IDirect3D9* factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
    ASSERT_NE(factory, nullptr);
    mgfx::S_DX9_GD_CREATE_PARAM param;
    param.direct3D = factory;
    mgfx::CDX9GraphicsDevice* device = mgfx::createGraphicsDevice(&param, nullptr);
    ASSERT_NE(device, nullptr);
    mgfx::S_DX9_GD_DISPLAY_SETTING display;
    display.width = 64;
    display.height = 32;
    display.backBufferCount = 1;
    display.colorFormat = 1;
    display.depthWidth = 64;
    display.depthHeight = 32;
    struct Case {
        unsigned rate;
        float step;
    };
    for (const Case c : {Case{0, 1.0f / 60.0f}, Case{50, 1.0f / 50.0f}}) {
        // The scripted rate has to be in place before setupDevice, because the device reports the
        // display mode's rate after the setup. The assertion on getRefreshRate makes sure that the
        // step below is tested against the intended rate, including a real 0.
        factory->script().displayMode.RefreshRate = c.rate;
        ASSERT_TRUE(device->setupDevice(display, true)) << c.rate;
        ASSERT_EQ(device->getRefreshRate(), static_cast<float>(c.rate));
        mc().play(0, 0.0f, 1.0f, -1.0f, true, 1.0f);
        mc().advance(0.25f);
        EXPECT_FLOAT_EQ(mc().current().frame, 1.0f + c.step) << c.rate;
    }
    // The device goes before the factory it was created with. The factory's count reaching 0
    // afterwards shows that no reference to it is left over for later tests.
    EXPECT_EQ(device->release(), 0);
    EXPECT_EQ(factory->Release(), 0u);
}

// Guards the wrap against endless loops. Near 1e30 neighbouring floats lie so far apart that
// subtracting a span of about 8 leaves the value unchanged, infinity minus anything finite stays
// infinity, and NaN fails every ordered comparison. Repeated subtraction would therefore never
// bring such a frame into range.
TEST_F(MotionControllerTest, WrapAroundEndsForAnyFrameValue) {
    addMotions({{"loop.v9a", bodyPlan(10.0f, kModeSeconds)}});
    mc().setLayerCount(3);
    mgfx::CMotionData* face = loadMotion(facePlan(0, 4.0f, {{0.0f, 1.0f}}));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float frame : {1e30f, 3e38f, inf, nan}) {
        mc().play(0, 0.0f, 2.0f, -1.0f, true, 1.0f);
        mc().current().frame = frame;
        // A layer that does not follow the body wraps over its own motion, here 4 seconds long, so
        // the same extreme values have to pass through the layer's wrap as well as the body's.
        mc().layers()[1] = {false, face, frame, 1.0f};
        mc().advance(0.5f);
        const float f = mc().current().frame;
        // Both comparisons are false for NaN, so this one check also catches a NaN that survives
        // the advance.
        EXPECT_TRUE(f >= 0.0f && f <= 10.0f) << frame << " gave " << f;
        const float l = mc().layers()[1].frame;
        EXPECT_TRUE(l >= 0.0f && l <= 4.0f) << frame << " gave " << l;
    }
    // A speed that overflows the frame is taken as frame 0.
    mc().play(0, 0.0f, 2.0f, -1.0f, true, 3e38f);
    mc().current().frame = 3e38f;
    // The step alone is 3e38 times 10, which exceeds the largest float and becomes infinity before
    // any wrapping takes place.
    mc().advance(10.0f);
    EXPECT_TRUE(mc().current().frame >= 0.0f && mc().current().frame <= 10.0f);
    face->release();
}

TEST_F(MotionControllerTest, PlayOutOfRangeStopsAndBlendTimeZeroLeavesNoPrevious) {
    addMotions(
        {{"a.v9a", bodyPlan(10.0f, kModeSeconds)}, {"b.v9a", bodyPlan(10.0f, kModeSeconds)}});
    mc().setLayerCount(2);
    mc().play(0, 0.0f, 1.0f, -1.0f, true, 1.0f);
    // The blend time decides whether the replaced motion is kept. With 0 motion 0 is dropped at
    // once; the play below with 0.5 keeps motion 1 as the previous one, at the frame it had
    // reached.
    mc().play(1, 0.0f, 2.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(mc().previous().motion, -1);
    mc().play(0, 0.5f, -3.0f, 6.0f, false, 2.0f);
    EXPECT_EQ(mc().previous().motion, 1);
    EXPECT_EQ(mc().previous().frame, 2.0f);
    EXPECT_EQ(mc().blendDuration(), 0.5f);
    EXPECT_EQ(mc().current().frame, 0.0f);  // a negative start plays from 0
    // The stored start keeps the negative argument; only the frame is raised to 0. Code that reads
    // the start has to treat a negative value as 0 itself.
    EXPECT_EQ(mc().current().start, -3.0f);
    for (const MotionLayer& layer : mc().layers()) {
        EXPECT_EQ(layer.frame, -3.0f);  // the layers take the start argument as it is
        EXPECT_EQ(layer.speed, 2.0f);
        EXPECT_EQ(layer.motion, nullptr);
    }
    // Index 2 is one past the last of the two motions. A valid motion is played before each bad
    // index so that there is something to stop.
    for (const std::int32_t bad : {-1, 2, 99}) {
        mc().play(0, 0.0f, 0.0f, -1.0f, true, 1.0f);
        mc().play(bad, 0.0f, 0.0f, -1.0f, true, 1.0f);
        EXPECT_EQ(mc().current().motion, -1) << bad;
        EXPECT_TRUE(mc().current().finished) << bad;
        EXPECT_EQ(mc().current().speed, 1.0f) << bad;
        // The start argument was 0, so the -1 in the layers comes from the stop and not from the
        // argument.
        for (const MotionLayer& layer : mc().layers()) EXPECT_EQ(layer.frame, -1.0f);
    }
    // Without a current motion nothing advances.
    mc().advance(1.0f);
    EXPECT_EQ(mc().current().frame, 0.0f);
}

// The name is cut at its first dot and the text must equal the end of what remains. For "run",
// "run_fast" ends in "fast" and fails, while "chara_run" matches at index 1. "walk.x.v9a" counts
// as "walk" only, so "x" finds nothing. Case matters, and empty, null or overlong text gives -1.
TEST_F(MotionControllerTest, MotionNamesMatchTheEndOfTheNameBeforeItsFirstDot) {
    addMotions({{"run_fast.v9a", bodyPlan(1.0f, kModeSeconds)},
                {"chara_run.v9a", bodyPlan(2.0f, kModeSeconds)},
                {"walk.x.v9a", bodyPlan(3.0f, kModeSeconds)}});
    struct Case {
        const char* text;
        std::int32_t index;
    };
    const Case cases[] = {{"run", 1},
                          {"fast", 0},
                          {"chara_run", 1},
                          {"walk", 2},
                          {"x", -1},
                          {"", -1},
                          {nullptr, -1},
                          {"run.v9a", -1},
                          {"Run", -1},
                          {"_run", 1},
                          {"longer_than_chara_run", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(mc().findMotionByName(c.text), c.index) << (c.text ? c.text : "null");
        EXPECT_EQ(mc().hasMotion(c.text), c.index >= 0);
    }
    // The old content shows that the vector is replaced and not appended to.
    std::vector<std::string> names{"stale"};
    ASSERT_EQ(mc().getMotionNames(names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"run_fast.v9a", "chara_run.v9a", "walk.x.v9a"}));
    EXPECT_EQ(mc().getMotionLength(1), 2.0f - kMcBias);
    // Index 3 is one past the last entry; the answer is a length of 0, not a read outside the
    // list.
    EXPECT_EQ(mc().getMotionLength(3), 0.0f);

    mc().playByName("run", 0.5f, -1.0f, true, 2.0f);
    EXPECT_EQ(mc().current().motion, 1);
    EXPECT_EQ(mc().current().frame, 0.5f);
    EXPECT_STREQ(mc().getCurrentMotionName(), "chara_run.v9a");
    EXPECT_EQ(chara->getCurrentMotionIndex(), 1);
    // An unknown name does not leave the running motion alone: it ends with no current motion,
    // just like an index out of range.
    mc().playByName("missing", 0.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(mc().current().motion, -1);
    EXPECT_EQ(mc().getCurrentMotionName(), nullptr);
    EXPECT_EQ(mc().getCurrentMotionData(), nullptr);
}

TEST(MotionFaceLayers, FaceLayerOfNameLooksForTheTextInsideTheTags) {
    struct Case {
        const char* text;
        std::int32_t layer;
    };
    // The search runs the other way round than one might expect: the argument must occur inside a
    // tag, so "Eye" and "_Eye_" both fit "_Eye_", but "Mouth" is no part of "_Mth_". Tags are
    // tried in layer order, which is why a lone "_", present in each tag, gives layer 0.
    const Case cases[] = {{"Mth", 2},     {"_Mth_", 2},  {"Eye", 1},    {"_Eye_", 1}, {"Brw", 0},
                          {"_Nose_", -1}, {"Mouth", -1}, {nullptr, -1}, {"_", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(faceLayerOfName(c.text), c.layer) << (c.text ? c.text : "null");
    }
    EXPECT_EQ(returnZeroFloat(5.0f), 0.0f);
    EXPECT_EQ(setFaceLayerHold(3), 3);
    EXPECT_EQ(getFaceLayerHold(), 3);
    // The hold belongs to the whole process, not to a controller. Left at 3 it would keep face
    // layers from being applied in later tests.
    setFaceLayerHold(0);
}

TEST_F(MotionControllerTest, PackagesGroupBodyMotionsWithLayerCountItems) {
    // The layer count sets the group size, so it must be known before the packages are turned into
    // entries. With 3 layers a body package is read in groups of 4, one body and three layer
    // motions; an expression package has no bodies and is read in groups of 3.
    mc().setLayerCount(3);
    std::vector<VNResourceHandle*> items;
    std::vector<mgfx::CMotionData*> motions;
    for (int i = 0; i < 10; ++i) {
        items.push_back(
            motionHandle("pack_" + std::to_string(i) + ".v9a", bodyPlan(1.0f + i, kModeSeconds)));
        motions.push_back(dynamic_cast<mgfx::CMotionData*>(items.back()->get()));
    }
    // Bodies 0, 4 and 8; the last group has one layer motion.
    VNResourceHandle* pack = packageHandle("pack.pkg", items);
    VNResourceHandle* single = motionHandle("single.v9a", bodyPlan(2.0f, kModeSeconds));
    // A body item without data ends the package.
    VNResourceHandle* empty = registerResource("empty_body.bin", nullptr, 0);
    // A null item and an item without data act differently by position. The null at index 2 is a
    // layer slot and leaves a gap, so s3 stays on layer 2. The empty one at index 4 is where the
    // next body belongs, so reading stops there and s5 is never used.
    VNResourceHandle* shortPack =
        packageHandle("short.pkg", {motionHandle("s0.v9a", bodyPlan(1.0f, kModeSeconds)),
                                    motionHandle("s1.v9a", bodyPlan(1.0f, kModeSeconds)), nullptr,
                                    motionHandle("s3.v9a", bodyPlan(1.0f, kModeSeconds)), empty,
                                    motionHandle("s5.v9a", bodyPlan(1.0f, kModeSeconds))});
    VNResourceHandle* overlay =
        packageHandle("overlay.pkg", {motionHandle("o0.v9a", bodyPlan(5.0f, kModeSeconds)),
                                      motionHandle("o1.v9a", bodyPlan(5.0f, kModeSeconds))});
    std::vector<VNResourceHandle*> expressionItems;
    for (int i = 0; i < 7; ++i) {
        expressionItems.push_back(
            motionHandle("exp_" + std::to_string(i) + ".v9a", bodyPlan(1.0f, kModeSeconds)));
    }
    const mgfx::CMotionData* lastExpression =
        dynamic_cast<mgfx::CMotionData*>(expressionItems[6]->get());
    VNResourceHandle* expressions = packageHandle("exp.pkg", expressionItems);

    EXPECT_TRUE(mc().addMotionResource(pack, false));
    EXPECT_TRUE(mc().addMotionResource(single, true));
    EXPECT_TRUE(mc().addMotionResource(shortPack, true));
    EXPECT_TRUE(mc().setOverlayPackage(overlay));
    EXPECT_TRUE(mc().setExpressionPackage(expressions));
    EXPECT_TRUE(mc().isLoaded());
    EXPECT_TRUE(mc().acceptLoadedMotions());

    const std::vector<MotionEntry>& list = mc().motions();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].motion, motions[0]);
    EXPECT_EQ(list[0].layerMotions,
              (std::vector<const mgfx::CMotionData*>{motions[1], motions[2], motions[3]}));
    EXPECT_EQ(list[1].motion, motions[4]);
    EXPECT_EQ(list[2].motion, motions[8]);
    EXPECT_EQ(list[2].layerMotions, (std::vector<const mgfx::CMotionData*>{motions[9]}));
    // The entry refers to the handle of its body item, not to that of the package.
    EXPECT_EQ(list[2].handle, items[8]);
    EXPECT_TRUE(list[3].layerMotions.empty());
    EXPECT_TRUE(list[3].release);
    EXPECT_EQ(list[4].layerMotions.size(), 3u);  // s1, none, s3; then the empty body ends it
    EXPECT_EQ(list[4].layerMotions[1], nullptr);
    EXPECT_EQ(mc().overlayMotions().size(), 2u);
    ASSERT_EQ(mc().expressions().size(), 3u);
    // Seven items in groups of three leave item 6 alone in the third expression. Its group is
    // filled up with null to the layer count, whereas the short last group of a body package above
    // keeps just the one motion it has.
    EXPECT_EQ(mc().expressions()[2].layerMotions,
              (std::vector<const mgfx::CMotionData*>{lastExpression, nullptr, nullptr}));
    EXPECT_EQ(mc().expressions()[0].handle, nullptr);

    // Taking again adds nothing.
    EXPECT_TRUE(mc().acceptLoadedMotions());
    EXPECT_EQ(mc().motions().size(), 5u);

    std::vector<bool> flags;
    EXPECT_EQ(mc().getReleaseFlags(flags), 5);
    // Entries follow the order in which the resources were added, and each takes over the flag of
    // its resource: three from the kept package, then the single motion, then the one from the
    // short package.
    EXPECT_EQ(flags, (std::vector<bool>{false, false, false, true, true}));

    // Purging drops the released entries and their resources, and resets the play state.
    single->addRef();
    mc().play(0, 0.0f, 0.0f, -1.0f, true, 1.0f);
    EXPECT_TRUE(mc().purgeReleasedMotions());
    EXPECT_EQ(mc().motions().size(), 3u);
    // Motion 0 itself survives the purge, yet the play state is reset. A play state stores an
    // index into the list, and removing entries can shift indices, so callers must start a motion
    // again after purging.
    EXPECT_EQ(mc().current().motion, -1);
    EXPECT_EQ(single->references(), 1);
    EXPECT_EQ(single->release(), 0);

    // Releasing lets go of every handle.
    pack->addRef();
    EXPECT_TRUE(mc().releaseResources());
    EXPECT_TRUE(mc().motions().empty());
    EXPECT_TRUE(mc().expressions().empty());
    EXPECT_TRUE(mc().overlayMotions().empty());
    EXPECT_EQ(pack->references(), 1);
    EXPECT_EQ(pack->release(), 0);
}

TEST_F(MotionControllerTest, LayerMotionByNameTakesLayerAndExpressionFromTheItemIndex) {
    std::vector<VNResourceHandle*> items;
    std::vector<const mgfx::CMotionData*> motions;
    for (int i = 0; i < 9; ++i) {
        // Item 7 is the one to be found. With three layers it lies in expression 7 / 3 = 2 and
        // drives layer 7 % 3 = 1, the eye layer.
        const std::string name = i == 7 ? "face_smile_Eye.v9a" : "face_" + std::to_string(i);
        items.push_back(motionHandle(name, bodyPlan(1.0f, kModeSeconds)));
        motions.push_back(dynamic_cast<mgfx::CMotionData*>(items.back()->get()));
    }
    mc().setExpressionPackage(packageHandle("faces.pkg", items));
    // Without a layer count the item is found but no layer changes.
    EXPECT_EQ(mc().setLayerMotionByName("smile", true), 7);
    EXPECT_TRUE(mc().layers().empty());
    mc().setLayerCount(3);
    ASSERT_TRUE(mc().acceptLoadedMotions());
    ASSERT_EQ(mc().expressions().size(), 3u);

    // The text may stand anywhere in an item's name: "smile" is in the middle of "face_smile_Eye".
    // Motion names, in contrast, are matched at their end.
    EXPECT_EQ(mc().findExpressionItem("smile"), 7);
    EXPECT_EQ(mc().findExpressionItem(""), -1);
    EXPECT_EQ(mc().findExpressionItem(nullptr), -1);
    EXPECT_EQ(mc().findExpressionItem("frown"), -1);

    mc().layers()[1].frame = 3.0f;
    mc().layers()[1].speed = 2.0f;
    // Without reset the new motion goes on from the layer's frame 3 at speed 2; with reset it
    // starts at frame 0 with speed 1. In both cases the layer leaves the body and runs on its own
    // clock.
    EXPECT_EQ(mc().setLayerMotionByName("smile", false), 7);
    EXPECT_EQ(mc().layers()[1].motion, motions[7]);
    EXPECT_FALSE(mc().layers()[1].followsBody);
    EXPECT_EQ(mc().layers()[1].frame, 3.0f);
    EXPECT_EQ(mc().setLayerMotionByName("smile", true), 7);
    EXPECT_EQ(mc().layers()[1].frame, 0.0f);
    EXPECT_EQ(mc().layers()[1].speed, 1.0f);
    EXPECT_EQ(mc().layers()[0].motion, nullptr);
    EXPECT_TRUE(mc().layers()[0].followsBody);

    mc().setLayerSpeedByName("Eye", 4.0f);
    EXPECT_EQ(mc().layers()[1].speed, 4.0f);
    mc().setLayerSpeedByName("_Nose_", 5.0f);
    mc().setAllLayerSpeeds(0.5f);
    for (const MotionLayer& layer : mc().layers()) EXPECT_EQ(layer.speed, 0.5f);

    // A layer on its own clock loops over its motion's length.
    addMotions({{"body.v9a", bodyPlan(10.0f, kModeSeconds)}});
    mc().play(0, 0.0f, 0.0f, -1.0f, true, 1.0f);
    // The reset comes after play, which also writes the layers' frames and speeds. From frame 0 at
    // speed 1 two advances of 0.75 reach 1.5, and wrapping over the length of about 1 leaves 0.5,
    // while the body at 10 seconds is far from its end.
    mc().setLayerMotionByName("smile", true);
    mc().advance(0.75f);
    EXPECT_EQ(mc().layers()[1].frame, 0.75f);
    mc().advance(0.75f);
    EXPECT_NEAR(mc().layers()[1].frame, 0.5f, 1e-4f);
}

TEST_F(MotionControllerTest, FaceLayersFollowTheBodyMotionsOwnLayerMotions) {
    mc().setLayerCount(3);
    std::vector<VNResourceHandle*> items;
    std::vector<const mgfx::CMotionData*> motions;
    for (int i = 0; i < 8; ++i) {
        items.push_back(motionHandle(std::string("b").append(std::to_string(i)),
                                     bodyPlan(10.0f, kModeSeconds)));
        motions.push_back(dynamic_cast<mgfx::CMotionData*>(items.back()->get()));
    }
    mc().addMotionResource(packageHandle("body.pkg", items), false);
    ASSERT_TRUE(mc().acceptLoadedMotions());
    ASSERT_EQ(mc().motions().size(), 2u);

    // Eight items in groups of four give the bodies b0 and b4, so this is entry 1 and its layer
    // motions are items 5 to 7. The names have no dot, so they are compared whole.
    mc().playByName("b4", 1.5f, -1.0f, true, 2.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mc().layers()[static_cast<std::size_t>(i)].motion, motions[5 + i]);
        EXPECT_EQ(mc().layers()[static_cast<std::size_t>(i)].frame, 1.5f);
    }
    mc().advance(0.25f);
    // The following layers move with the body's speed: 1.5 plus 0.25 times 2 is 2.
    for (const MotionLayer& layer : mc().layers()) EXPECT_EQ(layer.frame, 2.0f);
    mc().setSpeed(3.0f);
    EXPECT_EQ(mc().current().speed, 3.0f);
    EXPECT_EQ(mc().layers()[2].speed, 3.0f);

    mc().layers()[2] = {false, motions[1], 4.0f, 1.0f};
    // Gives one layer back to the body: it takes the current entry's motion for that layer, item 5
    // + 2 = 7. Its frame restarts at 0 and does not jump to the body's frame of 2.
    mc().setFaceMotion("Mth");
    EXPECT_TRUE(mc().layers()[2].followsBody);
    EXPECT_EQ(mc().layers()[2].motion, motions[7]);
    EXPECT_EQ(mc().layers()[2].frame, 0.0f);
    mc().layers()[0] = {false, nullptr, 4.0f, 2.0f};
    mc().resetFaceLayers();
    EXPECT_EQ(mc().layers()[0].motion, motions[5]);
    EXPECT_TRUE(mc().layers()[0].followsBody);
    mc().resetPlay();
    EXPECT_EQ(mc().current().motion, -1);
    for (const MotionLayer& layer : mc().layers()) EXPECT_EQ(layer.motion, nullptr);
    // With no current motion there is no entry to take layer motions from, so the layers stay
    // empty.
    mc().resetFaceLayers();
    for (const MotionLayer& layer : mc().layers()) EXPECT_EQ(layer.motion, nullptr);
}

TEST_F(MotionControllerTest, AnOverlayWithEndFiveStaysAtFive) {
    mc().playOverlay(0.0f, 5.0f, 1.0f, 1.0f);
    EXPECT_FALSE(mc().overlay().active);  // no overlay motion yet
    mc().setOverlayPackage(
        packageHandle("ov.pkg", {motionHandle("ov.v9a", bodyPlan(10.0f, kModeSeconds))}));
    addMotions({{"body.v9a", bodyPlan(10.0f, kModeSeconds)}});
    mc().play(0, 0.0f, 0.0f, -1.0f, true, 1.0f);
    // The arguments are position, end, speed and weight. From 3 an advance of 1.5 gives 4.5; the
    // next would give 5.5 and is held at the end of 5.
    mc().playOverlay(3.0f, 5.0f, 1.0f, 0.5f);
    ASSERT_TRUE(mc().overlay().active);
    mc().advance(1.5f);
    EXPECT_EQ(mc().overlay().position, 4.5f);
    EXPECT_FALSE(mc().overlay().reachedEnd);
    for (int i = 0; i < 3; ++i) {
        mc().advance(1.0f);
        EXPECT_EQ(mc().overlay().position, 5.0f);
        // Reaching the end does not switch the overlay off: it stays active, holds its position
        // and reports the end on each further advance until someone clears the active flag.
        EXPECT_TRUE(mc().overlay().reachedEnd);
    }
    mc().overlay().active = false;
    mc().advance(1.0f);
    // An advance with the overlay switched off clears the end mark but leaves the position where
    // it was.
    EXPECT_FALSE(mc().overlay().reachedEnd);
    EXPECT_EQ(mc().overlay().position, 5.0f);
}

TEST_F(MotionControllerTest, RandomizeFrameDrawsFromTheOriginalGenerator) {
    addMotions({{"idle.v9a", bodyPlan(10.0f, kModeSeconds)}});
    mc().randomizeFrame();  // no current motion: nothing
    EXPECT_EQ(mc().current().frame, 0.0f);
    // The generator's first draws for seed 1 are 41 and 18467.
    const float unit = 1.0f / 32767.0f;
    // Seeding comes directly before the two draws, so any other draw from this generator in
    // between would shift the expected numbers.
    win32::srand(1);
    mc().play(0, 0.0f, 2.0f, 6.0f, true, 1.0f);
    mc().randomizeFrame();
    // The draw is scaled over start to end, with the end widened by 0.0001: 41 / 32767 of about 4
    // seconds is 0.005, so the frame is about 2.005.
    EXPECT_NEAR(mc().current().frame, 2.0f + 41 * unit * (6.0001f - 2.0f), 1e-5f);
    mc().play(0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    mc().randomizeFrame();
    // A negative start counts as 0 and a negative end as the motion's length, so the second draw,
    // 18467 / 32767 or about 0.564 of the length, gives a frame near 5.64.
    EXPECT_NEAR(mc().current().frame, 18467 * unit * (10.0001f - kMcBias), 1e-4f);
}

TEST_F(MotionControllerTest, AResourceStillLoadingBlocksUntilTheProgramQuits) {
    VNResourceHandle* held = holdChannel(0);
    ASSERT_NE(held, nullptr);
    writeResource("late.bin", "late");
    VNResourceHandle* late = requestResource("late.bin", 0, &resource_test::counted, nullptr, 0);
    ASSERT_NE(late, nullptr);
    mc().addMotionResource(late, false);
    EXPECT_FALSE(mc().isLoaded());
    // The first query answers whether the program is quitting. It must be set before accepting,
    // because the resource cannot finish until the gate opens further down and the wait would
    // otherwise not return.
    setSceneQueries([] { return true; }, nullptr);
    EXPECT_FALSE(mc().acceptLoadedMotions());
    EXPECT_TRUE(mc().motions().empty());
    setSceneQueries(nullptr, nullptr);

    // Opening the gate lets the held request finish and the late one after it. Both are waited
    // for, so the loaded state checked next does not depend on thread timing.
    win32::SetEvent(gate.open);
    EXPECT_EQ(held->wait(), RESOURCE_LOADED);
    EXPECT_EQ(late->wait(), RESOURCE_LOADED);
    EXPECT_TRUE(mc().isLoaded());
    // Not a motion: it stays pending and makes no entry.
    EXPECT_TRUE(mc().acceptLoadedMotions());
    EXPECT_TRUE(mc().motions().empty());
    // Only the held handle is released here: the reference on the late one was handed to the
    // controller when it was added.
    held->release();
}

}  // namespace
}  // namespace vantor::motion_test
