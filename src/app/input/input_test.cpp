// Tests of the input layer: device scan, logical buttons on every pad layout, presses, keys,
// the swap, help labels, sticks, lost pads and the input envelope.
#include "app/input/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/input/input_test_support.h"
#include "system/input/standard_devices.h"
#include "save/options/system_options.h"
#include "scene/curve/envelope.h"

namespace vantor {
namespace {

using dinput::Hardware;
using testing::InputTest;

// The identity holds for the raw buttons: raw n is canonical n. Logical numbers still differ,
// because the layer orders canonical buttons its own way, so raw 2 answers as logical 1, raw 3 as
// logical 2 and raw 1 as logical 3. Tests on this pad rely on those pairs.
constexpr std::uint32_t kIdentityPad = 0x333111FF;  // canonical order = device order
constexpr std::uint32_t kUnlistedPad = 0x12345678;
constexpr dinput::DWORD kCentred = 0xFFFFFFFFu;

// Logical buttons held (mode 0) or pressed (mode 1), one bit each.
std::uint32_t logicalMask(std::uint32_t mode) {
    // The queries pass a null label, so building a mask leaves the help labels alone. Comparing a
    // whole mask also catches a source that triggers one button too many, which a single query
    // would miss.
    std::uint32_t mask = 0;
    for (std::uint32_t b = 0; b < kPadButtonCount; ++b) {
        if (isPadButton(b, mode, nullptr)) mask |= 1u << b;
    }
    return mask;
}

constexpr std::uint32_t buttonBit(std::uint32_t b) { return 1u << b; }

// Puts a pad in place before the base fixture sets up its own hardware. Tests change the device
// state first and then run a frame, since the layer sees a change only when it polls.
class PadInputTest : public InputTest {
protected:
    void addHardware() override {
        pad = Hardware::addPad(kIdentityPad, 32);
        InputTest::addHardware();
    }

    // The layer brought up again on a pad of this product, with these plug-and-play ids.
    void restartWith(std::uint32_t product, const std::vector<std::string>& pnpIds = {}) {
        // The layer is shut down before its devices are taken away, and the ids are set after the
        // WMI reset so that they survive it. Both must be in place before the polls below, because
        // the pad is identified when the scan creates it.
        shutdownInput();
        Hardware::reset();
        wmi::Host::reset();
        wmi::Host::setDeviceIds(pnpIds);
        pad = Hardware::addPad(product, 32);
        keyboard = Hardware::addKeyboard();
        initInput();
        // Exactly one scan period, so the last of these polls creates the devices and the next
        // scan is a full period away.
        for (int i = 0; i < testing::kPollsUntilScan; ++i) pollInput();
        // Drops what the restart itself may have recorded, so a test counts from zero.
        win32::clearExecutionStateCalls();
    }
    void idlePad() {
        // A zeroed state is not idle: a hat value of 0 means north, which would read as Up held.
        // Each hat therefore has to be set to the centred value after the clear.
        dinput::DIJOYSTATE2& s = Hardware::padState(pad);
        s = dinput::DIJOYSTATE2{};
        for (dinput::DWORD& pov : s.rgdwPOV) pov = kCentred;
    }
    void setButton(int raw, bool down) { Hardware::setButton(pad, raw, down); }
};

// The button is down before the layer starts, so the poll that creates the pad must also read it.
// Before that poll, button and stick queries have to cope with a missing pad.
TEST_F(InputTest, DevicesAppearOnTheSixtiethPoll) {
    shutdownInput();
    Hardware::reset();
    const int p = Hardware::addPad(kIdentityPad);
    keyboard = Hardware::addKeyboard();
    Hardware::setButton(p, 0, true);
    initInput();
    // Starting at 1 makes this one poll short of the scan; the single poll further down is the one
    // that creates both devices.
    for (int i = 1; i < testing::kPollsUntilScan; ++i) pollInput();
    EXPECT_EQ(getInputPad(), nullptr);
    EXPECT_EQ(getInputKeyboard(), nullptr);
    EXPECT_FALSE(isPadButton(0, PAD_QUERY_HELD, nullptr));
    // Non-zero start values show that the call writes zeros when there is no pad, rather than
    // leaving the caller's variables alone.
    float x = 1, y = 1;
    getPadStickLeft(&x, &y, nullptr, 0.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);

    pollInput();
    ASSERT_NE(getInputPad(), nullptr);
    ASSERT_NE(getInputKeyboard(), nullptr);
    EXPECT_EQ(getInputPadProduct(), kIdentityPad);
    EXPECT_EQ(getInputPad()->getDeadZone(), 0.0f);
    EXPECT_EQ(getInputPad()->getXBandLow(), 0);
    EXPECT_EQ(getInputPad()->getYBandHigh(), 1);
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_HELD, nullptr));
}

TEST_F(InputTest, WithoutDirectInputNoDeviceIsEverCreated) {
    shutdownInput();
    Hardware::addPad(kIdentityPad);
    // The failure has to be armed before initInput(), which is where the DirectInput object is
    // asked for. Three scan periods then show that the scans do not make up for it.
    Hardware::failNext(dinput::Op::Create);
    initInput();
    for (int i = 0; i < 3 * testing::kPollsUntilScan; ++i) pollInput();
    EXPECT_EQ(getInputPad(), nullptr);
    EXPECT_EQ(getInputKeyboard(), nullptr);
    EXPECT_FALSE(isPadCommand(4, PAD_QUERY_HELD, nullptr));
}

