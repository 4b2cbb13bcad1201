// The sample effects played through the engine's effect manager: sixty frames of updates and
// layer builds from the sample data's packs, each built frame condensed into a few lines
// (vertex and command counts, every command's words and its first vertex) and compared with a
// checked-in log. Rewrite the log with
//   Z64_UPDATE_GOLDEN=1 build/<folder>/src/scene/z64_scene_tests --gtest_filter='EffectPlayback*'
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_system.h"
#include "scene/effect/effect_manager.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/effect_test_support.h"
#include "scene/effect/numbered_resource_table.h"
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

TEST_F(EffectPlaybackTest, SampleEffectsBuildTheExpectedFrames) {
    // The burst and the dust on group 0, the spinning debris on group 1.
    const int effects[][2] = {{0, 0}, {1, 0}, {6, 1}};
    for (int slot = 0; slot < 3; ++slot) {
        VNEffectObject* object = manager->place(slot);
        object->play(effects[slot][0], nullptr, -1.0f, 0.0f, nullptr, effects[slot][1]);
        ASSERT_NE(object->getInstance(), nullptr) << effects[slot][0];
    }
    manager->layerList = {0, 1};
    std::vector<std::string> actual;
    for (int frame = 1; frame <= kPlaybackFrames; ++frame) {
        manager->update(1.0f / 60.0f, &camera);
        manager->buildDrawList(&camera, nullptr, nullptr);
        const bool detail = frame % kPlaybackDetailEvery == 0;
        for (int layer : {0, 1}) {
            actual.push_back("frame " + std::to_string(frame) + " group " + std::to_string(layer));
            playbackFrameLines(*getEffectDisplayList(layer), detail, actual);
        }
        manager->draw(device);
    }

    std::vector<std::string> expected;
    const std::string error =
        z64test::goldenLines(z64test::sourceRoot() / kPlaybackExpectation, actual, &expected);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i;
}

}  // namespace
}  // namespace vantor
