// The engine's terrain shader: the blend-map terrain shader built from a compiled shader file,
// decorated with the accessories the file names, and the loader that builds a field stage's
// terrain-shader entry through the resource service.
//
// Every creation answers the shader with one reference, or null with nothing left allocated;
// the shader data is released in every outcome. Extra blocks are parameter blocks the shader
// takes after those its accessories make; the accessories the data names and the extra blocks
// come to at most four. A null allocator means the graphics system's, a null state manager the
// shared one. Drawing thread, or a loading channel for the loader.
#pragma once

#include <cstdint>

#include "gfx/shader/blend_map_terrain_shader.h"

namespace mgfx {
class CDX9GraphicsDevice;
class CShaderFile;
class CShaderParameterBlock;
class CShaderStateManager;
class IInputStream;
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

class VNTerrainShader : public mgfx::CBlendMapTerrainShader {
public:
    ~VNTerrainShader() override = default;
    // The blend-map terrain shader's answer as a truth value.
    bool isReady() override;
};

// Builds the shader from the data: the plain class when the data names no accessory with a
// creator, else the decorated one (mgfx::CShaderDecorator<VNTerrainShader>) with the data's
// accessories, then the extra blocks. With prepare every constant map is made (the device
// step). Null for data that cannot be used, more than four accessories and extra blocks, or a
// failing accessory, initialisation, device step or allocation.
VNTerrainShader* createTerrainShader(mgfx::CDX9GraphicsDevice* device, mgfx::CShaderFile* data,
                                     std::uint32_t extraCount,
                                     mgfx::CShaderParameterBlock* const* extraBlocks,
                                     mgfx::IMemoryAllocator* allocator, bool prepare,
                                     mgfx::CShaderStateManager* stateManager);

// The same from a shader file read from the stream; its code goes to the alternative allocator
// when prepare is set and one is given, else to the allocator. Null for a file that cannot be
// read or whose tag is not the compiled-shader tag.
VNTerrainShader* loadTerrainShaderWithAccessories(
    mgfx::CDX9GraphicsDevice* device, mgfx::IInputStream* stream, std::uint32_t extraCount,
    mgfx::CShaderParameterBlock* const* extraBlocks, mgfx::IMemoryAllocator* allocator,
    bool prepare, mgfx::CShaderStateManager* stateManager, mgfx::IMemoryAllocator* alternative);
// Without extra blocks.
VNTerrainShader* loadTerrainShader(mgfx::CDX9GraphicsDevice* device, mgfx::IInputStream* stream,
                                   mgfx::IMemoryAllocator* allocator, bool prepare,
                                   mgfx::CShaderStateManager* stateManager,
                                   mgfx::IMemoryAllocator* alternative);

// Registers with the resource service the loader of a field stage's terrain shader: the file
// read and prepared for the graphics device (any thread; once is enough).
void registerTerrainShaderLoader();

}  // namespace vantor