TEST_F(InputTest, FailedCreationIsRetriedAtTheNextScanOnly) {
    // The fixture's keyboard exists; a pad plugged in now fails its first creation.
    pad = Hardware::addPad(kIdentityPad);
    Hardware::setButton(pad, 0, true);
    Hardware::failNext(dinput::Op::CreateDevice);
    // The last of these polls is the scan that uses up the armed failure. The counts below depend
    // on the fixture having ended its own setup on a scan; with any other phase the retry would
    // fall inside the next loop.
    for (int i = 0; i < testing::kPollsUntilScan; ++i) pollInput();
    EXPECT_EQ(getInputPad(), nullptr);
    for (int i = 1; i < testing::kPollsUntilScan; ++i) pollInput();
    EXPECT_EQ(getInputPad(), nullptr);
    pollInput();
    ASSERT_NE(getInputPad(), nullptr);
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_HELD, nullptr));
}

TEST_F(PadInputTest, IdentificationRunsOnceWhenThePadIsCreated) {
    // The product value holds the vendor in its low half and the product in its high half:
    // 0x12345678 matches VID_5678 and PID_1234. The "IG_" part of a device id is what marks an
    // XInput device.
    restartWith(kUnlistedPad, {"USB\\VID_5678&PID_1234&IG_00\\1"});
    EXPECT_TRUE(isInputPadXInput());
    EXPECT_EQ(wmi::Host::nextTimeouts().size(), 1u);
    // With both devices present the later scans query nothing.
    for (int i = 0; i < 3 * testing::kPollsUntilScan; ++i) pollInput();
    EXPECT_EQ(wmi::Host::nextTimeouts().size(), 1u);
    // The pad and the keyboard; the later scans opened no further handle.
    EXPECT_EQ(Hardware::openDevices(), 2);

    // A second pad attached later is ignored.
    Hardware::addPad(kIdentityPad);
    // The pointer is taken before any poll can notice the second pad, so equality afterwards shows
    // that the first object was kept.
    mgfx::CDX9StandardPad* held = getInputPad();
    for (int i = 0; i < 2 * testing::kPollsUntilScan; ++i) pollInput();
    EXPECT_EQ(getInputPad(), held);

    // WMI refused: the pad is identified by its product alone.
    restartWith(kUnlistedPad, {"USB\\VID_5678&PID_1234&IG_00\\1"});
    EXPECT_TRUE(isInputPadXInput());
    // Only the layer restarts here. The pad and the matching id stay in place, so the refused
    // connection is the one thing that can turn the XInput answer from true to false.
    shutdownInput();
    wmi::Host::failNext(wmi::Stage::Connect);
    initInput();
    for (int i = 0; i < testing::kPollsUntilScan; ++i) pollInput();
    ASSERT_NE(getInputPad(), nullptr);
    EXPECT_FALSE(isInputPadXInput());
}

