// Keyed envelopes and typed curves.
#include "scene/curve/envelope.h"

#include <algorithm>
#include <cmath>

#include "app/memory/memory_allocator.h"
#include "scene/curve/curve_file.h"
#include "scene/curve/easing.h"

namespace vantor {
namespace {

// Turns elapsed time into a value, by keys or by an easing formula. resetToStart derives the
// length from the key list; advance adds up time, wraps a copy of it and asks valueAtTime, which
// picks the segment and its interpolation. A VNCurve takes that result, or an easing result, as
// the fraction between its start and end values. Both modes share length, time and the running
// flag, so start removes old keys before it sets them.
constexpr std::size_t kEnvelopeSplinePoints = 8;

// Equal times return a's value, which avoids a division by zero. From 1 at 0 s to 3 at 1 s, t =
// 0.25 gives 1 + 2 * 0.25 = 1.5.
float envelopeLinear(const EnvelopeKey& a, const EnvelopeKey& b, float t) {
    if (a.time != b.time) return a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time);
    return a.value;
}

// The natural cubic spline through n (3..8) points, evaluated at t. Fixed work arrays.
float envelopeSpline(const float* x, const float* y, std::size_t n, float t) {
    // z holds a sixth of the second derivative at each point; z[0] and z[n - 1] stay 0, which
    // makes the ends natural. d holds the slopes first and the pivots of the tridiagonal system
    // later.
    float z[kEnvelopeSplinePoints] = {};
    float h[kEnvelopeSplinePoints] = {};
    float d[kEnvelopeSplinePoints] = {};
    for (std::size_t k = 0; k + 1 < n; ++k) {
        h[k] = x[k + 1] - x[k];
        d[k + 1] = (y[k + 1] - y[k]) / h[k];
    }
    // Reading d[2] and x[2] is why n must be at least 3; valueAtTime sends two keys to
    // envelopeLinear.
    z[1] = d[2] - d[1] - h[0] * z[0];
    d[1] = 2.0f * (x[2] - x[0]);
    // Forward elimination: d[k + 1] must still be a slope when z[k + 1] is formed, and only then
    // becomes a pivot. Three points skip the loop, four run it once.
    for (std::size_t k = 1; k + 3 <= n; ++k) {
        const float r = h[k] / d[k];
        z[k + 1] = d[k + 2] - d[k + 1] - z[k] * r;
        d[k + 1] = 2.0f * (x[k + 2] - x[k]) - h[k] * r;
    }
    z[n - 2] = z[n - 2] - h[n - 2] * z[n - 1];
    for (std::size_t k = n - 2; k >= 1; --k) z[k] = (z[k] - h[k] * z[k + 1]) / d[k];

    // lower_bound finds the first point not before t, so the segment starts one earlier; the clamp
    // keeps x[k + 1] inside the array when t is past the last point.
    std::size_t k = static_cast<std::size_t>(std::lower_bound(x, x + n, t) - x);
    if (k > 0) --k;
    if (k > n - 2) k = n - 2;
    const float dx = t - x[k];
    const float hk = x[k + 1] - x[k];
    return y[k] + dx * ((y[k + 1] - y[k]) / hk - (2.0f * z[k] + z[k + 1]) * hk +
                        dx * (3.0f * z[k] + dx * (z[k + 1] - z[k]) / hk));
}

float curveLerp(float a, float b, float f) { return a + (b - a) * f; }

std::int32_t curveLerp(std::int32_t a, std::int32_t b, float f) {
    // The difference wraps as a 32-bit integer; the sum is truncated toward zero.
    const std::int32_t diff =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
    const float sum = static_cast<float>(diff) * f + static_cast<float>(a);
    // NaN and out-of-range sums are caught first, because converting them to an integer is
    // undefined. 2147483648.0f is the first float above INT32_MAX.
    if (std::isnan(sum)) return a;
    if (sum <= -2147483648.0f) return INT32_MIN;
    if (sum >= 2147483648.0f) return INT32_MAX;
    return static_cast<std::int32_t>(sum);
}

Vector3 curveLerp(const Vector3& a, const Vector3& b, float f) {
    return {curveLerp(a.x, b.x, f), curveLerp(a.y, b.y, f), curveLerp(a.z, b.z, f),
            curveLerp(a.w, b.w, f)};
}

::Vector4 curveLerp(const ::Vector4& a, const ::Vector4& b, float f) {
    return {curveLerp(a.x, b.x, f), curveLerp(a.y, b.y, f), curveLerp(a.z, b.z, f),
            curveLerp(a.w, b.w, f)};
}

}  // namespace

VNEnvelope::VNEnvelope()
    : m_value(0.0f),
      m_endValue(0.0f),
      m_length(0.0f),
      m_time(0.0f),
      m_loop(false),
      m_running(false),
      m_finished(false) {}

