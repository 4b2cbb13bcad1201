// The provisional picture layer: state only.
#include "widgets/ipu_manager.h"

namespace {

float ipuRunDown(float left, float dt) {
    left -= dt;
    return left > 0.0f ? left : 0.0f;
}

}  // namespace

void IpuManager::update(float dt) {
    if (m_front.index < 0 && m_picture >= 0) {
        // The front picture was hidden: the layer lets it go, with its fade.
        m_picture = -1;
        m_crossFadeLeft = 0.0f;
    }
    m_shownSeconds += dt;
    if (m_fadeLeft > 0.0f) m_fadeLeft = ipuRunDown(m_fadeLeft, dt);
    if (m_crossFadeLeft > 0.0f) m_crossFadeLeft = ipuRunDown(m_crossFadeLeft, dt);
}

void IpuManager::showPicture(std::int32_t picture, bool) {
    m_picture = picture;
    m_front.index = picture;
    m_shownSeconds = 0.0f;
    m_crossFadeLeft = 0.0f;
}

void IpuManager::front(float fadeSeconds) {
    m_frontStarted = true;
    m_fadeLeft = fadeSeconds > 0.0f ? fadeSeconds : 0.0f;
}

void IpuManager::crossFade(std::int32_t picture, float fadeSeconds) {
    m_picture = picture;
    m_front.index = picture;
    m_shownSeconds = 0.0f;
    m_crossFadeLeft = fadeSeconds > 0.0f ? fadeSeconds : 0.0f;
}

bool IpuManager::isAnyFading() const { return m_fadeLeft > 0.0f || m_crossFadeLeft > 0.0f; }
