// The full-screen picture: the picture table, setPicture's loads, hides and seen marks, the
// fades, the camera's view of tall and zoomed pictures, the quad, the captured frame, and the
// draw as a call log (a scripted shader) and in pixels (the sample shaders).
#include "widgets/screen/ipu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/framework/screen_overlay_list.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "save/state/unlock_sets.h"
#include "scene/camera/engine_camera.h"
#include "scene/posteffect/render_targets.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "testing/known_answer.h"
#include "testing/shader_file_writer.h"
#include "testing/shader_list_writer.h"
#include "testing/test_shader.h"
#include "testing/v9t_writer.h"
#include "widgets/screen/ipu_picture_table.h"

namespace ipu_test_detail {

constexpr float kIpuFrame = 1.0f / 60.0f;

TEST(IpuPictureTable, RowsGiveSizesScalesAndFiles) {
    struct Case {
        std::int32_t number;
        std::int32_t width;
        std::int32_t height;
        float scaleX;
        float scaleY;
        const char* path;
    };
    const Case cases[] = {
        {0, 1280, 720, 1.0f, 1.0f, ""},
        {1, 1280, 720, 1.0f, 1.0f, ""},
        {2, 256, 256, 5.0f, 3.0f, "Ipu/bg_black.v9t"},
        {3, 1280, 720, 1.0f, 1.0f, "Ipu/bg_white.v9t"},
        {4, 1280, 720, 1.0f, 1.0f, "Ipu/logo01.v9t"},
        {5, 1280, 720, 1.0f, 1.0f, "Ipu/logo02.v9t"},
        {8, 1280, 720, 1.0f, 1.0f, "Ipu/frame.v9t"},
        {21, 1280, 1728, 1.0f, 2.4f, "Ipu/still03.v9t"},
        {22, 1280, 2160, 1.0f, 3.0f, "Ipu/still04.v9t"},
        {48, 1280, 2160, 1.0f, 3.0f, "Ipu/still04.v9t"},
        {63, 1280, 2160, 1.0f, 3.0f, "Ipu/still04.v9t"},
        {74, 1280, 720, 1.0f, 1.0f, "Ipu/tu_time_1.v9t"},
        {123, 1280, 720, 1.0f, 1.0f, "Ipu/bg_white.v9t"},
        {100, 1280, 720, 1.0f, 1.0f, "Ipu/pic100.v9t"},
        {196, 1280, 720, 1.0f, 1.0f, "Ipu/pic196.v9t"},
    };
    for (const Case& c : cases) {
        const IpuPictureRecord* record = getIpuPictureRecord(c.number);
        ASSERT_NE(record, nullptr) << c.number;
        EXPECT_EQ(record->width, c.width) << c.number;
        EXPECT_EQ(record->height, c.height) << c.number;
        EXPECT_FLOAT_EQ(record->scaleX, c.scaleX) << c.number;
        EXPECT_FLOAT_EQ(record->scaleY, c.scaleY) << c.number;
        EXPECT_EQ(ipuPicturePath(c.number), c.path) << c.number;
    }
    for (std::int32_t outside : {-1, 197, 100000}) {
        EXPECT_EQ(getIpuPictureRecord(outside), nullptr) << outside;
        EXPECT_EQ(ipuPicturePath(outside), "") << outside;
    }
}

// A texture of 2^log2w x 2^log2h texels of one colour (bytes blue, green, red, alpha).
std::vector<std::uint8_t> ipuSolidTexture(std::uint32_t log2w, std::uint32_t log2h,
                                          std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::vector<std::uint8_t> texels;
    for (std::uint32_t i = 0; i < (1u << log2w) * (1u << log2h); ++i)
        texels.insert(texels.end(), {blue, green, red, 0xFF});
    return z64test::v9tSingleTexture(log2w, log2h, texels);
}

// Row vector times the row-major matrix, then the perspective division: (x, y) in -1..1.
void ipuProject(const float* m, float x, float y, float& outX, float& outY) {
    const float p[4] = {x, y, 0.0f, 1.0f};
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] =
            p[0] * m[0 * 4 + j] + p[1] * m[1 * 4 + j] + p[2] * m[2 * 4 + j] + p[3] * m[3 * 4 + j];
    outX = r[0] / r[3];
    outY = r[1] / r[3];
}

