// The graphics defaults of start-up, the frame's drawing and the copy of a back buffer into
// memory.
#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "app/framework/locks.h"
#include "gfx/services/light_map_parameter.h"
#include "gfx/shader/tone_map.h"

namespace vantor {
namespace {

mgfx::CLightMapParameter* g_defaultsTable = nullptr;  // the reference setupGraphicsDefaults keeps

// The clear mask of the frame's scene.
constexpr std::uint32_t kFrameClearMask = 15;

}  // namespace

void setupGraphicsDefaults(mgfx::CDX9GraphicsDevice* device) {
    using Table = mgfx::CLightMapParameter;
    mgfx::registerToneMapAccessory();
    releaseGraphicsDefaults();
    Table* table = Table::create(device);
    if (!table) return;
    for (std::uint32_t i = 0; i < Table::groupSize(Table::GROUP_A); ++i) {
        const float v = i == 3 ? 1.0f : 0.0f;
        table->setDiffuseScaler(i, v, v, v, 1.0f);
    }
    table->setSpecularScaler(0, 1.0f, 1.0f, 1.0f, 1.0f);
    table->setSpecularScaler(1, 0.0f, 0.0f, 0.0f, 1.0f);
    table->setSpecularScaler(2, 0.0f, 0.0f, 0.0f, 1.0f);
    table->setShadowScaler(1.0f, 1.0f, 1.0f, 1.0f);
    g_defaultsTable = table;
    setShaderConstantTable(table);
}

void releaseGraphicsDefaults() {
    setShaderConstantTable(nullptr);
    mgfx::safeRelease(g_defaultsTable);
}

bool VNFramework::captureBackBuffer(std::uint8_t* buffer) {
    return buffer && m_device && m_device->captureBackBuffer(buffer);
}

mgfx::CDX9GraphicsDevice* VNFramework::frameDevice() const {
    return m_device ? m_device : getGraphicsDevice();
}

bool VNFramework::drawFrameContents() {
    mgfx::CDX9GraphicsDevice* device = frameDevice();
    if (!device || !device->beginScene(kFrameClearMask, clearColor, 1.0f, 0)) return false;
    frameDrawn.store(1);
    if (exitRequested.load() == 0) onDraw(device);
    device->endScene();
    device->unbindAll();
    return true;
}

}  // namespace vantor
