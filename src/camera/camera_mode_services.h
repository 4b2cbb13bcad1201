// What the cameras ask of the game modes, which live above them: whether a game mode runs, and
// a post effect on the current one (kind 3 a cross-fade with 0 and a time in seconds) through
// the post-effect manager of the newest live game-mode manager. The program's entry installs the
// real services; tests install their own. The neutral ones know no game mode and make nothing.
// Game thread only.
#pragma once

#include <cstdint>

class CameraModeServices {
public:
    virtual ~CameraModeServices() = default;
    virtual bool hasGameMode() { return false; }
    // Nothing happens when no game mode is active.
    virtual void requestPostEffect(std::int32_t /*kind*/, std::int32_t /*first*/,
                                   float /*seconds*/) {}
};

// The installed services (the neutral ones when none is installed).
CameraModeServices& cameraModeServices();
// Installs services that outlive their use; null restores the neutral ones. Answers the
// services installed before (null for the neutral ones).
CameraModeServices* setCameraModeServices(CameraModeServices* services);

class ScopedCameraModeServices {
public:
    explicit ScopedCameraModeServices(CameraModeServices* services)
        : m_previous(setCameraModeServices(services)) {}
    ~ScopedCameraModeServices() { setCameraModeServices(m_previous); }
    ScopedCameraModeServices(const ScopedCameraModeServices&) = delete;
    ScopedCameraModeServices& operator=(const ScopedCameraModeServices&) = delete;

private:
    CameraModeServices* m_previous;
};