// The picture's camera: eye and target over (cx, cy), the eye at the distance that shows
// 'viewHeight' units, aspect viewWidth / viewHeight, up -y, 45 degrees, near 0, far 10000.
void expectIpuCamera(const Ipu& picture, float cx, float cy, float viewWidth, float viewHeight) {
    const vantor::VNCamera* camera = picture.camera();
    ASSERT_NE(camera, nullptr);
    const float distance = (viewHeight / 2.0f) / std::tan(0.3926991f);
    EXPECT_NEAR(camera->eye[0], cx, 1e-3f);
    EXPECT_NEAR(camera->eye[1], cy, 1e-3f);
    EXPECT_NEAR(camera->eye[2], -distance, 1e-2f);
    EXPECT_NEAR(camera->target[0], cx, 1e-3f);
    EXPECT_NEAR(camera->target[1], cy, 1e-3f);
    EXPECT_FLOAT_EQ(camera->target[2], 0.0f);
    EXPECT_FLOAT_EQ(camera->up[0], 0.0f);
    EXPECT_FLOAT_EQ(camera->up[1], -1.0f);
    EXPECT_NEAR(camera->aspect, viewWidth / viewHeight, 1e-5f);
    EXPECT_NEAR(camera->fovY, 0.7853982f, 1e-6f);
    EXPECT_FLOAT_EQ(camera->nearDistance, 0.0f);
    EXPECT_FLOAT_EQ(camera->farDistance, 10000.0f);
}

// Where the view's corners fall: (left, top) of the view at the top-left of the screen (-1, 1)
// and (right, bottom) at the bottom-right (1, -1).
void expectIpuViewCorners(const Ipu& picture, float left, float top, float right, float bottom) {
    const vantor::VNCamera* camera = picture.camera();
    ASSERT_NE(camera, nullptr);
    float x = 0.0f;
    float y = 0.0f;
    ipuProject(camera->viewProjection, left, top, x, y);
    EXPECT_NEAR(x, -1.0f, 1e-3f);
    EXPECT_NEAR(y, 1.0f, 1e-3f);
    ipuProject(camera->viewProjection, right, bottom, x, y);
    EXPECT_NEAR(x, 1.0f, 1e-3f);
    EXPECT_NEAR(y, -1.0f, 1e-3f);
}

// ---- Without a device ---------------------------------------------------------------------------

TEST(IpuWithoutDevice, TheConstructorsCameraSeesTheBackBuffer) {
    for (std::int32_t kind : {Ipu::kShaderPlain, Ipu::kShaderDrive, 7}) {
        Ipu picture(kind);
        EXPECT_EQ(picture.shaderKind(), kind);
        EXPECT_EQ(picture.backBufferWidth(), 1280);
        EXPECT_EQ(picture.backBufferHeight(), 720);
        EXPECT_EQ(picture.getPicture(), -1);
        EXPECT_FALSE(picture.isShown());
        EXPECT_FLOAT_EQ(picture.opacity(), 1.0f);
        EXPECT_EQ(picture.opacityParameter(), -1);  // no shader list
        expectIpuCamera(picture, 640.0f, 360.0f, 1280.0f, 720.0f);
        expectIpuViewCorners(picture, 0.0f, 0.0f, 1280.0f, 720.0f);
        EXPECT_FALSE(picture.draw());
        // Takes no event commands.
        const EventCommand cmd{0x75300001, 3};
        EXPECT_FALSE(picture.acceptsCommand(cmd));
        EXPECT_FALSE(picture.waitsOnCommand(cmd));
        EXPECT_FALSE(picture.answersQuery(cmd));
        EXPECT_TRUE(picture.execute(cmd));
        EXPECT_TRUE(picture.isFinished(0.0f, cmd));
    }
}

