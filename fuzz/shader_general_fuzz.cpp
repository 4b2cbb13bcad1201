// Fuzz target of the decorated general shader: the first byte picks options, the rest is a
// shader file. A shader made from an accepted file (with the tone-map accessory registered) is
// driven through every technique with a commit after each, its textures captured by binding
// code, by second id, from a texture set and as one texture; it then goes away with every
// reference and block it took.
//
// Option bits: 0x01 an own parameter table, 0x02 every constant table at creation, 0x04 a
// current tone-map parameter with textures, 0xF0 (n > 0) the shader allocator fails its n-th
// request from the creation on.
#include <cstdint>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_state_manager.h"
#include "gfx/shader/tone_map.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_shader_general {

namespace {

using z64test::fuzzCheck;

constexpr std::size_t kGenFuzzMaxInput = 1 << 20;
constexpr std::uint32_t kGenFuzzMaxTechniques = 32;
// Binding codes run 0..55 and 128..135; the rest reach second ids and nothing.
constexpr std::uint32_t kGenFuzzIdEnd = 144;
constexpr std::uint32_t kGenFuzzExtraIds[] = {200, 255, 256, 1000, 0x7FFFFFFFu, 0xFFFFFFFFu};
constexpr const char* kGenFuzzNames[] = {"tBase", "tTech0", "tTech1", "tHigh", "tFixed", "t", ""};

const mgfx::SShaderParamDesc kGenFuzzOwnParams[] = {
    {"vTint", mgfx::SHADER_PARAM_VERTEX, mgfx::SHADER_PARAM_FLOAT4, 0},
    {"nCount", mgfx::SHADER_PARAM_VERTEX, mgfx::SHADER_PARAM_INT, 0},
};
const mgfx::SShaderParamTable kGenFuzzOwnTable{nullptr, 0, 2, kGenFuzzOwnParams};

// Counted stand-ins that only count; none of them owns memory.
class GenFuzzResource : public mgfx::CResource {
public:
    void onFinalRelease() override {}
};
class GenFuzzTexture : public mgfx::CDX9Texture {
public:
    void onFinalRelease() override {}
};
class GenFuzzTexSet : public mgfx::CDX9TexContext {
public:
    void onFinalRelease() override {}
};

struct GenFuzzSetup : z64fuzz::FuzzDevice {
    GenFuzzSetup() : FuzzDevice(16u << 20) {
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        fuzzCheck(manager != nullptr);
        manager->setView(&view);
        mgfx::registerToneMapAccessory();
        // The shared tone-map block lives for the whole run, outside the checked allocator: a
        // parameter kept here stops the last per-input parameter from dropping it.
        fuzzCheck(mgfx::toneMapConstantBlock(&toneAllocator) != nullptr);
        keeper = mgfx::createToneMapParameter(&toneAllocator);
        fuzzCheck(keeper != nullptr);
        toneBlocks = toneAllocator.live();
        setRecordPointers[0] = &setRecords[0];
        setRecordPointers[1] = &setRecords[1];
        set.m_count = 2;
        set.m_textures = setRecordPointers;
        set.addRef();
        for (GenFuzzTexture& t : textures) t.addRef();
        for (GenFuzzResource& r : resources) r.addRef();
    }
    ~GenFuzzSetup() {
        keeper->release();
        manager->setView(nullptr);
        manager->release();
    }
    GenFuzzSetup(const GenFuzzSetup&) = delete;
    GenFuzzSetup& operator=(const GenFuzzSetup&) = delete;

    // Every counted stand-in holds the setup's one reference between inputs.
    void checkCounts() const {
        fuzzCheck(set.getRefCount() == 1);
        for (const GenFuzzTexture& t : textures) fuzzCheck(t.getRefCount() == 1);
        for (const GenFuzzResource& r : resources) fuzzCheck(r.getRefCount() == 1);
    }

