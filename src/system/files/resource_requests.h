// Request functions: one per resource kind, each filling its parameter block and calling
// requestResource with the kind's creation callback.
//
// Every function takes (name relative to "RES:", channel 0..2, heap selector: negative is 0)
// and answers requestResource's handle (null when refused). A name already requested keeps its
// first callback and block. Kinds whose loaders the engine does not have yet (or whose loader
// the graphics library has not registered) end in state 5 (single objects) or register their
// entries without objects (archives). The graphics device and its flag byte come from the
// registered texture loader (0 without one), the post-effect system from the registered
// post-effect loader (0 without one); the collision world does not exist yet: its pointer is 0.
// Callable from any thread, as requestResource.
#pragma once

#include <cstdint>

#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"

namespace vantor {

VNResourceHandle* requestTerrain(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestCoverTerrain(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestTexture(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestEffectData(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestEffectPack(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestEffectMesh(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestPackage(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestPackageGroups(const char* name, int channel,
                                       std::int32_t heapSelector = 0);
VNResourceHandle* requestCollisionMesh(const char* name, int channel,
                                       std::int32_t heapSelector = 0);
VNResourceHandle* requestCollisionMeshFromResource(const char* name, int channel,
                                                   std::int32_t heapSelector = 0);
VNResourceHandle* requestModel(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestMotionData(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestMotion(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestPostEffect(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestPostEffectPack(const char* name, int channel,
                                        std::int32_t heapSelector = 0);
VNResourceHandle* requestModelData(const char* name, int channel, std::int32_t heapSelector = 0);
VNResourceHandle* requestTexturePack(const char* name, int channel, std::int32_t heapSelector = 0);

// Model archives: the default block, or the caller's.
VNResourceHandle* requestModelArchive(const char* name, int channel);
VNResourceHandle* requestModelArchive(const char* name, int channel,
                                      const VNModelArchiveParams& params);

// The thirteen shader kinds (0..12) of the shader factory, which does not exist yet: the block
// (first byte its size) carries the pointer, count and list; the load fails. Null for a kind
// out of range.
inline constexpr int kShaderKinds = 13;
struct VNShaderParams {
    std::uint8_t size = sizeof(VNShaderParams);
    std::uint8_t kind = 0;
    std::uint8_t zero[2] = {};
    std::uint32_t count = 0;
    const void* pointer = nullptr;
    const void* list = nullptr;
};
VNResourceHandle* requestShader(int kind, const char* name, int channel, const void* pointer,
                                std::uint32_t count, const void* list);

}  // namespace vantor