TEST(IpuWithoutDevice, TallAndZoomedPicturesAreViewedInPictureUnits) {
    resetUnlockSets();
    // Picture 21 is 1728 units tall: a y position of 1008 shows its bottom 720.
    Ipu tall;
    tall.setPicture(21, false);  // no file: shown, nothing to draw
    ASSERT_TRUE(tall.isShown());
    tall.setPosition({0.0f, 1008.0f, 0.0f, 0.0f});
    EXPECT_FALSE(tall.isMoving());
    tall.update(0.0f);
    expectIpuCamera(tall, 640.0f, 1368.0f, 1280.0f, 720.0f);
    expectIpuViewCorners(tall, 0.0f, 1008.0f, 1280.0f, 1728.0f);

    // Scale (2, 2) shows the top-left 640 x 360 at position (0, 0).
    Ipu zoomed;
    zoomed.setPicture(74, false);
    zoomed.setScale(2.0f, 2.0f);
    zoomed.update(0.0f);
    expectIpuCamera(zoomed, 320.0f, 180.0f, 640.0f, 360.0f);
    expectIpuViewCorners(zoomed, 0.0f, 0.0f, 640.0f, 360.0f);

    // The shake offset moves the view centre by its units.
    zoomed.setScroll(0.25f, -0.5f);
    zoomed.update(0.0f);
    expectIpuCamera(zoomed, 320.25f, 179.5f, 640.0f, 360.0f);

    // Moves are linear and the camera follows the position every update.
    tall.moveTo({0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1008.0f, 0.0f, 0.0f}, 2.0f);
    EXPECT_TRUE(tall.isMoving());
    EXPECT_FLOAT_EQ(tall.position().y, 0.0f);
    tall.update(1.0f);
    EXPECT_FLOAT_EQ(tall.position().y, 504.0f);
    expectIpuCamera(tall, 640.0f, 360.0f + 504.0f, 1280.0f, 720.0f);
    tall.update(1.0f);
    EXPECT_FALSE(tall.isMoving());
    EXPECT_FLOAT_EQ(tall.position().y, 1008.0f);
    tall.moveFromCurrent({100.0f, 1008.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_FLOAT_EQ(tall.position().x, 100.0f);

    // The position runs also while hidden; the camera stays where it was.
    tall.hide();
    tall.moveTo({0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f, 0.0f}, 1.0f);
    tall.update(0.5f);
    EXPECT_FLOAT_EQ(tall.position().y, 50.0f);
    EXPECT_NEAR(tall.camera()->eye[1], 1368.0f, 1e-3f);
}

TEST(IpuWithoutDevice, TheQuadPerRow) {
    resetUnlockSets();
    struct Case {
        std::int32_t number;
        float width, height;
    };
    // Without a texture the coordinates reach (1, 1); the sizes follow the row's scales.
    const Case cases[] = {{3, 1280, 720}, {2, 6400, 2160}, {21, 1280, 1728}, {22, 1280, 2160}};
    for (const Case& c : cases) {
        Ipu picture;
        picture.setPicture(c.number, false);
        const Ipu::Vertex* q = picture.quad();
        const float want[4][6] = {
            {0, 0, 0, 0}, {0, c.height, 0, 1}, {c.width, 0, 1, 0}, {c.width, c.height, 1, 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(q[i].x, want[i][0]) << c.number << " vertex " << i;
            EXPECT_FLOAT_EQ(q[i].y, want[i][1]) << c.number << " vertex " << i;
            EXPECT_FLOAT_EQ(q[i].z, 0.0f);
            EXPECT_FLOAT_EQ(q[i].w, 1.0f);
            EXPECT_EQ(q[i].colour, 0xFFFFFFFFu);
            EXPECT_FLOAT_EQ(q[i].u, want[i][2]) << c.number << " vertex " << i;
            EXPECT_FLOAT_EQ(q[i].v, want[i][3]) << c.number << " vertex " << i;
        }
    }
}

TEST(IpuWithoutDevice, NumbersOutsideTheTableHideAndAreNotSeen) {
    resetUnlockSets();
    Ipu picture;
    for (std::int32_t number : {-1, 197, 1000}) {
        picture.setPicture(74, true);
        ASSERT_TRUE(picture.isShown());
        picture.setPicture(number, false);
        EXPECT_FALSE(picture.isShown()) << number;
        EXPECT_EQ(picture.getPicture(), -1) << number;
    }
    EXPECT_TRUE(isIpuPictureSeen(74));
    EXPECT_FALSE(isIpuPictureSeen(196));
    // Picture 1 hides too, but is a picture of the table: seen.
    picture.setPicture(1, false);
    EXPECT_FALSE(picture.isShown());
    EXPECT_EQ(picture.getPicture(), -1);
    EXPECT_TRUE(isIpuPictureSeen(1));
    // setPictureIndex stores the index only.
    picture.setPictureIndex(22);
    EXPECT_EQ(picture.getPicture(), 22);
    EXPECT_FALSE(picture.isShown());
    EXPECT_FALSE(isIpuPictureSeen(22));
    resetUnlockSets();
}

// ---- On the stand-in device ---------------------------------------------------------------------

// The texture loader with a count of the files it built.
struct IpuCountingLoader {
    vantor::VNTextureLoader loader{};
    const vantor::VNTextureLoader* inner = nullptr;
    int loads = 0;
};
IpuCountingLoader* g_ipuLoader = nullptr;

mgfx::CResource* ipuCountingLoad(void* device, mgfx::IInputStream* stream, std::uint8_t a,
                                 std::uint8_t b) {
    ++g_ipuLoader->loads;
    return g_ipuLoader->inner->load(device, stream, a, b);
}

// The scripted shaders 52 and 53: two passes, the four constants by name.
struct IpuShaderContext {
    z64test::TestShaderTable table{{{"fAlphaRate", mgfx::SHADER_PARAM_FLOAT},
                                    {"rate", mgfx::SHADER_PARAM_FLOAT},
                                    {"widthRate", mgfx::SHADER_PARAM_FLOAT},
                                    {"heightRate", mgfx::SHADER_PARAM_FLOAT}}};
    std::vector<std::string> log;
};
IpuShaderContext* g_ipuShaders = nullptr;

mgfx::CResource* ipuCreateShader(mgfx::IInputStream*, vantor::VNResourceHandle*, std::uint32_t,
                                 const void*) {
    return z64test::TestShader::create(nullptr, nullptr, nullptr, &g_ipuShaders->table, 2,
                                       &g_ipuShaders->log);
}

void ipuScreenSize(std::int32_t, std::int32_t* width, std::int32_t* height) {
    *width = 64;  // the test device's back buffer
    *height = 32;
}

class IpuDeviceTest : public mgfx::testing::DeviceResourceTest {
protected:
    // True: the sample shader files with the stand-in's programs; false: scripted shaders.
    virtual bool sampleShaders() const { return false; }

    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        resetUnlockSets();
        factory->script().rasterize = true;
        mgfx::registerTextureLoader();
        counting.inner = vantor::getTextureLoader();
        ASSERT_NE(counting.inner, nullptr);
        counting.loader = *counting.inner;
        counting.loader.load = &ipuCountingLoad;
        g_ipuLoader = &counting;
        vantor::setTextureLoader(&counting.loader);
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&neutralView);

        vantor::initShaderList();
        std::vector<z64test::ShaderListWriterEntry> entries(54);
        for (std::size_t n = 0; n < entries.size(); ++n) {
            entries[n].id = static_cast<std::int32_t>(n);
            entries[n].drawOpBit = 0;
        }
        if (sampleShaders()) {
            vantor::registerShaderCreateCallbacks();
            for (const bool drive : {false, true}) {
                const z64test::ShaderSampleFile file = z64test::shaderPictureSampleFile(drive);
                auto& entry = entries[drive ? 53 : 52];
                entry.file = file.name.substr(file.name.rfind('/') + 1);
                entry.enableDrawOp = 1;
                writeResource(file.name, file.bytes);
            }
        } else {
            g_ipuShaders = &shaders;
            vantor::setShaderCreateCallback(vantor::SHADER_KIND_ENGINE_BASE, &ipuCreateShader);
            entries[52].file = "ipu.zsb";
            entries[53].file = "ipu_drive.zsb";
            writeResource("Shader/ipu.zsb", std::string("x"));
            writeResource("Shader/ipu_drive.zsb", std::string("x"));
        }
        writeHost("Saves/shader/shader.xml",
                  vantor::files_test::bytesOf(z64test::shaderListXml(entries)));
        ASSERT_TRUE(
            vantor::loadShaderList("Saves/shader/shader.xml", vantor::kGameShaderClassRanges));
        ASSERT_NE(vantor::getShaderByNumber(52), nullptr);
        ASSERT_NE(vantor::getShaderByNumber(53), nullptr);

        vantor::setRenderTargetSettings(0, 0, &ipuScreenSize);
        vantor::createRenderTargets();
        ScreenOverlayList::create();
        device->applyDefaultStates();
        d3d()->enableCallLog();
    }
    void TearDown() override {
        vantor::releaseShaderList();
        DeviceResourceTest::TearDown();
        resetUnlockSets();
    }
    void releaseServices() override {
        ScreenOverlayList::destroy();
        vantor::releaseRenderTargets();
        for (int k = 0; k < vantor::kShaderKinds; ++k) vantor::setShaderCreateCallback(k, nullptr);
        vantor::setTextureLoader(nullptr);
        g_ipuLoader = nullptr;
        g_ipuShaders = nullptr;
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
    }
    d3d9::IDirect3DDevice9* d3d() const { return device->getD3DDevice(); }

    // One frame over a clear colour: the picture's draw answer, the calls and shader log.
    bool drawFrame(Ipu& picture, std::uint32_t clear = 0xFF000000u,
                   std::vector<std::string>* calls = nullptr) {
        if (!device->beginScene(0x18, clear, 1.0f, 0)) {
            ADD_FAILURE() << "no scene";
            return false;
        }
        d3d()->clearCallLog();
        shaders.log.clear();
        const bool drew = picture.draw();
        if (calls != nullptr) *calls = d3d()->callLog();
        device->endScene();
        return drew;
    }
    // The red, green and blue bytes of a back-buffer pixel (y from the top).
    std::vector<std::uint8_t> pixel(int x, int y) {
        const auto& display = device->getDisplaySetting();
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(display.width) * display.height * 3);
        if (!device->captureBackBuffer(rgb.data())) return {};
        const int row = static_cast<int>(display.height) - 1 - y;  // bottom row first
        const std::size_t at = (static_cast<std::size_t>(row) * display.width + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }

    IpuCountingLoader counting;
    IpuShaderContext shaders;
    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::SViewRecord neutralView{};
};

TEST_F(IpuDeviceTest, TheConstructorTakesTheBackBufferAndTheShaderConstants) {
    Ipu plain(Ipu::kShaderPlain);
    EXPECT_EQ(plain.backBufferWidth(), 64);
    EXPECT_EQ(plain.backBufferHeight(), 32);
    EXPECT_EQ(plain.opacityParameter(), 0);
    expectIpuCamera(plain, 32.0f, 16.0f, 64.0f, 32.0f);
    expectIpuViewCorners(plain, 0.0f, 0.0f, 64.0f, 32.0f);

    // Only 53 gets rate, widthRate and heightRate.
    writeResource("Ipu/bg_white.v9t", ipuSolidTexture(2, 2, 0xFF, 0xFF, 0xFF));
    plain.setPicture(3, false);
    ASSERT_TRUE(drawFrame(plain));
    ASSERT_GE(shaders.log.size(), 3u);
    EXPECT_EQ(shaders.log[2], "commit fAlphaRate=(1) rate=(0) widthRate=(0) heightRate=(0)");
    Ipu drive(Ipu::kShaderDrive);
    drive.setPicture(3, false);
    ASSERT_TRUE(drawFrame(drive));
    ASSERT_GE(shaders.log.size(), 3u);
    EXPECT_EQ(shaders.log[2],
              "commit fAlphaRate=(1) rate=(1) widthRate=(0.015625) heightRate=(0.03125)");
}

TEST_F(IpuDeviceTest, SetPictureLoadsOnceUnlessForcedAndMarksTheSeenSet) {
    writeResource("Ipu/bg_white.v9t", ipuSolidTexture(2, 2, 0xFF, 0xFF, 0xFF));
    Ipu picture;
    picture.setPicture(3, false);
    EXPECT_EQ(counting.loads, 1);
    EXPECT_EQ(picture.getPicture(), 3);
    EXPECT_EQ(picture.textureKind(), 1);
    EXPECT_TRUE(picture.isShown());
    EXPECT_TRUE(isIpuPictureSeen(3));
    ASSERT_NE(picture.drawTexture(), nullptr);
    // One quad unit per texel: the 64 x 32 quad over a 4 x 4 texture.
    EXPECT_FLOAT_EQ(picture.quad()[3].u, 16.0f);
    EXPECT_FLOAT_EQ(picture.quad()[3].v, 8.0f);

    // The same picture again leaves the texture and a fade alone.
    picture.fadeOut(1.0f);
    picture.update(0.5f);
    picture.setPicture(3, false);
    EXPECT_EQ(counting.loads, 1);
    EXPECT_TRUE(picture.isFading());
    EXPECT_FLOAT_EQ(picture.opacity(), 0.5f);
    // Forced: loaded again, at full opacity at once.
    picture.setPicture(3, true);
    EXPECT_EQ(counting.loads, 2);
    EXPECT_FALSE(picture.isFading());
    EXPECT_FLOAT_EQ(picture.opacity(), 1.0f);

    // A file that is not there: shown, with nothing to draw.
    picture.setPicture(8, false);
    EXPECT_TRUE(picture.isShown());
    EXPECT_EQ(picture.getPicture(), 8);
    EXPECT_EQ(picture.drawTexture(), nullptr);
    EXPECT_FALSE(drawFrame(picture));
    // Hidden: not drawn.
    picture.setPicture(3, false);
    EXPECT_TRUE(drawFrame(picture));
    picture.hide();
    EXPECT_FALSE(picture.isShown());
    EXPECT_EQ(picture.getPicture(), -1);
    EXPECT_FALSE(drawFrame(picture));
}

TEST_F(IpuDeviceTest, FadesFollowTheTweenRuleWhileShown) {
    writeResource("Ipu/bg_white.v9t", ipuSolidTexture(2, 2, 0xFF, 0xFF, 0xFF));
    Ipu picture;
    // Hidden: the opacity does not move.
    picture.fadeIn(1.0f);
    picture.update(0.5f);
    EXPECT_FLOAT_EQ(picture.opacity(), 0.0f);
    EXPECT_TRUE(picture.isFading());

    picture.setPicture(3, false);
    EXPECT_FLOAT_EQ(picture.opacity(), 1.0f);
    EXPECT_FALSE(picture.isFading());
    picture.fadeIn(1.0f);
    EXPECT_FLOAT_EQ(picture.opacity(), 0.0f);
    picture.update(0.25f);
    picture.update(0.25f);
    EXPECT_FLOAT_EQ(picture.opacity(), 0.5f);
    EXPECT_TRUE(picture.isFading());
    // The draw gives the shader the current opacity.
    ASSERT_TRUE(drawFrame(picture));
    EXPECT_EQ(shaders.log[2].rfind("commit fAlphaRate=(0.5)", 0), 0u) << shaders.log[2];

    // No time: at once.
    picture.fadeIn(0.0f);
    EXPECT_FLOAT_EQ(picture.opacity(), 1.0f);
    EXPECT_FALSE(picture.isFading());
    picture.fadeOut(-1.0f);
    EXPECT_FLOAT_EQ(picture.opacity(), 0.0f);

    // Frame counts at 1/60 s: the last update of a fade lands on its end value.
    struct Case {
        bool in;
        float seconds;
        int frames;
    };
    const Case cases[] = {{true, 0.5f, 30}, {false, 0.5f, 30}, {false, 0.3f, 18}};
    for (const Case& c : cases) {
        if (c.in)
            picture.fadeIn(c.seconds);
        else
            picture.fadeOut(c.seconds);
        int frames = 0;
        while (picture.isFading() && frames < 1000) {
            picture.update(kIpuFrame);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.seconds << (c.in ? " in" : " out");
        EXPECT_FLOAT_EQ(picture.opacity(), c.in ? 1.0f : 0.0f);
    }
}

TEST_F(IpuDeviceTest, TheDrawCallsPerPass) {
    writeResource("Ipu/bg_white.v9t", ipuSolidTexture(2, 2, 0xFF, 0xFF, 0xFF));
    Ipu picture;
    EXPECT_FALSE(drawFrame(picture));  // nothing shown
    EXPECT_TRUE(shaders.log.empty());
    picture.setPicture(3, false);
    picture.update(0.0f);

    // Depth on before: off around the draw, then restored.
    mgfx::setZEnableCached(device, true);
    device->setZWriteEnable(true);
    std::vector<std::string> calls;
    ASSERT_TRUE(drawFrame(picture, 0xFF000000u, &calls));
    EXPECT_EQ(manager->view()->camera, picture.camera());
    EXPECT_NE(device->getCachedZEnable(), 0);
    EXPECT_NE(device->getCachedZWriteEnable(), 0);
    const std::string texture =
        "SetTexture(0,#" +
        std::to_string(
            picture.drawTexture()->texture == nullptr
                ? 0
                : static_cast<d3d9::IDirect3DTexture9*>(picture.drawTexture()->texture)->id()) +
        ")";
    std::vector<std::string> seen;
    for (const std::string& line : calls) {
        if (line == "SetRenderState(7,0)" || line == "SetRenderState(14,0)" ||
            line == "SetRenderState(7,1)" || line == "SetRenderState(14,1)" || line == texture ||
            line.rfind("DrawPrimitive", 0) == 0)
            seen.push_back(line);
        if (line.rfind("SetVertexDeclaration", 0) == 0) seen.push_back("SetVertexDeclaration");
        if (line.rfind("SetStreamSource", 0) == 0)
            seen.push_back("SetStreamSource" + line.substr(line.rfind(',')));
    }
    // The cached setters send a binding once: the second pass draws on what the first set.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "SetRenderState(7,0)", "SetRenderState(14,0)", texture,
                        "SetVertexDeclaration", "SetStreamSource,28)", "DrawPrimitive(5,0,2)",
                        "DrawPrimitive(5,0,2)", "SetRenderState(7,1)", "SetRenderState(14,1)"}));
    const std::string params = "commit fAlphaRate=(1) rate=(0) widthRate=(0) heightRate=(0)";
    EXPECT_EQ(shaders.log, (std::vector<std::string>{"begin", "pass 0", params, "end pass",
                                                     "pass 1", params, "end pass", "end"}));
    // The world matrix is the identity.
    const float* palette = manager->paletteStorage();
    const float identity3x4[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(palette[i], identity3x4[i]) << i;

    // The stream holds the quad: 28-byte vertices.
    d3d9::IDirect3DVertexBuffer9* stream = nullptr;
    d3d9::UINT offset = 0, stride = 0;
    ASSERT_EQ(d3d()->GetStreamSource(0, &stream, &offset, &stride), d3d9::D3D_OK);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stride, 28u);
    void* bytes = nullptr;
    ASSERT_EQ(stream->Lock(0, 112, &bytes, 0), d3d9::D3D_OK);
    EXPECT_EQ(std::memcmp(bytes, picture.quad(), 112), 0);
    stream->Unlock();
    stream->Release();

    // Outside a scene, or without the shader, nothing is drawn.
    EXPECT_FALSE(picture.draw());
    vantor::clearShaderList();
    EXPECT_FALSE(drawFrame(picture));
}

