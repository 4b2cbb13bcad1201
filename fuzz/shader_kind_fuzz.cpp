// Fuzz target of the shader kind factory: two option bytes pick the shader name, a shadow
// mapper, the sharing flags, the block kinds and a failing allocation; the rest is a shader file
// (with every accessory creator registered). An accepted file must leave exactly one shader in
// the slot store, under the name's kind; the shader is driven through its techniques, each
// commit under a camera and a timer that move, and let go by the store, after which every
// allocation, block and mapper reference taken is returned. A refusal leaves the store
// untouched.
//
// Option bytes, and the "MBName" text after the file, as kShaderKindFuzzNames in
// testing/shader_file_writer.h describes them.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/billboard.h"
#include "gfx/shader/fur_shader.h"
#include "gfx/shader/light_map.h"
#include "gfx/shader/multi_brdf_shader.h"
#include "gfx/shader/pattern_map.h"
#include "gfx/shader/product_accessories.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_slot_store.h"
#include "gfx/shader/shader_state_manager.h"
#include "gfx/shader/texture_animation.h"
#include "gfx/shader/tone_map.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/shader_file_writer.h"

namespace z64fuzz_shader_kind {

namespace {

using z64test::fuzzCheck;

constexpr std::size_t kKindFuzzMaxInput = 1 << 20;
constexpr std::uint32_t kKindFuzzMaxTechniques = 32;
constexpr std::uint32_t kKindFuzzSlot = 5;
// Names from this index on select the shadow-map kinds (the last name is in no entry).
constexpr std::uint32_t kKindFuzzShadowFirst = 27;
constexpr std::uint32_t kKindFuzzUnknown = 31;
constexpr std::uint32_t kKindFuzzBlockCount = 6;

// The blocks' own tables, and the kinds given instead with option 0x04 (the fifth block passes
// for a water block); the last entry is a null block.
const mgfx::SShaderParamTable* const kKindFuzzTables[kKindFuzzBlockCount - 1] = {
    &mgfx::kHairShaderTable, &mgfx::kWavingWindTable, &mgfx::kWaterDepthRangeTable,
    &mgfx::kWavingWindTable, &mgfx::kGlowBladeShaderTable};
const mgfx::SShaderParamTable* const kKindFuzzKinds[kKindFuzzBlockCount] = {
    &mgfx::kHairShaderTable, &mgfx::kWavingWindTable,      &mgfx::kWaterDepthRangeTable,
    &mgfx::kWavingWindTable, &mgfx::kWaterDepthRangeTable, nullptr};

// The collection's slots as the scene layer keeps them (one reference per slot), recording the
// calls the factory makes.
class KindFuzzStore : public mgfx::IShaderSlotStore {
public:
    void setShaderSlot(std::uint32_t n, mgfx::CShader* shader) override {
        ++slotCalls;
        slot = n;
        if (shader) shader->addRef();
        mgfx::CShader* old = held;
        held = shader;
        if (old) lastRelease = old->release();
    }
    void setShaderSlotName(std::uint32_t n, const char* kindName) override {
        ++nameCalls;
        nameSlot = n;
        name = kindName ? kindName : "(null)";
    }
    int slotCalls = 0, nameCalls = 0;
    std::uint32_t slot = 0, nameSlot = 0;
    std::string name;
    mgfx::CShader* held = nullptr;
    std::int32_t lastRelease = -1;
};

struct KindFuzzSetup : z64fuzz::FuzzDevice {
    KindFuzzSetup() : FuzzDevice(16u << 20) {
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        fuzzCheck(manager != nullptr);
        manager->setView(&view);
        mgfx::registerBillboardAccessories();
        mgfx::registerTextureAnimationAccessories();
        mgfx::registerToneMapAccessory();
        mgfx::registerAmbientOcclusionAccessory();
        mgfx::registerEmissiveAccessory();
        mgfx::registerPatternMapAccessory();
        mgfx::registerLightMapAccessory();
        mgfx::registerProductAccessories();
        mgfx::registerTextureAnimationAllAccessory();
        mgfx::registerFurAccessories();
        view.camera = &camera;
        // The shared tone-map block lives for the whole run, outside the checked allocator.
        toneBlock = mgfx::toneMapConstantBlock(&toneAllocator);
        fuzzCheck(toneBlock != nullptr);
        keeper = mgfx::createToneMapParameter(&toneAllocator);
        fuzzCheck(keeper != nullptr);
        // The current light-map parameter keeps the shared light-map block for the whole run.
        mgfx::CLightMapParameter* lightMap = mgfx::createLightMapParameter(&toneAllocator);
        fuzzCheck(lightMap != nullptr);
        vantor::setShaderConstantTable(lightMap);
        lightMap->release();
        lightBlock = mgfx::existingLightMapBlock();
        fuzzCheck(lightBlock != nullptr);
        lightBlockCount = lightBlock->m_refCount;
        toneBlockCount = toneBlock->m_refCount;
        toneLive = toneAllocator.live();
        for (std::uint32_t i = 0; i + 1 < kKindFuzzBlockCount; ++i) {
            blocks[i] = mgfx::createParameterBlock(&blockAllocator, kKindFuzzTables[i], 0);
            fuzzCheck(blocks[i] != nullptr);
        }
    }
    ~KindFuzzSetup() {
        for (mgfx::CShaderParameterBlock* b : blocks)
            if (b) b->release();
        keeper->release();
        manager->setView(nullptr);
        manager->release();
    }
    KindFuzzSetup(const KindFuzzSetup&) = delete;
    KindFuzzSetup& operator=(const KindFuzzSetup&) = delete;

