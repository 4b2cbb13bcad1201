// Tests of the canonical pad layouts and of the XInput identification query.
#include "app/input/pad_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/dinput/wmi.h"

namespace vantor {
namespace {

// The pad's direction buttons: up 21, right 22, down 23, left 24.
constexpr int kUp = 21, kRight = 22, kLeft = 24;
constexpr std::uint32_t kHatCentred = 0xFFFFFFFFu;
constexpr std::uint32_t kUnlisted = 0x12345678;

mgfx::S_DX9_PAD_STATE idleState() {
    mgfx::S_DX9_PAD_STATE s{};
    s.valid = 1;
    for (auto& pov : s.state.rgdwPOV) pov = kHatCentred;
    return s;
}

// Directional-pad bytes 21..24 as a string of 0/1 (up, right, down, left).
std::string padBits(const mgfx::S_DX9_PAD_STATE& s) {
    std::string out;
    for (int i = kUp; i <= kLeft; ++i) out += s.state.rgbButtons[i] ? '1' : '0';
    return out;
}

TEST(PadLayout, TriggersOfTheCombinedAxisHaveNoThreshold) {
    struct Case {
        std::int32_t z;
        bool left, right;
    };
    for (const Case c : {Case{1, true, false}, Case{127, true, false}, Case{0, false, false},
                         Case{-1, false, true}, Case{-128, false, true}}) {
        auto s = idleState();
        s.state.lZ = c.z;
        s.state.lRx = -c.z;  // the right stick moves into Z; the triggers read the device Z
        applyPadLayout(&s, kUnlisted, true);
        EXPECT_EQ(s.state.rgbButtons[6] != 0, c.left) << c.z;
        EXPECT_EQ(s.state.rgbButtons[7] != 0, c.right) << c.z;
    }
}

TEST(PadLayout, AxisChangesPerProduct) {
    struct Case {
        std::uint32_t product;
        bool xinput;
        std::int32_t z, rx, ry, rz;
    };
    // Device values: Z 10, Rx 20, Ry 30, Rz 40.
    const Case cases[] = {
        {kUnlisted, true, 20, 0, 0, 30},     {0x028E045E, false, 20, 0, 0, 30},
        {0x02FF045E, false, 20, 0, 0, 30},   {0x000C0F0D, false, 20, 20, 30, 30},
        {0x00120E8F, false, 40, 20, 30, 10}, {0x30130D9D, false, 10, 20, 30, 40},
        {kUnlisted, false, 10, 20, 30, 40},
    };
    for (const Case& c : cases) {
        auto s = idleState();
        s.state.lZ = 10;
        s.state.lRx = 20;
        s.state.lRy = 30;
        s.state.lRz = 40;
        applyPadLayout(&s, c.product, c.xinput);
        EXPECT_EQ(s.state.lZ, c.z) << std::hex << c.product;
        EXPECT_EQ(s.state.lRx, c.rx) << std::hex << c.product;
        EXPECT_EQ(s.state.lRy, c.ry) << std::hex << c.product;
        EXPECT_EQ(s.state.lRz, c.rz) << std::hex << c.product;
    }
}

TEST(PadLayout, HatSetsDirectionsAndNeverClears) {
    struct Case {
        std::uint32_t hat;
        const char* bits;
    };
    const Case cases[] = {
        {0, "1000"},     {4500, "1100"},        {9000, "0100"},  {13500, "0110"},
        {18000, "0010"}, {22500, "0011"},       {27000, "0001"}, {31500, "1001"},
        {1000, "0000"},  {kHatCentred, "0000"}, {36000, "0000"},
    };
    for (const Case& c : cases) {
        auto s = idleState();
        s.state.rgdwPOV[0] = c.hat;
        applyPadLayout(&s, kUnlisted, false);
        EXPECT_EQ(padBits(s), c.bits) << c.hat;
    }
    // A raw byte already down in the directional range stays down.
    auto s = idleState();
    s.state.rgbButtons[kLeft] = 0x80;
    s.state.rgdwPOV[0] = 9000;
    applyPadLayout(&s, kUnlisted, false);
    EXPECT_EQ(padBits(s), "0101");
}

TEST(PadLayout, DirectionalPadFromTheAxes) {
    struct Case {
        std::uint32_t product;
        std::int32_t x, y, z, rz;
        std::uint32_t hat;
        const char* bits;  // raw byte 22 (right) is down before the layout
    };
    const Case cases[] = {
        {0x30130D9D, 2, 1, 0, 0, kHatCentred, "0100"},
        {0x30130D9D, 1, 1, 0, 0, kHatCentred, "0000"},  // overwritten: 1 is not beyond the centre
        {0x30130D9D, -2, -2, 1, 1, kHatCentred, "1001"},
        {0x30130D9D, 0, 2, -1, -1, kHatCentred, "0010"},
        {0x30130D9D, -2, 1, 2, 2, kHatCentred, "0100"},  // Z outside -1..1: raw bytes kept
        {0x30130D9D, -2, 1, -2, -2, kHatCentred, "0100"},
        {0x30130D9D, -2, 1, 0, 1, kHatCentred, "0100"},  // Z and Rz differ
        {0x30130D9D, -2, 1, 0, 0, 18000, "0110"},        // the hat wins
        {0xB0470583, 0, -5, 0, 0, kHatCentred, "1000"},
        {0x88880925, 5, 0, 0, 0, kHatCentred, "0100"},
        {0x06676666, 0, 5, 0, 0, kHatCentred, "0010"},
        {0x00030E8F, -5, 0, 0, 0, kHatCentred, "0001"},
        {kUnlisted, -5, 0, 0, 0, kHatCentred, "0100"},  // not marked: raw bytes kept
        {0x0268054C, 5, 5, 0, 0, kHatCentred, "0100"},
    };
    for (const Case& c : cases) {
        auto s = idleState();
        s.state.lX = c.x;
        s.state.lY = c.y;
        s.state.lZ = c.z;
        s.state.lRz = c.rz;
        s.state.rgdwPOV[0] = c.hat;
        s.state.rgbButtons[kRight] = 0x80;
        applyPadLayout(&s, c.product, false);
        EXPECT_EQ(padBits(s), c.bits)
            << std::hex << c.product << std::dec << " x " << c.x << " y " << c.y;
    }
}

TEST(PadLayout, CopiedDirectionalPadOfOneProduct) {
    // Raw 12, 11, 14, 15 become up, right, down, left; Z and Rz differ so the axes do not
    // overwrite them.
    const int raws[4] = {12, 11, 14, 15};
    for (int d = 0; d < 4; ++d) {
        auto s = idleState();
        s.state.lZ = 1;
        s.state.rgbButtons[raws[d]] = 0x80;
        applyPadLayout(&s, 0x06676666, false);
        std::string expected = "0000";
        expected[static_cast<std::size_t>(d)] = '1';
        EXPECT_EQ(padBits(s), expected) << raws[d];
    }
    // The XInput flag takes precedence: no copy.
    auto s = idleState();
    s.state.rgbButtons[12] = 0x80;
    applyPadLayout(&s, 0x06676666, true);
    EXPECT_EQ(padBits(s), "0000");
}

// ---------------------------------------------------------------------------------------------
// Identification

class XInputQuery : public ::testing::Test {
protected:
    void SetUp() override { wmi::Host::reset(); }
    void TearDown() override {
        EXPECT_EQ(wmi::Host::liveObjects(), 0);
        EXPECT_EQ(wmi::Host::liveStrings(), 0);
        EXPECT_EQ(wmi::Host::comInitDepth(), 0);
        wmi::Host::reset();
    }
};

TEST_F(XInputQuery, MatchesVendorAndProductOfIgDevices) {
    struct Case {
        std::vector<std::string> ids;
        std::uint32_t product;
        bool yes;
    };
    const Case cases[] = {
        {{"USB\\VID_045E&PID_028E&IG_00\\6&1"}, 0x028E045E, true},
        {{"HID\\VID_045E&PID_028E&IG_00\\6&1"}, 0x028E0000, false},
        {{"USB\\VID_045E&PID_028E\\6&1"}, 0x028E045E, false},  // no "IG_"
        {{"ACPI\\PNP0303\\4&1", "USB\\VID_0E6F&PID_0401&IG_01\\7"}, 0x04010E6F, true},
        {{"USB\\VID_0e6f&PID_0401&IG_01"}, 0x04010E6F, true},
        {{"USB\\PID_028E&IG_00"}, 0x028E0000, true},           // missing VID reads 0
        {{"USB\\VID_ZZ12&PID_028E&IG_00"}, 0x028E0000, true},  // unparsable VID reads 0
        {{"USB\\VID_045E&PID_&IG_00"}, 0x0000045E, true},      // unparsable PID reads 0
        {{"USB\\VID_045E&PID_028E&IG_00"}, 0x028F045E, false},
        {{}, 0x028E045E, false},
    };
    for (const Case& c : cases) {
        wmi::Host::reset();
        wmi::Host::setDeviceIds(c.ids);
        EXPECT_EQ(isXInputDevice(c.product), c.yes) << (c.ids.empty() ? "" : c.ids.back());
    }
}

TEST_F(XInputQuery, ReadsTwentyAtATimeWithTheTimeOut) {
    std::vector<std::string> ids(45, "ROOT\\SYSTEM\\0000");
    ids[44] = "USB\\VID_045E&PID_02FF&IG_00";
    wmi::Host::setDeviceIds(ids);
    EXPECT_TRUE(isXInputDevice(0x02FF045E));
    EXPECT_EQ(wmi::Host::nextTimeouts(), (std::vector<wmi::LONG>{10000, 10000, 10000}));

    // A match stops the scan.
    wmi::Host::reset();
    ids[3] = "USB\\VID_045E&PID_02FF&IG_00";
    wmi::Host::setDeviceIds(ids);
    EXPECT_TRUE(isXInputDevice(0x02FF045E));
    EXPECT_EQ(wmi::Host::nextTimeouts().size(), 1u);
}

TEST_F(XInputQuery, FailuresAnswerNoAndReleaseEverything) {
    using wmi::Stage;
    for (Stage stage : {Stage::CreateLocator, Stage::Connect, Stage::CreateEnum, Stage::Next}) {
        wmi::Host::reset();
        wmi::Host::setDeviceIds({"USB\\VID_045E&PID_028E&IG_00"});
        wmi::Host::failNext(stage);
        EXPECT_FALSE(isXInputDevice(0x028E045E)) << static_cast<int>(stage);
        EXPECT_EQ(wmi::Host::liveObjects(), 0) << static_cast<int>(stage);
        EXPECT_EQ(wmi::Host::liveStrings(), 0) << static_cast<int>(stage);
        EXPECT_EQ(wmi::Host::comInitDepth(), 0) << static_cast<int>(stage);
    }
}

TEST_F(XInputQuery, UninitialisesOnlyWhatItInitialised) {
    wmi::Host::setDeviceIds({"USB\\VID_045E&PID_028E&IG_00"});
    // COM already initialised by the caller: the query's own call answers S_FALSE, and is
    // balanced.
    ASSERT_EQ(wmi::CoInitialize(nullptr), wmi::S_OK);
    EXPECT_TRUE(isXInputDevice(0x028E045E));
    EXPECT_EQ(wmi::Host::comInitDepth(), 1);
    wmi::CoUninitialize();

    // A failed CoInitialize is not balanced by a CoUninitialize.
    wmi::Host::failNext(wmi::Stage::CoInitialize);
    isXInputDevice(0x028E045E);
    EXPECT_EQ(wmi::Host::comInitDepth(), 0);
}

// COM is counted per thread: while this thread holds an apartment, a thread that never
// initialised COM cannot make a locator, and the query there enters and leaves an apartment of
// its own (after it, that thread's first CoInitialize answers S_OK again).
TEST_F(XInputQuery, RunsInTheApartmentOfItsOwnThread) {
    wmi::Host::setDeviceIds({"USB\\VID_045E&PID_028E&IG_00"});
    ASSERT_EQ(wmi::CoInitialize(nullptr), wmi::S_OK);
    wmi::HRESULT withoutCom = wmi::S_OK;
    wmi::HRESULT firstInit = wmi::E_FAIL;
    bool found = false;
    int depthAfterQuery = -1;
    std::thread other([&] {  // runs alone: this thread waits in join
        void* created = nullptr;
        withoutCom =
            wmi::CoCreateInstance(wmi::CLSID_WbemLocator, nullptr, wmi::CLSCTX_INPROC_SERVER,
                                  wmi::IID_IWbemLocator, &created);
        found = isXInputDevice(0x028E045E);
        depthAfterQuery = wmi::Host::comInitDepth();
        firstInit = wmi::CoInitialize(nullptr);
        wmi::CoUninitialize();
    });
    other.join();
    EXPECT_EQ(withoutCom, wmi::CO_E_NOTINITIALIZED);
    EXPECT_TRUE(found);
    EXPECT_EQ(depthAfterQuery, 0);
    EXPECT_EQ(firstInit, wmi::S_OK);
    EXPECT_EQ(wmi::Host::comInitDepth(), 1);
    wmi::CoUninitialize();
}

}  // namespace
}  // namespace vantor
