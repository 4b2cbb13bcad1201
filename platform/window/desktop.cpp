// The desktop window: an SDL window on the thread of the program's window that shows the
// presented frames and turns the desktop's keyboard and controllers into input stand-in events.
#include "platform/window/desktop.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/crt/crt_alloc.h"
#include "platform/d3d9/draw_backend.h"
#include "platform/d3d9/snapshots.h"
#include "platform/win32/win32.h"
#include "platform/window/desktop_events.h"
#include "platform/window/desktop_input.h"
#include "platform/window/frame_mailbox.h"

namespace desktop {
namespace {

// Puts the program's frames into an SDL window and feeds that window's input back. A Layer is
// called from two sides: presents, on whatever thread makes them, copy a picture into the mailbox,
// and the host calls of the window's thread open SDL, run one round of work at the end of each
// pass, and close it again. The atomics and the mailbox are what the two sides share; the other
// members belong to the host calls. start() installs one Layer as both hooks, and stop() takes
// them out before deleting it.
constexpr bool sameNumber(int sdl, int ours) { return sdl == ours; }
// readControllers() casts its loop index straight to SDL's button number, so the two numberings
// must agree; these spot checks stop the build when they drift apart.
static_assert(sameNumber(SDL_CONTROLLER_BUTTON_MAX, PAD_BUTTON_COUNT) &&
              sameNumber(SDL_CONTROLLER_BUTTON_A, PAD_A) &&
              sameNumber(SDL_CONTROLLER_BUTTON_START, PAD_START) &&
              sameNumber(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER) &&
              sameNumber(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_DPAD_RIGHT));
// The same holds for the axes, which are cast in the same way.
static_assert(sameNumber(SDL_CONTROLLER_AXIS_MAX, PAD_AXIS_COUNT) &&
              sameNumber(SDL_CONTROLLER_AXIS_TRIGGERLEFT, PAD_TRIGGER_LEFT));

// A variable that is set but empty counts as not set: DISPLAY="" names no display.
bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

class Layer final : public platform::CrtObject,
                    public win32::WindowHost,
                    public d3d9::PresentHook {
public:
    void shown(win32::HWND window) override;
    void passEnded(win32::HWND window) override;
    void gone(win32::HWND window) override;

    void presented(const std::uint8_t* bits, d3d9::UINT pitch, d3d9::UINT width,
                   d3d9::UINT height, d3d9::D3DFORMAT format) override {
        // Until shown() has finished, and again after close(), frames are dropped here, so nothing
        // is copied for a window that is not there.
        if (active_.load()) mailbox_.put(bits, pitch, width, height, format);
    }
    void presentedClear(d3d9::UINT width, d3d9::UINT height, d3d9::D3DFORMAT format,
                        d3d9::D3DCOLOR color) override {
        if (active_.load()) mailbox_.putClear(width, height, format, color);
    }
    // Only the window's thread shows a picture at each pass, so only it is paced by the display.
    bool pacesPresents() override {
        return vsync_.load() && win32::GetCurrentThreadId() == thread_.load();
    }

private:
    void fail(const char* what);
    void followClientSize();
    void followClock();
    void readEvents();
    void openController(int deviceIndex);
    void closeController(SDL_JoystickID id);
    void readControllers();
    void show();
    void close();

    // Set last in shown() and cleared first in close(), so presents are kept only while there is a
    // window to show them.
    std::atomic<bool> active_{false};
    // Whether vsync is in force now; vsyncAvailable_ says whether the renderer can have it.
    std::atomic<bool> vsync_{false};
    std::atomic<win32::DWORD> thread_{0};
    // Not reset once set, so a failed opening is not tried again at the next shown().
    bool failed_ = false;
    bool closePosted_ = false;
    win32::HWND owner_ = nullptr;
    // The client size last applied to the SDL window, not the size the user may have given it
    // since.
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Size of texture_, or 0 by 0 when there is none.
    unsigned textureWidth_ = 0;
    unsigned textureHeight_ = 0;
    bool vsyncAvailable_ = false;
    // True while texture_ holds a whole uploaded picture; without one show() paints plain black.
    bool haveFrame_ = false;
    bool redraw_ = false;
    Frame frame_;
    FrameMailbox mailbox_;
    DesktopInput input_;
    platform::CrtVector<SDL_GameController*> controllers_;
};

Layer* g_layer = nullptr;

// Serves every stage of opening, since close() copes with a half-made window. The message comes
// first because it needs SDL's error text, which belongs to the library close() shuts down.
void Layer::fail(const char* what) {
    std::fprintf(stderr, "z64: %s (%s); running without a window\n", what, SDL_GetError());
    failed_ = true;
    close();
}

// Opens the window in stages, each depending on the one before: hints, SDL itself, a check of the
// video driver, window, renderer, pacing, input. A stage that fails leaves the layer closed with
// failed_ set, and the program runs on headless.
void Layer::shown(win32::HWND window) {
    if (failed_ || window_ != nullptr) return;
    owner_ = window;
    thread_.store(win32::GetCurrentThreadId());
    // SDL would otherwise catch SIGINT and SIGTERM and turn them into quit events. Like the hints
    // below, it is set before SDL_Init so that it already holds during start-up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Pads are read while the window has the focus only through the acquisition rules of the
    // input stand-in, not through SDL's own.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Textures take their filter when they are created, so this must precede the first one made in
    // show().
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // With the OpenGL back end drawing the frames, the window shows them without OpenGL of its
    // own: two libraries' contexts on one thread would each take the other's calls.
    if (d3d9::drawBackend() != nullptr) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Even the software renderer may have its window surface put on screen through an
        // accelerated texture; this turns that path off too.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        failed_ = true;
        std::fprintf(stderr, "z64: the window could not be opened (%s); running without one\n",
                     SDL_GetError());
        return;
    }
    // Without a reachable display SDL falls back to windows nobody sees: that is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr ||
        (SDL_strcmp(driver, "x11") != 0 && SDL_strcmp(driver, "wayland") != 0)) {
        // The refusal is ours and not SDL's, so the reason is stored where fail() will read it.
        SDL_SetError("no display can be reached");
        return fail("the window could not be opened");
    }
    char title[256] = {};
    win32::GetWindowTextA(window, title, sizeof title);
    win32::RECT client{};
    win32::GetClientRect(window, &client);
    // A client area starts at 0,0, so right and bottom are its width and height. Each falls back
    // on its own: a client of 0 by 600 opens at 1280 by 600.
    clientWidth_ = client.right > 0 ? client.right : 1280;
    clientHeight_ = client.bottom > 0 ? client.bottom : 720;
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth_,
                               clientHeight_, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return fail("the window could not be opened");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    // A second try without vsync, for displays where no paced renderer can be had.
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return fail("the window cannot draw");
    SDL_RendererInfo info{};
    // Asks what the renderer really got, because asking for vsync at creation does not prove it
    // was granted.
    vsyncAvailable_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                      (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // Records the state the renderer was created in, so that followClock() sees a difference and
    // switches vsync off when another clock is running.
    vsync_.store(vsyncAvailable_);
    followClock();
    SDL_StopTextInput();
    // The key at the left bracket's position prints @ on a Japanese layout, which is how the
    // keyboard kind is chosen.
    input_.start(SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == SDLK_AT);
    // No frame has come yet, so the first show() must be forced; it paints the window black.
    redraw_ = true;
    active_.store(true);
    show();
}

// The order matters: size and clock are settled before show() draws, and events are read before
// the controllers, so that a pad plugged in during this pass is read at once and a removed one is
// no longer touched.
void Layer::passEnded(win32::HWND) {
    if (window_ == nullptr) return;
    followClientSize();
    followClock();
    readEvents();
    readControllers();
    show();
}

// After fail() both pointers are null, so SDL is not shut down a second time.
void Layer::gone(win32::HWND) {
    if (window_ != nullptr || renderer_ != nullptr) close();
}

// The program's window decides the window's size; the user's resizing only rescales.
void Layer::followClientSize() {
    win32::RECT client{};
    if (!win32::GetClientRect(owner_, &client)) return;
    // An empty client area keeps the last size instead of shrinking the window to nothing.
    if (client.right <= 0 || client.bottom <= 0) return;
    // Compares with the size last applied, so a size set by the user stays until the program
    // changes its own.
    if (client.right == clientWidth_ && client.bottom == clientHeight_) return;
    clientWidth_ = client.right;
    clientHeight_ = client.bottom;
    SDL_SetWindowSize(window_, clientWidth_, clientHeight_);
    redraw_ = true;
}

// The display paces the frames only on the real clock: the other clocks never wait.
void Layer::followClock() {
    const bool want = vsyncAvailable_ && win32::isDefaultClockOn();
    if (want == vsync_.load()) return;
    // When vsync cannot be turned on, vsync_ stays false and the next pass tries again.
    if (SDL_RenderSetVSync(renderer_, want ? 1 : 0) == 0) {
        vsync_.store(want);
    } else if (!want) {
        // A renderer that cannot turn vsync off must not pace a clock that never waits.
        vsyncAvailable_ = false;
        // With vsyncAvailable_ false, later passes want no vsync, so this renderer is not asked
        // again.
        vsync_.store(false);
    }
}

void Layer::readEvents() {
    EventOutcome outcome;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_CONTROLLERDEVICEADDED) {
            // For an added device 'which' is a device index; for a removed one it is the instance
            // id. The two must not be mixed.
            openController(event.cdevice.which);
        } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
            closeController(event.cdevice.which);
        } else {
            applyEvent(event, input_, outcome);
        }
    }
    if (outcome.redraw) redraw_ = true;
    // Closing the last window makes SDL send both a close and a quit event. The whole queue is
    // drained first and the flag kept, so the program gets a single WM_CLOSE.
    if (outcome.close && !closePosted_) {
        closePosted_ = true;
        win32::PostMessageA(owner_, win32::WM_CLOSE, 0, 0);
    }
}

