// The character commands on effects, sound, parts, weapons, attached characters, the face, the
// global curve, bone offsets and the event word: operands, defaults and units, and the
// completion tests with and without an effect manager.
#include "event/chara/event_exec_chara_extra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_base.h"
#include "camera/effect/effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_bones.h"
#include "event/chara/chara_effect_test_support.h"
#include "event/chara/chara_test_support.h"
#include "event/chara/chara_weapon_holder.h"
#include "event/script/scene_mode_test_support.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridge_services.h"
#include "save/state/party_accessors.h"
#include "scene/curve/global_float_curve.h"
#include "scene/node/engine_node.h"
#include "sound/calls/sound_calls.h"

namespace chara_extra_test {

using chara_event_test::CharaEventTest;
using chara_event_test::kTestChara;

// Radians per degree (pi / 180). Commands give angles in hundredths of a degree while yaws and
// effect rotations are held in radians, so a command word of 9000 corresponds to 90 * kDeg, about
// 1.5708.
constexpr float kDeg = 0.017453292f;

// Lays out a command as word 0 = code, word 1 = character id, then the operands, so operand i
// lands in word i + 2 (operand 12 is word 14). Nothing is padded: a short operand list really
// leaves the trailing words out, which is how the tests reach the defaults.
EventCommand words(std::int32_t code, std::initializer_list<std::int32_t> operands,
                   std::int32_t chara = kTestChara) {
    EventCommand cmd;
    cmd.push_back(code);
    cmd.push_back(chara);
    for (std::int32_t w : operands) cmd.push_back(w);
    return cmd;
}

// Where the sound hook writes. The hook is a plain function without state of its own, so the
// target has to be global. It points at a vector owned by the running test and must go back to
// null before that vector dies; while it is null, lines are dropped.
std::vector<std::string>* g_extraLines = nullptr;
void keepExtraLine(const char* line) {
    // Copies the text into a new string, so the caller's buffer need not outlive the call.
    if (g_extraLines != nullptr) g_extraLines->emplace_back(line);
}

// Compares x, y and z within an absolute 1e-4, which leaves room for float rounding after unit
// conversions. The w component is not looked at, so colours need their own check on w.
void expectVec(const Vector4& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

// A record of an attached effect with a node on bone 0 that may be started.
CharaAttachedEffect* addNodeRecord(Chara& chara) {
    auto* record = vantor::newObject<CharaAttachedEffect>();
    record->node = vantor::newObject<vantor::VNEffectNode>();
    // The node names the character and the bone index (0) it sits on; both are set before the
    // record joins the list, so a command never meets a half-filled node.
    record->node->owner = &chara;
    record->node->nodeIndex = 0;
    record->autoStart = 1;
    // The place in this list is the index the attached-effect commands take as their first
    // operand: the first record added is 0, the next 1. The tests keep the returned pointer only
    // to look at the record and do not delete it.
    chara.attachedEffects.push_back(record);
    return record;
}

// Fixture for commands that need just a character. The global float curve is shared by the whole
// process, so it is released on both sides of each test: its start command does nothing while a
// curve is running, and a leftover one would make a later test fail.
class CharaExtraTest : public CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check makeChara would run on a half-built fixture.
        if (HasFatalFailure()) return;
        vantor::releaseGlobalFloatCurve();
        chara = makeChara();
    }
    void TearDown() override {
        vantor::releaseGlobalFloatCurve();
        CharaEventTest::TearDown();
    }
    // Calls the executor directly, without the character's receiver, whose acceptsCommand would
    // turn some of these codes away.
    bool run(const EventCommand& cmd) { return executeCharaExtraCommand(*chara, cmd); }

    Chara* chara = nullptr;
};

// ---- Codes ----------------------------------------------------------------------------------

TEST_F(CharaExtraTest, TheCodesTakenAndTheHandledWithoutEffect) {
    // The gaps between the taken ranges, written out separately: if a range in `taken` were
    // widened over one by mistake, such as 0x73000069 between the blocks ending at 68 and starting
    // at 6a, the second check would still fail.
    const std::set<std::int32_t> refused = {0x73000048, 0x73000049, 0x7300004a,
                                            0x7300004b, 0x7300004c, 0x7300004d,
                                            0x73000062, 0x73000069, 0x7300007c};
    std::set<std::int32_t> taken;
    // The ranges include both ends. With the three single codes they make 73 taken codes (12 + 14
    // + 7 + 6 + 9 + 22 + 3).
    for (std::int32_t c = 0x73000026; c <= 0x73000031; ++c) taken.insert(c);
    for (std::int32_t c = 0x7300003a; c <= 0x73000047; ++c) taken.insert(c);
    for (std::int32_t c = 0x73000058; c <= 0x7300005e; ++c) taken.insert(c);
    for (std::int32_t c = 0x73000063; c <= 0x73000068; ++c) taken.insert(c);
    for (std::int32_t c = 0x7300006a; c <= 0x73000072; ++c) taken.insert(c);
    for (std::int32_t c = 0x7300007d; c <= 0x73000092; ++c) taken.insert(c);
    taken.insert({0x73000061, 0x7300007a, 0x7300007b});
    // Sweeps 150 codes, from below the first taken one (0x73000026) to past the last (0x73000092),
    // so a range that is one too long or too short at either end shows up.
    for (std::int32_t c = 0x73000000; c <= 0x73000095; ++c) {
        // The trace prints the code in decimal: 0x73000026 appears as 1929379878.
        SCOPED_TRACE(c);
        EXPECT_EQ(isCharaExtraCommand(c), taken.count(c) == 1);
        if (refused.count(c) != 0) {
            EXPECT_FALSE(isCharaExtraCommand(c));
        }
    }
    // Same low digits as a taken code but another high byte, so the match has to be on the whole
    // word.
    EXPECT_FALSE(isCharaExtraCommand(0x74000026));
    EXPECT_FALSE(isCharaExtraCommand(0x73000093));

    // Handled without effect, and codes that are not these commands.
    chara->eventWord = 9;
    // A non-zero event word and an empty line list serve as markers: if one of the codes below did
    // something to either, the checks at the end would see it.
    std::vector<std::string> lines;
    g_extraLines = &lines;
    setSoundCallHook(&keepExtraLine);
    // These codes return true, meaning recognised, although they change nothing checked here.
    // Several of them, such as 0x73000027 and 0x7300003b, have their work in the completion test
    // instead.
    for (std::int32_t c : {0x73000027, 0x7300002a, 0x7300002b, 0x7300003b, 0x73000041, 0x73000043,
                           0x73000080, 0x73000084, 0x73000088, 0x7300008a, 0x7300008b}) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(run(words(c, {1, 2, 3})));
    }
    for (std::int32_t c : {0x73000025, 0x73000048, 0x73000062, 0x73000069, 0x7300007c}) {
        EXPECT_FALSE(run(words(c, {1})));
    }
    // An empty command has no code word to read. It must be refused when run, yet count as
    // finished, so that it cannot hold up whatever waits on it.
    EXPECT_FALSE(run(EventCommand{}));
    EXPECT_TRUE(isCharaExtraCommandFinished(*chara, 0.1f, EventCommand{}));
    // The hook and the pointer are cleared before the checks, because `lines` is local and the
    // global would otherwise dangle once the test returns.
    setSoundCallHook(nullptr);
    g_extraLines = nullptr;
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(chara->eventWord, 9);
    EXPECT_TRUE(chara->visible);
}

