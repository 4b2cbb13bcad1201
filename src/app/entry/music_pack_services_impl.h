// The music-selection kind's services, answered from the extras' downloadable music registry
// (no pack while the registry does not exist). The program's entry installs them for the run.
// Game thread only.
#pragma once

#include <cstdint>

#include "save/image/music_pack_services.h"

class MusicPackServicesImpl : public MusicPackServices {
public:
    std::int32_t packCount() override;
    bool hasPack(std::int32_t number) override;
};

// Installs the process's MusicPackServicesImpl; uninstall restores the neutral services.
void installMusicPackServices();
void uninstallMusicPackServices();
bool musicPackServicesInstalled();

// Installs the services for a scope.
class ScopedMusicPackServices {
public:
    ScopedMusicPackServices() { installMusicPackServices(); }
    ~ScopedMusicPackServices() { uninstallMusicPackServices(); }
    ScopedMusicPackServices(const ScopedMusicPackServices&) = delete;
    ScopedMusicPackServices& operator=(const ScopedMusicPackServices&) = delete;
};