    z64test::FailingAllocator allocator;
    z64test::FailingAllocator fileAllocator;
    z64test::FailingAllocator toneAllocator;
    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::CToneMapParameter* keeper = nullptr;
    long toneBlocks = 0;
    mgfx::SViewRecord view{};
    mgfx::S_DX9_GD_TEXTURE records[4]{};
    mgfx::S_DX9_GD_TEXTURE setRecords[2]{};
    mgfx::S_DX9_GD_TEXTURE* setRecordPointers[2] = {};
    GenFuzzTexSet set;
    GenFuzzTexture textures[4];
    GenFuzzResource resources[3];
};

GenFuzzSetup& genFuzzSetup() {
    static GenFuzzSetup setup;
    return setup;
}

void genFuzzCommit(mgfx::CGeneralShader& shader) {
    shader.commit();
    fuzzCheck(shader.stageResult() <= mgfx::CShader::kTextureSlots + 1);
}

// Captures through every path, with resources, without them and with replacements.
void genFuzzCapture(GenFuzzSetup& s, mgfx::CGeneralShader& shader, std::uint32_t round) {
    for (std::uint32_t id = 0; id < kGenFuzzIdEnd; ++id) {
        const std::uint32_t k = (id + round) % 4;
        shader.onSetParameter(id, &s.records[k], k < 3 ? &s.resources[k] : nullptr);
    }
    for (std::uint32_t id : kGenFuzzExtraIds)
        shader.onSetParameter(id, &s.records[round % 4], nullptr);
    for (std::uint32_t n = 0; n < sizeof kGenFuzzNames / sizeof kGenFuzzNames[0]; ++n) {
        shader.setTextureFromSet(kGenFuzzNames[n], &s.set, (n + round) % 3);  // 2: outside
        shader.setTexture(kGenFuzzNames[n], &s.textures[(n + round) % 4]);
    }
    fuzzCheck(!shader.setTextureFromSet(nullptr, &s.set, 0));
    const std::uint32_t count = shader.textureCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        (void)shader.textureValue(i);
        (void)shader.textureResource(i);
    }
    fuzzCheck(shader.textureValue(count) == nullptr);
    fuzzCheck(shader.textureResource(count) == nullptr);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(shader_general)(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kGenFuzzMaxInput) return 0;
    GenFuzzSetup& s = genFuzzSetup();
    const std::uint8_t options = data[0];
    mgfx::tone_map_testing::resetSettings();
    mgfx::CToneMapParameter* parameter = nullptr;
    if (options & 0x04) {
        parameter = mgfx::createToneMapParameter(&s.toneAllocator);
        fuzzCheck(parameter != nullptr);
        mgfx::CToneMapParameter::setTexture(parameter->textureA, &s.textures[0]);
        mgfx::CToneMapParameter::setTexture(parameter->luminance3, &s.textures[1]);
        mgfx::CToneMapParameter::setTexture(parameter->luminance4, &s.textures[2]);
    }

    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data + 1, 0, static_cast<std::uint32_t>(size - 1));
    mgfx::CShaderFile* file = mgfx::loadShaderFile(&stream, &s.fileAllocator, &s.fileAllocator);
    if (file) {
        if (options >> 4) s.allocator.failAt(s.allocator.requests() + (options >> 4) - 1);
        mgfx::SShaderCreateInfo info;
        info.device = s.device;
        info.allocator = &s.allocator;
        info.data = file;
        info.ownTable = (options & 0x01) ? &kGenFuzzOwnTable : nullptr;
        info.stateManager = s.manager;
        mgfx::CGeneralShader* shader =
            mgfx::createDecoratedShader<mgfx::CGeneralShader>(info, (options & 0x02) != 0);
        s.allocator.failAt(-1);
        if (shader) {
            if (parameter) mgfx::setCurrentToneMapParameter(parameter);
            shader->activate();
            (void)shader->isReady();
            genFuzzCapture(s, *shader, 0);
            genFuzzCommit(*shader);
            const std::uint32_t techniques = shader->getTechniqueCount();
            for (std::uint32_t t = 0; t < techniques && t < kGenFuzzMaxTechniques; ++t) {
                // Refused when the technique's constant maps cannot be made.
                (void)shader->setTechnique(static_cast<std::int32_t>(t));
                genFuzzCommit(*shader);
                genFuzzCapture(s, *shader, t + 1);
                genFuzzCommit(*shader);
            }
            fuzzCheck(!shader->setTechnique(-1));
            shader->clearTechnique();
            genFuzzCommit(*shader);
            (void)shader->findAccessory("ToneMap");
            shader->detachTextureSet();
            s.manager->setShader(nullptr, {});
            mgfx::setCurrentToneMapParameter(nullptr);
            fuzzCheck(shader->release() == 0);
        }
        fuzzCheck(file->release() == 0);
    }
    if (parameter) parameter->release();
    fuzzCheck(s.allocator.live() == 0);
    fuzzCheck(s.fileAllocator.live() == 0);
    fuzzCheck(s.toneAllocator.live() == s.toneBlocks);
    fuzzCheck(mgfx::existingToneMapConstantBlock() != nullptr);
    fuzzCheck(mgfx::currentToneMapParameter() == nullptr);
    s.checkCounts();
    return 0;
}

// No payload of its own: the corpus is replayed for crashes only.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_shader_general
