// The resource service's shader kinds: one creation callback per kind builds its class from the
// opened shader file and the request's packed argument record (ShaderRequestArguments).
//
// The device defaults to the graphics device, the allocator to the graphics system's, the
// state manager to the shared one. A callback answers the shader (one reference, for the
// handle) or null, with nothing kept: an unreadable or ill-formed record, a shadow-map kind
// without a mapper (the file is not read), an unreadable file or one that is not a compiled
// shader, and every creation failure. Runs on a resource channel's thread.
#pragma once

#include <cstdint>

namespace mgfx {
class CResource;
class IInputStream;
}  // namespace mgfx

namespace vantor {

class VNResourceHandle;

// The callback of class T (a plain kind).
template <class T>
mgfx::CResource* createShaderResource(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                      std::uint32_t paramLength, const void* params);
// The callback of the shadow-map shader, which needs the record's shadow mapper.
mgfx::CResource* createShadowMapShaderResource(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                               std::uint32_t paramLength, const void* params);

// The callback of the blend-map terrain's shadow-map shader, which needs the mapper as well.
mgfx::CResource* createTerrainShadowMapShaderResource(mgfx::IInputStream* stream,
                                                      VNResourceHandle* handle,
                                                      std::uint32_t paramLength,
                                                      const void* params);

// Registers the callbacks of every kind whose class exists with the resource service.
void registerShaderCreateCallbacks();

}  // namespace vantor
