// The sample town's terrain drawn by a scene frame on the rasterising stand-in, from the title's
// camera: the pre-pass into the stage's screen textures, then the main pass onto the back
// buffer. The ground shows the two tones of the town's ground texture (entry 7) and nothing
// else; the sky above stays the clear colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "gfx/model/model_resources.h"
#include "gfx/model/terrain/terrain_loader.h"
#include "gfx/scene/scene_context.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/terrain_shader.h"
#include "scene/stage/field_stage_test_support.h"
#include "system/files/resource_objects.h"
#include "testing/known_answer.h"

namespace vantor::stage_sample_picture_test {

constexpr const char* kTown = "T01_TOWN_04";
constexpr unsigned kWidth = 64;
constexpr unsigned kHeight = 32;

class SamplePictureTest : public stage_test::FieldStageTest {
protected:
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
        mgfx::registerTerrainLoader();
        mgfx::CTerrain::setHeightFieldReader(&mgfx::CCollisionHeightFieldData::load);
        factory->script().rasterize = true;
    }
    void TearDown() override {
        stage.reset();
        manager.reset();
        mgfx::CTerrain::setHeightFieldReader(nullptr);
        setTerrainLoader(nullptr);
        setTerrainShaderLoader(nullptr);
        setModelLoader(nullptr);
        setTextureLoader(nullptr);
        FieldStageTest::TearDown();
    }
};

TEST_F(SamplePictureTest, TheTitleCameraSeesTheGroundTextureBelowTheClearColour) {
    const float eye[4] = {4557.0f, 97.0f, 5401.0f, 1.0f};
    const float target[4] = {4236.0f, 111.0f, 5275.0f, 1.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    camera.setup(eye, target, up, 0.0f, 0.40142572f, 10.0f, 100000.0f, 2.0f, 1.0f);
    VNSceneManager& m = makeManager();
    const float light[8] = {0.3f, -1.0f, 0.2f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    m.sceneContext->setDirectionalLights(1, light);
    stage = std::make_unique<VNFieldStage>();
    ASSERT_TRUE(stage->load(kTown, &m, &camera, device, nullptr, true));
    ASSERT_NE(stage->terrain(), nullptr);
    m.fieldStage = stage.get();
    stage->update(1.0f / 60.0f);
    m.update(1.0f / 60.0f);
    // The scene manager hands its camera to the scene's view record, which the terrain shader
    // projects with.
    ASSERT_TRUE(device->beginScene(15, 0xFF102030u, 1.0f, 0));
    m.draw(device);
    device->endScene();
    m.fieldStage = nullptr;
    stage->removePartsFromScene(&m);

    std::vector<std::uint8_t> rgb(std::size_t{kWidth} * kHeight * 3);
    ASSERT_TRUE(device->captureBackBuffer(rgb.data()));
    // The ground texture's tones (red, green, blue) and the clear colour as captured.
    constexpr std::uint32_t kLight = 0x488030, kDark = 0x607028;
    std::uint32_t clear = 0;
    std::map<std::uint32_t, unsigned> counts;
    std::vector<unsigned> groundRows(kHeight, 0);
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &rgb[3 * (y * kWidth + x)];
            const std::uint32_t c = (std::uint32_t{p[0]} << 16) | (p[1] << 8) | p[2];
            if (y == kHeight - 1 && x == 0) clear = c;
            ++counts[c];
            if (c == kLight || c == kDark) ++groundRows[y];
        }
    }
    // The top row (the last captured) is sky: one colour, which is no ground colour.
    EXPECT_NE(clear, kLight);
    EXPECT_NE(clear, kDark);
    EXPECT_EQ(counts.size(), 3u) << "colours besides the ground's two and the clear colour";
    EXPECT_GT(counts[kLight], 0u);
    EXPECT_GT(counts[kDark], 0u);
    // Captured rows run bottom first: the ground fills the bottom rows and none of the top.
    EXPECT_EQ(groundRows[0], kWidth);
    EXPECT_EQ(groundRows[kHeight - 1], 0u);
    EXPECT_GT(counts[kLight] + counts[kDark], kWidth * kHeight / 4);
}

}  // namespace vantor::stage_sample_picture_test
