// Tests of the DirectInput pad: creation and its registry, polls, reads and key-log records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "system/input/standard_devices.h"
#include "platform/dinput/dinput.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"

namespace mgfx {
namespace {

using dinput::Hardware;
using dinput::Op;

// Sets up simulated game pads, creates pads through the real factory and checks what polls, reads
// and records make of the hardware state. The fixture follows a fixed order: hardware reset,
// DirectInput, pads, then release in reverse, ending with a check that no pad or device is still
// open. State written to the simulated hardware becomes visible to the pad at its next poll.
// Recorder and player tests attach memory streams, so that the bytes of a log can be compared or
// supplied directly. The layout tests count callback calls in a global, which each of them clears
// first.
constexpr dinput::DWORD kOffsetX = 0, kOffsetY = 4, kOffsetZ = 8, kOffsetRz = 20;

// Keeps what a recorder writes, so a test can compare the whole log at once; the 1 it returns is
// the number of bytes taken.
class MemoryOutput : public IOutputStream {
public:
    std::uint32_t writeByte(std::uint8_t byte) override {
        bytes.push_back(byte);
        return 1;
    }
    std::vector<std::uint8_t> bytes;
};

class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Hardware::reset();
        void* out = nullptr;
        ASSERT_EQ(dinput::DirectInput8Create(nullptr, dinput::DIRECTINPUT_VERSION,
                                             dinput::IID_IDirectInput8A, &out, nullptr),
                  dinput::DI_OK);
        directInput = static_cast<dinput::IDirectInput8A*>(out);
        param = {nullptr, directInput, 6};
    }
    void TearDown() override {
        // A release that does not reach 0 points to a reference kept somewhere. Pads go before the
        // DirectInput object, and the counts below are checked after both.
        for (CDX9StandardPad* pad : pads) {
            EXPECT_EQ(pad->release(), 0);
        }
        if (directInput != nullptr) directInput->Release();
        EXPECT_EQ(getOpenPadCount(), 0u);
        EXPECT_EQ(Hardware::openDevices(), 0);
        Hardware::reset();
    }
    // Null results are handed back but not listed, which lets tests check refusals. The list
    // follows creation order until a pad is dropped.
    CDX9StandardPad* create() {
        CDX9StandardPad* pad = createStandardPad(&param);
        if (pad != nullptr) pads.push_back(pad);
        return pad;
    }
    // The pad leaves the list before its release, or TearDown would release it again.
    void drop(CDX9StandardPad* pad) {
        std::erase(pads, pad);
        pad->release();
    }

    // Creating a pad needs a current system, which also supplies the lock and the allocator. It
    // outlives TearDown, where the pads are released.
    z64test::BareSystem system;
    dinput::IDirectInput8A* directInput = nullptr;
    S_DX9_INPUT_CREATE_PARAM param{};
    std::vector<CDX9StandardPad*> pads;
};