TEST_F(IpuDeviceTest, OnALargerBackBufferPositionsAreInItsPixels) {
    mgfx::S_DX9_GD_DISPLAY_SETTING large = mgfx::testing::smallDisplay();
    large.width = large.depthWidth = 1920;
    large.height = large.depthHeight = 1080;
    factory->script().rasterize = false;
    ASSERT_TRUE(device->setupDevice(large, true));
    Ipu tall;
    EXPECT_EQ(tall.backBufferWidth(), 1920);
    EXPECT_EQ(tall.backBufferHeight(), 1080);
    tall.setPicture(21, false);
    // The quad is the back buffer times the row's scales; the view stays 1280 x 720 picture
    // units, and y 1512 back-buffer pixels shows the bottom of the 1728-unit picture.
    EXPECT_FLOAT_EQ(tall.quad()[3].x, 1920.0f);
    EXPECT_FLOAT_EQ(tall.quad()[3].y, 2592.0f);
    tall.setPosition({0.0f, 1512.0f, 0.0f, 0.0f});
    tall.update(0.0f);
    expectIpuCamera(tall, 640.0f, 1368.0f, 1280.0f, 720.0f);
    expectIpuViewCorners(tall, 0.0f, 1008.0f, 1280.0f, 1728.0f);
}

TEST_F(IpuDeviceTest, PictureZeroTakesTheCapturedFrameThroughTheOverlayList) {
    EXPECT_EQ(ScreenOverlayList::count(), 0u);
    {
        Ipu still(Ipu::kShaderDrive);
        still.setPicture(0, true);
        EXPECT_TRUE(still.isShown());
        EXPECT_TRUE(still.isScreenTexture());
        EXPECT_EQ(still.textureKind(), 2);
        EXPECT_EQ(still.getPicture(), 0);
        EXPECT_TRUE(isIpuPictureSeen(0));
        mgfx::CDX9Texture* texture = still.screenTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->m_record.width, 64);
        EXPECT_EQ(texture->m_record.height, 32);
        EXPECT_EQ(still.drawTexture(), &texture->m_record);
        EXPECT_EQ(ScreenOverlayList::count(), 1u);
        // Made once; every request is listed.
        still.setPicture(0, true);
        EXPECT_EQ(still.screenTexture(), texture);
        EXPECT_EQ(ScreenOverlayList::count(), 2u);
        // The quad is the back buffer with coordinates to (1, 1).
        EXPECT_FLOAT_EQ(still.quad()[3].x, 64.0f);
        EXPECT_FLOAT_EQ(still.quad()[3].y, 32.0f);
        EXPECT_FLOAT_EQ(still.quad()[3].u, 1.0f);
        EXPECT_FLOAT_EQ(still.quad()[3].v, 1.0f);
    }
    // Deleting the picture takes every request of its texture off the list.
    EXPECT_EQ(ScreenOverlayList::count(), 0u);
}

