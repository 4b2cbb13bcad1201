// The settings file: its keys and defaults, out-of-range values, screen types and display modes.
#include "app/framework/pc_config.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/framework/framework_test_support.h"
#include "platform/win32/win32.h"

namespace vantor::framework_test {
namespace {

using PcConfigFile = FrameworkFixture;

// Each row starts without a settings file and with a global config full of 9s, so a result can
// come only from this row's load and not from the row before.
TEST_F(PcConfigFile, ReadsTheFourKeysWithTheirDefaults) {
    struct Case {
        const char* file;  // null: no file
        PcConfig expected;
    };
    // Expected values stand in the order screen type, window mode, multisample, shadow type. A
    // missing key falls back on its own: the row with ScreenType=7 and ShadowType=9 still gets
    // window mode 1 and multisample 0. Section and key names match whatever their case, as the
    // [app] row shows, and out-of-range numbers come through unclamped, negative ones included.
    const Case cases[] = {
        {nullptr, {0, 1, 0, 2}},
        {"[APP]\nScreenType=2\nWindowMode=0\nMultiSample=1\nShadowType=3\n", {2, 0, 1, 3}},
        {"[OTHER]\nScreenType=2\n", {0, 1, 0, 2}},
        {"[APP]\nWindowMode=5\n", {0, 1, 0, 2}},  // any non-zero window mode is windowed
        {"[APP]\nScreenType=7\nShadowType=9\n", {7, 1, 0, 9}},
        {"[app]\nshadowtype=0\nScreenType=-1\n", {-1, 1, 0, 0}},
        {"[APP]\nMultiSample=x\n", {0, 1, 0, 2}},  // a value without digits reads 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        // Removing a file that is not there only returns false, so the first row passes here too.
        // The null row stays true to its name wherever it stands in the table.
        std::filesystem::remove(folder / "docs" / "Harbeck" / "Z64" / "Z64Config.ini");
        if (c.file) writeSettings(c.file);
        // 9 is not the default of any field, so where a row expects a default, a field that the
        // load skipped shows up as 9.
        getPcConfig() = PcConfig{9, 9, 9, 9};
        loadPcConfig();
        const PcConfig& read = getPcConfig();
        EXPECT_EQ(read.screenType, c.expected.screenType);
        EXPECT_EQ(read.windowMode, c.expected.windowMode);
        EXPECT_EQ(read.multiSample, c.expected.multiSample);
        EXPECT_EQ(read.shadowType, c.expected.shadowType);
    }
}

// Only the end of the path is compared, since the part before it depends on the documents folder
// in use. The text ends in a backslash, which lets the other tests append the file name directly.
TEST_F(PcConfigFile, TheFolderLiesInTheDocumentsFolder) {
    const std::string expected = "\\Harbeck\\Z64\\";
    const std::string folderText = getPcConfigFolder();
    // The assertion stops the test when the text is too short; otherwise the subtraction in the
    // next check would wrap around, as sizes are unsigned.
    ASSERT_GT(folderText.size(), expected.size());
    EXPECT_EQ(folderText.substr(folderText.size() - expected.size()), expected);
    // Without a usable documents folder the name is empty and the defaults stand.
    const char* home = std::getenv("HOME");
    // A copy is needed because the pointer from getenv may no longer be valid once the environment
    // has been changed.
    const std::string oldHome = home ? home : "";
    ::setenv("XDG_DOCUMENTS_DIR", "relative/docs", 1);
    ::unsetenv("HOME");
    // The documents path is relative and there is no HOME to fall back on. The answer is then an
    // empty string, not a null pointer, so callers can still append to it.
    EXPECT_STREQ(getPcConfigFolder(), "");
    // All four values differ from the defaults, so the checks below pass only if the load really
    // resets them: screen type 3 to 0 and shadow type 1 to 2.
    getPcConfig() = PcConfig{3, 0, 1, 1};
    loadPcConfig();
    // The environment belongs to the whole process, so HOME has to come back for whatever runs
    // next. If it was unset at the start, it stays unset.
    if (home) ::setenv("HOME", oldHome.c_str(), 1);
    EXPECT_EQ(getPcConfig().screenType, 0);
    EXPECT_EQ(getPcConfig().shadowType, 2);
}

// The two directions treat the unknown differently: a type outside 0 to 4 still yields a size,
// 1280 x 720, while a size that belongs to no type yields -1.
TEST_F(PcConfigFile, ScreenTypesAndShadowSizes) {
    struct Size {
        std::int32_t type, width, height;
    };
    for (const Size& s :
         {Size{0, 1280, 720}, Size{1, 1600, 900}, Size{2, 1920, 1080}, Size{3, 2560, 1440},
          Size{4, 3840, 2160}, Size{7, 1280, 720}, Size{-1, 1280, 720}}) {
        std::int32_t w = 0;
        std::int32_t h = 0;
        getScreenTypeSize(s.type, &w, &h);
        EXPECT_EQ(w, s.width) << s.type;
        EXPECT_EQ(h, s.height) << s.type;
    }
    EXPECT_EQ(findScreenType(2560, 1440), 3);
    EXPECT_EQ(findScreenType(1280, 1024), -1);
    EXPECT_TRUE(isScreenTypeSize(1600, 900));
    // Width and height are not interchangeable: 1600 x 900 is a screen type, the same numbers
    // turned round are not.
    EXPECT_FALSE(isScreenTypeSize(900, 1600));

    // Type 0 gives an empty map, types 1 to 3 double the edge from 1024 to 4096, and the two types
    // outside that range get 512 x 512, a size that none of the valid types has.
    for (const Size& s : {Size{0, 0, 0}, Size{1, 1024, 1024}, Size{2, 2048, 2048},
                          Size{3, 4096, 4096}, Size{9, 512, 512}, Size{-3, 512, 512}}) {
        // The start value is -1 and not 0 because type 0 is expected to write 0; an output left
        // untouched would otherwise pass.
        std::int32_t w = -1;
        std::int32_t h = -1;
        getShadowMapSize(s.type, &w, &h);
        EXPECT_EQ(w, s.width) << s.type;
        EXPECT_EQ(h, s.height) << s.type;
    }
}

// The function answers the type it was given, even one out of range (7 gives 7), or -1 when no
// mode fits. The colour depth plays no part: a 16-bit 1280 x 720 mode is enough for type 0.
TEST_F(PcConfigFile, OnlyAnExact60HzModeWithDefaultOutputCounts) {
    using win32::DisplayMode;
    struct Case {
        std::vector<DisplayMode> modes;  // empty: the stand-in's default list
        std::int32_t type;
        std::int32_t expected;
    };
    // The rows with 59 and 61 Hz show that the frequency is not rounded, and that a mode of the
    // right size but the wrong frequency does not end the search: the 60 Hz entry behind it is
    // still found.
    const Case cases[] = {
        {{}, 2, 2},
        {{}, 4, -1},  // no 3840 x 2160 mode
        {{}, 7, 7},   // a type out of range asks for 1280 x 720
        {{{1920, 1080, 32, 59, 0}}, 2, -1},
        {{{1920, 1080, 32, 61, 0}, {1920, 1080, 32, 60, 0}}, 2, 2},
        {{{1920, 1080, 32, 60, win32::DMDFO_STRETCH}}, 2, -1},
        {{{1280, 720, 16, 60, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.modes.empty()) {
            win32::setDisplayModes(nullptr, 0);
        } else {
            win32::setDisplayModes(c.modes.data(), c.modes.size());
        }
        EXPECT_EQ(findDisplayModeForScreenType(c.type), c.expected) << c.type;
    }
    // No mode readable at all.
    const DisplayMode none{};
    // A valid pointer with a count of 0 makes the list empty, whereas a null pointer would bring
    // back the default list. That is why an unused mode is passed.
    win32::setDisplayModes(&none, 0);
    EXPECT_EQ(findDisplayModeForScreenType(0), -1);
}

// Of the seven modes, 800 x 600 is no screen type and 2560 x 1440 runs at 59 Hz, so both drop out.
// The second 1920 x 1080 and the second 1280 x 720 differ from the first only in colour depth and
// count as duplicates. The rest keep the order of their first appearance, unsorted: 1920, 1280,
// 3840.
TEST_F(PcConfigFile, ListsTheDistinctScreenTypeModesAt60Hz) {
    const win32::DisplayMode modes[] = {{800, 600, 32, 60, 0},   {1920, 1080, 32, 60, 0},
                                        {1280, 720, 16, 60, 0},  {1920, 1080, 16, 60, 0},
                                        {2560, 1440, 32, 59, 0}, {1280, 720, 32, 60, 0},
                                        {3840, 2160, 32, 60, 0}};
    win32::setDisplayModes(modes, std::size(modes));
    const std::vector<DisplayModeEntry> list = listScreenTypeDisplayModes();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].width, 1920);
    EXPECT_EQ(list[1].width, 1280);
    EXPECT_EQ(list[2].width, 3840);
    EXPECT_EQ(list[2].frequency, 60);
}

TEST_F(PcConfigFile, WritingCreatesTheFolderAndReadsBack) {
    const std::string file = std::string(getPcConfigFolder()) + "Z64Config.ini";
    // Neither folder level exists yet, so the write below has to create both of them.
    ASSERT_FALSE(std::filesystem::exists(folder / "docs" / "Harbeck"));
    const PcConfig written{3, 0, 2, 1};
    ASSERT_TRUE(written.write(file.c_str()));
    EXPECT_TRUE(std::filesystem::exists(folder / "docs" / "Harbeck" / "Z64" / "Z64Config.ini"));
    // Writing one key must leave the other three as the full write left them. The -4 replaces the
    // 2 and has to come back with its sign.
    ASSERT_TRUE(writePcConfigValue(file.c_str(), "APP", "MultiSample", -4));
    loadPcConfig();
    EXPECT_EQ(getPcConfig().screenType, 3);
    EXPECT_EQ(getPcConfig().windowMode, 0);
    EXPECT_EQ(getPcConfig().multiSample, -4);
    EXPECT_EQ(getPcConfig().shadowType, 1);
}

// Lets reads through, but allows each write only half its bytes and then reports a full disk. A
// settings file written in place would end up cut short, which the test below would notice.
win32::DWORD failSettingsWritesHalfWay(bool write, win32::HANDLE, win32::DWORD bytes,
                                       win32::DWORD* allow) {
    if (!write) return win32::ERROR_SUCCESS;
    *allow = bytes / 2;
    return win32::ERROR_DISK_FULL;
}

// A write that fails half way, or a folder that cannot be written, reports the failure and
// keeps the settings file byte for byte.
TEST_F(PcConfigFile, FailedWritesKeepTheSettingsFile) {
    // The comment line and the CRLF line ends make the byte comparison sensitive to a rewrite that
    // would keep the values but not the text.
    const std::string old = "[APP]\r\nScreenType=2\r\n; mine\r\nWindowMode=0\r\n";
    writeSettings(old);
    const std::filesystem::path dir = folder / "docs" / "Harbeck" / "Z64";
    const std::string file = std::string(getPcConfigFolder()) + "Z64Config.ini";
    // Besides the content this counts the folder's entries: exactly one means that a failed write
    // left no temporary file beside the settings.
    const auto unchanged = [&] {
        std::ifstream in(dir / "Z64Config.ini", std::ios::binary);
        const std::string now{std::istreambuf_iterator<char>(in), {}};
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            (void)e;
            ++n;
        }
        return now == old && n == 1;
    };
    const PcConfig wanted{3, 1, 2, 1};

    win32::setFileFaultHook(&failSettingsWritesHalfWay);
    EXPECT_FALSE(wanted.write(file.c_str()));
    // The hook stays in force until it is cleared, and the last write of this test has to succeed.
    win32::setFileFaultHook(nullptr);
    EXPECT_TRUE(unchanged());

    // Mode 0500 allows listing and reading but not creating, renaming or deleting entries, so the
    // write has to fail while the check can still look inside.
    std::filesystem::permissions(dir, std::filesystem::perms(0500));
    if (::access(dir.c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(wanted.write(file.c_str()));
        EXPECT_TRUE(unchanged());
    }
    std::filesystem::permissions(dir, std::filesystem::perms(0700));

    // The same values and the same path work once the obstacles are gone, so the failures above
    // came from the faults and not from the arguments.
    ASSERT_TRUE(wanted.write(file.c_str()));
    loadPcConfig();
    EXPECT_EQ(getPcConfig().screenType, 3);
    EXPECT_EQ(getPcConfig().multiSample, 2);
}

}  // namespace
}  // namespace vantor::framework_test
