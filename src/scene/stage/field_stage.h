// The static world of a map as the scene manager draws it: the terrain's main pass, its shadow
// pass and its caster boxes. A stage without a loaded terrain draws and adds nothing.
#pragma once

namespace mgfx {
class CDX9GraphicsDevice;
struct SShadowCasterBounds;
}  // namespace mgfx

namespace vantor {

class VNFieldStage {
public:
    VNFieldStage() = default;
    virtual ~VNFieldStage() = default;
    VNFieldStage(const VNFieldStage&) = delete;
    VNFieldStage& operator=(const VNFieldStage&) = delete;

    // Between the shadow pass and the coordinators' sweeps.
    virtual void drawTerrain(mgfx::CDX9GraphicsDevice* /*device*/) {}
    // Inside the shadow pass.
    virtual void drawShadowCasters(mgfx::CDX9GraphicsDevice* /*device*/) {}
    // One box per visible terrain block, appended to the shadow mapper's bounds.
    virtual void addShadowCasters(mgfx::SShadowCasterBounds& /*bounds*/) {}
};

}  // namespace vantor