VNEnvelope::~VNEnvelope() { clearKeys(); }

bool VNEnvelope::appendKey(float value, float time, std::int32_t interpolation) {
    mgfx::IMemoryAllocator* heap = nullptr;
    // The heap is stored beside the key, since clearKeys hands both to defaultHeapDestroy.
    EnvelopeKey* key = defaultHeapNew<EnvelopeKey>(heap);
    if (key == nullptr) return false;
    key->value = value;
    key->time = time;
    key->interpolation = interpolation;
    m_keys.push_back({key, heap});
    return true;
}

void VNEnvelope::addKeyFrames(float value, std::int16_t frames, std::int32_t interpolation) {
    addKey(value, static_cast<float>(frames) / 60.0f, interpolation);
}

void VNEnvelope::addKey(float value, float time, std::int32_t interpolation) {
    if (!appendKey(value, time, interpolation)) return;
    m_endValue = value;
    resetToStart();
}

// Keys already in the list stay in front of the entry's keys; nothing is cleared here, unlike in
// VNCurve::start.
void VNEnvelope::loadFromCurveEntry(const CurveFileEntry& entry) {
    if (entry.num <= 0) return;
    const std::int32_t count = std::min(entry.num, kCurveFileKeys);
    for (std::int32_t k = 0; k < count; ++k) {
        const CurveFileKey& key = entry.keys[k];
        appendKey(key.point, static_cast<float>(key.frame) / 60.0f, key.liner);
    }
    m_endValue = entry.keys[count - 1].point;
    m_loop = entry.bLoop == 1;
    if (!m_keys.empty()) resetToStart();
}

void VNEnvelope::setLoop(bool loop) { m_loop = loop; }
void VNEnvelope::setEndValue(float value) { m_endValue = value; }
float VNEnvelope::getValue() const { return m_value; }
float VNEnvelope::getTime() const { return m_time; }
float VNEnvelope::getLength() const { return m_length; }

bool VNEnvelope::isRunning() const { return !m_keys.empty() && m_running; }

void VNEnvelope::clearKeys() {
    for (const KeySlot& slot : m_keys) defaultHeapDestroy(slot.key, slot.heap);
    m_keys.clear();
    m_length = -1.0f;
    m_time = -1.0f;
    m_running = false;
}

void VNEnvelope::resetToStart() {
    if (m_keys.empty()) return;
    const float first = m_keys.front().key->time;
    float last = first;
    // Times 0, 1, -1, 4 stop at the third key, so the length is 1 - 0 = 1.
    for (const KeySlot& slot : m_keys) {
        if (slot.key->time < 0.0f) break;
        last = slot.key->time;
    }
    m_length = last - first;
    m_time = 0.0f;
    m_value = m_keys.front().key->value;
    m_finished = false;
}

float VNEnvelope::wrapTime(float t) const {
    // m_time itself is not wrapped, only the copy passed in. With the first key at 0 and length 1,
    // 2.25 becomes 1.25 and then 0.25; a time exactly at the end stays there.
    if (m_loop && m_length != 0.0f) {
        const float first = m_keys.front().key->time;
        // A bounded wrap: a time so large that subtracting the length no longer changes it
        // (or a negative length) would never leave the loop.
        while (t - first > m_length) {
            const float next = t - m_length;
            if (!(next < t)) break;
            t = next;
        }
    }
    return t;
}

float VNEnvelope::valueAtTime(float t, bool* kept) const {
    *kept = false;
    const std::size_t n = m_keys.size();
    if (n == 1) return m_keys[0].key->value;
    if (n == 2) return envelopeLinear(*m_keys[0].key, *m_keys[1].key, t);

    std::size_t i = 0;
    while (i < n - 1 && m_keys[i].key->time >= 0.0f && t >= m_keys[i + 1].key->time) ++i;
    const EnvelopeKey& a = *m_keys[i].key;
    // The last key (reached only at its own time or past a negative key) has no segment.
    if (t == a.time || i == n - 1) return a.value;

    switch (a.interpolation) {
        case ENVELOPE_KEY_SPLINE: {
            // The spline takes the segment's two keys, the key before if it is a spline key, and
            // the key after if the segment's end key is one. With five spline keys, segment 1 uses
            // keys 0 to 3 and segment 3 uses keys 2 to 4.
            std::size_t from = i;
            std::size_t count = 2;
            if (i > 0 && m_keys[i - 1].key->interpolation == ENVELOPE_KEY_SPLINE) {
                from = i - 1;
                count = 3;
            }
            if (i + 2 < n && m_keys[i + 2].key->time > 0.0f &&
                m_keys[i + 1].key->interpolation == ENVELOPE_KEY_SPLINE)
                ++count;
            if (count == 2) return envelopeLinear(a, *m_keys[i + 1].key, t);
            float x[kEnvelopeSplinePoints];
            float y[kEnvelopeSplinePoints];
            for (std::size_t k = 0; k < count; ++k) {
                x[k] = m_keys[from + k].key->time;
                y[k] = m_keys[from + k].key->value;
            }
            return envelopeSpline(x, y, count, t);
        }
        case ENVELOPE_KEY_LINEAR:
            return envelopeLinear(a, *m_keys[i + 1].key, t);
        case ENVELOPE_KEY_HOLD:
            return a.value;
        // advance sees kept and leaves m_value alone; evaluateAt answers 0.
        default:
            *kept = true;
            return 0.0f;
    }
}

