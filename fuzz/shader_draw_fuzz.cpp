// Fuzz target of a shader's per-draw state: fuzzed texture-stage layouts, draw-state words with
// materials and skinning modes go to a shader built from a fixed file, with commits between
// them. Every texture slot then holds the unmanaged marker, null, a texture of the set or a
// shadow texture, and the stage result stays within the sampler slots.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/shader_file_writer.h"

namespace z64fuzz_shader_draw {

namespace {

using z64test::fuzzCheck;

constexpr std::size_t kMaxDrawInput = 1 << 16;
// The set made for each input gets this many textures, and setRecords holds as many records, so
// the loop that fills m_textures fits both.
constexpr std::uint32_t kSetTextures = 4;

// Several entries in tables 0, 2, 3 and 4, a binding list with codes in both halves.
std::vector<std::uint8_t> drawFuzzShaderFile(bool depthKind) {
    z64test::ShaderFilePlan plan;
    plan.name = depthKind ? "depth" : "draw";
    plan.vertexProfile = 32;
    plan.pixelProfile = depthKind ? 65537 : 65568;
    plan.techniqueCount = 1;
    plan.globalMask = ~std::uint64_t{0};
    plan.vertexCode = {z64test::codeBlob(
        false, 3, 0, {{"nStageNum", 2, 0, 3, 20, 1, 1, 1}, {"texIdx", 2, 1, 3, 21, 2, 1, 4, 2}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {{"vSAMap", 2, 1, 3, 5, 1, 1, 4}})};
    z64test::ShaderLightingConfig light;
    light.shadowWord = 1 | 4;
    light.shadowMode = 15;
    plan.table0 = {z64test::shaderLightEntry(light), z64test::shaderLightEntry({})};
    plan.table2 = {z64test::shaderSkinEntry({0, 2, 4, 0}),
                   z64test::shaderSkinEntry({0x85, 4, 0, 1}),
                   z64test::shaderSkinEntry({0x20, 1, 60, 0})};
    plan.table3 = {z64test::shaderDrawEntry({0, 0x1111}), z64test::shaderDrawEntry({0xF, 0x3333}),
                   z64test::shaderDrawEntry({0, 0})};
    plan.table4 = {z64test::shaderStageEntry({0xB0, 2, 0, {{1, 2}}}),
                   z64test::shaderStageEntry({0x1, 16, 1, {}}),
                   z64test::shaderStageEntry({0x2 | 0x10 | 0x200, 3, 0, {}}),
                   z64test::shaderStageEntry({0x140 | 0x8 | 0x20, 0, 0, {}}),
                   z64test::shaderStageEntry({0x102 | 0x20 | 0x80, 15, 0, {}})};
    // The plan has one vertex and one pixel code blob, so index 0 is the only one a record can
    // name. Of the binding codes, 129 lies in the upper half of a byte and the other four in the
    // lower half.
    z64test::ShaderTechniqueRecord record;
    record.vertex = 0;
    record.pixel = 0;
    record.bindings = z64test::shaderBindingList({{3, 3, 4, 2, "sA"},
                                                  {9, 5, 6, 3, "sB"},
                                                  {129, 2, 0x4F, 7, "sC"},
                                                  {11, 11, -1, 1, "sD"},
                                                  {12, 12, 15, -1, "sE"}});
    z64test::fillShaderTechniques(plan, record);
    return z64test::shaderFile(plan);
}

// Built once and shared by all inputs of the process, so an input must leave no shader bound and
// no set attached when it ends. Shaders are made per input from the two files kept here.
struct DrawFuzzSetup : z64fuzz::FuzzDevice {
    DrawFuzzSetup() : FuzzDevice(16u << 20) {
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        fuzzCheck(manager != nullptr);
        // The receiver textures belong to the set-up: see the destructor.
        for (std::uint32_t i = 0; i < 4; ++i) {
            // The address of each m_record is what checkDrawSlots later compares with the contents
            // of a slot.
            shadows[i].m_record.width = 16;
            shadows[i].m_record.height = 16;
            mapper.receiverTextures[i] = &shadows[i];
        }
        view.shadowMapper = &mapper;
        // The view, the mapper and the shadow textures are members, so the pointers handed out
        // here stay valid for as long as the set-up lives.
        manager->setView(&view);
        // The index matches the lowest bit of an input's first byte: files[0] is the "draw" file,
        // files[1] the "depth" one.
        for (int kind = 0; kind < 2; ++kind) {
            const std::vector<std::uint8_t> bytes = drawFuzzShaderFile(kind == 1);
            mgfx::CByteArrayInputStream stream;
            stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
            files[kind] = mgfx::loadShaderFile(&stream, &allocator, &allocator);
            fuzzCheck(files[kind] != nullptr);
        }
    }
    // Members go in reverse order of declaration, so shadows is destroyed before mapper; clearing
    // the pointers first keeps the mapper from ending with addresses of dead textures. The files
    // are released here in the body, while the allocator they were loaded with still exists.
    ~DrawFuzzSetup() {
        for (mgfx::CDX9Texture*& texture : mapper.receiverTextures) texture = nullptr;
        for (mgfx::CShaderFile* f : files) f->release();
        manager->release();
    }
    z64test::FailingAllocator allocator;
    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::CShadowMapper mapper{nullptr, nullptr};
    mgfx::CDX9Texture shadows[4];
    mgfx::S_DX9_GD_TEXTURE setRecords[kSetTextures]{};
    mgfx::SViewRecord view{};
    mgfx::CShaderFile* files[2] = {};
};

// The static is built on the first call, so the device, manager and files are made once and not
// for each input.
DrawFuzzSetup& drawFuzzSetup() {
    static DrawFuzzSetup setup;
    return setup;
}

// Reads bytes from the input, zeros once it is used up.
struct DrawFuzzReader {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool done() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // Lowest byte first: the bytes 01 00 00 80 give 0x80000001. Missing bytes count as zero, so a
    // word cut short by the end of the input still has a value.
    std::uint32_t word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= std::uint32_t{byte()} << (8 * i);
        return w;
    }
    void bytes(std::uint8_t* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) out[i] = byte();
    }
};

// Compares addresses only and never reads through a slot's pointer, so a stale one is reported
// without being followed. With a null set, just the marker, null and the four shadow records are
// accepted.
void checkDrawSlots(const DrawFuzzSetup& s, const mgfx::CShader& shader,
                    const mgfx::CDX9TexContext* set) {
    fuzzCheck(shader.stageResult() <= mgfx::CShader::kTextureSlots + 1);
    for (std::uint32_t i = 0; i < mgfx::CShader::kTextureSlots; ++i) {
        const mgfx::S_DX9_GD_TEXTURE* t = shader.textureSlot(i);
        bool known = t == nullptr || t == mgfx::CShader::unmanaged();
        for (const mgfx::CDX9Texture& shadow : s.shadows) known = known || t == &shadow.m_record;
        for (std::uint32_t k = 0; set && k < set->m_count; ++k)
            known = known || t == set->m_textures[k];
        fuzzCheck(known);
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(shader_draw)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxDrawInput) return 0;
    DrawFuzzSetup& s = drawFuzzSetup();
    DrawFuzzReader in{data, size};
    // Bit 0 picks the file and bit 1 the DEPTH_STAGES status, independently: 3 gives the depth
    // file with the status, 1 the same file without it.
    const std::uint8_t kind = in.byte();
    mgfx::SShaderCreateInfo info;
    info.device = s.device;
    info.allocator = &s.allocator;
    info.data = s.files[kind & 1];
    info.stateManager = s.manager;
    mgfx::CShader* shader = mgfx::createShader(info);
    fuzzCheck(shader != nullptr);
    if (kind & 2) shader->setStatus(mgfx::CShader::DEPTH_STAGES);
    mgfx::CDX9TexContext* set = s.device->createTexContext(kSetTextures, nullptr);
    fuzzCheck(set != nullptr);
    // The set points at records owned by the set-up, which outlive it.
    for (std::uint32_t i = 0; i < kSetTextures; ++i) set->m_textures[i] = &s.setRecords[i];
    shader->activate();
    // At most 64 steps, fewer when the input runs out. A step that begins on the last byte still
    // completes, with zeros for its operands.
    for (int step = 0; step < 64 && !in.done(); ++step) {
        // The remainder picks the step, so any byte is valid: 7 gives 2, a mode state, and 255
        // gives 0, a scene state.
        switch (in.byte() % 5) {
            case 0: {
                std::uint8_t layout[mgfx::CShader::kLayoutBytes] = {};
                in.bytes(layout, sizeof layout);
                const std::uint8_t how = in.byte();
                // Signed, so that negative offsets are reached too: the byte 0xFF becomes -1.
                const auto offset = static_cast<std::int8_t>(in.byte());
                shader->applySceneState(layout, (how & 1) ? set : nullptr, offset);
                break;
            }
            case 1: {
                const std::uint32_t word = in.word();
                float material[16];
                // Each value lies between 0 and 255 / 64, about 3.98. The 16 bytes are read even
                // when bit 31 of the word makes the material null, so that bit does not shift the
                // steps that follow.
                for (float& f : material) f = static_cast<float>(in.byte()) / 64.0f;
                shader->applyDrawStateWord(word, (word >> 31) ? nullptr : material);
                break;
            }
            case 2: {
                // Declarators are evaluated from left to right, so w is the first byte and c the
                // last. Calls to byte() written as the arguments themselves would have no fixed
                // order.
                const std::uint32_t w = in.byte(), b = in.byte(), r = in.byte(), c = in.byte();
                shader->applyModeState(w, b, r, c);
                break;
            }
            case 3:
                shader->setTechnique(0);
                break;
            default:
                // Slots are checked after a commit, not after the steps that only change state.
                shader->commit();
                checkDrawSlots(s, *shader, shader->textureSet());
                break;
        }
    }
    // Steps after the last commit, or an input without one, are covered by this closing commit.
    shader->commit();
    checkDrawSlots(s, *shader, shader->textureSet());
    // The shader has to let go of the set first, because the release below must be the one that
    // brings its count to zero.
    shader->detachTextureSet();
    fuzzCheck(set->release() == 0);
    // Unbinding comes before the shader's release for the same reason, and leaves the shared
    // manager without a shader for the next input.
    s.manager->setShader(nullptr, {});
    fuzzCheck(shader->release() == 0);
    return 0;
}

// No payload of its own: the corpus is replayed for crashes only.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_shader_draw
