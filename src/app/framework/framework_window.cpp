// The framework's window part: settings, display parameters, the game window and its procedure.
#include <string>

#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "app/framework/pc_config.h"
#include "gfx/services/device_lost_resolver.h"

namespace vantor {
namespace {

// The class is looked up, registered and given to CreateWindowExA under this one name, so the
// three uses must keep the same string.
constexpr const char* kClassName = "VantorFramework";
constexpr const char* kTitle = "Z64 Main Window";
constexpr win32::WORD kIconResource = 0x66;
constexpr win32::DWORD kExStyle = win32::WS_EX_CLIENTEDGE;
// WS_VISIBLE is left out because the WM_CREATE handler shows the window itself.
constexpr win32::DWORD kStyle = win32::WS_CLIPCHILDREN | win32::WS_SYSMENU | win32::WS_MINIMIZEBOX;
constexpr std::int32_t kFallbackWidth = 1280;
constexpr std::int32_t kFallbackHeight = 720;

win32::HWND g_window = nullptr;
// This pair waits here until initializeWindow copies it, so callbacks set later take effect with
// the next window set-up.
DeviceLostCallback g_lostCallback = nullptr;
DeviceLostCallback g_resetCallback = nullptr;
// The frame loop's callbacks as the window set-up found them; the resolver's callbacks run these.
DeviceLostCallback g_installedLost = nullptr;
DeviceLostCallback g_installedReset = nullptr;

// Adapts the resolver's callback signature to the plain callbacks. The pointer is null when no
// callback was set before the window set-up, and the event is then dropped.
void onResolverLost(CDeviceLostResolver*) {
    if (g_installedLost) g_installedLost();
}

void onResolverReset(CDeviceLostResolver*) {
    if (g_installedReset) g_installedReset();
}

// The executable's file version; this build carries no version resource.
std::string fileVersion() { return std::string(); }

// Answers true for a class that already exists: registering a name twice fails, and releaseWindow
// leaves the class registered, so a second framework in the process depends on this check.
bool registerWindowClass(win32::HINSTANCE instance) {
    win32::WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (win32::GetClassInfoExA(instance, kClassName, &existing)) return true;
    win32::WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = 0;
    wc.lpfnWndProc = &frameworkWindowProc;
    wc.hInstance = instance;
    wc.hIcon = static_cast<win32::HICON>(
        win32::LoadImageA(instance, win32::MAKEINTRESOURCEA(kIconResource), win32::IMAGE_ICON,
                          win32::GetSystemMetrics(win32::SM_CXSMICON),
                          win32::GetSystemMetrics(win32::SM_CYSMICON), win32::LR_DEFAULTCOLOR));
    wc.hCursor = win32::LoadCursorA(nullptr, win32::IDC_ARROW);
    wc.hbrBackground = static_cast<win32::HBRUSH>(win32::GetStockObject(win32::WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    return win32::RegisterClassExA(&wc) != 0;
}

// The window of the framework (its user data), or the global framework while the window is
// being created or after the framework let it go.
VNFramework* frameworkOf(win32::HWND window) {
    if (auto* framework = reinterpret_cast<VNFramework*>(
            win32::GetWindowLongPtrA(window, win32::GWLP_USERDATA))) {
        return framework;
    }
    return getFramework();
}

}  // namespace

void setWindowHandle(win32::HWND window) { g_window = window; }
win32::HWND getWindowHandle() { return g_window; }

void setDeviceLostCallbacks(DeviceLostCallback lost, DeviceLostCallback reset) {
    g_lostCallback = lost;
    g_resetCallback = reset;
}

win32::LRESULT frameworkWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                                   win32::LPARAM lParam) {
    switch (message) {
        case win32::WM_CREATE:
            // This runs inside CreateWindowExA, before m_window is assigned, so getWindowHandle
            // gives the window earlier than the framework's own member does.
            setWindowHandle(window);
            win32::ShowWindow(window, win32::SW_SHOW);
            return 0;
        case win32::WM_CLOSE:
            win32::ReleaseDC(window, win32::GetDC(window));
            // DestroyWindow sends WM_DESTROY before it returns, so the handle is cleared and the
            // quit message posted by the time this case goes on.
            win32::DestroyWindow(window);
            break;  // passed on
        case win32::WM_DESTROY:
            // Another window may have become the current one since; its handle must stay.
            if (getWindowHandle() == window) setWindowHandle(nullptr);
            win32::PostQuitMessage(0);
            return 0;
        case win32::WM_SET_DIALOG_WINDOW:
            if (VNFramework* framework = frameworkOf(window)) {
                framework->dialogWindow = reinterpret_cast<win32::HWND>(wParam);
            }
            return 0;
        default:
            break;
    }
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// Works in a fixed order: settings, display record, window, then the device record, which needs
// the window's handle. On false the display record is already filled but m_window is null, so
// releaseWindow has nothing to undo.
bool VNFramework::initializeWindow() {
    traceFrameworkStep("loadPcConfig");
    loadPcConfig();
    const PcConfig& config = getPcConfig();
    std::int32_t width = kFallbackWidth;
    std::int32_t height = kFallbackHeight;
    bool windowed = config.windowMode != 0;
    // A negative answer means no display mode fits the configured screen type. The fallback size
    // then stays and a window is forced, even if the settings ask for full screen: ScreenType=2
    // with 1920 x 1080 offered at 59 Hz alone gives 1280 x 720 in a window.
    if (findDisplayModeForScreenType(config.screenType) < 0) {
        windowed = true;
    } else {
        getScreenTypeSize(config.screenType, &width, &height);
    }

    // Copied so that a later setDeviceLostCallbacks call does not change what this window's device
    // reports to.
    g_installedLost = g_lostCallback;
    g_installedReset = g_resetCallback;
    getDeviceLostResolver().setCallback(CDeviceLostResolver::CALLBACK_LOST, &onResolverLost);
    getDeviceLostResolver().setCallback(CDeviceLostResolver::CALLBACK_RESET, &onResolverReset);

    mgfx::S_DX9_GD_DISPLAY_SETTING& display = m_params.display;
    display.width = width;
    display.height = height;
    display.backBufferCount = 2;
    display.colorFormat = 1;
    display.depthFormat = 5;
    display.presentInterval = 1;
    display.modeWord = 9;
    display.multiSample = 0;
    // The depth size follows the screen size, with a negative value held at 0.
    display.depthWidth = width < 0 ? 0 : width;
    display.depthHeight = height < 0 ? 0 : height;
    display.reserved = 0;
    display.sRGB = 0;
    setScreenSize(width, height);

    traceFrameworkStep("createWindow");
    const win32::HINSTANCE instance = win32::GetModuleHandleA(nullptr);
    if (!registerWindowClass(instance)) return false;
    std::string title = std::string(kTitle) + " " + fileVersion();
    m_window = win32::CreateWindowExA(
        kExStyle, kClassName, title.c_str(), kStyle, win32::CW_USEDEFAULT, win32::CW_USEDEFAULT,
        win32::CW_USEDEFAULT, win32::CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (!m_window) return false;
    // The frame is what the window adds around its client area.
    win32::RECT outer{};
    win32::RECT client{};
    win32::GetWindowRect(m_window, &outer);
    win32::GetClientRect(m_window, &client);
    // Frame size plus wanted client size, whatever default size the window was created with. If
    // the frame adds 16 by 39, a 1280 x 720 client needs 1296 x 759, and the window goes to 324,
    // 189 (a quarter of each, rounded down).
    const int outerWidth = (outer.right - outer.left) - (client.right - client.left) + width;
    const int outerHeight = (outer.bottom - outer.top) - (client.bottom - client.top) + height;
    // SWP_NOZORDER makes the call ignore HWND_TOP.
    win32::SetWindowPos(m_window, win32::HWND_TOP, outerWidth / 4, outerHeight / 4, outerWidth,
                        outerHeight, win32::SWP_NOZORDER);
    win32::ShowWindow(m_window, win32::SW_SHOWNORMAL);
    m_deviceContext = win32::GetDC(m_window);
    // From here the window procedure finds this instance through the window instead of the global
    // framework.
    win32::SetWindowLongPtrA(m_window, win32::GWLP_USERDATA,
                             reinterpret_cast<win32::LONG_PTR>(this));
    dialogWindow = nullptr;

    mgfx::S_DX9_GD_CREATE_PARAM& device = m_params.device;
    device.adapter = 0;
    device.focusWindow = m_window;
    device.deviceType = 1;
    device.behaviorFlags = 0x44;
    // The Direct3D factory stays as the record has it: null (the device makes its own) unless
    // a test put a scripted one there.
    device.existingDevice = nullptr;
    device.flags = 0;
    device.present.refreshRate = 0;
    device.present.deviceWindow = m_window;
    device.present.windowed = windowed ? 1 : 0;
    device.present.swapEffect = 1;
    device.present.quadCount = 256;
    device.present.lostResolver = &getDeviceLostResolver();
    device.present.presentFlags = 0;
    device.region = {nullptr, nullptr, nullptr};
    static constexpr std::uint32_t kSystemWords[6] = {0x20002, 12, 7, 1, 0, 0};
    for (int i = 0; i < 6; ++i) m_params.system[i] = kSystemWords[i];

    // ShowCursor lowers a counter instead of setting a flag. It comes after both failure returns,
    // so a failed set-up leaves the counter alone.
    if (!windowed) win32::ShowCursor(win32::FALSE);
    return true;
}

// Lets go of the window without destroying it. A second call returns at once, as m_window is null
// by then.
void VNFramework::releaseWindow() {
    if (!m_window) return;
    if (m_deviceContext) win32::ReleaseDC(m_window, m_deviceContext);
    m_deviceContext = nullptr;
    // A window that outlives the framework must not reach it through its user data.
    if (win32::IsWindow(m_window) && win32::GetWindowLongPtrA(m_window, win32::GWLP_USERDATA) ==
                                         reinterpret_cast<win32::LONG_PTR>(this)) {
        win32::SetWindowLongPtrA(m_window, win32::GWLP_USERDATA, 0);
    }
    if (getWindowHandle() == m_window) setWindowHandle(nullptr);
    m_window = nullptr;
}

}  // namespace vantor
