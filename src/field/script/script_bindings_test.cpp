// The table "SQ" as scripts use it: classes, brain methods, functions, argument errors and brains
// that die under a script.
#include "field/script/script_bindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/random.h"
#include "app/modes/core/object_heap.h"
#include "camera/effect/move_data.h"
#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "event/script/event.h"
#include "event/script/event_data.h"
#include "event/script/event_targets.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_enemy.h"
#include "field/script/script_core.h"
#include "field/script/script_test_support.h"
#include "field/state/fm_state_core.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "scene/chara/chara_base.h"
#include "scene/curve/curve_file.h"
#include "script/api.h"
#include "script/bind/sqrat.h"
#include "script/host.h"
#include "script/string_table.h"
#include "script/vm.h"

namespace script_bindings_test {

using fm_character_core_test::LentCharacters;
using nspSQ::programMacro;
using nspSQ::ScriptCore;
using nspSQ::ScriptVector3;

// A person as these tests use it: the character of model 3 with no engine character of its own.
class TestPerson : public FMNpc {
public:
    // Id 7 is what getCharaTag answers in the method table; tests that need another person pass
    // their own id, such as 8 for the stranger.
    explicit TestPerson(std::int32_t id = 7) : FMNpc(id, -1, kBrainKindNpc, 0, -1, nullptr) {
        // The base constructor has already run here, so whatever engine character it made is given
        // back first. Tests that need one hang their own local on the pointer.
        releaseChara(chara);
        // Set in the body, after the base constructor was given -1; getCharaBaseTag answers this
        // 3.
        modelId = 3;
    }
};

// What scripts hand to the test through keepVector / keepFloat.
std::vector<Vector4>& keptVectors() {
    // A function static outlives each test, so SetUp clears both lists; without that, the size
    // checks would also count values kept by an earlier test.
    static std::vector<Vector4> kept;
    return kept;
}
std::vector<float>& keptFloats() {
    static std::vector<float> kept;
    return kept;
}
// Keeps all four components, so a test can also check w, which scripts have no getter for.
void keepVector(const ScriptVector3& v) { keptVectors().push_back(v.toVector4()); }
void keepFloat(float f) { keptFloats().push_back(f); }

// The user pointer is the fixture's printed string, as handed to setPrintFunction. Text is
// appended by length, so it need not end in a zero.
void appendPrinted(void* user, const char* text, std::size_t length) {
    static_cast<std::string*>(user)->append(text, length);
}

void expectVector(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

// Prints a result as "<type>:<value>", a Vector3 as "Vector3:x,y,z".
const char kDescribe[] =
    "function describe(r) {\n"
    "  if (typeof r != \"instance\" || !(r instanceof SQ.Vector3)) return typeof r + \":\" + r;\n"
    "  return \"Vector3:\" + r.getX() + \",\" + r.getY() + \",\" + r.getZ();\n"
    "}\n";

// Bridge services standing for a live game-mode manager: they keep what is pushed and run.
class MacroBridge : public EventBridgeServices {
public:
    // Whatever was pushed is kept by pointer until the bridge goes, so a test can still read an
    // event's sequence after the script has ended. The deletion here matches the true that
    // pushEvent returned.
    ~MacroBridge() override {
        for (Event* event : pushed) vantor::deleteObject(event);
    }
    bool hasGameModeManager() override { return true; }
    // The two lists grow together: entry i of positions belongs to entry i of pushed.
    bool pushEvent(Event* event, std::int32_t position) override {
        pushed.push_back(event);
        positions.push_back(position);
        return true;
    }
    // Drains the source until fetchCommand answers false, storing a copy of each command's words.
    // The event itself is only borrowed here and is not added to pushed, so the destructor leaves
    // it alone.
    void dispatchEventCommands(Event& source, float, bool) override {
        std::vector<std::int32_t> words;
        while (source.fetchCommand(words, true)) commands.push_back(words);
    }

    std::vector<Event*> pushed;
    std::vector<std::int32_t> positions;
    std::vector<std::vector<std::int32_t>> commands;
};

// Looks at the whole buffer, not just the words a test wrote. That lets it prove both that a
// handover cleared everything and that a refused index wrote nowhere.
bool macroIsZero() {
    for (std::int32_t w : programMacro())
        if (w != 0) return false;
    return true;
}

class ScriptBindingsTest : public ::testing::Test {
protected:
    // The order matters: the script root must be open before any script is written and loaded, the
    // print function must be set before output is collected, and describe is run last as an
    // ordinary script. It stays in the root table, so later scripts of the same test can call it.
    void SetUp() override {
        // system block, main, default, unaligned, sound
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {2 << 20, 1 << 20, 4 << 20, 8 << 20, 1 << 20}));
        core = std::make_unique<ScriptCore>();
        ASSERT_TRUE(core->initialize());
        vm = core->getVM();
        // The VM keeps the address of printed from here on, so the string must stay where it is
        // for as long as the core lives.
        sq::setPrintFunction(*vm, &appendPrinted, &printed);
        Sqrat::RootTable(vm).Func("keepVector", &keepVector).Func("keepFloat", &keepFloat);
        keptVectors().clear();
        keptFloats().clear();
        ASSERT_EQ(run(kDescribe), 0);
    }

    // Everything reset here outlives a single test: the registered bridge, the state core, and the
    // macro and position buffers. A test that left words in the macro buffer would otherwise
    // change what the next one hands over.
    void TearDown() override {
        setEventBridgeServices(nullptr);
        // Members are destroyed in reverse order, which would take printed away before the core.
        // Resetting the core here ends the VM while its print target still exists and the script
        // root is still open.
        core.reset();
        FMStateCore::destroy();
        programMacro().fill(0);
        programPositions().clear();
        root.close();
    }

    // Writes the text as a new script, loads it (transient) and runs it: runScript's answer.
    int run(const std::string& text) {
        // Each text gets a name of its own, since a script is found again by name once loaded. The
        // counter starts anew with each test's fixture; describe takes case1, so a test's first
        // script is case2.
        const std::string name = "case" + std::to_string(++m_scripts);
        root.writeScript(name, text);
        // This is an EXPECT because a fatal assertion would need a void function; a failed load is
        // recorded and the run still goes ahead.
        EXPECT_EQ(core->loadScript(name, 0), 0) << text;
        // Cleared after loading and before running, so printed holds the text of the latest run
        // only, including any error report it produced.
        printed.clear();
        // The tests rely on two answers: 0 for a script that ran to its end and 2 for one stopped
        // by an error.
        return core->runScript(name);
    }
    // The printed text of a script that must run.
    std::string output(const std::string& text) {
        // The printed text is added to the failure message because a script's error report goes
        // through the same print function. The text is returned even when the run failed, so the
        // caller's comparison fails as well.
        EXPECT_EQ(run(text), 0) << text << "\n" << printed;
        return printed;
    }
    // Copies the bytes by length out of the VM's last error, so the result does not depend on the
    // VM's string staying alive. An error that is not a string yields a marker that matches no
    // expected message.
    std::string errorText() const {
        const sq::Value& e = sq::lastError(*vm);
        if (!e.is(sq::Type::String)) return "<not a string>";
        return std::string(e.as<sq::String>()->bytes(), e.as<sq::String>()->length());
    }

    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::unique_ptr<ScriptCore> core;
    sq::VM* vm = nullptr;
    std::string printed;

private:
    int m_scripts = 0;
};

