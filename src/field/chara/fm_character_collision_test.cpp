// The field character on the real collision scene: a fixture map with a floor, a wall and a
// step loaded into the stage core's collision scene; walking, jumping and falling bodies, the
// body made from the model row, the ground and path rays and the standing raise of ids 391..439.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara_data_table.h"
#include "field/chara/fm_character.h"
#include "field/data/fm_data_infomation.h"
#include "field/script/fm_brain.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_portal_core.h"
#include "gfx/collision/space/collision_character.h"
#include "scene/collision/collision_scene.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"

namespace fm_character_collision_test {

// One frame at 60 per second. The expected rises and falls are worked out from this step, so
// changing it moves them too.
constexpr float kDt = 1.0f / 60.0f;
// This is the key of the data row that setRow writes, so the body size follows from it and not
// from kChara.
constexpr std::int32_t kModel = 3;
constexpr std::int32_t kChara = 5;
// The map: floor at 0 over [-1000, 1000]^2, a wall at x 300 facing -x (300 high), a step 10 high
// on x -100..100, z 100..400 (its face at z 100).
constexpr float kWallX = 300.0f;
constexpr float kStepTop = 10.0f;
// The body stops with its side at the wall, so its centre comes to rest at 300 - 40 = 260.
constexpr float kRadius = 40.0f;
constexpr float kHeight = 180.0f;
// One frame's fall under gravity: 14.709975 x 0.5 x dt x 100.
constexpr float kFall = 14.709975f * 0.5f * kDt * 100.0f;

// Collects triangles for the fixture file. Vertices are not shared between quads, and indices are
// 16 bits wide: the map's 67 quads use 268 vertices, far below that limit.
struct MapMesh {
    z64test::CollisionMeshSource source;

