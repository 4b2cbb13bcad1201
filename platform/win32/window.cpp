// Window classes and windows: creation and destruction, rectangles, visibility, user data.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win32/native_path.h"
#include "platform/win32/window_state.h"

namespace win32 {
namespace detail {

WindowSystem& windowSystem() {
    static WindowSystem* system = new WindowSystem;  // never destroyed: threads may outlive main
    return *system;
}

HWND handleOf(const Window& window) { return reinterpret_cast<HWND>(window.id * 16); }

std::shared_ptr<Window> findWindow(WindowSystem& system, HWND window) {
    const auto value = reinterpret_cast<std::uintptr_t>(window);
    if (value == 0 || value % 16 != 0) return nullptr;
    auto it = system.windows.find(value / 16);
    return it == system.windows.end() ? nullptr : it->second;
}

WindowHost* takeHostGone(WindowSystem& system, HWND window) {
    if (window == nullptr || window != system.hostWindow) return nullptr;
    system.hostWindow = nullptr;
    const bool shown = system.hostShown;
    system.hostShown = false;
    return shown ? system.host : nullptr;
}

}  // namespace detail

namespace {

using detail::Window;
using detail::WindowSystem;

constexpr int kCaption = 23;
constexpr int kBorder = 1;
constexpr int kDialogFrame = 3;
constexpr int kThickFrame = 4;
constexpr int kEdge = 2;
constexpr int kMenu = 20;
constexpr int kIcon = 32;
constexpr int kSmallIcon = 16;

HMODULE const kModule = reinterpret_cast<HMODULE>(std::uintptr_t{0x400000});

bool sameClassName(const platform::CrtString& a, const char* b) {
    return detail::sameNameIgnoringCase(a.c_str(), b);
}

LONG clampToLong(std::int64_t value) {
    return static_cast<LONG>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Insets of the frame around the client area.
RECT frameOf(DWORD style, bool menu, DWORD exStyle) {
    int side = 0;
    if ((style & WS_THICKFRAME) != 0) {
        side = kThickFrame;
    } else if ((style & WS_DLGFRAME) != 0) {
        side = kDialogFrame;
    } else if ((style & WS_BORDER) != 0) {
        side = kBorder;
    }
    if ((exStyle & WS_EX_CLIENTEDGE) != 0) side += kEdge;
    int top = side;
    if ((style & WS_CAPTION) == WS_CAPTION) top += kCaption;
    if (menu) top += kMenu;
    return RECT{side, top, side, side};
}

// The live window, with the last error set when there is none. Caller holds the lock.
std::shared_ptr<Window> liveWindow(WindowSystem& system, HWND window) {
    auto found = detail::findWindow(system, window);
    if (found == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return found;
}

const detail::WindowClass* findClass(const WindowSystem& system, const char* name) {
    if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
    for (const auto& c : system.classes) {
        if (sameClassName(c.name, name)) return &c;
    }
    return nullptr;
}

// Destruction: children first, then WM_DESTROY and WM_NCDESTROY ('full' false: only the
// latter, for a window refused by WM_NCCREATE), then the handle dies.
BOOL destroy(HWND window, bool full) {
    WindowSystem& system = detail::windowSystem();
    WNDPROC proc;
    platform::CrtVector<HWND> children;
    {
        std::lock_guard lock(system.mutex);
        auto w = liveWindow(system, window);
        if (w == nullptr) return FALSE;
        if (w->threadId != GetCurrentThreadId()) return detail::fail(ERROR_ACCESS_DENIED);
        if (w->destroying) return TRUE;
        w->destroying = true;
        w->visible = false;
        proc = w->proc;
        for (const auto& [id, other] : system.windows) {
            if (other->parent == window && other->threadId == w->threadId && !other->destroying) {
                children.push_back(detail::handleOf(*other));
            }
        }
    }
    for (HWND child : children) destroy(child, true);
    if (full) proc(window, WM_DESTROY, 0, 0);
    proc(window, WM_NCDESTROY, 0, 0);
    WindowHost* host;
    {
        std::lock_guard lock(system.mutex);
        auto w = detail::findWindow(system, window);
        if (w != nullptr) system.windows.erase(w->id);
        if (system.closeWindow == window) system.closeWindow = nullptr;
        host = detail::takeHostGone(system, window);
    }
    if (host != nullptr) host->gone(window);
    return TRUE;
}

// Opaque handles of resources and stock objects: distinct, non-null, never dereferenced.
std::uintptr_t opaque(unsigned kind, const char* name) {
    const std::uintptr_t id =
        IS_INTRESOURCE(name) ? reinterpret_cast<std::uintptr_t>(name) : std::uintptr_t{0x10000};
    return (std::uintptr_t{kind} << 24 | id) * 16 + 4;
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) ||
        windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpszClassName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    if (findClass(system, windowClass->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    if (system.classes.size() >= 0x3FFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    detail::WindowClass entry{*windowClass, platform::CrtString(windowClass->lpszClassName)};
    entry.info.lpszClassName = nullptr;  // the caller's text need not outlive the call
    entry.info.lpszMenuName = nullptr;
    system.classes.push_back(entry);
    return static_cast<ATOM>(0xC000 + system.classes.size() - 1);
}

BOOL GetClassInfoExA(HINSTANCE /*instance*/, const char* className, WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    const detail::WindowClass* found = findClass(system, className);
    if (found == nullptr) return detail::fail(ERROR_CLASS_DOES_NOT_EXIST);
    *windowClass = found->info;
    windowClass->cbSize = sizeof(WNDCLASSEXA);
    windowClass->lpszClassName = className;
    return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param) {
    const std::shared_ptr<detail::Queue> queue = detail::currentQueue();
    WindowSystem& system = detail::windowSystem();
    auto window = platform::makeCrtShared<Window>();
    HWND handle;
    {
        std::lock_guard lock(system.mutex);
        const detail::WindowClass* windowClass = findClass(system, className);
        if (windowClass == nullptr) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent != nullptr && liveWindow(system, parent) == nullptr) return nullptr;
        const bool overlapped = (style & (WS_POPUP | WS_CHILD)) == 0;
        if (x == CW_USEDEFAULT) {
            x = overlapped ? system.screenWidth / 8 : 0;
            y = overlapped ? system.screenHeight / 8 : 0;
        }
        if (width == CW_USEDEFAULT) {
            width = overlapped ? system.screenWidth * 3 / 4 : 0;
            height = overlapped ? system.screenHeight * 3 / 4 : 0;
        }
        width = std::max(width, 0);
        height = std::max(height, 0);
        window->id = system.nextId++;
        window->proc = windowClass->info.lpfnWndProc;
        window->threadId = queue->threadId;
        window->queue = queue;
        window->parent = parent;
        window->style = style & ~WS_VISIBLE;
        window->exStyle = exStyle;
        window->menu = menu != nullptr && (style & WS_CHILD) == 0;
        window->rect =
            RECT{x, y, clampToLong(std::int64_t{x} + width), clampToLong(std::int64_t{y} + height)};
        window->title.assign(windowName != nullptr ? windowName : "");
        system.windows.emplace(window->id, window);
        handle = detail::handleOf(*window);
    }

    CREATESTRUCTA create{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    const auto createParam = reinterpret_cast<LPARAM>(&create);
    if (window->proc(handle, WM_NCCREATE, 0, createParam) == 0) {
        destroy(handle, false);
        return nullptr;
    }
    if (window->proc(handle, WM_CREATE, 0, createParam) == -1) {
        destroy(handle, true);
        return nullptr;
    }
    bool closeNow = false;
    {
        std::lock_guard lock(system.mutex);
        if (detail::findWindow(system, handle) == nullptr) return nullptr;  // gone while created
        if ((style & WS_VISIBLE) != 0) window->visible = true;
        if (parent == nullptr && (style & WS_CHILD) == 0) {
            closeNow = detail::armCloseAfter(system, handle, *queue);
        }
    }
    if (closeNow) detail::postToQueue(*queue, handle, WM_CLOSE, 0, 0);
    return handle;
}

BOOL DestroyWindow(HWND window) { return destroy(window, true); }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        default:
            return 0;
    }
}

BOOL ShowWindow(HWND window, int command) {
    if (command < SW_HIDE || command > SW_SHOWDEFAULT + 1) {
        return detail::fail(ERROR_INVALID_PARAMETER);
    }
    WindowSystem& system = detail::windowSystem();
    WindowHost* announce = nullptr;
    bool was;
    {
        std::lock_guard lock(system.mutex);
        auto w = liveWindow(system, window);
        if (w == nullptr) return FALSE;
        was = w->visible;
        w->visible = command != SW_HIDE && !w->destroying;
        if (w->visible && window == system.hostWindow && !system.hostShown &&
            system.host != nullptr && w->threadId == GetCurrentThreadId()) {
            system.hostShown = true;
            announce = system.host;
        }
    }
    if (announce != nullptr) announce->shown(window);
    return was ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) { return IsWindow(window); }

BOOL IsWindow(HWND window) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    return detail::findWindow(system, window) != nullptr ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = detail::findWindow(system, window);
    return w != nullptr && w->visible ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, char* text, int maxCount) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = liveWindow(system, window);
    if (w == nullptr || text == nullptr || maxCount <= 0) return 0;
    const std::size_t n = std::min(w->title.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(text, w->title.data(), n);
    text[n] = '\0';
    return static_cast<int>(n);
}

HDC GetDC(HWND window) {
    if (window == nullptr) return reinterpret_cast<HDC>(std::uintptr_t{8});
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = liveWindow(system, window);
    if (w == nullptr) return nullptr;
    return reinterpret_cast<HDC>(w->id * 16 + 8);
}

int ReleaseDC(HWND window, HDC deviceContext) {
    if (deviceContext == nullptr) return 0;
    if (window == nullptr) return deviceContext == GetDC(nullptr) ? 1 : 0;
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = detail::findWindow(system, window);
    return w != nullptr && reinterpret_cast<HDC>(w->id * 16 + 8) == deviceContext ? 1 : 0;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = liveWindow(system, window);
    if (w == nullptr) return 0;
    if (index != GWLP_USERDATA) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return std::exchange(w->userData, value);
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = liveWindow(system, window);
    if (w == nullptr) return 0;
    if (index != GWLP_USERDATA) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return w->userData;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (rect == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    const RECT frame = frameOf(style, menu != FALSE, exStyle);
    rect->left = clampToLong(std::int64_t{rect->left} - frame.left);
    rect->top = clampToLong(std::int64_t{rect->top} - frame.top);
    rect->right = clampToLong(std::int64_t{rect->right} + frame.right);
    rect->bottom = clampToLong(std::int64_t{rect->bottom} + frame.bottom);
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND /*insertAfter*/, int x, int y, int width, int height,
                  UINT flags) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = liveWindow(system, window);
    if (w == nullptr) return FALSE;
    RECT& r = w->rect;
    if ((flags & SWP_NOMOVE) == 0) {
        const std::int64_t wide = std::int64_t{r.right} - r.left;
        const std::int64_t high = std::int64_t{r.bottom} - r.top;
        r = RECT{x, y, clampToLong(x + wide), clampToLong(y + high)};
    }
    if ((flags & SWP_NOSIZE) == 0) {
        r.right = clampToLong(std::int64_t{r.left} + std::max(width, 0));
        r.bottom = clampToLong(std::int64_t{r.top} + std::max(height, 0));
    }
    if ((flags & SWP_SHOWWINDOW) != 0 && !w->destroying) w->visible = true;
    if ((flags & SWP_HIDEWINDOW) != 0) w->visible = false;
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (rect == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = liveWindow(system, window);
    if (w == nullptr) return FALSE;
    *rect = w->rect;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (rect == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = liveWindow(system, window);
    if (w == nullptr) return FALSE;
    const RECT frame = frameOf(w->style, w->menu, w->exStyle);
    const std::int64_t wide = std::int64_t{w->rect.right} - w->rect.left - frame.left - frame.right;
    const std::int64_t high = std::int64_t{w->rect.bottom} - w->rect.top - frame.top - frame.bottom;
    *rect = RECT{0, 0, clampToLong(std::max<std::int64_t>(wide, 0)),
                 clampToLong(std::max<std::int64_t>(high, 0))};
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: {
            WindowSystem& system = detail::windowSystem();
            std::lock_guard lock(system.mutex);
            return system.screenWidth;
        }
        case SM_CYSCREEN: {
            WindowSystem& system = detail::windowSystem();
            std::lock_guard lock(system.mutex);
            return system.screenHeight;
        }
        case SM_CYCAPTION:
            return kCaption;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return kBorder;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return kDialogFrame;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return kThickFrame;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return kEdge;
        case SM_CYMENU:
            return kMenu;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return kIcon;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return kSmallIcon;
        default:
            return 0;
    }
}

int ShowCursor(BOOL show) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    return show != FALSE ? ++system.cursorCount : --system.cursorCount;
}

HICON LoadIconA(HINSTANCE /*instance*/, const char* name) {
    if (name == nullptr) return nullptr;
    return reinterpret_cast<HICON>(opaque(IMAGE_ICON, name));
}

HCURSOR LoadCursorA(HINSTANCE /*instance*/, const char* name) {
    if (name == nullptr) return nullptr;
    return reinterpret_cast<HCURSOR>(opaque(IMAGE_CURSOR, name));
}

void* LoadImageA(HINSTANCE /*instance*/, const char* name, UINT type, int /*width*/, int /*height*/,
                 UINT /*flags*/) {
    if (name == nullptr || type > IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<void*>(opaque(type, name));
}

HGDIOBJ GetStockObject(int index) {
    if (index < WHITE_BRUSH || index > NULL_BRUSH) return nullptr;
    return reinterpret_cast<HGDIOBJ>(opaque(8, MAKEINTRESOURCEA(static_cast<WORD>(index + 1))));
}

HMODULE GetModuleHandleA(const char* moduleName) {
    if (moduleName != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return kModule;
}

void setScreenSize(int width, int height) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    system.screenWidth = std::max(width, 0);
    system.screenHeight = std::max(height, 0);
}

void setWindowHost(WindowHost* host) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    system.host = host;
}

void setCloseAfterPasses(int passes) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    system.closeOverridden = true;
    system.closeOverride = passes;
}

int cursorDisplayCount() {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    return system.cursorCount;
}

}  // namespace win32
