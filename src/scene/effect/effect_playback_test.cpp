// The sample effects played through the engine's effect manager: sixty frames of updates and
// layer builds from the sample data's packs, each built frame condensed into a few lines
// (vertex and command counts, every command's words and its first vertex) and compared with a
// checked-in log; and frames 1, 30 and 90 rasterised through the effect shader "V9E" and
// through the fixed-function path, compared with PNGs in src/app/entry/golden/. Rewrite both
// with
//   Z64_UPDATE_GOLDEN=1 build/<folder>/src/scene/z64_scene_tests --gtest_filter='EffectPlayback*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_system.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"
#include "scene/effect/effect_manager.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/effect_test_support.h"
#include "scene/effect/numbered_resource_table.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_requests.h"
#include "testing/effect_random_reset.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"

namespace vantor {
namespace {

constexpr const char* kPlaybackExpectation = "src/scene/effect/testdata/effect_playback.log";
constexpr int kPlaybackFrames = 60;
constexpr int kPlaybackDetailEvery = 15;  // frames whose commands are written out

class PlaybackManager : public VNEffectManager {
public:
    VNEffectObject* place(int slot) {
        slots[slot] = new VNEffectObject();
        return slots[slot];
    }
};

class EffectPlaybackTest : public effect_test::EffectPackTest {
protected:
    void SetUp() override {
        EffectPackTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* path :
             {"Saves/effect/eff_pack_list.xml", "Data/Win32/Effect/000_common.vantor.gz",
              "Data/Win32/Effect/001_field.vantor.gz"}) {
            const std::vector<std::uint8_t> bytes =
                z64test::readKnownAnswer(std::string("sample-data/") + path);
            ASSERT_FALSE(bytes.empty()) << path;
            writeHost(path, bytes);
        }
        ASSERT_TRUE(VNNumberedResourceTable::create(effect_test::kEffectIndexPath));
        initializeEffectSystem();
        ASSERT_TRUE(isEffectSystemRunning());
        z64test::resetEffectRandom(7);
        const float eye[4] = {0.0f, 1.5f, -6.0f, 1.0f};
        const float target[4] = {0.0f, 0.5f, 0.0f, 1.0f};
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        camera.setup(eye, target, up, 0.0f, 0.9f, 0.5f, 200.0f, 16.0f / 9.0f, 1.0f);
    }
    void TearDown() override {
        manager.reset();
        EffectPackTest::TearDown();
    }

    mgfx::CCamera camera;
    std::unique_ptr<PlaybackManager> manager = std::make_unique<PlaybackManager>();
};

std::string playbackHex(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

std::string playbackVertex(const mgfx::S_EFFECT_VERTEX& v) {
    char text[160];
    std::snprintf(text, sizeof text, "(%.4g %.4g %.4g %.4g) %08x %08x (%.4g %.4g)",
                  static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z),
                  static_cast<double>(v.extra), v.c0, v.c1, static_cast<double>(v.u),
                  static_cast<double>(v.v));
    return text;
}

// The built frame of a list in a few lines.
void playbackFrameLines(const mgfx::CDX9EffectDisplayList& list, bool detail,
                        std::vector<std::string>& out) {
    const mgfx::CDX9EffectDisplayList::S_FRAME& f = list.frame(list.currentFrame());
    out.push_back("vertices " + std::to_string(f.vertexCount) + " commands " +
                  std::to_string(f.commandCount) + " front " + std::to_string(f.frontCount) +
                  " back " + std::to_string(f.backCount) + " textures " +
                  std::to_string(f.textureCount));
    if (!detail) return;
    const auto* vertices = reinterpret_cast<const mgfx::S_EFFECT_VERTEX*>(f.vertexArea);
    auto command = [&](std::uint32_t index) {
        const mgfx::S_EFFECT_COMMAND& c = f.commands[index];
        std::string line = "  ";
        for (int w = 0; w < 5; ++w)
            line += (w == 3 ? std::string("--------") : playbackHex(c.words[w])) + " ";
        if (c.firstVertex() < f.vertexCount) line += playbackVertex(vertices[c.firstVertex()]);
        out.push_back(line);
    };
    for (std::uint32_t i = 0; i < f.frontCount; ++i) command(i);
    for (std::uint32_t i = 0; i < f.backCount; ++i) command(f.maxItems - f.backCount + i);
}

// Plays (effect, group) pairs for sixty frames and compares the built frames with a log.
void playbackMatchesLog(PlaybackManager& manager, mgfx::CCamera& camera,
                        mgfx::CDX9GraphicsDevice* device,
                        const std::vector<std::pair<int, int>>& effects, const char* log) {
    for (std::size_t slot = 0; slot < effects.size(); ++slot) {
        VNEffectObject* object = manager.place(static_cast<int>(slot));
        object->play(effects[slot].first, nullptr, -1.0f, 0.0f, nullptr, effects[slot].second);
        ASSERT_NE(object->getInstance(), nullptr) << effects[slot].first;
    }
    manager.layerList = {0, 1};
    std::vector<std::string> actual;
    for (int frame = 1; frame <= kPlaybackFrames; ++frame) {
        manager.update(1.0f / 60.0f, &camera);
        manager.buildDrawList(&camera, nullptr, nullptr);
        const bool detail = frame % kPlaybackDetailEvery == 0;
        for (int layer : {0, 1}) {
            actual.push_back("frame " + std::to_string(frame) + " group " + std::to_string(layer));
            playbackFrameLines(*getEffectDisplayList(layer), detail, actual);
        }
        manager.draw(device);
    }
    std::vector<std::string> expected;
    const std::string error = z64test::goldenLines(z64test::sourceRoot() / log, actual, &expected);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i;
}

TEST_F(EffectPlaybackTest, TrailMeshNestedAndChainEffectsBuildTheExpectedFrames) {
    // The trails and the fireworks on group 0, the mesh debris and the chain on group 1.
    playbackMatchesLog(*manager, camera, device, {{2, 0}, {3, 1}, {4, 0}, {5, 1}},
                       "src/scene/effect/testdata/effect_kinds_playback.log");
}

TEST_F(EffectPlaybackTest, SampleEffectsBuildTheExpectedFrames) {
    // The burst and the dust on group 0, the spinning debris on group 1.
    playbackMatchesLog(*manager, camera, device, {{0, 0}, {1, 0}, {6, 1}}, kPlaybackExpectation);
}

// An effect played in a group at a place on the x axis.
struct PlaybackPlaced {
    int effect;
    int group;
    float x;
};

// The same effects on a 128 x 72 rasterising device with the sample data's shader list, so
// that "V9E" is the effect shader.
class EffectPlaybackPictures : public EffectPlaybackTest {
protected:
    static constexpr unsigned kWidth = 128;
    static constexpr unsigned kHeight = 72;
    static constexpr std::uint32_t kClear = 0xFF203040u;