// Every row of the layout selection, through the layer: raw buttons, the hat, the trigger
// axis, the directional pad from the axes and the right stick.
TEST_F(PadInputTest, EveryLayoutRowGivesTheSameLogicalButtons) {
    // The order matters: the value indexes expectX and expectY at the end of the loop. Each name
    // gives the device axis for x, then the one for y.
    enum Stick { ZRz, RxRy, RzZ };
    // Negative, so that these can share the canonical table with raw button numbers without
    // matching one of them.
    constexpr int kZUp = -1, kZDown = -2;  // trigger from the device Z axis
    struct Row {
        std::uint32_t product;
        bool pnpXInput;
        // Read it from canonical to raw: in the 0x00120E8F row, entry 5 is 6, so canonical 5 comes
        // from raw button 6.
        int canonical[12];  // raw source of canonical buttons 0..11
        Stick stick;
        bool padFromAxes;
    };
    // Two products stand here twice. 0x0268054C and the unlisted pad get the trigger-axis layout
    // when a plug-and-play id marks them as XInput and another layout otherwise, so that mark
    // takes precedence over the product lookup.
    const Row rows[] = {
        {kUnlistedPad, true, {2, 3, 0, 1, 4, 5, kZUp, kZDown, 8, 9, 6, 7}, RxRy, false},
        {0x028E045E, false, {2, 3, 0, 1, 4, 5, kZUp, kZDown, 8, 9, 6, 7}, RxRy, false},
        {0x02FF045E, false, {2, 3, 0, 1, 4, 5, kZUp, kZDown, 8, 9, 6, 7}, RxRy, false},
        {0x0268054C, true, {2, 3, 0, 1, 4, 5, kZUp, kZDown, 8, 9, 6, 7}, RxRy, false},
        {0x000C0F0D, false, {2, 3, 0, 1, 4, 5, kZUp, kZDown, 8, 9, 6, 7}, RxRy, false},
        {0x00120E8F, false, {2, 3, 0, 1, 4, 6, 5, 7, 10, 11, 8, 9}, RzZ, false},
        {0x30130D9D, false, {2, 3, 0, 1, 4, 6, 5, 7, 10, 11, 8, 9}, ZRz, true},
        {0xB0470583, false, {2, 3, 0, 1, 4, 5, 6, 7, 10, 11, 8, 9}, ZRz, true},
        {0x333111FF, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, ZRz, false},
        {0x100405B8, false, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9}, ZRz, false},
        {0xC00312BD, false, {3, 2, 1, 0, 6, 8, 7, 9, 10, 11, 4, 5}, ZRz, false},
        {0x88880925, false, {3, 0, 2, 1, 6, 7, 4, 5, 10, 11, 9, 8}, ZRz, true},
        {0x0268054C, false, {3, 0, 2, 1, 6, 7, 4, 5, 10, 11, 9, 8}, ZRz, false},
        {0x06676666, false, {3, 0, 2, 1, 6, 7, 4, 5, 11, 10, 8, 9}, ZRz, true},
        {0xC216046D, false, {0, 3, 1, 2, 4, 5, 6, 7, 10, 11, 8, 9}, ZRz, false},
        {0x05C4054C, false, {0, 3, 1, 2, 4, 5, 6, 7, 10, 11, 8, 9}, ZRz, false},
        {0x004D0F0D, false, {0, 3, 1, 2, 4, 5, 6, 7, 10, 11, 8, 9}, ZRz, false},
        {0x00090F0D, false, {0, 3, 1, 2, 4, 5, 6, 7, 10, 11, 8, 9}, ZRz, false},
        {0x00030E8F, false, {3, 0, 2, 1, 6, 7, 4, 5, 10, 11, 8, 9}, ZRz, true},
        {kUnlistedPad, false, {3, 0, 2, 1, 6, 7, 4, 5, 10, 11, 8, 9}, ZRz, false},
    };
    // Canonical button of logical buttons 0..11.
    constexpr int kLogicalCanonical[12] = {0, 2, 3, 1, 4, 6, 8, 5, 7, 9, 10, 11};
    // The directions follow the twelve table buttons. They come from the hat, or from the left
    // stick on rows with padFromAxes, and so have no raw source in the table.
    constexpr std::uint32_t kLeft = 12, kRight = 13, kUp = 14, kDown = 15;

    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << row.product << " pnp " << row.pnpXInput);
        char pnp[64];
        // Vendor first, then product, taken from the two halves: 0x0268054C gives
        // VID_054C&PID_0268. The text is built for each row but handed on only where pnpXInput is
        // set.
        std::snprintf(pnp, sizeof pnp, "USB\\VID_%04X&PID_%04X&IG_00\\1", row.product & 0xFFFF,
                      row.product >> 16);
        restartWith(row.product,
                    row.pnpXInput ? std::vector<std::string>{pnp} : std::vector<std::string>{});
        ASSERT_NE(getInputPad(), nullptr);
        EXPECT_EQ(isInputPadXInput(), row.pnpXInput);
        // Searches the table backwards, from a source to the logical buttons it must light. For
        // 0x028E045E, raw 0 sits at canonical 2, which logical 1 uses, so the mask is bit 1. A
        // source absent from the row gives 0, meaning that nothing may react.
        const auto sourceMask = [&](int source) {
            std::uint32_t mask = 0;
            for (std::uint32_t b = 0; b < 12; ++b) {
                if (row.canonical[kLogicalCanonical[b]] == source) mask |= buttonBit(b);
            }
            return mask;
        };

        // Goes past the twelve table entries on purpose: raw 12 to 15 occur in no row and must
        // leave the mask empty.
        for (int raw = 0; raw < 16; ++raw) {
            idlePad();
            setButton(raw, true);
            frame();
            EXPECT_EQ(logicalMask(PAD_QUERY_HELD), sourceMask(raw)) << "raw " << raw;
        }

        // Rows without the Z sentinels expect an empty mask here, since on them the Z axis must
        // not act as a trigger. Where it does, 50 gives logical 5 and -50 gives logical 8.
        idlePad();
        Hardware::padState(pad).lZ = 50;
        frame();
        EXPECT_EQ(logicalMask(PAD_QUERY_HELD), sourceMask(kZUp)) << "Z 50";
        Hardware::padState(pad).lZ = -50;
        frame();
        EXPECT_EQ(logicalMask(PAD_QUERY_HELD), sourceMask(kZDown)) << "Z -50";

        // Hat angles are hundredths of a degree clockwise from north. 9000 is right, 31500 is the
        // up-left diagonal and sets two bits, and 1000 lies on none of the eight directions, so it
        // must count as no direction at all.
        idlePad();
        Hardware::setHat(pad, 9000);
        frame();
        EXPECT_EQ(logicalMask(PAD_QUERY_HELD), buttonBit(kRight));
        Hardware::setHat(pad, 31500);
        frame();
        EXPECT_EQ(logicalMask(PAD_QUERY_HELD), buttonBit(kLeft) | buttonBit(kUp));
        Hardware::setHat(pad, 1000);
        frame();
        EXPECT_EQ(logicalMask(PAD_QUERY_HELD), 0u);

        // Device y grows downwards, so a positive lY means Down. Rows without padFromAxes must
        // keep the directional pad clear while the stick is pushed.
        idlePad();
        Hardware::padState(pad).lX = 100;
        Hardware::padState(pad).lY = 100;
        frame();
        EXPECT_EQ(logicalMask(PAD_QUERY_HELD),
                  row.padFromAxes ? buttonBit(kRight) | buttonBit(kDown) : 0u);

        idlePad();
        // Each axis gets its own value, so the result shows which pair was read. x is v/128 and y
        // is (1 - v)/128. ZRz: 32/128 and (1 + 31)/128, both 0.25. RxRy: 64/128 and (1 + 63)/128,
        // both 0.5. RzZ: -31/128 and (1 - 32)/128, both -0.2421875.
        dinput::DIJOYSTATE2& s = Hardware::padState(pad);
        s.lZ = 32;
        s.lRz = -31;
        s.lRx = 64;
        s.lRy = -63;
        frame();
        float x = 0, y = 0;
        getPadStickRight(&x, &y, nullptr, 0.0f);
        const float expectX[] = {0.25f, 0.5f, -0.2421875f};
        const float expectY[] = {0.25f, 0.5f, -0.2421875f};
        // Exact comparison works because multiples of 1/128 in this range have exact float values.
        EXPECT_EQ(x, expectX[row.stick]);
        EXPECT_EQ(y, expectY[row.stick]);
    }
}

