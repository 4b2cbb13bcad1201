// Test fixture of start-up step 0: the resource service on a stand-in device with the texture
// loader and the engine's shader kinds, in a folder that is "ROOT:" and holds "RES:" under
// Data/Win32. Tests write the parameter table, a shader list whose shaders declare named texture
// entries, and the textures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/chara_shader_params.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/effect/effect_system.h"
#include "scene/prim2d/prim2d.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_requests.h"
#include "testing/coded_file_writer.h"
#include "testing/shader_file_writer.h"
#include "testing/shader_list_writer.h"
#include "testing/v9t_writer.h"

namespace vantor::chara_shader_test {

using ParamRows = std::vector<std::pair<std::string, std::string>>;  // (Name, TexFile)

class CharaShaderParamsTest : public mgfx::testing::DeviceResourceTest {
protected:
    // The entries past every class range of the game's list that the tests fill: the engine
    // base shaders 0 and 7 (the first and last of their range) and 42 (an engine base shader
    // past 27).
    static constexpr std::int32_t kListEntries = 43;

    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
        registerShaderCreateCallbacks();
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
        resetCharaShaderParams();
    }
    void releaseServices() override {
        for (int k = 0; k < kShaderKinds; ++k) setShaderCreateCallback(k, nullptr);
        setTextureLoader(nullptr);
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
    }
    void TearDown() override {
        // The held textures and the list's shaders go while the service still runs.
        resetCharaShaderParams();
        finalizeEffectSystem();
        releaseShaderList();
        setPrim2DShaders(nullptr, nullptr, nullptr);
        lookupPrim2DShaderHandles();
        DeviceResourceTest::TearDown();
        setResourceQuitQuery(nullptr);
    }

    void writeParams(const ParamRows& rows) {
        std::vector<z64test::XmlRow> table;
        for (const auto& [name, texture] : rows)
            table.push_back({{"Name", name}, {"TexFile", texture}});
        z64test::writeCodedFile(folder, kCharaShaderParamFile,
                                z64test::xmlTableText(table, "CharaShaderParam", "Param"));
    }
    // A list of kListEntries entries; the numbered ones get a shader of their own that declares
    // one texture entry per name, in order.
    void writeShaderList(const std::vector<std::int32_t>& numbers,
                         const std::vector<std::string>& textureNames) {
        std::vector<z64test::ShaderListWriterEntry> entries(kListEntries);
        for (const std::int32_t n : numbers) {
            const std::string file = "chara_test_" + std::to_string(n) + ".zsb";
            entries[static_cast<std::size_t>(n)].file = file;
            entries[static_cast<std::size_t>(n)].name = "CHARA_TEST_" + std::to_string(n);
            z64test::ShaderFilePlan plan = z64test::plainShaderPlan("chara" + std::to_string(n));
            plan.hasParameterTable = true;
            for (const std::string& name : textureNames)
                plan.parameterTable.textures.push_back({1, 5, 0, 0, -1, name});
            writeResource("Shader/" + file, z64test::shaderFile(plan));
        }
        writeHost(kEngineShaderListFile, files_test::bytesOf(z64test::shaderListXml(entries)));
    }
    void writeTexture(const std::string& name) {
        writeResource(name, z64test::v9tSingleTexture(2, 2));
    }
    // Rows "tex<n>" with "t<n>.v9t", each texture written.
    ParamRows rowsWithTextures(int count) {
        ParamRows rows;
        for (int n = 0; n < count; ++n) {
            rows.push_back({"tex" + std::to_string(n), "chara/t" + std::to_string(n) + ".v9t"});
            writeTexture(rows.back().second);
        }
        return rows;
    }
    // The texture set shader n holds in its texture entry i (null: none, or no such shader).
    static const mgfx::CResource* boundTexture(std::int32_t n, std::uint32_t i) {
        const auto* shader = dynamic_cast<const mgfx::CGeneralShader*>(getShaderByNumber(n));
        return shader != nullptr ? shader->textureResource(i) : nullptr;
    }
    // The texture set held in slot n (null: none).
    static const mgfx::CResource* heldTexture(std::size_t n) {
        const VNResourceHandle* handle = charaShaderParamTexture(n);
        return handle != nullptr ? handle->get() : nullptr;
    }

    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::SViewRecord view{};
};

}  // namespace vantor::chara_shader_test
