// The graphics device object: so far only its scene bracket and the release of its bindings.
//
// Reference counted under the graphics system lock. Used from the thread that draws, with the
// render lock held around scene work.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice : public CSafeResource {
public:
    // A device object without a Direct3D device behind it yet (count 1).
    static CDX9GraphicsDevice* create();
    void onFinalRelease() override;

    // Opens a scene; false when one is already open.
    bool beginScene(std::uint32_t clearMask, std::uint32_t clearColor, float depth,
                    std::uint32_t stencil);
    // Closes the open scene; nothing when none is open.
    void endScene(std::uint32_t flag);
    bool isInScene() const { return m_inScene; }

    // Outside a scene: drops every binding (declaration, shaders, streams, index buffer, the
    // 16 texture stages) and answers true. Inside a scene: nothing, false.
    bool unbindAll();
    // How many times unbindAll has dropped the bindings.
    std::uint32_t getUnbindCount() const { return m_unbindCount; }

private:
    CDX9GraphicsDevice() = default;
    bool m_inScene = false;
    std::uint32_t m_unbindCount = 0;
};

}  // namespace mgfx
