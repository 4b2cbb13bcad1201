// The per-kind request functions and their default parameter blocks.
#include "system/files/resource_requests.h"

#include <atomic>

#include "app/memory/memory_allocator.h"
#include "system/files/shader_request_arguments.h"

namespace vantor {
namespace {

// Each block builder here passes its selector through this, so -1 becomes 0 and 2 stays 2. A
// VNModelArchiveParams supplied by the caller does not pass through it.
std::int32_t selectorOf(std::int32_t heapSelector) { return heapSelector < 0 ? 0 : heapSelector; }

mgfx::IMemoryAllocator* mainHeap() { return heapForType(HEAP_MAIN); }

// Atomic because requests may come from any thread while the observer is being set or removed.
std::atomic<ResourceRequestObserver> g_requestObserver{nullptr};

// Fallback for parameter blocks without a load word. For a VNModelArchiveParams argument the plain
// overload below wins, since a non-template function is preferred over an equally good template
// match.
template <class Params>
std::uint32_t loadWordOf(const Params&) {
    return 0;
}
std::uint32_t loadWordOf(const VNModelArchiveParams& params) { return params.word; }

// Shared path of the fixed-size requests. Params is deduced as the block's own type, so sizeof
// gives the full length of the block. requestResource copies those bytes with memcpy before it
// returns, so a temporary block is fine, but the type must stay plain data that can be copied
// bytewise.
template <class Params>
VNResourceHandle* request(const char* name, int channel, ResourceCreateCallback callback,
                          const Params& params) {
    // The pointer is read once into a local, so a concurrent removal cannot turn it null between
    // the test and the call. The observer runs before the request, so it also hears of names that
    // are then refused or already known.
    if (ResourceRequestObserver observer = g_requestObserver.load(std::memory_order_acquire))
        observer(name, loadWordOf(params));
    return requestResource(name, channel, callback, &params, sizeof params);
}

// Built anew for each request, so the flag and the heap are those current at the time of the call.
// A request already queued keeps the values it was given.
VNModelParams modelBlock(std::int32_t heapSelector) {
    VNModelParams block;
    block.deviceFlag = currentDeviceFlag();
    block.allocator = mainHeap();
    block.heapSelector = selectorOf(heapSelector);
    return block;
}

VNTextureParams textureBlock(std::int32_t heapSelector) {
    VNTextureParams block;
    block.deviceFlag = currentDeviceFlag();
    block.heapSelector = selectorOf(heapSelector);
    return block;
}

// Effects carry the graphics device itself, where models and textures carry only its flag.
VNEffectParams effectBlock(std::int32_t heapSelector) {
    VNEffectParams block;
    block.device = currentGraphicsDevice();
    block.allocator = mainHeap();
    block.heapSelector = selectorOf(heapSelector);
    return block;
}

// Of the builders here, this is the one that supplies both an allocator and the collision world.
// The stage package and the model groups share it and differ only in their creation callback.
VNPackageParams packageBlock(std::int32_t heapSelector) {
    VNPackageParams block;
    block.deviceFlag = currentDeviceFlag();
    block.allocator = mainHeap();
    block.collisionWorld = currentCollisionWorld();
    block.heapSelector = selectorOf(heapSelector);
    return block;
}

// The world is the one current when the request is made. Replacing it later does not change blocks
// that are already queued.
VNCollisionParams collisionBlock(std::int32_t heapSelector) {
    VNCollisionParams block;
    block.collisionWorld = currentCollisionWorld();
    block.heapSelector = selectorOf(heapSelector);
    return block;
}

VNMotionParams motionBlock(std::int32_t heapSelector) {
    VNMotionParams block;
    block.allocator = mainHeap();
    block.heapSelector = selectorOf(heapSelector);
    return block;
}

VNPostEffectParams postEffectBlock(std::int32_t heapSelector) {
    VNPostEffectParams block;
    block.postEffectSystem = currentPostEffectSystem();
    block.heapSelector = selectorOf(heapSelector);
    return block;
}

}  // namespace

// Terrain, cover terrain and models use the same block, and only the callback tells them apart.
// For one file name, whichever of them is requested first therefore decides what gets created.
VNResourceHandle* requestTerrain(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createTerrain, modelBlock(heapSelector));
}

VNResourceHandle* requestCoverTerrain(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createCoverTerrain, modelBlock(heapSelector));
}

VNResourceHandle* requestTexture(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createTexture, textureBlock(heapSelector));
}

VNResourceHandle* requestEffectData(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createEffectData, effectBlock(heapSelector));
}

VNResourceHandle* requestEffectPack(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createEffectPack, effectBlock(heapSelector));
}