TEST_F(PadInputTest, PressedOnlyInTheFrameOfThePress) {
    setButton(2, true);  // logical 1
    frame();
    EXPECT_EQ(logicalMask(PAD_QUERY_PRESSED), buttonBit(1));
    EXPECT_EQ(logicalMask(PAD_QUERY_HELD), buttonBit(1));
    frame();
    EXPECT_EQ(logicalMask(PAD_QUERY_PRESSED), 0u);
    EXPECT_EQ(logicalMask(PAD_QUERY_HELD), buttonBit(1));

    // A refresh in the frame of a press hides it from the next owner.
    setButton(0, true);
    frame();
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_PRESSED, nullptr));
    // The refresh makes the current state the known one, so the press is used up while the button
    // still reads held. The next frame finds no new press either, because the button was never let
    // go.
    refreshPadInput();
    EXPECT_FALSE(isPadButton(0, PAD_QUERY_PRESSED, nullptr));
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_HELD, nullptr));
    frame();
    EXPECT_FALSE(isPadButton(0, PAD_QUERY_PRESSED, nullptr));

    setButton(0, false);
    setButton(2, false);
    frame();
    EXPECT_EQ(logicalMask(PAD_QUERY_HELD), 0u);
    EXPECT_FALSE(isPadButton(0, 2, nullptr));  // unknown mode
}

TEST_F(PadInputTest, OnlyPadPressesResetTheIdleTimers) {
    // Returns the calls recorded since the last time and clears them. Each expectation therefore
    // covers just the queries made in between, and inserting another use of this helper shifts
    // what the next one sees.
    const auto calls = [] {
        std::vector<win32::EXECUTION_STATE> out;
        for (std::size_t i = 0; i < win32::executionStateCallCount(); ++i) {
            out.push_back(win32::executionStateCall(i));
        }
        win32::clearExecutionStateCalls();
        return out;
    };
    // One reset is a pair of calls. The first sets the continuous flag with the system and display
    // requests, which would keep the machine awake until changed; the second sets the continuous
    // flag alone and so withdraws them at once.
    const std::vector<win32::EXECUTION_STATE> reset{0x80000003u, 0x80000000u};
    win32::clearExecutionStateCalls();
    press(dinput::DIK_K);  // logical 0 by key
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_PRESSED, nullptr));
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_HELD, nullptr));
    EXPECT_TRUE(calls().empty());
    release(dinput::DIK_K);

    setButton(0, true);
    frame();
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_PRESSED, nullptr));
    EXPECT_EQ(calls(), reset);
    // The reset belongs to the query, not to the frame: a second query answered by the pad in the
    // same frame issues the pair again, while one answered false issues nothing.
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_HELD, nullptr));
    EXPECT_EQ(calls(), reset);
    EXPECT_FALSE(isPadButton(3, PAD_QUERY_HELD, nullptr));
    EXPECT_TRUE(calls().empty());
}

