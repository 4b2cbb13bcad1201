// The field character's event commands: brain modes, placement, moves and waits through the
// brain, the additions and the pad hand-back, and what goes on to the engine character.
#include "field/chara/fm_character_event.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "event/chara/chara.h"
#include "field/chara/fm_character.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_npc.h"
#include "field/script/fm_brain_user.h"

namespace fm_character_event_test {

// Word 1 of a command names the character it is for. A Person is built with kOwner, so sending the
// same command with kOther shows what the receiver must leave alone.
constexpr std::int32_t kOwner = 5;
constexpr std::int32_t kOther = 6;
// The two motion tags whose playback speed a move command adapts; the table below shows that the
// field wait keeps its speed.
constexpr std::int32_t kWalk = 48;
constexpr std::int32_t kRun = 49;
// Radians per degree. The commands carry whole degrees while the engine character's transforms
// hold radians, so 90 is expected as about 1.5708.
constexpr float kDegrees = 0.017453292f;

// The place in the list is the word's index in the command: 0 is the code, 1 the id, and the
// arguments start at 2. An omitted word shortens the command, which some commands treat as a form
// of its own.
EventCommand words(std::initializer_list<std::int32_t> list) {
    EventCommand cmd;
    for (std::int32_t w : list) cmd.push_back(w);
    return cmd;
}

// A move to (300, 0, 400) from the origin at 250 cm/s: 500 cm in 2 s.
EventCommand moveTo(std::int32_t code, std::int32_t id) {
    // The target is in words 5 to 7 and the speed in word 10. The sides 300 and 400 give a length
    // of 500, so halfway along is exactly (150, 0, 200).
    return words({code, id, 0, 0, 0, 300, 0, 400, 0, 0, 250});
}

// A person of default brain kind 2 at (10, 0, 20) facing 1.2 radians, with its brain.
struct Person {
    // The brain goes in before the placement and the yaw, because several tests read both back
    // through it. Collision is off, so the expected positions need no ground or walls.
    Person() {
        character.collisionEnabled = 0;
        character.setBrain(kBrainKindNpc, true);
        character.setPosition({10.0f, 0.0f, 20.0f, 0.0f});
        character.setRotationY(1.2f);
    }
    // The receiver protocol: offered, queued and run; true when taken.
    bool offer(const EventCommand& cmd) { return character.eventDispatchContinue(0.0f, cmd); }
    // A command that still waits stays in the queue, so an empty queue means finished. A refused
    // command was never queued, which is why the refused cases below also expect true here.
    bool finished() { return character.event.queue.isEmpty(); }

