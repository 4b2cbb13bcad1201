// The field brain base: initial values and base slots, tweens, the rotation, scale and position
// movers, the collision probes, appearance, emotion icons, liveness and a brain without a
// character.
#include "field/script/fm_brain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_icon.h"
#include "field/world/fm_portal_core.h"
#include "scene/chara/chara_base.h"
#include "scene/curve/curve_test_support.h"
#include "testing/collision_space_fake.h"
#include "testing/collision_world_fixture.h"

namespace fm_brain_test {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegrees = 0.017453292f;
constexpr Vector4 kZero{0.0f, 0.0f, 0.0f, 0.0f};
// w is 0 even in the neutral scale, and expectVector compares w too.
constexpr Vector4 kUnit{1.0f, 1.0f, 1.0f, 0.0f};

// A tolerance of 0 demands equal values. Tests use it where a value should be copied through and
// not computed.
void expectVector(const Vector4& actual, const Vector4& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// A character owning a brain of the base kind made on it.
struct BrainedCharacter {
    // The character is complete before the body runs, so the brain can be made on its address and
    // then adopted. The numbers return in later tests: 421 keys the emotion icon and 3 is the old
    // motion tag.
    BrainedCharacter() : character(421, 17, 3) {
        character.adoptBrain(vantor::newObject<FMIBrain>(&character));
    }
    FMIBrain& brain() { return *character.brain; }
    FMICharacter character;
};

// A move that runs while standing still: its prediction is where it is.
class StandingMove : public MoveData {
public:
    // Marked as moving with 5 s left, so the brain takes it for a running move even though its end
    // is where it stands.
    explicit StandingMove(const Vector4& at) {
        m_current = at;
        m_end = at;
        m_remaining = 5.0f;
        m_moving = 1;
    }
    // Doing nothing keeps the time left from running out, so the move stays in its running state.
    void update(float) override {}
    Vector4 predict(float) const override { return m_current; }
};

TEST(FMBrain, StartsNeutralAndItsSlotsAnswerTheBaseValues) {
    FMICharacter character(12, 34, 5);
    // The brain is made on the character but not adopted by it, and both live on the stack.
    FMIBrain brain(&character);
    brain.setJumping(true);  // the base keeps no jump state
    brain.setJumpTime(2.0f);
    struct Row {
        const char* what;
        float actual;
        float expected;
    };
    // Each answer is turned into a float so that flags, counts and times fit one table. The values
    // are small whole numbers, which a float holds exactly. Mind the ones that do not start at
    // zero, such as isJudgeRange at 1 and aiMode at -1.
    const Row rows[] = {
        {"halted", static_cast<float>(brain.halted), 0.0f},
        {"state", static_cast<float>(brain.state), 0.0f},
        {"timer", brain.timer, 0.0f},
        {"isRange", static_cast<float>(brain.isRange), 0.0f},
        {"isJudgeRange", static_cast<float>(brain.isJudgeRange), 1.0f},
        {"forceEncount", static_cast<float>(brain.forceEncount), 0.0f},
        {"customParam", static_cast<float>(brain.customParam), 0.0f},
        {"landing", static_cast<float>(brain.landing), 0.0f},
        {"talking", static_cast<float>(brain.talking), 0.0f},
        {"talkTime", brain.talkTime, 0.0f},
        {"aiMode", static_cast<float>(brain.aiMode), -1.0f},
        {"input", static_cast<float>(brain.input(0.1f, 3)), 1.0f},
        {"getEncounterId", static_cast<float>(brain.getEncounterId()), -1.0f},
        {"canInteract", static_cast<float>(brain.canInteract()), 1.0f},
        {"isActionState1", static_cast<float>(brain.isActionState1()), 0.0f},
        {"isJumpStarting", static_cast<float>(brain.isJumpStarting()), 0.0f},
        {"isSwinging", static_cast<float>(brain.isSwinging()), 0.0f},
        {"getSwingProgress", brain.getSwingProgress(), 0.0f},
        {"query12", static_cast<float>(brain.query12()), 0.0f},
        {"query13", static_cast<float>(brain.query13()), 0.0f},
        {"isJumping", static_cast<float>(brain.isJumping()), 0.0f},
        {"getJumpTime", brain.getJumpTime(), 0.0f},
        {"getAiMode", static_cast<float>(brain.getAiMode()), -1.0f},
        {"getWaitTime", brain.getWaitTime(), 0.0f},
        {"getMoveSpeed", brain.getMoveSpeed(), 1.0f},
        {"isRangeIn", static_cast<float>(brain.isRangeIn({1.0f, 0.0f, 0.0f, 0.0f})), 0.0f},
        {"isMaxRangeIn", static_cast<float>(brain.isMaxRangeIn({1.0f, 0.0f, 0.0f, 0.0f})), 0.0f},
        {"isForceEncount", static_cast<float>(brain.isForceEncount()), 0.0f},
        {"isMovePosition", static_cast<float>(brain.isMovePosition()), 0.0f},
        {"isMoveRotation", static_cast<float>(brain.isMoveRotation()), 0.0f},
        {"isPreWaitRunning", static_cast<float>(brain.isPreWaitRunning()), 0.0f},
    };
    for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.what;

    struct VectorRow {
        const char* what;
        Vector4 actual;
        Vector4 expected;
    };
    const VectorRow vectors[] = {
        {"customPos", brain.customPos, kZero},
        {"customRot", brain.customRot, kZero},
        {"moveDelta", brain.moveDelta, kZero},
        {"getMoverPosition", brain.getMoverPosition(), kZero},
        {"getRotationValue", brain.getRotationValue(), kZero},
        {"getScaleValue", brain.getScaleValue(), kUnit},
        {"getPositionToPlayerBehind", brain.getPositionToPlayerBehind(), kZero},
        {"getPositionToPlayerEscape", brain.getPositionToPlayerEscape(45.0f), kZero},
        {"getPositionToPlayerLeave", brain.getPositionToPlayerLeave(300.0f), kZero},
        {"getRandomRangePosition", brain.getRandomRangePosition(), kZero},
        {"getOriginPosition", brain.getOriginPosition(), kZero},
        {"getOriginRotation", brain.getOriginRotation(), kZero},
    };
    for (const VectorRow& row : vectors) {
        SCOPED_TRACE(row.what);
        expectVector(row.actual, row.expected, 0.0f);
    }

    EXPECT_EQ(brain.chara, &character);
    // The movers exist from construction on, so callers may use them without a null test. The
    // position mover's move data is different: it is null until a move is given.
    ASSERT_NE(brain.rotationMover, nullptr);
    EXPECT_EQ(brain.rotationMover->owner, &character);
    ASSERT_NE(brain.positionMover, nullptr);
    EXPECT_EQ(brain.positionMover->getMoveData(), nullptr);
    // The slot reads the public field, so setting the field directly is enough to change the
    // answer.
    brain.forceEncount = 1;
    EXPECT_TRUE(brain.isForceEncount());
    brain.setAiMode(2);
    EXPECT_EQ(brain.getAiMode(), 2);
}

TEST(FMBrain, UpdateCountsTheTimerDownToZeroAndNoFurther) {
    FMIBrain brain;
    brain.setTimer(0.5f);
    EXPECT_TRUE(brain.update(0.25f));
    EXPECT_FLOAT_EQ(brain.getTimer(), 0.25f);
    // A step of 1.0 with 0.25 left would reach -0.75. The timer stops at exactly zero.
    EXPECT_TRUE(brain.update(1.0f));
    EXPECT_EQ(brain.getTimer(), 0.0f);
    brain.setTimer(-2.0f);  // a timer below zero is left alone
    brain.update(1.0f);
    EXPECT_EQ(brain.getTimer(), -2.0f);
}

TEST(FMBrain, LivenessFollowsConstructionAndDestructionByGeneration) {
    FMIBrain* first = vantor::newObject<FMIBrain>();
    ASSERT_NE(first, nullptr);
    const std::uint32_t generation = first->generation();
    EXPECT_NE(generation, 0u);
    EXPECT_TRUE(FMIBrain::isLive(first, generation));
    EXPECT_FALSE(FMIBrain::isLive(first, generation + 1));
    EXPECT_FALSE(FMIBrain::isLive(nullptr, generation));
    // Kept as an address to ask about after the deletion. isLive has to decide without reading
    // through it, since the memory is no longer a brain.
    const FMIBrain* address = first;
    vantor::deleteObject(first);
    EXPECT_FALSE(FMIBrain::isLive(address, generation));
    // A later brain, even at the same address, is a new generation.
    FMIBrain* second = vantor::newObject<FMIBrain>();
    ASSERT_NE(second, nullptr);
    // Generations grow, so an old pair of address and generation cannot match a new brain that
    // happens to be placed at the same address.
    EXPECT_GT(second->generation(), generation);
    EXPECT_FALSE(FMIBrain::isLive(address, generation));
    EXPECT_TRUE(FMIBrain::isLive(second, second->generation()));
    vantor::deleteObject(second);
}

// ---- tweens

TEST(FMBrainMovers, ATweenPassingItsEndLandsOnTheTargetAndRunsOneMoreStep) {
    const Vector4 from{0.0f, 1.0f, -2.0f, 0.0f};
    const Vector4 to{0.1f, -2.7f, 5.3f, 1.0f};
    // The tween types share no start signature, so each caller passes its own start and the same
    // checks run on both.
    auto check = [&](auto& tween, auto start) {
        start();
        ASSERT_TRUE(tween.isMoving());
        // The difference is (0.1, -3.7, 7.3, 1). 0.6 of it added to the start gives 0.06, 1 -
        // 2.22, -2 + 4.38 and 0.6.
        tween.update(0.6f);
        EXPECT_TRUE(tween.isMoving());
        expectVector(tween.getValue(), {0.06f, 1.0f - 2.22f, -2.0f + 4.38f, 0.6f});
        // Now at 1.2 s of 1 s. The comparisons are exact because the target itself is taken at the
        // end. Adding up steps could miss it by a rounding error.
        tween.update(0.6f);
        EXPECT_TRUE(tween.isMoving()) << "running for one more step";
        const Vector4 value = tween.getValue();
        EXPECT_EQ(value.x, to.x);
        EXPECT_EQ(value.y, to.y);
        EXPECT_EQ(value.z, to.z);
        EXPECT_EQ(value.w, to.w);
        // The third update changes no value and only ends the run, so code that polls isMoving
        // gets one step in which the value already stands on the target.
        tween.update(0.6f);
        EXPECT_FALSE(tween.isMoving());
        EXPECT_EQ(tween.getValue().y, to.y);
    };
    {
        SCOPED_TRACE("rotation");
        FMRotation rotation(nullptr);
        check(rotation, [&] { rotation.start(from, to, 1.0f); });
    }
    {
        SCOPED_TRACE("scale");
        FMScale scale;
        check(scale, [&] { scale.start(from, to, 1.0f, 4); });
        EXPECT_EQ(scale.mode, 4);
    }
}

TEST(FMBrainMovers, NoTimeSetsTheValueAtOnceExceptOnTheBaseTweens) {
    const Vector4 from{0.5f, 1.0f, 1.5f, 0.0f};
    const Vector4 to{2.0f, 2.0f, 2.0f, 0.0f};
    for (const float time : {0.0f, -1.0f}) {
        SCOPED_TRACE(time);
        FMRotation rotation(nullptr);
        // Without a time the value becomes the first argument, from, and not the target. The
        // target is stored but no update moves toward it.
        rotation.start(from, to, time);
        FMScale scale;
        scale.start(from, to, time, 3);
        for (const Vector4& value : {rotation.getValue(), scale.getValue()}) {
            expectVector(value, from, 0.0f);
        }
        expectVector(rotation.target, to, 0.0f);
        // The step is the whole difference, for instance 2 - 0.5 = 1.5 for x. It is not divided by
        // the time, so a time of zero does no harm.
        expectVector(rotation.step, {1.5f, 1.0f, 0.5f, 0.0f}, 0.0f);
        EXPECT_EQ(rotation.remaining, time);
        EXPECT_FALSE(rotation.isMoving());
        EXPECT_FALSE(scale.isMoving());
        EXPECT_EQ(scale.mode, 3);
        // The tween is not running, so updating it leaves the value where start put it.
        rotation.update(0.5f);
        scale.update(0.5f);
        expectVector(rotation.getValue(), from, 0.0f);
        expectVector(scale.getValue(), from, 0.0f);

        // The base tweens ignore a start without time altogether: the value stays at its initial
        // zero or unit, and the mode given as 3 is not taken over.
        Rot plainRotation;
        plainRotation.start(from, to, time);
        Scale plainScale;
        plainScale.start(from, to, time, 3);
        expectVector(plainRotation.getValue(), kZero, 0.0f);
        expectVector(plainScale.getValue(), kUnit, 0.0f);
        EXPECT_EQ(plainScale.mode, 0);
    }
}

TEST(FMBrainMovers, WrapAngleBringsAnglesIntoHalfTurns) {
    Rot rotation;
    // 4 is past half a turn and becomes about -2.283. -7 becomes about -0.717. One full turn is
    // enough for both.
    EXPECT_NEAR(rotation.wrapAngle(4.0f), 4.0f - kTwoPi, 1e-6f);
    EXPECT_NEAR(rotation.wrapAngle(-7.0f), -7.0f + kTwoPi, 1e-6f);
    EXPECT_EQ(rotation.wrapAngle(1.0f), 1.0f);
    // Taking turns off an infinite angle leaves it infinite, so the wrapping must not wait for it
    // to come into range.
    EXPECT_TRUE(std::isinf(rotation.wrapAngle(INFINITY)));  // ends all the same
}

TEST(FMBrainMovers, ScaleFromWordsReadsTargetTimeAndModeAsFarAsTheyGo) {
    struct Case {
        std::vector<std::int32_t> words;
        std::size_t index;
        Vector4 target;
        float time;
        std::int32_t mode;
        std::size_t endIndex;
    };
    // Target and time are in hundredths: 150 is 1.5 and a time of 25 is 0.25 s. The mode is taken
    // as it stands. The first row starts at index 1, past its leading word, and the last starts at
    // the end of its words and reads nothing.
    const Case cases[] = {
        {{0x71000010, 150, 200, 50, 100, 3}, 1, {1.5f, 2.0f, 0.5f, 0.0f}, 1.0f, 3, 6},
        {{150, 200, 50, 25}, 0, {1.5f, 2.0f, 0.5f, 0.0f}, 0.25f, 0, 4},
        {{150, 200, 50}, 0, {1.5f, 2.0f, 0.5f, 0.0f}, 0.0f, 0, 3},
        // Short of a target: it stays zero and the words present are the time and the mode.
        {{150, 200}, 0, kZero, 1.5f, 200, 2},
        {{7}, 1, kZero, 0.0f, 0, 1},
    };
    const Vector4 from{1.0f, 1.0f, 1.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.size());
        EventCommand words(c.words.begin(), c.words.end());
        std::size_t index = c.index;
        FMScale scale;
        // index is passed by reference and ends after the last word used, so a caller can go on
        // reading from there.
        scale.startFromWords(words, index, from);
        EXPECT_EQ(index, c.endIndex);
        expectVector(scale.target, c.target, 0.0f);
        EXPECT_EQ(scale.mode, c.mode);
        EXPECT_EQ(scale.remaining, c.time);
        // A missing time counts as zero: the target is stored, but the scale does not run and
        // keeps the starting value.
        EXPECT_EQ(scale.isMoving(), c.time > 0.0f);
        expectVector(scale.getValue(), from, 0.0f);
    }
}

// ---- rotation and scale of the brain

TEST(FMBrain, MoveRotationYTurnsTheShortWay) {
    BrainedCharacter owner;
    FMIBrain& brain = owner.brain();
    // 270 degrees one way is 90 the other, so the target becomes -90 degrees, held in radians.
    // Half of the second gives -45.
    brain.moveRotationY(270.0f, 1.0f);
    EXPECT_TRUE(brain.isMoveRotation());
    EXPECT_NEAR(brain.rotationMover->target.y, -90.0f * kDegrees, 1e-6f);
    brain.rotationMover->update(0.5f);
    EXPECT_NEAR(brain.getRotationValue().y, -45.0f * kDegrees, 1e-5f);
    // 1.1 s in all, past the end, so the value lands on the target.
    brain.rotationMover->update(0.6f);
    EXPECT_NEAR(brain.getRotationValue().y, -90.0f * kDegrees, 1e-6f);
    EXPECT_NEAR(owner.character.getBrainRotation().y, -90.0f * kDegrees, 1e-6f);
}

TEST(FMBrain, MoveRotationStartsFromTheWrappedCurrentTowardTheNearestTarget) {
    struct Case {
        Vector4 current;
        Vector4 target;
        Vector4 start;
        Vector4 end;
    };
    // Each axis is treated by itself. In the first row 4 wraps to about -2.283. From there 3 is
    // 5.28 away but 3 less a turn, about -3.283, is just 1 away, so that is the target. A target
    // may thus lie outside half a turn. In the last row 0.5 is already near 0.717 and stays.
    const Case cases[] = {
        {{0.0f, 4.0f, 0.0f, 0.0f},
         {0.0f, 3.0f, 0.0f, 0.0f},
         {0.0f, 4.0f - kTwoPi, 0.0f, 0.0f},
         {0.0f, 3.0f - kTwoPi, 0.0f, 0.0f}},
        {{-3.0f, 0.0f, 3.0f, 0.0f},
         {3.0f, 0.5f, -3.0f, 0.0f},
         {-3.0f, 0.0f, 3.0f, 0.0f},
         {3.0f - kTwoPi, 0.5f, -3.0f + kTwoPi, 0.0f}},
        {{7.0f, 1.0f, 0.0f, 0.0f},
         {0.5f, -1.0f, 0.0f, 0.0f},
         {7.0f - kTwoPi, 1.0f, 0.0f, 0.0f},
         {0.5f, -1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current.y);
        BrainedCharacter owner;
        FMIBrain& brain = owner.brain();
        // Set as given, without wrapping. The wrapping happens when the move starts, so the
        // mover's value changes at that point before any update.
        brain.setRotationAtOnce(c.current);
        brain.moveRotation(c.target, 2.0f);
        expectVector(brain.rotationMover->getValue(), c.start);
        expectVector(brain.rotationMover->target, c.end);
        EXPECT_EQ(brain.rotationMover->remaining, 2.0f);
    }
}

TEST(FMBrain, ScaleMovesFromTheCharactersBrainScale) {
    BrainedCharacter owner;
    FMIBrain& brain = owner.brain();
    brain.setScaleAtOnce({2.0f, 2.0f, 2.0f, 0.0f});
    brain.moveScale({4.0f, 3.0f, 2.0f, 0.0f}, 2.0f);
    EXPECT_EQ(brain.scaleMover->mode, 0);
    // Halfway through 2 s: x from 2 to 4 gives 3, y from 2 to 3 gives 2.5, and z does not change.
    brain.scaleMover->update(1.0f);
    expectVector(brain.getScale(), {3.0f, 2.5f, 2.0f, 0.0f});
}

TEST(FMBrain, RotationAndScaleComeFromTheCharactersCurrentBrain) {
    FMICharacter character;
    FMIBrain spare(&character);  // made on the character but not its brain
    spare.setRotationAtOnce({0.0f, 1.0f, 0.0f, 0.0f});
    spare.setScaleAtOnce({3.0f, 3.0f, 3.0f, 0.0f});
    // getRotation and getScale ask the character, which answers for the brain it holds. It holds
    // none yet, so zero and unit come back although spare's own movers were set. getRotationValue
    // reads spare's own mover.
    expectVector(spare.getRotation(), kZero, 0.0f);
    expectVector(spare.getScale(), kUnit, 0.0f);
    expectVector(spare.getRotationValue(), {0.0f, 1.0f, 0.0f, 0.0f}, 0.0f);

    character.adoptBrain(vantor::newObject<FMIBrain>(&character));
    character.brain->setScaleAtOnce({2.0f, 2.0f, 2.0f, 0.0f});
    character.brain->setRotationAtOnce({0.0f, -1.0f, 0.0f, 0.0f});
    expectVector(spare.getScale(), {2.0f, 2.0f, 2.0f, 0.0f}, 0.0f);
    expectVector(spare.getRotation(), {0.0f, -1.0f, 0.0f, 0.0f}, 0.0f);
}

TEST(FMBrain, FacingRotationWrapsTowardTheCurrentRotation) {
    struct Case {
        const char* what;
        Vector4 current;
        Vector4 to;
        Vector4 expected;
    };
    const float threeQuarters = 0.75f * kPi;
    // A yaw of 0 is along +x and turning toward -z counts as positive. In the third row the
    // direction is -135 degrees, about -2.356. The current y is 2.5, so a turn is added to give
    // 3.927, which is nearer. x and z aim at zero or the full turn nearest the current angle: -3.5
    // goes to -2 pi, while 3.0 is within half a turn and goes to 0. With no direction to face, y
    // is kept.
    const Case cases[] = {
        {"along +x", kZero, {5.0f, 0.0f, 0.0f, 0.0f}, kZero},
        {"along -z", kZero, {0.0f, 0.0f, -5.0f, 0.0f}, {0.0f, 0.5f * kPi, 0.0f, 0.0f}},
        {"y up a turn",
         {0.0f, 2.5f, 0.0f, 9.0f},
         {-1.0f, 0.0f, 1.0f, 0.0f},
         {0.0f, -threeQuarters + kTwoPi, 0.0f, 0.0f}},
        {"y down a turn",
         {0.0f, -2.5f, 0.0f, 0.0f},
         {-1.0f, 0.0f, -1.0f, 0.0f},
         {0.0f, threeQuarters - kTwoPi, 0.0f, 0.0f}},
        {"x and z beyond half turns",
         {-3.5f, 0.0f, 3.5f, 0.0f},
         {1.0f, 0.0f, 0.0f, 0.0f},
         {-kTwoPi, 0.0f, kTwoPi, 0.0f}},
        {"x and z the other way",
         {3.5f, 0.0f, -3.5f, 0.0f},
         {1.0f, 0.0f, 0.0f, 0.0f},
         {kTwoPi, 0.0f, -kTwoPi, 0.0f}},
        {"x and z inside", {3.0f, 0.0f, -3.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, kZero},
        {"same point keeps y", {0.0f, 1.25f, 0.0f, 0.0f}, kZero, {0.0f, 1.25f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seen from the origin, so each row's point is also the direction. The result's w is 0
        // even where the current rotation has 9.
        expectVector(computeFacingRotation(c.current, kZero, c.to), c.expected);
    }
}

// ---- position mover

TEST(FMBrain, ASecondMoveReplacesTheRunningOne) {
    BrainedCharacter owner;
    owner.character.setPosition({10.0f, 0.0f, 0.0f, 0.0f});
    FMIBrain& brain = owner.brain();
    EXPECT_FALSE(brain.isMovePosition());
    // From x 10 to 110 is 100 units. At a speed of 50 that leaves 2 s.
    brain.movePosition({110.0f, 0.0f, 0.0f, 0.0f}, 50.0f);
    ASSERT_TRUE(brain.isMovePosition());
    const MoveData* first = brain.positionMover->getMoveData();
    expectVector(first->getCurrent(), {10.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
    expectVector(first->getVelocity(), {50.0f, 0.0f, 0.0f, 0.0f});  // the time is the speed
    EXPECT_FLOAT_EQ(first->getRemainingTime(), 2.0f);

    // The mover has not been updated, so the new move starts from the character at (10, 0, 0)
    // again. x does not change and the whole speed of 40 goes to z.
    brain.movePositionXYZ(10.0f, 0.0f, 80.0f, 40.0f);
    EXPECT_TRUE(brain.isMovePosition());
    const MoveData* second = brain.positionMover->getMoveData();
    expectVector(second->getEnd(), {10.0f, 0.0f, 80.0f, 0.0f}, 0.0f);
    expectVector(second->getVelocity(), {0.0f, 0.0f, 40.0f, 0.0f});

    brain.stopMovePosition();
    // Stopping removes the move itself and does not just pause it, so the pointer to it must not
    // be used afterwards.
    EXPECT_EQ(brain.positionMover->getMoveData(), nullptr);
    EXPECT_FALSE(brain.isMovePosition());

    // A move to where the character stands exists but does not run.
    brain.movePosition({10.0f, 0.0f, 0.0f, 0.0f}, 50.0f);
    EXPECT_NE(brain.positionMover->getMoveData(), nullptr);
    EXPECT_FALSE(brain.isMovePosition());
}

TEST(FMBrain, MoverTargetsReplaceOrBendTheMove) {
    BrainedCharacter owner;
    FMIBrain& brain = owner.brain();
    // 300 units at 100 a second take 3 s. The update by 1 s leaves 2 s and puts the move at x 100.
    brain.movePosition({300.0f, 0.0f, 0.0f, 0.0f}, 100.0f);
    MoveData* move = brain.positionMover->getMoveData();
    move->update(1.0f);

    // Keeping the move: it runs on from the position toward its end at the position's height,
    // arriving in the time it had left.
    brain.setPositionMoverTargetKeepY({100.0f, 20.0f, 50.0f, 0.0f});
    expectVector(brain.getMoverPosition(), {100.0f, 20.0f, 50.0f, 0.0f}, 0.0f);
    ASSERT_EQ(brain.positionMover->getMoveData(), move);
    EXPECT_TRUE(brain.isMovePosition());
    expectVector(move->getEnd(), {300.0f, 20.0f, 0.0f, 0.0f}, 0.0f);
    expectVector(move->getCurrent(), {100.0f, 20.0f, 50.0f, 0.0f}, 0.0f);
    // The way left is spread over the 2 s left: (300 - 100) / 2 = 100 for x, (0 - 50) / 2 = -25
    // for z. y is already level, because the end took over the height 20.
    expectVector(move->getVelocity(), {100.0f, 0.0f, -25.0f, 0.0f});
    EXPECT_FLOAT_EQ(move->getRemainingTime(), 2.0f);

    // This form drops the move, so the pointer above is not used from here on.
    brain.setPositionMoverTarget({-5.0f, 1.0f, 2.0f, 0.0f});
    expectVector(brain.getMoverPosition(), {-5.0f, 1.0f, 2.0f, 0.0f}, 0.0f);
    EXPECT_EQ(brain.positionMover->getMoveData(), nullptr);
    brain.setPositionMoverTargetKeepY({7.0f, 8.0f, 9.0f, 0.0f});  // no move: only the position
    expectVector(brain.getMoverPosition(), {7.0f, 8.0f, 9.0f, 0.0f}, 0.0f);
}

TEST(FMBrain, PreWaitRunsWhileTheNoticeIsPending) {
    BrainedCharacter owner;
    FMIBrain& brain = owner.brain();
    brain.setMoveNoticeTime(1.0f);  // no move: nothing
    EXPECT_FALSE(brain.isPreWaitRunning());
    brain.setMoveData(MdNormal::create(kZero, {300.0f, 0.0f, 0.0f, 0.0f}, 100.0f, kZero));
    // The notice time given before there was a move is not kept for the next one.
    EXPECT_FALSE(brain.isPreWaitRunning());
    // The move lasts 3 s. The notice is pending while more than 1 s remains: after 1.5 s another
    // 1.5 s are left and it still holds, and at exactly 1 s left it clears.
    brain.setMoveNoticeTime(1.0f);
    EXPECT_TRUE(brain.isPreWaitRunning());
    MoveData* move = brain.positionMover->getMoveData();
    move->update(1.5f);
    EXPECT_TRUE(brain.isPreWaitRunning());
    move->update(0.5f);  // one second left: the notice clears
    EXPECT_FALSE(brain.isPreWaitRunning());
}

// ---- collision probes

class BrainCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_unique<FMPortalCore>();
        // No map: the stage core's scene and collision space only.
        stage->loadStage("");
        // Taken after the stage is loaded, since loading is what creates the space the probes will
        // use.
        space = spaces.lastSpace();
        ASSERT_NE(space, nullptr);
    }

    // The collision world and the recording spaces are declared before the stage and are therefore
    // destroyed after it.
    z64test::ScopedCollisionWorld collisionWorld;
    z64test::ScopedRecordingSpaces spaces;
    std::unique_ptr<FMPortalCore> stage;
    z64test::RecordingCollisionSpace* space = nullptr;
    BrainedCharacter owner;
};

TEST_F(BrainCollisionTest, TheProbeCastsOverTheMovesNextSecondRaisedBy60) {
    FMIBrain& brain = owner.brain();
    EXPECT_FALSE(brain.isHitCollision()) << "no move";
    brain.movePosition(kZero, 100.0f);
    EXPECT_FALSE(brain.isHitCollision()) << "a move that does not run";
    brain.setMoveData(new StandingMove({5.0f, 0.0f, 5.0f, 0.0f}));
    EXPECT_FALSE(brain.isHitCollision()) << "both ends coincide";
    // None of the three cases gets as far as casting. A ray with both ends at one point is skipped
    // before the space is asked.
    EXPECT_TRUE(space->rays.empty());

    // Half a second into each line, so that the ray starts where the move is.
    struct Case {
        Vector4 end;
        bool hits;
        Vector4 rayStart;
        Vector4 rayEnd;
    };
    // At 100 units a second the move is at 50 after half a second and is predicted at 150 one
    // second later. Both ends are raised by 60. The last line is about 123.7 long with 0.74 s
    // left, less than the second looked ahead, so the ray stops at the end: y -30 + 60 = 30 and z
    // 120.
    const Case cases[] = {
        {{300.0f, 0.0f, 0.0f, 0.0f},
         false,
         {50.0f, 60.0f, 0.0f, 0.0f},
         {150.0f, 60.0f, 0.0f, 0.0f}},
        {{300.0f, 0.0f, 0.0f, 0.0f}, true, {50.0f, 60.0f, 0.0f, 0.0f}, {150.0f, 60.0f, 0.0f, 0.0f}},
        // Ending within the second: the ray reaches the end.
        {{0.0f, -30.0f, 120.0f, 0.0f},
         true,
         {0.0f, 47.873219f, 48.507125f, 0.0f},
         {0.0f, 30.0f, 120.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end.x);
        space->rays.clear();
        space->rayHits = c.hits;
        // The character does not follow its mover here, so each row's move starts from the origin
        // again.
        brain.movePosition(c.end, 100.0f);
        brain.positionMover->getMoveData()->update(0.5f);
        // The probe passes on the ray's answer: rows one and two cast the same ray and differ in
        // the reply alone.
        EXPECT_EQ(brain.isHitCollision(), c.hits);
        ASSERT_EQ(space->rays.size(), 1u);
        const auto& ray = space->rays[0];
        expectVector(ray.start, c.rayStart, 1e-4f);
        expectVector(ray.end, c.rayEnd, 1e-4f);
        EXPECT_EQ(ray.mask, 7u);
    }

    // The space goes with its stage, so the pointer is cleared as well. The brain still has its
    // move and must answer without a stage core.
    stage.reset();
    space = nullptr;
    EXPECT_FALSE(brain.isHitCollision()) << "no stage core";
}

class BrainPreCollisionTest : public ::testing::Test {
protected:
    // The player is lent to the manager, which would delete what it holds.
    void TearDown() override { characters.player = nullptr; }

    FMCharacterCore characters;
    FMPlayer player;
    BrainedCharacter owner;
};

TEST_F(BrainPreCollisionTest, ThePlayerCountsWithin35DegreesAnd120Units) {
    struct Case {
        const char* what;
        float facingDegrees;
        Vector4 player;
        bool expected;
    };
    // A yaw of 0 faces +z and 90 degrees faces +x. Both limits count as inside, one degree or one
    // unit more does not. The angle is measured in space: a player 60 up and 60 ahead is 45
    // degrees off although only about 85 away. At the same place there is no direction, so the
    // answer is false.
    const Case cases[] = {
        {"straight ahead", 0.0f, {0.0f, 0.0f, 60.0f, 0.0f}, true},
        {"35 degrees at 120", 35.0f, {0.0f, 0.0f, 120.0f, 0.0f}, true},
        {"-35 degrees at 120", -35.0f, {0.0f, 0.0f, 120.0f, 0.0f}, true},
        {"36 degrees", 36.0f, {0.0f, 0.0f, 120.0f, 0.0f}, false},
        {"121 units", 35.0f, {0.0f, 0.0f, 121.0f, 0.0f}, false},
        {"above counts in the angle", 0.0f, {0.0f, 60.0f, 60.0f, 0.0f}, false},
        {"behind", 180.0f, {0.0f, 0.0f, 60.0f, 0.0f}, false},
        {"turned toward it", 90.0f, {100.0f, 0.0f, 0.0f, 0.0f}, true},
        {"same place", 0.0f, kZero, false},
    };
    characters.player = &player;
    FMIBrain& brain = owner.brain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brain.setRotationAtOnce({0.0f, c.facingDegrees * kDegrees, 0.0f, 0.0f});
        player.setPosition(c.player);
        EXPECT_EQ(brain.isHitPreCollision(), c.expected);
    }
}

TEST_F(BrainPreCollisionTest, WithoutAPlayerTheOriginStandsInForIt) {
    // The character faces +z from z -50, so the origin lies 50 units straight ahead and counts as
    // the player. Moved onto the origin it falls under the same-place case.
    owner.character.setPosition({0.0f, 0.0f, -50.0f, 0.0f});
    EXPECT_TRUE(owner.brain().isHitPreCollision());
    owner.character.setPosition(kZero);
    EXPECT_FALSE(owner.brain().isHitPreCollision());
}

// ---- appearance and icons

class BrainAlphaTest : public vantor::testing::CurveFolderTest {
protected:
    void SetUp() override {
        CurveFolderTest::SetUp();
        // A failed assertion in the base SetUp returns from that function alone, so this one has
        // to stop by itself.
        if (HasFatalFailure()) return;
        // Entry 0: keys at frames 0 and 60; entry 1: at 0, 30 and 90.
        ASSERT_TRUE(
            loadText("<root>"
                     "<CurveData id=\"curve_obj_0\"><CURVE_ENVELOPE_LINKER_DATA num=\"2\">"
                     "<CURVE_ENVELOPE_DATA point=\"0\" frame=\"0\" liner=\"1\"/>"
                     "<CURVE_ENVELOPE_DATA point=\"1\" frame=\"60\" liner=\"1\"/>"
                     "</CURVE_ENVELOPE_LINKER_DATA></CurveData>"
                     "<CurveData id=\"curve_obj_1\"><CURVE_ENVELOPE_LINKER_DATA num=\"3\">"
                     "<CURVE_ENVELOPE_DATA point=\"0\" frame=\"0\" liner=\"1\"/>"
                     "<CURVE_ENVELOPE_DATA point=\"0.5\" frame=\"30\" liner=\"1\"/>"
                     "<CURVE_ENVELOPE_DATA point=\"1\" frame=\"90\" liner=\"1\"/>"
                     "</CURVE_ENVELOPE_LINKER_DATA></CurveData>"
                     "</root>"));
    }
};

TEST_F(BrainAlphaTest, AlphaCurveKeysScaleByTimeOverSixty) {
    struct Case {
        std::int32_t curve;
        float time;
        std::vector<float> keyTimes;
    };
    // A key's time is frame / 60 x time. Entry 0 over 2 s ends at 2. Entry 1 over 0.5 s has keys
    // at 0.25 and 0.75, so a curve whose last frame is past 60 runs longer than the time asked
    // for.
    const Case cases[] = {{0, 2.0f, {0.0f, 2.0f}}, {1, 0.5f, {0.0f, 0.25f, 0.75f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve);
        Chara engine;
        // The fade starts from the alpha the engine character has at the moment, so this value
        // must return as the curve's start.
        engine.color.w = 0.25f;
        BrainedCharacter owner;
        owner.character.chara = &engine;
        FMIBrain& brain = owner.brain();
        EXPECT_FALSE(brain.isAlphaCurve());
        brain.setAlpha(0.75f, c.time, c.curve);
        EXPECT_TRUE(brain.isAlphaCurve());
        const vantor::VNCurve<float>& curve = owner.character.alphaCurve;
        ASSERT_EQ(curve.keyCount(), c.keyTimes.size());
        for (std::size_t k = 0; k < c.keyTimes.size(); ++k) {
            EXPECT_FLOAT_EQ(curve.key(k).time, c.keyTimes[k]) << k;
        }
        // The loaded points, 0 to 1, are mapped onto the span from the current alpha to the one
        // asked for.
        EXPECT_EQ(curve.startValue(), 0.25f);
        EXPECT_EQ(curve.endValue(), 0.75f);
    }
    // Without an engine character the curve starts from full alpha.
    BrainedCharacter bare;
    bare.brain().setAlpha(0.0f, 1.0f, 0);
    EXPECT_EQ(bare.character.alphaCurve.startValue(), 1.0f);
    EXPECT_FLOAT_EQ(bare.character.alphaCurve.key(1).time, 1.0f);
}

TEST(FMBrain, ColourFadesTheEngineCharacter) {
    Chara engine;
    BrainedCharacter owner;
    FMIBrain& brain = owner.brain();
    brain.setColor(0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0);  // no engine character yet: nothing
    owner.character.chara = &engine;
    // With no time the colour is set at once and the curve does not start.
    brain.setColor(0.5f, 0.25f, 1.0f, 0.0f, 0.0f, 0);
    expectVector(engine.color, {0.5f, 0.25f, 1.0f, 0.0f}, 0.0f);
    EXPECT_FALSE(engine.colorCurve.isRunning());
    // Over 2 s the curve runs from the colour now on the character to the new one.
    brain.setColor(1.0f, 1.0f, 0.0f, 1.0f, 2.0f, vantor::getCurveEasingBase());
    EXPECT_TRUE(engine.colorCurve.isRunning());
    expectVector(engine.colorCurve.startValue(), {0.5f, 0.25f, 1.0f, 0.0f}, 0.0f);
    expectVector(engine.colorCurve.endValue(), {1.0f, 1.0f, 0.0f, 1.0f}, 0.0f);
}

TEST(FMBrain, MotionTagsGoToTheCharacterWithTheirSpeed) {
    BrainedCharacter owner;
    FMIBrain& brain = owner.brain();
    // The character was made with motion 3, which becomes the old tag when 8 takes over.
    brain.setMotionTag(8, 1, 0.2f, 1.5f, true, false);
    EXPECT_EQ(owner.character.motionTag, 8);
    EXPECT_EQ(brain.getOldMotionTag(), 3);
    EXPECT_EQ(owner.character.motionCalls, 1);
    EXPECT_TRUE(owner.character.motionLoop);
    EXPECT_EQ(owner.character.motionSpeed, 1.5f);
    // Asking again for the running motion does not restart it, so the call count stays at 1 while
    // the new speed takes effect.
    brain.setMotionTag(8, 1, 0.2f, 0.5f, false, false);  // the same motion: only the speed
    EXPECT_EQ(owner.character.motionCalls, 1);
    EXPECT_EQ(owner.character.motionSpeed, 0.5f);
    brain.setRandomMotion();
    EXPECT_EQ(owner.character.randomizedFrames, 1);
    brain.enableMapSymbol(false);
    EXPECT_EQ(owner.character.mapSymbolShown, 0);
}

TEST(FMBrain, EmotionIconsAreKeyedByTheCharacterId) {
    BrainedCharacter owner;
    FMIBrain& brain = owner.brain();
    brain.setEmotionIcon(4);  // no advertise core: nothing, and nothing breaks
    brain.unsetEmotionIcon();
    // From here on a core exists for the brain to find. The two calls above had none.
    FMAdvertiseCore advertise;
    brain.setEmotionIcon(4);
    ASSERT_EQ(advertise.characterIcons().count(421), 1u);
    const FMAdvertiseCore::EmotionIcon& icon = advertise.characterIcons().at(421);
    EXPECT_EQ(icon.type, 4);
    ASSERT_NE(icon.icon, nullptr);
    // The icon is tied to the character itself and not just filed under its id, and the enemy
    // icons are kept apart.
    EXPECT_EQ(icon.icon->owner(), &owner.character);
    EXPECT_TRUE(advertise.enemyIcons().empty());
    brain.unsetEmotionIcon();
    EXPECT_TRUE(advertise.characterIcons().empty());
}

// ---- a brain without a character

TEST(FMBrain, WithoutACharacterEveryOperationIsNeutral) {
    // Everything a character could answer is present, so that only the missing link shows.
    FMCharacterCore characters;
    FMPlayer player;
    // 50 units straight ahead of the origin would count as a hit for a brain with a character, so
    // the false below comes from the missing link.
    player.setPosition({0.0f, 0.0f, 50.0f, 0.0f});
    characters.player = &player;
    FMAdvertiseCore advertise;

    FMIBrain brain(nullptr);
    // All setters and moves run first. The tables below then show that not one of them left a
    // trace in the brain or in the advertise core.
    brain.setMotionTag(5, 0, 0.0f, 2.0f, true, true);
    brain.setRandomMotion();
    brain.setColor(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    brain.setAlpha(0.0f, 1.0f, 0);
    brain.enableMapSymbol(false);
    brain.setPosition({1.0f, 2.0f, 3.0f, 0.0f});
    brain.setEmotionIcon(2);
    brain.unsetEmotionIcon();
    brain.movePosition({100.0f, 0.0f, 0.0f, 0.0f}, 10.0f);
    brain.movePositionXYZ(100.0f, 0.0f, 0.0f, 10.0f);
    brain.moveRotation({0.0f, 1.0f, 0.0f, 0.0f}, 1.0f);
    brain.moveRotationY(90.0f, 1.0f);
    brain.moveScale({2.0f, 2.0f, 2.0f, 0.0f}, 1.0f);

    struct Row {
        const char* what;
        std::int32_t actual;
        std::int32_t expected;
    };
    const Row rows[] = {
        {"getCharaTag", brain.getCharaTag(), 0},
        {"getCharaBaseTag", brain.getCharaBaseTag(), 0},
        {"getMotionTag", brain.getMotionTag(), 0},
        {"getOldMotionTag", brain.getOldMotionTag(), 0},
        {"isEndMotin", brain.isEndMotin(), 0},
        {"isAlphaCurve", brain.isAlphaCurve(), 0},
        {"isHitPreCollision", brain.isHitPreCollision(), 0},
        {"isMovePosition", brain.isMovePosition(), 0},
        {"isMoveRotation", brain.isMoveRotation(), 0},
        {"icons shown", static_cast<std::int32_t>(advertise.characterIcons().size()), 0},
    };
    for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.what;
    struct VectorRow {
        const char* what;
        Vector4 actual;
        Vector4 expected;
    };
    // The rotation and scale were asked to move above, so the mover values still being zero and
    // unit show that no tween was started.
    const VectorRow vectors[] = {
        {"getPosition", brain.getPosition(), kZero},
        {"getRotation", brain.getRotation(), kZero},
        {"getScale", brain.getScale(), kUnit},
        {"getMoverPosition", brain.getMoverPosition(), kZero},
        {"getRotationValue", brain.getRotationValue(), kZero},
        {"getScaleValue", brain.getScaleValue(), kUnit},
    };
    for (const VectorRow& row : vectors) {
        SCOPED_TRACE(row.what);
        expectVector(row.actual, row.expected, 0.0f);
    }
    // Without a character there is no position to start from, and the mover is not given a move at
    // all.
    EXPECT_EQ(brain.positionMover->getMoveData(), nullptr);
    characters.player = nullptr;  // lent, not the manager's to delete
}

}  // namespace fm_brain_test
