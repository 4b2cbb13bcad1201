// The desktop window layer without a display: its key table, its controller mapping, the frame
// hand-over between presenting threads, and what its events do to the input stand-ins.
#include <SDL_events.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/window/desktop_events.h"
#include "platform/window/desktop_input.h"
#include "platform/window/frame_mailbox.h"
#include "platform/window/key_table.h"
#include "platform/window/pad_mapping.h"

namespace desktop {
namespace {

using namespace dinput;

TEST(DesktopKeys, UsagesBecomeTheDirectInputCodesOfTheSameKeys) {
    struct Case {
        int usage;
        bool japanese;
        // The expected code, or 0 where DirectInput has no such key.
        DWORD dik;
    };
    // USB usages run through the alphabet from 0x04 for A to 0x1D for Z, while DirectInput codes
    // follow the rows of the keyboard, so no fixed offset could convert them. Some usages appear
    // twice because the layout decides: 0x2F is the left bracket, but the @ key on a Japanese
    // layout. The last rows, with -1, 0x100 and 512, lie outside the byte range and must answer 0
    // rather than read past a table.
    const Case cases[] = {
        {0x04, false, DIK_A},
        {0x0F, false, DIK_L},
        {0x1D, false, DIK_Z},
        {0x1E, false, DIK_1},
        {0x27, false, DIK_0},
        {0x28, false, DIK_RETURN},
        {0x29, false, DIK_ESCAPE},
        {0x2A, false, DIK_BACK},
        {0x2C, false, DIK_SPACE},
        {0x33, false, DIK_SEMICOLON},
        {0x2E, false, DIK_EQUALS},
        {0x2F, false, DIK_LBRACKET},
        {0x34, false, DIK_APOSTROPHE},
        {0x35, false, DIK_GRAVE},
        {0x3A, false, DIK_F1},
        {0x45, false, DIK_F12},
        {0x4F, false, DIK_RIGHT},
        {0x50, false, DIK_LEFT},
        {0x51, false, DIK_DOWN},
        {0x52, false, DIK_UP},
        {0x4B, false, DIK_PRIOR},
        {0x4E, false, DIK_NEXT},
        {0x58, false, DIK_NUMPADENTER},
        {0x59, false, DIK_NUMPAD1},
        {0x5D, false, DIK_NUMPAD5},
        {0x61, false, DIK_NUMPAD9},
        {0x62, false, DIK_NUMPAD0},
        {0x63, false, DIK_DECIMAL},
        {0x54, false, DIK_DIVIDE},
        {0x56, false, DIK_SUBTRACT},
        {0xE0, false, DIK_LCONTROL},
        {0xE2, false, DIK_LMENU},
        {0xE5, false, DIK_RSHIFT},
        {0xE7, false, DIK_RWIN},
        // Keys of Japanese keyboards, on any layout.
        {0x87, false, DIK_ABNT_C1},
        {0x88, false, DIK_KANA},
        {0x89, false, DIK_YEN},
        {0x8A, false, DIK_CONVERT},
        {0x8B, false, DIK_NOCONVERT},
        {0x94, false, DIK_KANJI},
        // Keys a Japanese layout prints otherwise.
        {0x2E, true, DIK_CIRCUMFLEX},
        {0x2F, true, DIK_AT},
        {0x34, true, DIK_COLON},
        {0x35, true, DIK_KANJI},
        {0x33, true, DIK_SEMICOLON},
        {0x04, true, DIK_A},
        // No such key.
        {0x00, false, 0},
        {0x66, false, 0},
        {0xFF, false, 0},
        {0x100, false, 0},
        {-1, false, 0},
        {512, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(directInputKeyOf(c.usage, c.japanese), c.dik)
            << std::hex << c.usage << (c.japanese ? " japanese" : "");
    }
}

TEST(DesktopKeys, NoTwoKeysShareACodeBeyondTheKnownTwins) {
    // The ISO key beside Return shares the backslash's code; the three kana keys share one.
    const std::set<int> twins = {0x32, 0x92, 0x93};
    for (bool japanese : {false, true}) {
        // For each DirectInput code the usage that claimed it, or -1 while it is free; started
        // afresh for each layout.
        std::vector<int> owner(256, -1);
        for (int usage = 0; usage < 256; ++usage) {
            const DWORD dik = directInputKeyOf(usage, japanese);
            if (dik == 0 || twins.count(usage) != 0) continue;
            // Fatal on purpose, since the code is the index into 'owner' just below. DesktopInput
            // has the same need: its table of held keys has 256 entries.
            ASSERT_LT(dik, 256u);
            // The Japanese layout's grave key is Hankaku/Zenkaku, the language key's twin.
            if (japanese && usage == 0x94) continue;
            EXPECT_EQ(owner[dik], -1) << std::hex << "usages " << owner[dik] << " and " << usage;
            owner[dik] = usage;
        }
    }
}

// The ranges stand in the order X, Y, Z, Rx, Ry. With -128 to 127, an axis at rest reads 0.
constexpr PadRanges kSignedRanges{{-128, 127}, {-128, 127}, {-128, 127}, {-128, 127}, {-128, 127}};

TEST(DesktopPads, StandardButtonsLandOnTheRawButtonsOfAnXInputPad) {
    struct Case {
        PadButton button;
        int raw;  // -1: not reported
    };
    // Raw buttons 0 to 9 are all the pad reports. The guide button and the numbers 15 and 20 are
    // standard buttons without a raw one, so they must light nothing.
    const Case cases[] = {
        {PAD_A, 0},
        {PAD_B, 1},
        {PAD_X, 2},
        {PAD_Y, 3},
        {PAD_LEFT_SHOULDER, 4},
        {PAD_RIGHT_SHOULDER, 5},
        {PAD_BACK, 6},
        {PAD_START, 7},
        {PAD_LEFT_STICK, 8},
        {PAD_RIGHT_STICK, 9},
        {PAD_GUIDE, -1},
        {static_cast<PadButton>(15), -1},
        {static_cast<PadButton>(20), -1},
    };
    for (const Case& c : cases) {
        PadReading reading;
        reading.buttons[c.button] = true;
        DIJOYSTATE2 state;
        std::memset(&state, 0x5A, sizeof state);  // everything is written
        writePadState(reading, kSignedRanges, state);
        for (int b = 0; b < 128; ++b) {
            // For PAD_B only raw button 1 may be set. For a raw number of -1 the right side is
            // false for each b, so all 128 buttons must be clear.
            EXPECT_EQ(state.rgbButtons[b] != 0, b == c.raw)
                << "button " << c.button << " raw " << b;
        }
        // The hat must be written as centred even though no direction was given; left alone it
        // would still hold the 0x5A filling.
        EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
        // Both triggers are at rest, which is the middle of Z's range, 0 here.
        EXPECT_EQ(state.lZ, 0);
        EXPECT_EQ(state.lRz, 0);
        EXPECT_EQ(state.rglSlider[0], 0);
    }
}

TEST(DesktopPads, TheDpadIsTheHat) {
    struct Case {
        bool up, down, left, right;
        DWORD hat;
    };
    // Hat angles are hundredths of a degree, clockwise from up, so up and right together give
    // 4500, or 45 degrees. With up, down and right held, the vertical pair cancels and right alone
    // is left: 9000.
    const Case cases[] = {
        {false, false, false, false, 0xFFFFFFFFu},
        {true, false, false, false, 0},
        {true, false, false, true, 4500},
        {false, false, false, true, 9000},
        {false, true, false, true, 13500},
        {false, true, false, false, 18000},
        {false, true, true, false, 22500},
        {false, false, true, false, 27000},
        {true, false, true, false, 31500},
        {true, true, false, false, 0xFFFFFFFFu},  // opposite directions cancel
        {true, true, false, true, 9000},
        {true, true, true, true, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        PadReading reading;
        reading.buttons[PAD_DPAD_UP] = c.up;
        reading.buttons[PAD_DPAD_DOWN] = c.down;
        reading.buttons[PAD_DPAD_LEFT] = c.left;
        reading.buttons[PAD_DPAD_RIGHT] = c.right;
        DIJOYSTATE2 state{};
        writePadState(reading, kSignedRanges, state);
        EXPECT_EQ(state.rgdwPOV[0], c.hat) << c.up << c.down << c.left << c.right;
        // The directions must show on the hat alone and not as raw buttons as well.
        for (int b = 0; b < 128; ++b) EXPECT_EQ(state.rgbButtons[b], 0);
    }
}

TEST(DesktopPads, AxesSpanTheRangeTheReaderSet) {
    struct Case {
        PadAxis axis;
        std::int16_t value;
        AxisRange range;
        // A pointer to member, so that each row names the field its axis should move.
        LONG DIJOYSTATE2::*field;
        LONG expected;
    };
    // The range -128 to 127 has 256 steps for the stick's 65536 values, so one step is 256: a
    // value of 256 gives 1 and -16384 gives -64. Triggers start from the middle of Z, where 300 is
    // one full step and gives 1. A trigger value below zero, such as -5, must leave Z at rest.
    const Case cases[] = {
        {PAD_LEFT_X, -32768, {-128, 127}, &DIJOYSTATE2::lX, -128},
        {PAD_LEFT_X, 32767, {-128, 127}, &DIJOYSTATE2::lX, 127},
        {PAD_LEFT_X, 0, {-128, 127}, &DIJOYSTATE2::lX, 0},
        {PAD_LEFT_Y, 32767, {-128, 127}, &DIJOYSTATE2::lY, 127},  // down stays positive
        {PAD_LEFT_Y, -16384, {-128, 127}, &DIJOYSTATE2::lY, -64},
        {PAD_RIGHT_X, 256, {-128, 127}, &DIJOYSTATE2::lRx, 1},
        {PAD_RIGHT_Y, -32768, {-1000, 1000}, &DIJOYSTATE2::lRy, -1000},
        {PAD_RIGHT_Y, 32767, {-1000, 1000}, &DIJOYSTATE2::lRy, 1000},
        {PAD_LEFT_X, 0, {0, 0}, &DIJOYSTATE2::lX, 32768},  // no range set: 0..65535
        {PAD_LEFT_X, 32767, {0, 0}, &DIJOYSTATE2::lX, 65535},
        {PAD_LEFT_X, 32767, {127, -128}, &DIJOYSTATE2::lX, 127},  // a reversed range
        // Triggers share Z: the left one pushes it up, the right one down.
        {PAD_TRIGGER_LEFT, 32767, {-128, 127}, &DIJOYSTATE2::lZ, 127},
        {PAD_TRIGGER_RIGHT, 32767, {-128, 127}, &DIJOYSTATE2::lZ, -128},
        {PAD_TRIGGER_LEFT, 300, {-128, 127}, &DIJOYSTATE2::lZ, 1},
        {PAD_TRIGGER_LEFT, -5, {-128, 127}, &DIJOYSTATE2::lZ, 0},
    };
    for (const Case& c : cases) {
        PadReading reading;
        reading.axes[c.axis] = c.value;
        // One range serves all five axes, because a case moves a single axis and checks a single
        // field.
        const PadRanges ranges{c.range, c.range, c.range, c.range, c.range};
        DIJOYSTATE2 state{};
        writePadState(reading, ranges, state);
        EXPECT_EQ(state.*c.field, c.expected) << "axis " << c.axis << " value " << c.value;
    }
    // Both triggers at once cancel.
    PadReading both;
    // The triggers push Z in opposite directions, so equal pulls must leave it in the middle.
    both.axes[PAD_TRIGGER_LEFT] = both.axes[PAD_TRIGGER_RIGHT] = 20000;
    DIJOYSTATE2 state{};
    writePadState(both, kSignedRanges, state);
    EXPECT_EQ(state.lZ, 0);
}

TEST(DesktopPads, TheIdentifierMarksAnXInputPadOfTheProduct) {
    char id[96];
    xinputDeviceId(3, id, sizeof id);
    const std::string text = id;
    // Programs tell XInput pads from other DirectInput devices by the text IG_ in the device
    // identifier, so without it the pad would be taken for an ordinary one.
    EXPECT_NE(text.find("IG_"), std::string::npos) << text;
    EXPECT_NE(text.find("VID_045E"), std::string::npos) << text;
    EXPECT_NE(text.find("PID_028E"), std::string::npos) << text;
    char other[96];
    xinputDeviceId(4, other, sizeof other);
    // The device number must be part of the text, or two pads of the same product could not be
    // told apart.
    EXPECT_STRNE(id, other);
    // Eight bytes hold seven characters and the terminator, hence the expected length of 7.
    char tiny[8];
    xinputDeviceId(3, tiny, sizeof tiny);  // truncated, terminated
    EXPECT_EQ(std::strlen(tiny), 7u);
}

// A frame of 'value' in every colour byte, 'width' wide with a padded pitch.
std::vector<std::uint8_t> mailboxTestFrame(unsigned width, unsigned height, std::uint8_t value) {
    // Four bytes a pixel and eight of padding after each row: 3 by 2 pixels make (12 + 8) * 2 = 40
    // bytes.
    return std::vector<std::uint8_t>((width * 4 + 8) * height, value);
}

TEST(DesktopFrames, TakeAnswersTheNewestWholeFrameOnce) {
    FrameMailbox box;
    Frame frame;
    // Nothing has been put yet, so there is nothing to take.
    EXPECT_FALSE(box.take(frame));
    const auto a = mailboxTestFrame(3, 2, 0x10);
    box.put(a.data(), 3 * 4 + 8, 3, 2, d3d9::D3DFMT_X8R8G8B8);
    const auto b = mailboxTestFrame(2, 1, 0x20);
    // Put before the first frame was taken, so it replaces that frame; the box holds one picture,
    // not a queue.
    box.put(b.data(), 2 * 4 + 8, 2, 1, d3d9::D3DFMT_A8R8G8B8);
    ASSERT_TRUE(box.take(frame));
    EXPECT_EQ(frame.width, 2u);
    EXPECT_EQ(frame.height, 1u);
    // Two pixels of four bytes, with the row padding left out. Alpha comes out as 0xFF although
    // the source byte was 0x20, so the picture is opaque whatever the program left there.
    EXPECT_EQ(frame.bgra,
              (platform::CrtVector<std::uint8_t>{0x20, 0x20, 0x20, 0xFF, 0x20, 0x20, 0x20, 0xFF}));
    // Taking uses the frame up: the same one is not handed out twice.
    EXPECT_FALSE(box.take(frame));

    // A cleared frame is its colour; frames that cannot be shown are not kept.
    box.putClear(2, 2, d3d9::D3DFMT_X8R8G8B8, 0x00112233u);
    // From here on each call must be refused without pushing out the cleared frame before it: a
    // format that cannot be shown, no bits, a pitch of 8 where a row of 3 pixels needs 12, no
    // width, and a clear in the wrong format.
    box.put(a.data(), 3 * 4 + 8, 3, 2, d3d9::D3DFMT_R5G6B5);
    box.put(nullptr, 16, 3, 2, d3d9::D3DFMT_X8R8G8B8);
    box.put(a.data(), 8, 3, 2, d3d9::D3DFMT_X8R8G8B8);  // pitch shorter than a row
    box.put(a.data(), 20, 0, 2, d3d9::D3DFMT_X8R8G8B8);
    box.putClear(2, 2, d3d9::D3DFMT_R5G6B5, 0);
    ASSERT_TRUE(box.take(frame));
    // Two by two pixels of four bytes. A refused frame of 3 by 2 would have given 24.
    ASSERT_EQ(frame.bgra.size(), 16u);
    for (std::size_t i = 0; i < 16; i += 4) {
        // The colour 0x00112233 has red 0x11, green 0x22 and blue 0x33, and blue comes first in
        // memory. Its alpha of 0 again becomes 0xFF.
        EXPECT_EQ(frame.bgra[i], 0x33);
        EXPECT_EQ(frame.bgra[i + 1], 0x22);
        EXPECT_EQ(frame.bgra[i + 2], 0x11);
        EXPECT_EQ(frame.bgra[i + 3], 0xFF);
    }
}

TEST(DesktopFrames, FramesFromTwoThreadsArriveWhole) {
    FrameMailbox box;
    std::atomic<bool> stop{false};
    // The pixels are made once for each thread and then put over and over, so nearly all the time
    // goes into the hand-over being tested.
    auto presenter = [&](unsigned width, unsigned height, std::uint8_t value) {
        const auto bits = mailboxTestFrame(width, height, value);
        while (!stop.load())
            box.put(bits.data(), width * 4 + 8, width, height, d3d9::D3DFMT_X8R8G8B8);
    };
    // The threads differ in both size and value, so a frame with the size of one and the bytes of
    // the other is caught as broken.
    std::thread first(presenter, 64u, 32u, std::uint8_t{0x11});
    std::thread second(presenter, 16u, 48u, std::uint8_t{0x22});
    int taken = 0;
    int broken = 0;
    Frame frame;
    // Ends after 200 frames, or after a bounded number of tries, so the test cannot hang when no
    // frame arrives.
    for (long i = 0; i < 50'000'000 && taken < 200; ++i) {
        if (!box.take(frame)) {
            std::this_thread::yield();
            continue;
        }
        ++taken;
        // The first byte tells which thread the frame came from; an empty buffer gives 0, which
        // fits neither.
        const std::uint8_t value = frame.bgra.empty() ? 0 : frame.bgra[0];
        const bool sizeFits = (value == 0x11 && frame.width == 64 && frame.height == 32) ||
                              (value == 0x22 && frame.width == 16 && frame.height == 48);
        // The buffer must match the size it is sold with: 64 * 32 * 4 = 8192 bytes for the first
        // thread and 16 * 48 * 4 = 3072 for the second.
        bool whole = sizeFits && frame.bgra.size() == std::size_t{frame.width} * frame.height * 4;
        for (std::size_t p = 0; whole && p < frame.bgra.size(); p += 4)
            whole =
                frame.bgra[p] == value && frame.bgra[p + 2] == value && frame.bgra[p + 3] == 0xFF;
        if (!whole) ++broken;
    }
    // The presenters loop until they see this, so it has to come before the joins.
    stop.store(true);
    first.join();
    second.join();
    // Without a single frame taken, the count of broken ones below would prove nothing.
    EXPECT_GT(taken, 0);
    EXPECT_EQ(broken, 0);
}

// The input stand-ins as the program's input layer sees them.
class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Devices and identifiers left by an earlier test would otherwise appear among this test's
        // own.
        Hardware::reset();
        wmi::Host::reset();
        void* out = nullptr;
        ASSERT_EQ(
            DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
            DI_OK);
        di = static_cast<IDirectInput8A*>(out);
    }
    void TearDown() override {
        input.stop();
        for (IDirectInputDevice8A* d : opened) d->Release();
        di->Release();
        Hardware::reset();
        wmi::Host::reset();
    }
    // Opens a device by its number and takes it through the steps DirectInput asks for: data
    // format, properties, then acquisition. The fixture keeps the reference and releases it in
    // TearDown(), so tests must not release it themselves.
    IDirectInputDevice8A* acquired(int device, bool keyboard) {
        IDirectInputDevice8A* d = nullptr;
        EXPECT_EQ(di->CreateDevice(Hardware::instanceOf(device), &d, nullptr), DI_OK);
        if (d == nullptr) return nullptr;
        opened.push_back(d);
        EXPECT_EQ(d->SetDataFormat(keyboard ? &c_dfDIKeyboard : &c_dfDIJoystick2), DI_OK);
        if (keyboard) {
            // DirectInput buffers no events unless a size is set, and the size cannot be changed
            // once the device is acquired. Sixteen matches the array that events() reads into.
            const DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 16};
            EXPECT_EQ(d->SetProperty(DIPROP::BUFFERSIZE, &size.diph), DI_OK);
        }
        EXPECT_EQ(d->Acquire(), DI_OK);
        return d;
    }
    // Buffered key events as (code, pressed) pairs; an error result as {result, -1}.
    std::vector<std::pair<long, int>> events(IDirectInputDevice8A* keyboard) {
        DIDEVICEOBJECTDATA data[16];
        // Holds the room in 'data' going in and the number of events read coming out.
        DWORD count = 16;
        // Flags of 0 remove the events that are read, so each call to events() reports only what
        // happened since the last one.
        const HRESULT hr = keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
        if (FAILED(hr)) return {{hr, -1}};
        std::vector<std::pair<long, int>> seen;
        // The high bit of the data byte, 0x80, marks a press; a release has it clear.
        for (DWORD i = 0; i < count; ++i)
            seen.emplace_back(data[i].dwOfs, (data[i].dwData & 0x80) != 0 ? 1 : 0);
        return seen;
    }
    // Fills in the fields applyEvent() reads for a key, plus the matching state; the rest stays
    // zero.
    static SDL_Event keyEvent(bool down, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        return e;
    }
    static SDL_Event windowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        return e;
    }
    // The plug-and-play identifiers the input layer's query would walk.
    static std::vector<std::wstring> deviceIds() {
        std::vector<std::wstring> ids;
        // Only a successful initialisation may be paired with an uninitialise, so the outcome is
        // kept for both ways out.
        const bool com = SUCCEEDED(wmi::CoInitialize(nullptr));
        void* created = nullptr;
        if (FAILED(wmi::CoCreateInstance(wmi::CLSID_WbemLocator, nullptr, wmi::CLSCTX_INPROC_SERVER,
                                         wmi::IID_IWbemLocator, &created))) {
            if (com) wmi::CoUninitialize();
            return ids;
        }
        auto* locator = static_cast<wmi::IWbemLocator*>(created);
        wmi::IWbemServices* services = nullptr;
        wmi::IEnumWbemClassObject* walk = nullptr;
        wmi::BSTR ns = wmi::SysAllocString(L"\\\\.\\root\\cimv2");
        wmi::BSTR cls = wmi::SysAllocString(L"Win32_PNPEntity");
        // The second call needs the services pointer the first one fills in; if either fails, the
        // walk is skipped and the list stays empty.
        if (SUCCEEDED(locator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                             &services)) &&
            SUCCEEDED(services->CreateInstanceEnum(cls, 0, nullptr, &walk))) {
            for (;;) {
                wmi::IWbemClassObject* object = nullptr;
                wmi::ULONG got = 0;
                // Asks for one object without waiting; a count of 0 marks the end of the list.
                walk->Next(0, 1, &object, &got);
                if (got == 0) break;
                wmi::VARIANT v;
                wmi::VariantInit(&v);
                object->Get(L"DeviceID", 0, &v, nullptr, nullptr);
                // Copies the text before VariantClear frees it. A null string becomes an empty
                // one, since a wstring cannot be built from null.
                ids.emplace_back(v.bstrVal != nullptr ? v.bstrVal : L"");
                wmi::VariantClear(&v);
                object->Release();
            }
        }
        if (walk) walk->Release();
        if (services) services->Release();
        locator->Release();
        wmi::SysFreeString(ns);
        wmi::SysFreeString(cls);
        if (com) wmi::CoUninitialize();
        return ids;
    }

    IDirectInput8A* di = nullptr;
    // Each entry is a reference owned by the fixture.
    std::vector<IDirectInputDevice8A*> opened;
    DesktopInput input;
};

