// The model shaders of sample-data/: the list loads them as their entries' classes into the
// scene slots their names key, every technique's code carries programs the stand-in runs, and
// the lit programs read the registers the code's constant table gives the state manager's names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/shader_name_key.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "scene/effect/effect_system.h"
#include "scene/prim2d/prim2d.h"
#include "scene/shader_list/sample_shader_files_test_support.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_requests.h"
#include "testing/known_answer.h"

namespace vantor {
namespace {

// The sample data's shader list loaded, with a shadow mapper for the shadow-map class.
class ModelShaderSamples : public SampleShaderFiles {
protected:
    void SetUp() override {
        SampleShaderFiles::SetUp();
        if (HasFatalFailure()) return;
        mapper = mgfx::createShadowMapper(1, nullptr);
        ASSERT_NE(mapper, nullptr);
        setShadowMapper(mapper);
        initShaderList();
        ASSERT_TRUE(loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges));
    }
    void TearDown() override {
        // The list's shadow-map entries hold the mapper until the list goes.
        finalizeEffectSystem();
        releaseShaderList();
        setShadowMapper(nullptr);
        if (mapper) mapper->release();
        SampleShaderFiles::TearDown();
    }

    mgfx::CShadowMapper* mapper = nullptr;
};

struct ModelEntry {
    std::int32_t number;
    const char* name;
    const std::type_info* type;
    std::uint32_t techniques;
};
const ModelEntry kModelEntries[] = {
    {3, "MODEL_GENERAL", &typeid(VNShaderBase), 1},
    {4, "MODEL_SKY", &typeid(VNShaderBase), 1},
    {8, "CHARA_TOON", &typeid(CCorvellToonShaderFU_2Pass), 1},
    {34, "MODEL_SHADOW_MAP", &typeid(mgfx::CShadowMapShader), 1},
};

// The constant table and program words of a compiled shader of a constant map.
struct CompiledCode {
    const d3d9::ID3DXConstantTable* table = nullptr;
    std::vector<std::uint32_t> program;
};
CompiledCode compiledCode(const mgfx::SShaderConstantMap* map) {
    CompiledCode code;
    if (!map || !map->shader) return code;
    const auto* compiled =
        static_cast<const mgfx::CDX9ShaderConstTable*>(static_cast<mgfx::CResource*>(map->shader));
    code.table = compiled->m_constants;
    if (!code.table) return code;
    const auto& words = code.table->blob().words;
    const std::size_t count = words.size() > 4 ? words[4] : 0;
    if (count + 1 <= words.size())
        code.program.assign(words.end() - 1 - static_cast<std::ptrdiff_t>(count), words.end() - 1);
    return code;
}

// The register a constant of the table starts at; -1 when it has none.
std::int32_t registerOf(const d3d9::ID3DXConstantTable* table, const char* name) {
    const d3d9::D3DXHANDLE h = table ? table->GetConstantByName(0, name) : 0;
    if (!h) return -1;
    d3d9::D3DXCONSTANT_DESC desc{};
    d3d9::UINT count = 1;
    if (d3d9::FAILED(table->GetConstantDesc(h, &desc, &count)) || count != 1) return -1;
    return static_cast<std::int32_t>(desc.RegisterIndex);
}

// True when the engine's map binds some parameter to float register r.
bool mapBindsFloat(const mgfx::SShaderConstantMap* map, std::int32_t r) {
    for (std::uint32_t i = 0; map && i < map->count; ++i)
        if (map->entries()[i].handle != 0 &&
            map->entries()[i].registerWord == (2 << 12) + static_cast<std::uint32_t>(r))
            return true;
    return false;
}

TEST_F(ModelShaderSamples, EntriesLoadAsTheirClassesIntoTheSlotsOfTheirNames) {
    mgfx::CScene* scene = mgfx::createScene(device, nullptr);
    ASSERT_NE(scene, nullptr);
    registerShaderListWithScene(*scene);
    for (const ModelEntry& e : kModelEntries) {
        SCOPED_TRACE(e.name);
        const VNShaderListEntry* entry = getShaderListEntry(e.number);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, e.name);
        EXPECT_EQ(entry->id, e.number);
        EXPECT_NE(entry->autoload, 0);
        mgfx::CShader* shader = getShaderByNumber(e.number);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(getShaderByName(e.name), shader);
        const mgfx::CShader& object = *shader;
        EXPECT_EQ(typeid(object), *e.type);
        EXPECT_EQ(shader->getTechniqueCount(), e.techniques);
        // A mesh of this name resolves to the entry's slot, which holds the entry's shader.
        const std::uint32_t key =
            mgfx::shaderNameKey(e.name, static_cast<std::uint32_t>(std::strlen(e.name)));
        EXPECT_EQ(scene->findShaderSlot(key), e.number);
        EXPECT_EQ(scene->shader(static_cast<std::uint32_t>(e.number)), shader);
    }
    EXPECT_EQ(scene->release(), 0);
}