// ---- Sound ----------------------------------------------------------------------------------

class CharaExtraSoundTest : public CharaEventTest {
protected:
    // Records each sound call as a line of text, so a test can compare which calls were made, in
    // what order and with which values. The target vector is set before the hook is installed, so
    // no line is lost.
    void SetUp() override {
        CharaEventTest::SetUp();
        if (HasFatalFailure()) return;
        resetSoundCallsForTest();
        g_extraLines = &lines;
        setSoundCallHook(&keepExtraLine);
        chara = makeChara();
        // Positional sounds play at the character's translation; these values come back as "10 0
        // 5" in the expected playSeAt lines.
        chara->setPosition({10.0f, 0.0f, 5.0f, 1.0f});
    }
    void TearDown() override {
        // Unhooked first, because the restoring calls below go through the same reporting
        // functions and would otherwise add lines.
        setSoundCallHook(nullptr);
        g_extraLines = nullptr;
        // Pitch, volume and pan are global and outlast the test, so they go back to no pitch, full
        // volume and the centre (64 on the 0..128 scale).
        setSePitch(0.0f);
        setNextSeVolume(1.0f);
        setNextSePan(64.0f);
        resetSoundCallsForTest();
        // Seed 1 is the state that the C library's rand starts from, so the random voice test does
        // not influence tests that run later.
        win32::srand(1);
        CharaEventTest::TearDown();
    }
    // Clears the list first, so the result holds just this command's calls. It uses EXPECT rather
    // than ASSERT because ASSERT returns without a value and cannot be used in a function that
    // returns one.
    std::vector<std::string> run(const EventCommand& cmd) {
        lines.clear();
        EXPECT_TRUE(executeCharaExtraCommand(*chara, cmd));
        return lines;
    }

    std::vector<std::string> lines;
    Chara* chara = nullptr;
};

using Lines = std::vector<std::string>;

// Runs one command per case and compares the complete list of calls. The order matters: volume,
// pan and pitch have to be set before the play call they apply to. An omitted "setNextSeVolume"
// line means the volume was left alone, not that it was set to a default.
TEST_F(CharaExtraSoundTest, SoundEffectsWithVolumePanAndPitchSteps) {
    struct Case {
        EventCommand cmd;
        Lines expected;
    };
    // Volume is in hundredths (50 gives 0.5) and pan is divided by 100 (3200 gives 32). Pitch
    // drops the part under 100, moves two away from zero and divides by 3, in twelfths: 700 gives
    // (7 + 2) / 3 = 3, or 0.25, and 800 gives 10 / 3 = 3, the same. The positional sound differs:
    // its pitch word is plain hundredths (50 gives 0.5), after far and near, each divided by 100.
    // The voice choice takes five voice words, then the slot; missing voices count as negative and
    // a missing slot is 0.
    const Case cases[] = {
        // Defaults: no volume, the centre, no pitch.
        {words(0x7300003e, {271}), {"setNextSePan 64", "setSePitch 0", "playSe 271"}},
        {words(0x7300003e, {}), {"setNextSePan 64", "setSePitch 0", "playSe 0"}},
        // Volume only above 0; pan in hundredths of the 0..128 scale; 700 and 800 both a quarter.
        {words(0x7300003e, {271, 5, 50, 3200, 700}),
         {"setNextSeVolume 0.5", "setNextSePan 32", "setSePitch 0.25", "playSe 271"}},
        {words(0x73000063, {271, 0, 0, 6400, 800}),
         {"setNextSePan 64", "setSePitch 0.25", "playSe 271"}},
        {words(0x73000064, {271, 0, -5, 6400, -100}),
         {"setNextSePan 64", "setSePitch -0.0833333", "playSe 271"}},
        {words(0x73000065, {271, 0, 100, 12800, 100}),
         {"setNextSeVolume 1", "setNextSePan 128", "setSePitch 0.0833333", "playSe 271"}},
        // Under a whole step nothing; -400 is (-4 - 2) / 3 = -2 twelfths.
        {words(0x7300003e, {3, 0, 0, 6400, 99}), {"setNextSePan 64", "setSePitch 0", "playSe 3"}},
        {words(0x7300003e, {3, 0, 0, 6400, -400}),
         {"setNextSePan 64", "setSePitch -0.166667", "playSe 3"}},
        {words(0x7300003f, {}), {"stopSe -1"}},
        {words(0x7300003f, {12, 99}), {"stopSe 12"}},
        // Positional: at record 0's translation; far and near default when negative or missing.
        {words(0x7300007e, {261}), {"setSePitch 0", "playSeAt 261 10 0 5 far 20000 near 1000"}},
        {words(0x7300007e, {261, 0, 50, 500000, 20000, 50}),
         {"setNextSeVolume 0.5", "setSePitch 0.5", "playSeAt 261 10 0 5 far 5000 near 200"}},
        {words(0x7300007e, {261, 0, 0, -1, -300}),
         {"setSePitch 0", "playSeAt 261 10 0 5 far 20000 near 1000"}},
        {words(0x7300007f, {261}), {"stop3dSeById 261"}},
        {words(0x7300007f, {}), {"stop3dSeById 0"}},
        {words(0x73000066, {1200}), {"playVoice 1200 0"}},
        {words(0x73000066, {}), {"playVoice -1 0"}},
        {words(0x73000067, {5}), {"stopVoice 0"}},
        // Every voice negative: nothing.
        {words(0x73000089, {}), {}},
        {words(0x73000089, {-1, -2, -3, -4, -5, 1}), {}},
        // One voice: it, on the slot, or on any slot for a negative one.
        {words(0x73000089, {-1, -1, 300, -1, -1, 2}), {"playVoice 300 2"}},
        {words(0x73000089, {300}), {"playVoice 300 0"}},
        {words(0x73000089, {300, -1, -1, -1, -1, -1}), {"playVoiceAnySlot 300"}},
    };
    for (const Case& c : cases) {
        // The words are copied into a std::vector so that gtest can print them; on a failure the
        // trace shows the command that caused it, with its code in decimal.
        SCOPED_TRACE(
            ::testing::PrintToString(std::vector<std::int32_t>(c.cmd.begin(), c.cmd.end())));
        // The whole list is compared, so an extra call fails just as a missing one does, and an
        // empty list demands that nothing was called.
        EXPECT_EQ(run(c.cmd), c.expected);
    }
}

