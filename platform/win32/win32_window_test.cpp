// Windows: classes, creation messages and refusals, destruction, rectangles, visibility,
// metrics and the opaque resource handles.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/win32/win32.h"
#include "platform/win32/win32_window_test_support.h"

namespace win32 {
namespace {

using test::Recorded;
using test::WindowTest;

TEST_F(WindowTest, ClassRegistrationAndLookup) {
    WNDCLASSEXA wc = test::windowClass("TestClass", &test::recordingProc);
    wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(0x66));
    EXPECT_NE(RegisterClassExA(&wc), 0);

    wc.lpszClassName = "TESTCLASS";  // names compare without regard to case
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSEXA bad = test::windowClass("Other", &test::recordingProc);
    bad.cbSize = 48;
    EXPECT_EQ(RegisterClassExA(&bad), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    WNDCLASSEXA found{};
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "testclass", &found));
    EXPECT_EQ(found.lpfnWndProc, &test::recordingProc);
    EXPECT_EQ(found.hIcon, wc.hIcon);
    EXPECT_STREQ(found.lpszClassName, "testclass");
    EXPECT_FALSE(GetClassInfoExA(nullptr, "Other", &found));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    for (const char* near : {"TestClas", "TestClass2", "TestClasz", ""}) {
        EXPECT_FALSE(GetClassInfoExA(nullptr, near, &found)) << near;
    }
}

