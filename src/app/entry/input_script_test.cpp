// The input script: its lines and their errors, the seeded monkey's script (its keys, its calm
// after Escape), the monkey played frame by frame through the stand-in into the input layer, and
// the field states a run notes.
#include "app/entry/input_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "app/input/input_test_support.h"
#include "field/state/fm_state_core.h"
#include "platform/win32/win32.h"
#include "system/input/standard_devices.h"
#include "testing/key_log_monkey.h"

namespace {

using z64test::KeyLogKeyLine;
using z64test::KeyLogMonkey;

// Uses the top of each range (seed 4294967295, buttons 4095, hat 35999) and mixes in a comment
// line, a trailing comment, a leading tab and a CRLF end, none of which may change what is read.
TEST(InputScriptLines, EachKindOfLineIsRead) {
    InputScript script;
    ASSERT_EQ(parseInputScript("# a run\n"
                               "seed 4294967295\n"
                               "pad 0 4095 -1   # every raw button, the hat centred\n"
                               "\tdown 0 57\r\n"
                               "pad 3 0 35999\n"
                               "up 3 57\n"
                               "close 10\n",
                               script),
              "");
    EXPECT_TRUE(script.seeded);
    EXPECT_EQ(script.seed, 4294967295u);
    EXPECT_EQ(script.close, 10);
    // Seven lines of text give four entries: the comment gives none, and the seed and the close go
    // to fields of their own.
    ASSERT_EQ(script.lines.size(), 4u);
    const InputScriptLine& pad = script.lines[0];
    EXPECT_EQ(pad.kind, InputScriptLine::Pad);
    EXPECT_EQ(pad.frame, 0);
    EXPECT_EQ(pad.a, 4095u);
    // The -1 of the text is stored as all ones.
    EXPECT_EQ(pad.b, 0xFFFFFFFFu);
    EXPECT_EQ(script.lines[1].kind, InputScriptLine::Down);
    EXPECT_EQ(script.lines[1].a, 57u);
    EXPECT_EQ(script.lines[2].b, 35999u);
    EXPECT_EQ(script.lines[3].kind, InputScriptLine::Up);
    EXPECT_EQ(script.lines[3].frame, 3);

    // The same object is used again on purpose: the seed, the close and the lines of the first
    // script must be gone. An empty text is a valid script.
    ASSERT_EQ(parseInputScript("", script), "");
    EXPECT_FALSE(script.seeded);
    EXPECT_EQ(script.close, -1);
    EXPECT_TRUE(script.lines.empty());
}

TEST(InputScriptLines, MalformedLinesAreRefusedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Several cases sit one past a limit: 4294967296, key 256, buttons 4096, hat 36000. The down
    // after the close shares its frame 4, so it passes the order check and is refused for the
    // close alone.
    const Case cases[] = {
        {"jump 3\n", "line 1: unknown line 'jump'"},
        {"seed 1\nseed 2\n", "line 2: a second seed"},
        {"seed -1\n", "line 1: expected seed <0..4294967295>"},
        {"seed 4294967296\n", "line 1: expected seed <0..4294967295>"},
        {"down 5 30\ndown 4 31\n", "line 2: frame 4 comes after frame 5"},
        {"down x 30\n", "line 1: expected a frame number after 'down'"},
        {"down 1 0\n", "line 1: expected down <frame> <DIK code 1..255>"},
        {"up 1 256\n", "line 1: expected up <frame> <DIK code 1..255>"},
        {"down 1 30 2\n", "line 1: expected down <frame> <DIK code 1..255>"},
        {"pad 1 4096 -1\n",
         "line 1: expected pad <frame> <raw buttons 0..4095> <hat 0..35999 or -1>"},
        {"pad 1 0 36000\n",
         "line 1: expected pad <frame> <raw buttons 0..4095> <hat 0..35999 or -1>"},
        {"pad 1 0\n", "line 1: expected pad <frame> <raw buttons 0..4095> <hat 0..35999 or -1>"},
        {"close 4\ndown 4 30\n", "line 2: a line after the close"},
        {"close\n", "line 1: expected a frame number after 'close'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript script;
        // The whole message is compared, so a change of wording in the parser has to be made here
        // too.
        EXPECT_EQ(parseInputScript(c.text, script), c.error);
    }
}

// ---- The monkey ---------------------------------------------------------------------------------

constexpr std::int32_t kScriptMonkeyFrames = 20000;
constexpr std::uint32_t kScriptArrows[] = {0xC8, 0xD0, 0xCB, 0xCD};
constexpr std::uint32_t kScriptEscape = 0x01;
// W, A, S, D and K (the swing).
constexpr std::uint32_t kScriptSwingKey = 0x25;
// The swing key is in this list so that it is checked for being pressed, but the test for one
// walking key at a time leaves it out.
constexpr std::uint32_t kScriptWalkKeys[] = {0x11, 0x1E, 0x1F, 0x20, kScriptSwingKey};

bool isScriptArrow(std::uint32_t dik) {
    for (const std::uint32_t a : kScriptArrows)
        if (a == dik) return true;
    return false;
}

constexpr std::uint32_t kScriptDirections = 0xF000u;  // logical buttons 12..15

TEST(InputScriptMonkey, EachSeedPressesEveryKeyAndKeepsCalmAfterEscape) {
    // Each seed has to reach every key and button within its 20000 frames, so a shorter run or a
    // rarer key in the monkey can make this fail without any error in the script code.
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const KeyLogMonkey monkey = z64test::keyLogMonkey(seed, kScriptMonkeyFrames);
        // Confirm, cancel, the arrows and Escape on the keyboard; decide, cancel and the
        // directions on the pad.
        for (const std::uint32_t dik :
             {0x39u, 0x26u, 0x9Cu, 0x27u, 0x0Eu, 0xC8u, 0xD0u, 0xCBu, 0xCDu, kScriptEscape}) {
            bool pressed = false;
            for (const KeyLogKeyLine& k : monkey.keys) pressed = pressed || k.dik == dik;
            EXPECT_TRUE(pressed) << "key " << dik;
        }
        for (const std::uint32_t logical : {1u, 2u, 11u, 12u, 13u, 14u, 15u}) {
            bool pressed = false;
            // The mask must be exactly the one bit, for example 0x800 for button 11. A line that
            // holds two buttons at once counts for neither.
            for (const z64test::KeyLogPadLine& l : monkey.pad)
                pressed = pressed || l.buttons == (1u << logical);
            EXPECT_TRUE(pressed) << "pad button " << logical;
        }
        // After each Escape, no arrow or direction for the calm frames; the pad holds one
        // direction at a time.
        for (const KeyLogKeyLine& escape : monkey.keys) {
            if (escape.dik != kScriptEscape) continue;
            // The first frame at which a direction may start again; the frame itself is already
            // allowed.
            const std::int32_t calmEnd = escape.frame + z64test::kKeyLogMonkeyCalmFrames;
            for (const KeyLogKeyLine& k : monkey.keys) {
                if (!isScriptArrow(k.dik)) continue;
                // A hold covers frame up to, but not including, frame + framesHeld. An arrow
                // pressed at 100 for 5 frames is last down at 104, so it passes for an Escape at
                // 105 and fails for one at 104.
                EXPECT_TRUE(k.frame + k.framesHeld <= escape.frame || k.frame >= calmEnd)
                    << "arrow at " << k.frame << ", Escape at " << escape.frame;
            }
            for (const z64test::KeyLogPadLine& l : monkey.pad) {
                if ((l.buttons & kScriptDirections) == 0) continue;
                EXPECT_TRUE(l.frame + l.framesHeld <= escape.frame || l.frame >= calmEnd)
                    << "direction at " << l.frame << ", Escape at " << escape.frame;
            }
        }
        // The walking keys and the swing; one walking key at a time.
        std::vector<int> walking(kScriptMonkeyFrames + 128, 0);
        for (const std::uint32_t dik : kScriptWalkKeys) {
            bool pressed = false;
            for (const KeyLogKeyLine& k : monkey.keys) {
                if (k.dik != dik) continue;
                pressed = true;
                // The swing may overlap a walking key, so it is not counted.
                if (dik == kScriptSwingKey) continue;
                // One counter per frame is shared by the four walking keys, so an overlap shows as
                // a 2 whichever keys cause it. The vector has 128 spare frames for holds that run
                // past the last frame.
                for (std::int32_t f = k.frame; f < k.frame + k.framesHeld; ++f)
                    ASSERT_EQ(++walking[static_cast<std::size_t>(f)], 1)
                        << "two walking keys at frame " << f;
            }
            EXPECT_TRUE(pressed) << "key " << dik;
        }
        // The same count for the pad's directions, with 8 spare frames at the end.
        std::vector<int> directions(kScriptMonkeyFrames + 8, 0);
        for (const z64test::KeyLogPadLine& l : monkey.pad) {
            if ((l.buttons & kScriptDirections) == 0) continue;
            for (std::int32_t f = l.frame; f < l.frame + l.framesHeld; ++f)
                ASSERT_EQ(++directions[static_cast<std::size_t>(f)], 1)
                    << "two directions at frame " << f;
        }
        // The script is the program's, and the same for the same seed.
        const std::string text = z64test::keyLogInputScript(monkey, seed, kScriptMonkeyFrames);
        // The text the monkey writes has to pass the real parser, which also ties its line order
        // and value ranges to the parser's rules.
        InputScript script;
        ASSERT_EQ(parseInputScript(text, script), "");
        EXPECT_EQ(script.seed, seed);
        EXPECT_EQ(script.close, kScriptMonkeyFrames);
        // The monkey is built again from the seed, so this compares two separate generations and
        // not one result with itself.
        EXPECT_EQ(text, z64test::keyLogInputScript(z64test::keyLogMonkey(seed, kScriptMonkeyFrames),
                                                   seed, kScriptMonkeyFrames));
    }
    EXPECT_NE(z64test::keyLogInputScript(z64test::keyLogMonkey(1, 600), 1, 600),
              z64test::keyLogInputScript(z64test::keyLogMonkey(2, 600), 2, 600));
}

// The monkey's script played through the stand-in: the pad's device buttons and the keyboard's
// keys the input layer reads at each frame are the monkey's, with confirm and cancel exchanged as
// the application sets the input up.
class InputScriptPlayback : public vantor::testing::InputTest {
protected:
    static constexpr std::int32_t kFrames = 900;
    static constexpr std::uint32_t kSeed = 5;