TEST_F(PadInputTest, KeysOfTheLogicalButtons) {
    // Held K reads pressed only in the frame of the press; the keyboard repeats on the 10th
    // poll and then every 5th, and no repeat reads as a press.
    press(dinput::DIK_K);
    std::vector<int> pressedFrames, repeatFrames;
    for (int f = 0; f < 22; ++f) {
        // press() has already run the frame of the press, so pass 0 must not run another or the
        // press would be missed.
        if (f > 0) frame();
        if (isPadButton(0, PAD_QUERY_PRESSED, nullptr)) pressedFrames.push_back(f);
        EXPECT_TRUE(isPadButton(0, PAD_QUERY_HELD, nullptr));
        // The event count includes the press itself as well as the repeats, which is why frame 0
        // is in the expected list.
        if (getInputKeyboard()->getEventCount() > 0) repeatFrames.push_back(f);
    }
    EXPECT_EQ(pressedFrames, std::vector<int>{0});
    EXPECT_EQ(repeatFrames, (std::vector<int>{0, 10, 15, 20}));
    release(dinput::DIK_K);
    EXPECT_FALSE(isPadButton(0, PAD_QUERY_HELD, nullptr));

    // While L (first key of 1) is held, Space (its second key) is not looked at; keypad Enter
    // (the third) still is.
    press(dinput::DIK_L);
    // Ages the press of L, so that a pressed answer for button 1 afterwards can only come from
    // another of its keys.
    frame();
    press(dinput::DIK_SPACE);
    EXPECT_FALSE(isPadButton(1, PAD_QUERY_PRESSED, nullptr));
    press(dinput::DIK_NUMPADENTER);
    EXPECT_TRUE(isPadButton(1, PAD_QUERY_PRESSED, nullptr));
    release(dinput::DIK_L);
    release(dinput::DIK_SPACE);
    release(dinput::DIK_NUMPADENTER);
    // The same key with L released reads pressed, so the false answer above came from L being held
    // and not from Space.
    press(dinput::DIK_SPACE);
    EXPECT_TRUE(isPadButton(1, PAD_QUERY_PRESSED, nullptr));
    release(dinput::DIK_SPACE);

    struct Case {
        dinput::DWORD dik;
        std::uint32_t button;
    };
    // Button 99 marks a key that no logical button uses. Such a key must give an empty mask, and
    // the number itself, being out of range, must answer false.
    const Case keys[] = {
        {dinput::DIK_K, 0},         {dinput::DIK_L, 1},        {dinput::DIK_NUMPADENTER, 1},
        {dinput::DIK_SEMICOLON, 2}, {dinput::DIK_BACK, 2},     {dinput::DIK_O, 3},
        {dinput::DIK_I, 4},         {dinput::DIK_P, 7},        {dinput::DIK_NUMPAD5, 9},
        {dinput::DIK_1, 10},        {dinput::DIK_DECIMAL, 10}, {dinput::DIK_0, 11},
        {dinput::DIK_NUMPAD0, 11},  {dinput::DIK_LEFT, 12},    {dinput::DIK_RIGHT, 13},
        {dinput::DIK_UP, 14},       {dinput::DIK_DOWN, 15},    {dinput::DIK_Q, 99},
        {dinput::DIK_YEN, 99},
    };
    for (const Case& c : keys) {
        press(c.dik);
        EXPECT_EQ(logicalMask(PAD_QUERY_PRESSED), c.button < 16 ? buttonBit(c.button) : 0u)
            << c.dik;
        EXPECT_EQ(isPadButtonRaw(c.button, PAD_QUERY_HELD), c.button < 16) << c.dik;
        release(c.dik);
    }
    // The first number past the sixteen logical buttons.
    EXPECT_FALSE(isPadButtonRaw(16, PAD_QUERY_HELD));

    press(dinput::DIK_ESCAPE);
    // isKeyboardKey() has its own key numbers: Escape is 0x29 here, not its DIK value. The debug
    // and touch queries answer false for that number even while the key is down.
    EXPECT_TRUE(isKeyboardKey(0x29, PAD_QUERY_PRESSED));
    EXPECT_TRUE(isKeyboardKey(0x29, PAD_QUERY_HELD));
    EXPECT_FALSE(isKeyboardKey(0x29, 2));
    EXPECT_FALSE(isDebugKeyboardKey(0x29, PAD_QUERY_HELD));
    EXPECT_FALSE(isTouchButton(0x29, PAD_QUERY_HELD));
    frame();
    EXPECT_FALSE(isKeyboardKey(0x29, PAD_QUERY_PRESSED));
    EXPECT_TRUE(isKeyboardKey(0x29, PAD_QUERY_HELD));
}

TEST_F(PadInputTest, SwapExchangesConfirmAndCancel) {
    // With the swap on, a query for 1 or 2 looks at the other button, and its label is filed under
    // the button actually looked at. Raw 2 is logical 1, so it now answers button 2, and "Decide"
    // appears at label 1, beside the button the player must press.
    setPadButtonSwap(true);
    EXPECT_TRUE(getPadButtonSwap());
    setButton(2, true);  // bottom face button
    frame();
    EXPECT_TRUE(isPadButton(2, PAD_QUERY_HELD, "Decide"));
    EXPECT_FALSE(isPadButton(1, PAD_QUERY_HELD, nullptr));
    EXPECT_STREQ(getPadButtonLabel(1), "Decide");
    EXPECT_EQ(getPadButtonLabel(2), nullptr);
    EXPECT_TRUE(isPadCommand(4, PAD_QUERY_PRESSED, nullptr));
    EXPECT_FALSE(isPadCommand(5, PAD_QUERY_HELD, nullptr));
    setButton(2, false);
    setButton(3, true);  // right face button
    frame();
    EXPECT_TRUE(isPadCommand(5, PAD_QUERY_PRESSED, "Back"));
    EXPECT_TRUE(isPadCommand(6, PAD_QUERY_HELD, nullptr));
    EXPECT_STREQ(getPadButtonLabel(2), "Back");
    setButton(3, false);
    frame();

    // These are the keys of button 1. Keys go through the same exchange as the pad, so they now
    // answer command 4.
    for (dinput::DWORD dik : {dinput::DIK_L, dinput::DIK_SPACE, dinput::DIK_NUMPADENTER}) {
        press(dik);
        EXPECT_TRUE(isPadCommand(4, PAD_QUERY_PRESSED, nullptr)) << dik;
        EXPECT_FALSE(isPadCommand(5, PAD_QUERY_HELD, nullptr)) << dik;
        release(dik);
    }
    press(dinput::DIK_BACK);
    EXPECT_TRUE(isPadCommand(5, PAD_QUERY_PRESSED, nullptr));
    EXPECT_FALSE(isPadCommand(4, PAD_QUERY_HELD, nullptr));

    // No frame runs between the two checks: Backspace is still in its press frame and moves from
    // command 5 to command 4. The swap is thus applied when a query is made, not when the devices
    // are polled.
    setPadButtonSwap(false);
    EXPECT_TRUE(isPadCommand(4, PAD_QUERY_PRESSED, nullptr));
}

