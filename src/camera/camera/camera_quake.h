// A camera quake: shakes the camera for a while along the shape of a record of the camera-quake
// table. Six envelopes, two per axis (x, y, z), bound the offset; each frame the offset takes a
// random whole number between the two bounds of each axis, in the camera's world units (a bound
// of 0.05 allows up to 5 units). The envelopes run on the quake's own clock: frame 60 of a record
// falls at the end of the duration, whatever the duration. A quake with a duration of 0 or below
// shakes with the first keys' bounds until it is stopped. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"
#include "scene/curve/envelope.h"

namespace mgfx {
class IMemoryAllocator;
}  // namespace mgfx

class CameraQuake {
public:
    class Envelope : public vantor::VNEnvelope {};

    static constexpr int kEnvelopeCount = 6;

    // Idle, duration and elapsed 0, six empty envelopes.
    CameraQuake();
    virtual ~CameraQuake();
    CameraQuake(const CameraQuake&) = delete;
    CameraQuake& operator=(const CameraQuake&) = delete;

    // Shakes along record quakeId for duration seconds: each envelope is replaced by one loaded
    // from its record ("num" held to 1..16), and any non-zero "bLoop" makes the quake loop. The
    // elapsed time and an earlier loop flag stay. An id without a record changes nothing.
    void start(std::int32_t quakeId, float duration);
    // Idle; duration, elapsed and the loop flag cleared.
    void stop();
    // Advances the run by dt and the envelopes by dt / duration. A run that passes its duration
    // wraps when looping, else ends (idle, elapsed 0) while the envelopes still advance.
    void update(float dt);
    // The offset (x, y, z, 0): per axis a random integer between the two bounds x 100, each
    // truncated toward zero; (0, 0, 0, 0) while idle.
    Vector4 getOffset() const;

    bool isActive() const { return m_active; }
    bool isLooping() const { return m_loop; }
    float getDuration() const { return m_duration; }
    float getElapsed() const { return m_elapsed; }
    // Envelope i (0..5); null only when it could not be allocated.
    const Envelope* getEnvelope(int i) const { return m_envelopes[i].envelope; }

private:
    struct Slot {
        Envelope* envelope = nullptr;
        mgfx::IMemoryAllocator* heap = nullptr;
    };

    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    bool m_loop = false;
    bool m_active = false;
    Slot m_envelopes[kEnvelopeCount];
};
