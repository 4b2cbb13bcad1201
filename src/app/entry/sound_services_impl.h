// The sound calls' services, answered from the extras' downloadable music registry (none while it
// does not exist), the player's music selections, the heard-music set of the system data and
// the system options. The program's entry installs them for the run. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/calls/sound_services.h"

class SoundServicesImpl : public SoundServices {
public:
    bool hasMusicRegistry() override;
    void findTargetsFor(const char* path, std::vector<std::int32_t>* groups) override;
    bool hasBgmAssignment(std::int32_t group) override;
    bool drawBgmAssignment(std::int32_t group, std::int32_t* pack, std::int32_t* track) override;
    bool getPackTrack(std::int32_t pack, std::int32_t track, DownloadableTrack* out) override;

    void setBgmHeard(std::int32_t number, bool heard) override;
    bool isBgmHeard(std::int32_t number) override;

    std::int32_t voiceLanguageOption() override;
    std::int32_t voiceVolumeOption() override;
};

// Installs the process's SoundServicesImpl; uninstall restores the neutral services.
void installSoundServices();
void uninstallSoundServices();
bool soundServicesInstalled();

// Installs the services for a scope.
class ScopedSoundServices {
public:
    ScopedSoundServices() { installSoundServices(); }
    ~ScopedSoundServices() { uninstallSoundServices(); }
    ScopedSoundServices(const ScopedSoundServices&) = delete;
    ScopedSoundServices& operator=(const ScopedSoundServices&) = delete;
};
