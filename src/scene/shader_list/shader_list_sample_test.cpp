// The shader files of sample-data/: each loads through the resource service as the engine base
// shader, with the parameters the 2D primitives set bound to the registers its code declares.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "gfx/shader/water_shader.h"
#include "scene/effect/effect_system.h"
#include "scene/prim2d/prim2d.h"
#include "scene/shader_list/shader_list.h"
#include "scene/shader_list/sample_shader_files_test_support.h"
#include "system/files/resource_requests.h"
#include "testing/known_answer.h"
#include "testing/shader_file_writer.h"

namespace vantor {
namespace {

// True when the map binds some parameter to the register (register file x 4096 + index).
bool sampleMapBinds(const mgfx::SShaderConstantMap* map, std::uint16_t registerWord) {
    if (!map) return false;
    for (std::uint32_t i = 0; i < map->count; ++i)
        if (map->entries()[i].handle != 0 && map->entries()[i].registerWord == registerWord)
            return true;
    return false;
}

TEST_F(SampleShaderFiles, EachLoadsAsTheEngineBaseShaderWithTheTwoDParameters) {
    const std::vector<z64test::ShaderSampleFile> files = z64test::shaderSampleFiles();
    ASSERT_EQ(files.size(), 3u);
    for (const z64test::ShaderSampleFile& file : files) {
        SCOPED_TRACE(file.name);
        VNResourceHandle* handle =
            requestShader(SHADER_KIND_ENGINE_BASE, file.name.c_str(), 1, nullptr, 0, nullptr);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(handle->wait(), RESOURCE_LOADED);
        auto* shader = dynamic_cast<mgfx::CGeneralShader*>(handle->get());
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->getTechniqueCount(), 1u);

        mgfx::CShaderParameterBlock* block = shader->ownBlock();
        ASSERT_NE(block, nullptr);
        const std::int32_t color = mgfx::findShaderParameterIndex(block->m_table, "materialColor");
        const std::int32_t mask = mgfx::findShaderParameterIndex(block->m_table, "maskFlag");
        const std::int32_t ignore =
            mgfx::findShaderParameterIndex(block->m_table, "ignoreVtxColorFlag");
        ASSERT_GE(color, 0);
        ASSERT_GE(mask, 0);
        ASSERT_GE(ignore, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(block->slot(static_cast<std::uint32_t>(color))->value.f[i], 1.0f) << i;
        EXPECT_EQ(block->slot(static_cast<std::uint32_t>(mask))->value.i[0], 0);
        EXPECT_EQ(block->slot(static_cast<std::uint32_t>(ignore))->value.i[0], 0);

        // The code's constants are bound: the palette and the projection in the vertex code,
        // the colour and the two switches in the pixel code.
        const std::uint16_t floats = 2 << 12, bools = 0;
        EXPECT_TRUE(sampleMapBinds(shader->vertexMap(0), floats + 0));  // mW2P
        EXPECT_TRUE(sampleMapBinds(shader->vertexMap(0), floats + 4));  // mL2W
        EXPECT_TRUE(sampleMapBinds(shader->pixelMap(0), floats + 0));   // materialColor
        EXPECT_TRUE(sampleMapBinds(shader->pixelMap(0), bools + 0));    // maskFlag
        EXPECT_TRUE(sampleMapBinds(shader->pixelMap(0), bools + 1));    // ignoreVtxColorFlag
        handle->release();
    }
}

TEST_F(SampleShaderFiles, TheListLoadsTheThreeTwoDShaders) {
    initShaderList();
    ASSERT_TRUE(loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges));
    EXPECT_TRUE(are2DShadersReady());
    ASSERT_EQ(getShaderListSize(), 55u);
    const char* const names[] = {"VERTEX_COLOR_MOD_TEX_2D", "VERTEX_COLOR_ONLY_2D",
                                 "VERTEX_COLOR_MOD_TEX_HDR_OFF_2D"};
    const VNPrim2DShaderRole roles[] = {PRIM2D_SHADER_TEXTURED, PRIM2D_SHADER_COLOR_ONLY,
                                        PRIM2D_SHADER_HDR_OFF};
    for (std::int32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(names[n]);
        mgfx::CShader* shader = getShaderByNumber(n);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(getShaderByName(names[n]), shader);
        EXPECT_EQ(getPrim2DShader(roles[n]), shader);
        // Every role finds all three parameters in the file's table.
        const VNPrim2DShaderHandles handles = getPrim2DShaderHandles(roles[n]);
        EXPECT_GE(handles.materialColor, 0);
        EXPECT_GE(handles.maskFlag, 0);
        EXPECT_GE(handles.ignoreVtxColorFlag, 0);
    }
}

TEST_F(SampleShaderFiles, EntryTwentyEightIsTheEffectShader) {
    initShaderList();
    ASSERT_TRUE(loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges));
    // 3, 4 and 8 are the model shaders; the others up to 27 have no file.
    for (std::int32_t n = 3; n < 28; ++n) {
        if (n != 3 && n != 4 && n != 8) {
            EXPECT_EQ(getShaderByNumber(n), nullptr) << n;
        }
    }
    auto* shader = dynamic_cast<VNEffectShader*>(getShaderByNumber(28));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(getShaderByName("V9E"), shader);
    EXPECT_EQ(getEffectShader(), shader);
    EXPECT_EQ(shader->getTechniqueCount(), z64test::kEffectSampleTechniques);
    EXPECT_EQ(mgfx::findShaderParameterIndex(shader->ownBlock()->m_table, "HdrRangeInv"), 10);
}

TEST_F(SampleShaderFiles, EntryFiftyFourIsTheColourOverlayShader) {
    initShaderList();
    ASSERT_TRUE(loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges));
    // 30 is the calm water, 34 the models' casters and 41 the depth pass; the others up to 51
    // have no file.
    for (std::int32_t n = 29; n < 52; ++n) {
        if (n != 30 && n != 34 && n != 41) {
            EXPECT_EQ(getShaderByNumber(n), nullptr) << n;
        }
    }
    EXPECT_NE(dynamic_cast<mgfx::CCalmWaterShader*>(getShaderByNumber(30)), nullptr);
    EXPECT_NE(dynamic_cast<mgfx::CWriteDepthShader*>(getShaderByNumber(41)), nullptr);
    // 52 and 53 are the full-screen pictures' shaders, both with "fAlphaRate"; 53 also carries
    // the constants its pictures set once.
    for (const char* name : {"IPU", "IPU_DRIVE"}) {
        mgfx::CShader* picture = getShaderByName(name);
        ASSERT_NE(picture, nullptr) << name;
        ASSERT_NE(picture->ownBlock(), nullptr) << name;
        EXPECT_GE(mgfx::findShaderParameterIndex(picture->ownBlock()->m_table, "fAlphaRate"), 0)
            << name;
    }
    EXPECT_EQ(getShaderByName("IPU"), getShaderByNumber(52));
    EXPECT_EQ(getShaderByName("IPU_DRIVE"), getShaderByNumber(53));
    for (const char* name : {"rate", "widthRate", "heightRate"})
        EXPECT_GE(mgfx::findShaderParameterIndex(getShaderByNumber(53)->ownBlock()->m_table, name),
                  0)
            << name;
    mgfx::CShader* shader = getShaderByNumber(54);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(getShaderByName("CONTRAST"), shader);
    ASSERT_NE(shader->ownBlock(), nullptr);
    for (const char* name : {"rate", "sColor", "eColor"})
        EXPECT_GE(mgfx::findShaderParameterIndex(shader->ownBlock()->m_table, name), 0) << name;
}

}  // namespace
}  // namespace vantor
