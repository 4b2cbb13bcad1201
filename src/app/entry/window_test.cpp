// The desktop window under a private X server (run_under_xvfb.sh): a whole run on a copy of
// sample-data/ with the window layer started draws the golden "menu" screen, which must appear
// inside the window on the X screen pixel for pixel; keys sent through the X server move the
// menu's cursor and decide it; a virtual game controller becomes the input layer's pad with the
// XInput layout, each of its controls read as the logical button that layout and the
// confirm/cancel swap give it; and closing the window ends the run with 0.
//
// The run goes step by step on the game thread, each step bounded by a count of frames. The X
// tools run as child processes (xdotool); the screen is read from the server's framebuffer file
// (XWD). On a screen that never matches, the window's picture goes to golden_output/ under the
// test's working directory, as the golden tests do.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry/golden_screens_test_support.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/sequence.h"
#include "app/main/tolm_app.h"
#include "app/input/input.h"
#include "system/input/standard_devices.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/draw_backend.h"
#include "platform/d3d9/png_image.h"
#include "platform/win32/win32.h"
#include "platform/window/desktop.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"
#include "testing/scoped_env.h"
#include "ui/database/ui_database.h"
#include "ui/menu/simple_menu.h"

namespace {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;
using z64test::GoldenFrame;

// Frames a step may take before the run gives up on it.
constexpr int kWindowFrames = 60;  // the window shows the screen
constexpr int kInputFrames = 60;   // an input reaches the game, or lets go
constexpr int kScanFrames = 200;   // the input layer's device scan (every 60 polls) finds a device
constexpr int kQuietFrames = 8;    // a control that reads as nothing is held this long
constexpr int kCloseFrames = 60;   // the run ends after the close
constexpr int kRunFrames = 5000;   // the whole run after loading

// HID usages of the keys sent, as the input layer's key queries take them.
constexpr std::uint32_t kUsageDown = 0x51;
constexpr std::uint32_t kUsageReturn = 0x28;
constexpr std::uint32_t kUsageKeypadEnter = 0x58;

// ---------------------------------------------------------------------------------------------
// Child processes

struct ToolRun {
    int code = -1;  // -1: it could not start or did not exit by itself
    std::string out;
};

// Runs a program found on PATH; its standard output is kept, its standard error is the test's.
ToolRun runTool(const std::vector<std::string>& args) {
    ToolRun result;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<std::string> copies(args);
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (n > 0) {
                result.out.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
    }
    ::close(pipeEnds[0]);
    return result;
}

ToolRun xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return runTool(args);
}