// Checks that the draw is made over the filtered list (12, 15) and not over the five voice words.
// The expected voice is worked out from the same generator that the command uses.
TEST_F(CharaExtraSoundTest, TheRandomVoiceChoosesAmongTheNonNegativeOnes) {
    std::set<std::string> seen;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        win32::srand(seed);
        // The first draw after seeding picks by its remainder: an even number gives index 0, voice
        // 12, and an odd one index 1, voice 15.
        const std::int32_t expected = win32::rand() % 2 == 0 ? 12 : 15;
        // Seeded again because the line above used up a draw; the command must see the same first
        // number. A further draw in the command before its choice would break this match.
        win32::srand(seed);
        const Lines got = run(words(0x73000089, {-1, 12, -1, 15, -1}));
        // Fatal, since got[0] below would read past the end of an empty list.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], "playVoice " + std::to_string(expected) + " 0");
        seen.insert(got[0]);
    }
    // Shows that the 24 seeds really reached both voices; otherwise a command that ignored the
    // draw might pass unnoticed.
    EXPECT_EQ(seen, (std::set<std::string>{"playVoice 12 0", "playVoice 15 0"}));
}

// ---- Effects ----------------------------------------------------------------------------------

class CharaExtraEffectTest : public chara_effect_support::CharaEffectFixture {
protected:
    // Fixture with a character and an effect manager. Commands reach the manager through
    // bridge.manager, while the tests hold it as `manager`, so a test can cut the commands off
    // from it and still inspect its effects.
    CharaExtraEffectTest() : CharaEffectFixture(kTestChara) {}
    bool run(const EventCommand& cmd) { return executeCharaExtraCommand(*chara, cmd); }
    bool finished(const EventCommand& cmd) {
        // Passes one frame at 60 per second as the elapsed time.
        return isCharaExtraCommandFinished(*chara, 1.0f / 60.0f, cmd);
    }
    // An effect add into event slot `slot` with the y rotation word (hundredths of a degree).
    static EventCommand addCommand(std::int32_t code, std::int32_t slot, std::int32_t yaw) {
        // With code and id in front, the position 1, 2, 3 falls on words 8 to 10 and the yaw on
        // word 14, the word that the executor adjusts by the character's facing. The full command
        // has 16 words.
        return words(
            code, {slot, 0, camera_effect_test::kPlainEffect, 0, 0, 0, 1, 2, 3, 0, 0, 0, yaw, 0});
    }
    // Goes in two steps: the event slot gives a handle, and the handle gives the effect. A slot
    // without an effect holds -1.
    EffectObject* slotEffect(int slot) { return manager->getEffect(manager->eventSlot(slot)); }
};

// The executor adds the character's yaw, converted to hundredths of a degree, to word 14 before
// the effect is made. Facing 90 degrees with a word of 1000 gives 9000 + 1000 = 10000.
TEST_F(CharaExtraEffectTest, TheAddedEffectsYawFollowsTheCharacter) {
    chara->setYaw(90.0f * kDeg);
    const EventCommand add = addCommand(0x73000026, 0, 1000);
    ASSERT_TRUE(run(add));
    EXPECT_EQ(add[14], 1000);  // the command itself is left alone
    ASSERT_NE(slotEffect(0), nullptr);
    // Word 14 became 10000: 100 degrees.
    EXPECT_NEAR(slotEffect(0)->rotation.y, 100.0f * kDeg, 1e-5f);
    expectVec(slotEffect(0)->position, 1.0f, 2.0f, 3.0f);

    // The wait form does the same; facing -45 degrees with word -1500 gives -60 degrees.
    chara->setYaw(-45.0f * kDeg);
    ASSERT_TRUE(run(addCommand(0x73000028, 1, -1500)));
    ASSERT_NE(slotEffect(1), nullptr);
    EXPECT_NEAR(slotEffect(1)->rotation.y, -60.0f * kDeg, 1e-5f);

    // A command without word 14 runs as given (nothing is written past its end).
    chara->setYaw(90.0f * kDeg);
    EventCommand shortAdd = addCommand(0x73000026, 2, 0);
    // Cuts the command to words 0 to 13, so the yaw word does not exist and there is nothing to
    // add the facing to.
    shortAdd.resize(14);
    ASSERT_TRUE(run(shortAdd));
    ASSERT_NE(slotEffect(2), nullptr);
    // Exactly 0, although the character faces 90 degrees: the facing is left out altogether when
    // the word is missing.
    EXPECT_EQ(slotEffect(2)->rotation.y, 0.0f);

    // A yaw beyond the int range is held at its end rather than wrapped.
    chara->setYaw(1.0e30f);
    // Converting a float outside the int range is undefined in C++, hence the limit. Just the sign
    // is checked: the upper end of the range stays positive, while a wrapped value could come out
    // negative.
    ASSERT_TRUE(run(addCommand(0x73000026, 3, 0)));
    ASSERT_NE(slotEffect(3), nullptr);
    EXPECT_GT(slotEffect(3)->rotation.y, 0.0f);
}

