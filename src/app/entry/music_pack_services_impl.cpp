// The extras' implementation of the music-pack services.
#include "app/entry/music_pack_services_impl.h"

#include "extra/dlc_bgm.h"

namespace {
// Answers pack queries by looking the registry up again on each call, so the one shared object
// works before the registry is created and after it is destroyed; installing only points the
// global services at it.
MusicPackServicesImpl g_musicPackServices;
}  // namespace

std::int32_t MusicPackServicesImpl::packCount() {
    const DLCBgm* registry = DLCBgm::instance();
    return registry != nullptr ? registry->packCount() : 0;
}

bool MusicPackServicesImpl::hasPack(std::int32_t number) {
    const DLCBgm* registry = DLCBgm::instance();
    return registry != nullptr && registry->hasPack(number);
}

void installMusicPackServices() { setMusicPackServices(&g_musicPackServices); }

void uninstallMusicPackServices() { setMusicPackServices(nullptr); }

bool musicPackServicesInstalled() { return &musicPackServices() == &g_musicPackServices; }
