// The character's reference points, directions and look-at (on a scene mode that answers the
// camera yaw and the followed characters), its bone and part-track bindings, face-look UV
// offsets, facial layers, mouth-flap parts and attached-effect operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/effect_object.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_effect_test_support.h"
#include "event/chara/chara_test_support.h"
#include "event/script/scene_mode_test_support.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_object.h"
#include "save/state/event_bridge_services.h"

namespace chara_face_test {

using chara_event_test::kTestChara;
using chara_event_test::kTestModel;

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// Tests that play this motion first call setMotionColumn and motionPackage with the same id, then
// makeChara and playMotion. Keep that order when adding a test that needs a running motion.
constexpr std::int32_t kFaceMotion = 11;

// Compares each component on its own, so a failure names the one that is off. A tolerance of 0
// asks for an exact match, which the look-at tests use where a value must be carried over
// unchanged.
void expectVec(const Vector4& got, const Vector4& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
    EXPECT_NEAR(got.w, want.w, tolerance);
}

// Builds a parameter filled with 9s. None of the tests expects a 9 to be written, so finding four
// 9s afterwards shows that the code under test left the parameter alone.
z64test::TestParam uvParam(const std::string& name) {
    z64test::TestParam p;
    p.name = name;
    p.value = {9.0f, 9.0f, 9.0f, 9.0f};
    return p;
}

// Adds a scene mode to the character fixture, so that code asking the scene for the camera yaw or
// for a character by id gets an answer. Tests fill the scene through sceneChara and setCameraYaw,
// edit the data table through row and partsRows, and give a character a model with bindWith when
// bone names or materials matter.
class CharaFaceTest : public chara_event_test::CharaEventTest {
protected:
    // The base fixture is set up first. A fatal assertion inside it only leaves that function, so
    // the failure has to be tested here before anything is built on a half-finished fixture.
    void SetUp() override {
        CharaEventTest::SetUp();
        if (HasFatalFailure()) return;
        manager = std::make_unique<GameModeManager>();
        modes = std::make_unique<scene_modes::SceneModes>(*manager, GAME_MODE_TYPE_INFO_QUEST);
        ASSERT_NE(modes->add(0), nullptr);
    }
    // Takes things down in the reverse of SetUp: modes was constructed on *manager and must go
    // before it, and the base fixture goes last.
    void TearDown() override {
        modes.reset();
        manager.reset();
        CharaEventTest::TearDown();
    }

    // The Chara.xml row of the character.
    static CharaDataRow& row(std::int32_t charaId = kTestChara) {
        // Hands out a reference into the shared table, so an assignment through it changes the
        // table itself. The tests fill in the row before they ask for any point or angle that
        // depends on it.
        return CharaDataTable::instance()->rows[static_cast<std::size_t>(charaId)];
    }
    // The model's parts rows.
    static std::vector<CharaPartsEntry>& partsRows() {
        return CharaDataTable::instance()->parts[kTestModel];
    }
    // Fills only the first node name; the other members keep their defaults. The tests use kind 1
    // for mouth-flap rows and kind 0 for parts-change rows.
    static CharaPartsEntry partsRow(std::int32_t group, std::uint8_t kind, const char* node) {
        CharaPartsEntry entry;
        entry.modelId = kTestModel;
        entry.groupNo = group;
        entry.kind = kind;
        entry.nodes[0] = node;
        return entry;
    }
    // A character the scene answers for (query 0x76000002).
    Chara* sceneChara(std::int32_t charaId) {
        // The scene's list receives the plain pointer, so the character has to stay alive for as
        // long as the scene may be asked for it.
        Chara* chara = makeChara(charaId);
        chara->createEventExecs();
        modes->content().charas.push_back(chara);
        return chara;
    }
    // Value and flag are set together: the flag marks that the scene has a camera value to give,
    // and the value is the yaw in radians.
    void setCameraYaw(float yaw) {
        modes->content().hasCameraValue = true;
        modes->content().cameraValue = yaw;
    }

    // Gives the Chara a model with the named bones, parts and material lists, a face of
    // three layers, then runs its first update.
    void bindWith(Chara& chara, const std::vector<std::string>& bones,
                  const std::vector<std::string>& partNames = {},
                  const std::vector<std::vector<z64test::TestParam>>& params = {}) {
        vantor::chara_test::CharaModelSpec spec;
        // Bones and nodes get the same count, one for each name. The spec carries only numbers;
        // the names themselves travel in the extra resource below.
        spec.bones = spec.nodes = static_cast<std::uint16_t>(bones.size());
        spec.paletteLists = {spec.bones};
        spec.params = params;
        // The running number gives each call its own resource names, so a test can bind several
        // characters, as the face-look test does, without two packages sharing a name.
        const std::string name = "chr/face" + std::to_string(serial++);
        // The part handles are added in the order of partNames, and the track test relies on it:
        // the part index it expects is the position in that list. Each part is built from the same
        // spec as the body.
        std::vector<vantor::VNResourceHandle*> items;
        items.push_back(modelHandle(name + "/body", spec));
        items.push_back(textureSetHandle(name + "/tex"));
        items.push_back(extraHandle(name + "/extra", bones));
        for (const std::string& part : partNames)
            items.push_back(modelHandle(name + "/" + part, spec));
        items.push_back(faceHandle(name + "/face", 3));
        vantor::CharacterResourceSet set;
        // The items are moved into the package, so the vector must not be used after this line.
        set.package = package(name, std::move(items));
        chara.createModelObject(set);
        chara.update(nullptr);
    }

