// Tests of the numeric stepper: range set-up and stepping alone, then driven by the keyboard.
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "app/input/input_test_support.h"
#include "app/input/pad_controller.h"
#include "sound/se/sound_effect_player.h"
#include "testing/sound/sound_session.h"

namespace vantor {
namespace {

// Checks a value stepper that keeps its position as an integer index and derives the shown value
// as index times step. The first three tests call the range and step functions directly and
// compare against tables of expected indices. The later ones send key presses through the input
// layer, let update() turn them into a step, a confirm or a cancel, and compare the result code,
// the index and the sound voices taken. Those rely on the fixture, which needs the sound session
// up before the input system and registers the sound ids. Time is passed in by hand, so repeats
// fall on known updates.
TEST(PadControllerNo, Defaults) {
    VNPadControllerNo no;
    EXPECT_TRUE(no.m_accelerate);
    EXPECT_EQ(no.m_threshold, 10);
    EXPECT_EQ(no.m_repeatCount, 0);
    EXPECT_EQ(no.m_step, 1.0f);
    EXPECT_EQ(no.m_maximumValue, 1.0f);
    // The word equals the grid controller's default flags with vertical wrapping taken out, so
    // vertical stepping stops at the ends of the range until a caller sets that bit.
    EXPECT_EQ(no.m_flags, 0x007F0001u & ~(1u << PAD_WRAP_VERTICAL));
    EXPECT_FALSE(no.stepBy(1, false));  // no range yet: a single index

    VNPadControllerNo ranged(3.0f, 0.0f, 10.0f, 1.0f, "amount");
    EXPECT_TRUE(ranged.isButtonEnabled(PAD_HORIZONTAL));
    EXPECT_FALSE(ranged.isButtonEnabled(PAD_VERTICAL));
    EXPECT_FALSE(ranged.isButtonEnabled(PAD_WRAP_VERTICAL));
    EXPECT_STREQ(ranged.m_labels[3], "amount");
    ranged.setButtonEnabled(PAD_VERTICAL, true, nullptr);
    // A new range switches the axes back to horizontal alone, so a caller that wants vertical
    // stepping has to enable it again afterwards. The null label leaves the text from construction
    // in slot 3.
    ranged.setRange(1.0f, 0.0f, 2.0f, 1.0f, nullptr);
    EXPECT_FALSE(ranged.isButtonEnabled(PAD_VERTICAL));
    EXPECT_STREQ(ranged.m_labels[3], "amount");
}

TEST(PadControllerNo, SetRangeAndSetValue) {
    // The index is the value divided by the step, cut toward zero, and the value is rebuilt from
    // it. With step 2, 5.0 gives 2.5, index 2 and value 4.0, while the maximum 9.9 gives index 4,
    // so the usable maximum drops to 8.0. Below zero the cut matters: -7.5 / 5 is -1.5 and becomes
    // -1, where rounding down would give -2. With step 0, 1 / 0 is infinite and saturates at the
    // largest int, and 0 / 0 becomes 0.
    const struct {
        const char* name;
        float value, minimum, maximum, step;
        int index, minimumIndex, maximumIndex;
        float expectValue, expectMinimum, expectMaximum;
    } cases[] = {
        {"truncates", 7.9f, 0.0f, 10.0f, 1.0f, 7, 0, 10, 7.0f, 0.0f, 10.0f},
        {"above the maximum", 25.0f, 0.0f, 10.0f, 1.0f, 10, 0, 10, 10.0f, 0.0f, 10.0f},
        {"below the minimum", -3.0f, 2.0f, 10.0f, 1.0f, 2, 2, 10, 2.0f, 2.0f, 10.0f},
        {"fractional step", 3.3f, 0.0f, 10.0f, 0.5f, 6, 0, 20, 3.0f, 0.0f, 10.0f},
        {"bounds off the step", 5.0f, 0.3f, 9.9f, 2.0f, 2, 0, 4, 4.0f, 0.0f, 8.0f},
        {"negative range", -7.5f, -20.0f, -5.0f, 5.0f, -1, -4, -1, -5.0f, -20.0f, -5.0f},
        // Saturated indices and every value 0: nothing undefined.
        {"zero step", 1.0f, 0.0f, 1.0f, 0.0f, 2147483647, 0, 2147483647, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VNPadControllerNo no(c.value, c.minimum, c.maximum, c.step, nullptr);
        EXPECT_EQ(no.m_index, c.index);
        EXPECT_EQ(no.m_minimumIndex, c.minimumIndex);
        EXPECT_EQ(no.m_maximumIndex, c.maximumIndex);
        EXPECT_FLOAT_EQ(no.m_value, c.expectValue);
        EXPECT_FLOAT_EQ(no.m_minimumValue, c.expectMinimum);
        EXPECT_FLOAT_EQ(no.m_maximumValue, c.expectMaximum);
    }

    VNPadControllerNo no(0.0f, 0.0f, 100.0f, 1.0f, nullptr);
    no.setValue(42.7f);
    EXPECT_EQ(no.m_index, 42);
    no.setValue(1000.0f);
    EXPECT_EQ(no.m_index, 100);
    EXPECT_EQ(no.m_value, 100.0f);
    no.setValue(-1.0f);
    EXPECT_EQ(no.m_index, 0);
    // A NaN fails ordered comparisons and its conversion to int is undefined in C++, so it needs
    // handling of its own to end on an index inside the range.
    no.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(no.m_index, 0);
}

TEST(PadControllerNo, StepBy) {
    // A step of ten first aligns the index to a multiple of ten on the side away from the travel:
    // 23 up goes to 20 and then 30, 23 down goes to 30 and then 20. The alignment rounds by floor
    // or ceiling, so -23 up goes to -30 and ends at -20. Wrapping takes the remainder over the
    // number of indices: in 0 to 5, 3 aligns to 0, adding 10 gives 10, and 10 mod 6 is 4. Without
    // wrapping the sum is clamped, as in 93, 90, 100, 95.
    const struct {
        const char* name;
        // A repeat count that has reached the threshold of 10 turns a step of one into a step of
        // ten: 23 goes to 30 after ten repeats but to 24 after nine. A step of ten grows too,
        // which is why -10 from 23 lands on 0 and not on 20.
        int minimum, maximum, index, repeats;
        bool accelerate;
        int delta;
        bool wrap;
        int expect;
        bool changed;
    } cases[] = {
        {"one up", 0, 10, 3, 0, true, 1, false, 4, true},
        {"one down", 0, 10, 3, 0, true, -1, false, 2, true},
        {"zero", 0, 10, 3, 0, true, 0, true, 3, false},
        {"single index", 4, 4, 4, 0, true, 1, true, 4, false},
        {"clamped at the top", 0, 10, 10, 0, true, 1, false, 10, false},
        {"clamped at the bottom", 0, 10, 0, 0, true, -1, false, 0, false},
        {"wraps past the top", 0, 5, 5, 0, true, 1, true, 0, true},
        {"wraps past the bottom", 0, 5, 0, 0, true, -1, true, 5, true},
        {"ten up aligns down first", 0, 100, 23, 0, true, 10, false, 30, true},
        {"ten down aligns up first", 0, 100, 23, 0, true, -10, false, 20, true},
        {"ten from a multiple", 0, 100, 50, 0, true, 10, false, 60, true},
        {"ten up from a negative index", -100, 100, -23, 0, true, 10, false, -20, true},
        {"ten down from a negative index", -100, 100, -23, 0, true, -10, false, -30, true},
        {"ten clamps", 0, 95, 93, 0, true, 10, false, 95, true},
        {"ten wraps", 0, 5, 3, 0, true, 10, true, 4, true},
        {"a hundred wraps far", 0, 5, 3, 0, true, 100, true, 4, true},
        {"accelerated at the threshold", 0, 1000, 23, 10, true, 1, false, 30, true},
        {"not before the threshold", 0, 1000, 23, 9, true, 1, false, 24, true},
        {"acceleration off", 0, 1000, 23, 10, false, 1, false, 24, true},
        {"accelerated page", 0, 1000, 23, 12, true, -10, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VNPadControllerNo no(static_cast<float>(c.index), static_cast<float>(c.minimum),
                             static_cast<float>(c.maximum), 1.0f, nullptr);
        // With step 1 the index equals the value, so the row's starting index can be passed in as
        // a float. A wrong start would make the checks below meaningless, hence the assertion.
        ASSERT_EQ(no.m_index, c.index);
        no.m_repeatCount = c.repeats;
        no.m_accelerate = c.accelerate;
        // The return value tells whether the index changed, so a step clamped at an end counts as
        // no step.
        EXPECT_EQ(no.stepBy(c.delta, c.wrap), c.changed);
        EXPECT_EQ(no.m_index, c.expect);
        EXPECT_EQ(no.m_value, static_cast<float>(c.expect));
    }

    VNPadControllerNo half(1.0f, 0.0f, 2.0f, 0.5f, nullptr);
    EXPECT_TRUE(half.stepBy(1, false));
    EXPECT_EQ(half.m_value, 1.5f);

    // Clamping lets the minimum win, so the value 0 ends on index 10. With no room between the
    // bounds stepBy refuses even a wrapping step, whose divisor would be 0 - 10 + 1 = -9.
    VNPadControllerNo inverted(0.0f, 10.0f, 0.0f, 1.0f, nullptr);  // minimum above maximum
    EXPECT_FALSE(inverted.stepBy(1, true));
    EXPECT_EQ(inverted.m_index, 10);
}

// ---------------------------------------------------------------------------------------------
// Driven by the keyboard (swap clear: confirm is semicolon, cancel L; K is button 0, I and P the
// shoulders).

using dinput::DWORD;
constexpr float kStepFrame = 1.0f / 64.0f;

// The stepper's sounds play on the engine's sound-effect player of a sound session, created
// before the input layer's system (which then shares the session's) and gone after it. Each
// update of the stepper runs in a frame of the player of its own, as in the game.
class PadControllerNoInput : public testing::InputTest {
protected:
    using Voices = std::vector<std::pair<int, int>>;  // (bank, cue) of each voice

    // The session is checked before the base set-up builds its system on it. A failed assertion
    // here skips the test body, but TearDown still runs. Ids 0, 1 and 2 are the sounds for
    // confirm, cancel and move.
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        InputTest::SetUp();
        setPadControllerCommand(0, 256);
        setPadControllerCommand(1, 257);
        setPadControllerCommand(2, 261);
        clearSounds();
    }
    void TearDown() override {
        // The sound ids outlive the fixture, so they go back to -1, meaning unset, before another
        // test runs.
        for (std::uint32_t k = 0; k < 4; ++k) setPadControllerCommand(k, -1);
        clearSounds();
        InputTest::TearDown();
    }
    // The input moves on by one frame, so a key still down now counts as held and no longer as
    // freshly pressed. Then dt alone drives the repeat timer.
    std::int32_t hold(VNPadControllerNo& no, float dt) {
        frame();
        getSoundEffectPlayer().update(0.0f);
        return no.update(dt);
    }
    // The key is fresh for exactly this one update. Releasing it afterwards lets the next tap of
    // the same key count as a new press.
    std::int32_t tap(VNPadControllerNo& no, DWORD dik) {
        press(dik);
        getSoundEffectPlayer().update(0.0f);
        const std::int32_t r = no.update(kStepFrame);
        release(dik);
        return r;
    }
    // Every voice free.
    static void clearSounds() { z64test::SoundSession::freeVoices(); }
    // The busy voices in the order they were taken; sound id n plays cue n mod 256 of bank
    // n / 128.
    static Voices played() { return z64test::SoundSession::busyVoices(); }
    // For the move sound, 261 / 128 is bank 2 and 261 % 256 is cue 5.
    static std::pair<int, int> voiceOf(std::int32_t id) { return {id / 128, id % 256}; }

    z64test::SoundSession session;
};

TEST_F(PadControllerNoInput, HoldingAcceleratesToAlignedTens) {
    VNPadControllerNo no(50.0f, 0.0f, 1000.0f, 1.0f, nullptr);
    press(dinput::DIK_RIGHT);
    EXPECT_EQ(no.update(kStepFrame), PAD_RESULT_MOVED);
    std::vector<int> seen{no.m_index};
    EXPECT_EQ(hold(no, 0.25f), PAD_RESULT_NONE);  // the repeat delay
    EXPECT_EQ(hold(no, 0.25f), PAD_RESULT_MOVED);
    seen.push_back(no.m_index);
    for (int i = 0; i < 11; ++i) {
        // Two halves of 0.06 s make up one repeat interval of 0.12 s, so the first half must not
        // step.
        EXPECT_EQ(hold(no, 0.06f), PAD_RESULT_NONE);
        EXPECT_EQ(hold(no, 0.06f), PAD_RESULT_MOVED);
        seen.push_back(no.m_index);
    }
    // The press gives 51 and the repeats follow. The repeat count rises before the step is taken,
    // so the ninth repeat, to 60, is still a single step and the tenth goes to 70.
    EXPECT_EQ(seen, (std::vector<int>{51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 70, 80, 90}));
    EXPECT_EQ(no.m_value, 90.0f);
    EXPECT_EQ(played(), Voices(seen.size(), voiceOf(261))) << "a move sound for every step";

    // A fresh press starts over with single steps.
    release(dinput::DIK_RIGHT);
    EXPECT_EQ(tap(no, dinput::DIK_LEFT), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 89);
    EXPECT_EQ(no.m_repeatCount, 0);
    no.setButtonEnabled(PAD_VERTICAL, true, nullptr);
    // The planted count would trigger a step of ten. A fresh press has to zero it before stepping,
    // so 89 goes to 88 and not to 80.
    no.m_repeatCount = 20;
    EXPECT_EQ(tap(no, dinput::DIK_UP), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 88);
    EXPECT_EQ(tap(no, dinput::DIK_DOWN), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 89);

    // Without acceleration a hold keeps stepping by one.
    no.m_accelerate = false;
    no.m_repeatCount = 20;
    press(dinput::DIK_LEFT);
    no.update(kStepFrame);
    hold(no, 0.5f);
    for (int i = 0; i < 12; ++i) hold(no, 0.12f);
    EXPECT_EQ(no.m_index, 89 - 14);  // press, delay and 12 repeats
}

TEST_F(PadControllerNoInput, WrapOnAFreshPressOnly) {
    VNPadControllerNo no(4.0f, 0.0f, 5.0f, 1.0f, nullptr);
    press(dinput::DIK_RIGHT);
    EXPECT_EQ(no.update(kStepFrame), PAD_RESULT_MOVED);
    EXPECT_EQ(hold(no, 0.5f), PAD_RESULT_NONE);  // auto-repeat does not wrap
    EXPECT_EQ(no.m_index, 5);
    release(dinput::DIK_RIGHT);
    EXPECT_EQ(tap(no, dinput::DIK_RIGHT), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 0);
    EXPECT_EQ(tap(no, dinput::DIK_LEFT), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 5);

    // Without this bit a repeat may wrap as well: the press takes 4 to 5 and the first repeat
    // takes 5 to 0.
    no.setButtonEnabled(PAD_WRAP_ON_PRESS_ONLY, false, nullptr);
    no.setValue(4.0f);
    press(dinput::DIK_RIGHT);
    no.update(kStepFrame);
    EXPECT_EQ(hold(no, 0.5f), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 0);

    no.setButtonEnabled(PAD_WRAP_HORIZONTAL, false, nullptr);
    release(dinput::DIK_RIGHT);
    EXPECT_EQ(tap(no, dinput::DIK_LEFT), PAD_RESULT_NONE);
    EXPECT_EQ(no.m_index, 0);
}

TEST_F(PadControllerNoInput, ButtonZeroStepsByTen) {
    VNPadControllerNo no(23.0f, 0.0f, 100.0f, 1.0f, nullptr);
    no.setButtonEnabled(PAD_HORIZONTAL_PAGE_MODIFIER, true, nullptr);
    EXPECT_EQ(tap(no, dinput::DIK_RIGHT), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 24);
    press(dinput::DIK_K);
    frame();
    // K stays down, since tap releases only the arrow. 24 aligns to 20 and steps to 30; from 30,
    // already a multiple of ten, left goes straight to 20.
    EXPECT_EQ(tap(no, dinput::DIK_RIGHT), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 30);
    EXPECT_EQ(tap(no, dinput::DIK_LEFT), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 20);

    no.setButtonEnabled(PAD_VERTICAL, true, nullptr);
    no.setButtonEnabled(PAD_VERTICAL_PAGE_MODIFIER, true, nullptr);
    EXPECT_EQ(tap(no, dinput::DIK_DOWN), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 30);
}

TEST_F(PadControllerNoInput, InputsAndResults) {
    const struct {
        const char* name;
        std::uint32_t set, clear;
        DWORD key;
        std::int32_t result;
        int index;  // from 50
    } cases[] = {
        {"right", 0, 0, dinput::DIK_RIGHT, 2, 51},
        {"left", 0, 0, dinput::DIK_LEFT, 2, 49},
        {"vertical off", 0, 0, dinput::DIK_DOWN, -1, 50},
        {"down", 1u << PAD_VERTICAL, 0, dinput::DIK_DOWN, 2, 51},
        {"up", 1u << PAD_VERTICAL, 0, dinput::DIK_UP, 2, 49},
        {"confirm", 1u << PAD_CONFIRM, 0, dinput::DIK_SEMICOLON, 0, 50},
        {"cancel", 1u << PAD_CANCEL, 0, dinput::DIK_L, 1, 50},
        {"confirm off", 0, 0, dinput::DIK_SEMICOLON, -1, 50},
        {"inactive", 0, 1u << PAD_ACTIVE, dinput::DIK_RIGHT, -1, 50},
        {"horizontal off", 0, 1u << PAD_HORIZONTAL, dinput::DIK_RIGHT, -1, 50},
        {"shoulders only", 1u << PAD_HORIZONTAL_SHOULDERS, 0, dinput::DIK_P, 2, 51},
        {"shoulders only: left shoulder", 1u << PAD_HORIZONTAL_SHOULDERS, 0, dinput::DIK_I, 2, 49},
        {"shoulders only: arrows off", 1u << PAD_HORIZONTAL_SHOULDERS, 0, dinput::DIK_RIGHT, -1,
         50},
        {"shoulders too", 1u << PAD_SHOULDERS_TOO, 0, dinput::DIK_P, 2, 51},
        {"shoulders too: arrows", 1u << PAD_SHOULDERS_TOO, 0, dinput::DIK_LEFT, 2, 49},
        {"shoulders off", 0, 0, dinput::DIK_P, -1, 50},
        {"alternative pair without bit 4", 1u << PAD_VERTICAL_FROM_LEFT_RIGHT, 0, dinput::DIK_RIGHT,
         -1, 50},
        {"up and down step sideways",
         (1u << PAD_VERTICAL_FROM_LEFT_RIGHT) | (1u << PAD_NO_VERTICAL_KEYS), 0, dinput::DIK_DOWN,
         2, 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VNPadControllerNo no(50.0f, 0.0f, 100.0f, 1.0f, nullptr);
        // The bits to clear are applied last, so they win over both the defaults and the bits just
        // set.
        no.m_flags = (no.m_flags | c.set) & ~c.clear;
        clearSounds();
        EXPECT_EQ(tap(no, c.key), c.result);
        EXPECT_EQ(no.m_index, c.index);
        const std::int32_t sound = c.result == 0 ? 256 : c.result == 1 ? 257 : 261;
        EXPECT_EQ(played(), c.result >= 0 ? Voices{voiceOf(sound)} : Voices{});
    }

    // Down wins over up; vertical wrapping is off after construction.
    VNPadControllerNo no(4.0f, 0.0f, 5.0f, 1.0f, nullptr);
    no.setButtonEnabled(PAD_VERTICAL, true, nullptr);
    // Up is held before any update sees it, so both keys are down when update runs. Up would have
    // given 3.
    press(dinput::DIK_UP);
    frame();
    press(dinput::DIK_DOWN);
    EXPECT_EQ(no.update(kStepFrame), PAD_RESULT_MOVED);
    EXPECT_EQ(no.m_index, 5);
    release(dinput::DIK_DOWN);
    release(dinput::DIK_UP);
    EXPECT_EQ(tap(no, dinput::DIK_DOWN), PAD_RESULT_NONE);
    EXPECT_EQ(no.m_index, 5);
}

}  // namespace
}  // namespace vantor