std::string firstLine(const std::string& text) {
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// An extended regular expression matching exactly this text.
std::string exactly(const std::string& text) {
    std::string out = "^";
    for (const char c : text) {
        if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out + "$";
}

// ---------------------------------------------------------------------------------------------
// The X screen

struct Area {
    long x = 0, y = 0, width = 0, height = 0;
};

// The KEY=value lines of xdotool's getwindowgeometry --shell.
bool parseGeometry(const std::string& shell, Area& out) {
    int found = 0;
    std::size_t start = 0;
    while (start < shell.size()) {
        std::size_t end = shell.find('\n', start);
        if (end == std::string::npos) end = shell.size();
        const std::string line = shell.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const long value = std::strtol(line.c_str() + equals + 1, nullptr, 10);
        long* field = key == "X"        ? &out.x
                      : key == "Y"      ? &out.y
                      : key == "WIDTH"  ? &out.width
                      : key == "HEIGHT" ? &out.height
                                        : nullptr;
        if (field == nullptr) continue;
        *field = value;
        ++found;
    }
    return found == 4;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// The shift of an 8-bit colour mask; -1 for any other mask.
int byteMaskShift(std::uint32_t mask) {
    for (int shift = 0; shift <= 24; ++shift)
        if (mask == (0xFFu << shift)) return shift;
    return -1;
}

// Copies an area of the screen in an XWD file (a ZPixmap of 24 or 32 bits a pixel, 8 bits a
// colour) into 'out' as B, G, R, A bytes, alpha 255. Empty when it worked, else what is wrong.
std::string readScreenArea(const std::string& path, const Area& area, GoldenFrame& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return "cannot read the framebuffer file " + path;
    constexpr std::size_t kHeaderWords = 25;
    if (bytes.size() < kHeaderWords * 4) return "the framebuffer file " + path + " is too short";
    std::uint32_t h[kHeaderWords];
    for (std::size_t i = 0; i < kHeaderWords; ++i) h[i] = bigEndian32(&bytes[i * 4]);
    const std::uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4],
                        height = h[5], byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12],
                        colours = h[19];
    if (version != 7 || format != 2) return "the framebuffer file is not an XWD ZPixmap";
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return "the screen has " + std::to_string(bitsPerPixel) + " bits a pixel";
    const int shifts[3] = {byteMaskShift(h[16]), byteMaskShift(h[15]), byteMaskShift(h[14])};
    if (shifts[0] < 0 || shifts[1] < 0 || shifts[2] < 0)
        return "the screen's colours are not bytes";
    const std::uint32_t pixelBytes = bitsPerPixel / 8;
    const std::uint64_t image = std::uint64_t{headerSize} + std::uint64_t{colours} * 12;
    if (std::uint64_t{bytesPerLine} < std::uint64_t{width} * pixelBytes ||
        image + std::uint64_t{bytesPerLine} * height > bytes.size())
        return "the framebuffer file is truncated";
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 ||
        area.x + area.width > static_cast<long>(width) ||
        area.y + area.height > static_cast<long>(height))
        return "the window is not inside the " + std::to_string(width) + " x " +
               std::to_string(height) + " screen";
    out.width = static_cast<unsigned>(area.width);
    out.height = static_cast<unsigned>(area.height);
    out.bgra.assign(static_cast<std::size_t>(area.width * area.height) * 4, 255);
    for (long y = 0; y < area.height; ++y) {
        const std::uint8_t* row = &bytes[image + std::uint64_t(area.y + y) * bytesPerLine];
        for (long x = 0; x < area.width; ++x) {
            const std::uint8_t* p = row + std::uint64_t(area.x + x) * pixelBytes;
            std::uint32_t value = 0;
            for (std::uint32_t b = 0; b < pixelBytes; ++b) {
                const std::uint32_t byte = p[byteOrder == 0 ? pixelBytes - 1 - b : b];
                value = (value << 8) | byte;
            }
            std::uint8_t* q = &out.bgra[static_cast<std::size_t>(y * area.width + x) * 4];
            for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(value >> shifts[c]);
        }
    }
    return {};
}

