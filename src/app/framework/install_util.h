// The install hand-off between the application's load step (loading thread) and the boot
// sequence (game thread). Nothing is installed on this platform: the load step finds the utility
// idle at once and marks the install wait as over, and the boot sequence moves on when it sees the
// mark.
//
// Threading: each flag has one writer. loadingStarted and installWaitOver are written by the load
// step and read by the game thread; pending installs and installing by beginInstall. All are
// atomics, read and written without a lock. create and destroy run on the game thread (the
// application's initialise) and the entry thread (its finalise).
#pragma once

#include <atomic>
#include <cstdint>

#include "app/memory/singleton.h"

namespace mgfx {
class IMemoryAllocator;
}

// A progress record of an install: done out of total, with the percent last stored.
struct InstallProgress {
    std::int32_t done = 0;
    std::int32_t percent = 0;
    std::int32_t total = 0;
};

class InstallUtil : public vantor::VNSingleton<InstallUtil> {
public:
    InstallUtil();
    ~InstallUtil() override;

    // The application's utility from the default heap (object tag); null when out of memory or
    // when one exists already. destroy deletes it; without one it does nothing.
    static InstallUtil* create();
    static void destroy();

    // The load step has begun; 0.
    std::int32_t beginLoading();
    // An install runs: installing is set or installs are pending.
    bool isBusy() const;
    // The load step has finished waiting for installs; 0.
    std::int32_t endInstallWait();
    bool isInstallWaitOver() const;
    bool isLoadingStarted() const;
    // Marks one pending install as running (nothing calls it in this program).
    void beginInstall();

    // Adds amount to done and recomputes the percent as done x 99 / total (the first) or
    // done x 100 / total (the second); the percent is stored only when it changed, and the answer
    // says whether it did. A total of 0 or less leaves the percent as it is.
    static bool addProgress99(InstallProgress& progress, std::int32_t amount);
    static bool addProgress100(InstallProgress& progress, std::int32_t amount);

private:
    std::atomic<std::int32_t> m_pendingInstalls{0};
    std::atomic<bool> m_installing{false};
    std::atomic<bool> m_loadingStarted{false};
    std::atomic<bool> m_installWaitOver{false};
    mgfx::IMemoryAllocator* m_heap = nullptr;  // where create took the object from
};
