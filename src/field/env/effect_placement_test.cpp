// A map's placed weather effects: the file read with its defaults, saved to two decimals (the
// known answer) without ever costing the old file, the effects started once, placed and stopped,
// the ground drop, and the weather pack's reference.
#include "field/env/effect_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/effect_object.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/world/fm_portal_core.h"
#include "platform/win32/win32.h"
#include "scene/collision/collision_scene.h"
#include "system/files/file_faults.h"
#include "testing/collision_world_fixture.h"
#include "testing/field_env_writer.h"
#include "testing/known_answer.h"

namespace effect_placement_test {
namespace {

using camera_effect_test::kPairEffect;
using camera_effect_test::kPlainEffect;
using camera_effect_test::kTimedEffect;
using z64test::EffectPlacementEntry;

// Runs placement sets against real files in a test folder, an effect manager whose effects record
// their stops, and a small collision world. The first fixture supplies the map table and the file
// helpers, and the second adds three placements and a manager of its own. The ground tests stand
// apart and need only a stage with a collision scene. Expected values follow the units on each
// side: metres and degrees in a placement, scene units and radians in a started effect.
constexpr std::int32_t kMap = 20;
// Written out in full instead of being taken from filePath, so a change in the map's name or in
// the form of the path makes the first test fail.
constexpr const char* kFile = "Saves/FieldMap/sky/effect/S01_PLAIN_01.xml";
constexpr const char* kKnownAnswer = "src/field/env/testdata/effect_placement_saved.xml";

// Each list must have at least three values, as the loop indexes them without a check.
EffectPlacementEntry entry(std::int32_t number, std::vector<float> pos, std::vector<float> rot,
                           std::vector<float> scale) {
    EffectPlacementEntry e;
    e.number = number;
    for (int i = 0; i < 3; ++i) {
        e.position[i] = pos[i];
        e.rotation[i] = rot[i];
        e.scale[i] = scale[i];
    }
    return e;
}

EffectPlacement placementOf(const EffectPlacementEntry& e) {
    EffectPlacement p;
    p.effectNumber = e.number;
    p.position = {e.position[0], e.position[1], e.position[2], 0.0f};
    p.rotation = {e.rotation[0], e.rotation[1], e.rotation[2], 0.0f};
    p.scale = {e.scale[0], e.scale[1], e.scale[2], 0.0f};
    return p;
}

// w is compared too, because placements and transforms are expected to carry 0 there whatever came
// in.
void expectVector(const Vector4& v, float x, float y, float z, float w, float near = 1e-5f) {
    EXPECT_NEAR(v.x, x, near);
    EXPECT_NEAR(v.y, y, near);
    EXPECT_NEAR(v.z, z, near);
    EXPECT_NEAR(v.w, w, near);
}

// Puts a value through the same text format as a save and parses it back. The saved file's values
// can then be compared exactly, without a tolerance.
float twoDecimals(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(v));
    return std::strtof(text, nullptr);
}

class EffectPlacementTest : public camera_effect_test::CameraEffectTest {
protected:
    void SetUp() override {
        CameraEffectTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the set-up would go on with half a fixture.
        if (HasFatalFailure()) return;
        // filePath finds this table through its instance; destroying it is how a test gets to the
        // state without a map table.
        info = std::make_unique<FMDataInfomation>();
        info->load();
        // A faulty file is reported once, so a report left from an earlier test could swallow the
        // one expected here.
        vantor::resetFileReports();
        vantor::clearLastFileFault();
    }
    void TearDown() override {
        info.reset();
        CameraEffectTest::TearDown();
    }

    void writeText(const std::string& name, const std::string& text) {
        writeHost(name, vantor::files_test::bytesOf(text));
    }
    std::string hostText(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Counts everything in the file's folder, the file itself included. A result of 1 therefore
    // means that no temporary file lies beside it.
    std::size_t entriesBeside(const std::string& name) {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator((folder / name).parent_path())) {
            static_cast<void>(e);
            ++n;
        }
        return n;
    }

