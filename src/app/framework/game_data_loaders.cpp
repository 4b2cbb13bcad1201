// The two-half runner of the start-up data loader steps.
#include "app/framework/game_data_loaders.h"

#include <atomic>
#include <cstdint>
#include <span>

#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "app/memory/worker_thread.h"
#include "platform/win32/win32.h"
#include "system/files/file_faults.h"

namespace vantor {

namespace {

constexpr win32::DWORD kGameDataPauseMilliseconds = 10;

std::atomic<void (*)()> g_gameDataPause{nullptr};

void gameDataSleep() { win32::Sleep(kGameDataPauseMilliseconds); }

// One half of the table and the hooks it runs with.
struct GameDataHalf {
    const GameDataStepTable* steps;
    std::int32_t first;
    std::int32_t end;
    void (*pause)();
    bool (*quitting)();
};

// A failed step's line names the last file its loaders reported on this thread (the report
// itself gave the reason).
void reportFailedStep(std::int32_t n) {
    const FileFaultNote& fault = lastFileFault();
    if (fault.path[0] != '\0') {
        debugPrint("z64: start-up data step %d failed on %s; its tables are not loaded\n",
                   static_cast<int>(n), fault.path);
    } else {
        debugPrint("z64: start-up data step %d failed; its tables are not loaded\n",
                   static_cast<int>(n));
    }
}

std::uint32_t gameDataRunHalf(mgfx::CDX9SimpleThread*, void* argument) {
    const GameDataHalf& half = *static_cast<const GameDataHalf*>(argument);
    for (std::int32_t n = half.first; n < half.end; ++n) {
        const GameDataStep step = (*half.steps)[static_cast<std::size_t>(n)];
        if (step == nullptr) continue;
        if (half.quitting()) return 0;
        half.pause();
        // Each step runs whatever the others gave; a failed one only leaves its own tables.
        clearLastFileFault();
        if (!step()) reportFailedStep(n);
    }
    return 0;
}

}  // namespace

bool gameDataExitRequested() {
    const VNFramework* framework = getFramework();
    return framework != nullptr && framework->exitRequested.load() != 0;
}

bool runGameDataSteps(const GameDataStepTable& steps, const GameDataRunHooks& hooks) {
    void (*pause)() = hooks.pause != nullptr ? hooks.pause : &gameDataSleep;
    bool (*quitting)() = hooks.quitting != nullptr ? hooks.quitting : &gameDataExitRequested;
    GameDataHalf halves[2] = {
        {&steps, 0, kGameDataSecondHalf, pause, quitting},
        {&steps, kGameDataSecondHalf, kGameDataStepCount, pause, quitting},
    };
    void* const arguments[2] = {&halves[0], &halves[1]};
    runParallel(&gameDataRunHalf, std::span<void* const>(arguments));
    return true;
}

void setGameDataPause(void (*pause)()) { g_gameDataPause.store(pause); }
void (*gameDataPause())() { return g_gameDataPause.load(); }

}  // namespace vantor
