// The golden text and menu screens for the rasteriser's benchmark, recorded from the program
// itself: a whole run on a copy of sample-data/ (as the golden-image tests run it) builds each
// screen, and the Direct3D stand-in's draw observer copies every draw of the frame that shows
// it (states, vertices, indices, registers, texture levels). A replay draws the copies straight
// through the rasteriser onto the frame as its clear left it; recordScreens checks that one
// replay gives the very frame the device presented.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/entry/entry.h"
#include "app/entry/golden_screens_test_support.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/sequence.h"
#include "app/main/tolm_app.h"
#include "bench_game_run.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/snapshots.h"
#include "platform/steam/steam.h"
#include "platform/win32/win32.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"
#include "ui/database/ui_database.h"
#include "ui/menu/simple_menu.h"

namespace z64bench_raster {

namespace raster = d3d9::raster;

// One draw with copies of everything it reads; state's pointers lead into the copies.
struct RecordedDraw {
    raster::DrawState state;
    raster::DrawCall call;
    std::vector<d3d9::DWORD> renderStates;
    std::vector<d3d9::D3DVERTEXELEMENT9> elements;
    std::vector<std::uint8_t> streams[raster::kStreams];
    std::vector<std::uint8_t> indices;
    std::vector<d3d9::DWORD> vertexProgram, pixelProgram;
    std::vector<float> vertexF, pixelF;
    std::vector<int> vertexI, pixelI;
    std::vector<d3d9::BOOL> vertexB, pixelB;
    raster::Texture textures[raster::kSamplers];
};

struct RecordedScreen {
    std::string name;
    raster::Image target;               // the recorded target's shape (no bits)
    std::vector<std::uint8_t> cleared;  // its bytes before the first draw
    std::deque<RecordedDraw> draws;
    std::map<const std::uint8_t*, std::vector<std::uint8_t>> levels;  // texel copies by origin
    std::vector<std::uint8_t> presented;  // the presented frame, tightly packed A8R8G8B8
    std::uint64_t pixels = 0;             // the target's pixels
    std::string problem;                  // why the screen cannot be replayed; empty when it can

    // Draws the screen into frame (resized to the target's bytes).
    void replay(std::vector<std::uint8_t>& frame) const {
        frame.assign(cleared.begin(), cleared.end());
        for (const RecordedDraw& d : draws) {
            raster::DrawState state = d.state;
            state.colour[0] = target;
            state.colour[0].bits = frame.data();
            raster::draw(state, d.call);
        }
    }
};

template <class T>
const T* recordCopy(std::vector<T>& to, const T* from, std::size_t count) {
    if (from == nullptr) return nullptr;
    to.assign(from, from + count);
    return to.data();
}

// Copies the draws of the screen it records into (none: it records nothing).
class ScreenRecorder : public raster::DrawObserver {
public:
    RecordedScreen* screen = nullptr;

    void drawing(const raster::DrawState& s, const raster::DrawCall& call) override {
        if (screen == nullptr || !screen->problem.empty()) return;
        if (screen->draws.empty()) {
            screen->target = s.colour[0];
            screen->target.bits = nullptr;
            screen->cleared.assign(
                s.colour[0].bits,
                s.colour[0].bits + std::size_t{s.colour[0].pitch} * s.colour[0].height);
            screen->pixels = std::uint64_t{s.colour[0].width} * s.colour[0].height;
            firstTarget_ = s.colour[0].bits;
        }
        if (s.colour[0].bits != firstTarget_ || s.colour[1].bits || s.colour[2].bits ||
            s.colour[3].bits || s.depth.bits) {
            screen->problem = "a draw writes another target or a depth surface";
            return;
        }
        RecordedDraw& d = screen->draws.emplace_back();
        d.call = call;
        d.state = s;
        raster::DrawState& c = d.state;
        c.colour[0] = {};
        c.renderStates = recordCopy(d.renderStates, s.renderStates, d3d9::D3DRS_COUNT);
        c.elements = recordCopy(d.elements, s.elements, s.elementCount);
        for (std::size_t i = 0; i < raster::kStreams; ++i)
            c.streams[i].bytes = recordCopy(d.streams[i], s.streams[i].bytes, s.streams[i].size);
        c.indices = recordCopy(d.indices, s.indices, s.indexBytes);
        raster::Shading& sh = c.shading;
        sh.vertexProgram =
            recordCopy(d.vertexProgram, s.shading.vertexProgram, s.shading.vertexProgramWords);
        sh.pixelProgram =
            recordCopy(d.pixelProgram, s.shading.pixelProgram, s.shading.pixelProgramWords);
        sh.vertexF = recordCopy(d.vertexF, s.shading.vertexF, 1024 * 4);
        sh.pixelF = recordCopy(d.pixelF, s.shading.pixelF, 1024 * 4);
        sh.vertexI = recordCopy(d.vertexI, s.shading.vertexI, 32 * 4);
        sh.pixelI = recordCopy(d.pixelI, s.shading.pixelI, 32 * 4);
        sh.vertexB = recordCopy(d.vertexB, s.shading.vertexB, 32);
        sh.pixelB = recordCopy(d.pixelB, s.shading.pixelB, 32);
        for (std::size_t i = 0; i < raster::kSamplers; ++i) {
            if (s.shading.textures[i] == nullptr) continue;
            raster::Texture& t = d.textures[i];
            t = *s.shading.textures[i];
            for (d3d9::UINT l = 0; l < t.levelCount && l < raster::kMaxLevels; ++l)
                t.levels[l].bits = copyLevel(t.format, t.levels[l]);
            sh.textures[i] = &t;
        }
    }

private:
    // A texture level's bytes, copied once per screen (its texels do not change in a frame).
    const std::uint8_t* copyLevel(d3d9::D3DFORMAT format, const raster::TextureLevel& level) {
        if (level.bits == nullptr) return nullptr;
        std::vector<std::uint8_t>& copy = screen->levels[level.bits];
        if (copy.empty()) {
            const std::size_t rows =
                d3d9::isBlockCompressed(format) ? (level.height + 3) / 4 : level.height;
            copy.assign(level.bits, level.bits + rows * level.pitch);
        }
        return copy.data();
    }

