// The slot writer's hold setting.
#include "app/entry/save_hold.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "save/modes/slot_files.h"

namespace {

// Arming hands the slot writer a hook that reports and then sleeps forever, so the thread that
// calls it never gets back to its write.
[[noreturn]] void holdSaveForever() {
    std::fprintf(stderr, "z64: the save is held with half of the slot file written\n");
    std::fflush(stderr);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

bool armSaveHoldFromEnvironment() {
    const char* hold = std::getenv("Z64_SAVE_HOLD");
    // Only the exact text 1 arms the hold; 01 does not.
    if (hold == nullptr || std::strcmp(hold, "1") != 0) return false;
    setSlotWriteMidwayHook(&holdSaveForever);
    return true;
}
