// The field character's brain replacement, placement, motions, brain getters and frame order.
#include "field/chara/fm_character.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_enemy.h"
#include "field/script/fm_brain_npc.h"
#include "field/script/fm_brain_user.h"

namespace fm_character_test {

// The checks do not stop the test, so one call reports each component that is off. The comparison
// allows only float rounding.
void expectVector(const Vector4& actual, const Vector4& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

// A brain that counts its initialisations and updates and keeps the last placement given.
class RecordingBrain : public FMIBrain {
public:
    using FMIBrain::FMIBrain;
    // Counts the call and then passes it on, so the brain is really placed and the tests can read
    // its mover afterwards.
    void initialize(const Vector4& position, const Vector4& rotation, const Vector4& scale,
                    std::int32_t ignored) override {
        ++initializations;
        keptRotation = rotation;
        FMIBrain::initialize(position, rotation, scale, ignored);
    }
    // The count shows whether a frame ran the brain once, twice or not at all.
    bool update(float dt) override {
        ++updates;
        return FMIBrain::update(dt);
    }
    int initializations = 0;
    int updates = 0;
    // Stays zero until initialize is called, so a non-zero value proves that the rotation came in
    // through it.
    Vector4 keptRotation{0.0f, 0.0f, 0.0f, 0.0f};
};

// A default character has no brain, and its getters must still give usable values: scale 1 on
// three axes, and zero for rotation and position.
TEST(FMCharacter, BrainGettersWithoutABrainAreNeutral) {
    FMICharacter character;
    expectVector(character.getBrainScale(), {1.0f, 1.0f, 1.0f, 0.0f});
    expectVector(character.getBrainRotation(), {0.0f, 0.0f, 0.0f, 0.0f});
    expectVector(character.getBrainPosition(), {0.0f, 0.0f, 0.0f, 0.0f});
    character.setRotationY(1.0f);  // nothing to turn
    expectVector(character.getBrainRotation(), {0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(character.getAiMode(), -1);
    EXPECT_FALSE(character.changeMotion(4, 0, 0.0f, false, false)) << "needs a brain";
    // The refused change must not be counted as a played motion.
    EXPECT_EQ(character.motionCalls, 0);
}

// Checks the class that was built, not only the stored number, since brainKind could be right
// while the brain is of another type.
TEST(FMCharacter, SetBrainBuildsEachKind) {
    struct Case {
        std::int32_t kind;
        bool (*isKind)(const FMIBrain*);
    };
    const Case cases[] = {
        {kBrainKindUser,
         [](const FMIBrain* b) { return dynamic_cast<const FMBrainUser*>(b) != nullptr; }},
        {kBrainKindEvent,
         [](const FMIBrain* b) { return dynamic_cast<const FMBrainEvent*>(b) != nullptr; }},
        {kBrainKindNpc,
         [](const FMIBrain* b) { return dynamic_cast<const FMBrainNpc*>(b) != nullptr; }},
        {kBrainKindEnemy,
         [](const FMIBrain* b) { return dynamic_cast<const FMBrainEnemy*>(b) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case gets a fresh character, so no brain is carried over from the case before.
        FMICharacter character(5, -1, -1, kBrainKindNpc);
        // Forced, because a request for the kind the character already has may be skipped, and the
        // NPC case asks for just that.
        ASSERT_TRUE(character.setBrain(c.kind, true));
        EXPECT_EQ(character.brainKind, c.kind);
        EXPECT_TRUE(c.isKind(character.brain));
        // The brain must point back at the character that owns it.
        EXPECT_EQ(character.brain->chara, &character);
    }
}

// Pins when setBrain leaves the brain alone and when it replaces it. The default kind stands for
// the kind given to the constructor, here NPC.
TEST(FMCharacter, SetBrainSkipsTheCurrentAndTheDefaultKind) {
    FMICharacter character(5, -1, -1, kBrainKindNpc);
    ASSERT_TRUE(character.setBrain(kBrainKindNpc, true));
    FMIBrain* brain = character.brain;
    // The address alone cannot prove that a brain survived, since a new one may be placed in the
    // same memory. The generation tells the two apart.
    const std::uint32_t generation = brain->generation();
    EXPECT_TRUE(character.setBrain(kBrainKindNpc, false));
    // The current brain already is of the constructor's kind, so the default asks for nothing new.
    EXPECT_TRUE(character.setBrain(kBrainKindDefault, false));
    EXPECT_TRUE(character.setBrain(kBrainKindDefault, true)) << "force does not rebuild kind 5";
    EXPECT_TRUE(FMIBrain::isLive(brain, generation));
    EXPECT_EQ(character.brain, brain);

    // Another kind is built without force, and the old brain is gone afterwards.
    ASSERT_TRUE(character.setBrain(kBrainKindEnemy, false));
    EXPECT_EQ(character.brainKind, kBrainKindEnemy);
    EXPECT_NE(dynamic_cast<FMBrainEnemy*>(character.brain), nullptr);
    EXPECT_FALSE(FMIBrain::isLive(brain, generation));
    // Coming from the enemy kind, the default now does cause a rebuild, back to NPC.
    ASSERT_TRUE(character.setBrain(kBrainKindDefault, false));
    EXPECT_EQ(character.brainKind, kBrainKindNpc);
    EXPECT_NE(dynamic_cast<FMBrainNpc*>(character.brain), nullptr);
}

// A replacement takes over the custom value, rotation, scale and position of the brain before it.
// The range check at the end shows that the new brain already had the kept rotation when it judged
// the player.
TEST(FMCharacter, ARebuiltBrainKeepsTheCustomValueAndThePlacement) {
    FMCharacterCore characters;
    characters.player = vantor::newObject<FMPlayer>();
    ASSERT_NE(characters.player, nullptr);
    FMPlayer& player = *characters.player;
    player.setPosition({0.0f, 0.0f, 150.0f, 0.0f});  // straight ahead

    FMICharacter character(5, -1, -1, kBrainKindNpc);
    character.setPosition({0.0f, 0.0f, 50.0f, 0.0f});
    ASSERT_TRUE(character.setBrain(kBrainKindNpc, true));
    // The player stands 100 units straight ahead at this point, so the false does not come from a
    // bad position.
    EXPECT_FALSE(character.brain->getIsRange()) << "a first brain is not judged";
    character.brain->setCustomParam(77);
    // One radian of turn. The player is then put at x = 100·sin(1) = 84.147 and z = 50 +
    // 100·cos(1) = 104.030, which is right in front of this rotation but one radian off a zero
    // rotation.
    character.brain->setRotationAtOnce({0.0f, 1.0f, 0.0f, 0.0f});
    character.brain->setScaleAtOnce({2.0f, 2.0f, 2.0f, 0.0f});
    // 100 units off, one radian to the side: in range only when facing the kept rotation.
    player.setPosition({84.147098f, 0.0f, 104.030231f, 0.0f});
    const FMIBrain* old = character.brain;
    // Read while the old brain still exists. After the rebuild the old pointer may only be handed
    // to isLive, not followed.
    const std::uint32_t generation = old->generation();

    ASSERT_TRUE(character.setBrain(kBrainKindNpc, true));
    EXPECT_FALSE(FMIBrain::isLive(old, generation));
    FMIBrain& brain = *character.brain;
    EXPECT_EQ(brain.getCustomParam(), 77);
    expectVector(brain.getRotationValue(), {0.0f, 1.0f, 0.0f, 0.0f});
    expectVector(brain.getScaleValue(), {2.0f, 2.0f, 2.0f, 0.0f});
    expectVector(brain.getMoverPosition(), {0.0f, 0.0f, 50.0f, 0.0f});
    EXPECT_TRUE(brain.getIsRange());
}

// adoptBrain treats the first brain and a replacement differently. The first is only moved to the
// character's position, while a replacement is initialised with what its predecessor held.
TEST(FMCharacter, AFirstBrainIsPlacedButNotInitialised) {
    FMICharacter character;
    character.setPosition({3.0f, 4.0f, 5.0f, 0.0f});
    auto* first = vantor::newObject<RecordingBrain>(&character);
    ASSERT_NE(first, nullptr);
    // Set before the adoption, so an initialisation or a copied value that overwrote it would
    // show.
    first->setCustomParam(9);
    character.adoptBrain(first);
    EXPECT_EQ(first->initializations, 0);
    EXPECT_EQ(first->getCustomParam(), 9);
    expectVector(first->getMoverPosition(), {3.0f, 4.0f, 5.0f, 0.0f});

    first->setRotationAtOnce({0.0f, 1.25f, 0.0f, 0.0f});
    // Changed from 9 to 11 after the adoption, to show that the successor gets the value held at
    // the moment of replacement.
    first->setCustomParam(11);
    auto* second = vantor::newObject<RecordingBrain>(&character);
    ASSERT_NE(second, nullptr);
    character.adoptBrain(second);
    // Exactly one initialisation, and it received the first brain's rotation.
    EXPECT_EQ(second->initializations, 1);
    EXPECT_EQ(second->getCustomParam(), 11);
    expectVector(second->keptRotation, {0.0f, 1.25f, 0.0f, 0.0f});
}

// While an event brain is in charge the engine character holds the rotation and scale that count,
// so they are what the next brain must start from.
TEST(FMCharacter, LeavingAnEventBrainKeepsTheEngineCharactersRotationAndScale) {
    Chara engine(5);
    engine.transforms[0].rotation = {0.0f, 2.0f, 0.0f, 0.0f};
    engine.transforms[0].scale[0] = 3.0f;
    engine.transforms[0].scale[1] = 3.0f;
    engine.transforms[0].scale[2] = 3.0f;
    FMICharacter character(5, -1, -1, kBrainKindNpc);
    character.chara = &engine;
    ASSERT_TRUE(character.setBrain(kBrainKindEvent, true));
    // Opposite in sign to the engine character's 2, so the check below can tell which of the two
    // was taken over.
    character.brain->setRotationAtOnce({0.0f, -1.0f, 0.0f, 0.0f});  // the event brain's own
    ASSERT_TRUE(character.setBrain(kBrainKindDefault, false));
    expectVector(character.getBrainRotation(), {0.0f, 2.0f, 0.0f, 0.0f});
    expectVector(character.getBrainScale(), {3.0f, 3.0f, 3.0f, 0.0f});
    // Leaving any other kind keeps the brain's.
    character.brain->setRotationAtOnce({0.0f, -1.0f, 0.0f, 0.0f});
    // Now the brain left behind is an NPC brain, and its own -1 must survive although the engine
    // character is still attached.
    ASSERT_TRUE(character.setBrain(kBrainKindEnemy, false));
    expectVector(character.getBrainRotation(), {0.0f, -1.0f, 0.0f, 0.0f});
    // The engine character is a local of this test, so the pointer is taken back before the
    // character is destroyed.
    character.chara = nullptr;
}

// Placing a character must reach the engine character, the brain's mover and the positionSet flag,
// without cancelling a move in progress.
TEST(FMCharacter, PlacingTheCharacterMovesTheMoverAndKeepsItsMove) {
    Chara engine(5);
    FMICharacter character;
    character.chara = &engine;
    ASSERT_TRUE(character.setBrain(kBrainKindNpc, true));
    character.brain->movePosition({100.0f, 0.0f, 0.0f, 0.0f}, 10.0f);
    // Cleared by hand, so that the flag seen below can only come from setPosition.
    engine.moved = false;
    character.setPosition({1.0f, 2.0f, 3.0f, 0.0f});
    expectVector(engine.transforms[0].translation, {1.0f, 2.0f, 3.0f, 0.0f});
    EXPECT_TRUE(engine.moved);
    expectVector(character.getBrainPosition(), {1.0f, 2.0f, 3.0f, 0.0f});
    EXPECT_TRUE(character.brain->isMovePosition());
    // preUpdate reads this flag to tell a placement by script from a move by the brain.
    EXPECT_EQ(character.positionSet, 1);
    // A turn likewise has to reach both the engine character and the brain.
    character.setRotationY(0.5f);
    EXPECT_FLOAT_EQ(engine.transforms[0].rotation.y, 0.5f);
    EXPECT_FLOAT_EQ(character.getBrainRotation().y, 0.5f);
    character.chara = nullptr;
}

// Each case first plays tag 4 variant 1 and then makes a second request. A refused request must
// leave the loop flag, the last foot and the previous tag as they were.
TEST(FMCharacter, SetMotionPlaysUnlessTheSameMotionIsAskedWithoutForce) {
    struct Case {
        const char* what;
        std::int32_t tag, variant;
        bool force;
        bool plays;
        std::int32_t prevAfter;
    };
    // Starting from tag 4 variant 1 (played once), previous tag -1.
    const Case cases[] = {
        {"same, no force", 4, 1, false, false, -1},
        {"same, forced", 4, 1, true, true, 4},
        {"other variant", 4, 2, false, true, 4},
        {"other tag", 6, 1, false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMICharacter character(1, -1, -1);
        ASSERT_TRUE(character.setMotion(4, 1, 0.0f, false, false));
        // Some value other than -1, so that the reset by a played motion can be seen.
        character.lastFoot = 1;
        EXPECT_EQ(character.setMotion(c.tag, c.variant, 0.3f, true, c.force), c.plays);
        // The first motion counts as one call, so a played request makes two.
        EXPECT_EQ(character.motionCalls, c.plays ? 2 : 1);
        EXPECT_EQ(character.motionTag, c.tag);
        EXPECT_EQ(character.motionVariant, c.variant);
        // The previous tag becomes 4 even when only the variant changes or the same motion is
        // forced.
        EXPECT_EQ(character.prevMotionTag, c.prevAfter);
        // The first request was not looped and the second one is, so the flag is true exactly when
        // the second was played.
        EXPECT_EQ(character.motionLoop, c.plays);
        EXPECT_EQ(character.lastFoot, c.plays ? -1 : 1) << "a motion change resets the foot";
    }
    // A negative current tag always plays.
    FMICharacter character(1, -1, -1);
    EXPECT_TRUE(character.setMotion(-1, -1, 0.0f, false, false));

    // The engine character takes the loop byte.
    Chara engine(1);
    character.chara = &engine;
    EXPECT_TRUE(character.setMotion(7, 0, 0.0f, true, false));
    EXPECT_TRUE(engine.motionController.current().loop);
    // The same motion again, so force is needed for the new loop flag to get through.
    EXPECT_TRUE(character.setMotion(7, 0, 0.0f, false, true));
    EXPECT_FALSE(engine.motionController.current().loop);
    character.chara = nullptr;
}

// ---- frame order

// Logs its three frame slots and whether each ran with the flags the split leaves behind.
class LoggingCharacter : public FMICharacter {
public:
    LoggingCharacter() : FMICharacter(9, -1, -1, kBrainKindNpc) {}
    // Logs before passing the call on, so a slot that is run from inside another one appears after
    // it in the log.
    bool preUpdate(float dt) override {
        log.push_back("pre");
        return FMICharacter::preUpdate(dt);
    }
    bool update(float dt) override {
        log.push_back("update");
        return FMICharacter::update(dt);
    }
    bool lateUpdate(float dt) override {
        log.push_back("late");
        return FMICharacter::lateUpdate(dt);
    }
    bool isReady() const override { return ready; }
    // Does not call the base: it only sets the flag, without which preUpdate would activate again
    // on the next frame.
    void activate(bool immediate) override {
        log.push_back(immediate ? "activate immediate" : "activate");
        activated = 1;
    }
    std::vector<std::string> log;
    bool ready = true;
};

// Covers both ways of driving a frame: one call that does everything, and three separate calls
// with the flags telling update what to leave out.
TEST(FMCharacterFrame, UpdateRunsTheSlotsItIsNotSpared) {
    LoggingCharacter character;
    auto* brain = vantor::newObject<RecordingBrain>(&character);
    ASSERT_NE(brain, nullptr);
    character.adoptBrain(brain);

    // A plain frame: the update runs the other two itself, the first one activating.
    character.update(0.1f);
    // update comes first because it calls the others. The activation sits inside the pre step,
    // before the brain runs.
    EXPECT_EQ(character.log, (std::vector<std::string>{"update", "pre", "activate", "late"}));
    EXPECT_EQ(brain->updates, 1);
    EXPECT_EQ(character.preUpdated, 0);
    EXPECT_EQ(character.lateUpdated, 0);

    // The manager's enemy frame: pre on the game thread, update spared both, late after it.
    character.log.clear();
    character.preUpdate(0.1f);
    EXPECT_EQ(character.preUpdated, 1);
    // Set by the caller and not by lateUpdate itself: it asks the next update to leave the late
    // part to someone else.
    character.lateUpdated = 1;
    character.update(0.1f);
    EXPECT_EQ(character.preUpdated, 0);
    EXPECT_EQ(character.lateUpdated, 0);
    character.lateUpdate(0.1f);
    // No second activation, since the character stayed activated from the first frame.
    EXPECT_EQ(character.log, (std::vector<std::string>{"pre", "update", "late"}));
    EXPECT_EQ(brain->updates, 2) << "the brain ran once in that frame";
}

// Readiness is asked for on each step until the character is activated, so a late load delays it
// but does not lose it.
TEST(FMCharacterFrame, ACharacterNotReadyKeepsStillAndSkipsItsLateUpdate) {
    LoggingCharacter character;
    character.ready = false;
    auto* brain = vantor::newObject<RecordingBrain>(&character);
    ASSERT_NE(brain, nullptr);
    character.adoptBrain(brain);
    character.update(0.1f);
    // No late entry: update returns as soon as it finds the character inactive, and the brain has
    // not run either.
    EXPECT_EQ(character.log, (std::vector<std::string>{"update", "pre"}));
    EXPECT_EQ(character.active, 0);
    EXPECT_EQ(brain->updates, 0);

    character.ready = true;
    character.log.clear();
    character.update(0.1f);
    // The first ready frame has the same order as a frame of a character that was ready from the
    // start.
    EXPECT_EQ(character.log, (std::vector<std::string>{"update", "pre", "activate", "late"}));
    EXPECT_EQ(brain->updates, 1);
}

// Turns by its turn every update.
class TurningBrain : public FMIBrain {
public:
    using FMIBrain::FMIBrain;
    // Turns before the base update, so the change falls between the two rotations preUpdate
    // compares.
    bool update(float dt) override {
        Vector4 rotation = getRotationValue();
        rotation.y += turn;
        setRotationAtOnce(rotation);
        return FMIBrain::update(dt);
    }
    // At 0 the brain leaves its rotation as it is and the character can count as still.
    float turn = 0.0f;
};

TEST(FMCharacterFrame, MovedFollowsTheBrainUnlessItIsThePlayer) {
    FMICharacter person(9, -1, -1, kBrainKindNpc);
    auto* brain = vantor::newObject<TurningBrain>(&person);
    ASSERT_NE(brain, nullptr);
    person.adoptBrain(brain);
    // Without collision, update copies the brain's position straight to the character, so no scene
    // or body is needed.
    person.collisionEnabled = 0;
    person.update(0.1f);
    EXPECT_EQ(person.moved, 0) << "the brain stood still";
    // Written into the mover directly. setPosition would move the character too, and no difference
    // would be left to find.
    person.brain->positionMover->position = {10.0f, 0.0f, 0.0f, 0.0f};
    person.update(0.1f);
    EXPECT_EQ(person.moved, 1);
    // Without collision it follows its brain.
    expectVector(person.getPosition(), {10.0f, 0.0f, 0.0f, 0.0f});
    // Character and mover are both at x = 10 now, so the comparison finds nothing.
    person.update(0.1f);
    EXPECT_EQ(person.moved, 0) << "standing where it went";
    brain->turn = 0.5f;
    person.update(0.1f);
    EXPECT_EQ(person.moved, 1) << "a turn counts as a move";

    FMPlayer player;
    ASSERT_TRUE(player.setBrain(kBrainKindNpc, true));
    // Only the pre step is needed, as that is where moved is decided.
    player.preUpdate(0.1f);
    EXPECT_EQ(player.moved, 1) << "the player always counts as moved";
}

}  // namespace fm_character_test