    mgfx::S_DX9_GD_DISPLAY_SETTING displaySetting() const override {
        mgfx::S_DX9_GD_DISPLAY_SETTING s = mgfx::testing::smallDisplay();
        s.width = s.depthWidth = kWidth;
        s.height = s.depthHeight = kHeight;
        return s;
    }
    void SetUp() override {
        d3d9::setRasterizeDefault(true);
        EffectPlaybackTest::SetUp();
        d3d9::setRasterizeDefault(false);
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        std::error_code error;
        for (const char* part : {"Saves/shader", "Data/Win32/Shader"}) {
            fs::create_directories(folder / part, error);
            fs::copy(z64test::sourceRoot() / "sample-data" / part, folder / part,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
            ASSERT_FALSE(error) << part << ": " << error.message();
        }
        registerShaderCreateCallbacks();
        states = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(states, nullptr);
        states->setView(&view);
        initShaderList();
        ASSERT_TRUE(loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges));
        ASSERT_NE(getEffectShader(), nullptr);
    }
    void TearDown() override {
        manager.reset();
        finalizeEffectSystem();  // it holds the list's "V9E"
        releaseShaderList();
        EffectPlaybackTest::TearDown();
    }
    void releaseServices() override {
        for (int k = 0; k < kShaderKinds; ++k) setShaderCreateCallback(k, nullptr);
        if (states != nullptr) {
            EXPECT_EQ(states->release(), 0);
        }
        EffectPlaybackTest::releaseServices();
    }

    // One picture of the current frames of groups 0 and 1: through the engine's drawing (the
    // effect shader) or with no shader given (the fixed-function path).
    z64test::GoldenFrame picture(bool effectShader, const std::string& name) {
        z64test::GoldenFrame frame;
        frame.name = name;
        frame.width = kWidth;
        frame.height = kHeight;
        if (!device->beginScene(15, kClear, 1.0f, 0)) {
            ADD_FAILURE() << "no scene for " << name;
            return frame;
        }
        for (int layer : {0, 1}) {
            if (effectShader)
                drawEffectLayer(device, layer, 0);
            else
                getEffectSystem()->drawDisplayList(getEffectDisplayList(layer), nullptr, 0, 0,
                                                   nullptr);
        }
        device->endScene();
        std::vector<std::uint8_t> rgb(std::size_t{kWidth} * kHeight * 3);
        EXPECT_TRUE(device->captureBackBuffer(rgb.data())) << name;
        // Captured rows run bottom first.
        frame.bgra.resize(std::size_t{kWidth} * kHeight * 4);
        for (unsigned y = 0; y < kHeight; ++y) {
            for (unsigned x = 0; x < kWidth; ++x) {
                const std::uint8_t* from = &rgb[3 * ((kHeight - 1 - y) * kWidth + x)];
                std::uint8_t* to = &frame.bgra[4 * (y * kWidth + x)];
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = 255;
            }
        }
        return frame;
    }

