// The field stage with decorated shaders: clearing the light-map textures reaches the light-map
// and pattern-map accessories, and the stage's pattern matrix and texture reach the stage
// shader's pattern map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/shader/light_map.h"
#include "gfx/shader/pattern_map.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_file.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/field_stage_test_support.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/resource_package.h"
#include "testing/shader_file_writer.h"

namespace vantor::stage_test::field_stage_accessory_test {

// Builds shaders in memory that carry both map accessories, puts them into the shader list and the
// stage package, and checks what the field stage writes into those accessories. The list callback
// and the package both get their shaders from makeDecoratedShader, which reads the device from
// this global because the callback's signature has no place for it. SetUp therefore fills it
// before the list is rebuilt, and TearDown clears it. One test sets textures by hand and has the
// stage clear them; the other lets stage updates fill the accessories.
mgfx::CDX9GraphicsDevice* g_device = nullptr;

// A base shader decorated with the pattern map and the light map; its technique routes the
// pattern (kind 7) to stage 6 and the light map (kind 17) to stage 7. One reference, or null.
mgfx::CShader* makeDecoratedShader() {
    z64test::ShaderFilePlan plan = z64test::plainShaderPlan("decorated");
    plan.accessories = {{"PatternMap", 2, {{"MapType", 1}}}, {"LightMap", 2, {}}};
    // Kinds 7 and 17 are the same numbers the clearing test later passes to onSetParameter to
    // reach the pattern map and the light map.
    z64test::fillShaderTechniques(
        plan, std::vector<z64test::ShaderSamplerBinding>{
                  {0, 0, 0, 0, "sColor"}, {7, 0, 6, 1, "sPattern"}, {17, 0, 7, 1, "sLightMap"}});
    const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    mgfx::IMemoryAllocator* allocator = mgfx::getSystem()->getAllocator();
    mgfx::CShaderFile* file = mgfx::loadShaderFile(&stream, allocator, allocator);
    // The null travels on through the list callback and loadDecoratedStage; the tests stop on it
    // with their ASSERT_NE checks.
    if (file == nullptr) return nullptr;
    mgfx::SShaderCreateInfo info;
    info.device = g_device;
    info.data = file;
    mgfx::CShader* shader = mgfx::createDecoratedShader<mgfx::CShader>(info);
    // The file is released whether or not a shader was made, so only the shader's reference leaves
    // this function.
    file->release();
    return shader;
}

// Ignores the stream and the handle: each list entry of a kind bound to this callback gets the
// same decorated shader, whatever file the entry names.
mgfx::CResource* createDecoratedListShader(mgfx::IInputStream*, VNResourceHandle*, std::uint32_t,
                                           const void*) {
    return makeDecoratedShader();
}

mgfx::CPatternMapAccessory* patternOf(mgfx::CShader* shader) {
    // The cast is unchecked, so the accessory's type rests on its name. A null result stays null,
    // which the tests' checks rely on.
    return static_cast<mgfx::CPatternMapAccessory*>(shader->findAccessory("PatternMap"));
}
mgfx::CLightMapAccessory* lightMapOf(mgfx::CShader* shader) {
    return static_cast<mgfx::CLightMapAccessory*>(shader->findAccessory("LightMap"));
}

class FieldStageAccessoryTest : public FieldStageTest {
protected:
    void SetUp() override {
        // Both accessories are registered before a shader plan naming them is built.
        mgfx::registerPatternMapAccessory();
        mgfx::registerLightMapAccessory();
        FieldStageTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before its device is used.
        if (HasFatalFailure()) return;
        // The same list again, of decorated shaders.
        g_device = device;
        releaseShaderList();
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, &createDecoratedListShader);
        setShaderCreateCallback(SHADER_KIND_TOON_TWO_PASS, &createDecoratedListShader);
        initShaderList();
        ASSERT_TRUE(loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges));
    }
    void TearDown() override {
        // The shared light-map block's own reference; the shaders hold theirs.
        if (mgfx::liveLightMapParameters() == 0) mgfx::releaseLightMapBlock();
        FieldStageTest::TearDown();
        g_device = nullptr;
    }
    // A full stage whose package holds a decorated stage shader.
    mgfx::CShader* loadDecoratedStage(MapEntries& e) {
        e = makeEntries();
        // Drops the plain shader's reference, since the decorated one takes its place in the
        // package.
        e.shader->release();
        e.shader = nullptr;
        mgfx::CShader* shader = makeDecoratedShader();
        // Position is the entry number: terrain 0, stage shader 1, pattern set 3, parts 4, terrain
        // texture 7. Reordering this list would hand the stage the wrong resources.
        mapHandle = z64test::registerTestPackage(
            kMapPath, {e.terrain, shader, e.shared, e.pattern, e.parts, e.model, e.mapCollision,
                       e.terrainTexture, e.objectCollision});
        makeManager();
        stage = std::make_unique<VNFieldStage>();
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void.
        EXPECT_TRUE(stage->load(kMapName, manager.get(), &camera, device, nullptr, true));
        return shader;
    }
};