    // Every block holds the setup's one reference between inputs.
    void checkCounts() const {
        for (const mgfx::CShaderParameterBlock* b : blocks)
            if (b) fuzzCheck(b->m_refCount == 1);
        fuzzCheck(mgfx::existingToneMapConstantBlock() == toneBlock);
        fuzzCheck(toneBlock->m_refCount == toneBlockCount);
        fuzzCheck(mgfx::existingLightMapBlock() == lightBlock);
        fuzzCheck(lightBlock->m_refCount == lightBlockCount);
        fuzzCheck(toneAllocator.live() == toneLive);
        fuzzCheck(blockAllocator.live() == kKindFuzzBlockCount - 1);
    }

    z64test::FailingAllocator allocator;
    z64test::FailingAllocator toneAllocator;
    z64test::FailingAllocator blockAllocator;
    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::CToneMapParameter* keeper = nullptr;
    mgfx::CShaderParameterBlock* toneBlock = nullptr;
    std::int32_t toneBlockCount = 0;
    mgfx::CShaderParameterBlock* lightBlock = nullptr;
    std::int32_t lightBlockCount = 0;
    long toneLive = 0;
    mgfx::SViewRecord view{};
    mgfx::CCamera camera;
    std::uint32_t step = 0;  // commits of the current input
    mgfx::CShaderParameterBlock* blocks[kKindFuzzBlockCount] = {};
};

KindFuzzSetup& kindFuzzSetup() {
    static KindFuzzSetup setup;
    return setup;
}

// Each commit one frame later, the camera one position further round a fixed path that
// includes a view straight down.
void kindFuzzCommit(KindFuzzSetup& s, mgfx::CShader& shader) {
    static constexpr float kEyes[4][3] = {{0, 2, 10}, {7, 3, -4}, {0, 10, 0}, {-3, -1, 2}};
    const float* e = kEyes[s.step % 4];
    const float eye[4] = {e[0], e[1], e[2], 1};
    const float target[4] = {0, 0, 0, 1};
    const float up[4] = {0, 1, 0, 0};
    s.camera.setup(eye, target, up, 0.0f, 1.0f, 0.5f, 500.0f, 1.5f, 1.0f);
    s.manager->setElapsedTime(3599.5 + s.step / 60.0);
    ++s.step;
    shader.commit();
    fuzzCheck(shader.stageResult() <= mgfx::CShader::kTextureSlots + 1);
}

// A multi-BRDF shader with a table is handed the bytes after the shader file as an "MBName"
// text with kShaderKindFuzzBRDFIndices zero indices and committed; every index it takes is the
// material's or an entry's. Answers the payload line, empty for other shaders.
std::string kindFuzzBRDF(mgfx::CShader& shader, const std::uint8_t* data, std::size_t size) {
    auto* brdf = dynamic_cast<mgfx::CMultiBRDFShader*>(&shader);
    if (!brdf || !brdf->brdfData()) return {};
    const mgfx::CMultiBRDFData& table = *brdf->brdfData();
    std::string text;
    if (size >= 2 + 12) {
        std::uint32_t total = 0;
        std::memcpy(&total, data + 2 + 8, 4);
        if (total < size - 2) text.assign(data + 2 + total, data + size);
    }
    const std::int32_t material[z64test::kShaderKindFuzzBRDFIndices] = {};
    mgfx::SShaderParamRequest requests[2] = {
        {0, 0, z64test::kShaderKindFuzzBRDFIndices, "MBIdx", material},
        {0, 0, 0, "MBName", text.c_str()}};
    brdf->setParameters(2, requests);
    const mgfx::SShaderParamSlot* idx = brdf->ownBlock()->slot(mgfx::CMultiBRDFShader::MB_IDX);
    std::string line = "brdf " + std::to_string(table.count()) + (table.hasNames() ? " 1" : " 0");
    for (std::uint32_t j = 0; j < 4; ++j) {
        const std::int32_t v = idx->value.i[j];
        fuzzCheck(v == 0 || (v > 0 && static_cast<std::uint32_t>(v) < table.count()));
        line += " " + std::to_string(v);
    }
    brdf->commit();
    return line + "\n";
}

// Activates the shader, commits it with no technique and with each one, and ends the draw run;
// answers the technique count.
std::uint32_t kindFuzzDrive(KindFuzzSetup& s, mgfx::CShader& shader) {
    (void)shader.activate();
    (void)shader.isReady();
    kindFuzzCommit(s, shader);
    const std::uint32_t techniques = shader.getTechniqueCount();
    for (std::uint32_t t = 0; t < techniques && t < kKindFuzzMaxTechniques; ++t) {
        // Refused when the technique's constant maps cannot be made.
        (void)shader.setTechnique(static_cast<std::int32_t>(t));
        kindFuzzCommit(s, shader);
    }
    fuzzCheck(!shader.setTechnique(-1));
    shader.clearTechnique();
    kindFuzzCommit(s, shader);
    shader.endItem();
    shader.detachTextureSet();
    s.manager->setShader(nullptr, {});
    return techniques;
}

// One input through the factory with every check; the payload of an accepted one goes to
// 'payload' when given. True when the factory accepted the input.
bool kindFuzzRun(const std::uint8_t* data, std::size_t size, std::string* payload) {
    KindFuzzSetup& s = kindFuzzSetup();
    const std::uint32_t nameIndex = data[0] & 0x1Fu;
    const std::uint32_t mapperChoice = data[0] >> 5;
    const std::uint32_t flags = data[1] & 0x03u;
    const bool givenKinds = (data[1] & 0x04) != 0;
    const bool noBlocks = (data[1] & 0x08) != 0;
    const std::uint32_t failing = data[1] >> 4;
    const char* name = z64test::kShaderKindFuzzNames[nameIndex];
    const std::string_view kindName =
        std::string_view(name).substr(0, std::string_view(name).find('-'));
    const long liveBefore = s.allocator.live();
    s.step = 0;
    mgfx::tone_map_testing::resetSettings();

    mgfx::CShadowMapper* mapper = nullptr;
    if (mapperChoice) {
        mapper = mgfx::createShadowMapper(z64test::kShaderKindFuzzMapperTypes[mapperChoice - 1],
                                          &s.allocator);
        if (mapper) fuzzCheck(mapper->getRefCount() == 1);
    }

    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data + 2, 0, static_cast<std::uint32_t>(size - 2));
    KindFuzzStore store;
    if (failing) s.allocator.failAt(s.allocator.requests() + failing - 1);
    const bool ok = mgfx::createShaderOfKind(
        &store, &stream, s.device, &s.allocator, name, kKindFuzzSlot, mapper,
        noBlocks ? 0 : kKindFuzzBlockCount, givenKinds ? kKindFuzzKinds : nullptr,
        noBlocks ? nullptr : s.blocks, flags);
    s.allocator.failAt(-1);

