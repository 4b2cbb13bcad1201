// The runner of the start-up data loaders: a fixed table of 25 steps that fill the
// process-wide data tables on the loading thread (the game's table is game_data_table.h).
//
// The table runs in two halves (steps 0..11 and 12..24), each on a worker thread of its own;
// within a half the steps run in index order, each after a check of the quit query and a pause.
// A step that answers false is named on the debug output with the last file its loaders
// reported (file_faults.h); its own tables are not loaded, and every other step runs all the
// same.
// Steps whose tables do not exist yet are null and skipped. No two steps share a table.
// loadGameData and unloadGameData run on one thread at a time (the loading thread, then the
// entry thread); the steps run on the two workers.
#pragma once

#include <array>
#include <cstdint>

namespace vantor {

// A loader step: makes its table when missing, loads it and answers the load's result.
using GameDataStep = bool (*)();

inline constexpr std::int32_t kGameDataStepCount = 25;
// The first step of the second half.
inline constexpr std::int32_t kGameDataSecondHalf = 12;

// Steps in index order; absent steps are null.
using GameDataStepTable = std::array<GameDataStep, kGameDataStepCount>;

struct GameDataRunHooks {
    // Runs before each step; null: a 10 ms sleep.
    void (*pause)() = nullptr;
    // Asked before each step (before the pause); true ends the half. Null: the framework's
    // exitRequested.
    bool (*quitting)() = nullptr;
};

// Runs the table's two halves at once and waits for both. Always true.
bool runGameDataSteps(const GameDataStepTable& steps, const GameDataRunHooks& hooks);

// Replaces the pause before each step of loadGameData (null: the 10 ms sleep). For tests.
void setGameDataPause(void (*pause)());
void (*gameDataPause())();

// The framework's exitRequested; false without a framework.
bool gameDataExitRequested();

}  // namespace vantor