// ---- Names
// ---------------------------------------------------------------------------------------

TEST_F(ScriptBindingsTest, ConstantsAreBareNamesAndEverythingElseLivesInSQ) {
    // The constants need no "SQ." in front. The middle one is compared inside the script, so the
    // test shows true rather than the decimal form of 0x7F000000.
    EXPECT_EQ(output("print(MOTION_RUN + \",\" + (ECT_END == 0x7F000000) + \",\" + MOTION_WAIT);"),
              "49,true,0");
    // The six classes and the twenty-two functions, and nothing of them in the root table.
    EXPECT_EQ(output("local names = [\"Vector3\", \"Vector4\", \"Matrix4\", \"FMChara\", "
                     "\"FMEnemy\", \"FMNpc\", \"import\", \"getPlayer\", \"getActiveChara\", "
                     "\"getVector3\", \"isEventExec\", \"getEventFlagValue\", \"setForceEncount\", "
                     "\"printVector3\", \"getXByVector3\", \"getYByVector3\", \"getZByVector3\", "
                     "\"execProgramMacroFast\", \"execProgramMacro\", "
                     "\"execProgramMacroAddMode\", \"copyProgramMacro\", \"getDirY\", "
                     "\"getDirAll\", \"randRange\", \"randRangeF\", \"randPM\", \"randPercent\", "
                     "\"setProgramPosXYZ\"];\n"
                     "local inSQ = 0; local inRoot = 0; local members = 0;\n"
                     "foreach (name in names) {\n"
                     "  if (name in SQ) inSQ++;\n"
                     "  if (name in getroottable()) inRoot++;\n"
                     "}\n"
                     "foreach (k, v in SQ) members++;\n"
                     "print(inSQ + \",\" + inRoot + \",\" + members + \",\" + typeof SQ.FMChara + "
                     "\",\" + typeof SQ.getPlayer);"),
              "28,0,28,class,function");
    // Without the table name the lookup fails at run time, hence 2. The next check makes the same
    // call through SQ, which succeeds and gives null as there is no character manager yet.
    EXPECT_EQ(run("getPlayer();"), 2);
    EXPECT_EQ(output("print(SQ.getPlayer());"), "null");
    // A name the constants lack compiles as a lookup and fails when run.
    EXPECT_EQ(run("local tag = MOTION_EV_ACT_35;"), 2);
    // The values keep counting across the name that is absent: 30 is 114 and 41 is 114 + 11 = 125.
    EXPECT_EQ(output("print(MOTION_EV_ACT_30 + \",\" + MOTION_EV_ACT_41);"), "114,125");
}

// ---- Classes
// -------------------------------------------------------------------------------------

TEST_F(ScriptBindingsTest, ValueClassesConstructReadAndCopy) {
    // equal assigns and returns its receiver, so r is the same instance as a. Zeroing b afterwards
    // leaves a at 1.5,-2,3, which shows that the values were copied and not shared.
    EXPECT_EQ(output("local a = SQ.Vector3(); local b = SQ.getVector3(1.5, -2, 3);\n"
                     "print(a.getX() + \",\" + a.getY() + \",\" + a.getZ() + \";\");\n"
                     "local r = a.equal(b); b.equal(SQ.Vector3());\n"
                     "print((r == a) + \",\" + a.getX() + \",\" + a.getY() + \",\" + a.getZ() +"
                     " \",\" + b.getX() + \";\");\n"
                     "local v = SQ.Vector4(); local w = SQ.Vector4();\n"
                     "print((v.equal(w) == v) + \",\" + v.getX() + v.getY() + v.getZ() + \",\" + "
                     "(\"getW\" in v) + \";\");\n"
                     "local m = SQ.Matrix4(); print((m.equal(SQ.Matrix4()) == m) + \",\" + "
                     "(\"getX\" in m));"),
              "0,0,0;true,1.5,-2,3,0;true,000,false;true,false");
    // equal copies w as well, which only the brain's custom vectors carry.
    FMCharacterCore characters;
    LentCharacters lent(characters);
    TestPerson person;
    ASSERT_TRUE(person.setBrain(kBrainKindNpc, true));
    person.updating = 1;
    lent.person(&person);
    // The w of 5 is written from C++ because a vector made by getVector3 has w 0. It then travels
    // through getCustomPos, equal and setCustomRot, and would arrive as 0 if any of them dropped
    // it.
    person.brain->customPos = {7, 8, 9, 5};
    EXPECT_EQ(run("local b = SQ.getActiveChara(); local a = SQ.Vector3();"
                  "a.equal(b.getCustomPos()); b.setCustomRot(a);"),
              0);
    expectVector(person.brain->customRot, 7, 8, 9, 5);
    // The value classes are unrelated to the binding: a Vector4 is refused where a Vector3 is
    // wanted, although both offer getX, getY and getZ.
    EXPECT_EQ(run("SQ.Vector3().equal(SQ.Vector4());"), 2);
    EXPECT_EQ(errorText(), "parameter 1 has an invalid type 'instance' ; expected: 'Vector3'");
}

// The base class only serves as the type of borrowed brains, so calling it raises an error. The
// two derived kinds can be built, and each instance keeps its own values: 4 in the enemy does not
// disturb 5 in the person.
TEST_F(ScriptBindingsTest, BrainClassesConstructOnlyTheKinds) {
    EXPECT_EQ(run("SQ.FMChara();"), 2);
    EXPECT_EQ(errorText(), "this class cannot be constructed from scripts");
    EXPECT_EQ(
        output("local e = SQ.FMEnemy(); e.setCustomParam(4); local n = SQ.FMNpc();\n"
               "n.setCustomParam(5); n.setState(6);\n"
               "print(e.getCustomParam() + \",\" + n.getCustomParam() + \",\" + n.getState() +"
               " \",\" + (e instanceof SQ.FMChara) + \",\" + (n instanceof SQ.FMEnemy) + "
               "\",\" + e.getIsJudgeRange());"),
        "4,5,6,true,false,true");
    // The re-bound methods belong to each kind's class.
    EXPECT_EQ(output("print((SQ.FMEnemy.getCustomParam != SQ.FMChara.getCustomParam) + \",\" + "
                     "(SQ.FMNpc.getState == SQ.FMChara.getState));"),
              "true,true");
    // These are instances that scripts built themselves; the last test covers the same refusal for
    // a borrowed brain.
    for (const char* text : {"clone SQ.FMEnemy();", "clone SQ.FMNpc();"}) {
        EXPECT_EQ(run(text), 2) << text;
        EXPECT_EQ(errorText(), "this object cannot be copied");
    }
}