    const bool shadowKind = nameIndex >= kKindFuzzShadowFirst && nameIndex < kKindFuzzUnknown;
    if (nameIndex == kKindFuzzUnknown || (shadowKind && !mapper)) {
        // Refused before the stream is touched.
        fuzzCheck(!ok);
        fuzzCheck(stream.getPosition() == 0);
    }
    if (!ok) {
        fuzzCheck(store.slotCalls == 0 && store.nameCalls == 0 && store.held == nullptr);
    } else {
        fuzzCheck(store.slotCalls == 1 && store.nameCalls == 1);
        fuzzCheck(store.slot == kKindFuzzSlot && store.nameSlot == kKindFuzzSlot);
        fuzzCheck(store.name == kindName);
        mgfx::CShader* shader = store.held;
        fuzzCheck(shader != nullptr);
        fuzzCheck(shader->getRefCount() == 1);  // the store's only
        auto* shadow = dynamic_cast<mgfx::CShadowMapShader*>(shader);
        fuzzCheck((shadow != nullptr) == shadowKind);
        if (shadow) {
            fuzzCheck(shadow->shadowMapper() == mapper);
            fuzzCheck(mapper->getRefCount() == 2);
        }
        const std::uint32_t techniques = kindFuzzDrive(s, *shader);
        const std::string brdf = kindFuzzBRDF(*shader, data, size);
        s.manager->setShader(nullptr, {});
        std::string accessories;
        for (const char* accessory : z64test::kShaderKindCorpusAccessories)
            if (shader->findAccessory(accessory))
                accessories += "accessory " + std::string(accessory) + "\n";
        if (payload) {
            *payload = "kind " + std::string(kindName) + "\ntechniques " +
                       std::to_string(techniques) + "\n";
            if (shadow) *payload += "shadow\n";
            *payload += accessories;
            *payload += brdf;
        }
        store.setShaderSlot(kKindFuzzSlot, nullptr);
        fuzzCheck(store.lastRelease == 0);
    }
    if (mapper) {
        fuzzCheck(mapper->getRefCount() == 1);
        fuzzCheck(mapper->parameterBlock()->m_refCount == 1);
        fuzzCheck(mapper->release() == 0);
    }
    fuzzCheck(s.allocator.live() == liveBefore);
    fuzzCheck(mgfx::currentToneMapParameter() == nullptr);
    s.checkCounts();
    return ok;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(shader_kind)(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > kKindFuzzMaxInput) return 0;
    (void)kindFuzzRun(data, size, nullptr);
    return 0;
}

// An input the factory accepts decodes to the kind it stored and what the shader carries.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    if (size < 2 || size > kKindFuzzMaxInput) return false;
    std::string payload;
    if (!kindFuzzRun(data, size, &payload)) return false;
    out.assign(payload.begin(), payload.end());
    return true;
}

}  // namespace z64fuzz_shader_kind
