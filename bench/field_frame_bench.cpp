// The field's frame at 1280 x 720 beside the title's: the whole program runs on a copy of the
// sample data on the stepped clock, as a headless run does, and times each frame (update, scene,
// draw through the rasteriser, present) on map 20 once the leader walks freely after a new game
// (the pad's periodic confirm presses take the run there and change nothing on the field), with
// the shadow map and with ShadowType=0. The peer is the title's press-start screen over its town
// on the same clock, timed the same way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/entry/entry.h"
#include "app/framework/active_object_registry.h"
#include "app/framework/framework.h"
#include "app/main/tolm_app.h"
#include "app/modes/game_mode_manager.h"
#include "bench_game_run.h"
#include "bench_pairs.h"
#include "bench_scenes.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_player.h"
#include "field/state/fm_state_core.h"
#include "platform/d3d9/d3d9_device.h"
#include "testing/scoped_env.h"

namespace {

using z64bench::onTitle;
using z64bench::freeWalking;
using z64bench::kPressEvery;
using z64bench::Scene;

constexpr int kSettleFrames = 10;  // rasterised before the timed ones
constexpr int kTimedFrames = 60;
// The most frames a run may take to reach its timed frames.
constexpr int kMostFrames = 3000;
// The title's press start shows about 158 frames after the hand-over; its demo movie runs
// before it, above the title.
constexpr int kTitleFirstFrame = 200;



class SceneFrameApp : public TolmApp {
public:
    SceneFrameApp(Scene scene, d3d9::IDirect3D9*& factory, std::vector<double>& seconds)
        : m_scene(scene), m_factory(factory), m_seconds(seconds) {}

    int onUpdate(float frameTime) override {
        const auto now = std::chrono::steady_clock::now();
        if (m_handedOver) ++m_frame;
        if (m_first < 0 && ready()) m_first = m_frame + kSettleFrames;
        // Frames before the scene's need no pixels.
        if (m_factory != nullptr) m_factory->script().rasterize = m_first >= 0;
        if (m_first >= 0 && m_frame > m_first)
            m_seconds.push_back(std::chrono::duration<double>(now - m_last).count());
        if ((m_first >= 0 && m_frame >= m_first + kTimedFrames) || m_frame >= kMostFrames)
            vantor::requestExit();
        m_last = now;
        return TolmApp::onUpdate(frameTime);
    }

protected:
    void onTitleHandOver() override { m_handedOver = true; }

private:
    bool ready() const {
        if (!m_handedOver) return false;
        if (m_scene == Scene::kField) return freeWalking();
        return m_frame >= kTitleFirstFrame && onTitle();
    }

    Scene m_scene;
    d3d9::IDirect3D9*& m_factory;
    std::vector<double>& m_seconds;
    bool m_handedOver = false;
    int m_frame = 0;
    int m_first = -1;  // the frame before the first timed one
    std::chrono::steady_clock::time_point m_last;
};

// The seconds of each timed frame (empty when the run did not reach them).
std::vector<double> timeScene(Scene scene, bool shadow) {
    z64test::ScopedEnv stepped{"Z64_STEPPED_CLOCK", std::string("1")};
    z64test::ScopedEnv presses{"Z64_PAD_PRESS_EVERY", scene == Scene::kField
                                                          ? std::optional<std::string>(kPressEvery)
                                                          : std::nullopt};
    std::vector<double> seconds;
    d3d9::IDirect3D9* factory = nullptr;
    SceneFrameApp app(scene, factory, seconds);
    auto prepare = [shadow](const std::filesystem::path& game) {
        if (shadow) return true;
        const std::filesystem::path folder = game.parent_path() / "docs" / "Harbeck" / "Z64";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::ofstream(folder / "Z64Config.ini") << "[APP]\nShadowType=0\n";
        return !error;
    };
    z64bench::runOnSampleCopy(app, scene == Scene::kField ? "field-frame" : "field-frame-title",
                              prepare, factory);
    if (seconds.size() < static_cast<std::size_t>(kTimedFrames)) seconds.clear();
    return seconds;
}

// The program's first run in a process also pays for what stays made afterwards (the rasteriser's
// workers, first-touched memory): one run is made and dropped before the timed ones.
bool warmUp() {
    timeScene(Scene::kTitle, true);
    return true;
}

void report(benchmark::State& state, const std::vector<double>& seconds, const char* label) {
    if (seconds.empty()) {
        state.SkipWithError("the run did not reach its timed frames");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) state.SetIterationTime(seconds[i++ % seconds.size()]);
    state.SetLabel(label);
}

void BM_FieldFrame(benchmark::State& state) {
    static const bool warm = warmUp();
    benchmark::DoNotOptimize(warm);
    static const std::vector<double> withShadow = timeScene(Scene::kField, true);
    static const std::vector<double> withoutShadow = timeScene(Scene::kField, false);
    const bool shadow = state.range(0) != 0;
    report(state, shadow ? withShadow : withoutShadow,
           shadow ? "map 20 with the shadow map" : "map 20, ShadowType=0");
}

void BM_TitleTownFrame(benchmark::State& state) {
    static const bool warm = warmUp();
    benchmark::DoNotOptimize(warm);
    static const std::vector<double> withShadow = timeScene(Scene::kTitle, true);
    static const std::vector<double> withoutShadow = timeScene(Scene::kTitle, false);
    const bool shadow = state.range(0) != 0;
    report(state, shadow ? withShadow : withoutShadow,
           shadow ? "title's town with the shadow map" : "title's town, ShadowType=0");
}

}  // namespace

// Argument: 1 the settings as the sample data leaves them (the shadow map on), 0 ShadowType=0.
BENCHMARK(BM_FieldFrame)
    ->ArgName("shadow")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleTownFrame)
    ->ArgName("shadow")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
Z64_BENCH_PAIR("field frame on map 20 vs the title's town, shadow map on",
               "BM_FieldFrame/shadow:1/iterations:60/manual_time",
               "BM_TitleTownFrame/shadow:1/iterations:60/manual_time");
Z64_BENCH_PAIR("field frame on map 20 vs the title's town, ShadowType=0",
               "BM_FieldFrame/shadow:0/iterations:60/manual_time",
               "BM_TitleTownFrame/shadow:0/iterations:60/manual_time");
