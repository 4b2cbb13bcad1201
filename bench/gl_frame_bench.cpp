// The title's press-start frame and a free-walking field frame on map 20, each recorded once from
// a whole run of the program (a copy of the sample data, the stepped clock, as the title and
// field frame benchmarks run it) and replayed: through the software rasteriser, where the replay
// must give the presented frame byte for byte, and through the OpenGL executor in resident mode
// on a headless context, where it must agree with the software's frame within the golden
// tolerance. A replay's time runs from the frame's first call to its back buffer read back (and,
// through OpenGL, everything finished); the targets' bytes from before the frame are set up
// outside it, as in the program they are already there.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
#include "gfx/device/graphics_device.h"
#include "gl_frame_record.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/gl/executor.h"
#include "platform/gl/gl_context.h"
#include "testing/golden_image.h"
#include "testing/scoped_env.h"

namespace {

using z64bench::onTitle;
using z64bench::freeWalking;
using z64bench::kPressEvery;
using z64bench::Scene;

using namespace z64bench_gl;

constexpr int kSettleFrames = 10;  // drawn before the recorded one
constexpr int kMostFrames = 3000;  // a run gives up after these
// The title's press start shows about 158 frames after the hand-over, after its demo movie.
constexpr int kTitleFirstFrame = 160;
constexpr int kReplays = 10;
constexpr double kGoalMs = 16.7;
// The golden tolerance between back ends (testing/golden_image.h).
constexpr double kMostMean = 1.0;
constexpr double kMostFar = 0.005;
constexpr int kFar = 8;



// The run that reaches the scene, draws a few frames of it and records the next one.
class RecordApp : public TolmApp {
public:
    RecordApp(Scene scene, d3d9::IDirect3D9*& factory, FrameRecorder& recorder,
              RecordedFrame& frame)
        : m_scene(scene), m_factory(factory), m_recorder(recorder), m_frame(frame) {}

    int onUpdate(float frameTime) override {
        if (m_handedOver) ++m_count;
        if (m_first < 0 && ready()) m_first = m_count + kSettleFrames;
        // Frames before the scene's need no pixels.
        if (m_factory != nullptr) m_factory->script().rasterize = m_first >= 0;
        if (m_first >= 0 && m_count == m_first) {
            mgfx::CDX9GraphicsDevice* device = getDevice();
            m_recorder.arm(m_frame, device != nullptr ? device->getD3DDevice() : nullptr);
        }
        const bool done = m_recorder.done();
        if (m_first >= 0 && m_count >= m_first && !done && !ready()) m_left = true;
        if (done || m_count >= kMostFrames || (m_first >= 0 && m_count > m_first + kSettleFrames))
            vantor::requestExit();
        return TolmApp::onUpdate(frameTime);
    }

    // Whether an update between arming and the recorded frame found another screen.
    bool leftScene() const { return m_left; }

protected:
    void onTitleHandOver() override { m_handedOver = true; }

private:
    bool ready() const {
        if (!m_handedOver) return false;
        if (m_scene == Scene::kField) return freeWalking();
        return m_count >= kTitleFirstFrame && onTitle();
    }

    Scene m_scene;
    d3d9::IDirect3D9*& m_factory;
    FrameRecorder& m_recorder;
    RecordedFrame& m_frame;
    bool m_handedOver = false;
    bool m_left = false;
    int m_count = 0;
    int m_first = -1;  // the frame whose update arms the recorder
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- Replays ---------------------------------------------------------------------------------

// The targets' bytes of one replay, at their recorded pitches.
struct ReplayTargets {
    std::vector<std::vector<std::uint8_t>> bytes;

