// A whole run on a copy of sample-data/ with the stepped clock: once the title
// shows its town, the town's terrain shader, decorated with the pattern map and
// the light map, uploads its pattern matrix and its light-map values in every
// frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/entry/sample_data_run_test_support.h"
#include "app/main/sequence_game_mode.h"
#include "app/main/tolm_app.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9_device.h"
#include "testing/scoped_env.h"

namespace title_stage_shader_run_test {

// Frames looked at after the title's first one.
constexpr int kTitleFrames = 12;
constexpr unsigned long kMaxFrames = 100000;

// One frame's uploads of the terrain shader's registers.
struct FrameUploads {
    std::vector<std::string> lines;  // the constant uploads, in order
    float pattern[16] = {};          // vertex c17..c20 at the frame's end
    float lightMap[4] = {};          // pixel c3 at the frame's end
};

class TitleStageShaderApp : public TolmApp {
public:
    int onLateUpdate(float frameTime) override {
        const int result = TolmApp::onLateUpdate(frameTime);
        ++frames;
        d3d9::IDirect3DDevice9* d3d = getDevice() ? getDevice()->getD3DDevice() : nullptr;
        const char* screen = currentGameModeTypeName();
        if (titleFrame == 0 && screen && std::strcmp(screen, "GAME_MODE_TYPE_INFO_TITLE") == 0) {
            titleFrame = frames;
            if (d3d) d3d->enableCallLog();
        } else if (titleFrame != 0 && d3d) {
            FrameUploads f;
            for (const std::string& line : d3d->callLog())
                if (line.find("ShaderConstantF(") != std::string::npos) f.lines.push_back(line);
            std::memcpy(f.pattern, d3d->vertexConstantsF() + 4 * 17, sizeof f.pattern);
            std::memcpy(f.lightMap, d3d->pixelConstantsF() + 4 * 3, sizeof f.lightMap);
            uploads.push_back(f);
            d3d->clearCallLog();
        }
        if ((titleFrame != 0 && frames >= titleFrame + kTitleFrames) || frames >= kMaxFrames)
            vantor::requestExit();
        return result;
    }

    unsigned long frames = 0;
    unsigned long titleFrame = 0;
    std::vector<FrameUploads> uploads;
};

class TitleStageShaderRun : public vantor::framework_test::SampleDataRun {
protected:
    z64test::ScopedEnv steppedClock{"Z64_STEPPED_CLOCK", std::string("1")};
};

TEST_F(TitleStageShaderRun, TheTerrainShaderUploadsItsPatternAndLightMapValuesEveryFrame) {
    TitleStageShaderApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_NE(app.titleFrame, 0u);
    ASSERT_EQ(app.uploads.size(), static_cast<std::size_t>(kTitleFrames));
    auto has = [](const FrameUploads& f, const char* line) {
        return std::find(f.lines.begin(), f.lines.end(), line) != f.lines.end();
    };
    for (std::size_t n = 0; n < app.uploads.size(); ++n) {
        SCOPED_TRACE(n);
        const FrameUploads& f = app.uploads[n];
        // The scrolled pattern matrix (c17..c20) and the light-map scaler the scene
        // colour writes (c3).
        EXPECT_TRUE(has(f, "SetVertexShaderConstantF(17,4)"));
        EXPECT_TRUE(has(f, "SetPixelShaderConstantF(3,1)"));
        for (float v : f.pattern) EXPECT_TRUE(std::isfinite(v));
        if (n > 0) {
            EXPECT_NE(std::memcmp(f.pattern, app.uploads[n - 1].pattern, sizeof f.pattern), 0)
                << "the pattern scrolls every frame";
        }
    }
}

}  // namespace title_stage_shader_run_test