void VNEnvelope::advance(float dt) {
    if (m_keys.empty()) return;
    m_running = true;
    m_time += dt;
    const float t = wrapTime(m_time);
    // Ending takes two calls: the one that passes the end sets m_finished while m_running is still
    // true, and the next one clears m_running.
    if (m_finished) {
        m_value = m_endValue;
        m_running = false;
        return;
    }
    const float first = m_keys.front().key->time;
    // Written as a negated test so that a NaN time also ends the run.
    if (!(first <= t && t <= first + m_length)) {
        m_value = m_endValue;
        m_finished = true;
        return;
    }
    bool kept = false;
    const float value = valueAtTime(t, &kept);
    if (!kept) m_value = value;
}

float VNEnvelope::evaluateAt(float fraction) const {
    if (fraction < 0.0f || fraction > 1.0f) return m_endValue;
    if (m_keys.empty()) return 0.0f;
    bool kept = false;
    const float value = valueAtTime(m_keys.front().key->time + m_length * fraction, &kept);
    return kept ? 0.0f : value;
}

template <class T>
void VNCurve<T>::start(std::int32_t curveId, T startValue, T endValue, float rate) {
    const CurveFileEntry* entry = getCurveFileEntry(curveId);
    if (entry != nullptr) {
        if (entry->num <= 0) return;
        clearKeys();
        const std::int32_t count = std::min(entry->num, kCurveFileKeys);
        for (std::int32_t k = 0; k < count; ++k) {
            const CurveFileKey& key = entry->keys[k];
            // The rate stretches the key times: frame 30 at rate 2 lands at 30 * 2 / 60 = 1 s.
            appendKey(key.point, static_cast<float>(key.frame) * rate / 60.0f, key.liner);
        }
        m_endValue = entry->keys[count - 1].point;
        m_loop = entry->bLoop == 1;
        resetToStart();
        m_startValue = startValue;
        m_curveEnd = endValue;
        m_easing = -1;
        m_running = true;
        return;
    }
    // Unsigned subtraction avoids signed overflow: base + 4 gives kind 4, base - 1 gives -1, which
    // isTween rejects.
    m_easing = static_cast<std::int32_t>(static_cast<std::uint32_t>(curveId) -
                                         static_cast<std::uint32_t>(getCurveEasingBase()));
    // Keys of an earlier keyed start go: a tween would advance the shared time a second time each
    // frame, and an id that names neither an entry nor an easing kind would keep running on them.
    if (keyCount() != 0) clearKeys();
    m_startValue = startValue;
    m_curveEnd = endValue;
    // Such an id gives a curve that never runs; the envelope's value stays where it was.
    m_running = isTween();
    m_time = 0.0f;
    m_length = rate;
}

template <class T>
T VNCurve<T>::evaluate() const {
    // The fraction may leave 0..1, as with the back and elastic easings, and curveLerp then
    // extrapolates: from 10 to 20, a fraction of 1.1 gives 21.
    const float f = isTween() ? evaluateEasing(m_easing, m_time, 0.0f, 1.0f, m_length) : m_value;
    return curveLerp(m_startValue, m_curveEnd, f);
}

template <class T>
void VNCurve<T>::advance(float dt) {
    if (m_running && isTween()) {
        // The end is tested before the step, so the call that reaches m_length still reports
        // running. With length 1 and steps of 0.5, the third call stops it.
        if (m_time >= m_length) m_running = false;
        m_time = std::min(m_time + dt, m_length);
    }
    VNEnvelope::advance(dt);
}

template <class T>
bool VNCurve<T>::isRunning() const {
    if (isTween()) return m_running;
    return VNEnvelope::isRunning();
}

// The member definitions are in this source only, so a further T needs a line here and its extern
// twin in the header.
template class VNCurve<float>;
template class VNCurve<std::int32_t>;
template class VNCurve<Vector3>;
template class VNCurve<::Vector4>;

}  // namespace vantor
