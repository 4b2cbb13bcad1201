// Tests of the DirectInput stand-in: enumeration, creation, properties, acquisition, reads.
#include "platform/dinput/dinput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace dinput {
namespace {

// Each test starts with an empty hardware list and one live interface. Device objects made through
// create() belong to the fixture, which releases them in TearDown, so a test must not release
// those itself.
class DInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is one object for the whole process, so devices and scripted failures from
        // an earlier test would still be there. The reset also makes device numbers start at 0
        // again.
        Hardware::reset();
        void* out = nullptr;
        ASSERT_EQ(
            DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
            DI_OK);
        di = static_cast<IDirectInput8A*>(out);
    }
    void TearDown() override {
        // Devices go before the count below, which is the length of the registry's object list. A
        // device that a test created outside create() and did not release makes that check fail.
        for (IDirectInputDevice8A* d : open) d->Release();
        di->Release();
        EXPECT_EQ(Hardware::openDevices(), 0);
        Hardware::reset();
    }

    // A failed creation is a non-fatal failure and gives null back, so a test that must not go on
    // with null has to assert on the result itself.
    IDirectInputDevice8A* create(int device) {
        IDirectInputDevice8A* d = nullptr;
        EXPECT_EQ(di->CreateDevice(Hardware::instanceOf(device), &d, nullptr), DI_OK);
        if (d) open.push_back(d);
        return d;
    }
    // Created, formatted and acquired; keyboards get a buffer of 'buffer' events.
    IDirectInputDevice8A* acquired(int device, bool keyboard, DWORD buffer = 4) {
        // The order matters: Acquire refuses a device without a data format, and the buffer size
        // is a property, which can no longer be set once the device is acquired.
        IDirectInputDevice8A* d = create(device);
        EXPECT_EQ(d->SetDataFormat(keyboard ? &c_dfDIKeyboard : &c_dfDIJoystick2), DI_OK);
        if (keyboard) {
            EXPECT_EQ(setDword(d, DIPROP::BUFFERSIZE, buffer), DI_OK);
        }
        EXPECT_EQ(d->Acquire(), DI_OK);
        return d;
    }
    // The header carries the size of the whole structure and of the header itself. Object 0 with
    // DIPH_DEVICE addresses the device as a whole, not one axis or button.
    static DIPROPDWORD dword(DWORD value) {
        return {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, value};
    }
    static HRESULT setDword(IDirectInputDevice8A* d, DIPROP property, DWORD value) {
        // SetProperty takes a pointer to the header, which is the first member of the structure,
        // so the value travels along behind it.
        const DIPROPDWORD p = dword(value);
        return d->SetProperty(property, &p.diph);
    }
    std::vector<DIDEVICEINSTANCEA> enumerate(DWORD deviceClass, DWORD flags) {
        std::vector<DIDEVICEINSTANCEA> seen;
        // The callback has to convert to a plain function pointer, so it captures nothing and
        // reaches the vector through the context argument. Each record is copied, so the result
        // does not depend on the pointer after the callback returns.
        EXPECT_EQ(di->EnumDevices(
                      deviceClass,
                      [](const DIDEVICEINSTANCEA* i, void* c) {
                          static_cast<std::vector<DIDEVICEINSTANCEA>*>(c)->push_back(*i);
                          return DIENUM_CONTINUE;
                      },
                      &seen, flags),
                  DI_OK);
        return seen;
    }

    IDirectInput8A* di = nullptr;
    std::vector<IDirectInputDevice8A*> open;
};

TEST_F(DInputTest, CreateRefusesWrongVersionInterfaceAndScriptedFailure) {
    // Starts as a non-null value, its own address, so the null check after the first refused call
    // proves that the call cleared it.
    void* out = &out;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID{1, 2, 3, {}}, &out, nullptr),
              DIERR_INVALIDPARAM);
    // The arguments of the next call are all valid, so E_FAIL can only come from the scripted
    // failure.
    Hardware::failNext(Op::Create, E_FAIL);
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
              E_FAIL);
    EXPECT_EQ(out, nullptr);
}

