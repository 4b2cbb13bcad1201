// A writer-made two-level blend-map terrain seen from above on the stand-in rasteriser, drawn
// through its shader file's stand-in programs (the offset pass, then the two-pass draw): from a
// high camera the coarse root patch (brown checks), from a low one the four fine patches (green
// checks). Compared with testdata/blend_map_terrain_{high,low}.png; Z64_UPDATE_GOLDEN=1
// rewrites them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/model/camera.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/blend_map_terrain_shader.h"
#include "gfx/shader/shader_create_internal.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"
#include "testing/terrain_shader_writer.h"
#include "testing/terrain_writer.h"
#include "testing/v9t_writer.h"

namespace mgfx {
namespace blend_map_terrain_picture_test {

// Writes a terrain file and a shader file in memory, loads both through the stream loaders, and
// turns one rendered frame per test into an image for a golden check. SetUp loads the terrain,
// then the shader, attaches one to the other, and last makes a display list sized from the
// terrain's leaf count. drawFrom aims the camera, hands its view to the state manager, and lets
// the terrain fill the list that both passes then draw. The fixture owns all these objects, and
// TearDown expects every release to reach zero.
constexpr unsigned kSize = 256;
// Written both into the terrain's ranges and into the shader file's ranges, so one constant keeps
// the two in step.
constexpr std::uint16_t kRangeKey = 0x1000;

// A 4 x 4 checker of two colours (B, G, R, A bytes).
z64test::V9tTexture checker(const std::uint8_t a[3], const std::uint8_t b[3]) {
    z64test::V9tTexture t;
    // Sizes are powers of two, so 2 means 4 texels a side; the loops below must push exactly 4 x 4
    // x 4 = 64 bytes to match.
    t.log2Width = 2;
    t.log2Height = 2;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* c = ((x + y) & 1) ? b : a;
            // The colour arrays are in R, G, B order, so the ends swap here: brown {200, 120, 40}
            // is stored as 40, 120, 200, 255.
            t.data.insert(t.data.end(), {c[2], c[1], c[0], 0xFF});
        }
    return t;
}

// Two levels over [0, 8] x [0, 8]: the root patch draws layer 0, the four leaves layer 1.
z64test::TerrainPlan twoLevelTerrain() {
    z64test::TerrainGridOptions grid;
    grid.levels = 2;
    // The finer of the two levels has 2 x 2 patches, so a cell of 4 makes the grid 8 units wide.
    grid.cellSize = 4.0f;
    grid.innerPatches = true;
    grid.quadsPerSide = 2;
    grid.rangeKey = kRangeKey;
    grid.patchFlags = 2;  // the draw's group: ranges o6..o10
    z64test::TerrainPlan plan = z64test::regularTerrainPlan(grid);
    for (z64test::TerrainPatchRecord& p : plan.patches) {
        p.endB = 0;
        p.endC = 0;
        p.endD = 1;
    }
    plan.layers.resize(2);
    plan.layers[1].baseTexture = 1;
    // A level 1 patch leads to layer 1, then base texture 1, the green checker. The root's range
    // keeps its default layer and so stays brown, which makes the chosen level visible in the
    // picture.
    for (std::size_t i = 0; i < plan.patches.size(); ++i)
        if (plan.patches[i].level == 1) plan.ranges[plan.patches[i].firstRange].layers[0] = 1;
    const std::uint8_t brown[3] = {200, 120, 40}, darkBrown[3] = {90, 60, 20};
    const std::uint8_t green[3] = {60, 180, 70}, darkGreen[3] = {20, 90, 30};
    z64test::V9tFile textures;
    // The order matters: the layers' baseTexture values index this list, 0 for brown and 1 for
    // green.
    textures.textures = {checker(brown, darkBrown), checker(green, darkGreen)};
    plan.layerTextures = z64test::v9tFile(textures);
    return plan;
}

class BlendMapTerrainPictureTest : public testing::DeviceTest {
protected:
    // Set in the constructor so that the size is in place before DeviceTest::SetUp runs. drawFrom
    // sizes its capture buffer from the same constant.
    BlendMapTerrainPictureTest() {
        display.width = display.depthWidth = kSize;
        display.height = display.depthHeight = kSize;
    }
    void configure(S_DX9_GD_CREATE_PARAM&, d3d9::Script& script) override {
        script.rasterize = true;
    }
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a device that may not exist.
        if (HasFatalFailure()) return;
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        const std::vector<std::uint8_t> file = z64test::terrainFile(twoLevelTerrain());
        CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
        terrain = loadBlendMapTerrainData(&stream, device, &allocator, nullptr);
        ASSERT_NE(terrain, nullptr);
        z64test::TerrainShaderPlan plan;
        plan.ranges = z64test::terrainShaderRanges({kRangeKey});
        const std::vector<std::uint8_t> bytes = z64test::terrainShaderFile(plan);
        CByteArrayInputStream shaderStream;
        shaderStream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* data = loadShaderFile(&shaderStream, &allocator, &allocator);
        ASSERT_NE(data, nullptr);
        shader = createFromData<CBlendMapTerrainShader>(device, data, 0, nullptr, &allocator, true,
                                                        manager);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(terrain->setShader(shader));
        // Room for four entries is enough: the low camera's four leaf patches are the longest list
        // this terrain gives.
        list = CTerrainDisplayList::create(terrain->getLeafCount(), &allocator);
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        manager->setView(nullptr);
        // The terrain goes before the shader, because any reference it still held would keep the
        // shader's count above zero. Null entries are skipped, since SetUp may have stopped part
        // way.
        for (CResource* r : std::initializer_list<CResource*>{list, terrain, shader}) {
            if (r) {
                EXPECT_EQ(r->release(), 0);
            }
        }
        EXPECT_EQ(allocator.live(), 0);
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }

