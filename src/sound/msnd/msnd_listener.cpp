// The 3D listener operations and the emitter calculation.
#include "sound/msnd/msnd_listener.h"

#include <cmath>

#include "sound/msnd/msnd_types.h"

namespace msnd {

// Named rather than anonymous so that the unity build cannot mix these helpers with another
// file's.
namespace listener_math {

// Listener setters check their input and store it, and the emitter calculation turns one emitter
// plus the listener state into distance, gain, pan, low-pass cutoff and Doppler ratio. Position,
// velocity, orientation and scales go into the record with a dirty bit and reach the state through
// applyListener, which also rebuilds the view matrix. Focus, front/back bias and speaker angles
// skip the record and act on the next calculate. computeEmitter reads the state alone, so an
// update must be applied before emitters are calculated. The range checks matter later, because
// several checked values become divisors there.
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;
constexpr float kFloatMin = 1.1754944e-38f;
constexpr float kFloatMax = 3.4028235e38f;
constexpr float kSpeedOfSound = 343.5f;

struct Vec3 {
    float x;
    float y;
    float z;
};

Vec3 xyz(const SVector4& v) { return {v.x, v.y, v.z}; }

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float length(const Vec3& v) { return std::sqrt(dot(v, v)); }

// Argument order sets the sign. With top (0, 1, 0) and back (0, 0, 1), top x back gives (1, 0, 0),
// the listener's right.
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero-length vector stays zero.
Vec3 normalize(const Vec3& v) {
    const float len = length(v);
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

// w is left out because nothing here reads the w of a listener vector.
bool finite3(const SVector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Bounds included; NaN is outside.
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// The members the mask selects: finite vectors (x, y, z), scales in range.
bool paramsValid(const SListenerParams& p, std::uint32_t mask) {
    if ((mask & LISTENER_POSITION) && !finite3(p.position)) return false;
    if ((mask & LISTENER_VELOCITY) && !finite3(p.velocity)) return false;
    if ((mask & LISTENER_FRONT) && !finite3(p.front)) return false;
    if ((mask & LISTENER_TOP) && !finite3(p.top)) return false;
    // Zero must be refused, since applyListener divides the speed of sound by this scale and
    // computeEmitter divides scaled radii by it.
    if ((mask & LISTENER_UNIT_SCALE) && !within(p.unitScale, kFloatMin, kFloatMax)) return false;
    if ((mask & LISTENER_ROLLOFF_SCALE) && !within(p.rolloffScale, 0.0f, 10.0f)) return false;
    if ((mask & LISTENER_DOPPLER_SCALE) && !within(p.dopplerScale, 0.0f, 10.0f)) return false;
    return true;
}

// A negative radius means no focus point; 0 is refused.
bool focusValid(float radius, float factor) {
    return (radius < 0.0f || within(radius, 1.17549e-37f, kFloatMax)) &&
           within(factor, -1.0f, 1.0f);
}

bool speakerAnglesValid(float front, float rear) {
    // The strict bounds keep all four divisors of panOfAngle above zero: front, pi/2 - front, rear
    // - pi/2 and pi - rear. A NaN fails the comparisons.
    return 0.0f < front && front < kHalfPi && kHalfPi < rear && rear < kPi;
}

// The pan position (u left/right, t front/back) of an angle, 0 ahead and positive to the right.
void panOfAngle(float angle, float front, float rear, float& u, float& t) {
    // The position walks round the edge of a square, and neighbouring formulas meet at each bound.
    // The tests run in ascending order, each relying on the earlier ones having failed. With
    // 30/110 degrees, -145 gives u = -(35 / 70) = -0.5.
    if (angle < -rear) {
        u = -(angle + kPi) / (kPi - rear);
        t = 1.0f;
    } else if (angle < -kHalfPi) {
        u = -1.0f;
        // From the rear speaker to the side t falls from 1 to 0: at -100 degrees with rear 110 it
        // is 1 - 10 / 20 = 0.5.
        t = 1.0f - (angle + rear) / (rear - kHalfPi);
    } else if (angle < -front) {
        u = -1.0f;
        t = -(angle + kHalfPi) / (kHalfPi - front);
    } else if (angle < front) {
        u = angle / front;
        t = -1.0f;
    } else if (angle < kHalfPi) {
        u = 1.0f;
        // Front speaker to side, t from -1 to 0: 60 degrees with front 30 gives 30 / 60 - 1 =
        // -0.5.
        t = (angle - front) / (kHalfPi - front) - 1.0f;
    } else if (angle < rear) {
        u = 1.0f;
        t = (angle - kHalfPi) / (rear - kHalfPi);
    } else {
        u = 1.0f - (angle - rear) / (kPi - rear);
        t = 1.0f;
    }
}

float clampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

void computeView(SListenerState& state) {
    // Front may have any length. Front (2, 0, 0) with top (0.5, 2, 0) gives back (-1, 0, 0), right
    // (0, 0, 1) and up (0, 1, 0).
    const Vec3 f = normalize(xyz(state.front));
    const Vec3 back{-f.x, -f.y, -f.z};
    // If this cross product is zero, as with a zero front or top, right and up both become zero
    // vectors instead of NaN.
    const Vec3 right = normalize(cross(xyz(state.top), back));
    // Recomputing up squares a top that leans towards front. Back and right are perpendicular unit
    // vectors here, so no normalising is needed.
    const Vec3 up = cross(back, right);
    const Vec3 eye = xyz(state.position);
    const Vec3 axes[3] = {right, up, back};
    for (int c = 0; c < 3; ++c) {
        state.view[0][c] = axes[c].x;
        state.view[1][c] = axes[c].y;
        state.view[2][c] = axes[c].z;
        // The translation row moves the listener to the origin: with unturned axes, position (1,
        // 2, 3) gives (-1, -2, -3).
        state.view[3][c] = -dot(axes[c], eye);
    }
    state.view[0][3] = 0.0f;
    state.view[1][3] = 0.0f;
    state.view[2][3] = 0.0f;
    state.view[3][3] = 1.0f;
}

void computeEmitter(SEmitter3D& e, const SListenerState& l) {
    // w must be 1 before the product below, or the translation row would be scaled by whatever the
    // caller left there.
    e.position.w = 1.0f;
    e.velocity.w = 0.0f;
    const SVector4& q = e.position;
    const float(&m)[4][4] = l.view;
    const Vec3 p{q.x * m[0][0] + q.y * m[1][0] + q.z * m[2][0] + q.w * m[3][0],
                 q.x * m[0][1] + q.y * m[1][1] + q.z * m[2][1] + q.w * m[3][1],
                 q.x * m[0][2] + q.y * m[1][2] + q.z * m[2][2] + q.w * m[3][2]};
    const float dist = length(p);
    // Finite coordinates can land here too, when their squares overflow. Returning now keeps
    // infinities and NaN out of the pan and gain arithmetic.
    if (!std::isfinite(dist)) {
        e.distance = kFloatMax;
        e.attenuatedVolume = 0.0f;
        e.doppler = 1.0f;
        if (e.panEnabled) {
            e.panX = 0.0f;
            e.panY = 0.0f;
        }
        e.lowPassCutoff = 0;
        return;
    }
    e.distance = dist;

    // Pan: around the focus point when there is one, else around the listener.
    Vec3 v = p;
    // Pan works in unscaled listener space, so an already scaled radius is divided back: 20 at
    // unit scale 2 becomes 10.
    float radius = e.scaledRadii ? e.minDistance / l.unitScale : e.minDistance;
    float len = dist;
    if (l.focusRadius > 0.0f) {
        // Only the pan inputs change; dist still runs from the listener, so attenuation and
        // low-pass ignore the focus.
        v = {p.x - l.focusPoint.x, p.y - l.focusPoint.y, p.z - l.focusPoint.z};
        radius = l.focusRadius;
        len = length(v);
    }
    float spread = 0.0f;
    float angle = 0.0f;
    if (len != 0.0f && radius > 0.0f) {
        const float h = std::sqrt(v.x * v.x + v.z * v.z);
        const float inner = radius < h ? radius : h;
        // Spread shrinks for an emitter overhead or inside the radius. At (0, 10, -10) with radius
        // 1 it is (1 / 14.14) x (10 / 1) = 0.707; level at 10 with radius 20 it is (10 / 10) x (10
        // / 20) = 0.5.
        spread = (inner / len) * (h / radius);
        if (spread != 0.0f && e.panEnabled) angle = std::atan2(v.x, -v.z);
    }
    if (e.panEnabled) {
        float u = 0.0f;
        float t = 0.0f;
        panOfAngle(angle, l.speakerAngles[1], l.speakerAngles[3], u, t);
        t = t * spread;
        // The bias is added after the spread, so it applies in full even to an emitter at the
        // listener. A focus point away from the origin switches it off.
        if (l.focusPoint.z == 0.0f && l.frontBackBias != 0.0f) t = t + l.frontBackBias;
        u = u * spread;
        e.panX = clampUnit(u);
        e.panY = clampUnit(t);
    }

    // Attenuation on the scaled distance.
    const float d = dist * l.unitScale;
    float lo = e.minDistance;
    float hi = e.maxDistance;
    // Both radii must be in the unit of d before they are compared with it.
    if (!e.scaledRadii) {
        lo = lo * l.unitScale;
        hi = hi * l.unitScale;
    }
    float gain = 1.0f;
    if (l.rolloffScale > 0.0f && !(d < lo)) {
        // Distance 10, minimum 1 and rolloff 2 give (10 - 1) x 2 + 1 = 19, a gain of 1/19. Past hi
        // the gain stops falling.
        const float denom = ((d < hi ? d : hi) - lo) * l.rolloffScale + lo;
        // A zero minimum distance with the emitter at the listener would divide 0 by 0.
        if (denom > 0.0f) gain = lo / denom;
    }
    e.attenuatedVolume = e.volume * gain;

    // The negated test sends a NaN factor to "no low-pass" as well.
    if (!(e.lowPassFactor > 0.0f)) {
        e.lowPassCutoff = 0;
    } else if (d <= 2.0f) {
        e.lowPassCutoff = 8000;
    } else {
        // At d = 2 this would be 16000 / 2 = 8000, so the curve joins the constant above. At d =
        // 10 with factor 1 it is 16000 / 4.4 = 3636.
        const float c = 16000.0f / ((d - 2.0f) * e.lowPassFactor * 0.3f + 2.0f);
        // c is below 8000 here; written so that a NaN would take the floor, not the cast.
        e.lowPassCutoff = c > 10.0f ? static_cast<std::int32_t>(c) : 10;
    }

    // This return comes before the silencing below, so switching Doppler off also keeps a fast
    // emitter audible.
    if (l.dopplerScale == 0.0f) {
        e.doppler = 1.0f;
        return;
    }
    const Vec3 dir = normalize({q.x - l.position.x, q.y - l.position.y, q.z - l.position.z});
    // dir points from listener to emitter, so a positive speed is receding: 100 gives 343.5 /
    // 443.5 = 0.775. At the listener's own position dir is zero and both speeds drop out.
    float k = dot(xyz(e.velocity), dir) + l.speedOfSound;
    if (k > 0.0f) k = (dot(xyz(l.velocity), dir) + l.speedOfSound) / k;
    // A listener receding faster than sound makes the quotient negative and ends here too.
    if (k <= 0.0f) {
        // The source comes on at the speed of sound or faster.
        e.doppler = 1.0f;
        e.attenuatedVolume = 0.0f;
        return;
    }
    const float ratio = l.dopplerScale * k;
    e.doppler = ratio == 0.0f ? 1.0f : ratio;
}

}  // namespace listener_math

SListener3D::SListener3D() : state{}, record{}, dirty(0) {
    state.unitScale = 1.0f;
    state.rolloffScale = 1.0f;
    state.dopplerScale = 1.0f;
    state.focusRadius = -1.0f;
    state.speedOfSound = listener_math::kSpeedOfSound;
    // 30 and 120 degrees in radians, until initListener or setSpeakerAngles replaces them.
    state.speakerAngles[0] = -0.5235988f;
    state.speakerAngles[1] = 0.5235988f;
    state.speakerAngles[2] = -2.0943951f;
    state.speakerAngles[3] = 2.0943951f;
    record.unitScale = 1.0f;
    record.rolloffScale = 1.0f;
    record.dopplerScale = 1.0f;
    updateListenerView(state);
}

void initListener(SListener3D& listener, std::uint32_t speakerChannels,
                  std::uint32_t deviceChannels) {
    SListenerParams& r = listener.record;
    r.position = {0.0f, 0.0f, 0.0f, 0.0f};
    r.velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    r.front = {0.0f, 0.0f, -1.0f, 0.0f};
    r.top = {0.0f, 1.0f, 0.0f, 0.0f};
    r.unitScale = 1.0f;
    r.rolloffScale = 1.0f;
    r.dopplerScale = 1.0f;
    // Marking everything dirty makes applyListener copy the whole record, so state and record
    // start out equal.
    listener.dirty = LISTENER_ALL;
    applyListener(listener);

    float* angles = listener.state.speakerAngles;
    const bool stereo = speakerChannels < 3 || deviceChannels < 3;
    const float front = stereo ? 0.7853982f : 0.5235988f;
    const float rear = stereo ? 2.3561945f : 1.9198622f;
    angles[0] = -front;
    angles[1] = front;
    angles[2] = -rear;
    angles[3] = rear;
}

std::int32_t setListener(SListener3D& listener, const SListenerParams& params, std::uint32_t mask) {
    mask &= LISTENER_ALL;
    if (mask == 0) return MSND_OK;
    // All selected members are checked before the first store, so a refusal leaves the record and
    // dirty bits as they were.
    if (!listener_math::paramsValid(params, mask)) return MSND_E_INVALID_ARG;

    SListenerParams& r = listener.record;
    if (mask & LISTENER_POSITION) r.position = params.position;
    if (mask & LISTENER_VELOCITY) r.velocity = params.velocity;
    if (mask & LISTENER_FRONT) r.front = params.front;
    if (mask & LISTENER_TOP) r.top = params.top;
    if (mask & LISTENER_UNIT_SCALE) r.unitScale = params.unitScale;
    if (mask & LISTENER_ROLLOFF_SCALE) r.rolloffScale = params.rolloffScale;
    if (mask & LISTENER_DOPPLER_SCALE) r.dopplerScale = params.dopplerScale;
    // Bits accumulate over several calls until applyListener clears them.
    listener.dirty |= mask;
    return MSND_OK;
}

void getListener(const SListener3D& listener, SListenerParams* params) {
    if (params) *params = listener.record;
}

void applyListener(SListener3D& listener) {
    SListenerState& s = listener.state;
    if (listener.dirty != 0) {
        const SListenerParams& r = listener.record;
        s.position = r.position;
        s.front = r.front;
        s.top = r.top;
        s.velocity = r.velocity;
        s.unitScale = r.unitScale;
        // Speed in world units: unit scale 2 gives 171.75, comparable with the unscaled
        // velocities.
        s.speedOfSound = listener_math::kSpeedOfSound / r.unitScale;
        s.rolloffScale = r.rolloffScale;
        s.dopplerScale = r.dopplerScale;
        listener.dirty = 0;
    }
    updateListenerView(s);
}

void updateListenerView(SListenerState& state) { listener_math::computeView(state); }

std::int32_t setListenerFocus(SListener3D& listener, float radius, float factor) {
    if (!listener_math::focusValid(radius, factor)) return MSND_E_INVALID_ARG;
    SListenerState& s = listener.state;
    s.focusRadius = radius;
    s.focusFactor = factor;
    // Ahead is -z, so radius 4 with factor -1 puts the point 4 in front. Without a focus z must be
    // 0, or computeEmitter would ignore the bias.
    s.focusPoint.z = radius < 0.0f ? 0.0f : radius * factor;
    return MSND_OK;
}

void getListenerFocus(const SListener3D& listener, float* radius, float* factor) {
    if (radius) *radius = listener.state.focusRadius;
    if (factor) *factor = listener.state.focusFactor;
}

std::int32_t setFrontBackBias(SListener3D& listener, float bias) {
    if (!listener_math::within(bias, -1.0f, 1.0f)) return MSND_E_INVALID_ARG;
    listener.state.frontBackBias = bias;
    return MSND_OK;
}

void getFrontBackBias(const SListener3D& listener, float* bias) {
    if (bias) *bias = listener.state.frontBackBias;
}

std::int32_t setSpeakerAngles(SListener3D& listener, float front, float rear) {
    if (!listener_math::speakerAnglesValid(front, rear)) return MSND_E_INVALID_ARG;
    float* angles = listener.state.speakerAngles;
    angles[0] = -front;
    angles[1] = front;
    angles[2] = -rear;
    angles[3] = rear;
    return MSND_OK;
}

void getSpeakerAngles(const SListener3D& listener, float* front, float* rear) {
    if (front) *front = listener.state.speakerAngles[1];
    if (rear) *rear = listener.state.speakerAngles[3];
}

void initEmitter(SEmitter3D& emitter) {
    emitter.position = {0.0f, 0.0f, 0.0f, 0.0f};
    emitter.velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    emitter.minDistance = 1.0f;
    emitter.maxDistance = 1.0e9f;
    emitter.volume = 1.0f;
    emitter.distance = 0.0f;
    emitter.attenuatedVolume = 1.0f;
    emitter.doppler = 1.0f;
    emitter.panX = 0.0f;
    emitter.panY = 0.0f;
    emitter.lowPassCutoff = 0;
    emitter.panEnabled = 1;
    emitter.scaledRadii = 0;
}

void calculate(SEmitter3D& emitter, const SListenerState& listener) {
    listener_math::computeEmitter(emitter, listener);
}

}  // namespace msnd