// Exact for the software; within the golden tolerance when OpenGL draws.
bool sameColours(const GoldenFrame& frame, const std::vector<std::uint8_t>& expected) {
    if (frame.bgra.size() != expected.size()) return false;
    if (d3d9::drawBackend() != nullptr) {
        const z64test::GoldenTolerance tolerance;
        const z64test::GoldenDistance d =
            z64test::goldenDistance(expected, frame.bgra, tolerance.far);
        return d.meanPerChannel <= tolerance.meanPerChannel && d.farShare <= tolerance.farShare;
    }
    for (std::size_t i = 0; i < expected.size(); i += 4)
        if (frame.bgra[i] != expected[i] || frame.bgra[i + 1] != expected[i + 1] ||
            frame.bgra[i + 2] != expected[i + 2])
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The pad

constexpr std::uint32_t bit(unsigned n) { return 1u << n; }

// One control of the standard controller moved alone (a button, or an axis pushed to a value),
// and what the input layer reads from it with the XInput layout and the confirm/cancel swap.
struct PadRow {
    const char* name;
    int button;              // an SDL controller button; -1 for an axis
    int axis;                // an SDL controller axis when button is -1
    std::int16_t value;      // where the axis is pushed
    std::uint32_t buttons;   // logical buttons held, a bit each
    std::uint32_t commands;  // pad commands held, a bit each
    int stick;               // -1 none, else 0 left / 1 right: the stick that reads (x, y)
    int stickX, stickY;      // -1, 0 or 1, up and right positive
};

constexpr std::int16_t kAxisLow = -32768;
constexpr std::int16_t kAxisHigh = 32767;

constexpr PadRow kPadRows[] = {
    // Face buttons: the bottom one confirms, the right one cancels (the swap the application
    // sets); commands 5 and 6 both cancel.
    {"A", SDL_CONTROLLER_BUTTON_A, -1, 0, bit(2), bit(4), -1, 0, 0},
    {"B", SDL_CONTROLLER_BUTTON_B, -1, 0, bit(1), bit(5) | bit(6), -1, 0, 0},
    {"X", SDL_CONTROLLER_BUTTON_X, -1, 0, bit(0), 0, -1, 0, 0},
    {"Y", SDL_CONTROLLER_BUTTON_Y, -1, 0, bit(3), 0, -1, 0, 0},
    {"back", SDL_CONTROLLER_BUTTON_BACK, -1, 0, bit(10), 0, -1, 0, 0},
    {"guide", SDL_CONTROLLER_BUTTON_GUIDE, -1, 0, 0, 0, -1, 0, 0},
    {"start", SDL_CONTROLLER_BUTTON_START, -1, 0, bit(11), 0, -1, 0, 0},
    {"left stick press", SDL_CONTROLLER_BUTTON_LEFTSTICK, -1, 0, bit(6), 0, -1, 0, 0},
    {"right stick press", SDL_CONTROLLER_BUTTON_RIGHTSTICK, -1, 0, bit(9), 0, -1, 0, 0},
    {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0, bit(4), 0, -1, 0, 0},
    {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0, bit(7), 0, -1, 0, 0},
    {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0, bit(14), bit(0), -1, 0, 0},
    {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0, bit(15), bit(1), -1, 0, 0},
    {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0, bit(12), bit(3), -1, 0, 0},
    {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0, bit(13), bit(2), -1, 0, 0},
    // The triggers rest at the axis' low end (SDL spreads a joystick axis over a trigger's
    // range).
    {"left trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kAxisHigh, bit(5), 0, -1, 0, 0},
    {"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kAxisHigh, bit(8), 0, -1, 0, 0},
    {"left stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, kAxisHigh, 0, 0, 0, 1, 0},
    {"left stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, kAxisLow, 0, 0, 0, 0, 1},
    {"right stick left", -1, SDL_CONTROLLER_AXIS_RIGHTX, kAxisLow, 0, 0, 1, -1, 0},
    {"right stick down", -1, SDL_CONTROLLER_AXIS_RIGHTY, kAxisHigh, 0, 0, 1, 0, -1},
};

// What the input layer reads this frame.
struct PadRead {
    std::uint32_t buttons = 0;
    std::uint32_t commands = 0;
    float stick[2][2] = {};  // left, right; x, y
};

PadRead readInput() {
    PadRead read;
    for (std::uint32_t b = 0; b < vantor::kPadButtonCount; ++b)
        if (vantor::isPadButton(b, vantor::PAD_QUERY_HELD, nullptr)) read.buttons |= bit(b);
    for (std::uint32_t c = 0; c < 7; ++c)
        if (vantor::isPadCommand(c, vantor::PAD_QUERY_HELD, nullptr)) read.commands |= bit(c);
    vantor::getPadStickLeft(&read.stick[0][0], &read.stick[0][1], nullptr, 0.0f);
    vantor::getPadStickRight(&read.stick[1][0], &read.stick[1][1], nullptr, 0.0f);
    return read;
}

// A stick component reads as -1, 0 or 1.
bool stickReads(float value, int direction) {
    if (direction == 0) return std::fabs(value) < 0.25f;
    return value * static_cast<float>(direction) > 0.5f;
}

bool matches(const PadRead& read, const PadRow& row) {
    if (read.buttons != row.buttons || read.commands != row.commands) return false;
    for (int s = 0; s < 2; ++s) {
        const bool moved = s == row.stick;
        if (!stickReads(read.stick[s][0], moved ? row.stickX : 0) ||
            !stickReads(read.stick[s][1], moved ? row.stickY : 0))
            return false;
    }
    return true;
}

constexpr PadRow kNothing{"nothing", -1, -1, 0, 0, 0, -1, 0, 0};

std::string bits(std::uint32_t set) {
    std::string out = "{";
    for (unsigned b = 0; b < 32; ++b)
        if (set & bit(b)) out += (out.size() > 1 ? ", " : "") + std::to_string(b);
    return out + "}";
}

std::string describe(const PadRead& read) {
    char sticks[128];
    std::snprintf(sticks, sizeof sticks, "left stick (%.2f, %.2f), right stick (%.2f, %.2f)",
                  read.stick[0][0], read.stick[0][1], read.stick[1][0], read.stick[1][1]);
    return "buttons " + bits(read.buttons) + ", commands " + bits(read.commands) + ", " + sticks;
}

std::string expectation(const PadRow& row) {
    std::string out = "buttons " + bits(row.buttons) + ", commands " + bits(row.commands);
    if (row.stick >= 0)
        out += std::string(row.stick == 0 ? ", left" : ", right") + " stick at (" +
               std::to_string(row.stickX) + ", " + std::to_string(row.stickY) + ")";
    return out;
}

// ---------------------------------------------------------------------------------------------
// The run

enum class Step {
    Window,  // the screen shows the menu inside the window
    Focus,   // the window has the keyboard focus and the input layer a keyboard
    Down,    // Down held: the cursor moves
    DownUp,
    Return,  // Return held: read as a key, and no decision
    ReturnUp,
    Enter,  // keypad Enter held: the decision
    EnterUp,
    PadPlug,    // a virtual controller plugged in: the input layer's pad, XInput
    PadRows,    // each control alone
    PadUnplug,  // unplugged: the pad reads nothing
    Close,      // the window's close: the run ends
    GaveUp,
};

constexpr const char* kStepNames[] = {
    "window",   "focus",           "down",         "down released",
    "return",   "return released", "keypad enter", "keypad enter released",
    "pad plug", "pad rows",        "pad unplug",   "close",
    "gave up"};
static_assert(std::size(kStepNames) == static_cast<std::size_t>(Step::GaveUp) + 1);

class WindowApp : public TolmApp {
public:
    WindowApp(d3d9::Script& device, std::string framebuffer, std::vector<std::uint8_t> expected,
              fs::path output)
        : m_device(device),
          m_framebuffer(std::move(framebuffer)),
          m_expected(std::move(expected)),
          m_output(std::move(output)) {}

    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, m_loadWaits)) return 0;
            sawLoaded = true;
            // The screen is drawn alone: the boot sequence and its logos go.
            getSequenceManager()->pop();
            setBackgroundColor(vantor::golden_test::kGoldenBackground);
            m_layout = std::make_unique<vantor::UIDataBase>();
            if (!m_layout->load(vantor::golden_test::kGoldenMenuPath))
                problems.push_back("cannot load the menu screen's layout");
            m_layout->animate(0.0f);
            m_menu = vantor::golden_test::buildGoldenMenu(problems);
            return 0;
        }
        if (m_menu && m_menuInputs) m_menu->handleInputs(frameTime);
        if (++m_runFrames > kRunFrames)
            giveUp("the run went on for " + std::to_string(kRunFrames) + " frames");
        step();
        ++m_stepFrames;
        return 0;
    }

    void onDraw(mgfx::CDX9GraphicsDevice* device) override {
        TolmApp::onDraw(device);
        if (m_layout) m_layout->render(false);
        if (m_menu) m_menu->render();
    }

    int onFinalize() override {
        unplug();
        m_menu.reset();
        m_layout.reset();
        return TolmApp::onFinalize();
    }

    bool sawLoaded = false;
    Step reached = Step::Window;
    std::vector<std::string> problems;
    // Each step and the frame (after loading) it began on.
    std::string trail;

private:
    // The next frame is the first (frame 0) of the step, or of its next phase.
    void restart() { m_stepFrames = -1; }

    void enter(Step next) {
        m_step = next;
        restart();
        if (next != Step::GaveUp) reached = next;
        trail += std::string(kStepNames[static_cast<int>(next)]) + " at frame " +
                 std::to_string(m_runFrames) + "; ";
    }

    void problem(const std::string& text) {
        problems.push_back(std::string(kStepNames[static_cast<int>(m_step)]) + ": " + text);
    }

    void giveUp(const std::string& text) {
        if (m_step == Step::GaveUp) return;
        problem(text);
        unplug();
        enter(Step::GaveUp);
        vantor::requestExit();
    }

    bool over(int frames) const { return m_stepFrames >= frames; }

    void key(const char* action, const char* name) {
        const ToolRun run = xdotool({action, name});
        if (run.code != 0) problem(std::string("xdotool ") + action + " " + name + " failed");
    }

    void step() {
        switch (m_step) {
            case Step::Window:
                return stepWindow();
            case Step::Focus:
                return stepFocus();
            case Step::Down:
                if (m_stepFrames == 0) key("keydown", "Down");
                if (m_menu->getCursorIndex() != vantor::golden_test::kGoldenMenuCursor) {
                    if (m_menu->getInputResult() != 2)
                        problem("the cursor moved with the input result " +
                                std::to_string(m_menu->getInputResult()) + ", not 2 (moved)");
                    key("keyup", "Down");
                    return enter(Step::DownUp);
                }
                if (over(kInputFrames)) giveUp("Down did not move the cursor");
                return;
            case Step::DownUp:
                if (vantor::isKeyboardKey(kUsageDown, vantor::PAD_QUERY_HELD)) {
                    if (over(kInputFrames)) giveUp("Down stays held");
                    return;
                }
                if (m_menu->getCursorIndex() != vantor::golden_test::kGoldenMenuCursor + 1)
                    problem("one press of Down left the cursor at " +
                            std::to_string(m_menu->getCursorIndex()));
                return enter(Step::Return);
            case Step::Return:
            case Step::ReturnUp:
                return stepReturn();
            case Step::Enter:
                if (m_stepFrames == 0) key("keydown", "KP_Enter");
                if (m_menu->getInputResult() == 0) {
                    if (m_menu->getCursorIndex() != vantor::golden_test::kGoldenMenuCursor + 1)
                        problem("the decision is on line " +
                                std::to_string(m_menu->getCursorIndex()));
                    key("keyup", "KP_Enter");
                    return enter(Step::EnterUp);
                }
                if (over(kInputFrames)) giveUp("keypad Enter did not decide the menu");
                return;
            case Step::EnterUp:
                if (vantor::isKeyboardKey(kUsageKeypadEnter, vantor::PAD_QUERY_HELD)) {
                    if (over(kInputFrames)) giveUp("keypad Enter stays held");
                    return;
                }
                // The pad's controls must not reach the menu.
                m_menuInputs = false;
                return enter(Step::PadPlug);
            case Step::PadPlug:
                return stepPadPlug();
            case Step::PadRows:
                return stepPadRows();
            case Step::PadUnplug:
                return stepPadUnplug();
            case Step::Close:
                return stepClose();
            case Step::GaveUp:
                return;
        }
    }

    void stepWindow() {
        if (m_windowId.empty()) {
            char title[256] = {};
            win32::GetWindowTextA(getWindow(), title, sizeof title);
            m_title = title;
            m_windowId =
                firstLine(xdotool({"search", "--onlyvisible", "--name", exactly(m_title)}).out);
        }
        if (!m_windowId.empty()) {
            const ToolRun geometry = xdotool({"getwindowgeometry", "--shell", m_windowId});
            Area area;
            if (geometry.code == 0 && parseGeometry(geometry.out, area)) {
                m_area = area;
                GoldenFrame shot;
                shot.name = "window_menu";
                m_screenProblem = readScreenArea(m_framebuffer, area, shot);
                if (m_screenProblem.empty()) {
                    if (sameColours(shot, m_expected)) {
                        // The window keeps its picture; the frames after it need no pixels.
                        m_device.rasterize = false;
                        return enter(Step::Focus);
                    }
                    m_shot = std::move(shot);
                }
            }
        }
        if (!over(kWindowFrames)) return;
        if (m_windowId.empty()) return giveUp("no visible window is titled \"" + m_title + "\"");
        std::string text = "the window (" + std::to_string(m_area.width) + " x " +
                           std::to_string(m_area.height) + " at " + std::to_string(m_area.x) +
                           ", " + std::to_string(m_area.y) + ") never showed the menu screen";
        if (!m_screenProblem.empty()) text += ": " + m_screenProblem;
        if (!m_shot.bgra.empty())
            text +=
                ": " + z64test::goldenCompare(
                           m_shot,
                           z64test::sourceRoot() / vantor::golden_test::kGoldenFolder / "menu.png",
                           m_output);
        giveUp(text);
    }

    void stepFocus() {
        if (m_stepFrames == 0 && xdotool({"windowfocus", m_windowId}).code != 0)
            problem("xdotool windowfocus failed");
        const bool focused = firstLine(xdotool({"getwindowfocus"}).out) == m_windowId;
        if (focused && vantor::getInputKeyboard() != nullptr) return enter(Step::Down);
        if (over(kScanFrames))
            giveUp(focused ? "the input layer found no keyboard" : "the window has no focus");
    }

    // The input layer's keys have no Return: held, it is a key and nothing more.
    void stepReturn() {
        if (m_menu->getInputResult() == 0) return giveUp("Return decided the menu");
        if (m_step == Step::Return) {
            if (m_stepFrames == 0) key("keydown", "Return");
            if (vantor::isKeyboardKey(kUsageReturn, vantor::PAD_QUERY_HELD)) {
                key("keyup", "Return");
                return enter(Step::ReturnUp);
            }
            if (over(kInputFrames)) giveUp("Return did not reach the keyboard");
            return;
        }
        if (!vantor::isKeyboardKey(kUsageReturn, vantor::PAD_QUERY_HELD)) return enter(Step::Enter);
        if (over(kInputFrames)) giveUp("Return stays held");
    }

    void stepPadPlug() {
        if (m_stepFrames == 0) {
            if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
                return giveUp("the window layer has not started SDL's controllers");
            SDL_VirtualJoystickDesc desc;
            SDL_zero(desc);
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.name = "window test pad";
            const int index = SDL_JoystickAttachVirtualEx(&desc);
            if (index < 0) return giveUp(std::string("no virtual controller: ") + SDL_GetError());
            if (!SDL_IsGameController(index))
                problem("SDL gives the virtual controller no mapping");
            m_joystick = SDL_JoystickOpen(index);
            if (m_joystick == nullptr)
                return giveUp(std::string("cannot open the virtual controller: ") + SDL_GetError());
            m_joystickId = SDL_JoystickInstanceID(m_joystick);
            setControl(SDL_CONTROLLER_AXIS_TRIGGERLEFT, true, kAxisLow);
            setControl(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true, kAxisLow);
        }
        if (vantor::getInputPad() != nullptr) {
            if (!vantor::isInputPadXInput()) problem("the pad is not taken for an XInput pad");
            if (!vantor::getPadButtonSwap()) problem("the confirm/cancel swap is off");
            m_row = -1;
            m_pressed = false;
            return enter(Step::PadRows);
        }
        if (over(kScanFrames)) giveUp("the input layer found no pad");
    }

    void setControl(int control, bool axis, std::int16_t value) {
        const int result =
            axis ? SDL_JoystickSetVirtualAxis(m_joystick, control, value)
                 : SDL_JoystickSetVirtualButton(m_joystick, control, static_cast<Uint8>(value));
        if (result != 0) problem(std::string("cannot move a control: ") + SDL_GetError());
    }

    void move(const PadRow& row, bool pressed) {
        if (row.button >= 0) {
            setControl(row.button, false, pressed ? 1 : 0);
        } else {
            const bool trigger = row.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                                 row.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            setControl(row.axis, true, pressed ? row.value : trigger ? kAxisLow : 0);
        }
    }

    // Row by row: the control pressed until the reading is the row's (a row that reads as
    // nothing is held kQuietFrames), then let go until nothing reads.
    void stepPadRows() {
        const PadRead read = readInput();
        if (m_pressed) {
            const PadRow& row = kPadRows[m_row];
            const bool quiet = row.buttons == 0 && row.commands == 0 && row.stick < 0;
            const bool done = quiet ? over(kQuietFrames) : matches(read, row);
            if (quiet && !matches(read, row)) {
                problem(std::string(row.name) + " reads " + describe(read) + ", not nothing");
            } else if (!done && !over(kInputFrames)) {
                return;
            } else if (!done) {
                problem(std::string(row.name) + " reads " + describe(read) + ", not " +
                        expectation(row));
            }
            move(row, false);
            m_pressed = false;
            return restart();
        }
        if (!matches(read, kNothing)) {
            if (over(kInputFrames))
                giveUp(std::string(m_row < 0 ? "the pad at rest" : kPadRows[m_row].name) +
                       " still reads " + describe(read) + " when let go");
            return;
        }
        if (++m_row == static_cast<int>(std::size(kPadRows))) return enter(Step::PadUnplug);
        move(kPadRows[m_row], true);
        m_pressed = true;
        restart();
    }

    void stepPadUnplug() {
        if (m_stepFrames == 0) unplug();
        const mgfx::CDX9StandardPad* pad = vantor::getInputPad();
        if (pad == nullptr || pad->getCurrent().valid == 0) return enter(Step::Close);
        if (over(kInputFrames)) giveUp("the pad still reads after the controller was unplugged");
    }

    // The close a window manager sends for the window's close button.
    void stepClose() {
        if (m_stepFrames == 0) {
            SDL_Window* window = nullptr;
            for (Uint32 id = 1; id < 64 && window == nullptr; ++id) {
                SDL_Window* w = SDL_GetWindowFromID(id);
                if (w != nullptr && m_title == SDL_GetWindowTitle(w)) window = w;
            }
            if (window == nullptr) return giveUp("SDL has no window titled \"" + m_title + "\"");
            SDL_Event event;
            SDL_zero(event);
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_CLOSE;
            event.window.windowID = SDL_GetWindowID(window);
            if (SDL_PushEvent(&event) != 1)
                return giveUp(std::string("cannot push the close: ") + SDL_GetError());
        }
        if (over(kCloseFrames)) giveUp("the run did not end after the window's close");
    }

    // The virtual controller goes (while SDL lives; its end takes the controller with it).
    void unplug() {
        if (m_joystick == nullptr) return;
        if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
            SDL_JoystickClose(m_joystick);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == m_joystickId)
                    SDL_JoystickDetachVirtual(i);
        }
        m_joystick = nullptr;
    }

    d3d9::Script& m_device;
    std::string m_framebuffer;
    std::vector<std::uint8_t> m_expected;
    fs::path m_output;
    Step m_step = Step::Window;
    int m_stepFrames = 0;
    int m_runFrames = 0;
    int m_loadWaits = 0;
    bool m_menuInputs = true;
    std::unique_ptr<vantor::UIDataBase> m_layout;
    std::unique_ptr<vantor::SimpleMenu> m_menu;
    std::string m_title;
    std::string m_windowId;
    Area m_area;
    GoldenFrame m_shot;
    std::string m_screenProblem;
    SDL_Joystick* m_joystick = nullptr;
    SDL_JoystickID m_joystickId = -1;
    int m_row = -1;
    bool m_pressed = false;
};

