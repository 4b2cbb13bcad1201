// The engine shadow mapper as a scene sees it: a render pass that opens the mapper's shadow pass,
// and a listener that hands the mapper to the scene's view while the scene is open. Both hold a
// reference on their mapper; their owner keeps them alive (the last release frees nothing).
#pragma once

#include "gfx/scene/render_pass.h"
#include "gfx/scene/scene.h"

namespace mgfx {

class CShadowMapper;

class CShadowMapperPass final : public IRenderPass {
public:
    CShadowMapperPass() = default;
    ~CShadowMapperPass() override;

    // Takes a reference on the new mapper and drops the old one (null: none).
    void setMapper(CShadowMapper* mapper);
    CShadowMapper* mapper() const { return m_mapper; }

    // The mapper's shadow pass for the pass number in argument; false without a mapper or when
    // the mapper declines the pass. While the pass is open the mapper is the library's current
    // one. The pass brings no scene state: the mapper writes its light view-projection itself.
    bool begin(CDX9GraphicsDevice* device, void* argument) override;
    void end(CDX9GraphicsDevice* device) override;
    void onFinalRelease() override {}

private:
    CShadowMapper* m_mapper = nullptr;
};

class CShadowMapperListener final : public ISceneListener {
public:
    CShadowMapperListener() = default;
    ~CShadowMapperListener() override;

    void setMapper(CShadowMapper* mapper);
    CShadowMapper* mapper() const { return m_mapper; }

    // The view keeps its camera and gains the mapper; at the end it loses it again.
    void onSceneBegin(CScene& scene) override;
    void onSceneEnd(CScene& scene) override;
    void onFinalRelease() override {}

private:
    CShadowMapper* m_mapper = nullptr;
};

}  // namespace mgfx