TEST_F(DInputTest, EnumDevicesFiltersByClassAndAttachmentInAddingOrder) {
    const int pad0 = Hardware::addPad(0x028E045E, 12, "first");
    const int kbd = Hardware::addKeyboard(DI8DEVTYPEKEYBOARD_JAPAN106);
    const int pad1 = Hardware::addPad(0x30130D9D);
    // Pads and keyboards share one numbering in the order they were added. Unplugging keeps the
    // entry and its number, so pad0 can still be listed below when all devices are asked for.
    EXPECT_EQ(std::vector<int>({pad0, kbd, pad1}), std::vector<int>({0, 1, 2}));
    Hardware::unplug(pad0);

    struct Case {
        DWORD cls, flags;
        std::vector<int> devices;
    };
    for (const Case& c : {Case{DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY, {pad1}},
                          Case{DI8DEVCLASS_GAMECTRL, DIEDFL_ALLDEVICES, {pad0, pad1}},
                          Case{DI8DEVCLASS_KEYBOARD, DIEDFL_ATTACHEDONLY, {kbd}},
                          Case{DI8DEVCLASS_ALL, DIEDFL_ALLDEVICES, {pad0, kbd, pad1}},
                          Case{DI8DEVCLASS_ALL, DIEDFL_ATTACHEDONLY, {kbd, pad1}}}) {
        const auto seen = enumerate(c.cls, c.flags);
        // This one is fatal because the loop below indexes c.devices with positions taken from
        // seen; with unequal lengths it could read past the end.
        ASSERT_EQ(seen.size(), c.devices.size()) << c.cls << "/" << c.flags;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_TRUE(seen[i].guidInstance == Hardware::instanceOf(c.devices[i]));
            EXPECT_TRUE(seen[i].guidProduct == Hardware::productOf(c.devices[i]));
        }
    }
    const auto all = enumerate(DI8DEVCLASS_ALL, DIEDFL_ALLDEVICES);
    EXPECT_EQ(all[0].dwDevType, DI8DEVTYPE_GAMEPAD);
    EXPECT_EQ(all[0].guidProduct.Data1, 0x028E045Eu);
    EXPECT_STREQ(all[0].tszProductName, "first");
    // The device type sits in the low byte and the subtype in the byte above it, hence the shift
    // by 8.
    EXPECT_EQ(all[1].dwDevType, DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_JAPAN106 << 8));
    EXPECT_EQ(all[2].guidProduct.Data1, 0x30130D9Du);
    // Both entries are pads, yet their instances differ, because an instance is built from the
    // entry's place in the pool and not from the product.
    EXPECT_FALSE(all[0].guidInstance == all[2].guidInstance);
    // With flags 0 the unplugged pad0 is still listed, which keeps pad1 at index 2. The match also
    // shows that an instance stays the same from one enumeration to the next.
    EXPECT_TRUE(enumerate(DI8DEVCLASS_ALL, 0)[2].guidInstance == all[2].guidInstance);

    // Three devices are listed, so a count of 1 shows that DIENUM_STOP ended the walk after the
    // first. Stopping early still counts as success.
    int calls = 0;
    EXPECT_EQ(di->EnumDevices(
                  DI8DEVCLASS_ALL,
                  [](const DIDEVICEINSTANCEA*, void* c) {
                      ++*static_cast<int*>(c);
                      return DIENUM_STOP;
                  },
                  &calls, 0),
              DI_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(di->EnumDevices(DI8DEVCLASS_ALL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
}

TEST_F(DInputTest, CreateDeviceAndCapabilities) {
    const int pad = Hardware::addPad(0x00120E8F, 10);
    IDirectInputDevice8A* d = nullptr;
    // No entry has this instance, so creation fails and the output pointer stays null.
    EXPECT_EQ(di->CreateDevice(GUID{0xDEAD, 0, 0, {}}, &d, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(d, nullptr);
    d = create(pad);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Hardware::openDevices(), 1);

    DIDEVCAPS caps{};
    // The caller states the structure's size before the call, and a size that does not match is
    // refused. The right size is set before the second try.
    caps.dwSize = 40;
    EXPECT_EQ(d->GetCapabilities(&caps), DIERR_INVALIDPARAM);
    caps.dwSize = sizeof caps;
    ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
    // Only the button count follows from the addPad call; six axes and one hat are reported
    // without the test asking for them.
    EXPECT_EQ(caps.dwAxes, 6u);
    EXPECT_EQ(caps.dwButtons, 10u);
    EXPECT_EQ(caps.dwPOVs, 1u);
    EXPECT_EQ(caps.dwFlags & DIDC_ATTACHED, DIDC_ATTACHED);
    EXPECT_EQ(caps.dwDevType & 0xFF, DI8DEVTYPE_GAMEPAD);
}

TEST_F(DInputTest, AxesEnumerateWithIdsAndTakeRangesAndModes) {
    const int pad = Hardware::addPad(0x0268054C);
    IDirectInputDevice8A* d = create(pad);
    // What the callback needs, passed through its context pointer: the device to set ranges on,
    // the offsets visited so far, and how many successful settings to allow. 99 is more than the
    // six axes, so it does not cut the walk short.
    struct Ctx {
        IDirectInputDevice8A* d;
        std::vector<DWORD> offsets;
        int stopAfter;
    };
    Ctx ctx{d, {}, 99};
    const auto setRange = [](const DIDEVICEOBJECTINSTANCEA* o, void* c) {
        auto* x = static_cast<Ctx*>(c);
        // Recorded before the setting is tried, so an axis whose setting fails still appears in
        // the list.
        x->offsets.push_back(o->dwOfs);
        // The object's own dwType serves as its id under DIPH_BYID, so each callback sets the
        // range of just the axis it was called for.
        DIPROPRANGE range{
            {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), o->dwType, DIPH_BYID}, -128, 127};
        if (FAILED(x->d->SetProperty(DIPROP::RANGE, &range.diph))) return DIENUM_STOP;
        // The counter drops before the test: starting from 2, the first axis leaves 1 and
        // continues, the second leaves 0 and stops.
        return --x->stopAfter > 0 ? DIENUM_CONTINUE : DIENUM_STOP;
    };
    ASSERT_EQ(d->EnumObjects(setRange, &ctx, DIDFT_AXIS), DI_OK);
    // The six axes are 4 bytes apart from the start of the joystick state, so the last one is at 5
    // * 4 = 20.
    EXPECT_EQ(ctx.offsets, std::vector<DWORD>({0, 4, 8, 12, 16, 20}));
    for (DWORD ofs = 0; ofs <= 20; ofs += 4) {
        EXPECT_EQ(Hardware::axisRange(pad, ofs), std::make_pair(LONG{-128}, LONG{127}));
    }

    // A failed setting ends the walk early; so does DIENUM_STOP.
    const int pad2 = Hardware::addPad(0x0268054C);
    IDirectInputDevice8A* d2 = create(pad2);
    Ctx ctx2{d2, {}, 99};
    Hardware::failNext(Op::SetProperty, E_FAIL);
    ASSERT_EQ(d2->EnumObjects(setRange, &ctx2, DIDFT_AXIS), DI_OK);
    EXPECT_EQ(ctx2.offsets.size(), 1u);
    // A range of 0 to 0 is what an axis shows while none has been set, so the failed call changed
    // nothing.
    EXPECT_EQ(Hardware::axisRange(pad2, 0), std::make_pair(LONG{0}, LONG{0}));
    ctx2 = {d2, {}, 2};
    ASSERT_EQ(d2->EnumObjects(setRange, &ctx2, DIDFT_AXIS), DI_OK);
    EXPECT_EQ(ctx2.offsets.size(), 2u);
    // Offsets 0 and 4 were set before the stop, so offset 8, the third axis, is the first one left
    // untouched.
    EXPECT_EQ(Hardware::axisRange(pad2, 8), std::make_pair(LONG{0}, LONG{0}));

    // Misuse: wrong sizes, a button id, an empty range, a device-wide mode on one object.
    DIPROPRANGE bad{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 2, DIPH_BYID}, -1, 1};
    // The range values are fine here; the call is refused because the header gives the size of
    // DIPROPDWORD.
    EXPECT_EQ(d->SetProperty(DIPROP::RANGE, &bad.diph), DIERR_INVALIDPARAM);
    bad.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIDFT_PSHBUTTON | (3 << 8), DIPH_BYID};
    EXPECT_EQ(d->SetProperty(DIPROP::RANGE, &bad.diph), DIERR_UNSUPPORTED);
    // An id joins type bits with an object number shifted left by 8. The type is right this time,
    // but the pad has only axes 0 to 5, so number 7 finds nothing.
    bad.diph.dwObj = DIDFT_ABSAXIS | (7 << 8);
    EXPECT_EQ(d->SetProperty(DIPROP::RANGE, &bad.diph), DIERR_OBJECTNOTFOUND);
    bad = {{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 2, DIPH_BYID}, 5, 5};
    // Header and id are valid now, so the refusal comes from the range itself: its minimum must be
    // below its maximum, and 5 to 5 is empty.
    EXPECT_EQ(d->SetProperty(DIPROP::RANGE, &bad.diph), DIERR_INVALIDPARAM);
    DIPROPDWORD mode = dword(DIPROPAXISMODE_ABS);
    mode.diph.dwHow = DIPH_BYID;
    EXPECT_EQ(d->SetProperty(DIPROP::AXISMODE, &mode.diph), DIERR_INVALIDPARAM);
    // The mode still reads as never set, which shows that the refused call stored nothing.
    EXPECT_EQ(Hardware::axisMode(pad), 0xFFFFFFFFu);
    EXPECT_EQ(setDword(d, DIPROP::AXISMODE, DIPROPAXISMODE_ABS), DI_OK);
    EXPECT_EQ(Hardware::axisMode(pad), DIPROPAXISMODE_ABS);

    // Properties and format are fixed while acquired.
    ASSERT_EQ(d->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    ASSERT_EQ(d->Acquire(), DI_OK);
    EXPECT_EQ(setDword(d, DIPROP::AXISMODE, DIPROPAXISMODE_REL), DIERR_ACQUIRED);
    EXPECT_EQ(d->SetDataFormat(&c_dfDIJoystick2), DIERR_ACQUIRED);
}

TEST_F(DInputTest, PadReadsStateAndLosesAndRegainsAcquisition) {
    const int pad = Hardware::addPad(0x000C0F0D);
    IDirectInputDevice8A* d = create(pad);
    DIJOYSTATE2 js{};
    EXPECT_EQ(d->Acquire(), DIERR_INVALIDPARAM);  // no data format
    // The format must suit the kind of device. The refusal leaves the pad without the keyboard
    // format, and the joystick format is accepted next.
    EXPECT_EQ(d->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    ASSERT_EQ(d->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    // A cooperative level needs a choice between exclusive and non-exclusive as well as one
    // between foreground and background; the foreground flag alone is half a choice.
    EXPECT_EQ(d->SetCooperativeLevel(nullptr, DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    EXPECT_EQ(d->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    // An object that was not acquired reports DIERR_NOTACQUIRED. DIERR_INPUTLOST is kept for one
    // that had the device and lost it.
    EXPECT_EQ(d->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(d->GetDeviceState(sizeof js, &js), DIERR_NOTACQUIRED);

    ASSERT_EQ(d->Acquire(), DI_OK);
    // Acquiring twice is harmless: DI_NOEFFECT is a success code, but comparing with DI_OK alone
    // would take it for a failure.
    EXPECT_EQ(d->Acquire(), DI_NOEFFECT);
    EXPECT_TRUE(Hardware::isAcquired(pad));
    // The hooks write straight into the pad's state. No axis range was set, and the read below
    // returns the numbers just as written.
    Hardware::padState(pad).lX = -128;
    Hardware::padState(pad).lRz = 127;
    Hardware::setButton(pad, 15, true);
    Hardware::setHat(pad, 9000);
    // A poll that works answers DI_NOEFFECT, not DI_OK, so callers should test it with SUCCEEDED
    // or FAILED.
    EXPECT_EQ(d->Poll(), DI_NOEFFECT);
    // 256 is the size of the keyboard state; the size must match the data format that was set.
    EXPECT_EQ(d->GetDeviceState(256, &js), DIERR_INVALIDPARAM);
    ASSERT_EQ(d->GetDeviceState(sizeof js, &js), DI_OK);
    EXPECT_EQ(js.lX, -128);
    EXPECT_EQ(js.lY, 0);
    EXPECT_EQ(js.lRz, 127);
    EXPECT_EQ(js.rgbButtons[15], 0x80);
    EXPECT_EQ(js.rgbButtons[0], 0);
    EXPECT_EQ(js.rgdwPOV[0], 9000u);
    // Only the first hat was moved. The others keep 0xFFFFFFFF, the centred value they are created
    // with.
    EXPECT_EQ(js.rgdwPOV[1], 0xFFFFFFFFu);

    // Lost: one DIERR_INPUTLOST, then not acquired until Acquire.
    Hardware::loseAcquisition(pad);
    EXPECT_FALSE(Hardware::isAcquired(pad));
    EXPECT_EQ(d->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(d->GetDeviceState(sizeof js, &js), DIERR_NOTACQUIRED);
    EXPECT_EQ(d->Acquire(), DI_OK);
    EXPECT_EQ(d->GetDeviceState(sizeof js, &js), DI_OK);

    // Unplugged: lost, and cannot be acquired until plugged back in.
    Hardware::unplug(pad);
    EXPECT_EQ(d->GetDeviceState(sizeof js, &js), DIERR_INPUTLOST);
    EXPECT_EQ(d->Acquire(), DIERR_UNPLUGGED);
    // The read above already used up the single DIERR_INPUTLOST, and the failed Acquire did not
    // mark the object as acquired again.
    EXPECT_EQ(d->Poll(), DIERR_NOTACQUIRED);
    Hardware::plug(pad);
    EXPECT_FALSE(Hardware::isAcquired(pad));  // replugging does not restore the acquisition
    EXPECT_EQ(d->Acquire(), DI_OK);
    EXPECT_EQ(d->Poll(), DI_NOEFFECT);
    EXPECT_EQ(d->Unacquire(), DI_OK);
    EXPECT_EQ(d->Unacquire(), DI_NOEFFECT);
    EXPECT_EQ(d->Poll(), DIERR_NOTACQUIRED);
}

TEST_F(DInputTest, KeyboardBufferHandsOutEventsOldestFirstAndReportsOverflowOnce) {
    const int kbd = Hardware::addKeyboard();
    Hardware::keyDown(kbd, DIK_Q);  // before acquisition: never seen
    // Room for four events, which the overflow step further down depends on.
    IDirectInputDevice8A* d = acquired(kbd, true, 4);
    EXPECT_EQ(Hardware::bufferSize(kbd), 4u);
    DIDEVICEOBJECTDATA data[8]{};
    // The count goes in as the room offered and comes out as the number of events delivered, so it
    // is set again before each read.
    DWORD n = 8;
    EXPECT_EQ(d->GetDeviceData(20, data, &n, 0), DIERR_INVALIDPARAM);
    n = 8;
    ASSERT_EQ(d->GetDeviceData(sizeof *data, data, &n, 0), DI_OK);
    EXPECT_EQ(n, 0u);

    Hardware::keyDown(kbd, DIK_A);
    Hardware::keyUp(kbd, DIK_A);
    Hardware::keyDown(kbd, DIK_RETURN);
    BYTE keys[256];
    // Reading the state shows the keys as they are now and takes nothing from the queue: A is up
    // again here, yet both of its events are still delivered below.
    ASSERT_EQ(d->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_RETURN], 0x80);
    EXPECT_EQ(keys[DIK_A], 0);
    // Room for two takes just the press and release of A. The press of Return stays queued and
    // takes one of the four places in the overflow step.
    n = 2;
    ASSERT_EQ(d->GetDeviceData(sizeof *data, data, &n, 0), DI_OK);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(data[0].dwOfs, DIK_A);
    EXPECT_EQ(data[0].dwData, 0x80u);
    EXPECT_EQ(data[1].dwOfs, DIK_A);
    EXPECT_EQ(data[1].dwData, 0u);
    // The sequence number rises with each key event, so it gives the order of events even where
    // the key is the same.
    EXPECT_LT(data[0].dwSequence, data[1].dwSequence);

    // One event left plus five more with room for four: the last two are dropped.
    for (DWORD dik : {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5}) Hardware::keyDown(kbd, dik);
    n = 8;
    // The overflow code is a success code and the events that fitted still arrive. Return, 1, 2
    // and 3 fill the four places; 4 and 5 find the queue full, so it is the newest events that are
    // lost.
    ASSERT_EQ(d->GetDeviceData(sizeof *data, data, &n, 0), DI_BUFFEROVERFLOW);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(data[0].dwOfs, DIK_RETURN);
    EXPECT_EQ(data[3].dwOfs, DIK_3);
    n = 8;
    // The overflow was reported with the previous read, so an empty queue now gives plain DI_OK.
    EXPECT_EQ(d->GetDeviceData(sizeof *data, data, &n, 0), DI_OK);
    EXPECT_EQ(n, 0u);

    // Lost acquisition drops the queue; events while lost are not kept.
    Hardware::keyDown(kbd, DIK_Z);
    // Z was queued while the device was held and X comes after the loss. Neither is seen again:
    // the next read delivers nothing, and after Acquire only C arrives.
    Hardware::loseAcquisition(kbd);
    Hardware::keyDown(kbd, DIK_X);
    n = 8;
    EXPECT_EQ(d->GetDeviceData(sizeof *data, data, &n, 0), DIERR_INPUTLOST);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(d->Acquire(), DI_OK);
    Hardware::keyDown(kbd, DIK_C);
    n = 8;
    ASSERT_EQ(d->GetDeviceData(sizeof *data, data, &n, 0), DI_OK);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(data[0].dwOfs, DIK_C);
}

TEST_F(DInputTest, KeyboardWithoutBufferSizeIsNotBuffered) {
    const int kbd = Hardware::addKeyboard();
    IDirectInputDevice8A* d = create(kbd);
    ASSERT_EQ(d->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Exclusive use in the background is refused for a keyboard. Acquire below works all the same,
    // so a cooperative level is not a precondition for it.
    EXPECT_EQ(d->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_BACKGROUND),
              DIERR_UNSUPPORTED);
    ASSERT_EQ(d->Acquire(), DI_OK);
    Hardware::keyDown(kbd, DIK_A);
    DIDEVICEOBJECTDATA data[4];
    DWORD n = 4;
    // Buffering has to be asked for through BUFFERSIZE. Without it the size is 0, the press of A
    // is queued for no one, and a buffered read is an error and not an empty result.
    EXPECT_EQ(d->GetDeviceData(sizeof *data, data, &n, 0), DIERR_NOTBUFFERED);
    EXPECT_EQ(Hardware::bufferSize(kbd), 0u);
}

TEST_F(DInputTest, ResetLeavesOpenDevicesValidButUnplugged) {
    const int pad = Hardware::addPad(0x0268054C);
    // Taken before the reset, because afterwards the old device number no longer leads to this
    // entry.
    const GUID old = Hardware::instanceOf(pad);
    IDirectInputDevice8A* d = acquired(pad, false);
    Hardware::reset();
    // The open object keeps its old entry alive, detached from the list, so the object can still
    // be called and released.
    EXPECT_EQ(Hardware::openDevices(), 1);
    EXPECT_TRUE(enumerate(DI8DEVCLASS_ALL, DIEDFL_ALLDEVICES).empty());
    // The object was acquired when the reset came, so its first call reports the loss; Acquire
    // then finds the device gone for good.
    EXPECT_EQ(d->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(d->Acquire(), DIERR_UNPLUGGED);

    const int again = Hardware::addPad(0x0268054C);
    EXPECT_EQ(again, 0);
    // Numbers restart at 0 but pool places are not reused, and the instance is built from the pool
    // place. The same product under the same number is therefore a different device.
    EXPECT_FALSE(Hardware::instanceOf(again) == old);
    IDirectInputDevice8A* stale = nullptr;
    EXPECT_EQ(di->CreateDevice(old, &stale, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(d->Acquire(), DIERR_UNPLUGGED);  // the new pad does not revive the old object
}

TEST_F(DInputTest, ScriptedFailuresHitTheirOperationTheGivenNumberOfTimes) {
    const int pad = Hardware::addPad(0x0268054C);
    IDirectInputDevice8A* d = create(pad);
    ASSERT_EQ(d->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    // The first member is dwSize, which GetCapabilities checks.
    DIDEVCAPS caps{sizeof caps};
    IDirectInputDevice8A* extra = nullptr;
    struct Case {
        Op op;
        std::function<HRESULT()> call;
    };
    const std::vector<Case> cases = {
        {Op::CreateDevice,
         [&] {
             const HRESULT hr = di->CreateDevice(Hardware::instanceOf(pad), &extra, nullptr);
             // Only the third call creates an object. It is released here because it is not in the
             // fixture's list, and the count at the end of the test would otherwise be 2.
             if (extra) extra->Release();
             return hr;
         }},
        {Op::GetCapabilities, [&] { return d->GetCapabilities(&caps); }},
        {Op::SetDataFormat, [&] { return d->SetDataFormat(&c_dfDIJoystick2); }},
        {Op::SetCooperativeLevel, [&] { return d->SetCooperativeLevel(nullptr, 6); }},
        {Op::EnumObjects,
         [&] {
             return d->EnumObjects(
                 [](const DIDEVICEOBJECTINSTANCEA*, void*) { return DIENUM_CONTINUE; }, nullptr,
                 DIDFT_ALL);
         }},
        {Op::SetProperty, [&] { return setDword(d, DIPROP::AXISMODE, 0); }},
        {Op::Acquire,
         [&] {
             const HRESULT hr = d->Acquire();
             // Leaves the device free after the call that succeeds; after a failed Acquire there
             // is nothing to undo and the result is ignored.
             d->Unacquire();
             return hr;
         }},
    };
    for (const Case& c : cases) {
        // Armed for two calls, so the third must succeed. That shows both that the count runs out
        // and that the failure is tied to this operation.
        Hardware::failNext(c.op, DIERR_UNSUPPORTED, 2);
        EXPECT_EQ(c.call(), DIERR_UNSUPPORTED) << static_cast<int>(c.op);
        EXPECT_EQ(c.call(), DIERR_UNSUPPORTED) << static_cast<int>(c.op);
        EXPECT_EQ(c.call(), DI_OK) << static_cast<int>(c.op);
    }
    EXPECT_EQ(Hardware::openDevices(), 1);
}

// Z64_PAD_PRESS_EVERY for the length of a scope; nullptr leaves it unset.
class PressSetting {
public:
    explicit PressSetting(const char* value) {
        if (value) {
            ::setenv("Z64_PAD_PRESS_EVERY", value, 1);
        } else {
            ::unsetenv("Z64_PAD_PRESS_EVERY");
        }
    }
    // Removes the variable and does not bring back an earlier value, so a setting from outside is
    // gone after the first use.
    ~PressSetting() { ::unsetenv("Z64_PAD_PRESS_EVERY"); }
    // A copy would unset the variable when it ended, while the first object was still in scope.
    PressSetting(const PressSetting&) = delete;
    PressSetting& operator=(const PressSetting&) = delete;
};

// A second interface object: where the run setting is read.
void createInterface() {
    void* out = nullptr;
    // A fatal assertion returns only from this helper, so the calling test carries on after a
    // failure here.
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
              DI_OK);
    // The interface can go at once, since a pad plugged while it was created stays in the shared
    // hardware list.
    static_cast<IDirectInput8A*>(out)->Release();
}

// Polls the pad 'polls' times and answers the 1-based polls that found the run button down;
// every other button stays up.
std::vector<int> pressedPolls(IDirectInputDevice8A* d, int polls) {
    std::vector<int> pressed;
    for (int i = 1; i <= polls; ++i) {
        // Cleared for each poll, so a button seen down must come from this read and not from the
        // one before.
        DIJOYSTATE2 js{};
        EXPECT_EQ(d->Poll(), DI_NOEFFECT);
        EXPECT_EQ(d->GetDeviceState(sizeof js, &js), DI_OK);
        for (int b = 0; b < 128; ++b) {
            if (js.rgbButtons[b] == 0) continue;
            EXPECT_EQ(b, kRunPadButton) << "poll " << i;
            EXPECT_EQ(js.rgbButtons[b], 0x80) << "poll " << i;
            if (b == kRunPadButton) pressed.push_back(i);
        }
    }
    return pressed;
}

TEST_F(DInputTest, PadPressSettingPlugsAPadThatPressesOncePerPeriod) {
    struct Case {
        const char* value;  // nullptr: unset
        int every;          // 0: off, no pad
    };
    // The value must consist of digits only, so signs, spaces and trailing letters turn the pad
    // off. "012" is decimal 12, not octal, and 1000000 is the largest period accepted.
    const Case cases[] = {
        {nullptr, 0},   {"", 0},
        {"0", 0},       {"1", 1},
        {"3", 3},       {"012", 12},
        {"3x", 0},      {"-3", 0},
        {"+3", 0},      {" 3", 0},
        {"3 ", 0},      {"1000000", 1000000},
        {"1000001", 0}, {"99999999999999999999", 0},
    };
    for (const Case& c : cases) {
        const char* shown = c.value ? c.value : "(unset)";
        // A run pad left from the previous case would be found again and keep its old period, so
        // each case starts from an empty list.
        Hardware::reset();
        // Must come before createInterface(), which is where the variable is read.
        PressSetting setting(c.value);
        createInterface();
        const auto pads = enumerate(DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY);
        if (c.every == 0) {
            EXPECT_TRUE(pads.empty()) << shown;
            continue;
        }
        ASSERT_EQ(pads.size(), 1u) << shown;
        EXPECT_EQ(pads[0].guidProduct.Data1, kRunPadProduct) << shown;
        // The list was just reset, so the run pad is the only device and has number 0.
        IDirectInputDevice8A* d = acquired(0, false);
        DIDEVCAPS caps{};
        caps.dwSize = sizeof caps;
        ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
        EXPECT_EQ(caps.dwButtons, static_cast<DWORD>(kRunPadButtons)) << shown;
        // Such a long period cannot be polled through, so only the absence of early presses is
        // checked. Short ones run for three periods: 12 gives presses at polls 12, 24 and 36.
        if (c.every > 100) {
            EXPECT_TRUE(pressedPolls(d, 100).empty()) << shown;
        } else {
            EXPECT_EQ(pressedPolls(d, 3 * c.every),
                      std::vector<int>({c.every, 2 * c.every, 3 * c.every}))
                << shown;
        }
    }
}

TEST_F(DInputTest, PadPressSettingAddsOnePadAfterTheOthersAndCountsItsOwnPolls) {
    const int keyboard = Hardware::addKeyboard();
    const int other = Hardware::addPad(0x000C0F0D);
    PressSetting setting("3");
    createInterface();
    createInterface();  // a second interface finds the pad already there
    const auto all = enumerate(DI8DEVCLASS_ALL, DIEDFL_ALLDEVICES);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].guidInstance == Hardware::instanceOf(keyboard));
    EXPECT_TRUE(all[1].guidInstance == Hardware::instanceOf(other));
    // The run pad comes last, so the devices a test added before it keep their numbers.
    EXPECT_EQ(all[2].guidProduct.Data1, kRunPadProduct);
    const int runPad = 2;

    // Polls of another pad, failed polls and reads without a poll do not count; the count
    // belongs to the device, whichever object polls it.
    IDirectInputDevice8A* first = acquired(runPad, false);
    IDirectInputDevice8A* second = acquired(runPad, false);
    IDirectInputDevice8A* otherPad = acquired(other, false);
    // Six polls are two full periods, so a count shared between pads, or a press on the wrong one,
    // would show here.
    EXPECT_TRUE(pressedPolls(otherPad, 6).empty());
    EXPECT_TRUE(pressedPolls(first, 2).empty());
    Hardware::loseAcquisition(runPad);
    // Both objects lose the device together, since the epoch belongs to the device and not to the
    // object.
    EXPECT_EQ(first->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(second->Poll(), DIERR_INPUTLOST);
    ASSERT_EQ(second->Acquire(), DI_OK);
    DIJOYSTATE2 js{};
    ASSERT_EQ(second->GetDeviceState(sizeof js, &js), DI_OK);
    EXPECT_EQ(js.rgbButtons[kRunPadButton], 0);
    // Two polls were counted through the first object. The next one is the third and presses, and
    // the fourth from here is the sixth and presses again.
    EXPECT_EQ(pressedPolls(second, 4), std::vector<int>({1, 4}));
    // The button is up again after its one poll, even if a script pressed it.
    Hardware::setButton(runPad, kRunPadButton, true);
    // The count stands at 6, so these are polls 7, 8 and 9. Poll 7 clears the scripted press and
    // only poll 9, the third here, finds the button down.
    EXPECT_EQ(pressedPolls(second, 3), std::vector<int>({3}));
}

}  // namespace
}  // namespace dinput