    std::unique_ptr<FMDataInfomation> info;
};

// ---- the file ----------------------------------------------------------------------------------

TEST_F(EffectPlacementTest, TheMapsNameGivesThePathAndNoMapGivesNone) {
    EXPECT_EQ(EffectPlacementSet::filePath(kMap), kFile);
    EXPECT_EQ(EffectPlacementSet::filePath(-1), "");
    EXPECT_EQ(EffectPlacementSet::filePath(336), "");
    EffectPlacementSet set;
    // Two stale entries, so the check below proves that load empties the set even when the map has
    // no name.
    set.placements.resize(2);
    EXPECT_FALSE(set.load(336));
    EXPECT_TRUE(set.placements.empty());
    EXPECT_FALSE(set.save(-1));
    info.reset();
    EXPECT_EQ(EffectPlacementSet::filePath(kMap), "") << "no map table";
}

// The element name must match exactly, so "Effect" and "effects" are passed over, while the root
// may have another name than the one a save writes. Five elements go in and three placements come
// out, in file order.
TEST_F(EffectPlacementTest, OnlyEffectElementsArePlacedWithTheirDefaults) {
    EffectPlacementEntry bare;
    bare.bare = true;
    EffectPlacementEntry capital = entry(9, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    capital.element = "Effect";
    EffectPlacementEntry other = capital;
    other.element = "effects";
    const EffectPlacementEntry full = entry(301, {1.5f, -2.25f, 30.0f}, {0, 90, 180}, {1, 2, 3});
    writeText(kFile,
              z64test::effectPlacementDocument({bare, capital, full, other, bare}, "placements"));

    EffectPlacementSet set;
    set.placements.resize(4);  // replaced
    ASSERT_TRUE(set.load(kMap));
    ASSERT_EQ(set.placements.size(), 3u);
    // The elements without attributes stand first and last, around the complete one, so defaults
    // carried over from a neighbour would show up at index 2.
    for (const std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        SCOPED_TRACE(i);
        const EffectPlacement& p = set.placements[i];
        EXPECT_EQ(p.effectNumber, 0) << "not the initial -1";
        expectVector(p.position, 0, 0, 0, 0);
        expectVector(p.rotation, 0, 0, 0, 0);
        expectVector(p.scale, 0, 0, 0, 0);  // zero scale, as read
    }
    EXPECT_EQ(set.placements[1].effectNumber, 301);
    expectVector(set.placements[1].position, 1.5f, -2.25f, 30.0f, 0.0f);
    expectVector(set.placements[1].rotation, 0, 90, 180, 0);
    expectVector(set.placements[1].scale, 1, 2, 3, 0);
}

// A value that cannot be read does not fail the load. The number "many" gives 0, and "12abc" gives
// the 12 it begins with.
TEST_F(EffectPlacementTest, ValuesThatDoNotParseReadAsZero) {
    writeText(kFile,
              "<root><effect eff_no=\"many\" pos=\"4,x,6\" rot=\"\" scale=\"2\"/>"
              "<effect eff_no=\"12abc\" pos=\"-1e2,2.5,3,99\"/></root>");
    EffectPlacementSet set;
    ASSERT_TRUE(set.load(kMap));
    ASSERT_EQ(set.placements.size(), 2u);
    EXPECT_EQ(set.placements[0].effectNumber, 0);
    expectVector(set.placements[0].position, 4, 0, 0, 0);  // reading stops at the bad part
    expectVector(set.placements[0].rotation, 0, 0, 0, 0);
    expectVector(set.placements[0].scale, 2, 0, 0, 0);
    EXPECT_EQ(set.placements[1].effectNumber, 12);
    expectVector(set.placements[1].position, -100, 2.5f, 3, 0);  // a fourth value is ignored
}

TEST_F(EffectPlacementTest, AMissingFileIsEmptyAndADamagedOneIsEmptyAndReported) {
    EffectPlacementSet set;
    set.placements.resize(3);
    EXPECT_TRUE(set.load(kMap)) << "no file: nothing placed, not an error";
    EXPECT_TRUE(set.placements.empty());
    // An empty path in the last fault means that none was recorded since the set-up cleared it.
    EXPECT_EQ(vantor::lastFileFault().path[0], '\0') << "silent";

    // An element left open, a file without content and text without an element: each must fail the
    // load and name the file.
    for (const char* text : {"<root><effect eff_no=\"1\"></root>", "", "just text"}) {
        SCOPED_TRACE(text);
        // All three texts use the same path, so without the reset only the first would be
        // reported.
        vantor::resetFileReports();
        vantor::clearLastFileFault();
        writeText(kFile, text);
        set.placements.resize(2);
        EXPECT_FALSE(set.load(kMap));
        EXPECT_TRUE(set.placements.empty());
        EXPECT_NE(std::string(vantor::lastFileFault().path).find("S01_PLAIN_01.xml"),
                  std::string::npos);
    }
}

TEST_F(EffectPlacementTest, ASaveIsTheKnownAnswerAndReadsBackToTwoDecimals) {
    const std::vector<EffectPlacementEntry> entries = z64test::effectPlacementSampleEntries();
    EffectPlacementSet set;
    for (const EffectPlacementEntry& e : entries) set.placements.push_back(placementOf(e));
    // The save under test is given an existing folder, so the count of files beside it later
    // covers just what the save wrote.
    std::filesystem::create_directories(folder / "Saves/FieldMap/sky/effect");
    ASSERT_TRUE(set.save(kMap));

    const std::string saved = hostText(kFile);
    const std::vector<std::uint8_t> known = z64test::readKnownAnswer(kKnownAnswer);
    // An empty answer means the stored file was not found, which is reported by its name instead
    // of as a difference in text.
    ASSERT_FALSE(known.empty()) << kKnownAnswer;
    EXPECT_EQ(saved, std::string(known.begin(), known.end()));
    // The stored file and the test's own writer check each other. If only one of the two
    // comparisons fails, that shows which side changed.
    EXPECT_EQ(saved, z64test::effectPlacementDocument(entries)) << "the writer agrees";
    EXPECT_EQ(entriesBeside(kFile), 1u) << "no temporary file left";

    EffectPlacementSet back;
    ASSERT_TRUE(back.load(kMap));
    ASSERT_EQ(back.placements.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const EffectPlacementEntry& e = entries[i];
        const EffectPlacement& p = back.placements[i];
        EXPECT_EQ(p.effectNumber, e.number);
        const Vector4* vectors[] = {&p.position, &p.rotation, &p.scale};
        const float* values[] = {e.position, e.rotation, e.scale};
        for (int v = 0; v < 3; ++v) {
            // Exact equality holds because both sides are the float nearest to the same
            // two-decimal text.
            EXPECT_EQ(vectors[v]->x, twoDecimals(values[v][0]));
            EXPECT_EQ(vectors[v]->y, twoDecimals(values[v][1]));
            EXPECT_EQ(vectors[v]->z, twoDecimals(values[v][2]));
            EXPECT_EQ(vectors[v]->w, 0.0f);
        }
    }
    EXPECT_FLOAT_EQ(back.placements[0].position.x, 12.35f);  // 12.345f lies above the tie
    // A full turn is kept as 360 and is not reduced to 0.
    EXPECT_FLOAT_EQ(back.placements[2].rotation.x, 360.0f);

    // An empty set saves a root alone, and reads back empty.
    back.placements.clear();
    ASSERT_TRUE(back.save(kMap));
    EXPECT_EQ(hostText(kFile), "<root/>\n");
    // A stale entry, so that the empty result must come from reading the bare root.
    back.placements.resize(1);
    ASSERT_TRUE(back.load(kMap));
    EXPECT_TRUE(back.placements.empty());
}

// The move of the whole new file over the old one fails while another handle holds the old file
// without delete sharing: the save reports it and the old file stays whole and loadable.
TEST_F(EffectPlacementTest, ASaveWhoseMoveFailsKeepsTheOldFile) {
    const std::string old =
        z64test::effectPlacementDocument({entry(685, {1, 2, 3}, {0, 45, 0}, {1, 1, 1})});
    writeText(kFile, old);
    EffectPlacementSet set;
    // Number, position and scale all differ from the old entry, so old and new content cannot be
    // mistaken for each other.
    set.placements = {placementOf(entry(5, {9, 9, 9}, {0, 0, 0}, {2, 2, 2}))};

    // CreateFileA is given the full host path, with the separators turned to backslashes.
    std::string native = root + "\\" + kFile;
    for (char& c : native)
        if (c == '/') c = '\\';
    // Sharing allows reading but not deletion. Windows then refuses to replace the file for as
    // long as this handle is open, which makes the last step of the save fail.
    win32::HANDLE held =
        win32::CreateFileA(native.c_str(), win32::GENERIC_READ, win32::FILE_SHARE_READ, nullptr,
                           win32::OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, win32::INVALID_HANDLE_VALUE);
    // The result is kept and the handle closed before the checks, so the load, the second save and
    // the clean-up of the folder meet a file that is free again.
    const bool saved = set.save(kMap);
    win32::CloseHandle(held);
    EXPECT_FALSE(saved);
    EXPECT_EQ(hostText(kFile), old);
    EXPECT_EQ(entriesBeside(kFile), 1u) << "the temporary file is removed";

    EffectPlacementSet back;
    ASSERT_TRUE(back.load(kMap));
    ASSERT_EQ(back.placements.size(), 1u);
    EXPECT_EQ(back.placements[0].effectNumber, 685);
    expectVector(back.placements[0].rotation, 0, 45, 0, 0);

    // Once the file is free the same save replaces it.
    ASSERT_TRUE(set.save(kMap));
    ASSERT_TRUE(back.load(kMap));
    ASSERT_EQ(back.placements.size(), 1u);
    EXPECT_EQ(back.placements[0].effectNumber, 5);
}

// ---- the effects -------------------------------------------------------------------------------

class EffectPlacementStartTest : public EffectPlacementTest {
protected:
    void SetUp() override {
        EffectPlacementTest::SetUp();
        if (HasFatalFailure()) return;
        set.placements = {
            placementOf(entry(kPlainEffect, {1, 2, 3}, {90, 0, 180}, {1, 1, 1})),
            placementOf(entry(-1, {5, 5, 5}, {0, 0, 0}, {1, 1, 1})),
            placementOf(entry(kPairEffect, {-0.5f, 0, 0.25f}, {0, -45, 0}, {2, 3, 4})),
        };
        // This manager is the fixture's own and is passed in by hand; the functions for a running
        // field look up the core's manager instead.
        effects = std::make_unique<EffectManager>();
        effects->claimDefaultGroups();
    }
    // The manager goes before the effect system does.
    void TearDown() override {
        effects.reset();
        EffectPlacementTest::TearDown();
    }
    // Effects whose containers still emit.
    int emitting() const {
        int n = 0;
        for (int slot = 0; slot < 256; ++slot) {
            const EffectObject* object = manager().getSlotEffect(slot);
            if (object == nullptr) continue;
            const mgfx::CEffectContainer* c = firstContainer(object);
            if (c != nullptr && recorded(*c).stops == 0) ++n;
        }
        return n;
    }

    std::unique_ptr<EffectManager> effects;
    EffectManager& manager() const { return *effects; }
    EffectPlacementSet set;
};

TEST_F(EffectPlacementStartTest, EachPlacementStartsOneEffectPlacedInSceneUnitsAndRadians) {
    set.startAll(manager());
    ASSERT_EQ(set.handles().size(), 3u);
    EXPECT_EQ(set.handles()[1], -1) << "kept, though nothing started";
    // Three handles but two effects, as the middle placement started nothing.
    EXPECT_EQ(manager().countEffects(), 2);

    const EffectObject* first = manager().getEffect(set.handles()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getEffectNumber(), kPlainEffect);
    // 1, 2 and 3 metres become 100, 200 and 300 scene units, and 90 and 180 degrees become pi / 2
    // and pi.
    expectVector(first->position, 100, 200, 300, 0);
    expectVector(first->rotation, 1.5707963f, 0, 3.1415927f, 0);
    expectVector(first->scale, 1, 1, 1, 0);
    EXPECT_EQ(first->getTimeLimit(), -1.0f) << "the default creation parameters";
    EXPECT_EQ(first->getLayer(), 0) << "the manager's first group";

    const EffectObject* third = manager().getEffect(set.handles()[2]);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getEffectNumber(), kPairEffect);
    // Negative and fractional values pass through the same conversion: -0.5 metres is -50 units,
    // and -45 degrees is -pi / 4.
    expectVector(third->position, -50, 0, 25, 0);
    expectVector(third->rotation, 0, -0.7853982f, 0, 0);
    expectVector(third->scale, 2, 3, 4, 0);
}

TEST_F(EffectPlacementStartTest, StartingTwiceLeavesOneSetRunningAndStopForgetsIt) {
    set.startAll(manager());
    // A copy, because the second start clears the set's own list and these handles are needed to
    // look at the old effects.
    const std::vector<std::int32_t> firstHandles = set.handles();
    set.startAll(manager());
    EXPECT_EQ(set.handles().size(), 3u) << "the first set's handles are gone";
    // Four effects have been started by now; the two of the first round no longer emit.
    EXPECT_EQ(emitting(), 2) << "one running effect per started placement";
    for (const std::int32_t h : firstHandles) {
        if (h < 0) continue;
        const EffectObject* object = manager().getEffect(h);
        ASSERT_NE(object, nullptr) << "stopped effects run out, they are not killed";
        // Exactly one stop, so the second start stopped each old effect once.
        EXPECT_EQ(recorded(*firstContainer(object)).stops, 1);
    }
    for (const std::int32_t h : set.handles()) {
        if (h < 0) continue;
        EXPECT_EQ(recorded(*firstContainer(manager().getEffect(h))).stops, 0);
    }

    set.stopAll(manager());
    EXPECT_TRUE(set.handles().empty());
    EXPECT_EQ(emitting(), 0);
    set.stopAll(manager());  // nothing left to stop
    // Still 1 after two more calls of stopAll: a handle that has been forgotten is not stopped
    // again.
    EXPECT_EQ(recorded(*firstContainer(manager().getEffect(firstHandles[0]))).stops, 1);
}

TEST_F(EffectPlacementStartTest, RefreshPlacesEveryHandleAgainFromItsPlacement) {
    set.startAll(manager());
    const std::int32_t h = set.handles()[2];
    // Moves the effect behind the set's back. The refresh must bring it to -50, 0, 25 again
    // although its placement's position never changed.
    manager().setPosition(h, {7, 7, 7, 0});
    set.placements[0].position = {0, 10, 0, 0};
    set.placements[2].scale = {5, 5, 5, 0};
    set.refreshTransforms(manager());
    // The placement's new height of 10 metres arrives as 1000 units.
    expectVector(manager().getEffect(set.handles()[0])->position, 0, 1000, 0, 0);
    expectVector(manager().getEffect(h)->position, -50, 0, 25, 0);
    expectVector(manager().getEffect(h)->scale, 5, 5, 5, 0);

    // Placements reloaded shorter than the handles: the handles past them stay as they are.
    set.placements.resize(1);
    // One placement is left, so only handle 0 is placed again. Handle 2 keeps the scale of 5 it
    // got before.
    set.refreshTransforms(manager());
    expectVector(manager().getEffect(h)->scale, 5, 5, 5, 0);
}

TEST_F(EffectPlacementStartTest, TheFieldsCoreManagerIsUsedWhenAFieldIsActive) {
    // No field core exists yet, so both calls return without reaching the fixture's manager, and
    // the list of handles stays empty.
    set.startAllInField();
    set.stopAllInField();
    EXPECT_TRUE(set.handles().empty()) << "no field: nothing started";

    // Once the core is initialized it is found through its instance, and the effects are counted
    // on its manager, not on the fixture's.
    FMEffectCore core;
    core.initialize();
    ASSERT_NE(core.effectManager(), nullptr);
    set.startAllInField();
    ASSERT_EQ(set.handles().size(), 3u);
    EXPECT_EQ(core.effectManager()->countEffects(), 2);
    // Taken before the stop, which clears the list.
    const std::int32_t h = set.handles()[0];
    set.stopAllInField();
    EXPECT_TRUE(set.handles().empty());
    EXPECT_EQ(recorded(*firstContainer(core.effectManager()->getEffect(h))).stops, 1);
}

TEST_F(EffectPlacementStartTest, TheWeatherPackIsHeldBetweenAcquireAndRelease) {
    // Packs 0 and 1 load with the table; the weather pack only on request.
    z64test::EffectPackPlan plan;
    plan.effects = {"684_rain", "685_storm"};
    plan.data = {{}, {}};
    plan.stem = "weather_pack";
    writePack("Effect/001_spare.vantor", plan);
    writePack("Effect/010_weather.vantor", plan);
    writeIndex({{"Effect/000_camera.vantor", {kPlainEffect, kTimedEffect, kPairEffect}},
                {"Effect/001_spare.vantor", {100, 101}},
                {"Effect/010_weather.vantor", {684, 685}}});
    ASSERT_TRUE(vantor::VNNumberedResourceTable::create(vantor::effect_test::kEffectIndexPath));
    // The starting point must be a pack not yet held, or the checks after the first acquire would
    // prove nothing.
    ASSERT_FALSE(packHeld(10));

    set.acquireWeatherResources();
    EXPECT_TRUE(packHeld(10));
    EXPECT_EQ(packState(10).references, 1);
    // The same set may acquire twice. The count goes to 2, and the pack is let go only at the
    // second release.
    set.acquireWeatherResources();
    EXPECT_EQ(packState(10).references, 2);
    set.releaseWeatherResources();
    EXPECT_TRUE(packHeld(10));
    set.releaseWeatherResources();
    EXPECT_FALSE(packHeld(10));
    EXPECT_EQ(packState(10).references, 0);
    EXPECT_TRUE(packHeld(0)) << "the table's first packs stay";
}

// ---- the ground drop ---------------------------------------------------------------------------

// The field's stage core over a collision world of its own; no files.
class EffectPlacementGroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_unique<FMPortalCore>();
        stage->loadStage("");
        scene = stage->collisionScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->space(), nullptr);
    }
    // The stage goes here, while the collision world, a member of the fixture, still exists.
    void TearDown() override { stage.reset(); }
    // The placement's rotation as the effect builds it.
    static Matrix4 rotationOf(const EffectPlacement& p) {
        const Vector4 r = toRadians4(p.rotation);
        return matrixRotationXYZ(r.x, r.y, r.z);
    }
    static void expectMatrix(const Matrix4& a, const Matrix4& b) {
        // The tolerance leaves room for the way from matrix to angles, to degrees and back again
        // in single precision.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 2e-4f) << "entry " << i;
    }

    z64test::ScopedCollisionWorld world;
    std::unique_ptr<FMPortalCore> stage;
    // Belongs to the stage and is not valid once the stage is reset, so a test that resets it must
    // not use this pointer afterwards.
    vantor::VNCollisionScene* scene = nullptr;
    EffectPlacementSet set;
};