    // The last argument is the default brain kind, the one that a two-word brain mode command and
    // the end of an event go back to.
    FMICharacter character{kOwner, -1, -1, kBrainKindNpc};
};

// Only x, y and z are compared; w may differ unnoticed. The tolerance leaves room for the rounding
// that a path gathers over many small frame steps.
void expectVector(const Vector4& actual, const Vector4& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Runs one command per case against a fresh Person, so no brain, motion or queued wait carries
// over from the case before. A case states whether the command is taken, whether the queue is
// empty straight after, and what must have changed.
TEST(FMCharacterEvent, CommandsOfTheReceiver) {
    // Both prepare and check may be null. The check gets the brain that was current before the
    // command, only to compare its address: the command may have replaced that brain, so it must
    // not be read through.
    struct Case {
        const char* what;
        std::function<void(Person&)> prepare;
        EventCommand cmd;
        bool taken;
        bool finishedAtOnce;
        std::function<void(Person&, const FMIBrain* before)> check;
    };
    // For the brain mode the number of words decides: two words mean the default kind, a third
    // names the kind. In both forms the brain object has to stay the same when the wanted kind is
    // already current.
    const Case cases[] = {
        {"brain mode with two words restores the default kind",
         [](Person& p) { p.character.setBrain(kBrainKindEnemy, false); },
         words({kEctFieldmapCharaSetBrainMode, kOwner}), true, true,
         [](Person& p, const FMIBrain* before) {
             // The enemy brain was set with false as second argument and the command still ends at
             // the NPC kind, so the default is kept apart from the current kind.
             EXPECT_EQ(p.character.brainKind, kBrainKindNpc);
             EXPECT_NE(dynamic_cast<FMBrainNpc*>(p.character.brain), nullptr);
             EXPECT_NE(p.character.brain, before);
         }},
        {"brain mode with two words over the default kind rebuilds nothing", nullptr,
         words({kEctFieldmapCharaSetBrainMode, kOwner}), true, true,
         [](Person& p, const FMIBrain* before) { EXPECT_EQ(p.character.brain, before); }},
        {"brain mode of the current kind rebuilds nothing", nullptr,
         words({kEctFieldmapCharaSetBrainMode, kOwner, kBrainKindNpc}), true, true,
         [](Person& p, const FMIBrain* before) { EXPECT_EQ(p.character.brain, before); }},
        {"brain mode of another kind", nullptr,
         words({kEctFieldmapCharaSetBrainMode, kOwner, kBrainKindEnemy}), true, true,
         [](Person& p, const FMIBrain*) { EXPECT_EQ(p.character.brainKind, kBrainKindEnemy); }},
        {"event mode keeps position and rotation", nullptr,
         words({kEctFieldmapCharaSetEventMode, kOwner}), true, true,
         [](Person& p, const FMIBrain*) {
             // The switch puts a different brain object in place, so the position and the yaw of
             // 1.2 have to be carried over to it; the yaw is read from the new brain.
             EXPECT_EQ(p.character.brainKind, kBrainKindEvent);
             EXPECT_NE(dynamic_cast<FMBrainEvent*>(p.character.brain), nullptr);
             expectVector(p.character.getPosition(), {10.0f, 0.0f, 20.0f, 0.0f});
             EXPECT_FLOAT_EQ(p.character.getBrainRotation().y, 1.2f);
         }},
        {"a motion with code and id only is the field wait",
         [](Person& p) { p.character.setMotion(kWalk, 0, 0.0f, true, false); },
         words({kEctCharaMotionSet, kOwner}), true, true,
         [](Person& p, const FMIBrain*) {
             // Without a tag word the field wait is chosen, and the walk that was playing has to
             // move to the previous tag.
             EXPECT_EQ(p.character.motionTag, kMotionFWait);
             EXPECT_EQ(p.character.prevMotionTag, kWalk);
         }},
        {"a motion with its tag", nullptr, words({kEctCharaMotionSet, kOwner, kRun}), true, true,
         [](Person& p, const FMIBrain*) { EXPECT_EQ(p.character.motionTag, kRun); }},
        {"a move and wait without a brain starts nothing",
         [](Person& p) { p.character.adoptBrain(nullptr); }, moveTo(kEctCharaMoveSetWait, kOwner),
         true, true,
         [](Person& p, const FMIBrain*) {
             // Without a brain nothing could walk the path, so a wait for it would hold the queue
             // forever. The command is therefore taken and finished with the character still in
             // its place.
             expectVector(p.character.getPosition(), {10.0f, 0.0f, 20.0f, 0.0f});
         }},
        {"a move and wait with a brain waits for its path", nullptr,
         moveTo(kEctCharaMoveSetWait, kOwner), true, false,
         [](Person& p, const FMIBrain*) { EXPECT_TRUE(p.character.brain->isMovePosition()); }},
        {"walking takes the move's speed",
         [](Person& p) {
             // The speed word of 250 turns into a playback speed of 2.5, which is 250 / 100.
             p.character.setPosition({0.0f, 0.0f, 0.0f, 0.0f});
             p.character.setMotion(kWalk, 0, 0.0f, true, false);
         },
         moveTo(kEctCharaMoveSet, kOwner), true, true,
         [](Person& p, const FMIBrain*) { EXPECT_FLOAT_EQ(p.character.getMotionSpeed(), 2.5f); }},
        {"running takes half of it",
         [](Person& p) {
             // The same 250 gives the run a playback speed of 1.25, which is 250 / 200.
             p.character.setPosition({0.0f, 0.0f, 0.0f, 0.0f});
             p.character.setMotion(kRun, 0, 0.0f, true, false);
         },
         moveTo(kEctCharaMoveSet, kOwner), true, true,
         [](Person& p, const FMIBrain*) { EXPECT_FLOAT_EQ(p.character.getMotionSpeed(), 1.25f); }},
        {"other motions keep their speed",
         [](Person& p) { p.character.setMotion(kMotionFWait, 0, 0.0f, true, false); },
         moveTo(kEctCharaMoveSet, kOwner), true, true,
         [](Person& p, const FMIBrain*) { EXPECT_FLOAT_EQ(p.character.getMotionSpeed(), 1.0f); }},
        {"a time wait", nullptr, words({kEctCharaTimeWait, kOwner, 150}), true, false, nullptr},
        {"a placement", nullptr, words({kEctCharaPosSet, kOwner, 0, 0, 0, -50, 5, 70}), true, true,
         [](Person& p, const FMIBrain*) {
             // The character's own position and the one its brain reports are checked separately,
             // since a placement has to reach both.
             expectVector(p.character.getPosition(), {-50.0f, 5.0f, 70.0f, 0.0f});
             expectVector(p.character.getBrainPosition(), {-50.0f, 5.0f, 70.0f, 0.0f});
         }},
        {"the pad back to its owner", nullptr, words({kEctPadBack, kOwner}), true, true,
         [](Person& p, const FMIBrain*) {
             // The user brain comes in although the default kind of this Person is the NPC one:
             // this command does not go by the default.
             EXPECT_EQ(p.character.brainKind, kBrainKindUser);
             EXPECT_NE(dynamic_cast<FMBrainUser*>(p.character.brain), nullptr);
         }},
        {"the pad back to another", nullptr, words({kEctPadBack, kOther}), false, true,
         [](Person& p, const FMIBrain* before) { EXPECT_EQ(p.character.brain, before); }},
        {"a placement of another", nullptr, words({kEctCharaPosSet, kOther, 0, 0, 0, -50, 5, 70}),
         false, true,
         [](Person& p, const FMIBrain*) {
             // Still the starting place of the Person, so the refused command had no effect before
             // it was turned down.
             expectVector(p.character.getPosition(), {10.0f, 0.0f, 20.0f, 0.0f});
         }},
        {"a motion of another", nullptr, words({kEctCharaMotionSet, kOther, kRun}), false, true,
         [](Person& p, const FMIBrain*) { EXPECT_NE(p.character.motionTag, kRun); }},
        {"an engine character's command without one", nullptr,
         words({0x73000011, kOwner, 128, 128, 128, 128, 100}), true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Person p;
        if (c.prepare) c.prepare(p);
        // Taken after prepare, so that a brain change made there is not mistaken for one made by
        // the command.
        const FMIBrain* before = p.character.brain;
        EXPECT_EQ(p.offer(c.cmd), c.taken);
        EXPECT_EQ(p.finished(), c.finishedAtOnce);
        if (c.check) c.check(p, before);
    }
}

// Waits are counted by the time passed to eventRunQueue, while a path advances in the character's
// own update. The second half therefore has to call both in each frame.
TEST(FMCharacterEvent, WaitsRunOutWithTheirTimeAndTheirPath) {
    Person time;
    ASSERT_TRUE(time.offer(words({kEctCharaTimeWait, kOwner, 150})));
    // The wait word counts hundredths of a second, so 150 is 1.5 s; after 1.0 s the command must
    // still be queued.
    time.character.eventRunQueue(1.0f);
    EXPECT_FALSE(time.finished());
    // 1.0 + 0.5 reaches 1.5 exactly, as these values have no rounding error in a float.
    time.character.eventRunQueue(0.5f);
    EXPECT_TRUE(time.finished());

    // A path on the event brain: the character walks it through its own frames.
    Person path;
    // The brain is switched first and the character placed afterwards, so that the path starts at
    // the origin and belongs to the event brain.
    ASSERT_TRUE(path.offer(words({kEctFieldmapCharaSetEventMode, kOwner})));
    path.character.setPosition({0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(path.offer(moveTo(kEctCharaMoveSetWait, kOwner)));
    // The character moves before the queue runs, so the wait judges the state of the same frame.
    // Sixty frames make 1 s, or 250 of the 500 cm.
    for (int frame = 0; frame < 60; ++frame) {
        path.character.update(1.0f / 60.0f);
        path.character.eventRunQueue(1.0f / 60.0f);
    }
    EXPECT_FALSE(path.finished()) << "one second of two";
    expectVector(path.character.getPosition(), {150.0f, 0.0f, 200.0f, 0.0f});
    // 120 frames would cover the 2 s; the total of 125 leaves a few for rounding. The target check
    // below also shows that these extra frames do not carry the character past the end.
    for (int frame = 0; frame < 65; ++frame) {
        path.character.update(1.0f / 60.0f);
        path.character.eventRunQueue(1.0f / 60.0f);
    }
    EXPECT_TRUE(path.finished());
    expectVector(path.character.getPosition(), {300.0f, 0.0f, 400.0f, 0.0f});
}

TEST(FMCharacterEvent, TheEventsEndGivesTheDefaultBrainBackUnlessItIsTheEventBrain) {
    Person person;
    ASSERT_TRUE(person.offer(words({kEctFieldmapCharaSetEventMode, kOwner})));
    ASSERT_EQ(person.character.brainKind, kBrainKindEvent);
    // The event kind is current and the default is the NPC kind, so the two differ and the brain
    // is exchanged.
    person.character.onEventEnd();
    EXPECT_EQ(person.character.brainKind, kBrainKindNpc);
    expectVector(person.character.getPosition(), {10.0f, 0.0f, 20.0f, 0.0f});

    // Here the event kind is itself the default, so the end of the event finds nothing to restore
    // and the brain object must stay the same one.
    FMICharacter object(kOwner, -1, -1, kBrainKindEvent);
    ASSERT_TRUE(object.setBrain(kBrainKindEvent, true));
    const FMIBrain* brain = object.brain;
    object.onEventEnd();
    EXPECT_EQ(object.brain, brain);
}

TEST(FMCharacterEvent, AdditionsTakeTheEventBrainThenGoOnToTheEngineCharacter) {
    // Both codes have to act on the field character and still report false, because a command
    // reported as consumed would not reach the engine character.
    for (std::int32_t code : {kEctCharaAddExtended, kEctCharaAdd28}) {
        SCOPED_TRACE(code);
        Chara engine(kOwner);
        // The executors have to exist before a command is passed on, as they are what charaExec
        // hands out.
        engine.createEventExecs();
        Person p;
        p.character.chara = &engine;
        // Position words 2..7, rotation 8..10 for the engine character's receiver.
        const EventCommand cmd = words({code, kOwner, 0, 0, 0, 300, 0, 400, 0, 90, 0});
        EXPECT_FALSE(p.character.eventExecuteNow(cmd)) << "not consumed";
        EXPECT_EQ(p.character.brainKind, kBrainKindEvent);
        // The field character takes its place from words 5 to 7 of the command.
        expectVector(p.character.getPosition(), {300.0f, 0.0f, 400.0f, 0.0f});
        // Word 9 holds the yaw: 90 degrees become about 1.5708 radians.
        EXPECT_NEAR(engine.transforms[0].rotation.y, 90.0f * kDegrees, 1e-5f)
            << "the engine character's receiver had it";
        // The engine character is a local that is only lent to the person, so the pointer is taken
        // back before the person is destroyed.
        p.character.chara = nullptr;
    }
}

TEST(FMCharacterEvent, OtherCommandsGoToTheEngineCharactersReceiver) {
    Chara engine(kOwner);
    engine.createEventExecs();
    Person p;
    p.character.chara = &engine;
    // A motion goes on unchanged after the tag is kept; another id is not taken.
    EXPECT_TRUE(p.offer(words({kEctCharaMotionSet, kOwner, kRun})));
    // The field side has to keep the tag itself, although the engine character's executor gets the
    // command as well.
    EXPECT_EQ(p.character.motionTag, kRun);
    EXPECT_FALSE(p.offer(words({kEctCharaMotionSet, kOther, kRun})));
    // A rotation command is the engine character's own.
    EXPECT_TRUE(p.offer(words({0x73000017, kOwner, 0, 45, 0})));
    // Word 3 is the yaw here, 45 degrees or about 0.785 radians.
    EXPECT_NEAR(engine.transforms[0].rotation.y, 45.0f * kDegrees, 1e-5f);
    // Its alternate receiver while that is active.
    engine.activeExec = 1;
    // activeExec is the index of the executor in use. Changing it back and forth shows that the
    // choice is made anew at each call and not remembered.
    EXPECT_EQ(p.character.event.charaExec(), engine.eventExecs[1]);
    engine.activeExec = 0;
    EXPECT_EQ(p.character.event.charaExec(), engine.eventExecs[0]);
    p.character.chara = nullptr;
}

// Blocking stops commands from being started, continued or executed, but the question whether a
// command is meant for this character is still answered.
TEST(FMCharacterEvent, ABlockedReceiverRefusesStartsAndContinues) {
    Person p;
    p.character.eventBlocked = 1;
    EXPECT_FALSE(p.offer(words({kEctCharaPosSet, kOwner, 0, 0, 0, -50, 5, 70})));
    EXPECT_FALSE(p.character.eventDispatchStart(words({kEctCharaPosSet, kOwner})));
    EXPECT_FALSE(p.character.eventExecuteNow(words({kEctPadBack, kOwner})));
    // Accepting depends on the command and not on the block, so a caller cannot take this answer
    // as a promise that the command will run.
    EXPECT_TRUE(p.character.eventAcceptsCommand(words({kEctCharaPosSet, kOwner})));
    expectVector(p.character.getPosition(), {10.0f, 0.0f, 20.0f, 0.0f});
}

}  // namespace fm_character_event_test
