// The framework's window part: screen size from the settings, the window's size and place, the
// display parameters it fills, and the window procedure.
#include <string>

#include "app/framework/framework_test_support.h"
#include "gfx/services/device_lost_resolver.h"

namespace vantor::framework_test {
namespace {

using FrameworkWindow = FrameworkFixture;

// The callbacks are plain function pointers and cannot capture, so the counts are globals that the
// test resets before it uses them.
int g_lostCalls = 0;
int g_resetCalls = 0;
void countLost() { ++g_lostCalls; }
void countReset() { ++g_resetCalls; }

// Runs the whole window set-up once for each settings and display mode pair, with a new framework
// each time, and measures the real window instead of trusting the stored numbers.
TEST_F(FrameworkWindow, ClientAreaIsTheScreenSizeAtAQuarterOfTheOuterSize) {
    struct Case {
        const char* settings;                   // null: no file
        std::vector<win32::DisplayMode> modes;  // empty: the stand-in's default list
        std::int32_t width, height;
        std::int32_t windowed;
    };
    // The last row has the same size as the fallback, but windowed is 0: its screen type did find
    // a display mode, so the WindowMode=0 setting holds.
    const Case cases[] = {
        {nullptr, {}, 1280, 720, 1},
        {"[APP]\nScreenType=1\nWindowMode=1\n", {}, 1600, 900, 1},
        {"[APP]\nScreenType=2\nWindowMode=0\n", {}, 1920, 1080, 0},
        // No 3840 x 2160 mode: 1280 x 720 in a window even when full screen is asked for.
        {"[APP]\nScreenType=4\nWindowMode=0\n", {}, 1280, 720, 1},
        // 1920 x 1080 only at 59 Hz: the same fallback.
        {"[APP]\nScreenType=2\nWindowMode=0\n", {{1920, 1080, 32, 59, 0}}, 1280, 720, 1},
        {"[APP]\nScreenType=7\nWindowMode=0\n", {}, 1280, 720, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "(no file)");
        // The folder lasts for the whole test, so the file of the case before must go, or the case
        // without a file would read it.
        std::filesystem::remove(folder / "docs" / "Harbeck" / "Z64" / "Z64Config.ini");
        if (c.settings) writeSettings(c.settings);
        if (c.modes.empty()) {
            // The mode list also outlasts a case and has to be put back to the default.
            win32::setDisplayModes(nullptr, 0);
        } else {
            win32::setDisplayModes(c.modes.data(), c.modes.size());
        }
        // The cursor counter is compared with its value before the set-up, so a full-screen case
        // does not disturb those after it.
        const int cursorBefore = win32::cursorDisplayCount();
        VNFramework framework;
        ASSERT_TRUE(framework.initializeWindow());
        const win32::HWND window = framework.getWindow();
        ASSERT_TRUE(win32::IsWindow(window));

        win32::RECT client{};
        win32::RECT outer{};
        win32::GetClientRect(window, &client);
        win32::GetWindowRect(window, &outer);
        EXPECT_EQ(client.right - client.left, c.width);
        EXPECT_EQ(client.bottom - client.top, c.height);
        // Taken from the measured outer size, so the check holds for any frame thickness. The
        // division rounds down just as the set-up's does.
        EXPECT_EQ(outer.left, (outer.right - outer.left) / 4);
        EXPECT_EQ(outer.top, (outer.bottom - outer.top) / 4);
        EXPECT_TRUE(win32::IsWindowVisible(window));

        EXPECT_EQ(framework.getScreenWidth(), c.width);
        EXPECT_EQ(framework.getScreenHeight(), c.height);
        EXPECT_EQ(framework.displaySetting().width, c.width);
        EXPECT_EQ(framework.displaySetting().depthHeight, c.height);
        EXPECT_EQ(framework.presentBlock().windowed, c.windowed);
        // Full screen hides the cursor.
        EXPECT_EQ(win32::cursorDisplayCount(), cursorBefore - (c.windowed ? 0 : 1));
        // The release comes first because it still works on the live window, which it does not
        // destroy.
        framework.releaseWindow();
        win32::resetWindowSystem();
    }
}

TEST_F(FrameworkWindow, DisplayParametersAtStartUp) {
    // Several defaults differ from what the set-up writes, such as colorFormat 0 against 1, sRGB 1
    // against 0 and behaviorFlags 64 against 0x44, so the later checks show that the set-up
    // replaced them.
    const DisplayParams defaults = DisplayParams::defaults();
    EXPECT_EQ(defaults.display.width, 640);
    EXPECT_EQ(defaults.display.backBufferCount, 2);
    EXPECT_EQ(defaults.display.colorFormat, 0);
    EXPECT_EQ(defaults.display.modeWord, 9);
    EXPECT_EQ(defaults.display.depthHeight, 480);
    EXPECT_EQ(defaults.display.sRGB, 1);
    EXPECT_EQ(defaults.device.behaviorFlags, 64u);
    EXPECT_EQ(defaults.device.present.quadCount, 256);
    EXPECT_EQ(defaults.device.present.lostResolver, nullptr);
    EXPECT_EQ(defaults.system[0], 0x20007u);
    EXPECT_EQ(defaults.system[1], 5u);
    EXPECT_EQ(defaults.system[3], 1u);

    // The file asks for MultiSample=2, yet the eighth value expected below is 0: the window set-up
    // does not carry this setting into the display record.
    writeSettings("[APP]\nScreenType=1\nMultiSample=2\n");
    // Must come before initializeWindow, which copies the pair. Clearing it straight afterwards
    // proves the copy, since the resolver still reaches the counters below.
    setDeviceLostCallbacks(&countLost, &countReset);
    VNFramework framework;
    ASSERT_TRUE(framework.initializeWindow());
    setDeviceLostCallbacks(nullptr, nullptr);
    const DisplayParams& p = framework.displayParams();
    // Laid out in one array so that a mismatch is reported by its field number, counted from 1.
    const std::int32_t display[] = {
        p.display.width,       p.display.height,      p.display.backBufferCount,
        p.display.colorFormat, p.display.depthFormat, p.display.presentInterval,
        p.display.modeWord,    p.display.multiSample, p.display.depthWidth,
        p.display.depthHeight, p.display.reserved,    p.display.sRGB};
    const std::int32_t expected[] = {1600, 900, 2, 1, 5, 1, 9, 0, 1600, 900, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(display[i], expected[i]) << "field " << i + 1;
    EXPECT_EQ(p.device.focusWindow, framework.getWindow());
    EXPECT_EQ(p.device.deviceType, 1);
    EXPECT_EQ(p.device.behaviorFlags, 0x44u);
    EXPECT_EQ(p.device.present.deviceWindow, framework.getWindow());
    EXPECT_EQ(p.device.present.swapEffect, 1);
    EXPECT_EQ(p.device.present.quadCount, 256);
    EXPECT_EQ(p.device.present.lostResolver, &getDeviceLostResolver());
    const std::uint32_t words[] = {0x20002, 12, 7, 1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.system[i], words[i]) << "word " << i + 30;

    // The resolver passes "lost" and "reset" to the frame's callbacks.
    g_lostCalls = g_resetCalls = 0;
    // One lost and two reset calls give different counts, so swapped callbacks would show.
    p.device.present.lostResolver->onLost(nullptr);
    p.device.present.lostResolver->onReset(nullptr);
    p.device.present.lostResolver->onReset(nullptr);
    EXPECT_EQ(g_lostCalls, 1);
    EXPECT_EQ(g_resetCalls, 2);
    framework.releaseWindow();
}

TEST_F(FrameworkWindow, ClassTitleAndHandle) {
    VNFramework framework;
    ASSERT_TRUE(framework.initializeWindow());
    const win32::HWND window = framework.getWindow();
    char title[64] = {};
    win32::GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Z64 Main Window ");
    win32::WNDCLASSEXA wc{};
    // GetClassInfoExA expects the structure's size to be filled in by the caller.
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(win32::GetClassInfoExA(nullptr, "VantorFramework", &wc));
    EXPECT_EQ(wc.lpfnWndProc, &frameworkWindowProc);
    // The WM_CREATE handler set this handle, while the user data checked next was stored after
    // creation.
    EXPECT_EQ(getWindowHandle(), window);
    EXPECT_EQ(win32::GetWindowLongPtrA(window, win32::GWLP_USERDATA),
              reinterpret_cast<win32::LONG_PTR>(&framework));
    EXPECT_EQ(framework.dialogWindow, nullptr);

    // A second window reuses the registered class.
    framework.releaseWindow();
    // The window itself still exists here. Its cleared user data keeps later messages from
    // reaching the released framework through it.
    EXPECT_EQ(win32::GetWindowLongPtrA(window, win32::GWLP_USERDATA), 0);
    VNFramework second;
    ASSERT_TRUE(second.initializeWindow());
    // The first window was released but not destroyed, so its handle is still taken and the new
    // one must differ.
    EXPECT_NE(second.getWindow(), window);
    second.releaseWindow();
}

TEST_F(FrameworkWindow, WindowProcedureMessages) {
    VNFramework framework;
    ASSERT_TRUE(framework.initializeWindow());
    const win32::HWND window = framework.getWindow();
    // A made-up handle is enough, since the procedure stores the value without using it as a
    // window.
    const auto dialog = reinterpret_cast<win32::HWND>(std::uintptr_t{0x1234});

    // 0x5FF stores its word parameter as the dialog window and answers 0.
    EXPECT_EQ(win32::SendMessageA(window, 0x5FF, reinterpret_cast<win32::WPARAM>(dialog), 7), 0);
    EXPECT_EQ(framework.dialogWindow, dialog);
    // A zero word parameter clears the dialog window again.
    EXPECT_EQ(win32::SendMessageA(window, 0x5FF, 0, 0), 0);
    EXPECT_EQ(framework.dialogWindow, nullptr);

    // WM_CLOSE destroys the window; its WM_DESTROY posts the quit message with code 0.
    win32::MSG msg{};
    // The queue must be empty first, so that the quit message found later can be put down to
    // WM_CLOSE.
    EXPECT_FALSE(win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE));
    // SendMessageA returns after the procedure has finished, so the window is already destroyed at
    // the next check.
    win32::SendMessageA(window, win32::WM_CLOSE, 0, 0);
    EXPECT_FALSE(win32::IsWindow(window));
    EXPECT_EQ(getWindowHandle(), nullptr);
    ASSERT_TRUE(win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE));
    EXPECT_EQ(msg.message, win32::WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    // One close posts a single quit message, although WM_CLOSE also goes on to the default
    // procedure.
    EXPECT_FALSE(win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE));

    // Releasing after the window is gone is safe.
    framework.releaseWindow();
    EXPECT_EQ(framework.getWindow(), nullptr);
}

}  // namespace
}  // namespace vantor::framework_test
