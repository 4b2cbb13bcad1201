// Vectors and rays for the collision targets' queries: vectors three floats at a time from the
// bytes behind a block, or, when none follow it, the eight octant diagonals, +x and the zero
// vector; rays six floats at a time, with fixed ones beside them; and the check that a ray's
// full and yes-or-no casts agree.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "gfx/collision/shape/collision_shape.h"
#include "gfx/model/gfx_math.h"
#include "testing/fuzz_support.h"

namespace z64fuzz {

inline std::vector<Vector4> vectorProbes(const std::uint8_t* data, std::size_t size,
                                         std::size_t from, std::size_t most) {
    std::vector<Vector4> probes;
    for (std::size_t at = from; at + 12 <= size && probes.size() < most; at += 12) {
        Vector4 v{0, 0, 0, 0};
        std::memcpy(&v, data + at, 12);
        probes.push_back(v);
    }
    if (probes.empty()) {
        for (int o = 0; o < 8; ++o) {
            probes.push_back(
                {(o & 1) ? 1.0f : -1.0f, (o & 2) ? 0.5f : -0.5f, (o & 4) ? 0.25f : -2.0f, 0.0f});
        }
        probes.push_back({1, 0, 0, 0});
        probes.push_back({0, 0, 0, 0});
    }
    return probes;
}

// (x, y, z) over its length, found without overflow; a zero or non-finite one stays as it is.
inline Vector4 unitProbe(const Vector4& v) {
    const float big = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    if (!(big > 0.0f) || !std::isfinite(big)) return Vector4{v.x, v.y, v.z, 0.0f};
    const Vector4 s{v.x / big, v.y / big, v.z / big, 0.0f};
    const float length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    return Vector4{s.x / length, s.y / length, s.z / length, 0.0f};
}

// Rays (origin w 1, direction w 0) from six floats at a time from 'from' on (directions made
// unit), at most 'most' of them; then down onto 'aim' from above, across it along x and along
// a slant, and rays with a zero, NaN or infinite component in their origin or direction.
inline std::vector<mgfx::SCollisionRay> rayProbes(const std::uint8_t* data, std::size_t size,
                                                  std::size_t from, std::size_t most,
                                                  const Vector4& aim, float reach) {
    std::vector<mgfx::SCollisionRay> rays;
    for (std::size_t at = from; at + 24 <= size && rays.size() < most; at += 24) {
        float v[6];
        std::memcpy(v, data + at, sizeof v);
        rays.push_back({{v[0], v[1], v[2], 1.0f}, unitProbe({v[3], v[4], v[5], 0.0f})});
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector4 above{aim.x, aim.y + reach, aim.z, 1.0f};
    rays.push_back({above, {0, -1, 0, 0}});
    rays.push_back({{aim.x - reach, aim.y, aim.z, 1.0f}, {1, 0, 0, 0}});
    rays.push_back({above, unitProbe({0.3f, -1.0f, 0.2f, 0.0f})});
    rays.push_back({above, {0, 0, 0, 0}});
    rays.push_back({above, {nan, -1, 0, 0}});
    rays.push_back({above, {0, -inf, 0, 0}});
    rays.push_back({{aim.x, nan, aim.z, 1.0f}, {0, -1, 0, 0}});
    rays.push_back({{inf, aim.y, aim.z, 1.0f}, {-1, 0, 0, 0}});
    rays.push_back({{aim.x, aim.y, aim.z, nan}, {0, 1, 0, 0}});
    rays.push_back({above, {0, -1, 0, inf}});
    return rays;
}

inline bool finiteProbe(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The full cast cast(point, normal) -> bool of one ray against its yes-or-no answer 'hits': a
// ray with a non-finite component or a zero direction misses in both; a hit has a finite point
// of w 1 and a finite normal of w 0, a miss writes nothing; 'exact' asks the two to agree both
// ways, otherwise a full hit must be a yes. Returns the full cast's answer.
template <class Cast>
bool checkRayCast(const mgfx::SCollisionRay& ray, Cast cast, bool hits, bool exact) {
    const Vector4 untouched{-7.0f, -7.0f, -7.0f, -7.0f};
    Vector4 point = untouched, normal = untouched;
    const bool hit = cast(point, normal);
    const Vector4& d = ray.direction;
    if (!finiteProbe(ray.origin) || !finiteProbe(d) || (d.x == 0 && d.y == 0 && d.z == 0)) {
        z64test::fuzzCheck(!hit && !hits);
    }
    if (hit) {
        z64test::fuzzCheck(finiteProbe(point) && point.w == 1.0f);
        z64test::fuzzCheck(finiteProbe(normal) && normal.w == 0.0f);
        z64test::fuzzCheck(hits);
    } else {
        z64test::fuzzCheck(std::memcmp(&point, &untouched, sizeof point) == 0 &&
                           std::memcmp(&normal, &untouched, sizeof normal) == 0);
    }
    if (exact) z64test::fuzzCheck(hit == hits);
    return hit;
}

}  // namespace z64fuzz