    std::uint16_t vertex(const Vector4& p) {
        source.vertices.push_back({p.x, p.y, p.z});
        return static_cast<std::uint16_t>(source.vertices.size() - 1);
    }
    // A quad whose normal is (b - a) x (c - a).
    void quad(const Vector4& a, const Vector4& b, const Vector4& c, const Vector4& d) {
        // Split along the a-c diagonal. Both triangles keep the winding of the quad, so they face
        // the same way.
        const auto i = vertex(a), j = vertex(b), k = vertex(c), l = vertex(d);
        source.triangles.push_back({i, j, k});
        source.triangles.push_back({i, k, l});
    }
    void ground(float x0, float x1, float z0, float z1, float y) {
        // The corner order makes the surface face up: for a 250 tile, (0, 0, 250) x (250, 0, 250)
        // points along +y. Swapping two corners would turn the floor over.
        quad({x0, y, z0, 0}, {x0, y, z1, 0}, {x1, y, z1, 0}, {x1, y, z0, 0});
    }
};

std::vector<std::uint8_t> fixtureMap() {
    MapMesh m;
    // Eight by eight tiles, 128 triangles. Every multiple of 250 is exact in a float, so the loops
    // end at 1000 without an extra or missing row.
    for (float x = -1000.0f; x < 1000.0f; x += 250.0f) {
        for (float z = -1000.0f; z < 1000.0f; z += 250.0f)
            m.ground(x, x + 250.0f, z, z + 250.0f, 0.0f);
    }
    // (0, 0, 2000) x (0, 300, 2000) points along -x, toward the bodies that walk in from smaller
    // x.
    m.quad({kWallX, 0, -1000, 0}, {kWallX, 0, 1000, 0}, {kWallX, 300, 1000, 0},
           {kWallX, 300, -1000, 0});
    // The face points along -z, toward a body coming from z 0. Only this face and the top are
    // built, and the floor runs on beneath them.
    m.quad({100, 0, 100, 0}, {-100, 0, 100, 0}, {-100, kStepTop, 100, 0}, {100, kStepTop, 100, 0});
    m.ground(-100.0f, 100.0f, 100.0f, 400.0f, kStepTop);
    return z64test::collisionBlockFile(1, z64test::collisionMeshBlock(m.source));
}

// Moves its mover and its delta by a fixed step each update; jumps on request.
class StepBrain : public FMIBrain {
public:
    using FMIBrain::FMIBrain;
    // The base update runs first so that it cannot overwrite the step. Both outputs are set
    // because the character uses one or the other: moveDelta drives the collision walk, the
    // mover's position is followed when there is no body or collision is off.
    bool update(float dt) override {
        FMIBrain::update(dt);
        moveDelta = step;
        // The target starts from where the character really ended last frame, so a blocked walk
        // does not let the mover run ahead.
        const Vector4 at = chara->getPosition();
        positionMover->position = {at.x + step.x, at.y + step.y, at.z + step.z, 0.0f};
        return true;
    }
    // Chooses between the jump and the walk with its gravity probe in the character's collision
    // move.
    bool isJumping() const override { return jumping; }
    Vector4 step{0.0f, 0.0f, 0.0f, 0.0f};
    bool jumping = false;
};

class CharacterCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is a process-wide instance; dropping it first keeps rows written by another
        // test out of this one.
        CharaDataTable::destroy();
        stage = std::make_unique<FMPortalCore>();
        stage->loadStage("");  // the scene and its collision space, no map
        scene = stage->collisionScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->space(), nullptr);
        const std::vector<std::uint8_t> bytes = fixtureMap();
        data =
            vantor::VNCollisionData::create(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_NE(data, nullptr);
        ASSERT_NE(scene->loadCollision(data, 2), nullptr);
        // The default row for every test here. A test that needs other values rewrites it before
        // it creates the body.
        setRow(kModel, kRadius, kHeight, 60.0f);
    }
    void TearDown() override {
        // The stage goes first, and the scene with it, so the collision data is no longer in use
        // when the test gives up its own reference. The null check covers a set-up that stopped at
        // an earlier assertion, since TearDown runs then too.
        stage.reset();
        if (data != nullptr) data->release();
        // The slope test selects a map; left set, it would change the slope limit of bodies made
        // in later tests.
        clearCurrentFieldMap();
        CharaDataTable::destroy();
    }

    static void setRow(std::int32_t model, float radius, float height, float slope) {
        // The row is read when createCollision runs, so a change made afterwards does not reach an
        // existing body.
        CharaBaseRow& row = CharaDataTable::instance()->baseRows[model];
        row.fmRad = radius;
        row.fmHig = height;
        row.fmSlp = slope;
    }
    // A character of the model standing at feet with a step brain and its body.
    static StepBrain& place(FMICharacter& character, const Vector4& feet) {
        // Placed first, because adoptBrain reads the position back and the body is then made at
        // that point.
        character.setPosition(feet);
        auto* brain = vantor::newObject<StepBrain>(&character);
        // The character owns the brain from here on. The returned reference is good only until the
        // character is released or gets another brain.
        character.adoptBrain(brain);
        character.createCollision();
        return *brain;
    }
    void frames(FMICharacter& character, int count) {
        for (int i = 0; i < count; ++i) {
            // Refreshes the grounded flag before the move. update then runs preUpdate and
            // lateUpdate itself, as neither skip flag is set, and the scene steps last.
            character.input(kDt, 0.0f);
            character.update(kDt);
            scene->step();
        }
    }

    // Declared first so that it is destroyed last, after the stage that depends on it.
    z64test::ScopedCollisionWorld world;
    std::unique_ptr<FMPortalCore> stage;
    vantor::VNCollisionScene* scene = nullptr;
    vantor::VNCollisionData* data = nullptr;
};