TEST_F(EffectPlacementGroundTest, OnFlatGroundItStandsThreeUpWithASeededYawInTenDegreeSteps) {
    // Ground at height 0 over x and z from -500 to 500.
    ASSERT_NE(scene->addBox({0, -50, 0, 0}, {0, 0, 0, 0}, {500, 50, 500, 0}, 2), nullptr);
    std::vector<int> steps;
    for (const unsigned seed : {1u, 2u, 3u, 7u, 11u, 20u, 33u, 99u}) {
        SCOPED_TRACE(seed);
        // Draws the step first, then seeds again so that addAtGround draws the same number. This
        // works only as long as its yaw is the first value it takes from this generator.
        win32::srand(seed);
        const int step = win32::rand() % 36;
        steps.push_back(step);
        win32::srand(seed);
        // The w of 1 must not reach the placement, whose w is expected to be 0.
        set.addAtGround({100, 300, -50, 1});
        const EffectPlacement& p = set.placements.back();
        EXPECT_EQ(p.effectNumber, 559);
        // The hit is at height 0 and the effect stands 3 units above it, which is 0.03 metres; x
        // 100 and z -50 become 1 and -0.5.
        expectVector(p.position, 1.0f, 0.03f, -0.5f, 0.0f);
        expectVector(p.scale, 1, 1, 1, 0);
        EXPECT_EQ(p.rotation.w, 0.0f);
        const float yaw = static_cast<float>(step) * 10.0f * 0.017453292f;
        expectMatrix(rotationOf(p), matrixRotationXYZ(0, yaw, 0));
    }
    EXPECT_EQ(set.placements.size(), steps.size());
    bool pastRightAngle = false;
    // Keeps the test from passing on easy yaws alone: at least one seed has to give more than 90
    // degrees and neither 180 nor 270, where the angles read back differ from the yaw put in.
    for (const int s : steps) pastRightAngle = pastRightAngle || (s > 9 && s != 18 && s != 27);
    EXPECT_TRUE(pastRightAngle) << "the seeds reach yaws whose angles are not read back as given";
}