    raster::Image image(const RecordedFrame& f, int target) {
        raster::Image img = f.targets[static_cast<std::size_t>(target)].shape;
        img.bits = bytes[static_cast<std::size_t>(target)].data();
        return img;
    }
};

// Every target as the frame found it.
void startReplay(const RecordedFrame& f, ReplayTargets& r) {
    r.bytes.resize(f.targets.size());
    for (std::size_t i = 0; i < f.targets.size(); ++i)
        r.bytes[i].assign(f.targets[i].start.begin(), f.targets[i].start.end());
}

// The draw with its targets, and the levels that are targets, at the replay's bytes; a texture
// or buffer first drawn in the frame takes a version of its own per salt (uploaded again by a
// back end).
raster::DrawState replayState(const RecordedFrame& f, const FrameDraw& d, ReplayTargets& r,
                              std::uint64_t salt, raster::Texture (&textures)[raster::kSamplers]) {
    raster::DrawState s = d.state;
    for (int i = 0; i < 4; ++i)
        if (d.colour[i] >= 0) s.colour[i] = r.image(f, d.colour[i]);
    if (d.depth >= 0) s.depth = r.image(f, d.depth);
    for (std::size_t i = 0; i < raster::kSamplers; ++i) {
        if (s.shading.textures[i] == nullptr) continue;
        raster::Texture& t = textures[i];
        t = d.textures[i];
        for (UINT l = 0; l < t.levelCount && l < raster::kMaxLevels; ++l)
            if (d.levelTargets[i][l] >= 0) t.levels[l].bits = r.image(f, d.levelTargets[i][l]).bits;
        if (d.fresh[i]) t.version += salt;
        s.shading.textures[i] = &t;
    }
    for (std::size_t i = 0; i < raster::kStreams; ++i)
        if (d.streamFresh[i] && s.streams[i].version != 0) s.streams[i].version += salt;
    if (d.indexFresh && s.indexVersion != 0) s.indexVersion += salt;
    return s;
}

void refresh(const RecordedFrame& f, const FrameOp& op, ReplayTargets& r) {
    const std::vector<std::uint8_t>& bytes = f.snapshots[op.index];
    std::memcpy(r.bytes[static_cast<std::size_t>(op.target)].data(), bytes.data(), bytes.size());
}

// The frame through the software: the rasteriser and the device's fill and copy rules.
void replaySoftware(const RecordedFrame& f, ReplayTargets& r) {
    for (const FrameOp& op : f.ops) {
        switch (op.kind) {
            case FrameOp::Kind::kDraw: {
                const FrameDraw& d = f.draws[op.index];
                raster::Texture textures[raster::kSamplers];
                raster::draw(replayState(f, d, r, 0, textures), d.call);
                break;
            }
            case FrameOp::Kind::kClearColour:
                fillColour(r.image(f, op.target), op.colour, op.whole ? nullptr : &op.rect);
                break;
            case FrameOp::Kind::kClearDepth:
                fillDepth(r.image(f, op.target), op.z, op.stencil, op.depth, op.stencilToo,
                          op.whole ? nullptr : &op.rect);
                break;
            case FrameOp::Kind::kStretch:
                stretchCopy(r.image(f, op.source), op.sourceRect, r.image(f, op.target), op.rect);
                break;
            case FrameOp::Kind::kRefresh:
                refresh(f, op, r);
                break;
            case FrameOp::Kind::kReadBack:
            case FrameOp::Kind::kForget:
                break;
        }
    }
}

// The replayed back buffer as the frame keeper packs it (alpha 255 on X8R8G8B8).
std::vector<std::uint8_t> packedBackBuffer(const RecordedFrame& f, ReplayTargets& r) {
    const raster::Image img = r.image(f, f.backBuffer);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(img.width) * img.height * 4);
    for (UINT y = 0; y < img.height; ++y) {
        std::uint8_t* row = &out[static_cast<std::size_t>(y) * img.width * 4];
        std::memcpy(row, img.bits + static_cast<std::size_t>(y) * img.pitch,
                    static_cast<std::size_t>(img.width) * 4);
        if (img.format == d3d9::D3DFMT_X8R8G8B8)
            for (UINT x = 0; x < img.width; ++x) row[4 * x + 3] = 255;
    }
    return out;
}

// The headless context and its executor, made on first use (llvmpipe's threads set first).
struct GlSide {
    std::unique_ptr<gl::Context> context;
    std::unique_ptr<gl::Executor> executor;
    std::string why;
    ~GlSide() {
        executor.reset();
        context.reset();
    }
};

GlSide& glSide() {
    static GlSide side;
    static const bool made = [] {
        ::setenv("LP_NUM_THREADS", "8", 0);
        side.context = gl::Context::createHeadless(&side.why);
        if (side.context) {
            side.executor = std::make_unique<gl::Executor>();
            side.executor->setResident(true);
        }
        return true;
    }();
    (void)made;
    return side;
}

// The targets as a back end held them when the frame began: uploaded, or forgotten (then
// uploaded by the executor when the frame first uses them, as in the program).
void startGl(gl::Executor& executor, const RecordedFrame& f, ReplayTargets& r) {
    startReplay(f, r);
    for (std::size_t i = 0; i < f.targets.size(); ++i) {
        const raster::Image img = r.image(f, static_cast<int>(i));
        if (f.targets[i].heldAtStart)
            executor.upload(img);
        else
            executor.forget(img);
    }
    glFinish();
}

// The frame through the executor, then the back buffer read back and GL finished; empty, or why
// the replay stopped.
std::string replayGl(gl::Executor& executor, const RecordedFrame& f, ReplayTargets& r,
                     std::uint64_t salt) {
    bool backRead = false;
    for (const FrameOp& op : f.ops) {
        backRead = false;
        switch (op.kind) {
            case FrameOp::Kind::kDraw: {
                const FrameDraw& d = f.draws[op.index];
                raster::Texture textures[raster::kSamplers];
                if (!executor.draw(replayState(f, d, r, salt, textures), d.call))
                    return "a draw failed: " + executor.lastError();
                break;
            }
            case FrameOp::Kind::kClearColour:
                if (!executor.clearColour(r.image(f, op.target), op.colour,
                                          op.whole ? nullptr : &op.rect))
                    return "the executor refused a colour clear";
                break;
            case FrameOp::Kind::kClearDepth:
                if (!executor.clearDepth(r.image(f, op.target), op.z, op.stencil, op.depth,
                                         op.stencilToo, op.whole ? nullptr : &op.rect))
                    return "the executor refused a depth clear";
                break;
            case FrameOp::Kind::kStretch:
                if (!executor.stretch(r.image(f, op.source), op.sourceRect, r.image(f, op.target),
                                      op.rect))
                    return "the executor refused a stretch";
                break;
            case FrameOp::Kind::kReadBack:
                executor.readBack(r.image(f, op.target));
                backRead = op.target == f.backBuffer;
                break;
            case FrameOp::Kind::kForget:
                executor.forget(r.image(f, op.target));
                break;
            case FrameOp::Kind::kRefresh:
                refresh(f, op, r);
                break;
        }
    }
    if (!backRead && !executor.readBack(r.image(f, f.backBuffer)))
        return "the back buffer has no copy in GL";
    glFinish();
    return {};
}

// ---- Recording -------------------------------------------------------------------------------

std::unique_ptr<RecordedFrame> recordScene(Scene scene) {
    auto frame = std::make_unique<RecordedFrame>();
    RecordedFrame& f = *frame;
    f.name = scene == Scene::kTitle ? "title" : "field";
    {
        z64test::ScopedEnv stepped{"Z64_STEPPED_CLOCK", std::string("1")};
        z64test::ScopedEnv presses{
            "Z64_PAD_PRESS_EVERY",
            scene == Scene::kField ? std::optional<std::string>(kPressEvery) : std::nullopt};
        FrameRecorder recorder;
        d3d9::IDirect3D9* factory = nullptr;
        RecordApp app(scene, factory, recorder, f);
        d3d9::setDrawBackend(&recorder);
        const bool ran = z64bench::runOnSampleCopy(
            app, scene == Scene::kTitle ? "gl-frame-title" : "gl-frame-field", {}, factory);
        d3d9::setDrawBackend(nullptr);
        if (!ran)
            f.problem = "cannot prepare the game folder";
        else if (!recorder.done() && f.problem.empty())
            f.problem = "the run did not reach its recorded frame";
        else if (app.leftScene() && f.problem.empty())
            f.problem = "the run left the scene around its recorded frame";
    }
    if (!f.problem.empty()) return frame;
    const raster::Image& back = f.targets[static_cast<std::size_t>(f.backBuffer)].shape;
    if (back.width != f.width || back.height != f.height ||
        (back.format != d3d9::D3DFMT_A8R8G8B8 && back.format != d3d9::D3DFMT_X8R8G8B8)) {
        f.problem = "the back buffer read is not the presented frame's";
        return frame;
    }
    // The recording is faithful only if the software replay gives the presented frame exactly.
    ReplayTargets r;
    startReplay(f, r);
    replaySoftware(f, r);
    if (packedBackBuffer(f, r) != f.presented)
        f.problem = "the software replay differs from the presented frame";
    return frame;
}

const RecordedFrame& recorded(Scene scene) {
    if (scene == Scene::kTitle) {
        static const std::unique_ptr<RecordedFrame> title = recordScene(Scene::kTitle);
        return *title;
    }
    static const std::unique_ptr<RecordedFrame> field = recordScene(Scene::kField);
    return *field;
}

std::string describe(const RecordedFrame& f) {
    char text[160];
    std::snprintf(text, sizeof text, "%u x %u, %zu draws, %zu clears, %zu stretches, %zu targets",
                  f.width, f.height, f.count(FrameOp::Kind::kDraw),
                  f.count(FrameOp::Kind::kClearColour) + f.count(FrameOp::Kind::kClearDepth),
                  f.count(FrameOp::Kind::kStretch), f.targets.size());
    return text;
}

// ---- Benchmarks ------------------------------------------------------------------------------

void BM_SoftwareReplay(benchmark::State& state, Scene scene) {
    const RecordedFrame& f = recorded(scene);
    if (!f.problem.empty()) {
        state.SkipWithError(f.problem.c_str());
        return;
    }
    ReplayTargets r;
    for (auto _ : state) {
        startReplay(f, r);
        const auto start = std::chrono::steady_clock::now();
        replaySoftware(f, r);
        state.SetIterationTime(secondsSince(start));
    }
    state.SetLabel(describe(f));
}

void BM_GlReplay(benchmark::State& state, Scene scene) {
    const RecordedFrame& f = recorded(scene);
    if (!f.problem.empty()) {
        state.SkipWithError(f.problem.c_str());
        return;
    }
    GlSide& side = glSide();
    if (!side.context || !side.context->makeCurrent()) {
        state.SkipWithError(("no headless OpenGL 3.3 context: " + side.why).c_str());
        return;
    }
    gl::Executor& executor = *side.executor;
    executor.forgetAll();
    // The first replay compiles the programs and fills the texture cache, as the program's
    // earlier frames did; its frame is compared with the software's.
    ReplayTargets r;
    startGl(executor, f, r);
    std::string error = replayGl(executor, f, r, 0);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const z64test::GoldenDistance d =
        z64test::goldenDistance(f.presented, packedBackBuffer(f, r), kFar);
    if (d.meanPerChannel > kMostMean || d.farShare > kMostFar) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the OpenGL frame is not the software's: mean difference %.3f, %.3f%% of "
                      "pixels more than %d apart",
                      d.meanPerChannel, 100.0 * d.farShare, kFar);
        state.SkipWithError(text);
        return;
    }
    double total = 0;
    std::uint64_t salt = 0;
    for (auto _ : state) {
        startGl(executor, f, r);
        salt += std::uint64_t{1} << 40;
        const auto start = std::chrono::steady_clock::now();
        error = replayGl(executor, f, r, salt);
        const double seconds = secondsSince(start);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (!error.empty()) return;
    const double meanMs = 1000.0 * total / static_cast<double>(state.iterations());
    char text[200];
    std::snprintf(
        text, sizeof text, "%s; %s; goal %.1f ms %s (%.1f ms); difference %.3f, %.3f%% far",
        describe(f).c_str(), side.context->renderer().c_str(), kGoalMs,
        meanMs <= kGoalMs ? "met" : "missed", meanMs, d.meanPerChannel, 100.0 * d.farShare);
    state.SetLabel(text);
}

}  // namespace

BENCHMARK_CAPTURE(BM_GlReplay, title, Scene::kTitle)
    ->Iterations(kReplays)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoftwareReplay, title, Scene::kTitle)
    ->Iterations(kReplays)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlReplay, field, Scene::kField)
    ->Iterations(kReplays)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoftwareReplay, field, Scene::kField)
    ->Iterations(kReplays)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The names carry kReplays.
Z64_BENCH_PAIR("title frame replayed: OpenGL vs software",
               "BM_GlReplay/title/iterations:10/manual_time",
               "BM_SoftwareReplay/title/iterations:10/manual_time");
Z64_BENCH_PAIR("field frame replayed: OpenGL vs software",
               "BM_GlReplay/field/iterations:10/manual_time",
               "BM_SoftwareReplay/field/iterations:10/manual_time");
