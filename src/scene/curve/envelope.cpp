// The linear value envelope.
#include "scene/curve/envelope.h"

namespace vantor {

void VNEnvelope::loadCurve(std::int32_t curveIndex, const float* start, const float* end,
                           float rate, void*) {
    m_curveKind = curveIndex;
    m_start = start ? *start : 0.0f;
    m_end = end ? *end : 0.0f;
    m_length = rate > 0.0f ? rate : 0.0f;
    m_time = 0.0f;
    m_value = m_start;
    m_running = true;
    if (m_length == 0.0f) {
        m_value = m_end;
        m_running = false;
    }
}

void VNEnvelope::advance(float frameTime) {
    if (!m_running) return;
    m_time += frameTime;
    if (m_time >= m_length) {
        m_value = m_end;
        m_running = false;
        return;
    }
    m_value = m_start + (m_end - m_start) * (m_time / m_length);
}

}  // namespace vantor