// Follows one pad from creation to its last release and checks that device, registry slot and
// memory are all given back.
TEST_F(PadTest, CreationSetsUpTheDeviceAndReleaseUndoesIt) {
    const int other = Hardware::addPad(0x0001'0002);
    const int device = Hardware::addPad(0x1234'5678);
    // The unplugged pad was added first, so opening the second one shows that detached devices are
    // passed over.
    Hardware::unplug(other);  // attached devices only
    IMemoryAllocator* allocator = system.system()->getAllocator();
    const std::size_t tagBefore = allocator->getTagUsedSize(ALLOC_TAG_CHUNK_STREAM);

    CDX9StandardPad* pad = create();
    ASSERT_NE(pad, nullptr);
    // At least the size of the pad is expected, since the allocator may count its own overhead
    // too.
    EXPECT_GE(allocator->getTagUsedSize(ALLOC_TAG_CHUNK_STREAM), tagBefore + sizeof *pad);
    EXPECT_EQ(pad->getRefCount(), 1);
    EXPECT_EQ(pad->getSlot(), 0);
    EXPECT_EQ(getOpenPadCount(), 1u);
    EXPECT_TRUE(pad->getInstanceId() == Hardware::instanceOf(device));
    // The number given to addPad comes back as the first field of the product id.
    EXPECT_EQ(pad->getProductId().Data1, 0x1234'5678u);
    EXPECT_TRUE(Hardware::isAcquired(device));
    for (dinput::DWORD offset : {kOffsetX, kOffsetY, kOffsetZ, kOffsetRz}) {
        EXPECT_EQ(Hardware::axisRange(device, offset),
                  (std::pair<dinput::LONG, dinput::LONG>{-128, 127}))
            << offset;
    }
    EXPECT_EQ(Hardware::axisMode(device), dinput::DIPROPAXISMODE_ABS);
    EXPECT_FLOAT_EQ(pad->getDeadZone(), 0.3f);
    // 0.3 x 128 = 38.4 is truncated to 38, and the Y limits are one higher than the X limits: -37
    // and 39.
    EXPECT_EQ(pad->getXBandLow(), -38);
    EXPECT_EQ(pad->getXBandHigh(), 38);
    EXPECT_EQ(pad->getYBandLow(), -37);
    EXPECT_EQ(pad->getYBandHigh(), 39);
    EXPECT_EQ(create(), nullptr);  // the only attached pad is open

    drop(pad);
    EXPECT_EQ(getOpenPadCount(), 0u);
    EXPECT_EQ(Hardware::openDevices(), 0);
    // Exact equality with the level measured before creation shows that the pad's memory was
    // freed.
    EXPECT_EQ(allocator->getTagUsedSize(ALLOC_TAG_CHUNK_STREAM), tagBefore);
}

// Fills the 16 slots with 17 pads plugged in, then frees two slots to see the order in which they
// are taken again.
TEST_F(PadTest, SeventeenthPadRefusedAndLowestFreeSlotReused) {
    for (int i = 0; i < 17; ++i) Hardware::addPad(0x100u + static_cast<unsigned>(i));
    for (int i = 0; i < 16; ++i) {
        CDX9StandardPad* pad = create();
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->getSlot(), i);
        EXPECT_TRUE(pad->getInstanceId() == Hardware::instanceOf(i));
    }
    EXPECT_EQ(create(), nullptr);  // device 16 is free but 16 pads are open
    EXPECT_EQ(Hardware::openDevices(), 16);

    // The higher index goes first: dropping entry 5 before entry 9 would shift the list and
    // release the wrong pad.
    drop(pads[9]);
    drop(pads[5]);
    EXPECT_EQ(getOpenPadCount(), 14u);
    CDX9StandardPad* again = create();
    ASSERT_NE(again, nullptr);
    // Slot 9 was freed earlier, but the lowest free slot wins over the order of release. Device 16
    // is free as well and loses to device 5, which comes before it.
    EXPECT_EQ(again->getSlot(), 5);
    EXPECT_TRUE(again->getInstanceId() == Hardware::instanceOf(5));  // first device not open
    CDX9StandardPad* next = create();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getSlot(), 9);
    EXPECT_TRUE(next->getInstanceId() == Hardware::instanceOf(9));
}

// A device that cannot be created or queried is skipped in favour of the next one, while a failure
// in later set-up gives up the whole creation.
TEST_F(PadTest, SetUpFailures) {
    struct Case {
        Op op;
        bool created;
        // Stays -1 and is not read in rows where creation fails.
        int device;  // hardware pad in use when created
    } const cases[] = {
        {Op::CreateDevice, true, 1},     // the first pad is skipped
        {Op::GetCapabilities, true, 1},  // the first pad is released and skipped
        {Op::SetDataFormat, false, -1}, {Op::SetCooperativeLevel, false, -1},
        {Op::EnumObjects, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        // Every row starts with two unopened pads, so a skipped first pad leaves the second as a
        // candidate.
        Hardware::reset();
        Hardware::addPad(1);
        Hardware::addPad(2);
        // The failure strikes a single call, so the same step works when it is tried on the second
        // pad.
        Hardware::failNext(c.op);
        CDX9StandardPad* pad = create();
        ASSERT_EQ(pad != nullptr, c.created);
        EXPECT_EQ(Hardware::openDevices(), c.created ? 1 : 0);
        EXPECT_EQ(getOpenPadCount(), c.created ? 1u : 0u);
        if (pad != nullptr) {
            EXPECT_TRUE(pad->getInstanceId() == Hardware::instanceOf(c.device));
            // Dropped before the next row resets the hardware under it.
            drop(pad);
        }
    }
}

// The two uses of SetProperty are treated differently: a failed axis range is tolerated, a failed
// axis mode is not.
TEST_F(PadTest, AxisRangeFailureStopsEarlyButAxisModeFailureFails) {
    const int device = Hardware::addPad(1);
    // The first range fails and ends the enumeration, so the four axes checked below keep 0..0.
    // The axis mode call that follows succeeds.
    Hardware::failNext(Op::SetProperty);  // the first axis range
    CDX9StandardPad* pad = create();
    ASSERT_NE(pad, nullptr);
    for (dinput::DWORD offset : {kOffsetX, kOffsetY, kOffsetZ, kOffsetRz}) {
        EXPECT_EQ(Hardware::axisRange(device, offset),
                  (std::pair<dinput::LONG, dinput::LONG>{0, 0}));
    }
    EXPECT_EQ(Hardware::axisMode(device), dinput::DIPROPAXISMODE_ABS);
    // The single device has to be free again, or the next creation would fail for lack of a pad
    // rather than at the axis mode.
    drop(pad);

    // The enumeration stops at its first failure, so the second failing call is the axis mode.
    Hardware::failNext(Op::SetProperty, dinput::E_FAIL, 2);  // one range, then the axis mode
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(Hardware::openDevices(), 0);
}

// Uses up the memory so that creation fails at its last step, after the device has been opened and
// set up.
TEST_F(PadTest, AllocationFailureReleasesTheDevice) {
    Hardware::addPad(1);
    IMemoryAllocator* allocator = system.system()->getAllocator();
    const S_ALLOCATION_INFO info{ALLOC_TAG_SYSTEM, 0};
    std::vector<void*> fill;
    // Takes the largest free block again and again. The floor of 16 keeps the request from
    // shrinking to nothing, so the loop ends when even a small block is refused.
    while (void* p = allocator->allocate(std::max<std::size_t>(allocator->getLargestFreeSize(), 16),
                                         &info)) {
        fill.push_back(p);
    }
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(Hardware::openDevices(), 0);
    EXPECT_EQ(getOpenPadCount(), 0u);
    for (void* p : fill) allocator->free(p);
    // The same pad opens once memory is back, so the failed attempt left neither the device nor a
    // slot taken.
    EXPECT_NE(create(), nullptr);
}

// Tries raw values on and next to the band limits. With 0.3, raw -38 is inside the X band and
// reads 0, but lies below the Y limit of -37 and reads 1 + 38 = 39. With 0.0 the Y band is just
// raw 1, so raw 0 reads 1.
TEST_F(PadTest, SticksAtTheBandEdges) {
    struct Case {
        float deadZone;
        dinput::LONG raw;
        std::int32_t x, y;  // integer reads of raw on an X and on a Y axis
    } const cases[] = {
        {0.3f, 0, 0, 0},         {0.3f, 1, 0, 0},        {0.3f, -38, 0, 39}, {0.3f, 38, 0, 0},
        {0.3f, -39, -39, 40},    {0.3f, 39, 39, 0},      {0.3f, -37, 0, 0},  {0.3f, 40, 40, -39},
        {0.3f, -128, -128, 129}, {0.3f, 127, 127, -126}, {0.0f, 0, 0, 1},    {0.0f, 1, 1, 0},
        {0.0f, -1, -1, 2},       {0.0f, 2, 2, -1},       {0.5f, 64, 0, 0},   {0.5f, 65, 65, 0},
        {0.5f, -64, 0, 65},      {0.5f, -65, -65, 66},   {0.5f, -63, 0, 0},  {0.5f, 66, 66, -65},
    };
    const int device = Hardware::addPad(1);
    CDX9StandardPad* pad = create();
    ASSERT_NE(pad, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.deadZone << " raw " << c.raw);
        // Each row sets its own dead zone, so the limits of the row before have no influence.
        pad->setDeadZone(c.deadZone);
        dinput::DIJOYSTATE2& s = Hardware::padState(device);
        s.lX = s.lZ = s.lY = s.lRz = c.raw;
        ASSERT_TRUE(pad->poll());
        // Starting at 7, a value none of the rows expects, shows that the reads write both outputs
        // even when the answer is 0.
        std::int32_t x = 7, y = 7;
        pad->getLeftStick(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        pad->getRightStick(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        float fx = 7, fy = 7;
        pad->getLeftStickF(&fx, &fy);
        // 0.0078125 is 1/128, a power of two, so the product is exact and can be compared without
        // a tolerance.
        EXPECT_EQ(fx, static_cast<float>(c.x) * 0.0078125f);
        EXPECT_EQ(fy, static_cast<float>(c.y) * 0.0078125f);
        pad->getRightStickF(&fx, &fy);
        EXPECT_EQ(fy, static_cast<float>(c.y) * 0.0078125f);
    }
    // Left and right sticks read their own axes.
    dinput::DIJOYSTATE2& s = Hardware::padState(device);
    // Four different values tell the axes apart. The inverted ones read 1 + 100 = 101 and 1 - 90 =
    // -89.
    s.lX = 100, s.lY = -100, s.lZ = -90, s.lRz = 90;
    pad->setDeadZone(0.3f);
    ASSERT_TRUE(pad->poll());
    float x = 0, y = 0;
    pad->getLeftStickF(&x, &y);
    EXPECT_EQ(x, 100 / 128.0f);
    EXPECT_EQ(y, 101 / 128.0f);
    pad->getRightStickF(&x, &y);
    EXPECT_EQ(x, -90 / 128.0f);
    EXPECT_EQ(y, -89 / 128.0f);
}

// Feeds setDeadZone a full band, a NaN and a huge fraction, and checks that the integer limits
// stay sensible.
TEST_F(PadTest, OddDeadZonesStaySafe) {
    Hardware::addPad(1);
    CDX9StandardPad* pad = create();
    ASSERT_NE(pad, nullptr);
    pad->setDeadZone(1.0f);
    EXPECT_EQ(pad->getXBandLow(), -128);
    EXPECT_EQ(pad->getYBandHigh(), 129);
    pad->setDeadZone(std::numeric_limits<float>::quiet_NaN());
    // A NaN gives limits of 0 instead of an undefined conversion to an integer.
    EXPECT_EQ(pad->getXBandLow(), 0);
    EXPECT_EQ(pad->getXBandHigh(), 0);
    pad->setDeadZone(1.0e30f);
    // The huge product is held at 1e9, so adding 1 for the Y limit cannot wrap round to a negative
    // number.
    EXPECT_GT(pad->getYBandHigh(), pad->getXBandHigh());
}

// One pad goes through button edges, hat directions and a lost device. Button 3 stays down in the
// hardware throughout, which the last part needs.
TEST_F(PadTest, ButtonsHatAndInvalidState) {
    const int device = Hardware::addPad(1);
    CDX9StandardPad* pad = create();
    ASSERT_NE(pad, nullptr);
    Hardware::setButton(device, 3, true);
    Hardware::padState(device).lX = 100;
    ASSERT_TRUE(pad->poll());
    EXPECT_TRUE(pad->isHeld(3));
    // No earlier poll saw the button, so it counts as newly pressed; the second poll finds it down
    // in both states and reports it as held alone.
    EXPECT_TRUE(pad->isPressed(3));
    EXPECT_FALSE(pad->isHeld(2));
    // 128 is the first number past the button array and must read as released.
    EXPECT_FALSE(pad->isHeld(128));
    EXPECT_FALSE(pad->isPressed(1000));
    ASSERT_TRUE(pad->poll());
    EXPECT_TRUE(pad->isHeld(3));
    EXPECT_FALSE(pad->isPressed(3));

    // The default layout keeps device order and turns the hat into buttons 21-24.
    struct Hat {
        // The angle is in hundredths of a degree. 13500 lies on the shared end of right and down
        // and presses both; 0xFFFFFFFF is a centred hat.
        dinput::DWORD pov;
        bool up, right, down, left;
    } const hats[] = {{0, true, false, false, false},          {9000, false, true, false, false},
                      {13500, false, true, true, false},       {18000, false, false, true, false},
                      {27000, false, false, false, true},      {31500, true, false, false, true},
                      {0xFFFFFFFF, false, false, false, false}};
    for (const Hat& h : hats) {
        Hardware::setHat(device, h.pov);
        ASSERT_TRUE(pad->poll());
        EXPECT_EQ(pad->isHeld(21), h.up) << h.pov;
        EXPECT_EQ(pad->isHeld(22), h.right) << h.pov;
        EXPECT_EQ(pad->isHeld(23), h.down) << h.pov;
        EXPECT_EQ(pad->isHeld(24), h.left) << h.pov;
    }

    Hardware::loseAcquisition(device);
    EXPECT_FALSE(pad->poll());
    // The hardware button is still down, so the false answer comes from the invalid state.
    EXPECT_FALSE(pad->isHeld(3));
    std::int32_t x = 1, y = 1;
    pad->getLeftStick(&x, &y);
    // lX is still 100, outside the dead zone, so this 0 also comes from the invalid state and not
    // from the band.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    float fx = 1, fy = 1;
    pad->getRightStickF(&fx, &fy);
    EXPECT_EQ(fx, 0.0f);
    EXPECT_EQ(fy, 0.0f);
    EXPECT_TRUE(Hardware::isAcquired(device));  // reacquired by the failing poll
    EXPECT_TRUE(pad->poll());
}

// The pad object survives the unplugging: the same pointer delivers data again once the device is
// back.
TEST_F(PadTest, UnpluggedPadComesBackByItself) {
    const int device = Hardware::addPad(1);
    CDX9StandardPad* pad = create();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->poll());
    Hardware::unplug(device);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pad->poll());
    // The failing polls tried to reacquire, which cannot succeed while the device is away.
    EXPECT_FALSE(Hardware::isAcquired(device));
    Hardware::plug(device);
    Hardware::setButton(device, 0, true);
    pad->poll();  // may still answer false while the failing poll reacquires
    EXPECT_TRUE(pad->poll());
    EXPECT_TRUE(pad->isHeld(0));
}

// Layout callbacks are plain functions without a context argument, so their findings have to go
// through a global.
struct CallbackLog {
    int calls = 0;
    std::int32_t bands[4] = {};
};
CallbackLog g_callbacks;

void recordingLayout(S_DX9_PAD_STATE* state, std::int32_t xLow, std::int32_t yLow,
                     std::int32_t xHigh, std::int32_t yHigh) {
    ++g_callbacks.calls;
    // The limits are kept in the order of the arguments: X low, Y low, X high, Y high.
    g_callbacks.bands[0] = xLow, g_callbacks.bands[1] = yLow;
    g_callbacks.bands[2] = xHigh, g_callbacks.bands[3] = yHigh;
    // Canonical button 0 is device button 5.
    state->state.rgbButtons[0] = state->state.rgbButtons[5];
    // Clearing the source lets a test tell a moved button from a copied one.
    state->state.rgbButtons[5] = 0;
}

// The callback replaces the default layout. It must run once per successful device read and
// receive the limits in force.
TEST_F(PadTest, LayoutCallbackRunsOnEveryDeviceRead) {
    const int device = Hardware::addPad(1);
    CDX9StandardPad* pad = create();
    ASSERT_NE(pad, nullptr);
    g_callbacks = {};
    pad->setLayoutCallback(recordingLayout);
    Hardware::setButton(device, 5, true);
    ASSERT_TRUE(pad->poll());
    EXPECT_EQ(g_callbacks.calls, 1);
    EXPECT_EQ(g_callbacks.bands[0], -38);
    EXPECT_EQ(g_callbacks.bands[1], -37);
    EXPECT_EQ(g_callbacks.bands[2], 38);
    EXPECT_EQ(g_callbacks.bands[3], 39);
    EXPECT_TRUE(pad->isHeld(0));
    EXPECT_FALSE(pad->isHeld(5));
    Hardware::loseAcquisition(device);
    EXPECT_FALSE(pad->poll());
    // The failed read did not reach the callback, so the count stands still.
    EXPECT_EQ(g_callbacks.calls, 1);
}

// Packing and unpacking are static functions that work on plain state, so neither fixture nor
// hardware is needed.
TEST(PadRecordTest, PackLayoutAndRoundTrip) {
    S_DX9_PAD_STATE state{};
    state.valid = 1;
    state.state.lX = -128;
    state.state.lY = -128;
    state.state.lZ = 20;  // inside the band
    state.state.lRz = 127;
    for (int b : {10, 0, 24, 5}) state.state.rgbButtons[b] = 0x80;
    state.state.rgbButtons[12] = 0x80;  // not carried by a record
    std::uint8_t record[kPadRecordBytes];
    CDX9StandardPad::packRecord(state, -38, -37, 38, 39, record);
    // Traced by field: lX -128 is 80 FF, lY gives 1 + 128 = 129 or 81 00, lZ 20 falls in the band
    // and becomes 0, lRz gives 1 - 127 = -126 or 82 FF. Buttons 10 and 24 are bits 0 and 5, making
    // 0x21; buttons 5 and 0 are bits 9 and 13, making 0x22 in the next byte.
    const std::uint8_t expected[kPadRecordBytes] = {0x80, 0xFF, 0x81, 0x00, 0x00, 0x00,
                                                    0x82, 0xFF, 0x21, 0x22, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(record, expected, sizeof record), 0);

    // Every bit maps to its own button and back; a zero Y reads back as the raw centre 1.
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        // The sticks hold -10 and 10. Unpacked, the first stays -10 and the second turns into the
        // raw value 1 - 10 = -9.
        std::uint8_t one[kPadRecordBytes] = {0xF6, 0xFF, 0x0A, 0x00, 0, 0, 0, 0};
        one[8 + bit / 8] = static_cast<std::uint8_t>(1u << (bit % 8));
        S_DX9_PAD_STATE unpacked{};
        std::memset(&unpacked.state, 0x80, sizeof unpacked.state);  // stale bytes must not survive
        CDX9StandardPad::unpackRecord(one, &unpacked);
        // Counting over the whole button array shows that one bit sets one button. That it is the
        // right one follows from repacking it to the same bit.
        int held = 0;
        for (std::uint8_t b : unpacked.state.rgbButtons) held += b != 0;
        EXPECT_EQ(held, 1) << bit;
        EXPECT_EQ(unpacked.state.lX, -10);
        EXPECT_EQ(unpacked.state.lY, -9);
        EXPECT_EQ(unpacked.state.lZ, 0);
        EXPECT_EQ(unpacked.state.lRz, 1);
        std::uint8_t again[kPadRecordBytes];
        CDX9StandardPad::packRecord(unpacked, -38, -37, 38, 39, again);
        // lX -10 and lY -9 fall inside the band when packed again.
        one[0] = one[1] = one[2] = one[3] = 0;
        EXPECT_EQ(std::memcmp(again, one, sizeof again), 0) << bit;
    }
    S_DX9_PAD_STATE back{};
    CDX9StandardPad::unpackRecord(record, &back);
    std::uint8_t repacked[kPadRecordBytes];
    // These stick values are either outside the band or already 0, so a second pass through the
    // dead zone does not alter them.
    CDX9StandardPad::packRecord(back, -38, -37, 38, 39, repacked);
    EXPECT_EQ(std::memcmp(record, repacked, sizeof record), 0);
}

