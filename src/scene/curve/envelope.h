// Keyed envelopes and typed curves.
//
// VNEnvelope runs over a list of keys (value, time in seconds, interpolation kind), holding the
// end value once past its last key, optionally looping. VNCurve<T> moves a value of type T
// from a start value to an end value by a fraction: the keyed envelope's value (a curve of the
// curve file) or one of the easing functions over a duration (a tween). Keys come one by one
// from the engine's default heap. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/model/gfx_math.h"

namespace mgfx {
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

struct CurveFileEntry;

// Interpolation kinds of a key.
enum : std::int32_t {
    ENVELOPE_KEY_SPLINE = 0,
    ENVELOPE_KEY_LINEAR = 1,
    ENVELOPE_KEY_HOLD = 2,
};

struct EnvelopeKey {
    float value;
    float time;  // seconds; a negative time ends the usable part of the list
    std::int32_t interpolation;
};

// A three-component vector held as four floats (like Vector4); all four are interpolated.
struct Vector3 {
    float x, y, z, w;
};

class VNEnvelope {
public:
    VNEnvelope();
    virtual ~VNEnvelope();
    VNEnvelope(const VNEnvelope&) = delete;
    VNEnvelope& operator=(const VNEnvelope&) = delete;

    // A key at frames / 60 seconds.
    virtual void addKeyFrames(float value, std::int16_t frames, std::int32_t interpolation);
    // Appends a key, takes its value as the end value and rewinds.
    virtual void addKey(float value, float time, std::int32_t interpolation);
    // Appends the entry's first num keys (at most 16; times frame / 60), end value from the last
    // of them, loop flag from bLoop = 1, and rewinds. num 0 or less changes nothing.
    virtual void loadFromCurveEntry(const CurveFileEntry& entry);
    virtual void setLoop(bool loop);
    virtual void setEndValue(float value);
    virtual float getValue() const;
    virtual float getTime() const;
    virtual float getLength() const;
    // The value at length x fraction past the first key's time, changing nothing: the end
    // value outside 0..1, 0 without keys.
    virtual float evaluateAt(float fraction) const;
    virtual void advance(float dt);
    virtual bool isRunning() const;
    // Frees the keys; length and time become -1, the running flag is cleared.
    virtual void clearKeys();

    // Recomputes the length, time 0, value of the first key, not finished. Needs a key.
    void resetToStart();

    float getEndValue() const { return m_endValue; }
    bool isLooping() const { return m_loop; }
    bool isFinished() const { return m_finished; }
    std::size_t keyCount() const { return m_keys.size(); }
    const EnvelopeKey& key(std::size_t i) const { return *m_keys[i].key; }

protected:
    // Appends without rewinding; false when out of memory.
    bool appendKey(float value, float time, std::int32_t interpolation);
    // The value at time t of the non-empty list; 'kept' when the segment's kind sets nothing.
    float valueAtTime(float t, bool* kept) const;
    float wrapTime(float t) const;

    float m_value;
    float m_endValue;
    float m_length;
    float m_time;
    bool m_loop;
    bool m_running;
    bool m_finished;

private:
    struct KeySlot {
        EnvelopeKey* key;
        mgfx::IMemoryAllocator* heap;
    };
    std::vector<KeySlot> m_keys;
};

template <class T>
class VNCurve : public VNEnvelope {
public:
    VNCurve() = default;

    // Curve id of the curve file: its keys with times scaled by rate (an entry without keys
    // changes nothing). Easing base + 0..30: a tween of easing kind id - easing base lasting rate
    // seconds (not positive is not supported). Any other id: start and end are stored, the
    // keys dropped, and the curve never runs.
    void start(std::int32_t curveId, T startValue, T endValue, float rate);
    T evaluate() const;
    void advance(float dt) override;
    bool isRunning() const override;

    // 0..30 in tween mode; any other value (-1 after construction) means keyed mode.
    std::int32_t easing() const { return m_easing; }
    const T& startValue() const { return m_startValue; }
    const T& endValue() const { return m_curveEnd; }

private:
    bool isTween() const { return static_cast<std::uint32_t>(m_easing) <= 30u; }

    T m_startValue{};
    T m_curveEnd{};
    std::int32_t m_easing = -1;
};

extern template class VNCurve<float>;
extern template class VNCurve<std::int32_t>;
extern template class VNCurve<Vector3>;
extern template class VNCurve<::Vector4>;

}  // namespace vantor