// w is left out of the comparison, since the positions compared may carry different values there.
void expectNear(const Vector4& actual, const Vector4& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Each case builds a fresh character, runs it for a number of frames and compares the feet of the
// body, not the character's own position. The character's destructor takes its body out of the
// scene, so cases do not bump into each other.
TEST_F(CharacterCollisionTest, TheBodyMovesWalkingJumpingAndFalling) {
    struct Case {
        const char* what;
        Vector4 feet;
        Vector4 step;
        int frames;
        bool jumping;
        Vector4 expected;  // the body's feet
        float across;      // tolerance in x and z
        float height;      // tolerance in y
        float probe;       // the stored fraction of the last gravity probe (-1: not probed)
    };
    // The jump: 5 m/s up, one frame: (5 dt - 14.709975 dt^2 / 2) m.
    const float rise = (5.0f * kDt - 14.709975f * 0.5f * kDt * kDt) * 100.0f;
    // Walks cover 30 x 10 = 300: from x -400 to -100, while the one from 100 would reach 400 and
    // is held at 260. The jump rises (0.08333 - 0.00204) x 100 = 8.13, to 108.13. A free fall
    // drops 12.26 in its frame, to 87.74, using the whole probe (1.0). From 6 above the floor only
    // 6 / 12.26 = 0.49 of the probe is free.
    const Case cases[] = {
        // Standing on ground the probe finds almost no room below (the body's skin).
        {"walking on the floor",
         {-400, 0, -300, 0},
         {10, 0, 0, 0},
         30,
         false,
         {-100, 0, -300, 0},
         0.5f,
         0.5f,
         0.0f},
        {"into the wall",
         {100, 0, -300, 0},
         {10, 0, 0, 0},
         30,
         false,
         {kWallX - kRadius, 0, -300, 0},
         0.5f,
         0.5f,
         0.0f},
        // Climbing the step's face costs the walk a little of its way.
        {"up the step",
         {0, 0, 0, 0},
         {0, 0, 10, 0},
         30,
         false,
         {0, kStepTop, 290, 0},
         10.0f,
         0.5f,
         0.0f},
        {"a jump's two steps",
         {-400, 100, -300, 0},
         {3, 0, 0, 0},
         1,
         true,
         {-397, 100 + rise, -300, 0},
         0.01f,
         0.01f,
         -1.0f},
        {"falling in the air",
         {-400, 100, -300, 0},
         {0, 0, 0, 0},
         1,
         false,
         {-400, 100 - kFall, -300, 0},
         0.01f,
         0.01f,
         1.0f},
        {"landing within a frame",
         {-400, 6, -300, 0},
         {0, 0, 0, 0},
         1,
         false,
         {-400, 0, -300, 0},
         0.01f,
         0.5f,
         6.0f / kFall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMICharacter character(kChara, kModel, -1, kBrainKindNpc);
        StepBrain& brain = place(character, c.feet);
        ASSERT_NE(character.collisionBody, nullptr);
        brain.step = c.step;
        brain.jumping = c.jumping;
        // The test brain only reports that it is jumping; the upward speed, in metres per second,
        // has to be given to the character itself.
        if (c.jumping) character.velocity.y = 5.0f;
        // A real probe stores a fraction from 0 to 1, so -1 still standing afterwards proves that
        // no probe ran.
        character.groundProbe = -1.0f;
        frames(character, c.frames);
        const Vector4 feet = character.collisionBodyPosition();
        EXPECT_NEAR(feet.x, c.expected.x, c.across);
        EXPECT_NEAR(feet.y, c.expected.y, c.height);
        EXPECT_NEAR(feet.z, c.expected.z, c.across);
        // A negative expectation marks the jump, whose untouched probe is checked separately
        // below.
        if (c.probe >= 0.0f) {
            EXPECT_NEAR(character.groundProbe, c.probe, 0.03f);
        }
        if (c.jumping) {
            // Gravity is taken off once for the whole frame: 5 - 0.245 = 4.755.
            EXPECT_FLOAT_EQ(character.velocity.y, 5.0f - 14.709975f * kDt);
            // The last step was the rise alone, in centimetres.
            expectNear(character.collisionBody->character()->pendingOffset(), {0, rise, 0, 0},
                       0.01f);
            EXPECT_EQ(character.groundProbe, -1.0f) << "no gravity probe while jumping";
        }
        if (c.step.x != 0.0f || c.step.z != 0.0f) {
            // The moved character stands where its body went, and so does its brain.
            expectNear(character.getPosition(), character.collisionBodyPosition(), 1e-4f);
            expectNear(character.getBrainPosition(), character.collisionBodyPosition(), 1e-4f);
        }
    }
}

// The larger of the row's slope and the map's limit wins: 60 against 75 gives 75, 80 against 75
// stays 80. Without a current map the row's value is used as it is.
TEST_F(CharacterCollisionTest, TheBodyComesFromTheModelRowAndTheMapsSlopeLimit) {
    struct Case {
        const char* what;
        float rowSlope;
        bool onMap20;
        float expected;
    };
    // Map 20's entry row limits slopes to 75 degrees.
    const Case cases[] = {
        {"no field map", 60.0f, false, 60.0f},
        {"the map's limit is greater", 60.0f, true, 75.0f},
        {"the map's limit is equal", 75.0f, true, 75.0f},
        {"the row's limit is greater", 80.0f, true, 80.0f},
    };
    FMDataInfomation table;
    table.load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both branches set the map state outright, so no case depends on the one before it.
        if (c.onMap20) {
            setCurrentFieldMap(20, table.getAreaKind(20));
        } else {
            clearCurrentFieldMap();
        }
        setRow(kModel, kRadius, kHeight, c.rowSlope);
        FMICharacter character(kChara, kModel, -1, kBrainKindNpc);
        character.setPosition({10.0f, 0.0f, 20.0f, 0.0f});
        // No brain has been installed: the body needs only the model row, the position and the
        // stage's scene.
        character.createCollision();
        ASSERT_NE(character.collisionBody, nullptr);
        const mgfx::CCollisionCharacter* body = character.collisionBody->character();
        ASSERT_NE(body, nullptr);
        // The chosen slope ends up in parameter; slopeLimit stays at 85 in every case.
        EXPECT_FLOAT_EQ(body->parameter, c.expected);
        EXPECT_FLOAT_EQ(body->slopeLimit, 85.0f);
        EXPECT_EQ(body->getMask(), 0x3fffc00u);
        EXPECT_EQ(body->getGroup(), 16u);
        EXPECT_EQ(character.collisionRadius, kRadius);
        EXPECT_EQ(character.collisionHeight, kHeight);
        expectNear(character.collisionBodyPosition(), {10.0f, 0.0f, 20.0f, 0.0f}, 1e-4f);
        vantor::VNCollisionObject* first = character.collisionBody;
        // A second call keeps the existing body instead of adding another to the scene.
        character.createCollision();
        EXPECT_EQ(character.collisionBody, first) << "one body";
    }
}

TEST_F(CharacterCollisionTest, ARowWithoutRadiusGivesNoCollisionAndNoGravity) {
    // Height and slope remain valid, so the zero radius alone is what switches collision and
    // gravity off.
    setRow(kModel, 0.0f, kHeight, 60.0f);
    FMICharacter character(kChara, kModel, -1, kBrainKindNpc);
    StepBrain& brain = place(character, {-400.0f, 100.0f, -300.0f, 0.0f});
    EXPECT_EQ(character.collisionBody, nullptr);
    EXPECT_FALSE(character.isCollisionEnabled());
    EXPECT_FALSE(character.isGravityEnabled());
    brain.step = {10.0f, 0.0f, 0.0f, 0.0f};
    // Three steps of 10 lead from -400 to -370. With gravity on, the first frame alone would have
    // dropped it by about 12.
    frames(character, 3);
    // It follows its brain in the air and does not fall.
    expectNear(character.getPosition(), {-370.0f, 100.0f, -300.0f, 0.0f}, 1e-4f);
    EXPECT_TRUE(character.isGrounded()) << "without collision it counts as grounded";
}

TEST_F(CharacterCollisionTest, GroundHeightAndBlockedPathsAskTheScene) {
    // No brain, body or engine character is needed: both queries go straight to the stage's scene.
    FMICharacter character(kChara, kModel, -1, kBrainKindNpc);
    struct Ground {
        Vector4 point;
        float expected;
    };
    // Each ray covers 10 units downward. From 15 above the step it runs to 5 and crosses the top
    // at 10; from 20 above the floor it ends at 10 and finds nothing.
    const Ground grounds[] = {
        {{-500.0f, 5.0f, 0.0f, 0.0f}, 0.0f},      // the floor within 10 below
        {{-500.0f, 20.0f, 0.0f, 0.0f}, 20.0f},    // out of reach: the point's own height
        {{0.0f, 15.0f, 200.0f, 0.0f}, kStepTop},  // the step's top
    };
    for (const Ground& g : grounds)
        EXPECT_NEAR(character.groundHeightAt(g.point), g.expected, 1e-3f);

    struct Path {
        const char* what;
        Vector4 from;
        Vector4 target;
        bool blocked;
    };
    const Path paths[] = {
        {"the wall ahead", {100, 0, -300, 0}, {400, 0, -300, 0}, true},
        {"short of the wall", {100, 0, -300, 0}, {250, 0, -300, 0}, false},
        {"a target high up is still reached horizontally",
         {100, 0, -300, 0},
         {400, 900, -300, 0},
         true},
        {"the step stays under the ray", {0, 0, 0, 0}, {0, 0, 300, 0}, false},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.what);
        // Without an engine character, anchor 1 is this field, and the path ray takes its x and z
        // from it. Its y is replaced by 50, which is why the 10 high step does not block.
        character.anchor1 = {p.from.x, p.from.y, p.from.z, 1.0f};
        EXPECT_EQ(character.isPathBlocked(p.target, 0), p.blocked);
    }

    // The same queries now ignore the scene: the height is the point's own 5 instead of the
    // floor's 0, and the path to x 250, free a moment ago, counts as blocked.
    character.setCollisionEnabled(false);
    EXPECT_FLOAT_EQ(character.groundHeightAt({-500.0f, 5.0f, 0.0f, 0.0f}), 5.0f);
    EXPECT_TRUE(character.isPathBlocked({250.0f, 0.0f, -300.0f, 0.0f}, 0));
}

