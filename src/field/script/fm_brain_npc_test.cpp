// The person brain and the event brain: which behaviour script a person runs, a person without a
// record and one a script builds, the call when the player comes in front of a person (the look,
// the calling motion, the balloon turning every 3 s and closing), and an event brain moving along
// its move alone.
#include "field/script/fm_brain_npc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_people_data_test_support.h"
#include "field/script/script_core.h"
#include "field/script/script_test_support.h"
#include "field/world/field_trace.h"
#include "save/state/event_bridge_services.h"
#include "script/host.h"
#include "widgets/balloon/balloon.h"

namespace fm_brain_npc_test {

constexpr std::int32_t kPerson = 30;
constexpr std::int32_t kOtherPerson = 31;
constexpr std::int32_t kPlayerChara = 2;
constexpr std::int32_t kWalk = 48;
constexpr std::int32_t kMotionCall = 67;
constexpr double kPi = 3.14159265358979323846;

// ---- the behaviour scripts -----------------------------------------------------------------

class NpcBrainScriptTest : public ::testing::Test {
protected:
    // The order matters: the root is opened before scripts are written into it, the script core
    // starts before anything is loaded, and the character manager comes last because the persons
    // are made after it.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {2 << 20, 1 << 20, 4 << 20, 8 << 20, 1 << 20}));
        root.writeScript("ai_wait_npc", "print(\"wait \");");
        root.writeScript("npc_own", "print(\"own \");");
        // The probe builds a brain through its script constructor and prints the origin's x and z,
        // the facing, the tag and a range test on one comma-separated line, so one string
        // comparison checks all five answers.
        root.writeScript("npc_probe",
                         "local n = SQ.FMNpc(); local o = n.getOriginPosition();\n"
                         "local r = n.getOriginRotation();\n"
                         "print(o.getX() + \",\" + o.getZ() + \",\" + r.getY() + \",\" + "
                         "n.getCharaTag() + \",\" + n.isRangeIn(SQ.Vector3()));");
        core = std::make_unique<nspSQ::ScriptCore>();
        ASSERT_TRUE(core->initialize());
        // Script output lands in printed, which makes the text a record of which script ran and
        // how many times.
        sq::setPrintFunction(*core->getVM(), &appendPrinted, &printed);
        // As the start-up list keeps it.
        ASSERT_EQ(core->loadScript("ai_wait_npc", 1), 0);
        characters = std::make_unique<FMCharacterCore>();
    }
    // Taken down in the reverse order of SetUp: the manager, then the script core, then the root
    // the scripts were written into.
    void TearDown() override {
        characters.reset();
        core.reset();
        root.close();
    }
    // user is the address of printed handed over in SetUp. The text is appended by its length and
    // does not rely on a terminator.
    static void appendPrinted(void* user, const char* text, std::size_t length) {
        static_cast<std::string*>(user)->append(text, length);
    }
    // A person shown at once with its brain.
    std::unique_ptr<FMNpc> person(const FieldNpcData* record) {
        // The brain keeps a plain pointer to the record, so callers declare the record before the
        // person and it is destroyed after it.
        auto made = std::make_unique<FMNpc>(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, record);
        made->activate(true);
        EXPECT_NE(dynamic_cast<FMBrainNpc*>(made->brain), nullptr);
        return made;
    }
    // Brain updates as the character's pre-update runs them.
    static void frames(FMNpc& p, int count) {
        for (int i = 0; i < count; ++i) {
            p.updating = 1;
            p.brain->update(0.1f);
            p.updating = 0;
        }
    }

    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::unique_ptr<nspSQ::ScriptCore> core;
    std::unique_ptr<FMCharacterCore> characters;
    std::string printed;
};