// A recorder writes 16 bytes per valid poll: the slot in four bytes, then the 12-byte record.
TEST_F(PadTest, RecorderWritesTheSlotAndEachValidState) {
    Hardware::addPad(1);
    const int device = Hardware::addPad(2);
    CDX9StandardPad* first = create();
    // The second pad gets slot 1, so the slot number at the start of the log can be told from
    // plain zeros.
    CDX9StandardPad* pad = create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(pad, nullptr);
    S_LOCKED_STREAM recorder;
    ASSERT_TRUE(recorder.createLock());
    MemoryOutput out;
    pad->setRecorder(&recorder);
    ASSERT_TRUE(pad->poll());  // nothing attached: nothing written
    recorder.attach(&out);
    Hardware::padState(device).lX = 127;
    Hardware::setButton(device, 2, true);
    ASSERT_TRUE(pad->poll());
    Hardware::loseAcquisition(device);
    EXPECT_FALSE(pad->poll());  // invalid: nothing written
    // Slot 1, then lX 127, then three sticks at rest. Button 2 is record bit 12, which appears as
    // 0x10 in the second button byte.
    const std::vector<std::uint8_t> expected = {1, 0, 0, 0, 127, 0,    0, 0,
                                                0, 0, 0, 0, 0,   0x10, 0, 0};
    EXPECT_EQ(out.bytes, expected);
    // The pad outlives this local recorder, so the pointer is cleared before the recorder goes
    // away.
    pad->setRecorder(nullptr);
    recorder.releaseLock();
}