TEST_F(CharacterCollisionTest, SwitchingCollisionTakesTheBodyOutOfTheSpace) {
    FMICharacter character(kChara, kModel, -1, kBrainKindNpc);
    place(character, {-400.0f, 0.0f, -300.0f, 0.0f});
    ASSERT_NE(character.collisionBody, nullptr);
    // Taken once and used throughout, because switching collision removes and re-adds the same
    // body rather than making a new one.
    const mgfx::CCollisionCharacter* body = character.collisionBody->character();
    // Checked first, since a null space after switching off proves nothing unless the body was in
    // one before.
    ASSERT_NE(body->space(), nullptr);
    character.setCollisionEnabled(false);
    EXPECT_EQ(body->space(), nullptr);
    character.setCollisionEnabled(true);
    EXPECT_NE(body->space(), nullptr);
}

// The ids 390, 391, 439 and 440 test both ends of the range from each side. Model and row are the
// same for these four, so only the id can make the difference.
TEST_F(CharacterCollisionTest, Ids391To439StandRaisedByTheirModelsHigh) {
    constexpr std::int32_t kLowModel = 4;
    setRow(kLowModel, kRadius, kHeight, 60.0f);
    CharaDataTable* charas = CharaDataTable::instance();
    // Model 3's first data row is 200 (High 20); model 4's is 125, one of the low rows.
    charas->rows[200].modelId = kModel;
    // Both rows get the same height of 20, so the smaller raise expected for the low model (6,
    // which is 0.3 of 20) comes from which row it is and not from the value.
    charas->rows[200].high = 20.0f;
    charas->rows[125].modelId = kLowModel;
    charas->rows[125].high = 20.0f;
    struct Case {
        std::int32_t id;
        std::int32_t model;
        float raise;
    };
    const Case cases[] = {
        {390, kModel, 0.0f}, {391, kModel, 20.0f},   {439, kModel, 20.0f},
        {440, kModel, 0.0f}, {400, kLowModel, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FMICharacter character(c.id, c.model, -1, kBrainKindNpc);
        StepBrain& brain = place(character, {-400.0f, 0.0f, -300.0f, 0.0f});
        brain.step = {5.0f, 0.0f, 0.0f, 0.0f};
        // Two frames rather than one, so a raise that was added again on every move would show up
        // as more than the expected amount.
        frames(character, 2);
        // The raise is the gap between the character and the feet of its body: the body stays on
        // the floor and only the character is lifted. The brain has to agree with the lifted
        // height.
        EXPECT_NEAR(character.getPosition().y - character.collisionBodyPosition().y, c.raise,
                    1e-4f);
        EXPECT_NEAR(character.getBrainPosition().y, character.getPosition().y, 1e-4f);
    }
}

}  // namespace fm_character_collision_test