TEST_F(ModelShaderSamples, EveryTechniqueCarriesProgramsTheStandInRuns) {
    for (const ModelEntry& e : kModelEntries) {
        SCOPED_TRACE(e.name);
        mgfx::CShader* shader = getShaderByNumber(e.number);
        ASSERT_NE(shader, nullptr);
        const mgfx::CShaderFile* data = shader->data();
        ASSERT_NE(data, nullptr);
        // Every combination of the state tables and variations, every technique.
        std::uint32_t records = data->techniqueCount();
        for (std::uint32_t k = 0; k < 7; ++k)
            records *=
                std::max<std::uint32_t>(data->count(static_cast<mgfx::CShaderFile::Count>(k)), 1);
        const std::uint8_t* first = data->techniqueRecord(0, 0, 0, 0, 0, 0, 0);
        ASSERT_NE(first, nullptr);
        for (std::uint32_t r = 0; r < records; ++r) {
            SCOPED_TRACE(r);
            const mgfx::S_SHADER_TECHNIQUE t = mgfx::CShaderFile::readTechnique(first + 8 * r);
            ASSERT_GE(t.vertex, 0);
            ASSERT_GE(t.pixel, 0);
            const CompiledCode vertex =
                compiledCode(shader->vertexMap(static_cast<std::uint32_t>(t.vertex)));
            const CompiledCode pixel =
                compiledCode(shader->pixelMap(static_cast<std::uint32_t>(t.pixel)));
            ASSERT_FALSE(vertex.program.empty());
            ASSERT_FALSE(pixel.program.empty());
            EXPECT_TRUE(
                d3d9::raster::knowsVertexProgram(vertex.program.data(), vertex.program.size()))
                << std::hex << vertex.program[0];
            EXPECT_TRUE(d3d9::raster::knowsPixelProgram(pixel.program.data(), pixel.program.size()))
                << std::hex << pixel.program[0];
        }
    }
}

