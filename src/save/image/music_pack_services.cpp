// The installed music-pack services.
#include "save/image/music_pack_services.h"

namespace {
// Starts out installed, so the accessor can dereference the pointer without a check; a null
// install points back here instead of storing null.
MusicPackServices g_neutralMusicPackServices;
MusicPackServices* g_musicPackServices = &g_neutralMusicPackServices;
}  // namespace

MusicPackServices& musicPackServices() { return *g_musicPackServices; }

void setMusicPackServices(MusicPackServices* services) {
    g_musicPackServices = services != nullptr ? services : &g_neutralMusicPackServices;
}