TEST_F(NpcBrainScriptTest, ThePersonRunsItsOwnScriptOrWhileInRangeTheWaitOfAStandingPerson) {
    // In range the wait script replaces the person's own script, and it runs only for a standing
    // person. The third row shows that a walking one does not fall back to its own script: nothing
    // is printed at all.
    struct Case {
        const char* what;
        bool inRange;
        std::int32_t waitMotion;
        const char* script;
        const char* printed;
    };
    const Case cases[] = {
        {"its own script each frame", false, kMotionFWait, "npc_own", "own own "},
        {"in range, standing", true, kMotionFWait, "npc_own", "wait wait "},
        {"in range, walking: nothing", true, kWalk, "npc_own", ""},
        {"no script", false, kWalk, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldNpcData record;
        record.charaTag = kPerson;
        record.waitMotionTag = c.waitMotion;
        record.scriptName = c.script;
        std::unique_ptr<FMNpc> p = person(&record);
        if (record.scriptName.empty()) {
            EXPECT_FALSE(core->isLoaded(""));
        } else {
            ASSERT_TRUE(core->isLoaded(c.script)) << "loaded with the brain";
            // Keep 0 sets the person's own script apart from ai_wait_npc, which SetUp loaded with
            // keep 1.
            EXPECT_EQ(core->scripts().at(c.script)->keep, 0);
        }
        p->brain->setIsRange(c.inRange);
        // Dropping earlier output leaves exactly the two updates below. "own own " therefore means
        // one run for each update.
        printed.clear();
        frames(*p, 2);
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(NpcBrainScriptTest, PeopleStepNoCollisionAndShowOnTheMapOnlyWhenTalkable) {
    struct Case {
        const char* what;
        bool record;
        std::uint8_t talk;
        std::uint8_t symbol;
    };
    const Case cases[] = {
        {"a talkable person", true, 1, 1},
        {"a person who does not talk", true, 0, 0},
        {"no record", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldNpcData record;
        record.charaTag = kPerson;
        record.isTalk = c.talk;
        std::unique_ptr<FMNpc> p = person(c.record ? &record : nullptr);
        // The collision flag is cleared in all three rows. Only the map symbol depends on the
        // record and its talk flag.
        EXPECT_EQ(p->collisionActive, 0);
        EXPECT_EQ(p->mapSymbolShown, c.symbol);
    }
}

TEST_F(NpcBrainScriptTest, APersonWithoutARecordRunsNothingAndAnswersZeroForItsOrigin) {
    std::unique_ptr<FMNpc> p = person(nullptr);
    // The person stands and faces somewhere other than zero, so an origin of zero cannot be
    // mistaken for its current placement.
    p->setPosition({100.0f, 0.0f, 200.0f, 0.0f});
    p->setRotation({0.0f, 1.0f, 0.0f, 0.0f});
    // In range even the loaded wait script could run, so silence shows that the missing record
    // stops both scripts and not just the person's own.
    p->brain->setIsRange(true);
    printed.clear();
    frames(*p, 2);
    EXPECT_EQ(printed, "");
    const Vector4 origin = p->brain->getOriginPosition();
    const Vector4 facing = p->brain->getOriginRotation();
    EXPECT_EQ(origin.x, 0.0f);
    EXPECT_EQ(origin.z, 0.0f);
    EXPECT_EQ(facing.y, 0.0f);

    // With a record: its metres x 100 and its facing in degrees.
    FieldNpcData record;
    record.charaTag = kPerson;
    record.posX = 1.5f;
    record.posY = 0.5f;
    record.posZ = -2.0f;
    record.rotationY = 45.0f;
    std::unique_ptr<FMNpc> placed = person(&record);
    // The mover is turning toward 10 degrees, yet the origin's y must still read 45, because y is
    // taken from the record and replaces the mover's value.
    placed->brain->moveRotationY(10.0f, 1.0f);  // the mover's x and z stay
    const Vector4 home = placed->brain->getOriginPosition();
    EXPECT_FLOAT_EQ(home.x, 150.0f);
    EXPECT_FLOAT_EQ(home.y, 50.0f);
    EXPECT_FLOAT_EQ(home.z, -200.0f);
    EXPECT_FLOAT_EQ(home.w, 0.0f);
    EXPECT_FLOAT_EQ(placed->brain->getOriginRotation().y, 45.0f);
}

TEST_F(NpcBrainScriptTest, APersonBrainAScriptBuildsAnswersNeutrallyAndDoesNothing) {
    printed.clear();
    ASSERT_EQ(core->loadScript("npc_probe", 0), 0);
    EXPECT_EQ(core->runScript("npc_probe"), 0);
    EXPECT_EQ(printed, "0,0,0,0,false");

    // The same brain built from C++: update still answers true, and the talk calls accept a
    // missing character and a null target.
    FMBrainNpc brain;
    EXPECT_EQ(brain.record, nullptr);
    EXPECT_TRUE(brain.update(0.1f));
    brain.updateTalkReaction(0.1f);
    brain.onTalkStart(nullptr, false);
    EXPECT_EQ(brain.talking, 0);
    // Set by hand, since onTalkStart leaves it at 0 here. onTalkEnd has to clear the flag even
    // when there is no look or balloon to undo.
    brain.talking = 1;
    brain.onTalkEnd();
    EXPECT_EQ(brain.talking, 0);
    EXPECT_TRUE(characters->talkBalloons.empty());
}

// ---- the event brain -----------------------------------------------------------------------

TEST(FieldEventBrain, ItMovesAlongItsMoveAloneAndKeepsItsRotation) {
    FMICharacter character(kPerson, -1, -1, kBrainKindEvent);
    ASSERT_TRUE(character.setBrain(kBrainKindEvent, true));
    FMIBrain& brain = *character.brain;
    ASSERT_NE(dynamic_cast<FMBrainEvent*>(&brain), nullptr);
    brain.setRotationAtOnce({0.0f, 1.0f, 0.0f, 0.0f});
    // The turn, the scaling and the timer are started so that update has something to leave alone.
    // After half a second a brain that advanced them would show other values than 1, 1 and 2.
    brain.moveRotationY(90.0f, 1.0f);
    brain.moveScale({2.0f, 2.0f, 2.0f, 0.0f}, 1.0f);
    brain.setTimer(2.0f);
    // The third value of a line is its speed: 100 a second.
    brain.movePosition({100.0f, 0.0f, 0.0f, 0.0f}, 100.0f);

    // 100 units at 100 a second take one second: 50 after the first half second, 100 after the
    // second. moveDelta stays zero although the mover advanced.
    EXPECT_TRUE(brain.update(0.5f));
    EXPECT_NEAR(brain.getMoverPosition().x, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(brain.getRotationValue().y, 1.0f) << "the rotation is the event's to set";
    EXPECT_FLOAT_EQ(brain.getScaleValue().x, 1.0f);
    EXPECT_FLOAT_EQ(brain.getTimer(), 2.0f);
    EXPECT_EQ(brain.moveDelta.x, 0.0f);
    brain.update(0.5f);
    EXPECT_NEAR(brain.getMoverPosition().x, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(brain.getRotationValue().y, 1.0f);
}

// ---- the call ------------------------------------------------------------------------------

std::vector<std::string>& traceLines() {
    // The trace hook is a plain function and cannot carry a fixture, so the lines live in a
    // static. They outlast a test, which is why SetUp clears them.
    static std::vector<std::string> lines;
    return lines;
}
// The people's lines only.
void keepTraceLine(const std::string& line) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    if (line.rfind("field person ", 0) == 0) traceLines().push_back(line);
}

// The screen projection of the game-mode manager: every actor on screen or off it.
class ScreenBridge : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    // The command is ignored, so the same point is answered whichever actor is asked about. The x
    // of -20 lies left of the screen's edge.
    GameModeQueryAnswer queryValue(const GameModeCommand&) override {
        GameModeQueryAnswer answer;
        answer.found = true;
        answer.position[0] = onScreen ? 640.0f : -20.0f;
        answer.position[1] = 360.0f;
        return answer;
    }
    bool onScreen = true;
};

using Data = fm_people_data_test::ScopedPeopleData;

// A person at the origin facing +z whose message chain is three pages long, a second person, and
// the player; the balloons come from the element core.
struct CallScene {
    // Declared first because core is a reference into it and is bound in the constructor's
    // initialiser list.
    FMElementCore elements;
    FMCharacterCore& core;
    FMPlayer* player;
    FieldNpcData records[2];
    FMNpc* person = nullptr;
    FMBrainNpc* brain = nullptr;

    CallScene(std::int32_t target, float senseRange)
        : core(*elements.characterCore()), player(vantor::newObject<FMPlayer>()) {
        core.player = player;  // the manager's from now on
        player->charaId = kPlayerChara;
        records[0] = Data::person(kPerson, Data::message(11, 12, "one"));
        records[0].eTargetCharaTag = target;
        // The record's range is whole metres while positions are centimetres: 5 reaches 500 units,
        // so 300 is inside and 501 just outside.
        records[0].senseRange = static_cast<std::int32_t>(senseRange);
        records[0].waitMotionTag = kMotionFWait;
        records[1] = Data::person(kOtherPerson, Data::message(13, -1, "other"));
        person = core.createPerson(kPerson, 0, &records[0], {});
        FMNpc* other = core.createPerson(kOtherPerson, 0, &records[1], {});
        person->activate(true);
        other->activate(true);
        person->chara->lookBone = 1;
        brain = dynamic_cast<FMBrainNpc*>(person->brain);
        EXPECT_NE(brain, nullptr);
    }
    // The player the distance away, the angle off the person's facing (degrees).
    void playerAt(double degrees, double distance) {
        const double r = degrees * kPi / 180.0;
        // Sine goes to x and cosine to z because the person faces +z: 0 degrees is straight ahead
        // and 90 is along +x. At 80 degrees and 300 units the player stands near (295.4, 0, 52.1).
        player->setPosition({static_cast<float>(distance * std::sin(r)), 0.0f,
                             static_cast<float>(distance * std::cos(r)), 0.0f});
    }
    void frames(int count, float dt) {
        // Only the brain is stepped, not the character or the manager, so what a test sees change
        // comes from the brain's own update.
        for (int i = 0; i < count; ++i) brain->update(dt);
    }
    bool balloonOpen() const { return core.talkBalloons.count(kPerson) != 0; }
    // Needs an open balloon, since at() expects an entry for the person. Check balloonOpen()
    // first.
    std::int32_t page() const { return core.talkBalloons.at(kPerson)->getCurrentPageIndex(); }
};

class NpcCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second number links to the next message: 11 to 12 to 14, where -1 ends the chain.
        // That gives pages 0, 1 and 2. Message 13 stands alone for the other person.
        data.addMessage(Data::message(11, 12, "one"));
        data.addMessage(Data::message(12, 14, "two"));
        data.addMessage(Data::message(14, -1, "three"));
        data.addMessage(Data::message(13, -1, "other"));
        data.apply();
        setEventBridgeServices(&screen);
        traceLines().clear();
        setFieldTraceHook(&keepTraceLine);
    }
    void TearDown() override {
        // Both settings are global and screen is a member of this fixture, so leaving the pointer
        // set would let a later test reach a destroyed object.
        setFieldTraceHook(nullptr);
        setEventBridgeServices(nullptr);
    }

    Data data;
    ScreenBridge screen;
};

TEST_F(NpcCallTest, WhoCallsOutLooksAndPlaysTheCall) {
    struct Case {
        const char* what;
        std::int32_t target;
        double degrees;
        double distance;
        bool onScreen;
        bool calls;
        std::int32_t looksAt;  // -1: no look
        bool callMotion;
    };
    // The limits are tested from both sides: 80 degrees calls and 81 does not, and 501 units is
    // past the 500 of the range. Target 593 drops the facing test but keeps the range test. A
    // target person who is not there still gets the call and its motion, just no look.
    const Case cases[] = {
        {"the player 80 degrees off, in range", 0, 80.0, 300.0, true, true, kPlayerChara, true},
        {"81 degrees off", 0, 81.0, 300.0, true, false, -1, false},
        {"out of range", 0, 0.0, 501.0, true, false, -1, false},
        {"off the screen", 0, 0.0, 300.0, false, false, -1, false},
        {"no target", -1, 0.0, 300.0, true, false, -1, false},
        {"no facing test: from behind", 593, 180.0, 300.0, true, true, -1, false},
        {"no facing test: out of range", 593, 180.0, 501.0, true, false, -1, false},
        {"another person", kOtherPerson, 10.0, 300.0, true, true, kOtherPerson, true},
        {"a person who is not there", 77, 10.0, 300.0, true, true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp ran once for the whole table, so each row has to empty the trace itself.
        traceLines().clear();
        screen.onScreen = c.onScreen;
        CallScene scene(c.target, 5.0f);
        scene.playerAt(c.degrees, c.distance);
        scene.frames(1, 0.1f);
        EXPECT_EQ(scene.brain->talking, c.calls ? 1 : 0);
        EXPECT_EQ(scene.balloonOpen(), c.calls);
        EXPECT_EQ(scene.core.isTalking(scene.person), c.calls);
        EXPECT_EQ(scene.person->chara->isLookFollowing(), c.looksAt != -1);
        if (c.looksAt != -1) {
            const Chara& body = *scene.person->chara;
            EXPECT_EQ(body.lookTargetKind, 1);
            // The look names its target by character id: the player is target 0 in the record but
            // is looked at as id 2, the charaId given in the scene.
            EXPECT_EQ(body.lookTargetId, c.looksAt);
            EXPECT_EQ(body.lookTargetPoint, 3);
            EXPECT_FLOAT_EQ(body.lookGain, 1.0f);
            EXPECT_FLOAT_EQ(body.lookDamping, 0.8f);
            EXPECT_FLOAT_EQ(body.lookSnap, 1.0f);
        }
        // Without a facing test the person opens its balloon but stays in its wait motion.
        EXPECT_EQ(scene.person->motionTag, c.callMotion ? kMotionCall : kMotionFWait);
        if (c.callMotion) {
            EXPECT_EQ(scene.person->motionVariant, 0);
            // The call is played once and not looped.
            EXPECT_FALSE(scene.person->chara->motionController.current().loop);
        }
        EXPECT_EQ(traceLines(), c.calls ? std::vector<std::string>{"field person 30 call"}
                                        : std::vector<std::string>{});
    }
}

TEST_F(NpcCallTest, TheBalloonTurnsEveryThreeSecondsAndClosesWhenThePlayerLeavesTheCone) {
    CallScene scene(0, 5.0f);
    scene.playerAt(0.0, 300.0);
    // The update that starts the call already counts its half second. Five updates make 2.5 s and
    // keep page 0, and the sixth reaches 3 s and turns the page.
    scene.frames(1, 0.5f);
    ASSERT_TRUE(scene.balloonOpen());
    EXPECT_EQ(scene.page(), 0);
    scene.frames(4, 0.5f);
    EXPECT_EQ(scene.page(), 0) << "2.5 s";
    scene.frames(1, 0.5f);
    EXPECT_EQ(scene.page(), 1) << "3 s";
    scene.frames(6, 0.5f);
    EXPECT_EQ(scene.page(), 2) << "6 s";
    scene.frames(3, 0.5f);
    // Nine more updates have passed since page 1 came up: six led to the turn at 6 s and three
    // count 1.5 s. The time restarts at each page and does not add up over the call.
    EXPECT_FLOAT_EQ(scene.brain->talkTime, 1.5f);

    // One degree past the limit ends the call in a single update: the time, the balloon and the
    // look are all reset.
    scene.playerAt(81.0, 300.0);
    scene.frames(1, 0.5f);
    EXPECT_EQ(scene.brain->talking, 0);
    EXPECT_FLOAT_EQ(scene.brain->talkTime, 0.0f);
    EXPECT_FALSE(scene.balloonOpen());
    EXPECT_FALSE(scene.person->chara->isLookFollowing());
    EXPECT_EQ(traceLines(), (std::vector<std::string>{
                                "field person 30 call", "field person 30 balloon page 1",
                                "field person 30 balloon page 2", "field person 30 call end"}));
}

TEST_F(NpcCallTest, TheBalloonClosesOnItsLastPageAndTheCallEndsWhenThePersonLeavesTheScreen) {
    CallScene scene(0, 5.0f);
    scene.playerAt(0.0, 300.0);
    // 18 updates of 0.5 s are 9 s: turns at 3 s and 6 s, then the balloon closes at 9 s with no
    // page left. The talking flag is separate from the balloon and stays set.
    scene.frames(18, 0.5f);
    EXPECT_FALSE(scene.balloonOpen()) << "closed after its third page";
    EXPECT_EQ(scene.brain->talking, 1) << "the call lasts while the player stays";

    screen.onScreen = false;
    scene.frames(1, 0.5f);
    EXPECT_EQ(scene.brain->talking, 0);
    EXPECT_FALSE(scene.person->chara->isLookFollowing());
    EXPECT_EQ(traceLines().back(), "field person 30 call end");
}

TEST_F(NpcCallTest, APersonWithoutARecordNeverCalls) {
    CallScene scene(0, 5.0f);
    FMNpc* stranger = scene.core.createPerson(40, 0, nullptr, {});
    stranger->activate(true);
    auto* brain = dynamic_cast<FMBrainNpc*>(stranger->brain);
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->record, nullptr);
    scene.playerAt(0.0, 100.0);
    // 40 updates of 0.1 s are 4 s, longer than a page lasts, with the player 1 m straight ahead.
    // The scene's other persons are not updated here, so a trace line could only come from the
    // stranger.
    for (int i = 0; i < 40; ++i) brain->update(0.1f);
    EXPECT_EQ(brain->talking, 0);
    EXPECT_EQ(scene.core.talkBalloons.count(40), 0u);
    EXPECT_FALSE(scene.core.isTalking(stranger));
    EXPECT_TRUE(traceLines().empty());
}

}  // namespace fm_brain_npc_test