// ---- FMChara methods
// -----------------------------------------------------------------------------

struct Scene {
    // The three objects a row may set up or inspect. They are references to locals of one loop
    // pass, so nothing may keep a Scene beyond its row.
    FMICharacter& chara;
    FMIBrain& brain;
    vantor::VNCharacterBase& engine;
};

// One row of the method table. prepare runs before the script and check after it, and either may
// be null. Both are plain function pointers, so the lambdas in the table cannot capture anything
// and must reach their data through Scene.
struct MethodCase {
    std::string call;      // on the active brain b
    std::string expected;  // describe(result)
    void (*prepare)(Scene&);
    void (*check)(Scene&);
};

// Gives the brain a move that is still under way. Rows that ask about a move or stop one would
// prove nothing if it had already ended. The assertion leaves only this function; the row itself
// goes on.
void startMove(Scene& s) {
    s.brain.positionMover->setMoveData(
        MdNormal::create({0, 0, 0, 0}, {100, 0, 0, 0}, 2.0f, {0, 0, 0, 0}));
    ASSERT_TRUE(s.brain.positionMover->getMoveData()->isMoving());
}

// One row per bound method, in which a value is either planted and read by the script or set by
// the script and read back from C++. The curve number is only known at run time, so it is pasted
// into the setAlpha call as text, which is why call is a std::string.
std::vector<MethodCase> methodCases() {
    const std::string alphaCurve = std::to_string(vantor::getCurveEasingBase());
    return {
        {"setMotionTag(49, 2, 0.25, 1.5, true, false)", "null:null", nullptr,
         [](Scene& s) {
             // The numeric arguments all differ, so two of them bound in the wrong order would
             // show up here.
             EXPECT_EQ(s.chara.motionTag, 49);
             EXPECT_EQ(s.chara.motionVariant, 2);
             EXPECT_FLOAT_EQ(s.chara.motionBlend, 0.25f);
             EXPECT_FLOAT_EQ(s.chara.motionSpeed, 1.5f);
             EXPECT_TRUE(s.chara.motionLoop);
         }},
        {"setState(5)", "null:null", nullptr, [](Scene& s) { EXPECT_EQ(s.brain.state, 5); }},
        {"getState()", "integer:6", [](Scene& s) { s.brain.state = 6; }, nullptr},
        {"setTimer(2.5)", "null:null", nullptr,
         [](Scene& s) { EXPECT_FLOAT_EQ(s.brain.timer, 2.5f); }},
        {"getTimer()", "float:1.5", [](Scene& s) { s.brain.timer = 1.5f; }, nullptr},
        {"setIsRange(true)", "null:null", nullptr, [](Scene& s) { EXPECT_EQ(s.brain.isRange, 1); }},
        {"getIsRange()", "bool:true", [](Scene& s) { s.brain.isRange = 1; }, nullptr},
        {"setIsJudgeRange(false)", "null:null", nullptr,
         [](Scene& s) { EXPECT_EQ(s.brain.isJudgeRange, 0); }},
        {"getIsJudgeRange()", "bool:false", [](Scene& s) { s.brain.isJudgeRange = 0; }, nullptr},
        {"setCustomParam(9)", "null:null", nullptr,
         [](Scene& s) { EXPECT_EQ(s.brain.customParam, 9); }},
        {"getCustomParam()", "integer:8", [](Scene& s) { s.brain.customParam = 8; }, nullptr},
        {"setCustomPos(SQ.getVector3(1, 2, 3))", "null:null", nullptr,
         [](Scene& s) { expectVector(s.brain.customPos, 1, 2, 3, 0); }},
        {"getCustomPos()", "Vector3:4,5,6",
         [](Scene& s) {
             s.brain.customPos = {4, 5, 6, 0};
         },
         nullptr},
        {"setCustomRot(SQ.getVector3(0.5, 1, 2))", "null:null", nullptr,
         [](Scene& s) { expectVector(s.brain.customRot, 0.5f, 1, 2, 0); }},
        {"getCustomRot()", "Vector3:-1,0,1",
         [](Scene& s) {
             s.brain.customRot = {-1, 0, 1, 0};
         },
         nullptr},
        {"getPosition()", "Vector3:10,20,30",
         [](Scene& s) {
             // The position is planted in the engine character's first transform, while rotation
             // and scale below are planted in the brain's movers. The three getters read from
             // different places.
             s.engine.transforms[0].translation = {10, 20, 30, 0};
         },
         nullptr},
        {"getRotation()", "Vector3:0.5,1,1.5",
         [](Scene& s) {
             s.brain.rotationMover->value = {0.5f, 1, 1.5f, 0};
         },
         nullptr},
        {"getScale()", "Vector3:2,3,4",
         [](Scene& s) {
             s.brain.scaleMover->value = {2, 3, 4, 0};
         },
         nullptr},
        {"getCharaBaseTag()", "integer:3", nullptr, nullptr},
        {"getCharaTag()", "integer:7", nullptr, nullptr},
        {"getMotionTag()", "integer:12", [](Scene& s) { s.chara.motionTag = 12; }, nullptr},
        {"getOldMotionTag()", "integer:11", [](Scene& s) { s.chara.prevMotionTag = 11; }, nullptr},
        {"movePosition(SQ.getVector3(100, 0, 50), 2)", "null:null", nullptr,
         [](Scene& s) {
             // No frame passes between the call and this check, so the move's end is compared and
             // not the current position. The null check comes first because the pointer is used
             // right after it.
             const MoveData* move = s.brain.positionMover->getMoveData();
             ASSERT_NE(move, nullptr);
             expectVector(move->getEnd(), 100, 0, 50, 0);
             EXPECT_TRUE(s.brain.isMovePosition());
         }},
        {"moveRotation(SQ.getVector3(0, 1, 0), 1)", "null:null", nullptr,
         [](Scene& s) {
             EXPECT_TRUE(s.brain.rotationMover->isMoving());
             expectVector(s.brain.rotationMover->target, 0, 1, 0, 0);
         }},
        {"moveScale(SQ.getVector3(2, 2, 2), 1)", "null:null", nullptr,
         [](Scene& s) {
             EXPECT_TRUE(s.brain.scaleMover->isMoving());
             expectVector(s.brain.scaleMover->target, 2, 2, 2, 0);
         }},
        {"movePositionXYZ(1, 2, 3, 0.5)", "null:null", nullptr,
         [](Scene& s) {
             const MoveData* move = s.brain.positionMover->getMoveData();
             ASSERT_NE(move, nullptr);
             expectVector(move->getEnd(), 1, 2, 3, 0);
         }},
        {"moveRotationY(270, 1)", "null:null", nullptr,
         [](Scene& s) {
             EXPECT_TRUE(s.brain.rotationMover->isMoving());
             // The script passes degrees and the mover holds radians, brought into the half turn
             // either side of zero: 270 degrees becomes 270 - 360 = -90, which is -1.5707964.
             // moveRotation above takes its vector as it is.
             EXPECT_NEAR(s.brain.rotationMover->target.y, -1.5707964f, 1e-5f);
         }},
        {"setPosition(SQ.getVector3(5, 6, 7))", "null:null", nullptr,
         [](Scene& s) { expectVector(s.chara.getPosition(), 5, 6, 7, 0); }},
        {"isMovePosition()", "bool:true", &startMove, nullptr},
        {"isMoveRotation()", "bool:true", [](Scene& s) { s.brain.rotationMover->running = 1; },
         nullptr},
        {"isEndMotin()", "bool:true", [](Scene& s) { s.chara.motionEnded = true; }, nullptr},
        {"isAlphaCurve()", "bool:true",
         [](Scene& s) {
             // Start 0 and end 1 with a length of 1 leave the curve running, since no time passes
             // before the script asks.
             s.chara.alphaCurve.start(vantor::getCurveEasingBase(), 0.0f, 1.0f, 1.0f);
             ASSERT_TRUE(s.chara.isAlphaCurveRunning());
         },
         nullptr},
        {"stopMovePosition()", "null:null", &startMove,
         [](Scene& s) { EXPECT_EQ(s.brain.positionMover->getMoveData(), nullptr); }},
        {"setRandomMotion()", "null:null", nullptr,
         [](Scene& s) { EXPECT_EQ(s.chara.randomizedFrames, 1); }},
        // No stage core, so no collision scene.
        {"isHitCollision()", "bool:false", &startMove, nullptr},
        // The player stands 50 ahead on the facing.
        {"isHitPreCollision()", "bool:true", nullptr, nullptr},
        {"setColor(0.5, 0.25, 1, 0.75, 0, 0)", "null:null", nullptr,
         [](Scene& s) { expectVector(s.engine.color, 0.5f, 0.25f, 1, 0.75f); }},
        {"setAlpha(0.25, 30, " + alphaCurve + ")", "null:null", nullptr,
         [](Scene& s) {
             EXPECT_TRUE(s.chara.isAlphaCurveRunning());
             // The script names only the end value. The start is the alpha the character has at
             // that moment, which is 1 for this fresh one.
             EXPECT_FLOAT_EQ(s.chara.alphaCurve.startValue(), 1.0f);
             EXPECT_FLOAT_EQ(s.chara.alphaCurve.endValue(), 0.25f);
         }},
        {"enableMapSymbol(false)", "null:null", nullptr,
         [](Scene& s) { EXPECT_EQ(s.chara.mapSymbolShown, 0); }},
        // Without the advertise core the icon calls do nothing.
        {"setEmotionIcon(5)", "null:null", nullptr, nullptr},
        {"unsetEmotionIcon()", "null:null", nullptr, nullptr},
        {"getPositionToPlayerBehind()", "Vector3:0,0,0", nullptr, nullptr},
        {"getPositionToPlayerEscape(30)", "Vector3:0,0,0", nullptr, nullptr},
        {"getPositionToPlayerLeave(2)", "Vector3:0,0,0", nullptr, nullptr},
        {"getRandomRangePosition()", "Vector3:0,0,0", nullptr, nullptr},
        {"getOriginPosition()", "Vector3:0,0,0", nullptr, nullptr},
        {"getOriginRotation()", "Vector3:0,0,0", nullptr, nullptr},
        {"getWaitTime()", "float:0", nullptr, nullptr},
        {"getMoveSpeed()", "float:1", nullptr, nullptr},
        {"isRangeIn(SQ.getVector3(1, 0, 0))", "bool:false", nullptr, nullptr},
        {"isMaxRangeIn(SQ.getVector3(1, 0, 0))", "bool:false", nullptr, nullptr},
        {"isForceEncount()", "bool:true", [](Scene& s) { s.brain.forceEncount = 1; }, nullptr},
    };
}

