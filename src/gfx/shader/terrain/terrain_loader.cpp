// The terrain loader the resource service calls for terrain requests and stage packages.
#include "gfx/shader/terrain/terrain_loader.h"

#include "gfx/device/graphics_device.h"
#include "gfx/shader/terrain/terrain.h"
#include "system/files/resource_objects.h"

namespace mgfx {

namespace terrain_loader_detail {

CDX9GraphicsDevice* terrainLoaderDevice(void* device) {
    return device != nullptr ? static_cast<CDX9GraphicsDevice*>(device)
                             : CDX9GraphicsDevice::instance();
}

CResource* loadBlendMapTerrainResource(void* device, IInputStream* stream,
                                       IMemoryAllocator* allocator) {
    return loadBlendMapTerrainData(stream, terrainLoaderDevice(device), allocator, nullptr);
}

CResource* loadCoverTerrainResource(void* device, IInputStream* stream,
                                    IMemoryAllocator* allocator) {
    return loadCoverTerrainData(stream, terrainLoaderDevice(device), allocator, nullptr);
}

constexpr vantor::VNTerrainLoader kTerrainLoader{&loadBlendMapTerrainResource,
                                                 &loadCoverTerrainResource};

}  // namespace terrain_loader_detail

void registerTerrainLoader() { vantor::setTerrainLoader(&terrain_loader_detail::kTerrainLoader); }

}  // namespace mgfx
