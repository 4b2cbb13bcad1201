// Display modes: the default list, a scripted list, the end of the enumeration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// Walks EnumDisplaySettingsA from index 0 until it returns false, turns each mode into text such
// as 1920x1080@60/0, and compares the result with the default or a scripted list. A list given to
// setDisplayModes stays in force between calls, so TearDown puts the default back for the next
// test.
std::vector<std::string> enumerate(const char* device = nullptr) {
    std::vector<std::string> modes;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    for (DWORD i = 0; EnumDisplaySettingsA(device, i, &mode); ++i) {
        EXPECT_EQ(mode.dmSize, sizeof mode);
        EXPECT_EQ(mode.dmFields &
                      (DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFIXEDOUTPUT),
                  DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFIXEDOUTPUT);
        modes.push_back(std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight) +
                        "@" + std::to_string(mode.dmDisplayFrequency) + "/" +
                        std::to_string(mode.dmDisplayFixedOutput));
    }
    return modes;
}

class DisplayTest : public ::testing::Test {
protected:
    void TearDown() override { setDisplayModes(nullptr, 0); }
};

TEST_F(DisplayTest, DefaultListHasTheCommonSizesAt60Hz) {
    const std::vector<std::string> modes = enumerate();
    ASSERT_EQ(modes.size(), 8u);
    EXPECT_EQ(modes[2], "1280x720@60/0");
    EXPECT_EQ(modes[5], "1600x900@60/0");
    EXPECT_EQ(modes[6], "1920x1080@60/0");
    EXPECT_EQ(modes[7], "1920x1080@144/0");
    EXPECT_EQ(enumerate("\\\\.\\DISPLAY1"), modes);
    EXPECT_TRUE(enumerate("\\\\.\\DISPLAY2").empty());
    DEVMODEA mode{};
    // An index far past the end and a null mode both give false.
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0xFFFFFFFFu, &mode));
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0, nullptr));
}

TEST_F(DisplayTest, ScriptedListReplacesTheDefault) {
    const DisplayMode scripted[] = {
        {1920, 1080, 32, 59, DMDFO_DEFAULT},
        {2560, 1440, 32, 60, DMDFO_STRETCH},
    };
    setDisplayModes(scripted, 2);
    // The suffix is the fixed-output value, 0 for DMDFO_DEFAULT and 1 for DMDFO_STRETCH. The third
    // field of each row is not part of the text, so it goes unchecked.
    EXPECT_EQ(enumerate(), (std::vector<std::string>{"1920x1080@59/0", "2560x1440@60/1"}));
    // A non-null pointer with length 0 is a real, empty list; null restores the default.
    setDisplayModes(scripted, 0);
    EXPECT_TRUE(enumerate().empty());
    setDisplayModes(nullptr, 0);
    EXPECT_EQ(enumerate().size(), 8u);
}

}  // namespace
}  // namespace win32
