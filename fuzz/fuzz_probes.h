// Vectors for the collision targets' queries: three floats at a time from the bytes behind a
// block, or, when none follow it, the eight octant diagonals, +x and the zero vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/model/gfx_math.h"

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

}  // namespace z64fuzz
