// The enemy brain's sight and points: the view test on a scene with a wall, the forced
// encounter, the aura and the leash of isRangeIn, and the 65 tries of the ground and escape
// points on a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "field/script/fm_brain_enemy.h"
#include "field/script/fm_brain_enemy_test_support.h"
#include "field/world/fm_portal_core.h"
#include "scene/collision/collision_scene.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"

namespace fm_brain_enemy_sight_test {

using namespace fm_brain_enemy_test_support;

// A wall at x 300 over z -1000..1000, 300 high.
constexpr float kWallX = 300.0f;

std::vector<std::uint8_t> wallMap() {
    z64test::CollisionMeshSource mesh;
    const float corners[4][3] = {
        {kWallX, 0.0f, -1000.0f},
        {kWallX, 0.0f, 1000.0f},
        {kWallX, 300.0f, 1000.0f},
        {kWallX, 300.0f, -1000.0f},
    };
    for (const auto& c : corners) mesh.vertices.push_back({c[0], c[1], c[2]});
    mesh.triangles.push_back({0, 1, 2});
    mesh.triangles.push_back({0, 2, 3});
    return z64test::collisionBlockFile(1, z64test::collisionMeshBlock(mesh));
}

class EnemySightTest : public EnemyBrainTest {
protected:
    void SetUp() override {
        EnemyBrainTest::SetUp();
        if (HasFatalFailure()) return;
        // After the framework has its system and folder.
        world.emplace();
        stage = std::make_unique<FMPortalCore>();
        stage->loadStage("");  // the scene and its collision space, no map
        vantor::VNCollisionScene* scene = stage->collisionScene();
        ASSERT_NE(scene, nullptr);
        const std::vector<std::uint8_t> bytes = wallMap();
        wall =
            vantor::VNCollisionData::create(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_NE(wall, nullptr);
        ASSERT_NE(scene->loadCollision(wall, 2), nullptr);
    }
    // The symbols leave the stage's scene before it goes, and the stage before the heaps.
    void TearDown() override {
        if (characters != nullptr) characters->enemies.clear();
        symbols.clear();
        stage.reset();
        if (wall != nullptr) wall->release();
        wall = nullptr;
        world.reset();
        EnemyBrainTest::TearDown();
    }

    // A symbol at the origin facing yaw degrees, its home there too.
    FMEnemy& symbolAtOrigin(const EnemyBehaviour& b) {
        setRecords(placementOf(b.id, 0.0f, 0.0f, 0.0f, 0.0f), b);
        FMEnemy& e = spawn(b.id);
        moveTo(e, {0.0f, 0.0f, 0.0f, 0.0f});
        return e;
    }

    std::optional<z64test::ScopedCollisionWorld> world;
    std::unique_ptr<FMPortalCore> stage;
    vantor::VNCollisionData* wall = nullptr;
};

Vector4 atAngle(float degrees, float distance) {
    return {std::sin(degrees * kDegrees) * distance, 0.0f, std::cos(degrees * kDegrees) * distance,
            0.0f};
}

TEST_F(EnemySightTest, TheViewTestTakesDistanceAngleRangeAndWalls) {
    FMEnemy& e = symbolAtOrigin(behaviourOf(kSymbol, kCharaNumber));
    FMBrainEnemy& brain = brainOf(e);
    struct Case {
        const char* what;
        float yaw;  // degrees
        Vector4 point;
        bool ignoreAngle;
        bool sees;
    };
    // Range 8 m, half angle 45 degrees.
    const Case cases[] = {
        {"straight above: no distance", 0.0f, {0.0f, 500.0f, 0.0f, 0.0f}, false, false},
        {"ahead", 0.0f, {0.0f, 0.0f, 500.0f, 0.0f}, false, true},
        {"ahead and high up", 0.0f, {0.0f, 900.0f, 500.0f, 0.0f}, false, true},
        {"44 degrees off", 0.0f, atAngle(-44.0f, 500.0f), false, true},
        {"46 degrees off", 0.0f, atAngle(-46.0f, 500.0f), false, false},
        {"at the range", 0.0f, {0.0f, 0.0f, 800.0f, 0.0f}, false, true},
        {"beyond the range", 0.0f, {0.0f, 0.0f, 801.0f, 0.0f}, false, false},
        {"behind", 0.0f, {0.0f, 0.0f, -500.0f, 0.0f}, false, false},
        {"short of the wall", 90.0f, {250.0f, 0.0f, 0.0f, 0.0f}, false, true},
        {"beyond the wall", 90.0f, {500.0f, 0.0f, 0.0f, 0.0f}, false, false},
        // Without the angle: behind it, but not through the wall or beyond the range.
        {"behind, angle ignored", 0.0f, {0.0f, 0.0f, -500.0f, 0.0f}, true, true},
        {"behind beyond the range", 0.0f, {0.0f, 0.0f, -801.0f, 0.0f}, true, false},
        {"aside through the wall", 0.0f, {500.0f, 0.0f, 0.0f, 0.0f}, true, false},
        {"aside short of the wall", 0.0f, {250.0f, 0.0f, 0.0f, 0.0f}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.setRotation({0.0f, c.yaw * kDegrees, 0.0f, 0.0f});
        EXPECT_EQ(brain.viewTest(c.point, 8.0f, 45.0f, c.ignoreAngle), c.sees);
    }
}

TEST_F(EnemySightTest, AForcedEncounterSeesBehindButNotThroughWallsOrBeyondItsSight) {
    EnemyBehaviour b = behaviourOf(kSymbol, kCharaNumber);
    b.kind = 1;
    FMEnemy& forced = symbolAtOrigin(b);
    ASSERT_TRUE(brainOf(forced).isForceEncount());
    struct Case {
        const char* what;
        Vector4 point;
        bool sees;
    };
    // Facing +z; sight 8 m.
    const Case cases[] = {
        {"behind", {0.0f, 0.0f, -500.0f, 0.0f}, true},
        {"behind beyond its sight", {0.0f, 0.0f, -801.0f, 0.0f}, false},
        {"aside through the wall", {500.0f, 0.0f, -100.0f, 0.0f}, false},
        {"aside short of the wall", {250.0f, 0.0f, -100.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(brainOf(forced).isRangeIn(c.point), c.sees);
    }
    // An ordinary symbol does not see behind it.
    EnemyBehaviour ordinary = behaviourOf(kOtherSymbol, kCharaNumber);
    FMEnemy& other = symbolAtOrigin(ordinary);
    EXPECT_FALSE(brainOf(other).isRangeIn({0.0f, 0.0f, -500.0f, 0.0f}));
    EXPECT_TRUE(brainOf(other).isRangeIn({0.0f, 0.0f, 500.0f, 0.0f}));
}

TEST_F(EnemySightTest, TheAuraScalesTheSightAndTheLeashBoundsIt) {
    FMEnemy& e = symbolAtOrigin(behaviourOf(kSymbol, kCharaNumber));
    FMBrainEnemy& brain = brainOf(e);
    const Vector4 at5{0.0f, 0.0f, 500.0f, 0.0f};
    const Vector4 at35{0.0f, 0.0f, 350.0f, 0.0f};
    EXPECT_TRUE(brain.isRangeIn(at5));
    characters->auraActive = 1;
    characters->auraStrength = 50;
    EXPECT_FALSE(brain.isRangeIn(at5)) << "8 m halved";
    EXPECT_TRUE(brain.isRangeIn(at35));
    characters->auraActive = 0;  // the strength counts only while the aura is on
    EXPECT_TRUE(brain.isRangeIn(at5));

    // 9.5 m from home, facing away from it: a point one metre ahead lies beyond the 10 m leash.
    moveTo(e, {0.0f, 0.0f, 950.0f, 0.0f});
    const Vector4 ahead{0.0f, 0.0f, 1050.0f, 0.0f};
    EXPECT_FALSE(brain.isMaxRangeIn(ahead));
    EXPECT_FALSE(brain.isRangeIn(ahead));
    struct Leash {
        Vector4 point;
        bool inside;
    };
    const Leash leashes[] = {
        {{0.0f, 0.0f, 1000.0f, 0.0f}, true},      // on the leash
        {{0.0f, 0.0f, 1000.5f, 0.0f}, false},     // just beyond
        {{600.0f, 5000.0f, 800.0f, 0.0f}, true},  // height does not count
        {{-600.0f, 0.0f, -801.0f, 0.0f}, false},
    };
    for (const Leash& l : leashes) EXPECT_EQ(brain.isMaxRangeIn(l.point), l.inside);
    EXPECT_TRUE(brain.isRangeIn({0.0f, 0.0f, 1000.0f, 0.0f}));
}

// ---- the ground and escape points

// The generator's values after a seed, as a list.
std::vector<std::int32_t> drawsAfter(unsigned seed, int count) {
    win32::srand(seed);
    std::vector<std::int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(win32::rand());
    return values;
}

// How many values a call took from the generator seeded with seed: where the four values
// that follow it stand in the seed's sequence.
template <class Call>
int drawsTaken(unsigned seed, Call call) {
    const std::vector<std::int32_t> values = drawsAfter(seed, 400);
    win32::srand(seed);
    call();
    std::vector<std::int32_t> next;
    for (int i = 0; i < 4; ++i) next.push_back(win32::rand());
    for (std::size_t i = 0; i + next.size() <= values.size(); ++i) {
        if (std::equal(next.begin(), next.end(), values.begin() + static_cast<std::ptrdiff_t>(i)))
            return static_cast<int>(i);
    }
    return -1;
}

TEST_F(EnemySightTest, GroundPointsFallOnBothSidesOfHomeWithinTheRoam) {
    EnemyBehaviour b = behaviourOf(kSymbol, kCharaNumber);
    setRecords(placementOf(kSymbol, 10.0f, 0.5f, -20.0f, 0.0f), b);
    FMEnemy& e = spawn(kSymbol);
    FMBrainEnemy& brain = brainOf(e);
    int west = 0;
    int east = 0;
    int south = 0;
    int north = 0;
    win32::srand(3);
    for (int i = 0; i < 400; ++i) {
        const Vector4 p = brain.getRandomRangePosition();
        ASSERT_GE(p.x, 1000.0f - 500.0f);
        ASSERT_LE(p.x, 1000.0f + 500.0f);
        ASSERT_GE(p.z, -2000.0f - 500.0f);
        ASSERT_LE(p.z, -2000.0f + 500.0f);
        ASSERT_EQ(p.y, 0.5f) << "the height as stored";
        ASSERT_EQ(p.w, 0.0f);
        (p.x < 1000.0f ? west : east) += 1;
        (p.z < -2000.0f ? south : north) += 1;
    }
    // A 15-bit generator drawing over a 16-bit span would give only the lower sides.
    EXPECT_GT(west, 120);
    EXPECT_GT(east, 120);
    EXPECT_GT(south, 120);
    EXPECT_GT(north, 120);
    // Inside the leash the first try is taken: two draws.
    EXPECT_EQ(drawsTaken(9, [&] { brain.pickRangePoint(); }), 2);
}

TEST_F(EnemySightTest, AGroundPointOutsideTheLeashIsRetriedAndThe65thTakenUntested) {
    EnemyBehaviour b = behaviourOf(kSymbol, kCharaNumber);
    b.leashRadius = 0.0001f;  // a hundredth of a centimetre: no draw falls inside
    setRecords(placementOf(kSymbol, 10.0f, 0.0f, -20.0f, 0.0f), b);
    FMEnemy& e = spawn(kSymbol);
    FMBrainEnemy& brain = brainOf(e);
    Vector4 last{};
    EXPECT_EQ(drawsTaken(5, [&] { last = brain.pickRangePoint(); }), 130);
    // The 65th pair, spread over [-1, 1] of the 5 m roam.
    const std::vector<std::int32_t> values = drawsAfter(5, 130);
    const float rx = static_cast<float>(values[128] * 2 - 32767) / 32767.0f;
    const float rz = static_cast<float>(values[129] * 2 - 32767) / 32767.0f;
    EXPECT_NEAR(last.x, 1000.0f + rx * 500.0f, 1e-2f);
    EXPECT_NEAR(last.z, -2000.0f + rz * 500.0f, 1e-2f);
    EXPECT_GT(std::fabs(last.x - 1000.0f), 0.01f) << "outside the leash, untested";
}

TEST_F(EnemySightTest, EscapePointsLieBehindTheFacingWithinTheSpread) {
    FMEnemy& e = symbolAtOrigin(behaviourOf(kSymbol, kCharaNumber));
    FMBrainEnemy& brain = brainOf(e);
    const Vector4 from{100.0f, 20.0f, 100.0f, 0.0f};
    struct Case {
        float yaw;
        float behindX;
        float behindZ;
    };
    // Facing +x the point lies toward -x, facing -x toward +x: the side is kept.
    const Case cases[] = {
        {0.0f, 0.0f, -1.0f},
        {90.0f, -1.0f, 0.0f},
        {-90.0f, 1.0f, 0.0f},
        {180.0f, 0.0f, 1.0f},
        {45.0f, -0.70710678f, -0.70710678f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        e.setRotation({0.0f, c.yaw * kDegrees, 0.0f, 0.0f});
        for (int i = 0; i < 20; ++i) {
            const Vector4 p = brain.pickEscapePoint(from, 0.0f, 4.0f, 10.0f);
            const float dx = p.x - from.x;
            const float dz = p.z - from.z;
            const float distance = std::sqrt(dx * dx + dz * dz);
            EXPECT_GE(distance, 200.0f - 1e-2f);
            EXPECT_LE(distance, 400.0f + 0.05f);
            EXPECT_NEAR(dx / distance, c.behindX, 1e-4f);
            EXPECT_NEAR(dz / distance, c.behindZ, 1e-4f);
            EXPECT_EQ(p.y, from.y);
        }
    }

    // A spread of 90 degrees: within 45 of straight behind, on both sides of it.
    e.setRotation({0.0f, 0.0f, 0.0f, 0.0f});
    int left = 0;
    int right = 0;
    for (int i = 0; i < 200; ++i) {
        const Vector4 p = brain.pickEscapePoint(from, 90.0f, 4.0f, 10.0f);
        const float angle = std::atan2(p.x - from.x, -(p.z - from.z)) / kDegrees;
        EXPECT_LE(std::fabs(angle), 45.01f);
        (angle < 0.0f ? left : right) += 1;
    }
    EXPECT_GT(left, 60);
    EXPECT_GT(right, 60);

    // Through the slot: the behaviour's roam and leash.
    const Vector4 viaSlot = brain.getPositionToPlayerEscape(0.0f);
    EXPECT_NEAR(viaSlot.x, 0.0f, 1e-3f);
    EXPECT_LE(viaSlot.z, -250.0f + 1e-3f) << "half of the 5 m roam at least";
    EXPECT_GE(viaSlot.z, -500.0f - 0.1f);
}

TEST_F(EnemySightTest, AnEscapePointOutsideTheLeashIsRetriedAndThe65thTakenUntested) {
    FMEnemy& e = symbolAtOrigin(behaviourOf(kSymbol, kCharaNumber));
    FMBrainEnemy& brain = brainOf(e);
    const Vector4 from{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 last{};
    EXPECT_EQ(drawsTaken(11, [&] { last = brain.pickEscapePoint(from, 30.0f, 4.0f, 0.5f); }), 130);
    const float distance = std::sqrt(last.x * last.x + last.z * last.z);
    EXPECT_GE(distance, 200.0f - 1e-2f) << "beyond the 50 cm leash, untested";
    // Within the leash the first try is taken.
    EXPECT_EQ(drawsTaken(11, [&] { brain.pickEscapePoint(from, 30.0f, 4.0f, 10.0f); }), 2);
}

}  // namespace fm_brain_enemy_sight_test