TEST_F(ScriptBindingsTest, EachMethodReachesTheBrainOperationOfItsName) {
    const std::vector<MethodCase> cases = methodCases();
    std::set<std::string> names;
    // Takes the text before the first parenthesis, so "setState(5)" counts as setState.
    for (const MethodCase& c : cases) names.insert(c.call.substr(0, c.call.find('(')));
    // Each name appears in one row, so the set has as many entries as the table. A dropped or
    // doubled row changes the count and stops the test before any row runs.
    ASSERT_EQ(names.size(), 52u);

    FMCharacterCore characters;
    LentCharacters lent(characters);
    FMPlayer player;
    // 50 along z is what makes isHitPreCollision answer true for a person at the origin facing
    // that way. Moving the player would change that row.
    player.position = {0, 0, 50, 0};
    lent.player(&player);
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh person with a base brain for every call.
        TestPerson person;
        // Declared after person, so it is destroyed first. The person must therefore have let go
        // of it by the end of the pass, which the last statement of the loop sees to.
        Chara engine;
        person.chara = &engine;
        // A plain base brain and not one from setBrain, because many rows expect the base answers,
        // such as 0,0,0 for the player-relative positions and 1 for the move speed. It is made on
        // the heap because the person takes it over.
        person.adoptBrain(vantor::newObject<FMIBrain>(&person));
        ASSERT_NE(person.brain, nullptr);
        // getActiveChara finds a character by this flag; with 0 the script's b would be null and
        // every row would fail.
        person.updating = 1;
        lent.person(&person);
        Scene scene{person, *person.brain, engine};
        if (c.prepare != nullptr) c.prepare(scene);
        EXPECT_EQ(output("local b = SQ.getActiveChara(); print(describe(b." + c.call + "));"),
                  c.expected);
        if (c.check != nullptr) c.check(scene);
        // The person is a local of this pass, so the manager must give up its pointer before the
        // pass ends. The player is then lent again for the next row.
        lent.takeBack();
        lent.player(&player);
        person.chara = nullptr;
    }
}

// A kind overriding every slot scripts reach through the virtual table.
class OverridingBrain : public FMIBrain {
public:
    using FMIBrain::FMIBrain;
    // 13 from a script, -100 after unsetting and the initial -1 are all different, so the test can
    // tell a missing call from either operation.
    void setEmotionIcon(std::int32_t kind) override { icon = kind; }
    void unsetEmotionIcon() override { icon = -100; }
    Vector4 getPositionToPlayerBehind() const override { return {1, 0, 0, 0}; }
    // The argument comes back as x, which shows that it reached the override unchanged; y tells
    // this method from getPositionToPlayerLeave below.
    Vector4 getPositionToPlayerEscape(float spread) const override { return {spread, 2, 0, 0}; }
    Vector4 getPositionToPlayerLeave(float distance) const override { return {distance, 3, 0, 0}; }
    Vector4 getRandomRangePosition() const override { return {4, 0, 0, 0}; }
    float getWaitTime() const override { return 6.5f; }
    float getMoveSpeed() const override { return 7.5f; }
    // The two limits differ so that one position separates the two calls: x = 15 is above 10 but
    // not above 20, giving true here and false for isMaxRangeIn.
    bool isRangeIn(const Vector4& position) const override { return position.x > 10; }
    bool isMaxRangeIn(const Vector4& position) const override { return position.x > 20; }
    Vector4 getOriginPosition() const override { return {8, 0, 0, 0}; }
    Vector4 getOriginRotation() const override { return {9, 0, 0, 0}; }
    bool isForceEncount() const override { return true; }