TEST_F(FieldStageAccessoryTest, ClearLightMapTexturesEmptiesTheAccessories) {
    MapEntries e;
    ASSERT_NE(loadDecoratedStage(e), nullptr);
    const mgfx::S_DX9_GD_TEXTURE* texture = e.pattern->pointers[1];
    // Taken before the accessories are filled, so that the final check counts only the references
    // they add.
    const std::int32_t before = e.pattern->getRefCount();
    for (const std::string& name : stageTestShaderNames()) {
        mgfx::CShader* shader = getShaderByName(name.c_str());
        ASSERT_NE(shader, nullptr) << name;
        ASSERT_TRUE(patternOf(shader) && lightMapOf(shader)) << name;
        shader->onSetParameter(7, texture, e.pattern);
        shader->onSetParameter(17, texture, e.pattern);
    }
    stage->clearLightMapTextures();
    struct Case {
        const char* name;
        bool lightMapCleared, patternCleared;
    };
    const Case cases[] = {
        {"MapSTD-Lm", true, false},     {"MapSTD_Shadow-Lm", true, false},
        {"MapSTD-B0Lm", true, false},   {"MapSTD-LmT0", true, false},
        {"MapSTD-B0LmT0", true, false}, {"MapSTD-EmLm", true, false},
        {"MapSTD", false, true},        {"MapSTD-B0", false, true},
        {"MapSTDS", false, true},       {"MapSTDS-N", false, true},
        {"MGQRW", false, false},        {"Other", false, false},
    };
    std::int32_t held = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mgfx::CShader* shader = getShaderByName(c.name);
        EXPECT_EQ(lightMapOf(shader)->texture(), c.lightMapCleared ? nullptr : texture);
        EXPECT_EQ(lightMapOf(shader)->owner(), c.lightMapCleared ? nullptr : e.pattern);
        EXPECT_EQ(patternOf(shader)->texture(), c.patternCleared ? nullptr : texture);
        EXPECT_EQ(patternOf(shader)->textureOwner(), c.patternCleared ? nullptr : e.pattern);
        // Each accessory still filled should hold one reference to the set. Of the twelve rows,
        // six keep the light map and eight keep the pattern, so held ends at 14. A shader filled
        // above but absent from the table would upset this sum.
        held += (c.lightMapCleared ? 0 : 1) + (c.patternCleared ? 0 : 1);
    }
    // The cleared accessories let the set go.
    EXPECT_EQ(e.pattern->getRefCount(), before + held);
}

TEST_F(FieldStageAccessoryTest, ThePatternMatrixReachesTheStageShader) {
    MapEntries e;
    mgfx::CShader* shader = loadDecoratedStage(e);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(stage->stageShader(), shader);
    mgfx::CPatternMapAccessory* pattern = patternOf(shader);
    ASSERT_NE(pattern, nullptr);
    // A missing parameter gives a negative index, ruled out before the cast to unsigned below.
    const std::int32_t slot = shader->ownParameterIndex("mW2Pt");
    ASSERT_GE(slot, 0);
    const float light[4] = {0.3f, -1.0f, 0.2f, 0.0f};
    stage->patternMap().setLight(light);
    // Several frames, so that a matrix passed on only by the first update would show up if it
    // changed later.
    for (int frame = 0; frame < 3; ++frame) {
        stage->update(1.0f / 60.0f);
        const float* expected = stage->patternMap().getTextureMatrix().data();
        const mgfx::SShaderParamSlot* s =
            shader->ownBlock()->slot(static_cast<std::uint32_t>(slot));
        ASSERT_TRUE(mgfx::isBoundToCallerData(*s));
        // The ref member is read only after the slot is known to be bound to caller data.
        const auto* values = static_cast<const float*>(s->value.ref.data);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(values[i], expected[i]) << frame << " " << i;
        EXPECT_EQ(std::memcmp(pattern->matrix(), expected, 16 * sizeof(float)), 0) << frame;
    }
    // Built from the light: no longer the start value.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Without this, the comparisons above would also pass if the matrix had never left identity.
    EXPECT_NE(std::memcmp(pattern->matrix(), identity, sizeof identity), 0);
    // The stage takes the set's first texture, with the set itself as owner.
    EXPECT_EQ(pattern->texture(), e.pattern->pointers[0]);
    EXPECT_EQ(pattern->textureOwner(), e.pattern);
}

}  // namespace vantor::stage_test::field_stage_accessory_test
