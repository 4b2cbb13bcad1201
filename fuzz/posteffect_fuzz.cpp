// Fuzz target of the post-effect stream reader (".zps"): the bytes build an effect on a fresh
// post-effect system with a texture creator, the effect gets a parameter container and renders
// every technique once over an input texture; afterwards nothing the system allocated is left.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_posteffect {

namespace {

constexpr std::size_t kPostEffectMaxInput = 1 << 20;
// Textures above this many bytes are refused by the harness's creation hooks.
constexpr std::uint64_t kPostEffectMaxTextureBytes = 1 << 20;
constexpr std::uint32_t kPostEffectBaseSize[2] = {64, 48};

using z64test::fuzzCheck;

template <mgfx::HookIndex kHook>
std::int32_t postEffectBoundedHook(void** out, const mgfx::S_DX9_GD_CREATE_ARGS* args, void*) {
    const std::uint64_t bytes = std::uint64_t{args->width} * args->height *
                                ((mgfx::formatBitsPerPixel(args->format) + 7) / 8 + 1);
    if (bytes > kPostEffectMaxTextureBytes) return -1;
    const mgfx::S_DX9_GD_HOOKS& plain = mgfx::plainCreateHooks();
    return plain.hook[kHook](out, args, plain.user[kHook]);
}

struct PostEffectFuzzSetup : z64fuzz::FuzzDevice {
    PostEffectFuzzSetup() : FuzzDevice(16u << 20) {
        device->setCreateTextureHook(&postEffectBoundedHook<mgfx::HOOK_TEXTURE>, nullptr);
        device->setCreateRenderTextureHook(&postEffectBoundedHook<mgfx::HOOK_RENDER_TEXTURE>,
                                           nullptr);
        device->setCreateSurfaceHook(&postEffectBoundedHook<mgfx::HOOK_SURFACE>, nullptr);
        input = device->createTexture(64, 48, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
        fuzzCheck(input != nullptr);
    }
    ~PostEffectFuzzSetup() { input->release(); }
    mgfx::CDX9Texture* input = nullptr;
};

PostEffectFuzzSetup& postEffectSetup() {
    static PostEffectFuzzSetup setup;
    return setup;
}

// One input's run: the system, its texture creator and the effect built from the bytes.
struct PostEffectRun {
    explicit PostEffectRun(const std::uint8_t* data, std::size_t size) {
        mgfx::CDX9GraphicsDevice* device = postEffectSetup().device;
        system = mgfx::CPostEffectSystem::create(&allocator, device);
        fuzzCheck(system != nullptr);
        creator = mgfx::CPostEffectTextureCreator::create(&allocator, device, 16);
        fuzzCheck(creator != nullptr);
        system->setTextureCreator(creator);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
        effect = system->createPostEffect(&stream, kPostEffectBaseSize);
        if (effect != nullptr) container = effect->createParamContainer(0);
    }
    ~PostEffectRun() {
        if (container != nullptr) container->release();
        if (effect != nullptr) effect->release();
        system->setTextureCreator(nullptr);
        creator->release();
        system->release();
        fuzzCheck(mgfx::CPostEffectSystem::getInstance() == nullptr);
        fuzzCheck(allocator.live() == 0);
    }
    PostEffectRun(const PostEffectRun&) = delete;
    PostEffectRun& operator=(const PostEffectRun&) = delete;

    // Renders every technique once; bit t of the answer says technique t succeeded.
    std::vector<bool> renderAll() {
        std::vector<bool> results;
        if (effect == nullptr || container == nullptr) return results;
        for (std::uint32_t t = 0; t < effect->techniqueCount; ++t)
            results.push_back(effect->render(postEffectSetup().input, t, container));
        return results;
    }

    z64test::FailingAllocator allocator;
    mgfx::CPostEffectSystem* system = nullptr;
    mgfx::CPostEffectTextureCreator* creator = nullptr;
    mgfx::CPostEffect* effect = nullptr;
    mgfx::CPostEffectParamContainer* container = nullptr;
};

void postEffectLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(posteffect)(const std::uint8_t* data, std::size_t size) {
    if (size > kPostEffectMaxInput) return 0;
    PostEffectRun run(data, size);
    if (run.effect != nullptr) {
        // A container fails only when a private render texture cannot be made.
        const mgfx::CPostEffectShader* shader = run.effect->getShader();
        fuzzCheck(run.effect->techniqueCount == shader->getTechniqueCount());
        run.renderAll();
        // The device is left as it was found: no pass open, no output held.
        fuzzCheck(shader->getCurrentPass() == -1 && shader->getOutputCount() == 0);
    }
    return 0;
}

// A valid stream, one line each: "effect <techniques> <passes> <textures>"; per technique
// "technique <name> <first> <count>"; per pass "pass <k> <functor or -> <output key> <input
// key> p <parameter bindings> s <sampler bindings>"; "container <nodes> <private textures>";
// per technique "render <t> <1 or 0>".
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kPostEffectMaxInput) return false;
    PostEffectRun run(data, size);
    if (run.effect == nullptr || run.container == nullptr) return false;
    const mgfx::CPostEffectShader& shader = *run.effect->getShader();
    out.clear();
    postEffectLine(out, "effect " + std::to_string(shader.getTechniqueCount()) + " " +
                            std::to_string(shader.getPassCount()) + " " +
                            std::to_string(shader.getTextureCount()));
    for (std::uint32_t t = 0; t < shader.getTechniqueCount(); ++t) {
        mgfx::SPostEffectTechniqueDesc desc{};
        if (!shader.getTechniqueDesc(t, &desc)) return false;
        postEffectLine(out, std::string("technique ") + (desc.name ? desc.name : "-") + " " +
                                std::to_string(desc.firstPass) + " " +
                                std::to_string(desc.passCount));
    }
    for (std::uint32_t k = 0; k < shader.getPassCount(); ++k) {
        mgfx::SPostEffectPassSetup setup{};
        const mgfx::SPostEffectRuntimePass* pass = shader.getRuntimePass(k);
        if (!shader.getPassSetup(k, &setup) || pass == nullptr) return false;
        std::string line =
            "pass " + std::to_string(k) + " " + (setup.functorName ? setup.functorName : "-") +
            " " + std::to_string(setup.outputKey) + " " + std::to_string(setup.inputKey) + " p";
        for (std::uint32_t i = 0; i < pass->parameterCount; ++i)
            line += " " + std::to_string(pass->parameters[i].parameter);
        line += " s";
        for (std::uint32_t i = 0; i < pass->samplerCount; ++i)
            line += " " + std::to_string(pass->samplers[i].sampler);
        postEffectLine(out, line);
    }
    postEffectLine(out, "container " + std::to_string(run.container->getNodeCount()) + " " +
                            std::to_string(run.container->getRenderTextureCount()));
    const std::vector<bool> rendered = run.renderAll();
    for (std::size_t t = 0; t < rendered.size(); ++t)
        postEffectLine(out, "render " + std::to_string(t) + " " + (rendered[t] ? "1" : "0"));
    return true;
}

}  // namespace z64fuzz_posteffect
