// The title's town stage of sample-data/: its packages load through the resource service with
// the graphics library's loaders, and the field stage builds its parts and locators from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "gfx/model/model_resources.h"
#include "gfx/shader/terrain_shader.h"
#include "scene/stage/field_stage_test_support.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_opl2.h"
#include "testing/known_answer.h"

namespace vantor::stage_test {
namespace {

class SampleStageTest : public FieldStageTest {
protected:
    static constexpr const char* kTown = "T01_TOWN_04";

    void SetUp() override {
        FieldStageTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* suffix : {".vantor.gz", "_Obj.vantor.gz"}) {
            const std::string path = std::string("Field/") + kTown + "/" + kTown + suffix;
            const std::vector<std::uint8_t> bytes =
                z64test::readKnownAnswer("sample-data/Data/Win32/" + path);
            ASSERT_FALSE(bytes.empty()) << path;
            writeResource(path, bytes);
        }
        mgfx::registerTextureLoader();
        mgfx::registerModelLoader();
        registerTerrainShaderLoader();
    }
    void TearDown() override {
        stage.reset();
        setTerrainShaderLoader(nullptr);
        setModelLoader(nullptr);
        setTextureLoader(nullptr);
        FieldStageTest::TearDown();
    }
};

TEST_F(SampleStageTest, TheTownLoadsItsShaderPlacementPartsAndLocators) {
    makeManager();
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        stage = std::make_unique<VNFieldStage>();
        ASSERT_TRUE(stage->load(kTown, manager.get(), &camera, device, nullptr, full));
        VNResourceHandle* package = stage->mapPackage();
        ASSERT_NE(package, nullptr);
        ASSERT_EQ(package->subHandles().size(), 7u);
        // No terrain yet; the terrain shader, both texture sets and the placement data.
        EXPECT_EQ(package->subHandles()[0], nullptr);
        EXPECT_EQ(stage->terrain(), nullptr);
        ASSERT_NE(package->subHandles()[1], nullptr);
        auto* shader = dynamic_cast<VNTerrainShader*>(package->subHandles()[1]->get());
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(stage->stageShader(), full ? shader : nullptr);
        EXPECT_NE(stage->patternTextureSet(), nullptr);
        ASSERT_NE(package->subHandles()[4], nullptr);
        const auto* placement = dynamic_cast<VNResourceOpl2*>(package->subHandles()[4]->get());
        ASSERT_NE(placement, nullptr);
        EXPECT_EQ(placement->objectGroupCount(), 1u);
        EXPECT_EQ(placement->effectGroupCount(), 1u);

        // Two houses from the object package's one group, light-mapped by its texture set.
        ASSERT_EQ(stage->parts().parts().size(), 2u);
        for (const VNFieldObject* house : stage->parts().parts()) {
            ASSERT_NE(house->resources.models[0], nullptr);
            EXPECT_NE(house->resources.models[0]->get(), nullptr);
            EXPECT_NE(house->lightMap, nullptr);
        }
        EXPECT_FLOAT_EQ(stage->parts().parts()[0]->transforms[0].translation.x, -20.0f);
        EXPECT_FLOAT_EQ(stage->parts().parts()[1]->transforms[0].rotation.y, 1.5707964f);
        EXPECT_NE(stage->parts().findPartByPattern("T01_houseB"), nullptr);
        // One torch; no effect pack is loaded, so it has no effect number.
        ASSERT_EQ(stage->parts().locators().size(), 1u);
        EXPECT_EQ(stage->parts().locators()[0].name, "T01_torchA");
        EXPECT_EQ(stage->parts().locators()[0].effectNumber, -1);

        stage->update(1.0f / 60.0f);
        stage->removePartsFromScene(manager.get());
        stage.reset();
    }
}

}  // namespace
}  // namespace vantor::stage_test