TEST_F(CharaExtraEffectTest, EffectCommandsAndTheirWaitsGoThroughTheManager) {
    ASSERT_TRUE(run(addCommand(0x73000028, 4, 0)));
    // Kept because the handle still identifies this effect later, when the test has to prove that
    // it is gone.
    const std::int32_t handle = manager->eventSlot(4);
    ASSERT_GE(handle, 0);
    // The add-wait and the wait last until the effect's limit is 0.
    EXPECT_FALSE(finished(words(0x73000028, {4})));
    EXPECT_FALSE(finished(words(0x73000027, {4})));
    EXPECT_TRUE(finished(words(0x73000027, {9})));  // an empty slot

    // Move waits follow the position curve.
    auto* curve = new camera_effect_test::ScriptedCurve();
    // Moving and notice are set separately because the waits look at different ones: 0x7300002a
    // and 0x7300002b last while the curve moves, 0x7300002c while its notice is on. The curve is
    // reached through the raw pointer while the manager uses it, and the test does not delete it.
    curve->setMoving(true);
    curve->setNotice(true);
    manager->setPositionMove(handle, curve);
    EXPECT_FALSE(finished(words(0x7300002a, {4})));
    EXPECT_FALSE(finished(words(0x7300002b, {4})));
    ASSERT_TRUE(run(words(0x7300002c, {4, 50})));
    EXPECT_FALSE(finished(words(0x7300002c, {4})));
    // Turning off the notice alone ends 0x7300002c although the curve is still moving, which
    // proves that the waits are independent.
    curve->setNotice(false);
    EXPECT_TRUE(finished(words(0x7300002c, {4})));
    curve->setMoving(false);
    EXPECT_TRUE(finished(words(0x7300002a, {4})));
    EXPECT_TRUE(finished(words(0x7300002b, {4})));
    // The move-wait-stop ends the effect's emission once the move is over.
    EXPECT_EQ(manager->getEffect(handle)->getTimeLimit(), 0.0f);
    // The stop set the time limit to 0, and that is the condition the plain effect wait tests, so
    // this wait is now over too.
    EXPECT_TRUE(finished(words(0x73000027, {4})));

    // A move set of a kind that builds no curve (after the position and the look word) removes
    // the curve.
    manager->setPositionMove(handle, new camera_effect_test::ScriptedCurve());
    // The kind is operand 8, word 10, here 99. The scripted curve installed just before makes the
    // null result meaningful: there was something to remove.
    ASSERT_TRUE(run(words(0x73000029, {4, 0, 0, 0, 0, 0, 0, 0, 99})));
    EXPECT_EQ(manager->getEffect(handle)->positionMove.getMoveData(), nullptr);

    // Stop, fade-out and kill reach the effect in the slot.
    ASSERT_TRUE(run(addCommand(0x73000026, 5, 0)));
    ASSERT_TRUE(run(words(0x7300002d, {5})));
    // Stopping ends emission and leaves the effect in its slot, which is why the fade-out below
    // can still be sent to it. Killing, further down, removes the effect itself.
    EXPECT_EQ(manager->getEmitLife(manager->eventSlot(5)), 0.0f);
    ASSERT_TRUE(run(words(0x73000071, {5})));
    ASSERT_TRUE(run(words(0x7300002e, {4})));
    EXPECT_EQ(manager->getEffect(handle), nullptr);
    // After the kill the lookup finds no effect, and a wait on it must end rather than last for
    // ever.
    EXPECT_TRUE(finished(words(0x73000028, {4})));
}

// With no manager a command must still return true and a wait must still end, or a script would
// hang on an effect that cannot exist.
TEST_F(CharaExtraEffectTest, WithoutAManagerEffectCommandsDoNothingAndWaitsAreOver) {
    // An effect is put in slot 0 while the manager is still there, so that the later kill has
    // something it could wrongly hit.
    ASSERT_TRUE(run(addCommand(0x73000028, 0, 0)));
    ASSERT_GE(manager->eventSlot(0), 0);
    bridge.manager = nullptr;
    ASSERT_TRUE(run(addCommand(0x73000026, 1, 0)));
    ASSERT_TRUE(run(words(0x7300002e, {0})));
    // The manager is put back to look at the result: slot 1 stayed empty, and the wait on slot 0
    // is pending again. This same wait is over as soon as the manager is taken away below.
    bridge.manager = manager.get();
    EXPECT_EQ(manager->eventSlot(1), -1);
    EXPECT_NE(slotEffect(0), nullptr);  // the kill did not reach it
    EXPECT_FALSE(finished(words(0x73000028, {0})));
    bridge.manager = nullptr;
    for (std::int32_t c : {0x73000027, 0x73000028, 0x7300002a, 0x7300002b, 0x7300002c})
        EXPECT_TRUE(finished(words(c, {0})));

    // Nor does an attached effect start.
    CharaAttachedEffect* record = addNodeRecord(*chara);
    ASSERT_TRUE(run(words(0x7300002f, {0, 0, 0, camera_effect_test::kPlainEffect})));
    EXPECT_EQ(record->handle, -1);
    // The number is still -1 as well, so without a manager the command's parameters are not even
    // stored in the record.
    EXPECT_EQ(record->number, -1);
}

