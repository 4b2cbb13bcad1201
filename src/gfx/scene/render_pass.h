// A render pass that scenes open: begun on the device by its first user, ended by its last.
// The device's current pass is kept here (one device exists at a time). Game thread only.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;

class IRenderPass : public CResource {
public:
    // Sets the pass up on the device; false leaves it unbegun.
    virtual bool begin(CDX9GraphicsDevice* device, void* argument) = 0;
    virtual void end(CDX9GraphicsDevice* device) = 0;
    // The pass's own 336-byte scene state, or null when it brings none.
    virtual const void* sceneState() const { return nullptr; }

    std::uint32_t useCount() const { return m_useCount; }
    void addUse() { ++m_useCount; }
    // Answers the new count (never below 0).
    std::uint32_t dropUse() { return m_useCount != 0 ? --m_useCount : 0; }

private:
    std::uint32_t m_useCount = 0;
};

// The pass last begun on the device and not yet ended, or null.
IRenderPass* currentRenderPass();
void setCurrentRenderPass(IRenderPass* pass);

}  // namespace mgfx