TEST_F(PadInputTest, LabelsOfOneFrame) {
    // EXPECT_EQ on these compares addresses, so the tests require the layer to hand back the very
    // pointer it was given. A caller's text must therefore stay alive until a frame clears the
    // labels.
    static const char kFirst[] = "First";
    static const char kSecond[] = "Second";
    static const char kThird[] = "Third";
    static const char kMark[] = "##use";
    static const char kTilde[] = "~Strong";
    static const char kCaret[] = "^Strong";
    static const char kShiftJis[] = "\x82\xa0";
    frame();

    // Plain labels: the first stays; a command's label takes over and displaces it.
    isPadButton(2, PAD_QUERY_HELD, kFirst);
    isPadButton(2, PAD_QUERY_HELD, kSecond);
    EXPECT_EQ(getPadButtonLabel(2), kFirst);
    EXPECT_EQ(getPadButtonDisplacedLabel(2), nullptr);
    isPadCommand(4, PAD_QUERY_HELD, kThird);
    EXPECT_EQ(getPadButtonLabel(2), kThird);
    EXPECT_EQ(getPadButtonDisplacedLabel(2), kFirst);
    isPadCommand(4, PAD_QUERY_HELD, kThird);  // same pointer: nothing displaced
    EXPECT_EQ(getPadButtonDisplacedLabel(2), kFirst);
    isPadButton(2, PAD_QUERY_HELD, "");  // empty: no change
    EXPECT_EQ(getPadButtonLabel(2), kThird);

    // "#" marks a button used without text; any later label replaces it.
    isPadButton(0, PAD_QUERY_HELD, kMark);
    EXPECT_EQ(getPadButtonLabel(0), kMark);
    EXPECT_FALSE(isPadLabelShown(getPadButtonLabel(0)));
    isPadButton(0, PAD_QUERY_HELD, kFirst);
    EXPECT_EQ(getPadButtonLabel(0), kFirst);
    EXPECT_EQ(getPadButtonDisplacedLabel(0), kMark);
    EXPECT_TRUE(isPadLabelShown(getPadButtonLabel(0)));

    // "~", "^" and Shift-JIS labels replace plain ones.
    for (const char* strong : {kTilde, kCaret, kShiftJis}) {
        isPadButton(3, PAD_QUERY_HELD, kFirst);
        isPadButton(3, PAD_QUERY_HELD, strong);
        EXPECT_EQ(getPadButtonLabel(3), strong);
        EXPECT_EQ(getPadButtonDisplacedLabel(3), kFirst);
        // Clears the labels, so the next pass again starts from a plain label; otherwise its
        // kFirst would meet the strong label left by this one.
        frame();
    }

    // Commands beyond 6 answer false and record nothing.
    press(dinput::DIK_SPACE);
    // Space is held so that there is real input to answer with; the false result is then due to
    // the command number and not to an idle keyboard.
    EXPECT_FALSE(isPadCommand(7, PAD_QUERY_PRESSED, kFirst));
    for (std::uint32_t b = 0; b < kPadButtonCount; ++b) EXPECT_EQ(getPadButtonLabel(b), nullptr);

    // Stick labels are stored even when null; the frame clears everything.
    float x, y;
    getPadStickLeft(&x, &y, kFirst, 0.1f);
    getPadStickRight(&x, &y, kSecond, 0.1f);
    // Gives the coming frame a button label to clear beside the stick label.
    isPadButton(5, PAD_QUERY_HELD, kMark);
    EXPECT_EQ(getPadStickLabel(0), kFirst);
    EXPECT_EQ(getPadStickLabel(1), kSecond);
    getPadStickRight(&x, &y, nullptr, 0.1f);
    EXPECT_EQ(getPadStickLabel(1), nullptr);
    frame();
    EXPECT_EQ(getPadStickLabel(0), nullptr);
    EXPECT_EQ(getPadButtonLabel(5), nullptr);
    EXPECT_EQ(getPadButtonLabel(99), nullptr);
    EXPECT_FALSE(isPadLabelShown(nullptr));
    EXPECT_FALSE(isPadLabelShown(""));
}