    // The four floats of a main-model material parameter.
    static std::vector<float> paramValues(const Chara& chara, std::uint32_t material,
                                          std::uint32_t entry) {
        // Both indices follow the order of the params argument of bindWith: material 0, entry 1 is
        // the second parameter of the first list.
        const mgfx::S_MODEL_MATERIAL_PARAM& p =
            (*chara.model->modelData->materials)[material]->parameters()[entry];
        std::vector<float> out(p.valueBytes / sizeof(float));
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes, hence the test. For a parameter of 16 bytes the result has four floats.
        if (!out.empty()) std::memcpy(out.data(), p.value, p.valueBytes);
        return out;
    }

    // Declared before modes because members are destroyed in reverse order, so modes still goes
    // first if TearDown did not run to its end.
    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<scene_modes::SceneModes> modes;
};

// ---- Reference points and directions ------------------------------------------------------------

TEST_F(CharaFaceTest, ReferencePointsFollowTheRowTheYawsAndTheParent) {
    // The fractions all differ, so a point that used the wrong one would land at another height.
    // Each is multiplied by the height of 160 and added to the position's y of 20: foot 0.1 gives
    // 16 + 20 = 36, face 0.8 gives 128 + 20 = 148, and the second extra 0.75 gives 120 + 20 = 140.
    CharaDataRow& r = row();
    r.height = 160.0f;
    r.radius = 50.0f;
    r.foot = 0.1f;
    r.body = 0.5f;
    r.face = 0.8f;
    r.head = 0.9f;
    r.extra = {0.25f, 0.75f, 1.0f, 0.0f};
    Chara* chara = makeChara();
    chara->setPosition({10.0f, 20.0f, 30.0f, 1.0f});
    // The character's yaw and the camera's yaw differ on purpose, so kinds 9 and 10 show which of
    // the two turns their offset.
    chara->setYaw(kPi);
    // The stored points have w 0 while the position has w 1. Kinds 0, 26 and 27 must return them
    // as they are, with no height or radius added.
    chara->referencePosition = {7.0f, 8.0f, 9.0f, 0.0f};
    chara->backupPos = {4.0f, 5.0f, 6.0f, 0.0f};
    setCameraYaw(kHalfPi);

    struct Case {
        std::int32_t kind;
        Vector4 point;
    };
    // Kinds 17 to 24 repeat the points of 1 to 8. Kind 9 turns (0, 0, -50) by a quarter turn into
    // (-50, 0, 0), so x is 10 - 50 = -40; kind 10 turns (0, 0, 50) by a half turn, so z is 30 - 50
    // = -20. Kinds 11, 12 and 25 add the radius along a fixed axis whatever the yaw. Kind 28 and
    // the unknown kind -1 give the plain position.
    const Case cases[] = {
        {0, {7, 8, 9, 0}},      {26, {7, 8, 9, 0}},     {1, {10, 36, 30, 1}},
        {17, {10, 36, 30, 1}},  {2, {10, 100, 30, 1}},  {18, {10, 100, 30, 1}},
        {3, {10, 148, 30, 1}},  {19, {10, 148, 30, 1}}, {4, {10, 164, 30, 1}},
        {20, {10, 164, 30, 1}}, {5, {10, 60, 30, 1}},   {21, {10, 60, 30, 1}},
        {6, {10, 140, 30, 1}},  {22, {10, 140, 30, 1}}, {7, {10, 180, 30, 1}},
        {23, {10, 180, 30, 1}}, {8, {10, 0, 30, 1}},    {24, {10, 0, 30, 1}},
        {9, {-40, 0, 30, 1}},   // -Radius turned by the camera's quarter turn
        {10, {10, 0, -20, 1}},  // +Radius turned by the character's half turn
        {11, {60, 0, 30, 1}},   {12, {10, 0, 80, 1}},   {13, {0, 0, 350, 0}},
        {14, {0, 0, 400, 0}},   {15, {10, 0, 0, 1}},    {16, {0, 0, 30, 1}},
        {25, {10, 0, 80, 1}},   {27, {4, 5, 6, 0}},     {28, {10, 20, 30, 1}},
        {-1, {10, 20, 30, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        expectVec(chara->getReferencePoint(c.kind), c.point);
    }

    // Kind 14 by character id.
    EXPECT_EQ(makeChara(15)->getReferencePoint(14).z, 400.0f);
    // Only the sign of z depends on the id here: 15 gives +400 and 16 gives -400, with no position
    // involved.
    EXPECT_EQ(makeChara(16)->getReferencePoint(14).z, -400.0f);

    // An attached character's position includes its parent's.
    Chara* rider = makeChara();
    // Expected for kind 2: x is 1 + 10, y is 2 + 20 plus half of the height 160, which makes 102,
    // and z is 3 + 30. Kind 8 puts y at 0 even for an attached character, so the parent's height
    // must not leak into it.
    rider->setPosition({1.0f, 2.0f, 3.0f, 0.0f});
    rider->attachToParent(chara, 0);
    expectVec(rider->getReferencePoint(2), {11.0f, 102.0f, 33.0f, 1.0f});
    expectVec(rider->getReferencePoint(8), {11.0f, 0.0f, 33.0f, 1.0f});
    // The qualified name calls the base class function directly, without virtual dispatch. It
    // undoes the link before the test ends.
    rider->vantor::VNCharacterBase::detachFromParent();
}

// With height 100 and foot 0.5 the foot point is (0, 50, 0). Yaw is measured from +z towards +x,
// so a target at x 5 gives a quarter turn. A target exactly above has no horizontal part, and its
// yaw is expected to be 0.
TEST_F(CharaFaceTest, DirectionsFromTheFootPoint) {
    row().height = 100.0f;
    row().foot = 0.5f;
    Chara* chara = makeChara();
    chara->setPosition({0.0f, 0.0f, 0.0f, 0.0f});
    expectVec(chara->yawTo({5.0f, 50.0f, 0.0f, 0.0f}), {0.0f, kHalfPi, 0.0f, 0.0f});
    expectVec(chara->yawTo({0.0f, 90.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 0.0f, 0.0f});
    // Level with the foot point (y 50) straight ahead, and straight above it.
    expectVec(chara->directionTo({0.0f, 50.0f, 10.0f, 0.0f}), {0.0f, 0.0f, 0.0f, 0.0f});
    // Upwards is a positive pitch here, whereas lookAnglesTo gives a negative x for a target
    // above. The two results cannot be exchanged without changing the sign.
    expectVec(chara->directionTo({0.0f, 90.0f, 0.0f, 0.0f}), {kHalfPi, 0.0f, 0.0f, 0.0f});

    chara->setYaw(kHalfPi);
    // A quarter turn carries +z onto +x, the same sense of rotation that yawTo uses.
    expectVec(chara->rotateVector({0.0f, 0.0f, 1.0f, 0.0f}), {1.0f, 0.0f, 0.0f, 0.0f}, 1e-5f);
}

// The reach checked here is 45 degrees up (negative x), 30 degrees down (positive x) and 90
// degrees to either side. The targets behind are one unit off the axis, so it is clear which side
// the yaw must be clamped to.
TEST_F(CharaFaceTest, LookAnglesAreClampedToTheHeadsReach) {
    row().height = 100.0f;
    row().face = 1.0f;  // the eye 100 up
    Chara* chara = makeChara();
    struct Case {
        const char* what;
        float heading;
        Vector4 target;
        Vector4 angles;
    };
    // The raw difference is -3 - 3 = -6 radians, nearly a full turn. Wrapped it is 2 pi - 6, about
    // 0.283, which is within reach and so is not clamped. Clamping before wrapping would turn the
    // head to the wrong side.
    const float across = -3.0f;  // just across the half turn from a heading of 3
    const Case cases[] = {
        {"straight above", 0.0f, {0, 400, 0, 0}, {-0.7853982f, 0, 0, 0}},
        {"straight below", 0.0f, {0, -300, 0, 0}, {0.5235988f, 0, 0, 0}},
        {"level ahead", 0.0f, {0, 100, 50, 0}, {0, 0, 0, 0}},
        {"behind, right", 0.0f, {1, 100, -100, 0}, {0, kHalfPi, 0, 0}},
        {"behind, left", 0.0f, {-1, 100, -100, 0}, {0, -kHalfPi, 0, 0}},
        {"across the half turn",
         3.0f,
         {100.0f * std::sin(across), 100, 100.0f * std::cos(across), 0},
         {0, 2.0f * kPi - 6.0f, 0, 0}},
        {"at the eye", 0.0f, {0, 100, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One character serves all the cases, so the heading is set again each time; otherwise the
        // heading of 3 would carry over into the last case.
        chara->setYaw(c.heading);
        expectVec(chara->lookAnglesTo(c.target), c.angles);
    }
}

// ---- Look-at ------------------------------------------------------------------------------------

TEST_F(CharaFaceTest, WithoutALookBoneThereIsNoLookAt) {
    // Character 40 is in the scene, so the refusal below comes from the missing look bone and not
    // from a missing target. No model is bound to the character under test, and the requested
    // angles must leave no trace.
    sceneChara(40);
    Chara* chara = makeChara();
    chara->setLookAngles({0.1f, 0.2f, 0.0f, 0.0f});
    chara->setLookTgtCurve({0.1f, 0.2f, 0.0f, 0.0f}, 1.0f, 0);
    EXPECT_FALSE(chara->setLookFollowTarget(1, 40, 0, {}, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(chara->isLookActive());
    EXPECT_FALSE(chara->isLookFollowing());
    EXPECT_FALSE(chara->isLookCurveRunning());
    EXPECT_EQ(chara->lookAngles.y, 0.0f);
}

TEST_F(CharaFaceTest, TheLookCurveRunsToItsTargetAndResetReturnsToRest) {
    Chara* chara = makeChara();
    bindModel(*chara);
    // Without a look bone the setters do nothing, so the rest of the test would be pointless;
    // hence a fatal assertion.
    ASSERT_EQ(chara->lookBone, 1);
    chara->setLookAngles({0.1f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(chara->isLookActive());
    EXPECT_EQ(chara->lookAngles.x, 0.1f);

    // Easing 0 (linear) over two seconds from the current angles.
    chara->setLookTgtCurve({0.3f, 0.4f, 0.0f, 0.0f}, 2.0f, 0);
    // Half of the two seconds have passed: x goes from 0.1 towards 0.3 and stands at 0.2, y from 0
    // towards 0.4 and stands at 0.2.
    chara->updateLookAt(1.0f);
    expectVec(chara->lookAngles, {0.2f, 0.2f, 0.0f, 0.0f}, 1e-5f);
    expectVec(chara->lookAppliedAngles, chara->lookAngles, 0.0f);

    sceneChara(40);
    // A follow is started on top of the unfinished curve, so that the reset has something to
    // cancel. The angles stay at 0.2 because no update runs in between.
    ASSERT_TRUE(chara->setLookFollowTarget(1, 40, 0, {}, 1.0f, 1.0f, 1.0f));
    chara->resetLookAt();
    EXPECT_FALSE(chara->isLookFollowing());
    EXPECT_EQ(chara->lookTargetId, -1);
    EXPECT_TRUE(chara->isLookCurveRunning());
    // The way back to zero takes one second and is linear: 0.2 becomes 0.1 after the first half
    // second and 0 after the second.
    chara->updateLookAt(0.5f);
    expectVec(chara->lookAngles, {0.1f, 0.1f, 0.0f, 0.0f}, 1e-5f);
    chara->updateLookAt(0.5f);
    expectVec(chara->lookAngles, {0.0f, 0.0f, 0.0f, 0.0f}, 1e-5f);

    // Leaving the scene ends the look-at.
    chara->setLookAngles({0.1f, 0.0f, 0.0f, 0.0f});
    chara->reset();
    EXPECT_FALSE(chara->isLookActive());
    EXPECT_EQ(chara->lookAngles.x, 0.0f);
}

TEST_F(CharaFaceTest, AFollowedTargetIsApproachedByGainDampingAndSnap) {
    row().height = 100.0f;
    row().face = 1.0f;
    Chara* chara = sceneChara(kTestChara);
    bindModel(*chara);
    Chara* other = sceneChara(40);
    // The other's reference point 1 (no row: its position) lies at yaw 1 on the eye's level.
    other->setPosition({200.0f * std::sin(1.0f), 100.0f, 200.0f * std::cos(1.0f), 0.0f});
    // The eye is at (0, 100, 0) and the target at the same height, 200 away at yaw 1, so the
    // distance to cover is exactly 1 radian. The expected values below can be read as fractions of
    // the whole way.
    const Vector4 wanted{0.0f, 1.0f, 0.0f, 0.0f};

    // Refused when the target is this very character (kinds 1 and 5); kind 2 is a camera.
    EXPECT_FALSE(chara->setLookFollowTarget(1, kTestChara, 1, {}, 0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(chara->setLookFollowTarget(5, kTestChara, 1, {}, 0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(chara->isLookFollowing());
    // The id is the character's own, but kind 2 does not look it up among the characters, so the
    // call is accepted. The next call replaces this follow.
    EXPECT_TRUE(chara->setLookFollowTarget(2, kTestChara, 1, {}, 0.0f, 1.0f, 0.0f));

    // Within the snap (0.01 x snap radians): reached at once.
    ASSERT_TRUE(chara->setLookFollowTarget(1, 40, 1, {}, 0.0f, 1.0f, 101.0f));
    EXPECT_TRUE(chara->isLookFollowing());
    chara->updateLookAt(0.1f);
    expectVec(chara->lookAppliedAngles, wanted);
    expectVec(chara->lookAngles, wanted);

    // Damping 1 and gain 0 keep the velocity.
    chara->lookAppliedAngles = chara->lookAngles = {0.0f, 0.0f, 0.0f, 0.0f};
    // Starting a follow clears the velocity, so the test has to write its own value after this
    // call and not before it.
    ASSERT_TRUE(chara->setLookFollowTarget(1, 40, 1, {}, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(chara->lookVelocity.y, 0.0f);  // zeroed
    chara->lookVelocity = {0.0f, 0.1f, 0.0f, 0.0f};
    // The velocity is added whole on each update and is not scaled by the 0.1 passed in: two
    // updates with 0.1 give 0.2, not 0.02.
    chara->updateLookAt(0.1f);
    chara->updateLookAt(0.1f);
    expectVec(chara->lookVelocity, {0.0f, 0.1f, 0.0f, 0.0f}, 0.0f);
    expectVec(chara->lookAppliedAngles, {0.0f, 0.2f, 0.0f, 0.0f}, 1e-6f);

    // Gain 50, damping 0.5: a quarter of the way in one step.
    chara->lookAppliedAngles = {0.0f, 0.0f, 0.0f, 0.0f};
    // This call also drops the velocity of 0.1 left by the previous step; otherwise it would add
    // to the expected 0.25.
    ASSERT_TRUE(chara->setLookFollowTarget(1, 40, 1, {}, 50.0f, 0.5f, 0.0f));
    chara->updateLookAt(0.1f);
    expectVec(chara->lookAppliedAngles, {0.0f, 0.25f, 0.0f, 0.0f});
    // A step longer than the distance left lands on the target.
    ASSERT_TRUE(chara->setLookFollowTarget(1, 40, 1, {}, 300.0f, 1.0f, 0.0f));
    chara->updateLookAt(0.1f);
    expectVec(chara->lookAppliedAngles, wanted);
    // On the target with a negative snap: stays there (no division by the zero distance).
    ASSERT_TRUE(chara->setLookFollowTarget(1, 40, 1, {}, 50.0f, 0.5f, -100.0f));
    chara->updateLookAt(0.1f);
    expectVec(chara->lookAppliedAngles, wanted);
    EXPECT_EQ(chara->lookVelocity.y, 0.0f);

    // The offset moves the target 400 below the eye's level: the pitch is clamped.
    chara->lookAppliedAngles = {0.0f, 0.0f, 0.0f, 0.0f};
    // The target is now 200 away and 400 down, a pitch of about 1.107 radians, which is cut to the
    // downward limit of 30 degrees. A snap of 1000 allows 10 radians, so a single update is
    // enough.
    ASSERT_TRUE(
        chara->setLookFollowTarget(1, 40, 1, {0.0f, -400.0f, 0.0f, 0.0f}, 0.0f, 1.0f, 1000.0f));
    chara->updateLookAt(0.1f);
    EXPECT_NEAR(chara->lookAngles.x, 0.5235988f, 1e-6f);
}

// ---- Bindings and face-look UV ------------------------------------------------------------------

TEST_F(CharaFaceTest, ModelCreationBindsBonesAndPartTracks) {
    // The position in this list is the bone index expected below: the lips bone is 5, the wing 6,
    // the tail 7 and the fin 8.
    const std::vector<std::string> bones = {"Root",           "J_0_Trans",      "B_0_Head",
                                            "C_3_L_FaceLook", "C_3_R_FaceLook", "H_2_RFN_Lips",
                                            "H_4_RFN_Wing",   "H_2_RFN_Tail",   "H_4_RFN_Fin"};
    // The row of group 2 stands between two of group 0 to show that the tracks are sorted by group
    // while keeping the order within one. P_None has neither bone nor part and still gets a track,
    // with -1 for both; P_Wing has a bone but no part.
    partsRows() = {partsRow(0, 1, "P_Lips"), partsRow(2, 0, "P_None"), partsRow(0, 0, "P_Wing")};
    Chara* chara = makeChara();
    bindWith(*chara, bones,
             {"body_P_Lips.a", "arm_P_Tail.b", "fin_P_Fin", "leg_P_Gone.c", "plain.x_P_Tail",
              "tail2_P_Tail.d"});
    EXPECT_EQ(chara->rootBone, 1);
    EXPECT_EQ(chara->lookBone, 2);
    EXPECT_EQ(chara->faceLookBones[0], 3);
    EXPECT_EQ(chara->faceLookBones[1], 4);
    EXPECT_NE(chara->renderFlags & 2u, 0u);  // resources loaded

    struct Track {
        std::string name;
        std::int32_t bone;
        std::int32_t part;
    };
    const auto tracks = [&](std::int32_t g) {
        std::vector<Track> out;
        for (const vantor::VNPartSwitch* t : chara->partTracks[g])
            out.push_back({t->name, t->bone, t->part});
        return out;
    };
    // The size check is fatal because the loop below indexes both lists. Inside a lambda it leaves
    // only the lambda, so the later groups are still checked.
    const auto expectTracks = [&](std::int32_t g, const std::vector<Track>& want) {
        SCOPED_TRACE(g);
        const std::vector<Track> got = tracks(g);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, want[i].name);
            EXPECT_EQ(got[i].bone, want[i].bone);
            EXPECT_EQ(got[i].part, want[i].part);
        }
    };
    // Rows by group, in list order: the "H_2_RFN_" bone, else its digit-4 form, else none.
    expectTracks(0, {{"P_Lips", 5, 0}, {"P_Wing", 6, -1}});
    expectTracks(2, {{"P_None", -1, -1}});
    // The parts' "_P_" names go to the first empty list; Lips is bound already, Gone has no
    // bone, "plain" is cut at its '.', the second Tail finds its bone used.
    expectTracks(1, {{"P_Tail", 7, 1}, {"P_Fin", 8, 2}});
    // Groups 0 and 2 hold the rows and group 1 took the leftover parts, so nothing may have
    // spilled into the rest.
    for (std::int32_t g = 3; g < kCharaPartGroupCount; ++g) EXPECT_TRUE(tracks(g).empty());
}

TEST_F(CharaFaceTest, MissingBonesStayUnbound) {
    Chara* chara = makeChara();
    bindModel(*chara);  // "J_0_Trans" is bone 0: never taken
    EXPECT_EQ(chara->rootBone, -1);
    EXPECT_EQ(chara->lookBone, 1);
    Chara* bare = makeChara();
    // None of the names matches a bone that is searched for. Each index must then be -1, and the
    // matrix lookup must answer null instead of using that index.
    bindWith(*bare, {"Root", "Spine"});
    EXPECT_EQ(bare->lookBone, -1);
    EXPECT_EQ(bare->faceLookBones[0], -1);
    EXPECT_EQ(bare->faceLookBones[1], -1);
    EXPECT_EQ(bare->getLookBoneMatrix(), nullptr);
}

TEST_F(CharaFaceTest, FaceLookUVNeedsBothEyesAndMotions) {
    setMotionColumn(kFaceMotion, "idle");
    motionPackage(kFaceMotion, 2.0f);
    // One material with two parameters, left before right. The loop below uses the eye number as
    // the parameter index, so this order has to match faceLookBones.
    const std::vector<std::vector<z64test::TestParam>> params = {
        {uvParam("g_UVOffsetScaleL"), uvParam("g_UVOffsetScaleR")}};
    const std::vector<float> untouched = {9.0f, 9.0f, 9.0f, 9.0f};

    Chara* both = makeChara();
    bindWith(*both, {"Root", "C_3_L_FaceLook", "C_3_R_FaceLook"}, {}, params);
    both->updateFaceLookUV();  // no motions yet
    EXPECT_EQ(paramValues(*both, 0, 0), untouched);
    ASSERT_TRUE(both->playMotion(kFaceMotion, -1, 0.0f));
    // The update after playMotion lets the motion pose the bones, so the UV call has matrices to
    // read.
    both->update(nullptr);
    both->updateFaceLookUV();
    for (std::uint32_t eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye);
        const Matrix4* m = both->getBoneMatrix(both->faceLookBones[eye]);
        ASSERT_NE(m, nullptr);
        // With a y of 0 the check of the second value would pass for any factor, so the test
        // insists on a bone that is off the axis.
        ASSERT_NE(m->m[13], 0.0f);
        // Elements 12 and 13 are the bone's x and y translation and become the offset, with y
        // negated. The lengths of the first two matrix rows become the scale: a row (0, 2, 0)
        // would give 2 whichever way the bone is turned.
        const float row0 = std::sqrt(m->m[0] * m->m[0] + m->m[1] * m->m[1] + m->m[2] * m->m[2]);
        const float row1 = std::sqrt(m->m[4] * m->m[4] + m->m[5] * m->m[5] + m->m[6] * m->m[6]);
        const std::vector<float> got = paramValues(*both, 0, eye);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_FLOAT_EQ(got[0], m->m[12] * 0.15f);
        EXPECT_FLOAT_EQ(got[1], m->m[13] * -0.15f);
        EXPECT_FLOAT_EQ(got[2], row0);
        EXPECT_FLOAT_EQ(got[3], row1);
    }

    // The left eye alone writes nothing.
    Chara* left = makeChara();
    // The motion runs and both parameters exist, so the missing right bone is the only reason for
    // the 9s to remain. Writing the left eye alone would already fail the test.
    bindWith(*left, {"Root", "C_3_L_FaceLook", "Spine"}, {}, params);
    ASSERT_TRUE(left->playMotion(kFaceMotion, -1, 0.0f));
    left->update(nullptr);
    left->updateFaceLookUV();
    EXPECT_EQ(paramValues(*left, 0, 0), untouched);
    EXPECT_EQ(paramValues(*left, 0, 1), untouched);
}

// ---- Mouth flaps and expressions ----------------------------------------------------------------

TEST_F(CharaFaceTest, PakaPakaShowsTheFirstFlapOnlyWhenTheWholeGroupIsHidden) {
    // Group 5 has two flaps, group 6 starts with a kind 0 row, and group 7 shares its parts with
    // groups 6 and 5. Visibility belongs to the part and not to the group, so each step has to
    // account for what the earlier ones left shown.
    partsRows() = {partsRow(5, 1, "P_Lip1"), partsRow(6, 0, "P_Hat"), partsRow(5, 1, "P_Lip2"),
                   partsRow(6, 1, "P_Ear"),  partsRow(7, 1, "P_Ear"), partsRow(7, 1, "P_Lip2"),
                   partsRow(8, 1, "P_Gone")};
    Chara* chara = makeChara();
    bindModel(*chara, {"m_P_Lip1", "m_P_Lip2", "m_P_Hat", "m_P_Ear"});
    // The parts are looked up by their "P_" names although the model lists them with an "m_" in
    // front.
    const auto shown = [&](const char* part) {
        return chara->isPartVisible(chara->findPartIndex(part));
    };
    const auto hideAll = [&] {
        for (const char* part : {"P_Lip1", "P_Lip2", "P_Hat", "P_Ear"})
            chara->setPartVisible(false, part);
    };
    hideAll();
    // Every flap of the group is hidden, so the first row's part is shown and the second stays as
    // it was.
    chara->ensurePakaPakaVisible(5);
    EXPECT_TRUE(shown("P_Lip1"));
    EXPECT_FALSE(shown("P_Lip2"));
    chara->ensurePakaPakaVisible(6);  // a parts-change row first: nothing
    EXPECT_FALSE(shown("P_Hat"));
    EXPECT_FALSE(shown("P_Ear"));
    chara->ensurePakaPakaVisible(9);  // no rows
    chara->setPartVisible(true, "P_Lip2");
    chara->ensurePakaPakaVisible(7);  // a later flap is visible: nothing
    EXPECT_FALSE(shown("P_Ear"));
    // Same call as before, now with P_Lip2 hidden as well, so P_Ear is shown this time. The only
    // difference between the two calls is that later flap.
    hideAll();
    chara->ensurePakaPakaVisible(7);
    EXPECT_TRUE(shown("P_Ear"));
    EXPECT_FALSE(shown("P_Lip2"));
}

TEST_F(CharaFaceTest, ExpressionsWithoutAFacialNameSetTheLayerByItsTag) {
    setMotionColumn(kFaceMotion, "idle");
    motionPackage(kFaceMotion, 2.0f);
    Chara* chara = makeChara();
    bindWith(*chara, {"Root", "B_0_Head"});
    ASSERT_TRUE(chara->playMotion(kFaceMotion, -1, 0.0f));
    // A reference to the controller's own layers, so scramble writes to the live state and the
    // checks read it. The three come from the face resource that bindWith adds, in the order brow,
    // eye, mouth.
    std::vector<vantor::MotionLayer>& layers = chara->motionController.layers();
    ASSERT_EQ(layers.size(), 3u);
    // Puts every layer in a state that a restart must visibly change: not following the body, no
    // motion, frame 5 and speed 2.
    const auto scramble = [&] {
        for (vantor::MotionLayer& layer : layers) layer = {false, nullptr, 5.0f, 2.0f};
    };
    // The test model has names for expressions 0..3 and none from 4 on. Without an expression
    // package a named expression changes nothing; the bare tag sets the layer from its start.
    struct Case {
        const char* what;
        void (Chara::*set)(std::int32_t);
        std::int32_t expression;
        int layer;  // -1: none changes
    };
    const Case cases[] = {
        {"brow named", &Chara::setBrowExpression, 1, -1},
        {"brow bare", &Chara::setBrowExpression, 4, 0},
        {"eye named", &Chara::setEyeExpression, 0, -1},
        {"eye bare", &Chara::setEyeExpression, 6, 1},
        {"mouth named", &Chara::setMouthExpression, 7, -1},
        {"mouth bare", &Chara::setMouthExpression, 9, 2},
        {"mouth outside", &Chara::setMouthExpression, 14, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scramble();
        (chara->*c.set)(c.expression);
        for (int i = 0; i < 3; ++i) {
            // With a layer of -1 this is false for all three, so the same loop also checks that a
            // named expression left everything alone.
            const bool reset = i == c.layer;
            EXPECT_EQ(layers[static_cast<std::size_t>(i)].followsBody, reset) << i;
            EXPECT_EQ(layers[static_cast<std::size_t>(i)].frame, reset ? 0.0f : 5.0f) << i;
        }
    }
    scramble();
    // The tag picks the eye layer by name, and only that layer's speed may change; the brow keeps
    // the scrambled 2.
    chara->setFaceLayerSpeed("_Eye_", 0.5f);
    EXPECT_EQ(layers[1].speed, 0.5f);
    EXPECT_EQ(layers[0].speed, 2.0f);
}

// Going from 350 to 10 degrees is +20 and not -340, and the way back is -20. The sign gives the
// direction of the turn from the first angle to the second.
TEST(CharaFaceAngleTest, ShortestAngleDeltaGoesTheShortWay) {
    constexpr float kDegree = 0.017453292f;
    EXPECT_NEAR(shortestAngleDelta(350.0f * kDegree, 10.0f * kDegree), 20.0f * kDegree, 1e-5f);
    EXPECT_NEAR(shortestAngleDelta(10.0f * kDegree, 350.0f * kDegree), -20.0f * kDegree, 1e-5f);
}

// ---- Attached effects ---------------------------------------------------------------------------

class CharaFaceEffectTest : public chara_effect_support::CharaEffectFixture {
protected:
    // Three playing effects bound to the character, the second following its alpha.
    std::vector<std::int32_t> attachThree() {
        // The handles are returned in attach order, so h[i] belongs to record i of the character
        // for as long as that record keeps its handle.
        std::vector<std::int32_t> handles;
        for (int i = 0; i < 3; ++i) handles.push_back(attachEffect(i == 1));
        return handles;
    }
    // Reads one handle for each record. A record whose effect was stopped or killed stays in the
    // list with -1, so the indices of the others do not shift.
    std::vector<std::int32_t> handles() const {
        std::vector<std::int32_t> out;
        for (std::size_t i = 0; i < chara->attachedEffects.size(); ++i)
            out.push_back(chara->getAttachedEffectHandle(i));
        return out;
    }
    int endedEmissions(std::int32_t handle) {
        // Returns 99 when the effect has no container, a count that no check expects, so a
        // vanished effect cannot pass for one with 0 stops.
        const mgfx::CEffectContainer* c = firstContainer(manager->getEffect(handle));
        return c != nullptr ? recorded(*c).stops : 99;
    }
};

TEST_F(CharaFaceEffectTest, StopKillAndFadeOutBySingleRangeAndAll) {
    const std::vector<std::int32_t> h = attachThree();
    using V = std::vector<std::int32_t>;

    // Outside the list: nothing.
    chara->killAttachedEffect(3);
    chara->killAttachedEffect(-1);
    chara->stopAttachedEffectRange(2, 1);
    EXPECT_EQ(handles(), h);

    // Fade-out stops the emission and keeps the handle.
    chara->fadeOutAttachedEffect(2);
    EXPECT_EQ(endedEmissions(h[2]), 1);
    EXPECT_EQ(endedEmissions(h[0]), 0);
    EXPECT_EQ(handles(), h);

    // Stop: emission limit 0, the effect stopped, the handle forgotten.
    chara->stopAttachedEffect(1);
    EXPECT_EQ(handles(), (V{h[0], -1, h[2]}));
    // A stopped effect can still be found in the manager although the character has let go of its
    // handle. A killed one, checked further down, is gone from the manager too.
    ASSERT_NE(manager->getEffect(h[1]), nullptr);
    EXPECT_EQ(manager->getEmitLife(h[1]), 0.0f);
    EXPECT_EQ(manager->getEffect(h[1])->getInstance(), nullptr);

    // A range past the end stops at the last record; records without a handle are skipped.
    chara->killAttachedEffectRange(1, 10);
    EXPECT_EQ(handles(), (V{h[0], -1, -1}));
    EXPECT_EQ(manager->getEffect(h[2]), nullptr);
    EXPECT_NE(manager->getEffect(h[0]), nullptr);

    // Without a manager nothing happens.
    bridge.manager = nullptr;
    chara->killAllAttachedEffects();
    chara->stopAttachedEffects(nullptr);
    EXPECT_EQ(handles(), (V{h[0], -1, -1}));
    // Without a manager both the command and the question whether it is done must still answer
    // true, and the remaining handle must survive.
    EXPECT_TRUE(chara->execEffectCommand({0x73000026, 1, 0}, 2));
    EXPECT_TRUE(chara->isEffectCommandDone({0x73000027, 1, 0}, 2));
    // The manager has to be back before the next calls, which would otherwise do nothing to h[0].
    bridge.manager = manager.get();

    chara->fadeOutAllAttachedEffects();
    EXPECT_EQ(endedEmissions(h[0]), 1);
    chara->killAllAttachedEffects();
    EXPECT_EQ(handles(), (V{-1, -1, -1}));
    EXPECT_EQ(manager->getEffect(h[0]), nullptr);
}

TEST_F(CharaFaceEffectTest, StopAttachedEffectsKillsEveryOneInTheGivenManager) {
    const std::vector<std::int32_t> h = attachThree();
    chara->stopAllAttachedEffects();
    EXPECT_EQ(handles(), (std::vector<std::int32_t>{-1, -1, -1}));
    // Stopping ends the emission but leaves the effects to the manager, so the check reads their
    // emission limit.
    for (std::int32_t handle : h) EXPECT_EQ(manager->getEmitLife(handle), 0.0f);

    // The reset empties the list of records. Without it the three new effects would follow three
    // old records, and the comparison with exactly three entries of -1 would fail.
    chara->reset();
    const std::vector<std::int32_t> again = attachThree();
    chara->stopAttachedEffects(manager.get());
    EXPECT_EQ(handles(), (std::vector<std::int32_t>{-1, -1, -1}));
    // This variant removes the effects from the manager passed in, unlike the stop above, which
    // only ends their emission.
    for (std::int32_t handle : again) EXPECT_EQ(manager->getEffect(handle), nullptr);
}

TEST_F(CharaFaceEffectTest, ColourAlphaReachesFollowingEffectsOnlyWhileTheModelIsShown) {
    const std::vector<std::int32_t> h = attachThree();
    constexpr std::uint32_t kAlphaBit = 1u << 11;
    // The mask tells whether parameter 11 was sent at all. -1 stands for not sent, which a sent
    // alpha of 0 could not be told apart from otherwise.
    const auto alphaOf = [&](std::int32_t handle) {
        const mgfx::CEffectContainer* c = firstContainer(manager->getEffect(handle));
        return (sentParameterMask(*c) & kAlphaBit) != 0 ? sentParameter(*c, 11) : -1.0f;
    };
    // The colour has an alpha of 0, yet nothing may be sent while the character is hidden. Once it
    // is visible the next setColor reaches the second effect, the only one attached as following;
    // the first must stay at -1.
    chara->visible = false;
    chara->setColor({1.0f, 1.0f, 1.0f, 0.0f});
    EXPECT_EQ(alphaOf(h[1]), -1.0f);
    EXPECT_FALSE(chara->castsShadow);
    chara->visible = true;
    chara->setColor({1.0f, 1.0f, 1.0f, 0.5f});
    EXPECT_EQ(alphaOf(h[1]), 0.5f);
    EXPECT_EQ(alphaOf(h[0]), -1.0f);
    EXPECT_TRUE(chara->castsShadow);
}

}  // namespace chara_face_test
