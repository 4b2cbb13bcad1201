// The terrain shader's creation from shader data or a file, and its resource loader.
#include "gfx/shader/terrain_shader.h"

#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_accessory.h"
#include "gfx/shader/shader_create_internal.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_file.h"
#include "system/files/resource_objects.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

// Builds terrain shaders in three layers: the stream loaders read a shader file,
// createTerrainShader checks its accessory budget, and createFromData makes the object. Ownership
// of the shader data moves down with the calls, so each layer either passes it on or releases it.
// The resource loader enters at the top with fixed arguments and is reachable once
// registerTerrainShaderLoader has run. The decorator is instantiated explicitly here for the
// terrain shader class.
template class mgfx::CShaderDecorator<vantor::VNTerrainShader>;

namespace vantor {
namespace {

constexpr std::uint32_t kTerrainShaderAccessoryLimit = mgfx::CShader::kExternalBlocks;

// How many accessories the data names that can be built; false when the data cannot be used
// (a record outside part A, a required accessory without a creator).
bool terrainShaderAccessoryCount(const mgfx::CShaderFile& data, std::uint32_t& count) {
    // Both sizes are dropped; the call is made for its verdict, which has to come before the
    // records are walked below.
    std::size_t bytes = 0;
    std::uint32_t slots = 0;
    if (!mgfx::measureShaderAccessories(&data, bytes, slots)) return false;
    count = 0;
    for (std::uint32_t n = 0; n < data.accessoryCount(); ++n) {
        // An accessory without a creator that passed the check above takes no place in the limit.
        if (mgfx::findAccessoryCreator(data.accessory(n)) != nullptr) ++count;
    }
    return true;
}

// The resource service's loader: the device defaults to the graphics device.
mgfx::CResource* loadTerrainShaderResource(void* device, mgfx::IInputStream* stream,
                                           mgfx::IMemoryAllocator* allocator) {
    auto* graphics = static_cast<mgfx::CDX9GraphicsDevice*>(device);
    if (graphics == nullptr) graphics = mgfx::CDX9GraphicsDevice::instance();
    // With no alternative allocator given, the shader's code goes to the same allocator as the
    // rest, even though prepare is set.
    return loadTerrainShader(graphics, stream, allocator, true, nullptr, nullptr);
}

// Registration hands out this object's address, so it has static storage.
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
    // The order matters: named is held to the limit first, so the unsigned subtraction cannot
    // wrap. With a limit of four and three named, one extra block passes and two are refused;
    // adding the counts instead could overflow.
    if (!terrainShaderAccessoryCount(*data, named) || named > kTerrainShaderAccessoryLimit ||
        extraCount > kTerrainShaderAccessoryLimit - named ||
        (extraCount != 0 && extraBlocks == nullptr)) {
        // The data belongs to this function from entry, so a refusal has to release it.
        data->release();
        return nullptr;
    }
    return mgfx::createFromData<VNTerrainShader>(device, data, extraCount, extraBlocks, allocator,
                                                 prepare, stateManager);
}

VNTerrainShader* loadTerrainShaderWithAccessories(
    mgfx::CDX9GraphicsDevice* device, mgfx::IInputStream* stream, std::uint32_t extraCount,
    mgfx::CShaderParameterBlock* const* extraBlocks, mgfx::IMemoryAllocator* allocator,
    bool prepare, mgfx::CShaderStateManager* stateManager, mgfx::IMemoryAllocator* alternative) {
    // Resolved before the read, so that the file data and the shader share one allocator.
    allocator = mgfx::shaderCreateAllocator(allocator);
    if (allocator == nullptr || stream == nullptr) return nullptr;
    mgfx::CShaderFile* data = mgfx::loadShaderFileToCreate(stream, allocator, prepare, alternative);
    if (data == nullptr) return nullptr;
    // The data is handed over here, so a null result needs no release by this function.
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
