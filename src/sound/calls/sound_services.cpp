// The installed sound services and the neutral ones.
#include "sound/calls/sound_services.h"

namespace {
SoundServices g_neutral;
SoundServices* g_installed = nullptr;
}  // namespace

SoundServices& soundServices() { return g_installed != nullptr ? *g_installed : g_neutral; }

void setSoundServices(SoundServices* services) { g_installed = services; }
