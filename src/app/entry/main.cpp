// The program: the application object and the process's main routine.
#include <cstdio>

#include "app/entry/entry.h"
#include "app/framework/framework_services.h"
#include "app/framework/tolm_app.h"

namespace {

// Counts the frames the game thread runs, for the closing line.
class CountingApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        ++frames;
        return TolmApp::onUpdate(frameTime);
    }
    unsigned long frames = 0;
};

// Made before main runs, as the framework expects.
CountingApp app;

}  // namespace

int main() {
    // The start-up steps, the heaps, the device and the heap report go to standard error
    // (Z64_QUIET=1 keeps them off).
    vantor::setDebugOutput(true);
    std::printf("z64: starting\n");
    std::fflush(stdout);
    const int code = winMain(app);
    std::printf("z64: ended with code %d after %lu frames\n", code, app.frames);
    return code;
}
