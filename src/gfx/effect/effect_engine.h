// What effects register their draws with: the effect display list's register, the effect
// duplicator, or a test's recorder.
#pragma once

#include <cstdint>

namespace mgfx {

class IEffectEngine {
public:
    virtual ~IEffectEngine() = default;
    // A draw record (byte 32 of a particle, or a wrapped record) at a depth key; extra is 0 from
    // the particle groups and the draw-group value from the duplicator.
    virtual void registerDraw(std::uint8_t* drawRecord, float depth, std::uintptr_t extra) = 0;
};

}  // namespace mgfx