TEST_F(CharaExtraEffectTest, AnAttachedEffectStartsWithTheCommandsParameters) {
    CharaAttachedEffect* record = addNodeRecord(*chara);
    // Index, a skipped word, type, number, position, rotation and scale in hundredths, colour,
    // the flag word, then time and the extra value in hundredths.
    ASSERT_TRUE(run(words(0x7300002f, {0,    77,   0,   camera_effect_test::kPlainEffect,
                                       1,    2,    3,   1000,
                                       2000, 3000, 200, 300,
                                       400,  10,   20,  30,
                                       40,   0,    150, 250})));
    EXPECT_GE(record->handle, 0);
    EXPECT_EQ(record->type, 0);
    EXPECT_EQ(record->number, camera_effect_test::kPlainEffect);
    expectVec(record->position, 1.0f, 2.0f, 3.0f);
    // The record keeps the rotation in degrees (1000 gives 10), not in radians as a character's
    // transform does.
    expectVec(record->rotation, 10.0f, 20.0f, 30.0f);
    // Scale is reduced twice: 200 is 2.0 in hundredths, and the record holds it times 0.01, so
    // 0.02. The default of 1.0 therefore appears as 0.01 further down.
    expectVec(record->scale, 0.02f, 0.03f, 0.04f);
    EXPECT_EQ(record->colour.w, 40.0f);
    EXPECT_EQ(record->flagWord, 0);
    EXPECT_FLOAT_EQ(record->time, 1.5f);
    EXPECT_FLOAT_EQ(record->extra, 2.5f);
    EXPECT_EQ(record->autoStart, 1);

    // Defaults: no position or rotation, scale 1.0 x 0.01, no colour, flag -1, times 0; type -1
    // (plays nothing).
    ASSERT_TRUE(run(words(0x7300002f, {0, 0, 0, camera_effect_test::kPlainEffect})));
    // Remembered because the next command clears the handle in the record; without the copy
    // nothing could show that the effect itself was killed.
    const std::int32_t handle = record->handle;
    EXPECT_GE(handle, 0);
    expectVec(record->position, 0.0f, 0.0f, 0.0f);
    expectVec(record->scale, 0.01f, 0.01f, 0.01f);
    EXPECT_EQ(record->colour.x, 0.0f);
    EXPECT_EQ(record->flagWord, -1);
    EXPECT_EQ(record->time, 0.0f);
    // With just the index given, the type falls back to -1: the running effect is killed and no
    // new one starts, so the handle ends at -1.
    ASSERT_TRUE(run(words(0x7300002f, {0})));
    EXPECT_EQ(record->type, -1);
    EXPECT_EQ(record->number, 0);
    EXPECT_EQ(record->handle, -1);
    EXPECT_EQ(manager->getEffect(handle), nullptr);  // the old one was killed

    // An index outside the list does nothing.
    ASSERT_TRUE(run(words(0x7300002f, {3, 0, 0, camera_effect_test::kPlainEffect})));
    ASSERT_TRUE(run(words(0x7300002f, {-1, 0, 0, camera_effect_test::kPlainEffect})));
    // Index 3 is past the end and -1 is before the start; neither one adds a record to the list.
    EXPECT_EQ(chara->attachedEffects.size(), 1u);
}

// Each of the three commands gets its own record, because they leave different states. Stop
// forgets the handle but lets the effect live on without emission, kill removes both, and fade-out
// keeps both.
TEST_F(CharaExtraEffectTest, AttachedEffectsStopKillAndFadeByIndex) {
    CharaAttachedEffect* records[3] = {addNodeRecord(*chara), addNodeRecord(*chara),
                                       addNodeRecord(*chara)};
    for (std::int32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(run(words(0x7300002f, {i, 0, 0, camera_effect_test::kPlainEffect})));
        ASSERT_GE(records[i]->handle, 0);
    }
    // Copied now, since stop and kill set the record's handle to -1 and the effects could not be
    // looked up afterwards.
    const std::int32_t handles[3] = {records[0]->handle, records[1]->handle, records[2]->handle};
    ASSERT_TRUE(run(words(0x73000030, {})));  // index 0
    EXPECT_EQ(records[0]->handle, -1);
    ASSERT_NE(manager->getEffect(handles[0]), nullptr);
    EXPECT_EQ(manager->getEmitLife(handles[0]), 0.0f);
    ASSERT_TRUE(run(words(0x73000031, {1})));
    EXPECT_EQ(records[1]->handle, -1);
    EXPECT_EQ(manager->getEffect(handles[1]), nullptr);
    ASSERT_TRUE(run(words(0x73000072, {2})));
    EXPECT_EQ(records[2]->handle, handles[2]);
    EXPECT_NE(manager->getEffect(handles[2]), nullptr);
    // Index 7 is outside the three records: the commands still return true and the remaining
    // record keeps its handle.
    for (std::int32_t c : {0x73000030, 0x73000031, 0x73000072}) EXPECT_TRUE(run(words(c, {7})));
    EXPECT_EQ(records[2]->handle, handles[2]);
}

// The transform effect belongs to the character and not to the effect manager, so the same steps
// must give the same results with and without one. Both rounds need a character without an effect
// at the start, and the remove command at the end of the loop provides that.
TEST_F(CharaExtraEffectTest, TheTransformEffectWaitsLastWhileTheCharacterHasOne) {
    for (bool withManager : {true, false}) {
        SCOPED_TRACE(withManager);
        bridge.manager = withManager ? manager.get() : nullptr;
        EXPECT_TRUE(finished(words(0x7300003b, {})));
        ASSERT_TRUE(run(words(0x7300003c, {2})));
        ASSERT_TRUE(chara->hasTransformEffect());
        // Gives the running effect a time other than 0, so that the replacement below, with 0
        // remaining, can be told apart from it.
        chara->transformEffect->setTime(5.0f);
        EXPECT_FALSE(finished(words(0x7300003b, {})));
        EXPECT_FALSE(finished(words(0x7300003c, {2})));
        // A new one from its start replaces it.
        ASSERT_TRUE(run(words(0x7300003a, {})));
        ASSERT_TRUE(chara->hasTransformEffect());
        EXPECT_EQ(chara->transformEffect->getRemainingTime(), 0.0f);
        // Running the wait code does nothing to the effect; it matters only in the completion
        // test.
        EXPECT_TRUE(run(words(0x7300003b, {})));
        EXPECT_TRUE(chara->hasTransformEffect());
        ASSERT_TRUE(run(words(0x7300003d, {})));
        EXPECT_FALSE(chara->hasTransformEffect());
        EXPECT_TRUE(finished(words(0x7300003b, {})));
        EXPECT_TRUE(finished(words(0x7300003c, {2})));
    }
}

// ---- Parts, weapons, face, curves, bone offsets --------------------------------------------

