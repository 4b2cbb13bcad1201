// The provisional effect timeline player: state only.
#include "camera/effect_player.h"

bool EzEffectPlayer::load(const std::string& path) {
    m_path = path;
    return true;
}

void EzEffectPlayer::update(float dt) {
    if (dt > 0.0f) m_elapsed += dt;
}

void EzEffectPlayer::draw(const Camera*) {}
