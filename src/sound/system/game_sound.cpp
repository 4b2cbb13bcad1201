// The game's sound front: its once-only start.
#include "sound/system/game_sound.h"

#include <atomic>

namespace vantor {
namespace {

std::atomic<bool> g_gameSoundStarted{false};
std::atomic<GameSoundSetupHook> g_setupHook{nullptr};

bool runGameSoundSetup(int setup) {
    const GameSoundSetupHook hook = g_setupHook.load();
    return hook == nullptr || hook(setup);
}

}  // namespace

bool startGameSound() {
    if (g_gameSoundStarted.load()) return false;
    // The sound-effect tables, then the voice language.
    if (!runGameSoundSetup(0) || !runGameSoundSetup(1)) return false;
    bool expected = false;
    return g_gameSoundStarted.compare_exchange_strong(expected, true);
}

bool isGameSoundStarted() { return g_gameSoundStarted.load(); }

void setGameSoundSetupHook(GameSoundSetupHook hook) { g_setupHook.store(hook); }

void resetGameSoundForTest() { g_gameSoundStarted.store(false); }

}  // namespace vantor