class DesktopWindowRun : public SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        if (HasFatalFailure()) return;
        const char* framebufferFile = std::getenv("Z64_XVFB_FRAMEBUFFER");
        ASSERT_TRUE(framebufferFile != nullptr && *framebufferFile != '\0' &&
                    std::getenv("DISPLAY") != nullptr)
            << "run this test under src/app/entry/run_under_xvfb.sh (ctest -L window), which "
               "starts the X server it reads";
        framebuffer = framebufferFile;
        ASSERT_EQ(xdotool({"version"}).code, 0) << "xdotool (Debian package xdotool) is missing";
        d3d9::UINT width = 0, height = 0;
        const fs::path expectedPath =
            z64test::sourceRoot() / vantor::golden_test::kGoldenFolder / "menu.png";
        ASSERT_TRUE(d3d9::readPng(expectedPath.c_str(), width, height, expected)) << expectedPath;
        ASSERT_EQ(width, vantor::golden_test::kGoldenWidth);
        ASSERT_EQ(height, vantor::golden_test::kGoldenHeight);
        factory->script().rasterize = true;
        ASSERT_TRUE(vantor::golden_test::writeGoldenMenuLayout(game));
        // SDL's software renderer, with no OpenGL under the window: Mesa's driver, unloaded when
        // SDL ends, leaves blocks that the leak checker reports from a module it no longer
        // knows. The pixels shown are the same.
        renderDriver.set("software");
        framebufferAcceleration.set("0");
        ASSERT_TRUE(desktop::start());
        started = true;
    }
    void TearDown() override {
        if (started) desktop::stop();
        SampleDataRun::TearDown();
    }

    void runWindow(WindowApp& app) {
        EXPECT_EQ(run(app), 0);
        ASSERT_TRUE(app.sawLoaded);
        for (const std::string& problem : app.problems) ADD_FAILURE() << problem;
        EXPECT_STREQ(kStepNames[static_cast<int>(app.reached)], "close") << app.trail;
        EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
    }

    z64test::ScopedEnv renderDriver{"SDL_RENDER_DRIVER"};
    z64test::ScopedEnv framebufferAcceleration{"SDL_FRAMEBUFFER_ACCELERATION"};
    std::string framebuffer;
    std::vector<std::uint8_t> expected;
    bool started = false;
};

TEST_F(DesktopWindowRun, ShowsTheScreenTakesKeysAndPadsAndEndsOnItsClose) {
    WindowApp app(factory->script(), framebuffer, expected,
                  fs::path(oldDirectory) / vantor::golden_test::kGoldenOutput);
    runWindow(app);
}

// The same run with the frames drawn through OpenGL, as the program's window draws them.
class DesktopWindowGlRun : public DesktopWindowRun {
protected:
    void SetUp() override {
        DesktopWindowRun::SetUp();
        if (HasFatalFailure()) return;
        if (!desktop::startRenderer(true)) GTEST_SKIP() << "no OpenGL context";
    }
    void TearDown() override {
        d3d9::setDrawBackend(nullptr);
        DesktopWindowRun::TearDown();
    }
};

TEST_F(DesktopWindowGlRun, ShowsTheScreenDrawnThroughOpenGl) {
    WindowApp app(factory->script(), framebuffer, expected,
                  fs::path(oldDirectory) / vantor::golden_test::kGoldenOutput);
    runWindow(app);
}

}  // namespace