    // Draws the frame from the eye (looking at the grid's far middle) and checks it.
    void drawFrom(const char* name, const float eye[4], std::uint32_t expectedLevel) {
        const float target[4] = {4, 0, 5, 1}, up[4] = {0, 1, 0, 0};
        camera.setup(eye, target, up, 0, 1.0f, 0.5f, 200.0f, 1.0f, 1.0f);
        view.camera = &camera;
        manager->setView(&view);
        manager->setWorldToProjection(camera.viewProjection);
        ASSERT_TRUE(terrain->buildDrawList(list, camera, nullptr, 1.0f));
        ASSERT_GT(list->getCount(), 0u);
        // These checks are not fatal, so a wrong level still gets drawn and compared, and the
        // picture shows what went wrong.
        for (std::uint32_t j = 0; j < list->getCount(); ++j)
            EXPECT_EQ(list->getPatch(j)->level, expectedLevel);

        // The clear colour 0xFFC08040 comes back from the capture as the bytes 0x40, 0x80, 0xC0,
        // which the ground count below relies on.
        ASSERT_TRUE(device->beginScene(15, 0xFFC08040u, 1.0f, 0));
        terrain->drawOffsetPass(device, list);
        terrain->draw(device, list, nullptr, nullptr);
        device->endScene();
        std::vector<std::uint8_t> rgb(std::size_t{kSize} * kSize * 3);
        ASSERT_TRUE(device->captureBackBuffer(rgb.data()));
        z64test::GoldenFrame frame;
        frame.name = name;
        frame.width = frame.height = kSize;
        frame.bgra.resize(std::size_t{kSize} * kSize * 4);
        std::size_t ground = 0;
        for (unsigned y = 0; y < kSize; ++y)
            for (unsigned x = 0; x < kSize; ++x) {
                // The rows are flipped: frame row 0 reads captured row 255. The strides differ
                // too, 3 bytes a pixel in the capture and 4 in the frame.
                const std::uint8_t* p = &rgb[3 * ((kSize - 1 - y) * kSize + x)];
                std::uint8_t* q = &frame.bgra[4 * (y * kSize + x)];
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                q[3] = 0xFF;
                // A pixel counts as ground as soon as one channel differs from the clear colour.
                if (p[0] != 0x40 || p[1] != 0x80 || p[2] != 0xC0) ++ground;
            }
        // More than 65536 / 8 = 8192 pixels must be ground, so a nearly empty frame fails even
        // when the golden images are being rewritten.
        EXPECT_GT(ground, std::size_t{kSize} * kSize / 8) << "the ground covers too little";
        const std::string failure = z64test::goldenCheck(
            frame,
            z64test::sourceRoot() / "src/gfx/shader/terrain/testdata" / (std::string(name) + ".png"),
            std::filesystem::current_path() / "golden_output");
        EXPECT_TRUE(failure.empty()) << failure;
    }

    CShaderStateManager* manager = nullptr;
    z64test::FailingAllocator allocator;
    CBlendMapTerrain* terrain = nullptr;
    CBlendMapTerrainShader* shader = nullptr;
    CTerrainDisplayList* list = nullptr;
    CCamera camera;
    // Points at the camera member, so both must outlive the manager's use of the view; TearDown
    // clears it there first.
    SViewRecord view{};
};

// The eye is about 16.4 units from the target (10 up, 13 back), far enough for the root patch to
// do.
TEST_F(BlendMapTerrainPictureTest, AHighCameraSeesTheCoarseLevel) {
    const float eye[4] = {4, 10, -8, 1};
    drawFrom("blend_map_terrain_high", eye, 0);
}

// Here the eye is about 9.2 units from the target (7 up, 6 back), and the root must give way to
// its leaves.
TEST_F(BlendMapTerrainPictureTest, ALowCameraSeesTheFineLevel) {
    const float eye[4] = {4, 7, -1, 1};
    drawFrom("blend_map_terrain_low", eye, 1);
}

}  // namespace blend_map_terrain_picture_test
}  // namespace mgfx
