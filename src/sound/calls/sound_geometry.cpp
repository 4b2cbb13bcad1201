// The sound calls' pure helpers: pan, attenuation, low-pass cut-off and line sound sources.
#include "sound/calls/sound_geometry.h"

#include <cmath>

namespace {

using msnd::SVector4;

// Relative difference of e and d2 taken as rounding.
constexpr float kLineSourceTolerance = 1e-5f;

// Leaves w out, so points with w = 1 and directions with w = 0 can be mixed.
float dot3(const SVector4& a, const SVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

SVector4 minus3(const SVector4& a, const SVector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

// The nearest point of segment i and its squared distance from p.
SVector4 nearestOnSegment(const SVector4& p, const SVector4* points, const std::int32_t* segments,
                          std::int32_t i, float* squared) {
    // Segment i takes entries 2i and 2i + 1: with {0, 1, 1, 2}, segment 1 joins points 1 and 2.
    // The caller keeps these indices within points.
    const SVector4 q =
        nearestPointOnSegment(p, points[segments[2 * i]], points[segments[2 * i + 1]]);
    const SVector4 r = minus3(p, q);
    *squared = dot3(r, r);
    return q;
}

}  // namespace

float panFrom128(float value) {
    if (value < 0.0f) return -1.0f;
    if (value > 128.0f) return 1.0f;
    return (value / 128.0f - 0.5f) * 2.0f;
}

float distanceAttenuation(float distance, float nearDistance, float farDistance, float rolloff) {
    // Past this line, with near above 0 and far not below it, the divisor is at least near, so the
    // level cannot exceed 1.
    if (rolloff <= 0.0f || distance < nearDistance) return 1.0f;
    // The level stops falling at far: with near 10, far 50 and rolloff 1 it stays at 10 / 50 = 0.2
    // beyond 50.
    const float clamped = distance < farDistance ? distance : farDistance;
    return nearDistance / ((clamped - nearDistance) * rolloff + nearDistance);
}

std::int32_t lowPassCutoff(float x, float y, float z) {
    if (y <= 0.0f) return 0;
    const float w = (x * z - 2.0f) * (y * 0.3f) + 2.0f;
    // Written as a negation so that a NaN w also takes this exit and never reaches the integer
    // cast.
    if (!(w > 0.67f)) return 23880;
    // w > 0.67 keeps the quotient below 23881.
    const auto cutoff = static_cast<std::int32_t>(16000.0f / w);
    // A w above 16000 truncates to 0; raising it to 1 keeps 0 as the answer for y <= 0 alone.
    return cutoff < 1 ? 1 : cutoff;
}

SVector4 nearestPointOnSegment(const SVector4& p, const SVector4& a, const SVector4& b) {
    const SVector4 ab = minus3(b, a);
    const float length2 = dot3(ab, ab);
    // Coinciding ends would make the division below 0 / 0.
    if (length2 == 0.0f) return {a.x, a.y, a.z, 1.0f};
    const float t = dot3(minus3(p, a), ab) / length2;
    // A NaN t also ends up at a.
    if (!(t > 0.0f)) return {a.x, a.y, a.z, 1.0f};
    if (t >= 1.0f) return {b.x, b.y, b.z, 1.0f};
    return {a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t, 1.0f};
}

SVector4 addScaled(const SVector4& a, const SVector4& b, float f) {
    return {a.x + b.x * f, a.y + b.y * f, a.z + b.z * f, a.w + b.w * f};
}

SVector4 subScaled(const SVector4& a, const SVector4& b, float f) {
    return {a.x - b.x * f, a.y - b.y * f, a.z - b.z * f, a.w - b.w * f};
}

SVector4 subScaled3(const SVector4& a, const SVector4& b, float f) {
    return {a.x - b.x * f, a.y - b.y * f, a.z - b.z * f, a.w};
}

float accumulateLineSource(SVector4* sum, const SVector4& listener, const SVector4* points,
                           const std::int32_t* segments, std::int32_t count) {
    // Squared distances are never negative, so -1 can stand for "no segment yet".
    float least = -1.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        float l = 0.0f;
        const SVector4 q = nearestOnSegment(listener, points, segments, i, &l);
        *sum = subScaled3(*sum, minus3(listener, q), 1.0f / (l + 1.0f));
        if (least < 0.0f || l < least) least = l;
    }
    return least;
}

bool lineSourcePosition(SVector4* out, const SVector4& listener, const SVector4& front,
                        const SVector4& s, float d2) {
    // Catches the -1 that accumulateLineSource answers without segments; out stays untouched.
    if (d2 < 0.0f) return false;
    // Undoes the weight 1 / (d2 + 1). For one segment 2 below the listener, d2 = 4 and s.y = -2 /
    // 5 = -0.4, so v.y = -2, the nearest point again.
    const SVector4 v{s.x * (d2 + 1.0f), s.y * (d2 + 1.0f), s.z * (d2 + 1.0f), 0.0f};
    const float e = dot3(v, v);
    SVector4 position;
    // One segment gives e = d2 but for rounding; the third case would then mirror a v that
    // points against the front to the other side, so near-equal counts as equal.
    if (std::fabs(e - d2) <= d2 * kLineSourceTolerance) {
        position = addScaled(listener, v, 1.0f);
    } else if (e > d2) {
        // Here e > d2 >= 0, so the divisor is not zero. The direction of v is kept and only its
        // length changes.
        position = addScaled(listener, v, std::sqrt(d2) / std::sqrt(e));
    } else {
        // Pulls from opposite sides partly cancel and leave v too short, so the rest is made up
        // along front.
        const float m = dot3(front, v);
        // The larger root of |v + t front|^2 = d2 for a unit front. As e - m * m is at most e, and
        // e < d2, the root is real and t positive. With v = 0 and d2 = 4, t = 2.
        const float t = std::sqrt(d2 - (e - m * m)) - m;
        position = addScaled(addScaled(listener, v, 1.0f), front, t);
    }
    // addScaled carried the listener's w along.
    position.w = 1.0f;
    *out = position;
    return true;
}

bool placeLineSource(SVector4* out, const SVector4& listener, const SVector4& front,
                     const SVector4* points, const std::int32_t* segments, std::int32_t count) {
    if (count <= 0) return false;
    SVector4 sum{0.0f, 0.0f, 0.0f, 0.0f};
    const float d2 = accumulateLineSource(&sum, listener, points, segments, count);
    return lineSourcePosition(out, listener, front, sum, d2);
}

float polylineDistance(const SVector4& point, const SVector4* points, const std::int32_t* segments,
                       std::int32_t count) {
    SVector4 nearest;
    return polylineNearestPoint(&nearest, point, points, segments, count);
}

float polylineNearestPoint(SVector4* out, const SVector4& point, const SVector4* points,
                           const std::int32_t* segments, std::int32_t count) {
    float least = -1.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        float l = 0.0f;
        const SVector4 q = nearestOnSegment(point, points, segments, i, &l);
        // Strictly less, so on a tie the earlier segment's point stays.
        if (least < 0.0f || l < least) {
            least = l;
            *out = q;
        }
    }
    // Comparing squares leaves one root to take, and the sign test keeps -1 out of it.
    return least < 0.0f ? -1.0f : std::sqrt(least);
}
