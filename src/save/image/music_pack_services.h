// What the music-selection kind asks of the extras: which downloadable music packs the
// registry holds. The program's entry installs the extras' implementation for the run; tests
// install their own. Until then, and after a null install, the neutral services answer that no
// pack is installed. Game thread only.
#pragma once

#include <cstdint>

class MusicPackServices {
public:
    virtual ~MusicPackServices() = default;

    // The number of music packs the registry holds (0 without a registry).
    virtual std::int32_t packCount() { return 0; }
    // Whether the registry holds the pack with this number.
    virtual bool hasPack(std::int32_t) { return false; }
};

// The installed services (the neutral ones when none is installed).
MusicPackServices& musicPackServices();
// Installs services that outlive their use; null restores the neutral ones.
void setMusicPackServices(MusicPackServices* services);