    const std::uint8_t* firstTarget_ = nullptr;
};

// The program's run that shows the screens one frame each and records their draws.
class ScreensApp : public TolmApp {
public:
    static constexpr int kScreens = 2;
    static constexpr const char* kNames[kScreens] = {"text", "menu"};

    ScreensApp(ScreenRecorder& recorder, std::vector<RecordedScreen>& screens)
        : recorder_(recorder), screens_(screens) {}

    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!loaded_) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits_)) return 0;
            loaded_ = true;
            getSequenceManager()->pop();
            setBackgroundColor(vantor::golden_test::kGoldenBackground);
            build(0);
            return 0;
        }
        // The frame before this update showed screen current_.
        recorder_.screen = nullptr;
        RecordedScreen& shown = screens_[static_cast<std::size_t>(current_)];
        d3d9::UINT width = 0, height = 0;
        mgfx::CDX9GraphicsDevice* device = getDevice();
        if (device == nullptr || device->getD3DDevice() == nullptr ||
            !device->getD3DDevice()->frames().lastFrame(width, height, shown.presented))
            shown.problem = "no presented frame";
        if (current_ + 1 < kScreens) {
            build(current_ + 1);
        } else {
            release();
            vantor::requestExit();
        }
        return 0;
    }

    void onDraw(mgfx::CDX9GraphicsDevice* device) override {
        TolmApp::onDraw(device);
        if (layout_) layout_->render(false);
        if (menu_) menu_->render();
    }

    int onFinalize() override {
        release();
        return TolmApp::onFinalize();
    }

    bool loaded() const { return loaded_; }

private:
    void build(int screen) {
        release();
        current_ = screen;
        RecordedScreen& s = screens_[static_cast<std::size_t>(screen)];
        s.name = kNames[screen];
        layout_ = std::make_unique<vantor::UIDataBase>();
        const char* path = screen == 0 ? vantor::golden_test::kGoldenTextPath
                                       : vantor::golden_test::kGoldenMenuPath;
        if (!layout_->load(path)) s.problem = std::string("cannot load ") + path;
        std::vector<std::string> problems;
        if (screen == 1) menu_ = vantor::golden_test::buildGoldenMenu(problems);
        if (!problems.empty()) s.problem = problems.front();
        layout_->animate(0.0f);
        recorder_.screen = &s;
    }

    void release() {
        menu_.reset();
        layout_.reset();
    }

    ScreenRecorder& recorder_;
    std::vector<RecordedScreen>& screens_;
    bool loaded_ = false;
    int loadWaits_ = 0;
    int current_ = 0;
    std::unique_ptr<vantor::UIDataBase> layout_;
    std::unique_ptr<vantor::SimpleMenu> menu_;
};

// Runs the program once, in a temporary folder, and answers the recorded screens (text, menu).
// A screen that could not be recorded, or whose replay differs from its presented frame, has its
// problem set.
inline std::vector<RecordedScreen> recordScreens() {
    namespace fs = std::filesystem;
    std::vector<RecordedScreen> screens(ScreensApp::kScreens);
    auto layouts = [](const fs::path& game) {
        return vantor::golden_test::writeGoldenMenuLayout(game) &&
               static_cast<bool>(
                   std::ofstream(game / vantor::golden_test::kGoldenTextPath, std::ios::binary)
                   << vantor::golden_test::kGoldenTextLayout);
    };
    ScreenRecorder recorder;
    ScreensApp app(recorder, screens);
    d3d9::IDirect3D9* factory = nullptr;
    raster::setDrawObserver(&recorder);
    const bool ran = z64bench::runOnSampleCopy(app, "raster-bench", layouts, factory);
    raster::setDrawObserver(nullptr);
    for (RecordedScreen& s : screens) {
        if (!ran)
            s.problem = "cannot prepare the game folder";
        else if (!app.loaded())
            s.problem = "the program did not load";
    }

    // A replay must give the presented frame (its colour; alpha as the keeper reports it).
    for (RecordedScreen& s : screens) {
        if (!s.problem.empty()) continue;
        if (s.draws.empty() || (s.target.format != d3d9::D3DFMT_A8R8G8B8 &&
                                s.target.format != d3d9::D3DFMT_X8R8G8B8)) {
            s.problem = "no draws on an A8R8G8B8 or X8R8G8B8 target";
            continue;
        }
        std::vector<std::uint8_t> frame;
        s.replay(frame);
        bool same = s.presented.size() == std::size_t{s.target.width} * s.target.height * 4;
        for (d3d9::UINT y = 0; same && y < s.target.height; ++y) {
            for (d3d9::UINT x = 0; same && x < s.target.width; ++x) {
                const std::uint8_t* a = &frame[std::size_t{y} * s.target.pitch + x * 4];
                const std::uint8_t* b = &s.presented[(std::size_t{y} * s.target.width + x) * 4];
                same = std::memcmp(a, b, 3) == 0;
            }
        }
        if (!same) s.problem = "the replay differs from the presented frame";
    }
    return screens;
}

// The screens, recorded on first use.
inline const std::vector<RecordedScreen>& benchScreens() {
    static const std::vector<RecordedScreen> screens = recordScreens();
    return screens;
}

}  // namespace z64bench_raster
