// The program: the application object and the process's main routine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "app/entry/entry.h"
#include "app/entry/frame_watchdog.h"
#include "app/entry/input_script.h"
#include "app/entry/save_hold.h"
#include "app/framework/active_object_registry.h"
#include "app/framework/framework_services.h"
#include "app/main/tolm_app.h"
#include "battle/btl_globals.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/snapshots.h"
#include "platform/win32/win32.h"
#include "platform/window/desktop.h"

namespace {

// Frames a run with Z64_CLOSE_ON_SCREEN plays with that screen on top before its window is
// closed. The title's demo movie (about 117 frames) runs as a game mode above it and is not
// counted: nearly all the title's own frames are its press-start screen's, about five seconds
// of its music.
constexpr unsigned long kFramesOnCloseScreen = 300;

// Counts the frames the game thread runs and keeps the screen each ended on, for the closing line.
// With Z64_CLOSE_ON_SCREEN=<mode type name> it closes the window (as a user would) after
// kFramesOnCloseScreen frames on that screen: a headless run whose way there depends on the
// loading thread's speed then ends the same way on any machine.
// With Z64_FRAME_WATCHDOG and Z64_INPUT_SCRIPT, it watches its frames and plays a script.
class CountingApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        ++frames;
        if (watchdog != nullptr) watchdog->beat();
        return TolmApp::onUpdate(frameTime);
    }
    int onLateUpdate(float frameTime) override {
        const int result = TolmApp::onLateUpdate(frameTime);
        screen = currentGameModeTypeName();
        if (closeScreen != nullptr && screen != nullptr && std::strcmp(screen, closeScreen) == 0 &&
            ++framesOnCloseScreen == kFramesOnCloseScreen)
            win32::PostMessageA(getWindow(), win32::WM_CLOSE, 0, 0);
        if (input != nullptr && input->endFrame(currentSequence()))
            win32::PostMessageA(getWindow(), win32::WM_CLOSE, 0, 0);
        return result;
    }
    int onFinalize() override {
        if (watchdog != nullptr) {
            watchdog->stop();
            std::fprintf(stderr, "z64: frame watchdog: longest frame %lld ms (frame %llu)\n",
                         static_cast<long long>(watchdog->longestFrame().count() / 1000),
                         static_cast<unsigned long long>(watchdog->longestFrameNumber()));
        }
        if (input != nullptr) {
            std::fprintf(stderr, "z64: input script: %d frames after the hand-over; screens:",
                         static_cast<int>(input->framesRun()));
            for (std::size_t i = 0; i < input->screenCount(); ++i)
                std::fprintf(stderr, " %s", input->screen(i));
            std::fprintf(stderr, "; field maps:");
            for (std::size_t i = 0; i < input->fieldMapCount(); ++i)
                std::fprintf(stderr, " %d", static_cast<int>(input->fieldMap(i)));
            std::fprintf(stderr, "; field states:");
            for (std::size_t i = 0; i < input->fieldStateCount(); ++i)
                std::fprintf(stderr, " %d", static_cast<int>(input->fieldState(i)));
            std::fprintf(stderr,
                         "; battle attacks: %d; battle hits: %d; monsters felled: %d; "
                         "hud popups: %d\n",
                         static_cast<int>(battleAttacksPlayed),
                         static_cast<int>(battleHitsResolved),
                         static_cast<int>(battleMonstersFelled),
                         static_cast<int>(battleHudPopups));
        }
        return TolmApp::onFinalize();
    }
    unsigned long frames = 0;
    // A name from the constant table of mode types; null while no game mode runs.
    const char* screen = nullptr;
    const char* closeScreen = nullptr;
    unsigned long framesOnCloseScreen = 0;
    FrameWatchdog* watchdog = nullptr;
    InputScriptRun* input = nullptr;

protected:
    void onTitleHandOver() override {
        if (input != nullptr) input->handOver();
    }
};

// Made before main runs, as the framework expects.
CountingApp app;

// Z64_SNAPSHOT=<folder> and Z64_SNAPSHOT_EVERY=<n>: PNGs of presented frames (d3d9/snapshots.h).
void readSnapshotSettings() {
    const char* folder = std::getenv("Z64_SNAPSHOT");
    const char* every = std::getenv("Z64_SNAPSHOT_EVERY");
    d3d9::SnapshotPolicy policy;
    if (!d3d9::snapshotPolicyFromSettings(folder, every, policy)) return;
    if (every != nullptr && policy.every == 0) {
        std::fprintf(stderr,
                     "z64: Z64_SNAPSHOT_EVERY=%s is not a number from 1 to 1000000000; "
                     "only the last frame is written\n",
                     every);
    }
    d3d9::setSnapshotPolicy(policy);
}

}  // namespace

int main() {
    // The start-up steps, the heaps, the device and the heap report go to standard error
    // (Z64_QUIET=1 keeps them off).
    vantor::setDebugOutput(true);
    // The graphics stand-in draws into its targets in the program (tests leave it off), unless
    // Z64_RASTERIZE=0 (the soak runs, which check memory, not pictures); both settings must be in
    // place before anything makes a device.
    const char* rasterize = std::getenv("Z64_RASTERIZE");
    d3d9::setRasterizeDefault(rasterize == nullptr || std::strcmp(rasterize, "0") != 0);
    readSnapshotSettings();
    // Z64_WINDOW=1: a desktop window shows the frames and takes the keyboard and pads.
    const char* window = std::getenv("Z64_WINDOW");
    const bool windowed = window != nullptr && std::strcmp(window, "1") == 0 && desktop::start();
    // Z64_RENDERER=gl or soft: OpenGL (the default in the window) or the software rasteriser.
    if (rasterize == nullptr || std::strcmp(rasterize, "0") != 0) desktop::startRenderer(windowed);
    // Z64_SAVE_HOLD=1: a save stops half written (for the killed-save test).
    armSaveHoldFromEnvironment();
    app.closeScreen = std::getenv("Z64_CLOSE_ON_SCREEN");
    if (app.closeScreen != nullptr && *app.closeScreen == '\0') app.closeScreen = nullptr;
    // Made before the engine heaps exist, so that they hold nothing of these.
    InputScript script;
    std::unique_ptr<InputScriptRun> input;
    if (inputScriptFromEnvironment(script)) {
        input = std::make_unique<InputScriptRun>(std::move(script));
        input->plugDevices();
        app.input = input.get();
    }
    std::unique_ptr<FrameWatchdog> watchdog;
    if (const int seconds = frameWatchdogSecondsFromEnvironment(); seconds > 0) {
        watchdog = std::make_unique<FrameWatchdog>(std::chrono::seconds(seconds),
                                                   &endProgramOnFrameOverrun);
        app.watchdog = watchdog.get();
    }
    std::printf("z64: starting\n");
    std::fflush(stdout);
    const int code = winMain(app);
    app.watchdog = nullptr;
    app.input = nullptr;
    if (windowed) desktop::stop();
    std::printf("z64: ended with code %d after %lu frames on screen %s\n", code, app.frames,
                app.screen != nullptr ? app.screen : "none");
    return code;
}