    std::int32_t icon = -1;
};

TEST_F(ScriptBindingsTest, ABrainPushedAsFMCharaAnswersItsKindsOverrides) {
    FMCharacterCore characters;
    LentCharacters lent(characters);
    TestPerson person;
    // The person owns the brain once it is adopted. The raw pointer stays usable for the icon
    // checks because the person lives to the end of the test.
    auto* brain = vantor::newObject<OverridingBrain>(&person);
    person.adoptBrain(brain);
    person.updating = 1;
    lent.person(&person);
    EXPECT_EQ(output("local b = SQ.getActiveChara(); local v = SQ.getVector3(15, 0, 0);\n"
                     "b.setEmotionIcon(13);\n"
                     "print(describe(b.getPositionToPlayerBehind()) + \";\" +\n"
                     "  describe(b.getPositionToPlayerEscape(30)) + \";\" +\n"
                     "  describe(b.getPositionToPlayerLeave(2.5)) + \";\" +\n"
                     "  describe(b.getRandomRangePosition()) + \";\" +\n"
                     "  describe(b.getOriginPosition()) + \";\" +\n"
                     "  describe(b.getOriginRotation()) + \";\" + b.getWaitTime() + \";\" +\n"
                     "  b.getMoveSpeed() + \";\" + b.isRangeIn(v) + \";\" + b.isMaxRangeIn(v) +"
                     " \";\" + b.isForceEncount());"),
              "Vector3:1,0,0;Vector3:30,2,0;Vector3:2.5,3,0;Vector3:4,0,0;Vector3:8,0,0;"
              "Vector3:9,0,0;6.5;7.5;true;false;true");
    EXPECT_EQ(brain->icon, 13);
    EXPECT_EQ(run("SQ.getActiveChara().unsetEmotionIcon();"), 0);
    EXPECT_EQ(brain->icon, -100);
}

// ---- Functions
// -----------------------------------------------------------------------------------

TEST_F(ScriptBindingsTest, VectorAndDirectionFunctions) {
    // The expected text holds the vector once, from the print line. printVector3 accepts the
    // vector but sends nothing through the print function.
    EXPECT_EQ(output("local v = SQ.getVector3(1.5, -2, 3); SQ.printVector3(v);\n"
                     "print(SQ.getXByVector3(v) + \",\" + SQ.getYByVector3(v) + \",\" + "
                     "SQ.getZByVector3(v));"),
              "1.5,-2,3");
    // Results go back through keepVector and keepFloat and not as text, so they can be compared
    // with C++ floats without loss from formatting. The order of the calls fixes the indices
    // checked below.
    ASSERT_EQ(run("local p = SQ.getVector3(1, 2, 3); keepVector(p);\n"
                  "keepFloat(SQ.getDirY(p, p));\n"
                  "keepFloat(SQ.getDirY(p, SQ.getVector3(2, 9, 3)));\n"
                  "keepFloat(SQ.getDirY(p, SQ.getVector3(1, 9, 2)));\n"
                  "keepVector(SQ.getDirAll(p, SQ.getVector3(1.001, 2.001, 3.001)));\n"
                  "keepVector(SQ.getDirAll(p, SQ.getVector3(1, 12, 3)));\n"
                  "keepVector(SQ.getDirAll(p, SQ.getVector3(1, -8, 3)));\n"
                  "keepVector(SQ.getDirAll(p, SQ.getVector3(2, 1, 4)));\n"),
              0);
    ASSERT_EQ(keptFloats().size(), 3u);
    EXPECT_EQ(keptFloats()[0], 0.0f);
    // From (1, 2, 3) to (2, 9, 3) the offset is (1, 7, 0). Only x and z count, so the angle is
    // atan2(1, 0), a quarter turn, and the 7 in height is ignored.
    EXPECT_FLOAT_EQ(keptFloats()[1], std::atan2(1.0f, 0.0f));
    // Here x stays and z falls by 1, giving atan2(0, -1), a half turn.
    EXPECT_FLOAT_EQ(keptFloats()[2], std::atan2(0.0f, -1.0f));
    ASSERT_EQ(keptVectors().size(), 5u);
    expectVector(keptVectors()[0], 1, 2, 3, 0);
    // An offset of 0.001 on each axis counts as no direction at all, so the answer is zero and not
    // an angle drawn from rounding noise.
    expectVector(keptVectors()[1], 0, 0, 0, 0);
    expectVector(keptVectors()[2], 1.5707964f, 0, 0, 0);
    // This target lies 10 below and the previous one 10 above, yet both give the same positive
    // pitch: the height difference enters without its sign.
    expectVector(keptVectors()[3], 1.5707964f, 0, 0, 0);
    // The offset is (1, -1, 1). The pitch sets the height 1 against the flat distance sqrt(1 + 1),
    // and the yaw is atan2(1, 1), an eighth of a turn.
    expectVector(keptVectors()[4], std::atan2(1.0f, std::sqrt(2.0f)), std::atan2(1.0f, 1.0f), 0, 0);
}

TEST_F(ScriptBindingsTest, EventProgressIsRead) {
    EventProgress& progress = eventProgress();
    // The progress record is shared by the whole program, so the three entries this test touches
    // are saved here and put back at the end. The check in between is an EXPECT, which does not
    // leave the function, so the restoring lines are reached even when it fails.
    const std::uint8_t keptExec[2] = {progress.execFlag[12], progress.execFlag[13]};
    const std::int32_t keptFlag = progress.eventFlag[10];
    progress.execFlag[12] = 1;
    progress.execFlag[13] = 0;
    setEventFlagSilently(10, 77);
    // An index of -1 answers false and raises no error, unlike the macro functions, which refuse a
    // bad index.
    EXPECT_EQ(output("print(SQ.isEventExec(12) + \",\" + SQ.isEventExec(13) + \",\" + "
                     "SQ.isEventExec(-1) + \",\" + SQ.getEventFlagValue(10) + \",\" + "
                     "SQ.getEventFlagValue(500));"),
              "true,false,false,77,0");
    progress.execFlag[12] = keptExec[0];
    progress.execFlag[13] = keptExec[1];
    progress.eventFlag[10] = keptFlag;
}

