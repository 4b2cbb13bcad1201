// Test-build helper: puts the process-wide effect random generator back to a known seed and
// empties both noise tables, so that a test which checks seeds or tables starts from a known
// state whatever ran before it in the same process.
//
// Header-only (it reaches into the graphics library's state, which z64_testing does not link);
// include it only from tests that link z64_gfx_effect. The lock object is left alone: whoever
// acquired the generator still holds it, and the reset takes it around its writes.
#pragma once

#include <atomic>
#include <cstdint>

#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_random_detail.h"
#include "system/mgfx/system.h"

namespace z64test {

inline void resetEffectRandom(std::uint32_t seed = 1) {
    mgfx::effect_random_detail::State& s = mgfx::effect_random_detail::state();
    mgfx::CScopedLock guard(s.lock.load(std::memory_order_acquire));
    s.valueTableReady.store(false, std::memory_order_release);
    s.vectorTableReady.store(false, std::memory_order_release);
    for (float& value : s.valueTable) value = 0.0f;
    for (Vector4& entry : s.vectorTable) entry = {0.0f, 0.0f, 0.0f, 0.0f};
    s.seed = seed;
}

}  // namespace z64test
