// The least advertise core's emotion icons.
#include "field/hud/fm_advertise_core.h"

void FMAdvertiseCore::setEmotionIcon(std::int32_t charaId, std::int32_t kind, FMICharacter* owner,
                                     std::int32_t flag) {
    m_icons[charaId] = EmotionIcon{kind, owner, flag};
}

void FMAdvertiseCore::removeEmotionIcon(std::int32_t charaId) { m_icons.erase(charaId); }

void FMAdvertiseCore::setKeyedEmotionIcon(std::int32_t key, std::int32_t kind,
                                          FMICharacter* owner) {
    m_keyed[key] = EmotionIcon{kind, owner, 1};
}

void FMAdvertiseCore::removeKeyedEmotionIcon(std::int32_t key) { m_keyed.erase(key); }