TEST_F(ScriptBindingsTest, RandomFunctionsDrawFromTheSeededGenerator) {
    // Five draws of each, compared with the same functions after the same seed.
    const std::string script =
        "for (local i = 0; i < 5; i++) {\n"
        "  print(SQ.randRange(5, 1) + \",\" + (SQ.randRangeF(2, 1) * 100000).tointeger() + \",\""
        " + SQ.randPM(3) + \",\" + SQ.randPercent(50) + \";\");\n"
        "}";
    // Both sides start from the same seed and must draw in the same order, because each draw moves
    // the generator on. One extra draw on either side would shift all that follow.
    win32::srand(1234);
    const std::string drawn = output(script);
    win32::srand(1234);
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        // The draws are separate statements because the order in which operands of one expression
        // are evaluated is not fixed in C++. This way they follow the script's order from left to
        // right. The float is scaled by 100000 and truncated on both sides, which avoids comparing
        // two ways of printing it.
        const std::int32_t range = vantor::randomIntRange(5, 1);
        const float f = vantor::randomFloatRange(2, 1) * 100000.0f;
        const std::int32_t pm = vantor::randomIntSigned(3);
        const bool percent = vantor::chancePercent(50);
        expected += std::to_string(range) + "," + std::to_string(static_cast<std::int32_t>(f)) +
                    "," + std::to_string(pm) + "," + (percent ? "true" : "false") + ";";
    }
    EXPECT_EQ(drawn, expected);

    // A fixed seed keeps this run repeatable. The bounds are given high to low on purpose: 300
    // draws must stay within 1 to 5 and hit all five values, so the expected text is 0 bad and 5
    // seen.
    win32::srand(99);
    EXPECT_EQ(output("local seen = {}; local bad = 0;\n"
                     "for (local i = 0; i < 300; i++) {\n"
                     "  local r = SQ.randRange(5, 1); if (r < 1 || r > 5) bad++; seen[r] <- 1;\n"
                     "  if (SQ.randPM(0) != 0) bad++;\n"
                     "  if (!SQ.randPercent(100) || SQ.randPercent(0)) bad++;\n"
                     "  local f = SQ.randRangeF(2, 1); if (f < 1 || f > 2.0001) bad++;\n"
                     "}\n"
                     "print(bad + \",\" + seen.len());"),
              "0,5");
}

TEST_F(ScriptBindingsTest, GetActiveCharaFindsTheUpdatingSymbolFirstAndNeverThePlayer) {
    EXPECT_EQ(output("print(SQ.getActiveChara());"), "null");  // no character manager
    auto characters = std::make_unique<FMCharacterCore>();
    FMPlayer player;
    FMEnemy first(12, 300, 300);
    FMEnemy second(13, 301, 301);
    TestPerson person;
    FMICharacter* const all[] = {&player, &first, &second, &person};
    // The numbers 1 to 4 given to the brains below serve as name tags: the script prints
    // getCustomParam to tell which brain it was handed.
    for (FMICharacter* c : all) ASSERT_TRUE(c->setBrain(c->brainKind, true));
    player.brain->setCustomParam(1);
    first.brain->setCustomParam(2);
    second.brain->setCustomParam(3);
    person.brain->setCustomParam(4);
    // Lent: taken back before the manager goes.
    characters->player = &player;
    characters->enemies = {&first, &second};
    characters->people = {&person};
    // Prints the found brain's number, or null when nothing was found, so one script serves every
    // step.
    const std::string probe = "local c = SQ.getActiveChara(); print(c ? c.getCustomParam() : c);";

    // The flags are switched on from the lowest precedence to the highest and never off again.
    // Each new answer therefore shows who wins over those already updating: the player is not
    // considered, enemies come before people, and the earlier enemy in the list comes before the
    // later one.
    player.updating = 1;
    EXPECT_EQ(output(probe), "null");
    person.updating = 1;
    EXPECT_EQ(output(probe), "4");
    second.updating = 1;
    EXPECT_EQ(output(probe), "3");
    first.updating = 1;
    EXPECT_EQ(output(probe), "2");
    EXPECT_EQ(output("print(SQ.getActiveChara() instanceof SQ.FMChara);"), "true");

    // getPlayer: the player's brain; null without a player or without the manager.
    EXPECT_EQ(output("print(SQ.getPlayer().getCustomParam());"), "1");
    characters->player = nullptr;
    EXPECT_EQ(output("print(SQ.getPlayer());"), "null");
    // The manager holds pointers to locals of this test. The lists are emptied before it is
    // destroyed so that it does not touch objects it does not own.
    characters->enemies.clear();
    characters->people.clear();
    characters.reset();
    EXPECT_EQ(output("print(SQ.getPlayer() + \",\" + SQ.getActiveChara());"), "null,null");
}

TEST_F(ScriptBindingsTest, SetForceEncountRecordsTheSymbolsEncounter) {
    FMStateCore* states = FMStateCore::create();
    ASSERT_NE(states, nullptr);
    states->pushNormal();  // refused without free walking or a gimmick on top
    auto characters = std::make_unique<FMCharacterCore>();
    FMEnemy symbol(12, 300, 300);
    TestPerson stranger(8);
    // The person has a brain and is updating, so only the lack of a matching enemy symbol keeps
    // the request from being made.
    stranger.iconKey = 99;  // no enemy symbol has it
    ASSERT_TRUE(symbol.setBrain(kBrainKindEnemy, true));
    // The cast is valid because the brain was just set as the enemy kind. The number planted here
    // must come back as the request's encounter.
    static_cast<FMBrainEnemy*>(symbol.brain)->encounterId = 4567;
    ASSERT_TRUE(stranger.setBrain(kBrainKindNpc, true));
    characters->enemies = {&symbol};  // lent, as below
    characters->people = {&stranger};

    stranger.updating = 1;
    // Three arguments that name no symbol: null, an enemy that only the script knows, and a
    // person. Each is accepted without an error and records nothing.
    EXPECT_EQ(run("SQ.setForceEncount(null); SQ.setForceEncount(SQ.FMEnemy());"
                  "SQ.setForceEncount(SQ.getActiveChara());"),
              0);
    EXPECT_EQ(states->forceEncountRequestCount(), 0);

    symbol.updating = 1;
    // Both the stranger and the symbol are updating now, and the enemy is found first. held is a
    // slot in the root table, so it survives into the scripts below.
    EXPECT_EQ(run("held <- SQ.getActiveChara(); SQ.setForceEncount(held);"), 0);
    ASSERT_EQ(states->forceEncountRequestCount(), 1);
    // This refers to data inside the state core and must not be used after the core is destroyed
    // further down.
    const FMStateCore::ForceEncountRequest& r = states->lastForceEncountRequest();
    EXPECT_EQ(r.gimmickId, -1);
    EXPECT_EQ(r.charaId, 300);
    EXPECT_EQ(r.symbolId, 12);
    EXPECT_EQ(r.encounter, 4567);
    EXPECT_EQ(r.flag, 0);

    // Without the character manager, or without the state core, nothing is asked.
    characters->enemies.clear();
    characters->people.clear();
    // Only the manager goes. The symbol and its brain are still alive, so held passes the liveness
    // check and the call ends quietly, not with an error.
    characters.reset();
    EXPECT_EQ(run("SQ.setForceEncount(held);"), 0);
    characters = std::make_unique<FMCharacterCore>();
    // The enemy is listed again so that the missing state core is the only thing that can stop the
    // next request.
    characters->enemies = {&symbol};
    FMStateCore::destroy();
    EXPECT_EQ(run("SQ.setForceEncount(held); held = null;"), 0);
    // A new state core is needed to read the count; 0 shows that the earlier call left nothing
    // waiting for it.
    states = FMStateCore::create();
    EXPECT_EQ(states->forceEncountRequestCount(), 0);
    // As above, the local enemy is taken out before the manager's destructor runs.
    characters->enemies.clear();
}