// ---- Pixels through the sample shaders ----------------------------------------------------------

class IpuPixelTest : public IpuDeviceTest {
protected:
    bool sampleShaders() const override { return true; }

    // Fills the frame's screen texture with one colour (bytes blue, green, red, alpha).
    void fillScreen(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        mgfx::CDX9Surface* source = vantor::getRenderTargetTexture(2);
        ASSERT_NE(source, nullptr);
        d3d9::IDirect3DSurface9* s = source->m_surface;
        for (unsigned y = 0; y < s->height(); ++y) {
            std::uint8_t* row = s->bytes() + static_cast<std::size_t>(y) * s->pitch();
            for (unsigned x = 0; x < s->width(); ++x) {
                row[x * 4 + 0] = blue;
                row[x * 4 + 1] = green;
                row[x * 4 + 2] = red;
                row[x * 4 + 3] = 0xFF;
            }
        }
    }
    // The end of a frame's drawing: the overlay list served.
    void serveOverlayList() {
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        ScreenOverlayList::draw(device);
        device->endScene();
    }
};

TEST_F(IpuPixelTest, TheCapturedFrameShowsFromTheEndOfTheFrameOnAndIsCopiedOnce) {
    Ipu still(Ipu::kShaderDrive);
    still.setPicture(0, false);
    still.update(kIpuFrame);
    fillScreen(0xC0, 0x40, 0x20);
    serveOverlayList();
    EXPECT_EQ(ScreenOverlayList::count(), 0u);
    // The next frame shows the copy over the whole screen.
    ASSERT_TRUE(drawFrame(still, 0xFF000000u));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 16}, std::pair{63, 31}})
        EXPECT_EQ(pixel(x, y), (std::vector<std::uint8_t>{0xC0, 0x40, 0x20})) << x << "," << y;
    // A later frame is not copied again.
    fillScreen(0, 0xFF, 0);
    serveOverlayList();
    ASSERT_TRUE(drawFrame(still, 0xFF000000u));
    EXPECT_EQ(pixel(32, 16), (std::vector<std::uint8_t>{0xC0, 0x40, 0x20}));

    // Half faded: half of the picture over the clear colour.
    still.fadeIn(1.0f);
    still.update(0.5f);
    ASSERT_TRUE(drawFrame(still, 0xFF000000u));
    const std::vector<std::uint8_t> half = pixel(32, 16);
    ASSERT_EQ(half.size(), 3u);
    EXPECT_NEAR(half[0], 0x60, 2);
    EXPECT_NEAR(half[1], 0x20, 2);
    EXPECT_NEAR(half[2], 0x10, 2);
    // Faded out: nothing over the clear colour (bytes red, green, blue, alpha: red).
    still.fadeOut(0.0f);
    ASSERT_TRUE(drawFrame(still, 0xFF0000FFu));
    EXPECT_EQ(pixel(32, 16), (std::vector<std::uint8_t>{0xFF, 0, 0}));
}

