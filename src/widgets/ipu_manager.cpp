// The provisional picture layer: state only.
#include "widgets/ipu_manager.h"

void IpuManager::update(float dt) {
    m_shownSeconds += dt;
    if (m_fadeLeft <= 0.0f) return;
    m_fadeLeft -= dt;
    if (m_fadeLeft < 0.0f) m_fadeLeft = 0.0f;
}

void IpuManager::showPicture(std::int32_t picture, bool) {
    m_picture = picture;
    m_shownSeconds = 0.0f;
}

void IpuManager::front(float fadeSeconds) {
    m_frontStarted = true;
    m_fadeLeft = fadeSeconds > 0.0f ? fadeSeconds : 0.0f;
}
