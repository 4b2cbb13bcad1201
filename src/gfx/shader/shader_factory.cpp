// The shader kinds' creation callbacks.
#include "gfx/shader/shader_factory.h"

#include "gfx/device/graphics_device.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/shader_kind_factory.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "system/files/shader_request_arguments.h"

namespace vantor {
namespace {

// What a record gives a creation, with its defaults applied.
struct ShaderFactoryInputs {
    // Taken from the record, or the current graphics device if the record names none.
    mgfx::CDX9GraphicsDevice* device = nullptr;
    mgfx::IMemoryAllocator* allocator = nullptr;   // null: the system's
    mgfx::CShaderStateManager* context = nullptr;  // null: the shared one
    // Has no fallback. The two shadow map creations refuse to go on without it; the other kinds do
    // not look at it.
    mgfx::CShadowMapper* mapper = nullptr;
    // Only the first blockCount entries are filled; the rest stay null. The array goes to the
    // creation call together with the count.
    mgfx::CShaderParameterBlock* blocks[ShaderRequestArguments::kMaxBlocks] = {};
    std::uint32_t blockCount = 0;
    bool preload = false;
};

// Reads the parameter record into in. False means that the record could not be read; in then still
// has its defaults, and callers must not create anything from it.
bool shaderFactoryInputs(const void* params, std::uint32_t length, ShaderFactoryInputs& in) {
    ShaderRequestArguments arguments;
    if (!arguments.read(params, length)) return false;
    // The record's pointers are converted with static casts, which check nothing at run time.
    // Whoever fills the record must store objects of exactly these types in the matching places.
    in.device = static_cast<mgfx::CDX9GraphicsDevice*>(arguments.device());
    if (in.device == nullptr)
        in.device = static_cast<mgfx::CDX9GraphicsDevice*>(currentGraphicsDevice());
    // Allocator and state manager may stay null here. Unlike the device they get no replacement at
    // this point; null is handed on and stands for the system's allocator and the shared manager.
    in.allocator = static_cast<mgfx::IMemoryAllocator*>(arguments.allocator());
    in.context = static_cast<mgfx::CShaderStateManager*>(arguments.context());
    in.mapper = static_cast<mgfx::CShadowMapper*>(arguments.shadowMapper());
    in.blockCount = arguments.blockCount();
    for (std::uint32_t i = 0; i < in.blockCount; ++i)
        in.blocks[i] = static_cast<mgfx::CShaderParameterBlock*>(arguments.block(i));
    in.preload = arguments.preload();
    return true;
}

// The handle's answer: the shader, or a failed load.
mgfx::CResource* shaderFactoryResult(mgfx::CResource* shader, VNResourceHandle* handle) {
    // A creation can fail in two ways, by a bad record or by the creation itself, and both end
    // here, so the handle hears of either. The handle is optional. The shader is returned
    // unchanged, so the caller sees the null as well.
    if (shader == nullptr && handle != nullptr) handle->failLoad();
    return shader;
}

}  // namespace

// Creation callback for the kinds that need no shadow mapper; only the class differs between them.
// A record that cannot be read fails the load before the stream is touched. T must be a class that
// createFromFile can build and whose pointer converts to CResource. The body is in this source
// file, so other sources can use only the classes instantiated below.
template <class T>
mgfx::CResource* createShaderResource(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                      std::uint32_t paramLength, const void* params) {
    ShaderFactoryInputs in;
    if (!shaderFactoryInputs(params, paramLength, in)) return shaderFactoryResult(nullptr, handle);
    return shaderFactoryResult(
        mgfx::createFromFile<T>(in.device, stream, in.blockCount, in.blocks, in.allocator,
                                in.preload, in.context, nullptr),
        handle);
}

// Not an instance of the template, because the shadow mapper is an extra argument of the creation.
// A missing mapper is treated like an unreadable record: the handle's load fails and nothing is
// read from the stream. The test order matters, since the mapper is only filled in once the record
// has been read.
mgfx::CResource* createShadowMapShaderResource(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                               std::uint32_t paramLength, const void* params) {
    ShaderFactoryInputs in;
    if (!shaderFactoryInputs(params, paramLength, in) || in.mapper == nullptr)
        return shaderFactoryResult(nullptr, handle);
    return shaderFactoryResult(
        mgfx::createShadowMapShaderFromFile(in.device, stream, in.mapper, in.blockCount, in.blocks,
                                            in.allocator, in.preload, in.context, nullptr),
        handle);
}

// Follows the same rules as the shadow map callback above, including the required mapper, and
// differs only in the creation function it calls.
mgfx::CResource* createTerrainShadowMapShaderResource(mgfx::IInputStream* stream,
                                                      VNResourceHandle* handle,
                                                      std::uint32_t paramLength,
                                                      const void* params) {
    ShaderFactoryInputs in;
    if (!shaderFactoryInputs(params, paramLength, in) || in.mapper == nullptr)
        return shaderFactoryResult(nullptr, handle);
    return shaderFactoryResult(mgfx::createTerrainShadowMapShaderFromFile(
                                   in.device, stream, in.mapper, in.blockCount, in.blocks,
                                   in.allocator, in.preload, in.context, nullptr),
                               handle);
}

// The explicit instantiations give each class a callback that other source files can link to. They
// must follow the template's definition. A class used with the template elsewhere needs its own
// line here, or the link fails.
template mgfx::CResource* createShaderResource<mgfx::CCalmWaterShader2>(mgfx::IInputStream*,
                                                                        VNResourceHandle*,
                                                                        std::uint32_t, const void*);
template mgfx::CResource* createShaderResource<mgfx::CCalmWaterShader>(mgfx::IInputStream*,
                                                                       VNResourceHandle*,
                                                                       std::uint32_t, const void*);
template mgfx::CResource* createShaderResource<mgfx::CConstantColorShader>(mgfx::IInputStream*,
                                                                           VNResourceHandle*,
                                                                           std::uint32_t,
                                                                           const void*);
template mgfx::CResource* createShaderResource<mgfx::CGeneralShader>(mgfx::IInputStream*,
                                                                     VNResourceHandle*,
                                                                     std::uint32_t, const void*);
template mgfx::CResource* createShaderResource<mgfx::CStandardShader>(mgfx::IInputStream*,
                                                                      VNResourceHandle*,
                                                                      std::uint32_t, const void*);
template mgfx::CResource* createShaderResource<mgfx::CStreamWaterShader>(mgfx::IInputStream*,
                                                                         VNResourceHandle*,
                                                                         std::uint32_t,
                                                                         const void*);
template mgfx::CResource* createShaderResource<CCorvellToonShaderFU_2Pass>(mgfx::IInputStream*,
                                                                           VNResourceHandle*,
                                                                           std::uint32_t,
                                                                           const void*);
template mgfx::CResource* createShaderResource<mgfx::CWriteDepthShader>(mgfx::IInputStream*,
                                                                        VNResourceHandle*,
                                                                        std::uint32_t, const void*);
template mgfx::CResource* createShaderResource<mgfx::CMGFXEffectShader>(mgfx::IInputStream*,
                                                                        VNResourceHandle*,
                                                                        std::uint32_t, const void*);
template mgfx::CResource* createShaderResource<VNEffectShader>(mgfx::IInputStream*,
                                                               VNResourceHandle*, std::uint32_t,
                                                               const void*);
template mgfx::CResource* createShaderResource<VNShaderBase>(mgfx::IInputStream*, VNResourceHandle*,
                                                             std::uint32_t, const void*);

// Connects each shader kind with the function that creates it. It has to run before the first
// shader of these kinds is requested through its callback. A new kind needs an entry here as well
// as an instantiation above if other sources use its callback directly.
void registerShaderCreateCallbacks() {
    // All these functions have the same signature, so the compiler cannot notice a kind paired
    // with the wrong class. Such a mix-up shows only when a shader of that kind is created.
    setShaderCreateCallback(SHADER_KIND_CALM_WATER_2,
                            &createShaderResource<mgfx::CCalmWaterShader2>);
    setShaderCreateCallback(SHADER_KIND_CALM_WATER, &createShaderResource<mgfx::CCalmWaterShader>);
    setShaderCreateCallback(SHADER_KIND_CONSTANT_COLOR,
                            &createShaderResource<mgfx::CConstantColorShader>);
    setShaderCreateCallback(SHADER_KIND_GENERAL, &createShaderResource<mgfx::CGeneralShader>);
    setShaderCreateCallback(SHADER_KIND_MGFX_EFFECT,
                            &createShaderResource<mgfx::CMGFXEffectShader>);
    setShaderCreateCallback(SHADER_KIND_STANDARD, &createShaderResource<mgfx::CStandardShader>);
    setShaderCreateCallback(SHADER_KIND_STREAM_WATER,
                            &createShaderResource<mgfx::CStreamWaterShader>);
    // The two shadow map kinds use their own functions, because the template never passes a mapper
    // on.
    setShaderCreateCallback(SHADER_KIND_TERRAIN_SHADOW_MAP, &createTerrainShadowMapShaderResource);
    setShaderCreateCallback(SHADER_KIND_SHADOW_MAP, &createShadowMapShaderResource);
    setShaderCreateCallback(SHADER_KIND_TOON_TWO_PASS,
                            &createShaderResource<CCorvellToonShaderFU_2Pass>);
    setShaderCreateCallback(SHADER_KIND_WRITE_DEPTH,
                            &createShaderResource<mgfx::CWriteDepthShader>);
    setShaderCreateCallback(SHADER_KIND_EFFECT, &createShaderResource<VNEffectShader>);
    setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, &createShaderResource<VNShaderBase>);
}

}  // namespace vantor
