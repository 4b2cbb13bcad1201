// The least field sound core: a record of its calls.
#include "field/world/fm_sound_core.h"

#include <string>

void FMSoundCore::initialize() { calls.add("initialize"); }

void FMSoundCore::setEnabled(bool enabled) {
    m_enabled = enabled;
    calls.add(std::string("setEnabled ") + (enabled ? "1" : "0"));
}

void FMSoundCore::loadMapSounds(std::int32_t map) {
    calls.add("loadMapSounds " + std::to_string(map));
}

void FMSoundCore::release() { calls.add("release"); }

void FMSoundCore::update(float /*dt*/) { calls.add("update"); }