    // The run is made in the constructor because addHardware dereferences it, and the constructor
    // is done before the test's set-up begins.
    InputScriptPlayback() : monkey(z64test::keyLogMonkey(kSeed, kFrames)) {
        InputScript script;
        // An EXPECT, since the ASSERT macros return from the function and can't be used in a
        // constructor.
        EXPECT_EQ(parseInputScript(z64test::keyLogInputScript(monkey, kSeed, kFrames), script), "");
        run = std::make_unique<InputScriptRun>(std::move(script));
    }
    void addHardware() override { run->plugDevices(); }

    KeyLogMonkey monkey;
    std::unique_ptr<InputScriptRun> run;
};

// HID usages of the keys the monkey presses, by DirectInput code.
std::uint32_t scriptKeyUsage(std::uint32_t dik) {
    // The script names keys by DirectInput code while the input layer is asked by HID usage, so a
    // key the monkey newly presses needs a case here too.
    switch (dik) {
        case 0x01:
            return 0x29;
        case 0x0E:
            return 0x2A;
        case 0x26:
            return 0x0F;
        case 0x27:
            return 0x33;
        case 0x39:
            return 0x2C;
        // Keypad Enter, whose usage differs from the main Enter key's 0x28.
        case 0x9C:
            return 0x58;
        // The arrows differ from the keypad keys below by 0x80 in their DirectInput code (0xC8
        // against 0x48) and have usages of their own, so the two sets must not be merged.
        case 0xC8:
            return 0x52;
        case 0xD0:
            return 0x51;
        case 0xCB:
            return 0x50;
        case 0xCD:
            return 0x4F;
        case 0x48:  // keypad 8, 4, 6 and 2: the camera keys
            return 0x60;
        case 0x4B:
            return 0x5C;
        case 0x4D:
            return 0x5E;
        case 0x50:
            return 0x5A;
        case 0x11:  // W, A, S and D: the walking keys; K: the swing
            return 0x1A;
        case 0x1E:
            return 0x04;
        case 0x1F:
            return 0x16;
        case 0x20:
            return 0x07;
        case 0x25:
            return 0x0E;
        default:
            return 0;
    }
}

TEST_F(InputScriptPlayback, EachFrameReadsAsTheMonkeysPressesAndTheScriptCloses) {
    // Has to agree with the true passed to keyLogDeviceButton below, or confirm and cancel would
    // be looked up on each other's buttons.
    vantor::setPadButtonSwap(true);
    ASSERT_NE(vantor::getInputPad(), nullptr);
    ASSERT_NE(vantor::getInputKeyboard(), nullptr);
    win32::srand(kSeed);
    // Records the first draw that kSeed gives. The generator is then seeded differently, so the
    // equal draw after the hand-over can come only from handOver seeding it.
    const int seeded = win32::rand();
    win32::srand(kSeed + 1);
    // This call must not advance the counter either, or the loop below would be one frame ahead of
    // the monkey.
    EXPECT_FALSE(run->endFrame(nullptr));  // nothing before the hand-over
    run->handOver();
    EXPECT_EQ(win32::rand(), seeded);
    int keyChecks = 0;
    for (std::int32_t f = 0; f < kFrames; ++f) {
        // Comes before frame() because it puts the devices in the state that frame() then reads.
        // The first pass steps the counter from -1 to 0.
        ASSERT_FALSE(run->endFrame(nullptr)) << f;  // the lines of frame f
        frame();
        const std::uint32_t logical = z64test::keyLogButtonsAt(monkey.pad, f);
        // All sixteen buttons are checked both ways, so a button that stays down after its release
        // fails as well.
        for (std::uint32_t b = 0; b < 16; ++b) {
            const std::uint32_t device = z64test::keyLogDeviceButton(b, true);
            ASSERT_EQ(vantor::getInputPad()->isHeld(device), ((logical >> b) & 1u) != 0)
                << "frame " << f << ", logical button " << b;
        }
        for (const KeyLogKeyLine& k : monkey.keys) {
            // A key pressed at frame 10 for 3 frames counts as down at 10, 11 and 12.
            const bool down = f >= k.frame && f < k.frame + k.framesHeld;
            if (!down) continue;
            ++keyChecks;
            ASSERT_TRUE(vantor::isKeyboardKey(scriptKeyUsage(k.dik), vantor::PAD_QUERY_HELD))
                << "frame " << f << ", key " << k.dik;
        }
    }
    // Without this the test would pass if the loop never met a held key.
    EXPECT_GT(keyChecks, 0);
    // 900 calls have played frames 0 to 899. The next call steps to 900, which is the close, and
    // plays nothing.
    EXPECT_EQ(run->framesRun(), kFrames - 1);
    EXPECT_TRUE(run->endFrame(nullptr));  // the close, once
    EXPECT_FALSE(run->endFrame(nullptr));
    // The call after the close returns before the counter moves, so it stays at 900.
    EXPECT_EQ(run->framesRun(), kFrames);
}

class NotedState : public FMIState {
public:
    // Sets only the type, the one thing of a state that the notes read.
    explicit NotedState(std::int32_t type) : FMIState("NotedState") { stateType = type; }
};

TEST(InputScriptNotes, FieldStatesOnTheStackAtAFrameEndAreListedOnceInTheOrderFirstSeen) {
    // Braces, because with parentheses this would declare a function. The empty script has no
    // close, so every endFrame here returns false, and no devices are needed.
    InputScriptRun run{InputScript()};
    FMStateCore* core = FMStateCore::create();
    ASSERT_NE(core, nullptr);
    core->pushBegun(new NotedState(8));
    EXPECT_FALSE(run.endFrame(nullptr));  // nothing before the hand-over
    run.handOver();
    EXPECT_FALSE(run.endFrame(nullptr));  // the hand-over's own frame
    core->popTop();
    core->pushBegun(new NotedState(0));
    core->pushBegun(new NotedState(33));
    // The stack from the top is now 20, 33, 0, which is the order they are noted in after the 8.
    core->pushBegun(new NotedState(20));  // pushed in one frame: all noted, the top first
    EXPECT_FALSE(run.endFrame(nullptr));
    core->popTop();
    core->popTop();
    core->pushBegun(new NotedState(34));
    // The stack from the top is now 33, 34, 0, and only 34 is new.
    core->pushBegun(new NotedState(33));  // seen before: not listed again
    EXPECT_FALSE(run.endFrame(nullptr));
    // The core goes before the last endFrame, which must cope with its absence; the notes live in
    // the run and outlast it.
    FMStateCore::destroy();
    EXPECT_FALSE(run.endFrame(nullptr));  // no core: nothing noted
    std::vector<std::int32_t> noted;
    for (std::size_t i = 0; i < run.fieldStateCount(); ++i) noted.push_back(run.fieldState(i));
    EXPECT_EQ(noted, (std::vector<std::int32_t>{8, 20, 33, 0, 34}));
    // An index one past the end gives -1 instead of reading the array.
    EXPECT_EQ(run.fieldState(run.fieldStateCount()), -1);
}

}  // namespace