TEST_F(InputTest, KeyboardOnlyRecordsCommandLabelsOnly) {
    static const char kLabel[] = "Decide";
    frame();
    // There is no pad in this fixture. A plain button query drops its label then, and so does the
    // stick query below, while a command still files its label under its button, 2 for command 4.
    EXPECT_FALSE(isPadButton(2, PAD_QUERY_HELD, kLabel));
    EXPECT_EQ(getPadButtonLabel(2), nullptr);
    isPadCommand(4, PAD_QUERY_HELD, kLabel);
    EXPECT_EQ(getPadButtonLabel(2), kLabel);
    float x, y;
    getPadStickLeft(&x, &y, kLabel, 0.1f);
    EXPECT_EQ(getPadStickLabel(0), nullptr);
    // Key presses reset no idle timer.
    press(dinput::DIK_SEMICOLON);
    EXPECT_TRUE(isPadCommand(4, PAD_QUERY_PRESSED, kLabel));
    EXPECT_EQ(win32::executionStateCallCount(), 0u);
}

TEST_F(PadInputTest, SticksFallBackToKeys) {
    struct Case {
        // The centre of y is 1, not 0, because y is (1 - ly)/128.
        int lx, ly;  // raw left stick
        std::vector<dinput::DWORD> keys;
        float x, y;
    };
    // With a dead zone of 0.25, 20/128 is about 0.16 and leaves the answer to the keys, while
    // 64/128 is 0.5 and silences them. Two keys at right angles give a vector of length 1, W beats
    // S, and -128 gives 129/128 = 1.0078125, since y is not clamped.
    const Case cases[] = {
        {0, 1, {}, 0.0f, 0.0f},
        {20, 1, {dinput::DIK_W}, 0.0f, 1.0f},  // inside the dead zone: the keys answer
        {0, 1, {dinput::DIK_W, dinput::DIK_D}, 0.70710677f, 0.70710677f},
        {0, 1, {dinput::DIK_S, dinput::DIK_A}, -0.70710677f, -0.70710677f},
        {0, 1, {dinput::DIK_W, dinput::DIK_S}, 0.0f, 1.0f},
        {64, 1, {dinput::DIK_W}, 0.5f, 0.0f},  // the pad wins outside the dead zone
        {-128, 129, {}, -1.0f, -1.0f},
        {0, -128, {}, 0.0f, 1.0078125f},
    };
    for (const Case& c : cases) {
        idlePad();
        Hardware::padState(pad).lX = c.lx;
        Hardware::padState(pad).lY = c.ly;
        for (dinput::DWORD k : c.keys) Hardware::keyDown(keyboard, k);
        frame();
        // Values no case expects, so an output left unwritten would show.
        float x = 9, y = 9;
        getPadStickLeft(&x, &y, nullptr, 0.25f);
        EXPECT_FLOAT_EQ(x, c.x) << c.lx << "," << c.ly;
        EXPECT_FLOAT_EQ(y, c.y) << c.lx << "," << c.ly;
        // The keys are let go and polled, or they would still be down in the next case.
        for (dinput::DWORD k : c.keys) Hardware::keyUp(keyboard, k);
        frame();
    }

    // The right stick's keys are the keypad's.
    idlePad();
    Hardware::keyDown(keyboard, dinput::DIK_NUMPAD2);
    Hardware::keyDown(keyboard, dinput::DIK_NUMPAD4);
    frame();
    float x, y;
    getPadStickRight(&x, &y, nullptr, 0.25f);
    EXPECT_FLOAT_EQ(x, -0.70710677f);
    EXPECT_FLOAT_EQ(y, -0.70710677f);
}

TEST_F(PadInputTest, CameraRotation) {
    idlePad();
    Hardware::padState(pad).lZ = 64;    // right stick x 0.5
    Hardware::padState(pad).lRz = -63;  // right stick y 0.5
    frame();
    // Axis 0 comes back negated: the stick gives (1 + 63)/128 = 0.5 and the camera gets -0.5. Both
    // stick axes file their label on the right stick, so the later query's label is the one that
    // stays.
    EXPECT_EQ(getCameraRotationInput(0), -0.5f);
    EXPECT_STREQ(getPadStickLabel(1), "##IV_CAMERA_ROT_X");
    EXPECT_EQ(getCameraRotationInput(1), 0.5f);
    EXPECT_STREQ(getPadStickLabel(1), "##IV_CAMERA_ROT_Y");
    EXPECT_EQ(getCameraRotationInput(3), 0.0f);

    // 30/128 is about 0.23, just under the limit, and lRz = 1 is the exact centre.
    Hardware::padState(pad).lZ = 30;  // inside the camera's dead zone of 0.25
    Hardware::padState(pad).lRz = 1;
    frame();
    EXPECT_EQ(getCameraRotationInput(1), 0.0f);

    struct Case {
        bool shoulder, trigger;
        float value;
    };
    // Logical 7 counts +1 and logical 8 counts -1, so holding both cancels to 0. Both labels are
    // filed even when neither button is down, so the help text does not depend on the input.
    for (const Case c : {Case{true, false, 1.0f}, Case{false, true, -1.0f}, Case{true, true, 0.0f},
                         Case{false, false, 0.0f}}) {
        setButton(5, c.shoulder);  // logical 7
        setButton(7, c.trigger);   // logical 8
        frame();
        EXPECT_EQ(getCameraRotationInput(2), c.value);
        EXPECT_STREQ(getPadButtonLabel(7), "##+1");
        EXPECT_STREQ(getPadButtonLabel(8), "##-1");
    }
}