TEST_F(CharaExtraTest, PartsVisibilityAndWeapons) {
    ASSERT_TRUE(run(words(0x73000040, {3, 2})));
    EXPECT_EQ(chara->getPartGroupSelection(3), 2);
    // Missing operands count as 0: group 0, selection 0.
    ASSERT_TRUE(run(words(0x73000040, {})));
    EXPECT_EQ(chara->getPartGroupSelection(0), 0);
    // A missing word counts as 0 and hides the character; any other value, such as the 5 below,
    // shows it.
    ASSERT_TRUE(run(words(0x73000047, {})));
    EXPECT_FALSE(chara->visible);
    ASSERT_TRUE(run(words(0x73000047, {5})));
    EXPECT_TRUE(chara->visible);
    ASSERT_TRUE(run(words(0x73000042, {0, 1, 1})));
    ASSERT_TRUE(run(words(0x7300006a, {0, 1, 0})));

    CharaWeaponHolder& holder = *chara->weaponHolder;
    ASSERT_TRUE(run(words(0x7300007d, {2})));
    EXPECT_EQ(holder.weaponNo(), 2);
    // Clears the visibility of node 3 alone; the check on node 2 shows that its neighbour is
    // untouched.
    ASSERT_TRUE(run(words(0x7300007b, {3, 0})));
    EXPECT_FALSE(holder.isNodeVisible(3));
    EXPECT_TRUE(holder.isNodeVisible(2));
    ASSERT_TRUE(run(words(0x7300007b, {3, 1})));
    EXPECT_TRUE(holder.isNodeVisible(3));
    ASSERT_TRUE(run(words(0x7300007a, {})));
    // Hiding clears all the mask bits but keeps the weapon number; it is the showing command that
    // may replace the number.
    EXPECT_EQ(holder.mask(), 0u);
    EXPECT_EQ(holder.weaponNo(), 2);
    // Shown, a party member's (0..8) weapon number becomes its weapon's class.
    ASSERT_TRUE(run(words(0x7300007a, {1})));
    EXPECT_EQ(holder.mask(), 0xFFu);
    EXPECT_EQ(holder.weaponNo(), getWeaponClass(kTestChara));
    // Guards the check above: if the weapon class happened to be 2, the number already held, that
    // check would pass without any change.
    EXPECT_NE(holder.weaponNo(), 2);

    // Any other character keeps its weapon number.
    for (std::int32_t id : {9, -1}) {
        // 9 and -1 lie just outside the party range 0..8 on either side, so both ends of the range
        // test are covered.
        Chara* other = makeChara(id);
        other->setWeaponNo(7);
        ASSERT_TRUE(executeCharaExtraCommand(*other, words(0x7300007a, {1}, id)));
        EXPECT_EQ(other->weaponHolder->mask(), 0xFFu);
        EXPECT_EQ(other->weaponHolder->weaponNo(), 7);
    }
}

// There are two ways to separate a pair: 0x73000045 runs on the parent and names the child, while
// 0x73000046 runs on the child and names no one. Each must clear both ends of the link, or one
// side would keep a stale pointer.
TEST_F(CharaExtraTest, ChildrenDetachByIdAndLeaveTheirParent) {
    Chara* first = makeChara(20);
    Chara* second = makeChara(21);
    for (Chara* child : {first, second}) {
        // Linked by hand in both directions, the state that the detach commands expect to find.
        chara->children.push_back(child);
        child->parent = chara;
    }
    // No child has id 99, so the list must stay as it is.
    ASSERT_TRUE(run(words(0x73000045, {99})));
    EXPECT_EQ(chara->children.size(), 2u);
    ASSERT_TRUE(run(words(0x73000045, {20})));
    EXPECT_EQ(chara->children, std::vector<Chara*>{second});
    EXPECT_EQ(first->parent, nullptr);
    ASSERT_TRUE(executeCharaExtraCommand(*second, words(0x73000046, {}, 21)));
    EXPECT_TRUE(chara->children.empty());
    EXPECT_EQ(second->parent, nullptr);
}

// Tells which layers a command touched by first bringing all of them into a state that a reset
// cannot produce, then looking for the ones in the reset state.
TEST_F(CharaExtraTest, FaceExpressionsSpeedsAndResets) {
    constexpr std::int32_t kWalk = 7;
    setMotionColumn(kWalk, "walk");
    motionPackage(kWalk, 2.0f);
    ASSERT_TRUE(chara->playMotion(kWalk, -1, 0.0f));
    vantor::VNMotionController& controller = chara->motionController;
    controller.setLayerCount(3);
    // Layers 0, 1, 2 are brow, eye and mouth; a layer set by its tag alone follows the body at
    // speed 1.
    const auto stir = [&controller] {
        // Not following the body and speed 3 both differ from what a reset leaves (following,
        // speed 1).
        for (vantor::MotionLayer& layer : controller.layers()) {
            layer.followsBody = false;
            layer.speed = 3.0f;
        }
    };
    const auto resetOnes = [&controller] {
        std::vector<int> out;
        for (std::size_t i = 0; i < controller.layers().size(); ++i) {
            // Both conditions must hold, so a layer with just its speed or just its follow flag
            // changed is not counted. Indices come out in ascending order and compare directly
            // with the table.
            if (controller.layers()[i].followsBody && controller.layers()[i].speed == 1.0f)
                out.push_back(static_cast<int>(i));
        }
        return out;
    };
    struct Case {
        std::int32_t code;
        std::vector<int> reset;
    };
    const Case cases[] = {
        {0x73000058, {0, 1, 2}}, {0x7300005c, {0}},    {0x7300005d, {1}}, {0x7300005e, {2}},
        {0x7300006b, {1}},       {0x7300006e, {1}},    {0x7300006c, {2}}, {0x7300006f, {2}},
        {0x7300006d, {1, 2}},    {0x73000070, {1, 2}},
    };
    // Expressions without a facial part name for the model fall back to the bare tag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Repeated for each case, or layers reset by the previous code would be counted again.
        stir();
        ASSERT_TRUE(run(words(c.code, {999, 999, 999})));
        EXPECT_EQ(resetOnes(), c.reset);
    }
    // Speeds in hundredths on the layer of the tag.
    const std::int32_t speedCodes[3] = {0x73000059, 0x7300005a, 0x7300005b};
    for (int i = 0; i < 3; ++i) {
        stir();
        ASSERT_TRUE(run(words(speedCodes[i], {250})));
        // Only the addressed layer takes 250 / 100 = 2.5; the other two must still have the 3.0
        // set by stir.
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(controller.layers()[k].speed, k == i ? 2.5f : 3.0f);
    }
    // A missing speed word counts as 0, which sets the eye layer to speed 0 rather than to the
    // normal 1.
    ASSERT_TRUE(run(words(0x7300005a, {})));
    EXPECT_EQ(controller.layers()[1].speed, 0.0f);
}