void Layer::openController(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    // The instance id stays with the controller while it is plugged in, whereas device indices
    // shift as others come and go.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    for (SDL_GameController* open : controllers_) {
        if (open == controller) {
            SDL_GameControllerClose(controller);  // already ours: drop the extra reference
            return;
        }
    }
    controllers_.push_back(controller);
    input_.padAdded(id, SDL_GameControllerName(controller));
}

void Layer::closeController(SDL_JoystickID id) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != id) continue;
        SDL_GameControllerClose(*it);
        controllers_.erase(it);
        // The erase above has made 'it' invalid, so the loop must be left here.
        input_.padRemoved(id);
        return;
    }
}

// Reads the full state instead of following button and axis events; the polling in readEvents()
// has just brought that state up to date.
void Layer::readControllers() {
    for (SDL_GameController* controller : controllers_) {
        PadReading reading;
        for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
            reading.buttons[b] = SDL_GameControllerGetButton(
                                     controller, static_cast<SDL_GameControllerButton>(b)) != 0;
        for (int a = 0; a < PAD_AXIS_COUNT; ++a)
            reading.axes[a] =
                SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(a));
        input_.padRead(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)), reading);
    }
}

// The newest frame, scaled to the window; with vsync every pass shows one, so that each frame of
// the window's thread waits for the display.
void Layer::show() {
    if (mailbox_.take(frame_)) {
        // The texture is kept while the frame size stays the same and is made anew when it
        // changes.
        if (texture_ == nullptr || textureWidth_ != frame_.width ||
            textureHeight_ != frame_.height) {
            if (texture_ != nullptr) SDL_DestroyTexture(texture_);
            // On a little-endian machine ARGB8888 lies in memory as blue, green, red, alpha, the
            // order of frame_.bgra.
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING,
                                         static_cast<int>(frame_.width),
                                         static_cast<int>(frame_.height));
            textureWidth_ = texture_ != nullptr ? frame_.width : 0;
            textureHeight_ = texture_ != nullptr ? frame_.height : 0;
            if (texture_ != nullptr) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        }
        // Rows are packed, so the pitch is four bytes a pixel: 2560 for a frame 640 wide. If the
        // upload fails, the window shows black.
        haveFrame_ = texture_ != nullptr &&
                     SDL_UpdateTexture(texture_, nullptr, frame_.bgra.data(),
                                       static_cast<int>(frame_.width * 4)) == 0;
        redraw_ = true;
    }
    // Without vsync an unchanged picture is not drawn again; with it the present below is what
    // makes the thread wait, so it must run at each pass.
    if (!redraw_ && !vsync_.load()) return;
    redraw_ = false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (haveFrame_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

// Also called on a half-made window, hence the null tests. What depends on something goes first:
// texture, renderer, window, then SDL itself. The cleared pointers make later passes return at
// once.
void Layer::close() {
    active_.store(false);
    vsync_.store(false);
    input_.stop();
    for (SDL_GameController* controller : controllers_) SDL_GameControllerClose(controller);
    controllers_.clear();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    haveFrame_ = false;
    textureWidth_ = textureHeight_ = 0;
    SDL_Quit();
}

}  // namespace

// True means that the hooks are in place, not that a window is open: that happens in shown() and
// can still fail. A second call keeps the Layer already installed.
bool start() {
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "z64: Z64_WINDOW=1 but there is no display (DISPLAY, WAYLAND_DISPLAY); "
                     "running without a window\n");
        return false;
    }
    if (g_layer == nullptr) {
        g_layer = new Layer;
        win32::setWindowHost(g_layer);
        d3d9::setPresentHook(g_layer);
    }
    return true;
}

void stop() {
    if (g_layer == nullptr) return;
    // Both hooks go before the delete, or they would be left pointing at freed memory.
    win32::setWindowHost(nullptr);
    d3d9::setPresentHook(nullptr);
    delete g_layer;
    g_layer = nullptr;
}

}  // namespace desktop