TEST_F(WindowTest, CreationSendsNcCreateThenCreateWithTheParameter) {
    registerRecording("Rec");
    int owner = 0;
    HWND w = CreateWindowExA(WS_EX_CLIENTEDGE, "Rec", "Title 1.0", WS_OVERLAPPED, 10, 20, 300, 200,
                             nullptr, nullptr, GetModuleHandleA(nullptr), &owner);
    ASSERT_NE(w, nullptr);
    const std::vector<Recorded> log = test::takeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, WM_NCCREATE);
    EXPECT_EQ(log[1].message, WM_CREATE);
    for (const Recorded& r : log) {
        EXPECT_EQ(r.window, w);
        EXPECT_EQ(r.createParam, &owner);
        EXPECT_EQ(r.thread, GetCurrentThreadId());
    }
    EXPECT_TRUE(IsWindow(w));
    EXPECT_FALSE(IsWindowVisible(w));
    char title[32];
    EXPECT_EQ(GetWindowTextA(w, title, sizeof title), 9);
    EXPECT_STREQ(title, "Title 1.0");
    EXPECT_EQ(GetWindowTextA(w, title, 4), 3);
    EXPECT_STREQ(title, "Tit");

    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&owner)), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&owner));
    EXPECT_EQ(GetWindowLongPtrA(w, -4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    EXPECT_EQ(CreateWindowExA(0, "Missing", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTest, RefusedCreationDestroysTheWindow) {
    struct Case {
        UINT refuseAt;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {WM_NCCREATE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    registerRecording("Rec");
    for (const Case& c : cases) {
        test::refuseMessage = c.refuseAt;
        EXPECT_EQ(CreateWindowExA(0, "Rec", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr),
                  nullptr);
        std::vector<UINT> seen;
        for (const Recorded& r : test::takeLog()) seen.push_back(r.message);
        EXPECT_EQ(seen, c.expected) << "refused at " << c.refuseAt;
    }
    test::refuseMessage = WM_NULL;
}

TEST_F(WindowTest, DestroySendsDestroyMessagesChildrenFirst) {
    registerRecording("Rec");
    HWND parent = create("Rec");
    HWND child =
        CreateWindowExA(0, "Rec", "", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    test::takeLog();

    ASSERT_TRUE(DestroyWindow(parent));
    const std::vector<Recorded> log = test::takeLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].window, child);
    EXPECT_EQ(log[0].message, WM_DESTROY);
    EXPECT_EQ(log[1].window, child);
    EXPECT_EQ(log[1].message, WM_NCDESTROY);
    EXPECT_EQ(log[2].window, parent);
    EXPECT_EQ(log[2].message, WM_DESTROY);
    EXPECT_EQ(log[3].window, parent);
    EXPECT_EQ(log[3].message, WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(GetWindowLongPtrA(parent, GWLP_USERDATA), 0);

    // The default procedure destroys on WM_CLOSE.
    HWND closing = create("Rec");
    EXPECT_EQ(DefWindowProcA(closing, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(closing));
    EXPECT_EQ(DefWindowProcA(nullptr, WM_NCCREATE, 0, 0), TRUE);
}

TEST_F(WindowTest, OnlyTheOwningThreadDestroys) {
    registerRecording("Rec");
    HWND w = create("Rec");
    BOOL result = TRUE;
    DWORD error = 0;
    std::thread([&] {
        result = DestroyWindow(w);
        error = GetLastError();
    }).join();
    EXPECT_FALSE(result);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(WindowTest, FrameOfStylesAndTheClientArea) {
    struct Case {
        DWORD style;
        DWORD exStyle;
        BOOL menu;
        RECT frame;  // insets left, top, right, bottom
    };
    const Case cases[] = {
        {WS_POPUP, 0, FALSE, {0, 0, 0, 0}},
        {WS_POPUP | WS_BORDER, 0, FALSE, {1, 1, 1, 1}},
        {WS_CAPTION | WS_SYSMENU, 0, FALSE, {3, 26, 3, 3}},
        {WS_OVERLAPPEDWINDOW, 0, TRUE, {4, 47, 4, 4}},
        {WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_CLIENTEDGE, FALSE, {2, 2, 2, 2}},
        {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_CLIENTEDGE, FALSE, {5, 28, 5, 5}},
    };
    registerRecording("Rec");
    for (const Case& c : cases) {
        RECT r{0, 0, 1280, 720};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
        EXPECT_EQ(r.left, -c.frame.left);
        EXPECT_EQ(r.top, -c.frame.top);
        EXPECT_EQ(r.right, 1280 + c.frame.right);
        EXPECT_EQ(r.bottom, 720 + c.frame.bottom);

        // Sized to the adjusted rectangle, the window's client area is the asked size.
        HWND w = CreateWindowExA(c.exStyle, "Rec", "", c.style, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                 c.menu ? reinterpret_cast<HMENU>(std::uintptr_t{1}) : nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        const int outerW = r.right - r.left;
        const int outerH = r.bottom - r.top;
        ASSERT_TRUE(SetWindowPos(w, HWND_TOP, outerW / 4, outerH / 4, outerW, outerH,
                                 SWP_NOZORDER | SWP_NOACTIVATE));
        RECT client{}, outer{};
        ASSERT_TRUE(GetClientRect(w, &client));
        ASSERT_TRUE(GetWindowRect(w, &outer));
        EXPECT_EQ(client.right, 1280);
        EXPECT_EQ(client.bottom, 720);
        EXPECT_EQ(outer.left, outerW / 4);
        EXPECT_EQ(outer.top, outerH / 4);
        EXPECT_EQ(outer.right - outer.left, outerW);
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, DefaultPlacementFollowsTheScreen) {
    registerRecording("Rec");
    setScreenSize(1600, 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
    HWND w = CreateWindowExA(0, "Rec", "", WS_OVERLAPPED, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                             nullptr, nullptr, nullptr, nullptr);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 200 + 1200);
    EXPECT_EQ(r.bottom, 100 + 600);

    // SWP_NOMOVE keeps the corner, SWP_NOSIZE the size.
    ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, 50, 60, SWP_NOMOVE));
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.right, 250);
    ASSERT_TRUE(SetWindowPos(w, nullptr, 7, 8, 0, 0, SWP_NOSIZE));
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.bottom, 8 + 60);
}

TEST_F(WindowTest, VisibilityFollowsShowCommands) {
    registerRecording("Rec");
    HWND w = create("Rec");
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(ShowWindow(w, SW_SHOWNORMAL));  // answers the previous state
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW));
    EXPECT_TRUE(IsWindowVisible(w));

    HWND shown =
        CreateWindowExA(0, "Rec", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(IsWindowVisible(shown));
    DestroyWindow(shown);
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_FALSE(ShowWindow(shown, SW_SHOW));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, DeviceContextsCursorAndResources) {
    registerRecording("Rec");
    HWND a = create("Rec");
    HWND b = create("Rec");
    HDC dcA = GetDC(a);
    ASSERT_NE(dcA, nullptr);
    EXPECT_EQ(GetDC(a), dcA);
    EXPECT_NE(GetDC(b), dcA);
    EXPECT_EQ(ReleaseDC(b, dcA), 0);
    EXPECT_EQ(ReleaseDC(a, dcA), 1);
    EXPECT_NE(GetDC(nullptr), nullptr);
    DestroyWindow(a);
    EXPECT_EQ(GetDC(a), nullptr);
    EXPECT_EQ(ReleaseDC(a, dcA), 0);

    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(cursorDisplayCount(), -1);

    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    HINSTANCE module = GetModuleHandleA(nullptr);
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
    HICON big = LoadIconA(module, MAKEINTRESOURCEA(0x66));
    auto* small = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(0x66), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), 0));
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_NE(big, nullptr);
    EXPECT_NE(small, nullptr);
    EXPECT_NE(arrow, nullptr);
    EXPECT_NE(reinterpret_cast<void*>(arrow), reinterpret_cast<void*>(big));
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    EXPECT_NE(GetStockObject(WHITE_BRUSH), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetStockObject(99), nullptr);
}

}  // namespace
}  // namespace win32
