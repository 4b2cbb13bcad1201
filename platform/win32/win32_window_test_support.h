// Test fixture of the window calls: a recording window procedure and a clean window system.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win32/win32.h"

namespace win32::test {

struct Recorded {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    void* createParam;  // lpCreateParams of WM_NCCREATE and WM_CREATE
    DWORD thread;
};

// Messages the recording procedure acts on.
constexpr UINT kQuitWith = WM_USER + 100;  // PostQuitMessage(wParam)
constexpr UINT kDoubled = WM_USER + 101;   // answers wParam * 2
constexpr UINT kRelay = WM_USER + 102;     // sends kDoubled(wParam) to window lParam

inline std::mutex g_logMutex;
inline std::vector<Recorded> g_log;
inline std::atomic<UINT> refuseMessage{WM_NULL};  // WM_NCCREATE or WM_CREATE refuses creation

inline std::vector<Recorded> takeLog() {
    std::lock_guard lock(g_logMutex);
    return std::exchange(g_log, {});
}

inline LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    void* param = nullptr;
    if (message == WM_NCCREATE || message == WM_CREATE) {
        param = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
    }
    {
        std::lock_guard lock(g_logMutex);
        g_log.push_back(Recorded{window, message, wParam, lParam, param, GetCurrentThreadId()});
    }
    if (message == refuseMessage.load()) return message == WM_CREATE ? -1 : FALSE;
    if (message == kQuitWith) {
        PostQuitMessage(static_cast<int>(wParam));
        return 0;
    }
    if (message == kDoubled) return static_cast<LRESULT>(wParam * 2);
    if (message == kRelay) return SendMessageA(reinterpret_cast<HWND>(lParam), kDoubled, wParam, 0);
    return DefWindowProcA(window, message, wParam, lParam);
}

inline WNDCLASSEXA windowClass(const char* name, WNDPROC proc) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(WNDCLASSEXA);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = name;
    return wc;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetWindowSystem();
        takeLog();
        SetLastError(ERROR_SUCCESS);
    }
    void TearDown() override {
        resetWindowSystem();
        takeLog();
        refuseMessage = WM_NULL;
    }
    static void registerRecording(const char* name, WNDPROC proc = &recordingProc) {
        WNDCLASSEXA wc = windowClass(name, proc);
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }
    static HWND create(const char* className, HWND parent = nullptr) {
        HWND w = CreateWindowExA(0, className, "", WS_OVERLAPPED, 0, 0, 100, 100, parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(w, nullptr);
        return w;
    }
};

}  // namespace win32::test