// The lit shaders' table-2 entries: rigid first (weights 0), then skinned with 1 to 4 weights.
TEST_F(ModelShaderSamples, LitProgramsReadTheRegistersTheEngineUploadsByName) {
    // Program word of each parameter of kVertexLit and kPixelLitTextureShadow.
    struct Word {
        const char* name;
        std::size_t at;
    };
    const Word vertexWords[] = {{"mW2P", 1},   {"mL2W", 2},   {"litDir", 4}, {"litPos", 5},
                                {"litCol", 6}, {"litAtt", 7}, {"ambLit", 8}, {"cDiff", 9},
                                {"fog", 10},   {"mW2S", 11}};
    const Word pixelWords[] = {{"cFog", 2}, {"shadowBias", 4}};
    for (const char* name : {"MODEL_GENERAL", "CHARA_TOON"}) {
        SCOPED_TRACE(name);
        mgfx::CShader* shader = getShaderByName(name);
        ASSERT_NE(shader, nullptr);
        const mgfx::CShaderFile* data = shader->data();
        ASSERT_EQ(data->count(mgfx::CShaderFile::TABLE2), 5u);
        // One directional and four point lights asked for, with the shadow map.
        EXPECT_EQ(shader->state0().counts[0], 1u);
        EXPECT_EQ(shader->state0().counts[1], 4u);
        EXPECT_NE(shader->state0().v8, 0u);
        for (std::uint32_t mode = 0; mode < 5; ++mode) {
            SCOPED_TRACE(mode);
            ASSERT_TRUE(shader->selectStateSetIndex(2, mode));
            shader->resolveTechniqueTable();
            const mgfx::S_SHADER_TECHNIQUE t =
                mgfx::CShaderFile::readTechnique(shader->techniqueTable());
            const mgfx::SShaderConstantMap* vertexMap =
                shader->vertexMap(static_cast<std::uint32_t>(t.vertex));
            const mgfx::SShaderConstantMap* pixelMap =
                shader->pixelMap(static_cast<std::uint32_t>(t.pixel));
            const CompiledCode vertex = compiledCode(vertexMap);
            const CompiledCode pixel = compiledCode(pixelMap);
            ASSERT_EQ(vertex.program.size(), 12u);
            ASSERT_EQ(pixel.program.size(), 5u);
            EXPECT_EQ(vertex.program[0], d3d9::kVertexLit);
            EXPECT_EQ(vertex.program[3], mode == 0 ? 0u : 1u) << "skin";
            EXPECT_EQ(pixel.program[0], d3d9::kPixelLitTextureShadow);
            for (const Word& w : vertexWords) {
                SCOPED_TRACE(w.name);
                const std::int32_t r = registerOf(vertex.table, w.name);
                ASSERT_GE(r, 0);
                EXPECT_EQ(static_cast<std::int32_t>(vertex.program[w.at]), r);
                EXPECT_TRUE(mapBindsFloat(vertexMap, r));
            }
            for (const Word& w : pixelWords) {
                SCOPED_TRACE(w.name);
                const std::int32_t r = registerOf(pixel.table, w.name);
                ASSERT_GE(r, 0);
                EXPECT_EQ(static_cast<std::int32_t>(pixel.program[w.at]), r);
                EXPECT_TRUE(mapBindsFloat(pixelMap, r));
            }
        }
        // A rigid submesh (no weights, one bone) takes entry 0, a skinned one the entry of its
        // weights.
        for (std::uint32_t weights : {0u, 2u, 4u, 0u}) {
            shader->applyModeState(weights, weights == 0 ? 1 : 40, 0x20, 0);
            EXPECT_EQ(shader->selectedIndex(2), weights) << weights;
        }
        // The material's colour texture (kind 1) and the shadow map get their own samplers.
        const std::int32_t colour = shader->stageOfKind(1);
        EXPECT_LT(colour, static_cast<std::int32_t>(mgfx::CShader::kTextureSlots));
        EXPECT_EQ(shader->shadowSamplerCount(), 1u);
        EXPECT_NE(shader->firstShadowSampler(), colour);
    }
}

// The casters follow the same table 2: rigid submeshes take the rigid depth program, skinned
// ones the skinned depth program over the palette the engine uploads as "mL2W".
TEST_F(ModelShaderSamples, CastersAreSkinnedLikeTheirModels) {
    mgfx::CShader* shader = getShaderByName("MODEL_SHADOW_MAP");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->data()->count(mgfx::CShaderFile::TABLE2), 5u);
    for (std::uint32_t weights : {0u, 1u, 4u}) {
        SCOPED_TRACE(weights);
        shader->applyModeState(weights, weights == 0 ? 1 : 40, 0x20, 0);
        ASSERT_EQ(shader->selectedIndex(2), weights);
        shader->resolveTechniqueTable();
        const mgfx::S_SHADER_TECHNIQUE t =
            mgfx::CShaderFile::readTechnique(shader->techniqueTable());
        const CompiledCode vertex =
            compiledCode(shader->vertexMap(static_cast<std::uint32_t>(t.vertex)));
        ASSERT_EQ(vertex.program.size(), 3u);
        EXPECT_EQ(vertex.program[0],
                  weights == 0 ? d3d9::kVertexTransformDepth : d3d9::kVertexSkinnedDepth);
        EXPECT_EQ(static_cast<std::int32_t>(vertex.program[1]), registerOf(vertex.table, "mW2P"));
        EXPECT_EQ(static_cast<std::int32_t>(vertex.program[2]), registerOf(vertex.table, "mL2W"));
    }
}

}  // namespace
}  // namespace vantor