    // Plays the placed effects and compares the pictures of the given frames (ascending) with
    // the golden PNGs "<prefix><frame>_v9e" and "_fixed_function".
    // From frame drawnFrom on each picture shows something (the fixed-function one only when
    // fixedFunctionDraws).
    void drawGoldenPictures(const std::vector<PlaybackPlaced>& placed,
                            const std::string& prefix, const std::vector<int>& frames,
                            int drawnFrom = 2, bool fixedFunctionDraws = true);

    mgfx::CShaderStateManager* states = nullptr;
    mgfx::SViewRecord view{};
};

// Pixels of a picture that differ from its top-left one (the clear colour where nothing is).
std::size_t playbackDrawnPixels(const z64test::GoldenFrame& frame) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < frame.bgra.size(); i += 4) {
        const bool same = frame.bgra[i] == frame.bgra[0] && frame.bgra[i + 1] == frame.bgra[1] &&
                          frame.bgra[i + 2] == frame.bgra[2];
        n += same ? 0 : 1;
    }
    return n;
}

TEST_F(EffectPlaybackPictures, SampleEffectsDrawTheGoldenPictures) {
    // The burst left, the dust in the middle (group 0), the spinning debris right (group 1).
    drawGoldenPictures({{0, 0, -1.6f}, {1, 0, 0.0f}, {6, 1, 1.6f}}, "effects_", {1, 30, 90});
}

TEST_F(EffectPlaybackPictures, TrailMeshNestedAndChainEffectsDrawTheGoldenPictures) {
    // One at a time on group 0: the trails, the mesh debris, the fireworks and the chain. The
    // fixed-function path draws no instanced meshes, and its chain leaves no pixel here.
    for (const PlaybackPlaced& placed : {PlaybackPlaced{2, 0, 0.0f}, PlaybackPlaced{3, 0, 0.0f},
                                         PlaybackPlaced{4, 0, 0.0f}, PlaybackPlaced{5, 0, 0.0f}}) {
        manager = std::make_unique<PlaybackManager>();
        drawGoldenPictures({placed}, "effect_00" + std::to_string(placed.effect) + "_", {30, 90},
                           90, placed.effect != 3 && placed.effect != 5);
    }
}

void EffectPlaybackPictures::drawGoldenPictures(const std::vector<PlaybackPlaced>& placed,
                                                const std::string& prefix,
                                                const std::vector<int>& frames, int drawnFrom,
                                                bool fixedFunctionDraws) {
    for (std::size_t slot = 0; slot < placed.size(); ++slot) {
        VNEffectObject* object = manager->place(static_cast<int>(slot));
        Matrix4 local{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, placed[slot].x, 0, 0, 1}};
        // play starts from the identity: the place is set after it.
        object->play(placed[slot].effect, nullptr, -1.0f, 0.0f, nullptr, placed[slot].group);
        object->setLocalMatrix(local);
        ASSERT_NE(object->getInstance(), nullptr) << placed[slot].effect;
    }
    manager->layerList = {0, 1};
    const std::filesystem::path output = std::filesystem::path(oldDirectory) / "golden_output";
    for (int frame = 1; frame <= frames.back(); ++frame) {
        manager->update(1.0f / 60.0f, &camera);
        manager->buildDrawList(&camera, nullptr, nullptr);
        if (std::find(frames.begin(), frames.end(), frame) == frames.end()) {
            ASSERT_TRUE(device->beginScene(15, kClear, 1.0f, 0));
            manager->draw(device);
            device->endScene();
            continue;
        }
        for (const bool effectShader : {true, false}) {
            const std::string name =
                prefix + std::to_string(frame) + (effectShader ? "_v9e" : "_fixed_function");
            SCOPED_TRACE(name);
            const z64test::GoldenFrame picture = this->picture(effectShader, name);
            if (frame >= drawnFrom && (effectShader || fixedFunctionDraws)) {
                EXPECT_GE(playbackDrawnPixels(picture), 8u);
            }
            const std::string failure = z64test::goldenCheck(
                picture, z64test::sourceRoot() / "src/app/entry/golden" / (name + ".png"), output);
            EXPECT_TRUE(failure.empty()) << failure;
        }
    }
}

}  // namespace
}  // namespace vantor