// While a stream is attached to the player, the log alone decides the state. The hardware keeps
// button 5 and lX 100 throughout, so any leak from the device would be visible.
TEST_F(PadTest, PlaybackReplacesTheDeviceRead) {
    const int device = Hardware::addPad(1);
    CDX9StandardPad* pad = create();
    ASSERT_NE(pad, nullptr);
    g_callbacks = {};
    pad->setLayoutCallback(recordingLayout);
    Hardware::setButton(device, 5, true);
    Hardware::padState(device).lX = 100;

    // Two records: button 0 with the left stick up; then nothing.
    const std::uint8_t log[32] = {9, 9, 9, 9, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0x20, 0, 0,
                                  9, 9, 9, 9, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0,    0, 0};
    CByteArrayInputStream in;
    // Each entry is four slot bytes and a record. The 9s do not match this pad's slot and are
    // still played, so the slot is not used for selection. In the first record 0x20 is bit 13,
    // button 0, and 50 is the left Y.
    ASSERT_TRUE(in.setBuffer(log, 0, sizeof log));
    S_LOCKED_STREAM player;
    ASSERT_TRUE(player.createLock());
    pad->setPlayer(&player);
    ASSERT_TRUE(pad->poll());  // player set but nothing attached: the device
    // The layout ran on this device read and moved button 5 to button 0, which is why button 0 is
    // not newly pressed in the next poll.
    EXPECT_EQ(g_callbacks.calls, 1);
    player.attach(&in);

    ASSERT_TRUE(pad->poll());
    EXPECT_EQ(g_callbacks.calls, 1);  // no layout on playback
    EXPECT_TRUE(pad->isHeld(0));
    EXPECT_TRUE(pad->isPressed(0) == false);  // held in the device read before
    EXPECT_FALSE(pad->isHeld(5));
    std::int32_t x = 0, y = 0;
    pad->getLeftStick(&x, &y);
    // The device holds lX at 100, so a 0 here shows that it was not read.
    EXPECT_EQ(x, 0);
    // The stored 50 is unpacked to raw 1 - 50 = -49, which lies outside the band and is inverted
    // back to 50.
    EXPECT_EQ(y, 50);
    // An empty record is still a valid state, so this poll returns true; just the end of the log
    // makes it false.
    ASSERT_TRUE(pad->poll());
    EXPECT_FALSE(pad->isHeld(0));
    EXPECT_FALSE(pad->poll());  // the log has ended
    EXPECT_FALSE(pad->isHeld(0));

    player.attach(nullptr);
    // With the stream detached the pad goes back to the device, and the layout runs again.
    EXPECT_TRUE(pad->poll());
    EXPECT_EQ(g_callbacks.calls, 2);
    // The player is local to this test and the pad is released later, in TearDown, so the pad must
    // not keep the pointer.
    pad->setPlayer(nullptr);
    player.releaseLock();
}

}  // namespace
}  // namespace mgfx