TEST_F(CharaExtraTest, TheGlobalCurveStartsInHundredthsOnlyWhenItIsNotRunning) {
    // Curve 0 is the linear easing over the factor.
    ASSERT_TRUE(run(words(0x7300008c, {150, 250, 0, 200})));
    EXPECT_TRUE(vantor::isGlobalFloatCurveRunning());
    // No time has passed, so the value is still the start word, 150 / 100 = 1.5.
    EXPECT_FLOAT_EQ(vantor::getGlobalFloatCurveValue(), 1.5f);
    // Had the second command restarted the curve, the value would now be 9.0; the unchanged 1.5
    // shows that a running curve keeps its place.
    ASSERT_TRUE(run(words(0x7300008c, {900, 1000, 0, 100})));
    EXPECT_FLOAT_EQ(vantor::getGlobalFloatCurveValue(), 1.5f);
}

// Units differ between the three commands: translation words are taken as they stand, rotation
// words are hundredths of a degree (9000 gives 90) and scale words hundredths (50 gives 0.5). Each
// uses its own bone, so one curve cannot disturb the checks on another.
TEST_F(CharaExtraTest, BoneOffsetCurvesStartFromTheCurrentOffset) {
    CharaBoneOffsets& offsets = *chara->getBoneOffsets();
    offsets.setTranslation(2, {0.5f, 0.0f, 0.0f, 0.0f});
    // Translation: the target word in world units, from the current offset as it stands (not
    // x 100, which would make the bone jump); curve 0 is linear over the factor (1 s).
    ASSERT_TRUE(run(words(0x7300008d, {2, 100, 200, 300, 0, 100})));
    ASSERT_TRUE(run(words(0x7300008e, {3, 9000, 0, -4500, 0, 100})));
    ASSERT_TRUE(run(words(0x7300008f, {4, 200, 300, 50, 0, 100})));
    // Defaults: bone -1 and curve -1, which names nothing and never runs.
    ASSERT_TRUE(run(words(0x7300008f, {})));
    // An update of 0 seconds evaluates the curves without moving them on, which exposes their
    // start values: the offset set earlier for bone 2, no rotation for bone 3 and scale 1 for bone
    // 4.
    offsets.update(0.0f);
    expectVec(offsets.getTranslation(2), 0.5f, 0.0f, 0.0f);
    expectVec(offsets.getRotation(3), 0.0f, 0.0f, 0.0f);
    expectVec(offsets.getScale(4), 1.0f, 1.0f, 1.0f);
    offsets.update(1.0f);
    expectVec(offsets.getTranslation(2), 100.0f, 200.0f, 300.0f);
    expectVec(offsets.getRotation(3), 90.0f, 0.0f, -45.0f);
    expectVec(offsets.getScale(4), 2.0f, 3.0f, 0.5f);
    // The command without operands left no entry for bone -1.
    EXPECT_EQ(offsets.find(-1), nullptr);
    offsets.update(0.5f);  // the curves end
    // A second translation curve starts where the first ended.
    ASSERT_TRUE(run(words(0x7300008d, {2, 0, 0, 0, 0, 100})));
    offsets.update(0.0f);
    expectVec(offsets.getTranslation(2), 100.0f, 200.0f, 300.0f);
    // Half of the one-second linear curve from (100, 200, 300) to 0 gives exactly half of each
    // value.
    offsets.update(0.5f);
    expectVec(offsets.getTranslation(2), 50.0f, 100.0f, 150.0f);

    // Removes the offset of a single bone; 0x73000091 further down clears them all.
    ASSERT_TRUE(run(words(0x73000090, {3})));
    EXPECT_EQ(offsets.find(3), nullptr);
    EXPECT_NE(offsets.find(2), nullptr);
    ASSERT_TRUE(run(words(0x73000091, {})));
    EXPECT_EQ(offsets.offsetCount(), 0u);
}

// The receiver does not accept these two codes, yet executing them on it directly works.
// Acceptance and execution are separate questions, and both are checked here.
TEST_F(CharaExtraTest, TheEventWordAndThe3dStopActWhenExecutedDirectly) {
    chara->createEventExecs();
    EventExecChara* exec = chara->currentEventExec();
    ASSERT_NE(exec, nullptr);
    const EventCommand word = words(0x73000092, {77});
    EXPECT_FALSE(exec->acceptsCommand(word));
    EXPECT_TRUE(exec->execute(word));
    EXPECT_EQ(chara->eventWord, 77);
    // A missing operand sets the event word to 0 instead of leaving the 77 in place.
    ASSERT_TRUE(run(words(0x73000092, {})));
    EXPECT_EQ(chara->eventWord, 0);

    std::vector<std::string> lines;
    g_extraLines = &lines;
    setSoundCallHook(&keepExtraLine);
    const EventCommand stop = words(0x7300007f, {261});
    EXPECT_FALSE(exec->acceptsCommand(stop));
    EXPECT_TRUE(exec->execute(stop));
    // Removed before `lines` goes out of scope, for the same reason as in the codes test.
    setSoundCallHook(nullptr);
    g_extraLines = nullptr;
    EXPECT_EQ(lines, std::vector<std::string>{"stop3dSeById 261"});
}

// ---- Attached characters found through the scene --------------------------------------------

