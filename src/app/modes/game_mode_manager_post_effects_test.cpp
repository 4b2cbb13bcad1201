// A game-mode manager's post-effect manager over the loaded pack: its base objects and one
// frame's passes on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/posteffect/post_effect_manager.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/snapshots.h"
#include "scene/posteffect/post_effect_pack.h"
#include "scene/posteffect/render_targets.h"
#include "system/files/resource_service_test_support.h"
#include "testing/code_blob_writer.h"
#include "testing/post_effect_pack_writer.h"
#include "widgets/screen_quad.h"

namespace vantor {
namespace {

constexpr const char* kManagerPackPath = z64test::kPostEffectSamplePackPath;

void managerPostEffectScreen(std::int32_t, std::int32_t* width, std::int32_t* height) {
    *width = 64;  // the test device's back buffer
    *height = 32;
}

class ManagerPostEffects : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        setRenderTargetSettings(0, 0, &managerPostEffectScreen);
        createRenderTargets();
    }
    void releaseServices() override {
        releasePostEffectPack();
        releaseRenderTargets();
    }

    void writeSamplePack() { writeResource(kManagerPackPath, z64test::postEffectSamplePack()); }

    // The frame's target, clear, copy and draw calls, object numbers replaced by their order
    // of appearance; each mark (position in the call log, text) comes before the call at its
    // position.
    std::vector<std::string> passCalls(
        const std::vector<std::pair<std::size_t, std::string>>& marks = {}) const {
        std::vector<std::string> out;
        std::vector<std::string> ids;
        const std::vector<std::string> log = device->getD3DDevice()->callLog();
        for (std::size_t index = 0; index < log.size(); ++index) {
            for (const auto& mark : marks)
                if (mark.first == index) out.push_back(mark.second);
            std::string line = log[index];
            const bool wanted = line.rfind("SetRenderTarget", 0) == 0 ||
                                line.rfind("Clear", 0) == 0 || line.rfind("StretchRect", 0) == 0 ||
                                line.rfind("DrawPrimitive", 0) == 0;
            if (!wanted) continue;
            for (std::size_t at = line.find('#'); at != std::string::npos;
                 at = line.find('#', at + 1)) {
                std::size_t end = at + 1;
                while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
                    ++end;
                const std::string id = line.substr(at + 1, end - at - 1);
                auto found = std::find(ids.begin(), ids.end(), id);
                if (found == ids.end()) found = ids.insert(ids.end(), id);
                line.replace(at + 1, end - at - 1,
                             std::string(1, static_cast<char>('A' + (found - ids.begin()))));
            }
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(ManagerPostEffects, BaseObjectsFindThePackEffects) {
    writeSamplePack();
    ASSERT_TRUE(loadPostEffectPack(kManagerPackPath));
    GameModeManager manager;
    PostEffectManager* effects = manager.getPostEffectManager();
    ASSERT_NE(effects, nullptr);
    EXPECT_TRUE(effects->isEnabled());
    ASSERT_NE(effects->baseObject(), nullptr);
    ASSERT_NE(effects->alphaBlendObject(), nullptr);
    EXPECT_EQ(effects->baseObject()->postEffect(), findPostEffect("PostEffectBase.zps"));
    EXPECT_EQ(effects->alphaBlendObject()->postEffect(),
              findPostEffect("PostEffectAlphaBlendCsCd.zps"));
    EXPECT_NE(effects->baseObject()->postEffect(), nullptr);
    EXPECT_NE(effects->alphaBlendObject()->postEffect(), nullptr);
    EXPECT_NE(effects->baseObject()->postEffect(), effects->alphaBlendObject()->postEffect());
}

TEST_F(ManagerPostEffects, FramePushesResolvesAppliesListTwoAndDrawsTheBase) {
    writeSamplePack();
    ASSERT_TRUE(loadPostEffectPack(kManagerPackPath));
    GameModeManager manager;
    PostEffectManager* effects = manager.getPostEffectManager();
    auto* listed = new VNPostEffectObject(-1.0f);
    ASSERT_TRUE(listed->loadPostEffect("PostEffectBase.zps"));
    ASSERT_TRUE(effects->addObject(listed, 2));
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    mgfx::CDX9Surface* backBuffer = device->getColorTarget(0);
    device->getD3DDevice()->clearCallLog();
    EXPECT_TRUE(manager.draw());
    // Push the scene surface (A) cleared whole; resolve: copy it into render texture 2 (B);
    // list 2: its object draws into render texture 1 (C); the base object into the back buffer.
    const std::vector<std::string> expected = {
        "SetRenderTarget(0,#A)", "Clear(0,0x7,0xffffffff,1,0)", "StretchRect(#A,#B,1)",
        "SetRenderTarget(0,#C)", "Clear(0,0x1,0x00000000,0,0)", "DrawPrimitive(5,0,2)",
        "SetRenderTarget(0,#D)", "DrawPrimitive(5,0,2)"};
    EXPECT_EQ(passCalls(), expected);
    EXPECT_EQ(device->getColorTarget(0), backBuffer);
    EXPECT_EQ(effects->sourceTexture(), getRenderTexture(2));
    device->endScene();
}

// A mode that draws into whatever target is bound when it draws (the manager's scene target)
// two opaque quads: pixels [16, 48) x [8, 24) through a shader laid out as the sample 2D
// shaders are ("mW2P" c0..c3, the palette "mL2W" c4..c6, the material colour c0 of the pixel
// shader), its constants sent on the first frame only, as the engine's shader state manager
// sends unchanged values once; and pixels [0, 8) x [0, 8) through the immediate 2D batch.
class SceneQuadMode : public GameModeBase {
public:
    static constexpr std::uint32_t kShaderRgb = 0x20C040u;
    static constexpr std::uint32_t kBatchRgb = 0xE04010u;

    SceneQuadMode(GameModeManager* manager, mgfx::CDX9GraphicsDevice* device)
        : GameModeBase(manager, GAME_MODE_TYPE_INFO_TITLE), m_device(device) {}
    ~SceneQuadMode() override {
        mgfx::safeRelease(m_vs);
        mgfx::safeRelease(m_ps);
        mgfx::safeRelease(m_stream);
        if (m_declaration) m_declaration->release();
    }
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override {
        targetDrawnInto = m_device->getColorTarget(0);
        if (!m_vs && !build()) return false;
        m_device->setVertexShader(m_vs);
        m_device->setPixelShader(m_ps);
        m_device->setVertexDeclaration(m_declaration);
        m_device->setVertexStream(0, m_stream, 16, 0);
        m_device->drawPrimitive(4, 0, 4);  // a strip
        m_device->setVertexShader(nullptr);
        m_device->setPixelShader(nullptr);
        const float corners[8] = {0, 0, 8, 0, 0, 8, 8, 8};
        const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        return drawBlendedQuad2D(m_device, corners, uvs, 0xFF000000u | kBatchRgb, nullptr);
    }
    mgfx::CDX9Surface* targetDrawnInto = nullptr;

private:
    bool build() {
        const std::vector<std::uint8_t> vs = z64test::codeBlobWithProgram(
            false, 3, 0, {{"mW2P", 2, 3, 3, 0, 4, 4, 4, 1}, {"mL2W", 2, 1, 3, 4, 3, 1, 4, 3}},
            {d3d9::kVertexTransform, 0, 4});
        const std::vector<std::uint8_t> ps =
            z64test::codeBlobWithProgram(true, 3, 0, {{"materialColor", 2, 1, 3, 0, 1, 1, 4, 1}},
                                         {d3d9::kPixel2D, 0, 0, 1, d3d9::kNoRegister});
        m_vs = m_device->createVertexShader(reinterpret_cast<const std::uint32_t*>(vs.data()),
                                            static_cast<std::uint32_t>(vs.size()));
        m_ps = m_device->createPixelShader(reinterpret_cast<const std::uint32_t*>(ps.data()),
                                           static_cast<std::uint32_t>(ps.size()));
        // Pixels of the 64 x 32 target to clip space, for row vectors.
        const float corners[4][4] = {
            {15.5f, 7.5f, 0, 1}, {47.5f, 7.5f, 0, 1}, {15.5f, 23.5f, 0, 1}, {47.5f, 23.5f, 0, 1}};
        m_stream = m_device->createVertexStream(corners, sizeof corners, 0);
        const mgfx::S_DX9_GD_VERTEX_ELEMENT position{0, 0, 3, 0, 0, 0};  // FLOAT4 POSITION
        m_declaration = m_device->getVertexDeclaration(&position, 1);
        if (!m_vs || !m_ps || !m_stream || !m_declaration) return false;
        d3d9::D3DXMATRIX toClip{};
        toClip.m[0][0] = 1.0f / 32;
        toClip.m[1][1] = -1.0f / 16;
        toClip.m[2][2] = 1;
        toClip.m[3][0] = -1;
        toClip.m[3][1] = 1;
        toClip.m[3][3] = 1;
        const d3d9::D3DXVECTOR4 palette[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        const d3d9::D3DXVECTOR4 material{0x20 / 255.0f, 0xC0 / 255.0f, 0x40 / 255.0f, 1};
        d3d9::IDirect3DDevice9* d3d = m_device->getD3DDevice();
        d3d9::ID3DXConstantTable* vt = m_vs->m_constants;
        d3d9::ID3DXConstantTable* pt = m_ps->m_constants;
        return vt && pt && vt->SetMatrix(d3d, vt->GetConstantByName(0, "mW2P"), &toClip) == 0 &&
               vt->SetVectorArray(d3d, vt->GetConstantByName(0, "mL2W"), palette, 3) == 0 &&
               pt->SetVector(d3d, pt->GetConstantByName(0, "materialColor"), &material) == 0;
    }

    mgfx::CDX9GraphicsDevice* m_device;
    mgfx::CDX9HLVertexShader* m_vs = nullptr;
    mgfx::CDX9HLPixelShader* m_ps = nullptr;
    mgfx::CDX9VertexStream* m_stream = nullptr;
    mgfx::CDX9VertexDeclaration* m_declaration = nullptr;
};

// Whole frames with the sample pack: the mode draws into the scene target and the base effect
// copies that target onto the back buffer, so every presented frame holds the two quads over
// the scene target's clear colour (white without a framework), not the back buffer's own
// clear (black). The second frame shows that the copy leaves the registers the first frame's
// constants went to alone.
TEST_F(ManagerPostEffects, PresentedFramesShowWhatTheModeDrewIntoTheSceneTarget) {
    writeSamplePack();
    ASSERT_TRUE(loadPostEffectPack(kManagerPackPath));
    device->getD3DDevice()->script().rasterize = true;
    device->applyDefaultStates();
    GameModeManager manager;
    SceneQuadMode* mode = nullptr;
    manager.setCreateHook([&](GameModeManager& m, const GAMEMODE_CREATE_DATA&) -> IGameMode* {
        mode = newObject<SceneQuadMode>(&m, device);
        return mode;
    });
    manager.requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
    manager.processRequests();
    ASSERT_NE(mode, nullptr);

    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(device->beginScene(0x18, 0xFF000000u, 1.0f, 0));
        mgfx::CDX9Surface* backBuffer = device->getColorTarget(0);
        EXPECT_TRUE(manager.draw());
        EXPECT_NE(mode->targetDrawnInto, backBuffer) << "the mode draws into the scene target";
        device->endScene();
        device->present(nullptr);

        d3d9::UINT width = 0, height = 0;
        std::vector<std::uint8_t> bgra;
        ASSERT_TRUE(device->getD3DDevice()->frames().lastFrame(width, height, bgra));
        ASSERT_EQ(width, 64u);
        ASSERT_EQ(height, 32u);
        int shaderQuad = 0, batchQuad = 0, background = 0, other = 0;
        for (std::size_t at = 0; at < bgra.size(); at += 4) {
            const auto x = static_cast<int>(at / 4 % width), y = static_cast<int>(at / 4 / width);
            const std::uint32_t rgb =
                std::uint32_t{bgra[at + 2]} << 16 | std::uint32_t{bgra[at + 1]} << 8 | bgra[at];
            const bool inShader = x >= 16 && x < 48 && y >= 8 && y < 24;
            const bool inBatch = x < 8 && y < 8;
            if (inShader && rgb == SceneQuadMode::kShaderRgb)
                ++shaderQuad;
            else if (inBatch && rgb == SceneQuadMode::kBatchRgb)
                ++batchQuad;
            else if (!inShader && !inBatch && rgb == 0xFFFFFFu)
                ++background;
            else
                ++other;
        }
        EXPECT_EQ(shaderQuad, 32 * 16);
        EXPECT_EQ(batchQuad, 8 * 8);
        EXPECT_EQ(background, 64 * 32 - 32 * 16 - 8 * 8);
        EXPECT_EQ(other, 0);
    }
}

// A listed object that marks where in the device's call log it draws.
class ListMarkObject : public VNPostEffectObject {
public:
    ListMarkObject(std::string mark, mgfx::CDX9GraphicsDevice* device,
                   std::vector<std::pair<std::size_t, std::string>>* marks)
        : VNPostEffectObject(-1.0f), m_mark(std::move(mark)), m_device(device), m_marks(marks) {}
    bool draw(mgfx::CDX9Texture* source) override {
        m_marks->emplace_back(m_device->getD3DDevice()->callLog().size(), m_mark);
        return VNPostEffectObject::draw(source);
    }

private:
    std::string m_mark;
    mgfx::CDX9GraphicsDevice* m_device;
    std::vector<std::pair<std::size_t, std::string>>* m_marks;
};

// A mode that draws a scene as the scene manager does with post effects: resolve, list 1, then
// the second target for what follows.
class ScenePassMode : public GameModeBase {
public:
    ScenePassMode(GameModeManager* manager, mgfx::CDX9GraphicsDevice* device)
        : GameModeBase(manager, GAME_MODE_TYPE_INFO_TITLE), m_device(device) {}
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override {
        PostEffectManager* effects = getPostEffectManager();
        effects->resolveSceneTarget(m_device);
        effects->applyList(m_device, 1);
        effects->beginSecondTarget(m_device, false);
        effects->setSceneResolved(true);
        return true;
    }

private:
    mgfx::CDX9GraphicsDevice* m_device;
};

TEST_F(ManagerPostEffects, FrameAppliesListOneThenListTwoAfterTheResolve) {
    writeSamplePack();
    ASSERT_TRUE(loadPostEffectPack(kManagerPackPath));
    GameModeManager manager;
    PostEffectManager* effects = manager.getPostEffectManager();
    std::vector<std::pair<std::size_t, std::string>> marks;
    for (int list = 2; list >= 1; --list) {
        auto* object = new ListMarkObject("list " + std::to_string(list), device, &marks);
        ASSERT_TRUE(object->loadPostEffect("PostEffectBase.zps"));
        ASSERT_TRUE(effects->addObject(object, list));
    }
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->getD3DDevice()->clearCallLog();
    EXPECT_TRUE(manager.draw());
    // Resolve into render texture 2 (B); list 1 into render texture 1 (C), which becomes the
    // source; list 2 into the other (B); the base into the back buffer.
    const std::vector<std::string> expected = {
        "SetRenderTarget(0,#A)",       "Clear(0,0x7,0xffffffff,1,0)",
        "StretchRect(#A,#B,1)",        "SetRenderTarget(0,#C)",
        "Clear(0,0x1,0x00000000,0,0)", "list 1",
        "DrawPrimitive(5,0,2)",        "SetRenderTarget(0,#B)",
        "Clear(0,0x1,0x00000000,0,0)", "list 2",
        "DrawPrimitive(5,0,2)",        "SetRenderTarget(0,#D)",
        "DrawPrimitive(5,0,2)"};
    EXPECT_EQ(passCalls(marks), expected);

    // A scene drawn by a mode has run list 1 after its own resolve: the frame's end runs only
    // list 2 after ending the second target.
    manager.setCreateHook([&](GameModeManager& m, const GAMEMODE_CREATE_DATA&) -> IGameMode* {
        return newObject<ScenePassMode>(&m, device);
    });
    manager.requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
    manager.processRequests();
    marks.clear();
    device->getD3DDevice()->clearCallLog();
    EXPECT_TRUE(manager.draw());
    std::vector<std::string> order;
    for (const auto& mark : marks) order.push_back(mark.second);
    EXPECT_EQ(order, (std::vector<std::string>{"list 1", "list 2"}));
    EXPECT_FALSE(effects->isSceneResolved());
    device->endScene();
}

TEST_F(ManagerPostEffects, WithoutThePackTheBaseObjectsDrawNothing) {
    ASSERT_FALSE(loadPostEffectPack(kManagerPackPath));
    GameModeManager manager;
    PostEffectManager* effects = manager.getPostEffectManager();
    ASSERT_NE(effects->baseObject(), nullptr);
    EXPECT_EQ(effects->baseObject()->postEffect(), nullptr);
    EXPECT_EQ(effects->alphaBlendObject()->postEffect(), nullptr);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->getD3DDevice()->clearCallLog();
    EXPECT_TRUE(manager.draw());
    EXPECT_FALSE(effects->drawBase());
    EXPECT_FALSE(effects->drawAlphaBlend());
    // The passes still run: the scene is resolved, but nothing is drawn.
    for (const std::string& line : passCalls())
        EXPECT_EQ(line.rfind("DrawPrimitive", 0), std::string::npos) << line;
    device->endScene();
}

}  // namespace
}  // namespace vantor
