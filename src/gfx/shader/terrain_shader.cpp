// The terrain shader's creation from shader data or a file, and its resource loader.
#include "gfx/shader/terrain_shader.h"

#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_accessory.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_file.h"
#include "system/files/resource_objects.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

template class mgfx::CShaderDecorator<vantor::VNTerrainShader>;

namespace vantor {
namespace {

// The tag word of a compiled shader: its first four bytes "BRSZ" read little-endian.
constexpr std::uint32_t kTerrainShaderTag = 0x5A535242u;
constexpr std::uint32_t kTerrainShaderAccessoryLimit = mgfx::CShader::kExternalBlocks;

std::uint32_t terrainShaderTag(const mgfx::CShaderFile& data) {
    const std::uint8_t* p = data.data();
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// How many accessories the data names that can be built; false when the data cannot be used
// (a record outside part A, a required accessory without a creator).
bool terrainShaderAccessoryCount(const mgfx::CShaderFile& data, std::uint32_t& count) {
    std::size_t bytes = 0;
    std::uint32_t slots = 0;
    if (!mgfx::measureShaderAccessories(&data, bytes, slots)) return false;
    count = 0;
    for (std::uint32_t n = 0; n < data.accessoryCount(); ++n) {
        if (mgfx::findAccessoryCreator(data.accessory(n)) != nullptr) ++count;
    }
    return true;
}

mgfx::IMemoryAllocator* terrainShaderAllocator(mgfx::IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    mgfx::CDX9System* system = mgfx::getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// The resource service's loader: the device defaults to the graphics device.
mgfx::CResource* loadTerrainShaderResource(void* device, mgfx::IInputStream* stream,
                                           mgfx::IMemoryAllocator* allocator) {
    auto* graphics = static_cast<mgfx::CDX9GraphicsDevice*>(device);
    if (graphics == nullptr) graphics = mgfx::CDX9GraphicsDevice::instance();
    return loadTerrainShader(graphics, stream, allocator, true, nullptr, nullptr);
}

constexpr VNTerrainShaderLoader kTerrainShaderLoader{&loadTerrainShaderResource};

}  // namespace

bool VNTerrainShader::isReady() { return CBlendMapTerrainShader::isReady(); }

VNTerrainShader* createTerrainShader(mgfx::CDX9GraphicsDevice* device, mgfx::CShaderFile* data,
                                     std::uint32_t extraCount,
                                     mgfx::CShaderParameterBlock* const* extraBlocks,
                                     mgfx::IMemoryAllocator* allocator, bool prepare,
                                     mgfx::CShaderStateManager* stateManager) {
    if (data == nullptr) return nullptr;
    std::uint32_t named = 0;
    if (!terrainShaderAccessoryCount(*data, named) || named > kTerrainShaderAccessoryLimit ||
        extraCount > kTerrainShaderAccessoryLimit - named ||
        (extraCount != 0 && extraBlocks == nullptr)) {
        data->release();
        return nullptr;
    }
    mgfx::SShaderCreateInfo info;
    info.device = device;
    info.allocator = allocator;
    info.data = data;
    info.ownTable = VNTerrainShader::ownParameterTable();
    info.externalCount = extraCount;
    info.externals = extraBlocks;
    info.stateManager = stateManager;
    VNTerrainShader* shader = mgfx::createDecoratedShader<VNTerrainShader>(info, prepare);
    data->release();
    return shader;
}

VNTerrainShader* loadTerrainShaderWithAccessories(
    mgfx::CDX9GraphicsDevice* device, mgfx::IInputStream* stream, std::uint32_t extraCount,
    mgfx::CShaderParameterBlock* const* extraBlocks, mgfx::IMemoryAllocator* allocator,
    bool prepare, mgfx::CShaderStateManager* stateManager, mgfx::IMemoryAllocator* alternative) {
    allocator = terrainShaderAllocator(allocator);
    if (allocator == nullptr || stream == nullptr) return nullptr;
    mgfx::IMemoryAllocator* code = prepare && alternative != nullptr ? alternative : allocator;
    mgfx::CShaderFile* data = mgfx::loadShaderFile(stream, allocator, code);
    if (data == nullptr) return nullptr;
    if (terrainShaderTag(*data) != kTerrainShaderTag) {
        data->release();
        return nullptr;
    }
    return createTerrainShader(device, data, extraCount, extraBlocks, allocator, prepare,
                               stateManager);
}

VNTerrainShader* loadTerrainShader(mgfx::CDX9GraphicsDevice* device, mgfx::IInputStream* stream,
                                   mgfx::IMemoryAllocator* allocator, bool prepare,
                                   mgfx::CShaderStateManager* stateManager,
                                   mgfx::IMemoryAllocator* alternative) {
    return loadTerrainShaderWithAccessories(device, stream, 0, nullptr, allocator, prepare,
                                            stateManager, alternative);
}

void registerTerrainShaderLoader() { setTerrainShaderLoader(&kTerrainShaderLoader); }

}  // namespace vantor