TEST_F(EffectPlacementGroundTest, OnASlopeItsUpAxisIsTheNormal) {
    // A box tilted about x and z: its top is a slope.
    ASSERT_NE(scene->addBox({0, -50, 0, 0}, {0.35f, 0, -0.2f, 0}, {500, 50, 500, 0}, 2), nullptr);
    const Vector4 point{40, 400, 30, 0};
    // The same ray as the one under test, 1000 units straight down from the point with the same
    // mask, so its hit can serve as the expected ground.
    const vantor::VNCollisionHit hit = scene->castRay(point, {40, -600, 30, 0}, 0.0f, 7);
    ASSERT_TRUE(hit.hit);
    ASSERT_LT(hit.normal.y, 0.99f) << "the fixture is a slope";

    win32::srand(5);
    set.addAtGround(point);
    ASSERT_EQ(set.placements.size(), 1u);
    const EffectPlacement& p = set.placements[0];
    // The 3 units go along the normal, so on a slope x and z shift as well as the height.
    expectVector(p.position, (hit.position.x + hit.normal.x * 3.0f) * 0.01f,
                 (hit.position.y + hit.normal.y * 3.0f) * 0.01f,
                 (hit.position.z + hit.normal.z * 3.0f) * 0.01f, 0.0f);
    const Matrix4 r = rotationOf(p);
    // Row 1 of the rotation is the up axis. It must equal the normal whatever yaw was drawn, which
    // fails if yaw and ground frame are multiplied in the other order.
    EXPECT_NEAR(r(1, 0), hit.normal.x, 2e-4f);
    EXPECT_NEAR(r(1, 1), hit.normal.y, 2e-4f);
    EXPECT_NEAR(r(1, 2), hit.normal.z, 2e-4f);
}

