// Provisional: the least field sound core. It records its calls; the map's sound banks and the
// environment sounds come later. Made and deleted by the field mode; null outside a field. Game
// thread only.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"

class FMSoundCore : public vantor::VNSingleton<FMSoundCore> {
public:
    FMSoundCore() : VNSingleton(this) {}
    ~FMSoundCore() override = default;

    void initialize();
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void loadMapSounds(std::int32_t map);
    void release();
    void update(float dt);

    // Set when the environment changes; the world reads and clears it.
    bool environmentChange = false;
    FMCallLog calls;

private:
    bool m_enabled = true;
};
