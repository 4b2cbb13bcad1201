// Request functions: one per resource kind, each filling its parameter block and calling
// requestResource with the kind's creation callback.
//
// Every function takes (name relative to "RES:", channel 0..2, heap selector: negative is 0)
// and answers requestResource's handle (null when refused). A name already requested keeps its
// first callback and block. Kinds whose loaders the engine does not have yet (or whose loader
// the graphics library has not registered) end in state 5 (single objects) or register their
// entries without objects (archives). The graphics device and its flag byte come from the
// registered texture loader (0 without one), the post-effect system from the registered
// post-effect loader (0 without one), the collision world from the registered collision loader
// (0 without one).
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

// Test hook: told the name of every request made through these functions and, for model
// archives, its load word (0 for the other kinds), before the request. Null removes it.
using ResourceRequestObserver = void (*)(const char* name, std::uint32_t loadWord);
void setResourceRequestObserver(ResourceRequestObserver observer);

// The thirteen shader kinds, one shader class each. The graphics library registers the
// creation callback of every kind it can build; a kind without one ends in state 5.
enum ShaderKind : int {
    SHADER_KIND_TOON_TWO_PASS = 0,
    SHADER_KIND_CALM_WATER_2 = 1,
    SHADER_KIND_CALM_WATER = 2,
    SHADER_KIND_CONSTANT_COLOR = 3,
    SHADER_KIND_GENERAL = 4,
    SHADER_KIND_MGFX_EFFECT = 5,
    SHADER_KIND_STANDARD = 6,
    SHADER_KIND_STREAM_WATER = 7,
    SHADER_KIND_WRITE_DEPTH = 8,
    SHADER_KIND_EFFECT = 9,
    SHADER_KIND_ENGINE_BASE = 10,
    SHADER_KIND_TERRAIN_SHADOW_MAP = 11,
    SHADER_KIND_SHADOW_MAP = 12,
};
inline constexpr int kShaderKinds = 13;
// True for the two kinds that need a shadow mapper.
constexpr bool isShadowMapShaderKind(int kind) {
    return kind == SHADER_KIND_TERRAIN_SHADOW_MAP || kind == SHADER_KIND_SHADOW_MAP;
}
// Callbacks must outlive their registration; null removes one. Any thread.
void setShaderCreateCallback(int kind, ResourceCreateCallback callback);
ResourceCreateCallback getShaderCreateCallback(int kind);

// Requests a shader file of the kind with a ShaderRequestArguments record holding the graphics
// device, the main heap, preload and, for the shadow-map kinds, the shadow mapper given as
// pointer (which the other kinds ignore), and the count blocks of the list (at most seven).
// Null for a kind out of range or too many blocks.
VNResourceHandle* requestShader(int kind, const char* name, int channel, void* pointer,
                                std::uint32_t count, void* const* list);

}  // namespace vantor