TEST_F(ScriptBindingsTest, MacroFunctionsFillTheBuffersAndHandThemOver) {
    MacroBridge bridge;
    setEventBridgeServices(&bridge);
    // Two words and the end word. The second is passed as 5.0 to show that a float is stored as
    // the integer 5.
    const std::string fill =
        "SQ.copyProgramMacro(0x70000001, 0); SQ.copyProgramMacro(5.0, 1);"
        "SQ.copyProgramMacro(0x7F000000, 2);";
    EXPECT_EQ(run(fill + "SQ.setProgramPosXYZ(3, 1.5, 2, -3); SQ.setProgramPosXYZ(0, 4, 5, 6);"),
              0);
    EXPECT_EQ(programMacro()[0], 0x70000001);
    EXPECT_EQ(programMacro()[1], 5);
    EXPECT_EQ(programMacro()[2], 0x7F000000);
    expectVector(programPositions().get(3), 1.5f, 2, -3, 0);
    expectVector(programPositions().get(0), 4, 5, 6, 0);

    // The buffer has to be filled again before each call because a handover zeroes it. The calls
    // differ in the position they ask for: the plain one uses 1 and the other two pass 0 and 2,
    // and null is as good as a brain for the first argument.
    EXPECT_EQ(run("SQ.execProgramMacro();" + fill + "SQ.execProgramMacroAddMode(null, 0);" + fill +
                  "SQ.execProgramMacroAddMode(SQ.FMNpc(), 2);"),
              0);
    EXPECT_TRUE(macroIsZero());
    ASSERT_EQ(bridge.pushed.size(), 3u);
    EXPECT_EQ(bridge.positions, (std::vector<std::int32_t>{1, 0, 2}));
    for (Event* event : bridge.pushed) {
        // The pushed sequence still has its end word although the buffer it came from is zero by
        // now, so the event carries its own copy.
        EXPECT_EQ(event->data().sequence(0)->commandWords(),
                  (std::vector<std::int32_t>{0x70000001, 5, kEventEndWord}));
    }
    // The fast form goes straight to dispatchEventCommands and pushes no event. Its command is
    // recorded without the end word, as fetchCommand delivers it.
    EXPECT_EQ(run(fill + "SQ.execProgramMacroFast();"), 0);
    EXPECT_TRUE(macroIsZero());
    ASSERT_FALSE(bridge.commands.empty());
    EXPECT_EQ(bridge.commands[0], (std::vector<std::int32_t>{0x70000001, 5}));

    // Out of range: an error, and nothing written.
    const std::size_t height = sq::stackHeight(*vm);
    for (const char* text :
         {"SQ.copyProgramMacro(7, 4096);", "SQ.copyProgramMacro(7, -1);",
          "SQ.setProgramPosXYZ(4, 1, 1, 1);", "SQ.setProgramPosXYZ(-1, 1, 1, 1);"}) {
        EXPECT_EQ(run(text), 2) << text;
        EXPECT_EQ(errorText(), "index out of range") << text;
    }
    EXPECT_EQ(sq::stackHeight(*vm), height);
    EXPECT_TRUE(macroIsZero());
    // Slot 3 still has the vector from the first script. The handovers clear the macro words but
    // not the positions, and the refused indices 4 and -1 wrote nothing.
    expectVector(programPositions().get(3), 1.5f, 2, -3, 0);
}

TEST_F(ScriptBindingsTest, ImportLoadsOnceAsTransientAndRunsEachTime) {
    // The script counts its own runs in a root slot, so 2 after two imports shows that the second
    // import ran it again.
    root.writeScript("counted",
                     "::imports <- (\"imports\" in getroottable()) ? ::imports + 1 : 1;");
    EXPECT_EQ(output("SQ.import(\"counted\"); SQ.import(\"counted\"); print(::imports);"), "2");
    ASSERT_TRUE(core->isLoaded("counted"));
    EXPECT_EQ(core->scripts().at("counted")->keep, 0);
    // A missing script imports as an empty one; a failing one is reported and the importer goes
    // on.
    root.writeScript("throws", "throw \"inner\";");
    // Neither import stops the script that asked for it: the last print is reached, and the count
    // is still 2 because neither script touches it.
    EXPECT_EQ(run("SQ.import(\"absent\"); SQ.import(\"throws\"); print(\";\" + ::imports);"), 0);
    EXPECT_NE(printed.find("AN ERROR HAS OCCURRED [inner]"), std::string::npos) << printed;
    EXPECT_EQ(printed.substr(printed.size() - 2), ";2");
    // The missing script is kept under its name like any other loaded one.
    EXPECT_TRUE(core->isLoaded("absent"));
}

TEST_F(ScriptBindingsTest, WithoutTheScriptCoreTheCoreFunctionsDoNothing) {
    // The fixture's vm pointer came from this core and must not be used from here on; the rest of
    // the test works on its own VM.
    core.reset();
    sq::VM* bare = sq::openVM(1024, nullptr);
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(sq::registerBaseFunctions(*bare));
    ASSERT_TRUE(nspSQ::registerScriptBindings(*bare));
    MacroBridge bridge;
    setEventBridgeServices(&bridge);
    // A complete macro is put in the buffer first, so that nothing being pushed cannot be
    // explained by an empty buffer. The word is checked again at the end: without the core it is
    // neither handed over nor cleared.
    programMacro()[0] = 0x70000001;
    programMacro()[1] = kEventEndWord;
    const std::string text =
        "SQ.import(\"anything\"); SQ.execProgramMacro(); SQ.execProgramMacroFast();"
        "SQ.execProgramMacroAddMode(null, 1); return SQ.getVector3(1, 2, 3).getY();";
    sq::Value closure;
    sq::Value result;
    ASSERT_TRUE(sq::compileString(*bare, text.data(), text.size(), "bare", closure, nullptr));
    // The final getVector3 shows that functions which do not depend on the core still work: the y
    // of (1, 2, 3) is returned as 2.
    EXPECT_TRUE(sq::call(*bare, closure, sq::Value(bare->rootTable()), nullptr, 0, &result));
    EXPECT_FLOAT_EQ(result.asFloat(), 2.0f);
    EXPECT_TRUE(bridge.pushed.empty());
    EXPECT_TRUE(bridge.commands.empty());
    EXPECT_EQ(programMacro()[0], 0x70000001);
    // Both values refer to objects of this VM, so they are let go before it closes. The class
    // registry kept for the VM is released next, and the VM is closed last.
    closure.setNull();
    result.setNull();
    Sqrat::ReleaseClassRegistry(bare);
    sq::closeVM(bare);
}

