// Tests of the material-map shaders: writer-made shader files with variation keys, material
// layouts with texture kinds, types and flags, and texture sets with user records.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_draw_state_writer.h"
#include "testing/shader_file_writer.h"
#include "testing/v9t_writer.h"

namespace mgfx::map_shader_test {

using Keys = std::vector<std::uint32_t>;
using Vec4 = std::array<float, 4>;

// A float4 constant (array of 'elements') at a register of a code blob.
inline z64test::BlobConstant float4Constant(const char* name, std::uint16_t reg,
                                            std::uint16_t elements = 1) {
    return {name, 2, 1, 3, reg, elements, 1, 4, elements};
}

// One technique over one vertex and one pixel program; the pixel program declares the given
// constants, every technique record binds the given samplers, and the variations are the key
// lists (all of one length).
inline z64test::ShaderFilePlan mapPlan(
    const std::vector<Keys>& variations,
    const std::vector<z64test::BlobConstant>& pixelConstants = {},
    const std::vector<z64test::ShaderSamplerBinding>& bindings = {}) {
    z64test::ShaderFilePlan plan;
    plan.name = "maps";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, pixelConstants)};
    plan.variationBytes =
        variations.empty() ? 0 : static_cast<std::uint32_t>(4 * variations[0].size());
    for (const Keys& keys : variations) {
        std::vector<std::uint8_t> record(4 * keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) std::memcpy(&record[4 * k], &keys[k], 4);
        plan.variations.push_back(record);
    }
    z64test::fillShaderTechniques(plan, bindings);
    return plan;
}

// A key record as the acceptance operations read it.
inline std::vector<std::uint8_t> keyRecord(const Keys& keys) {
    std::vector<std::uint8_t> record(4 * keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) std::memcpy(&record[4 * k], &keys[k], 4);
    return record;
}

// One answer of acceptVariation: a candidate's keys for the required keys.
struct AcceptCase {
    Keys candidate, required;
    bool accepted;
};

inline void expectAcceptance(CShader* s, const std::vector<AcceptCase>& cases) {
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.candidate) + " for " +
                     ::testing::PrintToString(c.required));
        const auto candidate = keyRecord(c.candidate);
        const auto required = keyRecord(c.required);
        EXPECT_EQ(s->acceptVariation(candidate.data(), required.data()), c.accepted);
    }
}

// A material texture entry: its kind, texture index in the set and texture type.
struct MaterialEntry {
    std::uint16_t kind = 0;
    std::uint16_t index = 0;
    std::uint16_t type = 0;
};

// The flags of a material record.
constexpr std::uint16_t kSwitch = CShader::MATERIAL_SWITCH_BY_TEXTURES;
constexpr std::uint16_t kOptions = CShader::MATERIAL_HAS_OPTIONS;
constexpr std::uint16_t kOptionBit8 = CShader::MATERIAL_OPTION_BIT8;

// A material record without stages of its own: every entry is routed by its kind.
inline std::array<std::uint8_t, 200> materialLayout(std::uint16_t flags,
                                                    const std::vector<MaterialEntry>& entries) {
    z64test::ShaderStageLayout layout;
    layout.word6 = flags;
    for (const MaterialEntry& e : entries)
        layout.records.push_back({e.index, 0, e.kind, 0, e.type, 0});
    return z64test::shaderStageLayout(layout);
}

class MapShaderTest : public testing::ShaderFixture {
protected:
    static constexpr std::uint32_t kSetTextures = 4;
    // A texture index the set does not hold.
    static constexpr std::uint16_t kMissing = 9;

    void SetUp() override {
        ShaderFixture::SetUp();
        if (HasFatalFailure()) return;
        textures = device->createTexContext(kSetTextures, nullptr);
        ASSERT_NE(textures, nullptr);
        for (std::uint32_t i = 0; i < kSetTextures; ++i) textures->m_textures[i] = &records[i];
    }
    void releaseExtras() override {
        for (CDX9TexContext* t : loaded) t->release();
        if (textures) textures->release();
        for (CShaderFile* f : files) f->release();
    }

    // The shader of class T from the plan, plain (kept until the end of the test).
    template <class T>
    T* make(const z64test::ShaderFilePlan& plan) {
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* file = loadShaderFile(&stream, &allocator, &allocator);
        if (!file) return nullptr;
        files.push_back(file);
        file->addRef();
        T* s = createFromData<T>(device, file, 0, nullptr, &allocator, false, manager);
        if (s) shaders.push_back(s);
        return s;
    }

    // Textures from a texture file whose textures carry the given user records (one list per
    // texture); kept until the end of the test.
    CDX9TexContext* loadUserTextures(const std::vector<std::vector<z64test::V9tTagged>>& tags) {
        z64test::V9tFile file;
        for (const auto& list : tags) {
            z64test::V9tTexture t;
            t.tagged = list;
            file.textures.push_back(t);
        }
        const std::vector<std::uint8_t> bytes = z64test::v9tFile(file);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CDX9TexContext* context = device->loadTexture(&stream, 0, 0x7FFFFFFF);
        if (context) loaded.push_back(context);
        return context;
    }

    void hand(CShader* s, std::uint16_t flags, const std::vector<MaterialEntry>& entries) {
        const auto layout = materialLayout(flags, entries);
        s->applySceneState(layout.data(), textures, 0);
    }

    static Keys current(const CShader* s, std::uint32_t n) {
        Keys keys;
        for (std::uint32_t k = 0; k < n; ++k) keys.push_back(s->currentKey(k));
        return keys;
    }
    static Keys pending(const CShader* s, std::uint32_t n) {
        Keys keys;
        for (std::uint32_t k = 0; k < n; ++k) keys.push_back(s->pendingKey(k));
        return keys;
    }
    static Vec4 vec(const CShaderParameterBlock* b, std::uint32_t slot) {
        const float* f = b->slot(slot)->value.f;
        return {f[0], f[1], f[2], f[3]};
    }
    // Slots start at zero: a zero vector was never written here.
    static bool nonZero(const CShaderParameterBlock* b, std::uint32_t slot) {
        return vec(b, slot) != Vec4{};
    }
    CDX9TexContext* textures = nullptr;
    S_DX9_GD_TEXTURE records[kSetTextures]{};
    std::vector<CShaderFile*> files;
    std::vector<CDX9TexContext*> loaded;
};

}  // namespace mgfx::map_shader_test
