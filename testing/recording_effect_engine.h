// An effect engine that records every draw registered with it, in order.
//
// Header only: it derives from the effect engine interface of the graphics effect library,
// which z64_testing does not link; only test programs that link z64_gfx_effect include it.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/effect/effect_engine.h"

namespace z64test {

class RecordingEffectEngine final : public mgfx::IEffectEngine {
public:
    struct Draw {
        std::uint8_t* record;
        float depth;
        std::uintptr_t extra;
    };

    void registerDraw(std::uint8_t* drawRecord, float depth, std::uintptr_t extra) override {
        draws.push_back({drawRecord, depth, extra});
    }

    std::vector<Draw> draws;
};

}  // namespace z64test