// Filled in place because the mesh has its own block type, although it sets the same three fields
// as effectBlock.
VNResourceHandle* requestEffectMesh(const char* name, int channel, std::int32_t heapSelector) {
    VNEffectMeshParams block;
    block.device = currentGraphicsDevice();
    block.allocator = mainHeap();
    block.heapSelector = selectorOf(heapSelector);
    return request(name, channel, &createEffectMesh, block);
}

VNResourceHandle* requestPackage(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createStagePackage, packageBlock(heapSelector));
}

VNResourceHandle* requestPackageGroups(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createModelGroups, packageBlock(heapSelector));
}

VNResourceHandle* requestCollisionMesh(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createCollisionMesh, collisionBlock(heapSelector));
}

// The resource form reads the same file with the same world.
VNResourceHandle* requestCollisionMeshFromResource(const char* name, int channel,
                                                   std::int32_t heapSelector) {
    return request(name, channel, &createCollisionMesh, collisionBlock(heapSelector));
}

VNResourceHandle* requestModel(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createModel, modelBlock(heapSelector));
}

VNResourceHandle* requestMotionData(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createMotionData, motionBlock(heapSelector));
}

VNResourceHandle* requestMotion(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createMotionPack, motionBlock(heapSelector));
}

VNResourceHandle* requestPostEffect(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createPostEffect, postEffectBlock(heapSelector));
}

VNResourceHandle* requestPostEffectPack(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createPostEffectPack, postEffectBlock(heapSelector));
}

// Uses its own block type with the fields of modelBlock, so that the type passed on matches what
// this callback is given.
VNResourceHandle* requestModelData(const char* name, int channel, std::int32_t heapSelector) {
    VNModelDataParams block;
    block.deviceFlag = currentDeviceFlag();
    block.allocator = mainHeap();
    block.heapSelector = selectorOf(heapSelector);
    return request(name, channel, &createModelTexturePairs, block);
}

VNResourceHandle* requestTexturePack(const char* name, int channel, std::int32_t heapSelector) {
    return request(name, channel, &createTexturePack, textureBlock(heapSelector));
}

// The release store pairs with the acquire load in request(), so a thread that sees the new
// pointer also sees what was written before it was set.
void setResourceRequestObserver(ResourceRequestObserver observer) {
    g_requestObserver.store(observer, std::memory_order_release);
}

// setDefaults() has to run before the block is handed on, because it fills in the texture bytes,
// the selector and the load word. An observer is then told that default word.
VNResourceHandle* requestModelArchive(const char* name, int channel) {
    VNModelArchiveParams block;
    block.setDefaults();
    return requestModelArchive(name, channel, block);
}

// The caller's block goes on unchanged, with no correction of its heap selector here.
// VNModelArchiveParams::set() is what turns a negative selector into 0.
VNResourceHandle* requestModelArchive(const char* name, int channel,
                                      const VNModelArchiveParams& params) {
    return request(name, channel, &createModelArchive, params);
}

namespace {
// Static storage starts out null, so a kind that was never registered reads the same as one whose
// callback was removed.
std::atomic<ResourceCreateCallback> g_shaderCreateCallbacks[kShaderKinds];
}  // namespace

// A kind outside 0 to 12 is ignored without any report to the caller.
void setShaderCreateCallback(int kind, ResourceCreateCallback callback) {
    if (kind >= 0 && kind < kShaderKinds)
        g_shaderCreateCallbacks[kind].store(callback, std::memory_order_release);
}

// Null stands for both an invalid kind and one without a callback. requestShader checks the range
// itself first, so there a null can only mean the second.
ResourceCreateCallback getShaderCreateCallback(int kind) {
    if (kind < 0 || kind >= kShaderKinds) return nullptr;
    return g_shaderCreateCallbacks[kind].load(std::memory_order_acquire);
}

// Calls requestResource directly because the record's length comes from recordBytes() at run time,
// which the sizeof in request() could not supply.
VNResourceHandle* requestShader(int kind, const char* name, int channel, void* pointer,
                                std::uint32_t count, void* const* list) {
    if (kind < 0 || kind >= kShaderKinds) return nullptr;
    ShaderRequestArguments arguments;
    const void* mapper = isShadowMapShaderKind(kind) ? pointer : nullptr;
    // A failed pack ends here, before any handle or queue entry exists, so there is nothing to
    // undo.
    if (!arguments.pack(currentGraphicsDevice(), mapper, count, list, mainHeap(), true, nullptr))
        return nullptr;
    // An unregistered kind still gets a real request with a stand-by callback. The caller receives
    // a handle that ends in failure, not a null, and null stays reserved for refused requests.
    ResourceCreateCallback callback = getShaderCreateCallback(kind);
    return requestResource(name, channel, callback ? callback : &createWithoutLoader,
                           arguments.words, static_cast<std::uint32_t>(arguments.recordBytes()));
}

}  // namespace vantor
