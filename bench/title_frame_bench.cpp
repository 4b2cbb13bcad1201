// The title's frame at 1280 x 720: the whole program runs to the title screen on a copy of the
// sample data on the stepped clock, as a headless run does, and times each frame of the title
// (update, scene, draw through the rasteriser, present) once its press start shows. On the real
// clock the demo movie's two seconds outlast the boot's quick frames, and the frames timed would
// be the movie's. The peer is the same run with the model shaders taken out of the copy, so that
// the title draws what it drew before it had models: its terrain, its effects and its text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry/entry.h"
#include "app/framework/framework.h"
#include "app/main/tolm_app.h"
#include "bench_game_run.h"
#include "bench_pairs.h"
#include "bench_scenes.h"
#include "platform/d3d9/d3d9_device.h"
#include "testing/scoped_env.h"

namespace {

using z64bench::onTitle;

// Frames after the hand-over to the title: press start shows from about 158 on, after the demo
// movie.
constexpr int kFirstTimedFrame = 170;
constexpr int kTimedFrames = 60;


class TitleFrameApp : public TolmApp {
public:
    TitleFrameApp(d3d9::IDirect3D9*& factory, std::vector<double>& seconds)
        : m_factory(factory), m_seconds(seconds) {}

    // Whether a timed frame showed another screen than the title (its demo movie).
    bool offTitle() const { return m_offTitle; }

    int onUpdate(float frameTime) override {
        const auto now = std::chrono::steady_clock::now();
        // The boot's frames need no pixels.
        if (m_factory != nullptr) m_factory->script().rasterize = m_frame >= kFirstTimedFrame - 10;
        if (m_handedOver) {
            if (m_frame > kFirstTimedFrame) {
                m_seconds.push_back(std::chrono::duration<double>(now - m_last).count());
                if (!onTitle()) m_offTitle = true;
            }
            if (m_frame >= kFirstTimedFrame + kTimedFrames) vantor::requestExit();
            ++m_frame;
        }
        m_last = now;
        return TolmApp::onUpdate(frameTime);
    }

protected:
    void onTitleHandOver() override { m_handedOver = true; }

private:
    d3d9::IDirect3D9*& m_factory;
    std::vector<double>& m_seconds;
    bool m_handedOver = false;
    bool m_offTitle = false;
    int m_frame = 0;
    std::chrono::steady_clock::time_point m_last;
};

// The seconds of each timed title frame (empty when the run did not reach them).
std::vector<double> timeTitle(bool models) {
    z64test::ScopedEnv stepped{"Z64_STEPPED_CLOCK", std::string("1")};
    std::vector<double> seconds;
    d3d9::IDirect3D9* factory = nullptr;
    TitleFrameApp app(factory, seconds);
    auto prepare = [models](const std::filesystem::path& game) {
        if (models) return true;
        std::error_code error;
        for (const char* shader : {"model_general.zsb", "model_sky.zsb", "chara_toon.zsb"})
            std::filesystem::remove(game / "Data/Win32/Shader" / shader, error);
        return true;
    };
    z64bench::runOnSampleCopy(app, models ? "title-frame" : "title-frame-peer", prepare,
                              factory);
    if (seconds.size() < static_cast<std::size_t>(kTimedFrames) || app.offTitle()) seconds.clear();
    return seconds;
}

// The program's first run in a process also pays for what stays made afterwards (the rasteriser's
// workers, first-touched memory): one run is made and dropped before the timed ones.
bool warmUp() {
    timeTitle(false);
    return true;
}

void BM_TitleFrame(benchmark::State& state) {
    static const bool warm = warmUp();
    benchmark::DoNotOptimize(warm);
    static const std::vector<double> withModels = timeTitle(true);
    static const std::vector<double> withoutModels = timeTitle(false);
    const std::vector<double>& seconds = state.range(0) != 0 ? withModels : withoutModels;
    if (seconds.empty()) {
        state.SkipWithError("the run did not reach the title's timed frames on the title");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) state.SetIterationTime(seconds[i++ % seconds.size()]);
    state.SetLabel(state.range(0) != 0 ? "title with its models" : "title without models");
}

}  // namespace

// Argument: 1 the sample data as it is, 0 without the model shaders.
BENCHMARK(BM_TitleFrame)
    ->ArgName("models")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
Z64_BENCH_PAIR("title frame at 1280 x 720 with its models vs without (at least 0.5)",
               "BM_TitleFrame/models:1/iterations:60/manual_time",
               "BM_TitleFrame/models:0/iterations:60/manual_time");
