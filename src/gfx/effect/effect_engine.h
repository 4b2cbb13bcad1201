// What effects register their draws with: the effect display list's register, the effect
// duplicator, or a test's recorder.
#pragma once

#include <cstdint>

namespace mgfx {

class IEffectEngine {
public:
    virtual ~IEffectEngine() = default;
    // A draw record (byte 32 of a particle, or a wrapped record) at a depth key. extra is the
    // sub-mesh a mesh particle (group kind 7) draws (a const S_EFFECT_MESH_PART*, 0 for none)
    // and 0 from the other groups; the display list keeps it with the draw for the frame's
    // mesh-part table. The duplicator carries the part inside its wrapped record and registers
    // that with its draw-group value (always 0) as the extra.
    virtual void registerDraw(std::uint8_t* drawRecord, float depth, std::uintptr_t extra) = 0;
};

}  // namespace mgfx
