// Provisional: the least field HUD advertise core, the emotion icons shown over characters.
//
// Two maps of icons: one keyed by character id, one keyed by an enemy symbol's key. Setting an
// icon for a key replaces the key's icon. Exists while constructed; null outside a field. Game
// thread only.
#pragma once

#include <cstdint>
#include <map>

#include "app/memory/singleton.h"

class FMICharacter;

class FMAdvertiseCore : public vantor::VNSingleton<FMAdvertiseCore> {
public:
    struct EmotionIcon {
        std::int32_t kind = 0;
        FMICharacter* owner = nullptr;  // not owned
        std::int32_t flag = 0;
    };

    FMAdvertiseCore() : VNSingleton(this) {}
    ~FMAdvertiseCore() override = default;

    void setEmotionIcon(std::int32_t charaId, std::int32_t kind, FMICharacter* owner,
                        std::int32_t flag);
    void removeEmotionIcon(std::int32_t charaId);
    void setKeyedEmotionIcon(std::int32_t key, std::int32_t kind, FMICharacter* owner);
    void removeKeyedEmotionIcon(std::int32_t key);

    const std::map<std::int32_t, EmotionIcon>& emotionIcons() const { return m_icons; }
    const std::map<std::int32_t, EmotionIcon>& keyedEmotionIcons() const { return m_keyed; }

private:
    std::map<std::int32_t, EmotionIcon> m_icons;
    std::map<std::int32_t, EmotionIcon> m_keyed;
};
