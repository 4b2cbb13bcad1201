// Private steps of making a shader class from a shader file, shared by the kind factory's
// creation functions and the terrain shader.
#pragma once

#include <cstdint>

#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_kind_factory.h"

namespace mgfx {

// The allocator given, else the system's (null without a system).
IMemoryAllocator* shaderCreateAllocator(IMemoryAllocator* allocator);

// The shader file read from the stream with part A from the allocator and the code from
// codeAllocator when every map is made and one is given (else from the allocator). Null for a
// file that cannot be read or whose tag is not "BRSZ".
CShaderFile* loadShaderFileToCreate(IInputStream* stream, IMemoryAllocator* allocator,
                                    bool createAllMaps, IMemoryAllocator* codeAllocator);

template <class T>
T* createFromData(CDX9GraphicsDevice* device, CShaderFile* data, std::uint32_t externalCount,
                  CShaderParameterBlock* const* externals, IMemoryAllocator* allocator,
                  bool createAllMaps, CShaderStateManager* stateManager) {
    if (!data) return nullptr;
    SShaderCreateInfo info;
    info.device = device;
    info.allocator = allocator;
    info.data = data;
    info.ownTable = T::ownParameterTable();
    info.externalCount = externalCount;
    info.externals = externals;
    info.stateManager = stateManager;
    T* shader = createDecoratedShader<T>(info, createAllMaps);
    data->release();
    return shader;
}

}  // namespace mgfx
