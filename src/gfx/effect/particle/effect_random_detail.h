// The process-wide state of the effect random generator and the noise tables,
// spelled out for the test build's reset (testing/effect_random_reset.h). Nothing but
// effect_random.cpp and that reset touches it.
#pragma once

#include <atomic>
#include <cstdint>

#include "gfx/effect/particle/effect_random.h"

namespace mgfx {

class CDX9CriticalSection;

namespace effect_random_detail {

struct State {
    // effectSeed: changed only under the lock (when one exists).
    std::uint32_t seed = 1;
    // effectRandomLock: null while nobody holds the generator. Set and cleared under the
    // graphics system's lock; draws read it.
    std::atomic<CDX9CriticalSection*> lock{nullptr};
    float valueTable[256] = {};
    Vector4 vectorTable[256] = {};
    // Set (release) once the table is filled; the noise functions read the tables after that.
    std::atomic<bool> valueTableReady{false};
    std::atomic<bool> vectorTableReady{false};
};

}  // namespace effect_random_detail
}  // namespace mgfx