TEST_F(EffectPlacementGroundTest, WithoutGroundBelowItIsStillAppendedAtThePoint) {
    ASSERT_NE(scene->addBox({0, -50, 0, 0}, {0, 0, 0, 0}, {500, 50, 500, 0}, 2), nullptr);
    set.placements = {placementOf(entry(1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}))};
    // The box ends at x 500, its top is at 0 and its underside at -100. The second ray runs from
    // 1200 down to 200 and so stops above the top.
    const Vector4 cases[] = {
        {800, 100, 0, 0},  // beside the ground
        {0, 1200, 0, 0},   // the ground further than the ray reaches
        {0, -200, 0, 0},   // below the ground
    };
    for (const Vector4& at : cases) {
        SCOPED_TRACE(at.y);
        set.addAtGround(at);
        const EffectPlacement& p = set.placements.back();
        EXPECT_EQ(p.effectNumber, 559);
        expectVector(p.position, at.x * 0.01f, at.y * 0.01f, at.z * 0.01f, 0.0f);
        expectVector(p.rotation, 0, 0, 0, 0);
        expectVector(p.scale, 1, 1, 1, 0);
    }
    // The one placement from the start and one for each of the three misses.
    EXPECT_EQ(set.placements.size(), 4u);
    EXPECT_EQ(set.placements[0].effectNumber, 1) << "appended after what was there";

    // With the stage gone its instance is too, so the ray is skipped and the point itself is used:
    // 100 and 300 units are 1 and 3 metres.
    stage.reset();  // no field stage: no ground to look for
    set.addAtGround({100, 300, 0, 0});
    expectVector(set.placements.back().position, 1, 3, 0, 0);
}

}  // namespace
}  // namespace effect_placement_test
