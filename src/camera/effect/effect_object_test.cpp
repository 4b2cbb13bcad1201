// The game's effect object: angle helpers, facing the travel, the local matrix from placement and
// extra rotation, the running guard, and the world position with and without a followed node.
#include "camera/effect/effect_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "camera/effect/camera_effect_test_support.h"
#include "gfx/model/model_attachment.h"
#include "scene/node/engine_node.h"

namespace {

using camera_effect_test::CameraEffectTest;
using camera_effect_test::kPlainEffect;
using camera_effect_test::ScriptedCurve;

// Checks the angle helpers on plain numbers, then drives effect objects through play, a placement
// or curve setup and update, and reads back the placement and the matrix that reached the first
// container. Scripted curves let a test fix the look mode, motion, heading and value separately,
// and count the updates they receive. A stand-alone model node supplies the followed matrix for
// the world position. The fixture provides the engine surroundings, so tests that play an effect
// build on it.
constexpr float kObjPi = 3.14159265358979f;
constexpr float kObjHalfPi = 1.57079632679490f;

TEST(EffectObjectAngleTest, WrapAngleLandsInMinusPiToPi) {
    struct Case {
        float in;
        float out;
    };
    // The rows cover both ends of the half-open range and angles needing one or two turns: 13
    // drops to 6.717 and then to 0.434. All stay below the limit for the remainder step, so they
    // exercise the loops alone.
    const Case cases[] = {
        {0.0f, 0.0f},
        {kObjPi, -kObjPi},  // a half turn is -pi
        {-kObjPi, -kObjPi},
        {1.5f * kObjPi, -kObjHalfPi},
        {-1.5f * kObjPi, kObjHalfPi},
        {7.0f, 7.0f - 2.0f * kObjPi},
        {-7.0f, -7.0f + 2.0f * kObjPi},
        {13.0f, 13.0f - 4.0f * kObjPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(wrapAngle(c.in), c.out, 2e-6f);
    }
    // Angles far beyond the float precision of a turn still end in range.
    for (float huge : {1.0e9f, -3.0e12f, 4.0e30f}) {
        SCOPED_TRACE(huge);
        // At 1e9 neighbouring floats are 64 apart, so subtracting 6.28 would leave the angle
        // unchanged and the loop would not end. These inputs finish only because the remainder is
        // taken first.
        const float w = wrapAngle(huge);
        EXPECT_GE(w, -kObjPi);
        EXPECT_LT(w, kObjPi);
    }
    // NaN differs from itself, so it needs isnan. Infinity can be compared directly, and the check
    // matters because fmod would turn it into NaN.
    EXPECT_TRUE(std::isnan(wrapAngle(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(wrapAngle(std::numeric_limits<float>::infinity()),
              std::numeric_limits<float>::infinity());
}

TEST(EffectObjectAngleTest, ShortestAngleDeltaTakesTheShortWayAndFlipsHalfTurns) {
    struct Case {
        float from;
        float to;
        float delta;
    };
    // The half-turn rows rest on an exact tie: the float for 2 pi is twice the float for pi, so
    // both ways are equally long and the helper picks the opposite sign. From 0 to 4, the way back
    // is shorter, 4 - 6.283 = -2.283.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f},
        {1.0f, 0.0f, -1.0f},
        {0.5f, 0.5f, 0.0f},
        {0.0f, kObjPi, -kObjPi},  // +pi becomes -pi
        {0.0f, -kObjPi, kObjPi},  // -pi becomes +pi
        {3.0f, -3.0f, 2.0f * kObjPi - 6.0f},
        {-3.0f, 3.0f, 6.0f - 2.0f * kObjPi},
        {0.0f, 4.0f, 4.0f - 2.0f * kObjPi},
        {0.0f, -4.0f, 2.0f * kObjPi - 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(shortestAngleDelta(c.from, c.to), c.delta, 2e-6f);
    }
}

// A model node whose matrix the test sets; no node matrices until it has them.
class EffectObjTestAttachment : public mgfx::IModelAttachment {
public:
    void getNodeMatrix(std::uint32_t, float* out) override {
        for (int i = 0; i < 16; ++i) out[i] = matrix[i];
    }
    void getNodeInverseMatrix(std::uint32_t, float*) override {}
    void multiplyNodeMatrix(std::uint32_t, float*, const float*) override {}
    void getNodeBindMatrix(std::uint32_t, float*) override {}
    const float* getNodeMatrixPointer(std::uint32_t node) override {
        // Recorded before the matrix check, so a lookup that answers null still leaves its node
        // index here.
        lastNode = node;
        return hasMatrices ? matrix : nullptr;
    }
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool hasMatrices = true;
    // Starts at a value no test uses as an index, so a lookup that did not happen cannot pass for
    // one.
    std::uint32_t lastNode = 0xFFFFFFFFu;
};

class EffectObjectTest : public CameraEffectTest {
protected:
    // Playing the effect gives the object its containers. Without them update returns at once. A
    // null node leaves the object following nothing.
    std::unique_ptr<EffectObject> playing(vantor::VNEffectNode* node = nullptr) {
        auto object = std::make_unique<EffectObject>();
        object->play(kPlainEffect, node, -1.0f, 0.0f, nullptr, 0);
        return object;
    }
    // Reads the matrix where the engine keeps it, so a test covers the hand-over as well as the
    // arithmetic. The object must have been played, since the container pointer is used unchecked.
    static const Matrix4& placed(const EffectObject& object) {
        return firstContainer(&object)->localMatrix;
    }
};

TEST_F(EffectObjectTest, FacingTheTravelTurnsTheShortWayOnlyWhenTheCurveAsks) {
    struct Case {
        const char* name;
        std::int32_t look;
        bool moving;
        bool valid;
        float expectedY;
    };
    // The first row turns from 3 toward -3 by 0.283 and ends at 3.283, beyond pi, since the result
    // is not wrapped again. Each other row breaks one condition for facing and must leave the 3
    // untouched.
    const Case cases[] = {
        {"across the half turn", MOVE_LOOK_Y, true, true, 3.2831853f},
        {"look none", MOVE_LOOK_NONE, true, true, 3.0f},
        {"curve stopped", MOVE_LOOK_ALL, false, true, 3.0f},
        {"heading invalid", MOVE_LOOK_Y, true, false, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EffectObject> object = playing();
        object->rotation = {0.0f, 3.0f, 0.0f, 0.0f};
        auto* curve = new ScriptedCurve();
        curve->setLookMode(c.look);
        curve->setMoving(c.moving);
        curve->setHeading({0.0f, -3.0f, 0.0f, 0.0f}, c.valid);
        // The object owns the curve from here on, so the test does not delete it. The local
        // pointer is good only while the object keeps the curve.
        object->positionMove.setMoveData(curve);
        object->update(0.1f);
        EXPECT_NEAR(object->rotation.y, c.expectedY, 2e-6f);
        EXPECT_EQ(object->rotation.x, 0.0f);
        EXPECT_EQ(object->rotation.z, 0.0f);
    }
}

TEST_F(EffectObjectTest, WithoutFacingTheRotationCurveIsUsedAsItIs) {
    std::unique_ptr<EffectObject> object = playing();
    // The path is moving and has a valid heading, so the look mode alone keeps the rotation
    // curve's values in force.
    auto* path = new ScriptedCurve();
    path->setLookMode(MOVE_LOOK_NONE);
    path->setMoving(true);
    path->setHeading({0.0f, -3.0f, 0.0f, 0.0f}, true);
    path->setCurrent({4.0f, 5.0f, 6.0f, 7.0f});
    auto* turn = new ScriptedCurve();
    turn->setCurrent({0.25f, 1.0f, -0.5f, 9.0f});
    auto* size = new ScriptedCurve();
    size->setCurrent({2.0f, 2.0f, 2.0f, 0.0f});
    object->positionMove.setMoveData(path);
    object->rotationMove.setMoveData(turn);
    object->scaleMove.setMoveData(size);

    object->update(0.25f);
    // One object update must advance each curve exactly once, with the frame's own time step.
    for (ScriptedCurve* curve : {path, turn, size}) {
        EXPECT_EQ(curve->updates, 1);
        EXPECT_EQ(curve->lastDt, 0.25f);
    }
    EXPECT_EQ(object->position.x, 4.0f);
    EXPECT_EQ(object->position.w, 7.0f);
    EXPECT_EQ(object->rotation.x, 0.25f);
    EXPECT_EQ(object->rotation.y, 1.0f);
    EXPECT_EQ(object->rotation.z, -0.5f);
    // The w survives because the curve value is copied whole. Facing would have set it to 0.
    EXPECT_EQ(object->rotation.w, 9.0f);
    EXPECT_EQ(object->scale.y, 2.0f);
    EXPECT_FLOAT_EQ(object->getElapsed(), 0.25f);
    // Row 3 holds the translation, the same floats as m[12] to m[14].
    const Matrix4& m = placed(*object);
    EXPECT_FLOAT_EQ(m(3, 0), 4.0f);
    EXPECT_FLOAT_EQ(m(3, 1), 5.0f);
    EXPECT_FLOAT_EQ(m(3, 2), 6.0f);
}

TEST_F(EffectObjectTest, ARealCurveAlongMinusXTurnsTheEffectToMinusAQuarterTurn) {
    std::unique_ptr<EffectObject> object = playing();
    MdNormal* path = MdNormal::create({0.0f, 0.0f, 0.0f, 0.0f}, {-100.0f, 0.0f, 0.0f, 0.0f}, 50.0f,
                                      {0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_NE(path, nullptr);
    path->setLookMode(MOVE_LOOK_Y);
    object->positionMove.setMoveData(path);
    object->update(0.1f);
    object->update(0.1f);
    // Two steps of 0.1 at 50 units a second cover 10 of the 100 units, so the curve is still
    // moving and facing applies. Travel along minus x is a heading of -pi/2 about y.
    EXPECT_NEAR(object->position.x, -10.0f, 1e-4f);
    EXPECT_NEAR(object->rotation.y, -kObjHalfPi, 1e-5f);
}

TEST_F(EffectObjectTest, TheExtraRotationTurnsTheEffectButDoesNotMoveIt) {
    std::unique_ptr<EffectObject> object = playing();
    object->extraRotation = {0.0f, kObjHalfPi, 0.0f, 0.0f};
    object->position = {10.0f, 0.0f, 0.0f, 0.0f};
    object->scale = {2.0f, 1.0f, 1.0f, 0.0f};
    // A zero time step still rebuilds the matrix from the placement.
    object->update(0.0f);
    const Matrix4& m = placed(*object);
    // Scale first, then the extra quarter turn about y: x becomes -z, z becomes x.
    const float expected[16] = {0, 0, -2, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 1};
    // Were the position rotated too, the 10 would land in z as -10. Were the scale applied after
    // the turn, the 2 would sit in the third row instead of the first.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(m.m[i], expected[i], 1e-6f);
    }
    EXPECT_EQ(object->getElapsed(), 0.0f);  // dt 0 counts no time
}

TEST_F(EffectObjectTest, AnObjectWhoseFirstContainerIsNotRunningStandsStill) {
    std::unique_ptr<EffectObject> object = playing();
    auto* curve = new ScriptedCurve();
    curve->setCurrent({3.0f, 0.0f, 0.0f, 0.0f});
    object->positionMove.setMoveData(curve);
    mgfx::CEffectContainer* container = firstContainer(object.get());
    ASSERT_NE(container, nullptr);
    // Stops the container without stopping the effect, which is the state the guard at the top of
    // update looks for.
    container->setActive(false);

    object->update(0.5f);
    EXPECT_EQ(curve->updates, 0);
    EXPECT_EQ(object->position.x, 0.0f);
    EXPECT_EQ(object->getElapsed(), 0.0f);
    EXPECT_EQ(recorded(*container).advances, 0);
    EXPECT_EQ(placed(*object).m[12], 0.0f);

    container->setActive(true);
    // Elapsed time ends at 0.5 and not 1.0: the frame spent standing still is dropped, not caught
    // up later.
    object->update(0.5f);
    EXPECT_EQ(curve->updates, 1);
    EXPECT_EQ(object->position.x, 3.0f);
    EXPECT_EQ(object->getElapsed(), 0.5f);
    EXPECT_EQ(recorded(*container).advances, 1);
    EXPECT_EQ(placed(*object).m[12], 3.0f);

    EffectObject empty;  // never played: no containers, nothing happens
    empty.update(0.5f);
    EXPECT_EQ(empty.getElapsed(), 0.0f);
}

TEST_F(EffectObjectTest, WorldPositionFollowsTheNodeWhileItsModelHasMatrices) {
    // With no node to follow, the base is the world matrix, still identity here, so the position
    // comes back as it is.
    std::unique_ptr<EffectObject> loose = playing();
    loose->position = {1.0f, 2.0f, 3.0f, 0.5f};
    Vector4 p = loose->getWorldPosition();
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_EQ(p.w, 0.5f);

    EffectObjTestAttachment model;
    model.matrix[12] = 100.0f;
    model.matrix[13] = 200.0f;
    model.matrix[14] = 300.0f;
    // The model and node are declared before the object that follows them, so they are destroyed
    // after it.
    vantor::VNEffectNode node;
    node.attachment = &model;
    node.nodeIndex = 7;
    std::unique_ptr<EffectObject> held = playing(&node);
    held->position = {1.0f, 2.0f, 3.0f, 0.25f};
    p = held->getWorldPosition();
    // Shows that the node's own index reaches the model's matrix lookup.
    EXPECT_EQ(model.lastNode, 7u);
    EXPECT_EQ(p.x, 101.0f);
    EXPECT_EQ(p.y, 202.0f);
    EXPECT_EQ(p.z, 303.0f);
    EXPECT_EQ(p.w, 0.25f);

    // Without node matrices the world matrix (identity until detached) is used.
    model.hasMatrices = false;
    p = held->getWorldPosition();
    EXPECT_EQ(p.x, 1.0f);
    // The matrices must be back before detaching, so that the followed translation is available at
    // that moment.
    model.hasMatrices = true;
    held->detach();
    model.matrix[12] = -50.0f;  // no longer followed
    p = held->getWorldPosition();
    // Detaching left the followed translation in the world matrix, so 100 + 1 still holds.
    // Following the moved model would give -49.
    EXPECT_EQ(p.x, 101.0f);
    EXPECT_EQ(p.z, 303.0f);
}

}  // namespace