// The pictures of sample-data/ load and draw.
TEST_F(IpuPixelTest, TheSamplePicturesLoadAndDraw) {
    for (std::int32_t number : {5, 4, 8, 2, 3, 190}) {
        const std::string path = ipuPicturePath(number);
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer("sample-data/Data/Win32/" + path);
        ASSERT_FALSE(bytes.empty()) << path;
        writeResource(path, bytes);
        Ipu picture;
        picture.setPicture(number, false);
        EXPECT_EQ(picture.textureKind(), 1) << path;
        EXPECT_NE(picture.drawTexture(), nullptr) << path;
        EXPECT_TRUE(drawFrame(picture)) << path;
    }
    // The plain backgrounds are 256 x 256, one colour.
    for (const auto& [number, value] : {std::pair{2, 0}, std::pair{3, 0xFF}}) {
        Ipu picture;
        picture.setPicture(number, false);
        ASSERT_NE(picture.drawTexture(), nullptr);
        EXPECT_EQ(picture.drawTexture()->width, 256);
        EXPECT_EQ(picture.drawTexture()->height, 256);
        picture.setScale(1280.0f / 64.0f, 720.0f / 32.0f);  // the view over the 64 x 32 quad
        picture.update(0.0f);
        ASSERT_TRUE(drawFrame(picture, 0xFF808080u));
        const std::uint8_t v = static_cast<std::uint8_t>(value);
        EXPECT_EQ(pixel(10, 10), (std::vector<std::uint8_t>{v, v, v})) << number;
    }
}

}  // namespace ipu_test_detail