TEST_F(DesktopInputTest, KeysReachTheKeyboardAndFocusLossTakesItsAcquisition) {
    input.start(false);
    ASSERT_GE(input.keyboardDevice(), 0);
    IDirectInputDevice8A* keyboard = acquired(input.keyboardDevice(), true);
    ASSERT_NE(keyboard, nullptr);
    EventOutcome outcome;
    // Six events go in and three should come out. The keypad's Enter is pressed but not released,
    // so it is still held when the focus is lost below.
    for (const SDL_Event& e :
         {keyEvent(true, SDL_SCANCODE_DOWN), keyEvent(true, SDL_SCANCODE_DOWN, true),
          keyEvent(false, SDL_SCANCODE_DOWN), keyEvent(true, SDL_SCANCODE_KP_ENTER),
          keyEvent(true, SDL_SCANCODE_MUTE), keyEvent(false, SDL_SCANCODE_RETURN)})
        applyEvent(e, input, outcome);
    // The repeat, a key without a code and a release of a key not held make no events.
    EXPECT_EQ(events(keyboard), (std::vector<std::pair<long, int>>{
                                    {DIK_DOWN, 1}, {DIK_DOWN, 0}, {DIK_NUMPADENTER, 1}}));
    EXPECT_FALSE(outcome.close);
    EXPECT_FALSE(outcome.redraw);

    applyEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), input, outcome);
    // Reading a device that lost its acquisition is an error, not an empty list; it tells the
    // program to acquire again.
    EXPECT_EQ(events(keyboard), (std::vector<std::pair<long, int>>{{DIERR_INPUTLOST, -1}}));
    EXPECT_FALSE(Hardware::isAcquired(input.keyboardDevice()));
    // Acquired again, the keyboard has let the held key go and takes new presses.
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // This press gets through only because focusLost() let the key go; had it stayed marked as
    // held, the press would have been dropped.
    applyEvent(keyEvent(true, SDL_SCANCODE_KP_ENTER), input, outcome);
    EXPECT_EQ(events(keyboard), (std::vector<std::pair<long, int>>{{DIK_NUMPADENTER, 1}}));

    applyEvent(windowEvent(SDL_WINDOWEVENT_EXPOSED), input, outcome);
    EXPECT_TRUE(outcome.redraw);
    // The same outcome has been through all the events so far, so this also shows that neither
    // keys nor focus loss ask for a close.
    EXPECT_FALSE(outcome.close);
    applyEvent(windowEvent(SDL_WINDOWEVENT_CLOSE), input, outcome);
    EXPECT_TRUE(outcome.close);
    // A fresh outcome, because 'close' is already set in the other one and would hide a quit that
    // did nothing.
    EventOutcome quit;
    SDL_Event e{};
    e.type = SDL_QUIT;
    applyEvent(e, input, quit);
    EXPECT_TRUE(quit.close);
}