// ---- Arguments and lifetimes
// ---------------------------------------------------------------------

TEST_F(ScriptBindingsTest, ArgumentErrorsRaiseTheLayersMessagesAndKeepTheStack) {
    FMCharacterCore characters;
    LentCharacters lent(characters);
    TestPerson person;
    ASSERT_TRUE(person.setBrain(kBrainKindNpc, true));
    person.updating = 1;
    lent.person(&person);
    struct Row {
        const char* call;
        const char* error;
    };
    // Parameters are counted from 1 and number 0 is the object the method is called on, as the
    // last row shows by calling a brain method on a Vector3. Where null is allowed the message
    // says so: 'FMChara|null' against plain 'Vector3'.
    const Row rows[] = {
        {"SQ.getVector3(1, 2)", "wrong number of parameters"},
        {"SQ.getPlayer(1)", "wrong number of parameters"},
        {"SQ.copyProgramMacro(1)", "wrong number of parameters"},
        {"SQ.setProgramPosXYZ(0, 1, 2)", "wrong number of parameters"},
        {"b.getState(1)", "wrong number of parameters"},
        {"b.setMotionTag(1, 2, 3, 4, true)", "wrong number of parameters"},
        {"SQ.randRange(1, \"2\")",
         "parameter 2 has an invalid type 'string' ; expected: 'integer|float'"},
        {"SQ.copyProgramMacro(\"a\", 1)",
         "parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
        {"SQ.setProgramPosXYZ(0, 1, 2, null)",
         "parameter 4 has an invalid type 'null' ; expected: 'integer|float'"},
        {"SQ.import(3)", "parameter 1 has an invalid type 'integer' ; expected: 'string'"},
        {"SQ.getXByVector3(null)", "parameter 1 has an invalid type 'null' ; expected: 'Vector3'"},
        {"SQ.getDirY(SQ.Vector3(), SQ.Vector4())",
         "parameter 2 has an invalid type 'instance' ; expected: 'Vector3'"},
        {"SQ.setForceEncount(1)",
         "parameter 1 has an invalid type 'integer' ; expected: 'FMChara|null'"},
        {"SQ.execProgramMacroAddMode(SQ.Vector3(), 1)",
         "parameter 1 has an invalid type 'instance' ; expected: 'FMChara|null'"},
        {"b.setState(\"x\")",
         "parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
        {"b.setCustomPos(SQ.Vector4())",
         "parameter 1 has an invalid type 'instance' ; expected: 'Vector3'"},
        {"b.movePositionXYZ(1, 2, [], 1)",
         "parameter 3 has an invalid type 'array' ; expected: 'integer|float'"},
        {"SQ.FMChara.getState.call(SQ.Vector3())",
         "parameter 0 has an invalid type 'instance' ; expected: 'FMChara'"},
    };
    const std::size_t height = sq::stackHeight(*vm);
    for (const Row& row : rows) {
        // Each row is a script of its own, so b has to be fetched again; a local does not outlive
        // its script.
        EXPECT_EQ(run(std::string("local b = SQ.getActiveChara(); ") + row.call + ";"), 2)
            << row.call;
        EXPECT_EQ(errorText(), row.error) << row.call;
    }
    // One comparison after all the rows is enough: a slot left behind by any failing call would
    // still be there.
    EXPECT_EQ(sq::stackHeight(*vm), height);

    // Numbers convert both ways (floats truncate toward zero); bools go by truth.
    EXPECT_EQ(output("local b = SQ.getActiveChara(); b.setState(3.9); print(b.getState());"
                     "b.setState(-3.9); print(\",\" + b.getState()); b.setTimer(2);"
                     "print(\",\" + b.getTimer() + \",\" + typeof b.getTimer());"
                     "print(\",\" + SQ.randPM(0.7) + \",\" + SQ.getVector3(1, 2, 3).getX());"),
              "3,-3,2,float,0,1");
    struct Truth {
        const char* value;
        bool expected;
    };
    // Truth follows the script language and not C++ habits: an empty string and an empty array
    // count as true, while 0, 0.0 and null count as false. No value is refused for its type, in
    // contrast to the number parameters above.
    for (const Truth& t : {Truth{"1", true}, Truth{"0", false}, Truth{"null", false},
                           Truth{"\"\"", true}, Truth{"0.0", false}, Truth{"[]", true}}) {
        EXPECT_EQ(run(std::string("SQ.getActiveChara().setIsRange(") + t.value + ");"), 0);
        EXPECT_EQ(person.brain->isRange != 0, t.expected) << t.value;
    }
}

TEST_F(ScriptBindingsTest, AReplacedBrainIsNoLongerValidAndBrainsAreNotCopied) {
    FMCharacterCore characters;
    LentCharacters lent(characters);
    TestPerson person;
    ASSERT_TRUE(person.setBrain(kBrainKindNpc, true));
    person.updating = 1;
    lent.person(&person);
    // held is stored in the root table so that the same instance can be tried again after the
    // brain behind it has been replaced.
    ASSERT_EQ(run("held <- SQ.getActiveChara(); held.setCustomParam(21);"), 0);
    EXPECT_EQ(output("print(held.getCustomParam());"), "21");
    EXPECT_EQ(run("clone held;"), 2);
    EXPECT_EQ(errorText(), "this object cannot be copied");

    // Replacing the brain ends the one held refers to. The instance notices on its next use, both
    // as the receiver of a method and as an argument to a function, and raises an error without
    // reaching the old brain.
    ASSERT_TRUE(person.setBrain(kBrainKindEnemy, true));
    for (const char* text : {"held.getCustomParam();", "held.setState(1);",
                             "SQ.setForceEncount(held);", "SQ.execProgramMacroAddMode(held, 0);"}) {
        EXPECT_EQ(run(text), 2) << text;
        EXPECT_EQ(errorText(), "the object is no longer valid") << text;
    }
    // Copying is refused before liveness is looked at, so the message is the same as for a live
    // brain.
    EXPECT_EQ(run("clone held;"), 2);
    EXPECT_EQ(errorText(), "this object cannot be copied");
    // The new brain is reached afresh and kept the custom value.
    EXPECT_EQ(output("print(SQ.getActiveChara().getCustomParam());"), "21");
    // Drops the script's reference while the character and the manager still exist.
    ASSERT_EQ(run("held = null;"), 0);
}

}  // namespace script_bindings_test
