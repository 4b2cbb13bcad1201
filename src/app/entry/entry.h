// Process entry and the game thread: the single-instance lock, the store platform's start and
// end, the game thread's frame loop and message pump, and the entry thread's wait.
//
// The process flags are single bytes with one writer (the game thread) polled by the entry
// thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32/win32.h"

namespace vantor {
class VNFramework;
}

struct ProcessFlags {
    std::atomic<std::uint8_t> started{0};
    std::atomic<std::uint8_t> initFailed{0};
    std::atomic<std::uint8_t> quitRequested{0};
    std::atomic<std::uint8_t> finished{0};
};
// The process's flags (tests reset them between runs).
ProcessFlags& processFlags();
void resetProcessFlags();

// The process's main routine: 0 for a normal end, a refused second copy or a missing store
// platform; 1 when the framework failed to initialise.
int winMain(vantor::VNFramework& framework);
// The named instance lock; null, said on standard error, when another copy holds it or the lock
// cannot be taken.
win32::HANDLE createInstanceMutex(const char* name);
void gameThreadMain();
int onProcessStart();
int onProcessStop();
void initRootPathPrefix();
// The type name of the mode on top of layer 0 of the current game-mode manager (the screen the
// game shows); null without a manager or a mode. Game thread.
const char* currentGameModeTypeName();
// "ROOT:" + path for a path without a ':'; the path itself otherwise. Valid until the next
// call; null when the path does not fit (507 bytes with its terminator).
const char* withRootPrefix(const char* path);
