// Windows, message queues, display modes, settings files, message boxes and named mutexes of the
// Win32 stand-in. Included at the end of win32.h; include that header, not this one.
//
// Contract, in brief:
// - Headless: windows are records (class, procedure, styles, rectangles, visibility, user data)
//   that are never drawn. A window belongs to the thread that created it; only that thread may
//   destroy it or have its messages dispatched. Window handles are never reused.
// - Every thread has one message queue from its first queue call (peek, get, post to itself,
//   send, window creation). Posted messages are taken in order; the quit message is a flag
//   that is answered once no matching posted message is left. A message sent to a window of
//   another thread waits until that thread peeks or gets its messages (or ends).
// - A thread's windows and its queue end with the thread, without messages.
// - Z64_CLOSE_AFTER_FRAMES=N (or setCloseAfterPasses) posts WM_CLOSE to the first top-level
//   window once its thread has ended N pump passes; a pass ends each time PeekMessageA with
//   PM_REMOVE, or GetMessageA, finds no message.
// - Z64_STEPPED_CLOCK=1 turns the stepped clock on (win32.h) when the first top-level window is
//   made, and steps it by 1/60 s at the end of each pump pass of that window's thread, so a
//   headless run measures exactly one 60 Hz frame per pass; resetWindowSystem turns it off.
// - Display modes and screen metrics come from scripted lists (hooks below).
// - Named mutexes hold an advisory file lock in the user's runtime folder, so a second process
//   of the same user sees ERROR_ALREADY_EXISTS.
// Every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/win32.h"

namespace win32 {

using BYTE = std::uint8_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using ATOM = WORD;

struct OpaqueWindow;
struct OpaqueInstance;
struct OpaqueDeviceContext;
struct OpaqueIcon;
struct OpaqueBrush;
struct OpaqueMenu;
using HWND = OpaqueWindow*;
using HINSTANCE = OpaqueInstance*;
using HMODULE = HINSTANCE;
using HDC = OpaqueDeviceContext*;
using HICON = OpaqueIcon*;
using HCURSOR = HICON;
using HBRUSH = OpaqueBrush*;
using HMENU = OpaqueMenu*;
using HGDIOBJ = void*;

struct POINT {
    LONG x;
    LONG y;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_UNKNOWN_REVISION = 1305;

// ---------------------------------------------------------------------------------------------
// Messages

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_USER = 0x0400;
// The framework's own message: its word parameter names the dialog window.
constexpr UINT WM_SET_DIALOG_WINDOW = 0x05FF;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // GetTickCount when posted
    POINT pt;    // always 0, 0
};

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr UINT PM_NOREMOVE = 0x0;
constexpr UINT PM_REMOVE = 0x1;
constexpr UINT PM_NOYIELD = 0x2;

// Filters: window null takes every message of the thread, HWND_THREAD_MESSAGES only those
// posted without a window, a window only its own; a range of 0, 0 takes every message.
// WM_QUIT passes every filter. Sent messages for the thread's windows are handled first.
// FALSE when nothing matches (also for a filter window that does not exist).
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a matching message: 0 for WM_QUIT, -1 for a bad filter window, else non-zero.
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// No keyboard messages exist here: always FALSE.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of the message's window when the window lives and belongs to the calling
// thread; answers its result, else 0.
LRESULT DispatchMessageA(const MSG* msg);
// To the queue of the window's thread; a null window posts to the calling thread.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE with ERROR_INVALID_THREAD_ID when that thread has no queue.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with the code for the calling thread, answered after its pending posted messages.
void PostQuitMessage(int exitCode);
// Calls the window's procedure: directly on the owning thread, else through the owner's queue
// (the caller waits, handling messages sent to itself meanwhile). 0 for a dead window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// When the message is for the dialog window (no child windows exist here): dispatches it and
// answers TRUE. Otherwise FALSE and the message is left to the caller.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);

inline HWND const HWND_THREAD_MESSAGES = reinterpret_cast<HWND>(~std::uintptr_t{0});

// ---------------------------------------------------------------------------------------------
// Window classes and windows

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;

constexpr DWORD WS_OVERLAPPED = 0x00000000u;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_MINIMIZE = 0x20000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_MAXIMIZE = 0x01000000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_DLGFRAME = 0x00400000u;
constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000u;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100u;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200u;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Resource names: a small integer in place of a string pointer.
inline const char* MAKEINTRESOURCEA(WORD id) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const char* name) {
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}
inline const char* const IDI_APPLICATION = MAKEINTRESOURCEA(32512);
inline const char* const IDC_ARROW = MAKEINTRESOURCEA(32512);