TEST_F(PadInputTest, NoButtonHeldExcept) {
    frame();
    EXPECT_TRUE(isNoPadButtonHeldExcept(3));
    setButton(6, true);  // left trigger, logical 5: never looked at
    frame();
    EXPECT_TRUE(isNoPadButtonHeldExcept(3));
    setButton(1, true);  // top face button, logical 3
    frame();
    EXPECT_TRUE(isNoPadButtonHeldExcept(3));
    // Logical 3 is the one that counts here; the left trigger is still down as well, but is
    // ignored.
    EXPECT_FALSE(isNoPadButtonHeldExcept(0));
    // Takes effect in the frame that press() runs. Were the face button still down, the last
    // check, which excepts only Up, would fail.
    setButton(1, false);
    press(dinput::DIK_UP);
    EXPECT_FALSE(isNoPadButtonHeldExcept(3));
    EXPECT_TRUE(isNoPadButtonHeldExcept(14));
}

TEST_F(PadInputTest, LostPadComesBackByItself) {
    setButton(0, true);
    frame();
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_HELD, nullptr));
    mgfx::CDX9StandardPad* const held = getInputPad();

    // Acquisition taken away: one poll fails and reads idle, the next reacquires.
    Hardware::loseAcquisition(pad);
    frame();
    EXPECT_FALSE(isPadButton(0, PAD_QUERY_HELD, nullptr));
    frame();
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_HELD, nullptr));

    // Unplugged: idle for as long as it is away, then back; a press after it reads pressed.
    Hardware::unplug(pad);
    // Two scan periods, so scans take place while the pad is away. The pointer check at the end
    // shows that they neither dropped nor replaced the pad object.
    for (int i = 0; i < 2 * testing::kPollsUntilScan; ++i) {
        frame();
        ASSERT_FALSE(isPadButton(0, PAD_QUERY_HELD, nullptr));
    }
    float x = 1, y = 1;
    getPadStickLeft(&x, &y, nullptr, 0.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    Hardware::plug(pad);
    // Two frames, as after the lost acquisition: the pad needs a poll to be acquired again before
    // its state can be relied on.
    frame();
    frame();
    EXPECT_TRUE(isPadButton(0, PAD_QUERY_HELD, nullptr));
    setButton(3, true);
    frame();
    EXPECT_TRUE(isPadButton(2, PAD_QUERY_PRESSED, nullptr));
    EXPECT_EQ(getInputPad(), held);
}

TEST_F(PadInputTest, RemovedPadDoesNotStopThePoll) {
    setButton(0, true);
    frame();
    // Unlike unplugging, this removes the devices altogether while the layer still holds its pad
    // and keyboard objects. Polls, scans and refreshes must all go on and read idle.
    Hardware::reset();  // every device gone
    for (int i = 0; i < 2 * testing::kPollsUntilScan; ++i) {
        frame();
        refreshPadInput();
    }
    EXPECT_EQ(logicalMask(PAD_QUERY_HELD), 0u);
    EXPECT_TRUE(isNoPadButtonHeldExcept(0));
    EXPECT_EQ(getCameraRotationInput(0), 0.0f);
}

TEST_F(InputTest, EnvelopeFollowsTheOptionSwitch) {
    const VNCurve<float>* envelope = getInputEnvelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->easing(), -1);
    EXPECT_FALSE(envelope->isRunning());
    // The option outlives this test, so it is put back at the end. Only EXPECT checks follow,
    // which do not leave the test early, so the restore is reached even after a failed one.
    const std::uint8_t saved = getSystemOptionSwitch();

    // No curve table: curve 0 is a linear tween over the rate.
    startInputEnvelope(0.0f, 1.0f, 0, 1.0f);
    EXPECT_TRUE(envelope->isRunning());
    setSystemOptionSwitch(0);
    updateInputEnvelope(0.5f);
    // With the switch at 0 the half second is not counted: the envelope stays at its start value
    // but remains running.
    EXPECT_EQ(envelope->evaluate(), 0.0f);
    setSystemOptionSwitch(1);
    updateInputEnvelope(0.5f);
    const float half = envelope->evaluate();
    EXPECT_GT(half, 0.0f);
    startInputEnvelope(5.0f, 6.0f, 0, 1.0f);  // still running: ignored
    // Had the second start been accepted, the value would have jumped to about 5.
    EXPECT_EQ(envelope->evaluate(), half);
    updateInputEnvelope(1.0f);  // reaches the end: the end value, still running this frame
    EXPECT_EQ(envelope->evaluate(), 1.0f);
    updateInputEnvelope(1.0f);
    EXPECT_FALSE(envelope->isRunning());
    EXPECT_EQ(envelope->evaluate(), 1.0f);

    setSystemOptionSwitch(saved);
    // The pointer in envelope must not be used after this. The two calls at the end have no
    // envelope to work on and must simply return.
    shutdownInput();
    EXPECT_EQ(getInputEnvelope(), nullptr);
    updateInputEnvelope(1.0f);
    startInputEnvelope(0.0f, 1.0f, 0, 1.0f);
}

}  // namespace
}  // namespace vantor