TEST_F(DesktopInputTest, AJapaneseKeyboardIsOfThatKind) {
    input.start(true);
    DIDEVICEINSTANCEA found{};
    di->EnumDevices(
        DI8DEVCLASS_KEYBOARD,
        [](const DIDEVICEINSTANCEA* i, void* c) {
            *static_cast<DIDEVICEINSTANCEA*>(c) = *i;
            // One keyboard is enough. The record is copied out first because the pointer is good
            // only during the callback.
            return DIENUM_STOP;
        },
        &found, DIEDFL_ATTACHEDONLY);
    // The device kind is in the second byte of dwDevType; the shift is done before the mask.
    EXPECT_EQ(found.dwDevType >> 8 & 0xFF, DI8DEVTYPEKEYBOARD_JAPAN106);
    IDirectInputDevice8A* keyboard = acquired(input.keyboardDevice(), true);
    EventOutcome outcome;
    // The key at the left bracket's position must arrive as @, which shows that start() passed the
    // layout on to the key table as well.
    applyEvent(keyEvent(true, SDL_SCANCODE_LEFTBRACKET), input, outcome);
    EXPECT_EQ(events(keyboard), (std::vector<std::pair<long, int>>{{DIK_AT, 1}}));
}

TEST_F(DesktopInputTest, ControllersBecomeXInputPadsWhilePluggedIn) {
    input.padAdded(41, "left");
    input.padAdded(42, "right");
    input.padAdded(41, "again");  // already there
    const int first = input.padDevice(41);
    const int second = input.padDevice(42);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(Hardware::productOf(first).Data1, kXInputProductWord);
    std::vector<std::wstring> ids = deviceIds();
    // Two identifiers and not three: adding id 41 a second time must make no device.
    ASSERT_EQ(ids.size(), 2u);
    for (const std::wstring& id : ids) EXPECT_NE(id.find(L"IG_"), std::wstring::npos);

    // A reading lands on the range the reader set, with the XInput buttons.
    IDirectInputDevice8A* pad = acquired(first, false);
    const DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -128, 127};
    // The range can be set only while the device is not acquired, so the pad is released for it
    // and acquired again.
    ASSERT_EQ(pad->Unacquire(), DI_OK);
    ASSERT_EQ(pad->SetProperty(DIPROP::RANGE, &range.diph), DI_OK);
    ASSERT_EQ(pad->Acquire(), DI_OK);
    PadReading reading;
    reading.buttons[PAD_B] = true;
    reading.axes[PAD_LEFT_X] = 32767;
    reading.buttons[PAD_DPAD_LEFT] = true;
    input.padRead(41, reading);
    // An unknown id must not write into another pad's state, which the checks below would show.
    input.padRead(99, reading);  // not plugged: nothing
    DIJOYSTATE2 state{};
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_NE(state.rgbButtons[1], 0);
    EXPECT_EQ(state.rgbButtons[0], 0);
    // A stick pushed fully right reads the top of the range the program set, here 127.
    EXPECT_EQ(state.lX, Hardware::axisRange(first, 0).second);
    // Left on the hat is 270 degrees.
    EXPECT_EQ(state.rgdwPOV[0], 27000u);

    // Focus loss takes the pads' acquisition too; unplugging removes the pad and its identifier.
    input.focusLost();
    // The program still has the pad open, but must acquire it again before it can read.
    EXPECT_EQ(pad->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
    input.padRemoved(41);
    EXPECT_EQ(input.padDevice(41), -1);
    // Being unplugged is told apart from a lost acquisition: acquiring again does not help.
    EXPECT_EQ(pad->Acquire(), DIERR_UNPLUGGED);
    // The other controller, id 42, keeps its identifier.
    EXPECT_EQ(deviceIds().size(), 1u);

    // The next controller plugs the same pad in again, centred and released.
    input.padAdded(43, "new");
    // Because the device number is used again, the object the program opened earlier works once
    // more without being created anew.
    EXPECT_EQ(input.padDevice(43), first);
    ASSERT_EQ(pad->Acquire(), DI_OK);
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    // Button B was down at the last reading before the pad was unplugged; the new controller must
    // not inherit it.
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(deviceIds().size(), 2u);

    input.stop();
    // Two pads were still plugged in here, so stop() has to clear the list itself and not rely on
    // padRemoved().
    EXPECT_TRUE(deviceIds().empty());
    EXPECT_EQ(pad->Acquire(), DIERR_UNPLUGGED);
}

}  // namespace
}  // namespace desktop
