// A value envelope that runs from a start value to an end value and then stops.
//
// So far without the engine's curve table: the curve index is kept but the run is linear, and
// 'rate' is the length of the run in seconds. Game thread only.
#pragma once

#include <cstdint>

namespace vantor {

class VNEnvelope {
public:
    virtual ~VNEnvelope() = default;
    // Starts a run from *start to *end.
    void loadCurve(std::int32_t curveIndex, const float* start, const float* end, float rate,
                   void* reserved);
    virtual void advance(float frameTime);
    virtual bool isRunning() const { return m_running; }

    float value() const { return m_value; }
    std::int32_t curveKind() const { return m_curveKind; }
    void setCurveKind(std::int32_t kind) { m_curveKind = kind; }

protected:
    std::int32_t m_curveKind = -1;
    bool m_running = false;
    float m_start = 0.0f;
    float m_end = 0.0f;
    float m_length = 0.0f;
    float m_time = 0.0f;
    float m_value = 0.0f;
};

template <class T>
class VNCurve : public VNEnvelope {};

}  // namespace vantor