// cbSize must be sizeof(WNDCLASSEXA).
struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
    HICON hIconSm;
};

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCTA {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

// Class names compare without regard to ASCII case; the instance is not part of the key.
// 0 with ERROR_CLASS_ALREADY_EXISTS for a name already registered, ERROR_INVALID_PARAMETER for
// a wrong cbSize, no procedure or no name.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
// Fills *windowClass (lpszClassName is the caller's name); FALSE with ERROR_CLASS_DOES_NOT_EXIST.
BOOL GetClassInfoExA(HINSTANCE instance, const char* className, WNDCLASSEXA* windowClass);

// Sends WM_NCCREATE (FALSE refuses) and WM_CREATE (-1 refuses) on the calling thread with a
// CREATESTRUCTA whose lpCreateParams is 'param'; a refused window is destroyed and null is
// answered. CW_USEDEFAULT in x places an overlapped window at an eighth of the screen from its
// top-left corner, in width sizes it to three quarters of the screen. WS_VISIBLE shows it.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);
// Only the owning thread (else ERROR_ACCESS_DENIED). Destroys the windows it is parent of
// first, then sends WM_DESTROY and WM_NCDESTROY; the handle is dead afterwards.
BOOL DestroyWindow(HWND window);
// WM_NCCREATE answers TRUE; WM_CLOSE destroys the window; everything else answers 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Answers whether the window was visible before; SW_HIDE hides, the other commands show.
BOOL ShowWindow(HWND window, int command);
// Nothing to paint: TRUE for a live window.
BOOL UpdateWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
// Copies the title (truncated to fit, terminated) and answers its length; 0 for a dead window.
int GetWindowTextA(HWND window, char* text, int maxCount);

// The window's own device context (null for a dead window); GetDC(null) is the screen's.
// ReleaseDC answers 1 when the context is the window's, else 0.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC deviceContext);

constexpr int GWLP_USERDATA = -21;
// Only GWLP_USERDATA (else 0 with ERROR_INVALID_INDEX). Set answers the previous value.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);

// Grows a client rectangle to the window rectangle of the styles, with the scripted metrics:
// a thick frame SM_CXFRAME per side, else a dialog frame (caption) SM_CXDLGFRAME, else a border
// SM_CXBORDER; the caption SM_CYCAPTION and a menu SM_CYMENU on top; WS_EX_CLIENTEDGE another
// SM_CXEDGE per side. A window's client area is its window rectangle less this frame.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(std::uintptr_t{1});
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(~std::uintptr_t{0});
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(~std::uintptr_t{1});

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Moves and sizes the window rectangle (screen coordinates); the z order is not kept.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, RECT* rect);
// (0, 0, client width, client height).
BOOL GetClientRect(HWND window, RECT* rect);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// The scripted screen (default 1920 x 1080) and fixed metrics: caption 23, border 1, dialog
// frame 3, thick frame 4, edge 2, menu 20, icons and cursors 32, small icons 16; other indices 0.
int GetSystemMetrics(int index);

// Display counter of the cursor (starts at 0); answers the new count.
int ShowCursor(BOOL show);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

// Opaque non-null handles: there are no pixels behind them. Null for a null name.
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
// An icon or cursor handle as void*: cast it with static_cast to HICON or HCURSOR.
void* LoadImageA(HINSTANCE instance, const char* name, UINT type, int width, int height,
                 UINT flags);
// The stock brushes above; null for other indices.
HGDIOBJ GetStockObject(int index);
// The program's module for a null name; other names: null with ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleA(const char* moduleName);

// The window host: what shows the first top-level window somewhere (a desktop window layer).
// None by default. Every call comes on that window's own thread with no lock held:
// - shown: once, at the first ShowWindow that shows the window after CreateWindowExA returned
//   it, or at the end of its thread's first pump pass if it is visible by then;
// - passEnded: at the end of each pump pass of that thread from then on (after the close
//   setting and the stepped clock have had the pass);
// - gone: once, after shown, when the window is destroyed or its thread ends.
// A later top-level window is not hosted (until resetWindowSystem, which keeps the host).
class WindowHost {
public:
    virtual void shown(HWND window) = 0;
    virtual void passEnded(HWND window) = 0;
    virtual void gone(HWND window) = 0;

protected:
    ~WindowHost() = default;
};
// Null removes the host. Change it only while no hosted window lives.
void setWindowHost(WindowHost* host);

// Test hooks.
void setScreenSize(int width, int height);
// WM_CLOSE after 'passes' pump passes (0: as soon as the window exists); negative: never.
// Overrides Z64_CLOSE_AFTER_FRAMES until resetWindowSystem.
void setCloseAfterPasses(int passes);
int cursorDisplayCount();
// Forgets every window (no messages), class, queued message and quit flag, the cursor count,
// the screen size, the close setting (back to the environment) and a stepped clock it turned
// on. Call it only while no other thread uses windows or queues.
void resetWindowSystem();

// ---------------------------------------------------------------------------------------------
// Display modes

constexpr DWORD DM_BITSPERPEL = 0x00040000u;
constexpr DWORD DM_PELSWIDTH = 0x00080000u;
constexpr DWORD DM_PELSHEIGHT = 0x00100000u;
constexpr DWORD DM_DISPLAYFLAGS = 0x00200000u;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000u;
constexpr DWORD DM_DISPLAYFIXEDOUTPUT = 0x20000000u;

