// The program: the application object and the process's main routine.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/entry/entry.h"
#include "app/framework/framework_services.h"
#include "app/main/tolm_app.h"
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
class CountingApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        ++frames;
        return TolmApp::onUpdate(frameTime);
    }
    int onLateUpdate(float frameTime) override {
        const int result = TolmApp::onLateUpdate(frameTime);
        screen = currentGameModeTypeName();
        if (closeScreen != nullptr && screen != nullptr && std::strcmp(screen, closeScreen) == 0 &&
            ++framesOnCloseScreen == kFramesOnCloseScreen)
            win32::PostMessageA(getWindow(), win32::WM_CLOSE, 0, 0);
        return result;
    }
    unsigned long frames = 0;
    // A name from the constant table of mode types; null while no game mode runs.
    const char* screen = nullptr;
    const char* closeScreen = nullptr;
    unsigned long framesOnCloseScreen = 0;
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
    app.closeScreen = std::getenv("Z64_CLOSE_ON_SCREEN");
    if (app.closeScreen != nullptr && *app.closeScreen == '\0') app.closeScreen = nullptr;
    std::printf("z64: starting\n");
    std::fflush(stdout);
    const int code = winMain(app);
    if (windowed) desktop::stop();
    std::printf("z64: ended with code %d after %lu frames on screen %s\n", code, app.frames,
                app.screen != nullptr ? app.screen : "none");
    return code;
}
