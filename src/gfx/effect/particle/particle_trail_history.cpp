// Trail history: the ring of points of the trail kinds faded, aged, laid along the path,
// trimmed and smoothed once per frame.
#include <cmath>
#include <cstring>

#include "gfx/effect/particle/cubic_spline.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_trail.h"

namespace mgfx {
namespace trail_history_impl {

// Ratio guard of the laying cubic.
constexpr float kGuard = 1.1920929e-05f;
// Byte offset of the fade level in the block header.
constexpr std::uint32_t kFadeLevelAt = 52;

struct Vec {
    float v[4];
};

float loadFloat(const std::uint8_t* at) {
    float f;
    std::memcpy(&f, at, sizeof f);
    return f;
}
void storeFloat(std::uint8_t* at, float f) { std::memcpy(at, &f, sizeof f); }
std::uint32_t loadWord(const std::uint8_t* at) {
    std::uint32_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
}
void storeWord(std::uint8_t* at, std::uint32_t w) { std::memcpy(at, &w, sizeof w); }
Vec loadVec(const std::uint8_t* at) {
    Vec r;
    std::memcpy(r.v, at, sizeof r.v);
    return r;
}
void storeVec(std::uint8_t* at, const Vec& r) { std::memcpy(at, r.v, sizeof r.v); }

Vec add(const Vec& a, const Vec& b) {
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
Vec sub(const Vec& a, const Vec& b) {
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
}
Vec scale(const Vec& a, float s) { return {{a.v[0] * s, a.v[1] * s, a.v[2] * s, a.v[3] * s}}; }
float length3Squared(const Vec& a) { return a.v[0] * a.v[0] + a.v[1] * a.v[1] + a.v[2] * a.v[2]; }

// Where one history kind keeps what the steps read and write.
struct Layout {
    std::uint32_t edges;  // 1 (kinds 4, 5) or 2 (kind 6)
    std::uint32_t headAt, tailAt, colourAt, usedAt, usedBase;
    std::uint32_t tangentAt[2];  // a1 of each edge, a2 16 bytes behind it
    std::uint32_t ringAt, stride;
    std::uint32_t edgeAt[2];  // in a point
    std::uint32_t ageAt, alphaAt, pointColourAt, keyAt;
};
constexpr Layout kTrail{1,
                        TRAIL_HEAD,
                        TRAIL_TAIL,
                        TRAIL_COLOUR,
                        TRAIL_USED_LENGTH,
                        TRAIL_RING - 32,
                        {TRAIL_TANGENT, TRAIL_TANGENT},
                        TRAIL_RING,
                        TRAIL_POINT_BYTES,
                        {TRAIL_POINT_POSITION, TRAIL_POINT_POSITION},
                        TRAIL_POINT_AGE,
                        TRAIL_POINT_ALPHA,
                        TRAIL_POINT_COLOUR,
                        TRAIL_POINT_KEY};
constexpr Layout kRibbon{2,
                         RIBBON_HEAD,
                         RIBBON_TAIL,
                         RIBBON_COLOUR,
                         RIBBON_USED_LENGTH,
                         RIBBON_RING - 32,
                         {RIBBON_TANGENT_A, RIBBON_TANGENT_B},
                         RIBBON_RING,
                         RIBBON_POINT_BYTES,
                         {RIBBON_POINT_EDGE_A, RIBBON_POINT_EDGE_B},
                         RIBBON_POINT_AGE,
                         RIBBON_POINT_ALPHA,
                         RIBBON_POINT_COLOUR,
                         RIBBON_POINT_KEY};

// What one step of one particle works with.
struct Step {
    const Layout& layout;
    S_TRAIL_PARAMETERS parameters;
    std::uint8_t* particle;
    float alpha;           // the particle's
    std::uint32_t colour;  // the particle's colour word
    Vec current[2];        // the particle's edges now (kinds 4, 5: position with the width)
    std::uint32_t head, tail;

    std::uint32_t n() const { return parameters.length; }
    std::uint8_t* point(std::uint32_t i) const {
        return particle + layout.ringAt + layout.stride * i;
    }
    float age(std::uint32_t i) const { return loadFloat(point(i) + layout.ageAt); }
    std::uint32_t before(std::uint32_t i) const { return i == 0 ? n() - 1 : i - 1; }
    std::uint32_t after(std::uint32_t i) const { return i + 1 == n() ? 0 : i + 1; }
    std::uint32_t used() const { return tail >= head ? tail - head + 1 : tail + n() - head + 1; }
};

// trunc(alpha x fade x 255 + 0.5) as a byte: clamped to 0..255, NaN gives 0.
std::uint32_t alphaByte(const Step& s, float alpha) {
    const float v = alpha * s.parameters.fade * 255.0f + 0.5f;
    if (!(v >= 1.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint32_t>(v);
}

std::uint32_t withAlpha(std::uint32_t colour, std::uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

// The point's alpha divided by (dt x r + 1), its age advanced and its alpha byte recomputed.
void fadePoint(const Step& s, std::uint32_t i, float dt) {
    std::uint8_t* p = s.point(i);
    const float alpha = loadFloat(p + s.layout.alphaAt) / (dt * s.parameters.fadeRate + 1.0f);
    storeFloat(p + s.layout.alphaAt, alpha);
    storeFloat(p + s.layout.ageAt, loadFloat(p + s.layout.ageAt) + dt);
    storeWord(p + s.layout.pointColourAt,
              withAlpha(loadWord(p + s.layout.pointColourAt), alphaByte(s, alpha)));
}

// A laid point's age, alpha and colour; its edges and key flag are the caller's.
void agePoint(const Step& s, std::uint32_t i, float age) {
    std::uint8_t* p = s.point(i);
    const float alpha = s.alpha / (age * s.parameters.fadeRate + 1.0f);
    storeFloat(p + s.layout.ageAt, age);
    storeFloat(p + s.layout.alphaAt, alpha);
    storeWord(p + s.layout.pointColourAt, withAlpha(s.colour, alphaByte(s, alpha)));
}

// The head moves back by one; reaching the tail, the tail moves too and the oldest is dropped.
void advance(Step& s) {
    s.head = s.before(s.head);
    if (s.head == s.tail) s.tail = s.before(s.tail);
}

void fadeAndAge(Step& s, float dt) {
    std::uint8_t* first = s.point(0);
    if (s.head == 0 && s.tail == 0 && s.age(0) < 0.0f) {
        // An empty ring starts with the particle itself.
        agePoint(s, 0, dt);
        for (std::uint32_t e = 0; e < s.layout.edges; ++e)
            storeVec(first + s.layout.edgeAt[e], s.current[e]);
        first[s.layout.keyAt] = 1;
        return;
    }
    // Every point in use once (a ring of one point at 0 included).
    for (std::uint32_t i = s.head, k = 0; k < s.used(); ++k, i = s.after(i)) fadePoint(s, i, dt);
}

// m = trunc(T / delta) points laid since the head point of age T; at most n of them are written
// (the older ones would be dropped by the newer at once), the head moved as if all were.
void layPoints(Step& s, float dt) {
    const float T = s.age(s.head);
    const float delta = s.parameters.interval;
    if (!(T > delta)) return;
    const float quotient = T / delta;
    const std::uint64_t m =
        quotient < 1.8e19f ? static_cast<std::uint64_t>(quotient) : std::uint64_t{1} << 63;
    const std::uint64_t n = s.n();
    const std::uint64_t first = m > n ? m - n + 1 : 1;
    const bool linear = s.head == s.tail;
    const Layout& l = s.layout;
    const std::uint8_t* headPoint = s.point(s.head);

    Vec h[2];
    Vec a[2];  // the old a1
    Vec c2[2];
    Vec c3[2];
    for (std::uint32_t e = 0; e < l.edges; ++e) {
        h[e] = loadVec(headPoint + l.edgeAt[e]);
        std::uint8_t* tangent = s.particle + l.tangentAt[e];
        if (linear) {
            a[e] = scale(sub(s.current[e], h[e]), 1.0f / T);
            storeVec(tangent, a[e]);
            storeVec(tangent + 16, Vec{});
            continue;
        }
        a[e] = loadVec(tangent);
        const Vec a2 = loadVec(tangent + 16);
        const Vec d = sub(s.current[e], h[e]);
        const float tau = 1.0f / T;
        const Vec q = sub(a[e], scale(d, tau));
        const float half = (T - dt) * 0.5f;
        const Vec bend = add(d, scale(add(a[e], scale(a2, half)), dt - T));
        const float bendTerm = length3Squared(bend) * tau * tau;
        const float ratio =
            bendTerm / (length3Squared(q) * s.parameters.curvature + bendTerm + kGuard);
        const float k3 = (1.0f - ratio) * tau * tau;
        c3[e] = scale(q, k3);
        c2[e] = sub(scale(q, -tau), scale(c3[e], T));
        const float K = static_cast<float>(m) * delta;
        storeVec(tangent, add(a[e], add(scale(c2[e], 2.0f * K), scale(c3[e], 3.0f * K * K))));
        storeVec(tangent + 16, add(scale(c2[e], 2.0f), scale(c3[e], 3.0f * K)));
    }

    if (m > n) {
        // The head as after the dropped points; the n written ones fill the ring.
        s.head = static_cast<std::uint32_t>((s.head + n - (m - n) % n) % n);
        s.tail = s.head;
    }
    const bool smooth = (s.parameters.flags & TRAIL_SMOOTH) != 0;
    for (std::uint64_t i = first; i <= m; ++i) {
        advance(s);
        std::uint8_t* p = s.point(s.head);
        const float sigma = static_cast<float>(i) * delta;
        const float age = T - sigma;
        for (std::uint32_t e = 0; e < l.edges; ++e) {
            if (linear) {
                storeVec(p + l.edgeAt[e], sub(s.current[e], scale(a[e], age)));
            } else if (!smooth || i == m) {
                const Vec curve = add(add(scale(a[e], sigma), scale(c2[e], sigma * sigma)),
                                      scale(c3[e], sigma * sigma * sigma));
                storeVec(p + l.edgeAt[e], add(h[e], curve));
            }
        }
        agePoint(s, s.head, age);
        p[l.keyAt] = !linear && i == m ? 1 : 0;
    }
    s.point(s.tail)[l.keyAt] = 1;
}

// The oldest point pinned at (n - 1) x delta, moved toward the next newer point.
void trim(Step& s) {
    const float limit = static_cast<float>(s.n() - 1) * s.parameters.interval;
    const float g = s.age(s.tail);
    if (!(g > limit)) return;
    const std::uint32_t newer = s.before(s.tail);
    const float tn = s.age(newer);
    std::uint8_t* tailPoint = s.point(s.tail);
    const std::uint8_t* newerPoint = s.point(newer);
    for (std::uint32_t e = 0; e < s.layout.edges; ++e) {
        const std::uint32_t at = s.layout.edgeAt[e];
        if (limit > tn) {
            const float f = (limit - tn) / (g - tn);
            storeVec(tailPoint + at, add(scale(loadVec(tailPoint + at), f),
                                         scale(loadVec(newerPoint + at), 1.0f - f)));
        } else {
            storeVec(tailPoint + at, loadVec(newerPoint + at));
        }
    }
    storeFloat(tailPoint + s.layout.ageAt, limit);
}

// The spline through the key points of one edge, the first key replaced by the edge now.
void smoothEdge(const Step& s, std::uint32_t edge) {
    const Layout& l = s.layout;
    const std::uint32_t used = s.used();
    float keys[kTrailMaxLength][4];
    float keyAges[kTrailMaxLength];
    std::uint32_t k = 0;
    for (std::uint32_t i = s.head, j = 0; j < used; ++j, i = s.after(i)) {
        const std::uint8_t* p = s.point(i);
        if (p[l.keyAt] == 0) continue;
        const Vec key = k == 0 ? s.current[edge] : loadVec(p + l.edgeAt[edge]);
        std::memcpy(keys[k], key.v, sizeof key.v);
        keyAges[k] = loadFloat(p + l.ageAt);
        ++k;
    }
    if (k == used || k < 2) return;
    float linear[kTrailMaxLength][4];
    float quadratic[kTrailMaxLength][4];
    float cubic[kTrailMaxLength][4];
    float scratch[kTrailMaxLength];
    S_EFFECT_SPLINE spline{k, keys, linear, quadratic, cubic, scratch};
    solveSpline(spline);

    std::int32_t g = -1;
    for (std::uint32_t i = s.head, j = 0; j < used; ++j, i = s.after(i)) {
        std::uint8_t* p = s.point(i);
        if (p[l.keyAt] != 0 && ++g != 0) continue;  // key points past the first keep theirs
        const auto next = static_cast<std::uint32_t>(g + 1);
        if (next >= k) continue;  // no key point after it to reach
        const float age = loadFloat(p + l.ageAt);
        float t;
        if (g <= 0) {
            t = age / keyAges[next];
        } else {
            const float from = keyAges[g];
            t = static_cast<float>(g) + (age - from) / (keyAges[next] - from);
        }
        if (!std::isfinite(t)) continue;
        Vec value;
        evaluateSpline(spline, value.v, t);
        storeVec(p + l.edgeAt[edge], value);
    }
}

// The particle's edges now: kinds 4 and 5 their position with the width as its fourth
// component; kind 6 its position row and that row plus the axis times the width.
void currentEdges(Step& s, CParticleGroup* group) {
    const float width = trailParticleWidth(group, s.particle);
    if (s.layout.edges == 1) {
        s.current[0] = loadVec(s.particle + TRAIL_POSITION);
        s.current[0].v[3] = width;
        return;
    }
    s.current[0] = loadVec(s.particle + RIBBON_POSITION);
    s.current[1] = add(s.current[0], scale(loadVec(s.particle + RIBBON_AXIS), width));
}

// The step's state, or false when the group's parameters are not usable. Indices that lie past
// the ring start it again.
bool beginStep(Step& s, CParticleGroup* group) {
    if (!s.parameters.valid) return false;
    s.alpha = trailParticleAlpha(group, s.particle);
    s.colour = loadWord(s.particle + s.layout.colourAt);
    s.head = s.particle[s.layout.headAt];
    s.tail = s.particle[s.layout.tailAt];
    if (s.head >= s.n() || s.tail >= s.n()) {
        s.head = 0;
        s.tail = 0;
        storeFloat(s.point(0) + s.layout.ageAt, -1.0f);
    }
    currentEdges(s, group);
    return true;
}

void endStep(const Step& s) {
    s.particle[s.layout.headAt] = static_cast<std::uint8_t>(s.head);
    s.particle[s.layout.tailAt] = static_cast<std::uint8_t>(s.tail);
}

void runStep(CParticleGroup* group, std::uint8_t* particle, float dt, const Layout& layout) {
    Step s{layout, trailParameters(group), particle, 0.0f, 0, {}, 0, 0};
    if (!beginStep(s, group)) return;
    fadeAndAge(s, dt);
    const float T = s.age(s.head);
    layPoints(s, dt);
    if (layout.edges == 1 && T > s.parameters.interval)
        storeFloat(particle + TRAIL_POSITION + 12, 1.0f);  // the width slot, back to 1
    trim(s);
    const std::uint32_t extent = s.tail < s.head ? s.n() : s.tail + 1;
    storeWord(particle + layout.usedAt, layout.usedBase + layout.stride * extent);
    endStep(s);
    if ((s.parameters.flags & TRAIL_SMOOTH) != 0) {
        for (std::uint32_t e = 0; e < layout.edges; ++e) smoothEdge(s, e);
    }
}

void runSmoothing(CParticleGroup* group, std::uint8_t* particle, const Layout& layout) {
    Step s{layout, trailParameters(group), particle, 0.0f, 0, {}, 0, 0};
    if (!beginStep(s, group)) return;
    for (std::uint32_t e = 0; e < layout.edges; ++e) smoothEdge(s, e);
    endStep(s);
}

}  // namespace trail_history_impl

float trailParticleAlpha(const CParticleGroup* group, const std::uint8_t* particle) {
    const std::int32_t at = group->fieldOffset(kTrailAlphaField);
    return at < 0 ? 1.0f : trail_history_impl::loadFloat(particle + at);
}

float trailParticleWidth(const CParticleGroup* group, const std::uint8_t* particle) {
    const std::int32_t at = group->fieldOffset(kTrailWidthField);
    return at < 0 ? 1.0f : trail_history_impl::loadFloat(particle + at);
}

S_TRAIL_PARAMETERS trailParameters(CParticleGroup* group) {
    using namespace trail_history_impl;
    S_TRAIL_PARAMETERS p{};
    std::uint16_t flags;
    std::uint16_t length;
    std::memcpy(&flags, group->bytes() + TRAIL_FLAGS, sizeof flags);
    std::memcpy(&length, group->bytes() + TRAIL_LENGTH, sizeof length);
    p.flags = flags;
    p.length = length;
    p.interval = loadFloat(group->bytes() + TRAIL_INTERVAL);
    p.fadeRate = loadFloat(group->bytes() + TRAIL_FADE_RATE);
    p.curvature = loadFloat(group->bytes() + TRAIL_CURVATURE);
    p.fade = 1.0f;
    if ((flags & TRAIL_FADE_FACTOR) != 0) {
        if (const std::uint8_t* block = group->system()) p.fade = loadFloat(block + kFadeLevelAt);
    }
    const Layout& layout = group->kind() == 6 ? kRibbon : kTrail;
    const std::uint64_t ringEnd = layout.ringAt + std::uint64_t{layout.stride} * length;
    p.valid = length >= 1 && length <= kTrailMaxLength && ringEnd <= group->particleSize() &&
              std::isfinite(p.interval) && p.interval > 0.0f;
    return p;
}

bool trailRing(CParticleGroup* group, const std::uint8_t* particle, S_TRAIL_RING* ring) {
    using namespace trail_history_impl;
    const S_TRAIL_PARAMETERS p = trailParameters(group);
    if (!p.valid) return false;
    const bool ribbon = group->kind() == 6;
    ring->length = p.length;
    const Layout& layout = ribbon ? kRibbon : kTrail;
    ring->head = particle[layout.headAt];
    ring->tail = particle[layout.tailAt];
    if (ring->head >= p.length || ring->tail >= p.length) {
        ring->head = 0;
        ring->tail = 0;
    }
    ring->used = ring->tail >= ring->head ? ring->tail - ring->head + 1
                                          : ring->tail + p.length - ring->head + 1;
    return true;
}

void updateTrail(CParticleGroup* group, std::uint8_t* particle, float dt) {
    using namespace trail_history_impl;
    runStep(group, particle, dt, kTrail);
}

void updateRibbonTrail(CParticleGroup* group, std::uint8_t* particle, float dt) {
    using namespace trail_history_impl;
    runStep(group, particle, dt, kRibbon);
}

void smoothTrail(CParticleGroup* group, std::uint8_t* particle) {
    using namespace trail_history_impl;
    runSmoothing(group, particle, kTrail);
}

void smoothRibbonTrail(CParticleGroup* group, std::uint8_t* particle) {
    using namespace trail_history_impl;
    runSmoothing(group, particle, kRibbon);
}

}  // namespace mgfx