class CharaExtraSceneTest : public CharaEventTest {
protected:
    // Builds a scene with two characters, for commands that name another character by id. The host
    // runs the commands and owns the record with index 0; the rider, id 30, is the one to be
    // found.
    void SetUp() override {
        CharaEventTest::SetUp();
        if (HasFatalFailure()) return;
        // Created before the modes, which are built on a reference to it.
        manager = std::make_unique<GameModeManager>();
        modes = std::make_unique<scene_modes::SceneModes>(*manager, GAME_MODE_TYPE_INFO_QUEST);
        ASSERT_NE(modes->add(0), nullptr);
        host = makeChara(kTestChara);
        rider = makeChara(30);
        for (Chara* c : {host, rider}) {
            c->createEventExecs();
            // Being in the scene's list is what lets a command find a character by its id; id 31
            // is never added and stands for an unknown one.
            modes->content().charas.push_back(c);
        }
        record = addNodeRecord(*host);
    }
    void TearDown() override {
        // The characters are reset while the scene still exists. Then the modes go before the
        // manager they refer to, the reverse of the order in SetUp.
        for (auto& c : charas) c->reset();
        modes.reset();
        manager.reset();
        CharaEventTest::TearDown();
    }
    bool run(const EventCommand& cmd) { return executeCharaExtraCommand(*host, cmd); }

    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<scene_modes::SceneModes> modes;
    Chara* host = nullptr;
    Chara* rider = nullptr;
    CharaAttachedEffect* record = nullptr;
};

TEST_F(CharaExtraSceneTest, ACharacterRidesOnTheNodeOfAnAttachedEffect) {
    // Unknown character: nothing.
    ASSERT_TRUE(run(words(0x73000044, {0, 31, 10, 20, 30})));
    EXPECT_TRUE(host->children.empty());
    // The offset words 10, 20, 30 were given, so an untouched 0 shows that the lookup failed
    // before anything was written.
    EXPECT_EQ(rider->transforms[0].translation.x, 0.0f);

    // Operands are the record index, the rider's id, a position in plain units, a rotation in
    // hundredths of a degree and a scale in hundredths. The rotation reaches the transform in
    // radians: 9000 is 90 degrees, or 1.5708, and -18000 is -pi.
    ASSERT_TRUE(run(words(0x73000044, {0, 30, 10, 20, 30, 9000, 0, -18000, 200, 300, 50})));
    ASSERT_EQ(host->children, std::vector<Chara*>{rider});
    EXPECT_EQ(rider->parent, host);
    expectVec(rider->transforms[0].translation, 10.0f, 20.0f, 30.0f);
    expectVec(rider->transforms[0].rotation, 1.5707964f, 0.0f, -3.1415927f);
    EXPECT_FLOAT_EQ(rider->transforms[0].scale[0], 2.0f);
    EXPECT_FLOAT_EQ(rider->transforms[0].scale[1], 3.0f);
    EXPECT_FLOAT_EQ(rider->transforms[0].scale[2], 0.5f);

    // Missing words: no offset, no turn, scale 1.
    ASSERT_TRUE(run(words(0x73000044, {0, 30})));
    expectVec(rider->transforms[0].translation, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(rider->transforms[0].scale[1], 1.0f);
    // Attaching a rider that is already attached updates its transform and does not list it as a
    // child twice.
    EXPECT_EQ(host->children.size(), 1u);
}

TEST_F(CharaExtraSceneTest, ATrailFollowsTheNodeAndIsCleared) {
    rider->trail =
        vantor::newObject<CharaFollowNode>(nullptr, std::vector<CharaFollowNode::Bone>{});
    // Odd values are put in transform record 2, so that its reset to no rotation and scale 1 is
    // visible once the trail starts.
    rider->transforms[2].scale[0] = 4.0f;
    rider->transforms[2].rotation = {1.0f, 1.0f, 1.0f, 0.0f};
    // A copy, to prove later that colour words of 0 leave the colour as it was.
    const Vector4 before = rider->color;
    // Unknown character: nothing.
    ASSERT_TRUE(run(words(0x73000061, {0, 31})));
    EXPECT_EQ(rider->trail->source, nullptr);
    EXPECT_EQ(rider->transforms[2].scale[0], 4.0f);

    // Colour words of 0: the colour stays; default spacing 10 / 10000, third vector 1.0.
    ASSERT_TRUE(run(words(0x73000061, {0, 30})));
    EXPECT_EQ(rider->trail->source, record->node);
    EXPECT_FLOAT_EQ(rider->trail->spacing, 0.001f);
    expectVec(rider->trail->offsetScale, 1.0f, 1.0f, 1.0f);
    expectVec(rider->transforms[2].rotation, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(rider->transforms[2].scale[0], 1.0f);
    EXPECT_EQ(rider->color.x, before.x);
    EXPECT_EQ(rider->color.w, before.w);

    ASSERT_TRUE(
        run(words(0x73000061, {0, 30, 500, 1, 2, 3, 9000, 0, 0, 200, 300, 400, 255, 0, 51, 300})));
    // Spacing is divided by 10000: 500 / 10000 = 0.05.
    EXPECT_FLOAT_EQ(rider->trail->spacing, 0.05f);
    expectVec(rider->trail->offsetPosition, 1.0f, 2.0f, 3.0f);
    // The offset rotation is held in radians: 9000 is 90 degrees.
    expectVec(rider->trail->offsetRotation, 90.0f * kDeg, 0.0f, 0.0f);
    expectVec(rider->trail->offsetScale, 2.0f, 3.0f, 4.0f);
    // Colour words run from 0 to 255 and are stored as fractions: 255 gives 1.0 and 51 gives 51 /
    // 255 = 0.2.
    EXPECT_FLOAT_EQ(rider->color.x, 1.0f);
    EXPECT_FLOAT_EQ(rider->color.z, 0.2f);
    EXPECT_FLOAT_EQ(rider->color.w, 1.0f);  // alpha clamped to 255

    // Clearing by an unknown id must not touch the rider's trail; with the rider's own id, the
    // next command drops the node it follows.
    ASSERT_TRUE(run(words(0x73000068, {31})));
    EXPECT_EQ(rider->trail->source, record->node);
    ASSERT_TRUE(run(words(0x73000068, {30})));
    EXPECT_EQ(rider->trail->source, nullptr);
}

}  // namespace chara_extra_test