constexpr DWORD DMDFO_DEFAULT = 0;
constexpr DWORD DMDFO_STRETCH = 1;
constexpr DWORD DMDFO_CENTER = 2;

struct DEVMODEA {
    char dmDeviceName[32];
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    DWORD dmDisplayFixedOutput;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};

// The primary display's mode 'modeIndex' of the scripted list (device name null or
// "\\.\DISPLAY1"); FALSE past the end and for other devices. Sets dmSize and every field
// above with dmFields.
BOOL EnumDisplaySettingsA(const char* deviceName, DWORD modeIndex, DEVMODEA* mode);

struct DisplayMode {
    DWORD width;
    DWORD height;
    DWORD bitsPerPel;
    DWORD frequency;
    DWORD fixedOutput;
};
// Test hook: the modes from now on (copied); null restores the default list: 800 x 600,
// 1024 x 768, 1280 x 720, 1280 x 1024, 1366 x 768, 1600 x 900 and 1920 x 1080 at 60 Hz, then
// 1920 x 1080 at 144 Hz, all 32 bits with the default fixed output.
void setDisplayModes(const DisplayMode* modes, std::size_t count);

// ---------------------------------------------------------------------------------------------
// Private profile (initialisation) files

// The key's value in the file's section (names compared without regard to ASCII case, the
// first match wins): leading blanks, an optional sign and decimal digits, read modulo 2^32
// (-1 answers 0xFFFFFFFF); a value without digits answers 0. A missing file, section or key,
// or an empty value, answers the default. Names without a folder lie in the current directory.
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName);
// Sets key=value in the section, adding the section at the end and the key at the end of the
// section when missing; other lines are kept byte for byte. A null value removes the key, a
// null key the whole section. The file is written to a temporary name and renamed over the
// old one; its folder must exist (ERROR_PATH_NOT_FOUND).
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);

// ---------------------------------------------------------------------------------------------
// Message boxes

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Writes "caption: text" and a line break to standard error (caption "Error" when null; code
// page 932 shown as UTF-8, bytes that are not valid 932 as given), keeps the box for tests and
// answers the configured answer when it is one of the box's buttons, else the box's default
// button (MB_DEFBUTTONn, the first when it names none).
int MessageBoxA(HWND window, const char* text, const char* caption, UINT type);
// Test hooks: the answer (IDOK by default; 0 restores it) and the boxes shown so far.
void setMessageBoxAnswer(int answer);
std::size_t messageBoxCount();

// A box as it was given: caption ("Error" when null) and text as code page 932 bytes, and type.
struct MessageBoxRecord {
    std::string caption;
    std::string text;
    UINT type = 0;
};
// Only the last MESSAGE_BOX_RECORDS_KEPT boxes are kept. messageBoxRecordCount answers how many
// are kept; messageBoxRecord(0) is the newest, and an index past the kept ones answers an empty
// record. clearMessageBoxRecords empties the list (the count of boxes shown stays).
constexpr std::size_t MESSAGE_BOX_RECORDS_KEPT = 16;
std::size_t messageBoxRecordCount();
MessageBoxRecord messageBoxRecord(std::size_t newestFirst);
void clearMessageBoxRecords();

// ---------------------------------------------------------------------------------------------
// Named mutexes and security descriptors

constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;

struct SECURITY_DESCRIPTOR {
    BYTE storage[40];
};
constexpr std::size_t SECURITY_DESCRIPTOR_MIN_LENGTH = sizeof(SECURITY_DESCRIPTOR);

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};

// Access control does not exist here: both answer TRUE and change nothing (FALSE for a null
// descriptor; InitializeSecurityDescriptor also for a revision other than 1).
BOOL InitializeSecurityDescriptor(void* descriptor, DWORD revision);
BOOL SetSecurityDescriptorDacl(void* descriptor, BOOL daclPresent, void* dacl, BOOL daclDefaulted);

// An unnamed mutex is a plain handle. A named one opens the mutex of that name in this process
// (ERROR_ALREADY_EXISTS), or creates it and takes an exclusive lock on the file
// <runtime folder>/<name>.lock (mode 0600; bytes other than letters, digits, '.', '-' and '_'
// written as %XX); when another process holds that lock the handle is still answered, with
// ERROR_ALREADY_EXISTS. The runtime folder is $XDG_RUNTIME_DIR, else /tmp/z64-<uid> (created
// with mode 0700; refused unless it is our own folder closed to others). When no lock file can
// be used the mutex is known to this process only. On success without an existing mutex the
// last error is ERROR_SUCCESS. The lock goes with the last handle (CloseHandle) or the process.
// A name of another kind of object fails with ERROR_INVALID_HANDLE; a name longer than MAX_PATH
// with ERROR_FILENAME_EXCED_RANGE. Waits on a mutex are not supported: they answer at once.
HANDLE CreateMutexA(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, const char* name);
// Test hook: the runtime folder (a host path) from now on; null restores the default.
void setInstanceLockFolder(const char* hostFolder);

}  // namespace win32
