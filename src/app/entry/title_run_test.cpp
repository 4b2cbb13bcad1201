// The golden key-log run: the program's whole run on a copy of sample-data/, from the boot through
// the title and its menus into a new game's first mode, a collapse through the game-over screen
// to a new title, and the end-game confirmation that ends it, driven by a script
// (testdata/title_run.txt) of pad lines played through the key log, keyboard events and the
// harness's own collapse. Its flow is compared with testdata/title_run.trace and the frames
// presented at the script's captures, and the first frame on which the boot shows its first logo
// fully opaque, with golden/title_<name>.png.
//
// Determinism: the clock steps 1/60 s a frame; at the hand-over from the boot to the title the
// harness seeds the game thread's random generator and starts the key log, so the boot's length
// (the loading thread, the system file's poll) shifts neither the input, the random draws nor the
// pictures. The Direct3D stand-in rasterises only the captured frames (every frame clears and
// redraws its targets); with Z64_SNAPSHOT (and Z64_SNAPSHOT_EVERY) set, every frame, and the
// stand-in writes its snapshots for review.
//
// Settings: Z64_UPDATE_GOLDEN=1 rewrites the images, Z64_UPDATE_TITLE_RUN=1 the trace (both by
// the playback case only). A trace that differs is also written under golden_output/.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/entry/entry.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/entry/title_run_test_support.h"
#include "app/framework/active_object_registry.h"
#include "app/framework/game_data_loaders.h"
#include "app/framework/sequence.h"
#include "app/main/sequence_boot.h"
#include "app/main/tolm_app.h"
#include "app/input/input.h"
#include "app/input/pad_layout.h"
#include "system/input/standard_devices.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/screens/title.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/png_image.h"
#include "platform/d3d9/snapshots.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/dshow/movie_file.h"
#include "platform/win32/win32.h"
#include "sound/calls/sound_calls.h"
#include "testing/golden_image.h"
#include "testing/key_log_writer.h"
#include "testing/known_answer.h"
#include "testing/scoped_env.h"
#include "widgets/screen/ipu.h"
#include "widgets/screen/pad_log.h"

namespace {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;
using vantor::title_run::Script;
using z64test::GoldenFrame;

constexpr char kTitleRunScript[] = "src/app/entry/testdata/title_run.txt";
constexpr char kTitleRunTrace[] = "src/app/entry/testdata/title_run.trace";
constexpr char kTitleRunGolden[] = "src/app/entry/golden";
constexpr char kTitleRunOutput[] = "golden_output";
// The capture the run takes of its own during the boot: the first frame on which the boot shows
// its first logo fully opaque.
constexpr char kTitleRunBootLogo[] = "boot_logo";
// The capture taken while the title's demo movie plays, and the sample movie it plays.
constexpr char kTitleRunMovieCapture[] = "demo_movie";
constexpr char kTitleRunMovie[] = "sample-data/Data/Win32/Movie/opening.wmv";
// Canonical button order equals the device's (the recorded menu run's pad).
constexpr std::uint32_t kTitleRunPad = 0x333111FF;
constexpr unsigned kTitleRunSeed = 62;
// Frames the boot may take before the run gives up (it rests in its last state until the load
// step is done; frames without pixels are cheap).
constexpr long kTitleRunBootFrames = 2'000'000;
// Frames each step of the slowed boot's data loaders is held for.
constexpr long kTitleRunHeldFrames = 30;

constexpr char kTitleRunTraceHeader[] =
    "# The golden key-log run's flow (src/app/entry/title_run_test.cpp), compared line by line;\n"
    "# '#' lines are skipped. First the boot's states in order; then, with frames counted from\n"
    "# the first frame after the hand-over to the title (-1: the hand-over's own frame), the\n"
    "# group stacks of layers 0 and 1 as each frame ends (mode types, a group in brackets), the\n"
    "# title's step as each frame ends, every music, voice and sound-effect call, and the exit\n"
    "# code after the last frame. Rewrite with Z64_UPDATE_TITLE_RUN=1.\n";

enum class TitleRunInput { playback, recording };

// Frames the game thread has begun, for the slowed boot's pause (loading threads read it).
std::atomic<long> g_titleRunFrames{0};
std::atomic<long> g_titleRunHeldSteps{0};

// The slowed boot: once the logos show (the game thread then waits for no loader), each data
// loader step waits for the game thread to run kTitleRunHeldFrames frames.
void titleRunSlowPause() {
    if (SequenceBoot::publishedState() < 3) return;
    const long until = g_titleRunFrames.load() + kTitleRunHeldFrames;
    g_titleRunHeldSteps.fetch_add(1);
    while (g_titleRunFrames.load() < until && !vantor::gameDataExitRequested())
        std::this_thread::yield();
}

std::string describeLayer(const GameModeManager* manager, int layer) {
    if (manager == nullptr) return "-";
    std::string out;
    for (const GameModeManager::Group& group : manager->groups(layer)) {
        out += out.empty() ? "[" : " [";
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i != 0) out += ",";
            out += std::to_string(group[i]->getType());
        }
        out += "]";
    }
    return out.empty() ? "-" : out;
}

class TitleRunApp : public TolmApp {
public:
    TitleRunApp(const Script& script, TitleRunInput input, d3d9::Script& device, bool everyFrame)
        : m_script(script), m_input(input), m_device(device), m_everyFrame(everyFrame) {
        s_current = this;
        setSoundCallHook(&onSoundCall);
    }
    ~TitleRunApp() override {
        setSoundCallHook(nullptr);
        s_current = nullptr;
    }

    int onUpdate(float frameTime) override {
        g_titleRunFrames.fetch_add(1);
        keepCapture();
        if (m_handedOver) {
            ++m_frame;
            for (const std::int32_t f : m_script.collapses)
                if (f == m_frame) collapse();
            for (const vantor::title_run::Capture& c : m_script.captures) {
                if (c.frame != m_frame) continue;
                m_capturing = c.name;
                m_device.rasterize = true;
            }
            if (m_frame > m_script.end) {
                problems.push_back("the run had not ended by frame " +
                                   std::to_string(m_script.end));
                vantor::requestExit();
            }
        }
        return TolmApp::onUpdate(frameTime);
    }

    int onLateUpdate(float frameTime) override {
        if (!m_handedOver) noteBootState();
        const int result = TolmApp::onLateUpdate(frameTime);
        if (!m_handedOver) {
            noteBootState();
            watchBootLogo();
            // The boot rests in its last state until the load step is done: give the loading
            // thread the processor meanwhile.
            if (SequenceBoot::publishedState() == SequenceBoot::kStateDone)
                std::this_thread::yield();
            if (++m_bootFrames >= kTitleRunBootFrames) {
                problems.push_back("no hand-over to the title");
                vantor::requestExit();
            }
            return result;
        }
        noteModes();
        if (exitRequested.load() != 0) {
            releasePadLog();
            return result;
        }
        prepareInput(m_frame + 1);
        return result;
    }

    int onFinalize() override {
        keepCapture();
        releasePadLog();
        return TolmApp::onFinalize();
    }

    // The trace (boot states, then frame lines), the captured frames and what went wrong.
    std::vector<std::string> trace;
    std::vector<GoldenFrame> captures;
    std::vector<std::string> problems;
    // Recording: each frame with the number of the pad's first read in it.
    std::vector<std::string> polls;
    std::int32_t lastFrame() const { return m_frame; }
    bool handedOver() const { return m_handedOver; }
    long bootFrames() const { return m_bootFrames; }

    int padDevice = -1;
    int keyboardDevice = -1;

protected:
    void onTitleHandOver() override {
        m_handedOver = true;
        m_frame = -1;
        win32::srand(kTitleRunSeed);
        m_polls = 0;
        auto* log = new PadLog();
        log->createStreams();
        if (m_input == TitleRunInput::playback) {
            log->startPlayback();
        } else {
            // The pad's state for each of its reads is set after the read before it.
            mgfx::CDX9StandardPad* pad = vantor::getInputPad();
            if (pad == nullptr) {
                problems.push_back("no pad at the hand-over");
            } else {
                pad->setLayoutCallback(&onPadRead);
                setPadHardware(0);
            }
            log->startRecording();
            m_recording = true;
        }
        if (log->getMode() == PadLog::MODE_IDLE) problems.push_back("the key log did not start");
    }

private:
    // After each read of the pad while recording: the input layer's layout, then the pad's state
    // for the next read.
    static void onPadRead(mgfx::S_DX9_PAD_STATE* state, std::int32_t xLow, std::int32_t yLow,
                          std::int32_t xHigh, std::int32_t yHigh) {
        vantor::padLayoutCallback(state, xLow, yLow, xHigh, yHigh);
        if (TitleRunApp* app = s_current) app->setPadHardware(++app->m_polls);
    }

    static void onSoundCall(const char* line) {
        TitleRunApp* app = s_current;
        if (app != nullptr && app->m_handedOver)
            app->trace.push_back(std::to_string(app->m_frame) + " " + line);
    }

    void noteBootState() {
        const std::int32_t state = SequenceBoot::publishedState();
        if (state < 0 || state == m_bootState) return;
        m_bootState = state;
        trace.push_back("boot " + std::to_string(state));
    }

    void noteModes() {
        const std::string frame = std::to_string(m_frame);
        const GameModeManager* manager = currentSequence();
        for (int layer = 0; layer < 2; ++layer) {
            const std::string stack = describeLayer(manager, layer);
            if (stack == m_layers[layer]) continue;
            m_layers[layer] = stack;
            trace.push_back(frame + " layer" + std::to_string(layer) + " " + stack);
        }
        const Title* title = currentTitle();
        const std::string step = title != nullptr ? std::to_string(title->currentStep()) : "-";
        if (step != m_titleStep) {
            m_titleStep = step;
            trace.push_back(frame + " title " + step);
        }
    }

    // The keyboard's Escape for the next frame's poll; the recording ends once the pad has been
    // read for every line.
    void prepareInput(std::int32_t next) {
        for (const std::int32_t f : m_script.escapes) {
            if (f == next) dinput::Hardware::keyDown(keyboardDevice, dinput::DIK_ESCAPE);
            if (f == next - 1) dinput::Hardware::keyUp(keyboardDevice, dinput::DIK_ESCAPE);
        }
        if (m_input != TitleRunInput::recording) return;
        polls.push_back(std::to_string(next) + " " + std::to_string(m_polls));
        if (m_recording && m_polls >= z64test::keyLogLength(m_script.pad)) {
            if (PadLog* log = PadLog::instance()) log->stopRecording();
            m_recording = false;
        }
    }

    // The script's pad lines on the pad itself for its read number 'poll' since the hand-over.
    void setPadHardware(std::int32_t poll) {
        z64test::KeyLogHardware hardware;
        if (!z64test::keyLogHardwareAt(m_script.pad, poll, true, &hardware)) {
            problems.push_back("pad read " + std::to_string(poll) +
                               ": no hat position holds the script's directions");
            return;
        }
        for (int raw = 0; raw < 12; ++raw)
            dinput::Hardware::setButton(padDevice, raw, ((hardware.rawButtons >> raw) & 1u) != 0);
        dinput::Hardware::setHat(padDevice, hardware.hat);
        dinput::DIJOYSTATE2& state = dinput::Hardware::padState(padDevice);
        state.lX = hardware.axes[0];
        state.lY = hardware.axes[1];
        state.lZ = hardware.axes[2];
        state.lRz = hardware.axes[3];
    }

    // As the field's collapse ends the game: its layer cleared, the game-over screen added.
    void collapse() {
        GameModeManager* manager = currentSequence();
        if (manager == nullptr) {
            problems.push_back("frame " + std::to_string(m_frame) + ": no manager to collapse");
            return;
        }
        manager->requestClearLayer(0);
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_GAMEOVER));
    }

    // The frame about to be drawn is captured once the boot's first logo is shown fully opaque.
    void watchBootLogo() {
        if (m_bootLogoSeen) return;
        vantor::VNSequenceManager* sequences = getSequenceManager();
        auto* boot = sequences != nullptr ? dynamic_cast<SequenceBoot*>(sequences->top()) : nullptr;
        const Ipu* logo = boot != nullptr ? boot->picture(1) : nullptr;
        if (logo == nullptr || !logo->isShown() || logo->isFading() || logo->opacity() < 1.0f)
            return;
        m_bootLogoSeen = true;
        m_capturing = kTitleRunBootLogo;
        m_device.rasterize = true;
    }

    // After the captured frame's present: keeps the frame and stops rasterising.
    void keepCapture() {
        if (m_capturing.empty()) return;
        GoldenFrame frame;
        frame.name = m_capturing;
        m_capturing.clear();
        if (!m_everyFrame) m_device.rasterize = false;
        mgfx::CDX9GraphicsDevice* device = getDevice();
        if (device == nullptr || device->getD3DDevice() == nullptr ||
            !device->getD3DDevice()->frames().lastFrame(frame.width, frame.height, frame.bgra)) {
            problems.push_back("no presented frame for " + frame.name);
            return;
        }
        captures.push_back(std::move(frame));
    }

    void releasePadLog() {
        if (mgfx::CDX9StandardPad* pad = vantor::getInputPad())
            pad->setLayoutCallback(&vantor::padLayoutCallback);
        if (PadLog* log = PadLog::instance()) {
            log->stopRecording();
            log->stopPlayback();
            log->releaseStreams();
            delete log;
        }
        m_recording = false;
    }

    static inline TitleRunApp* s_current = nullptr;

    const Script& m_script;
    const TitleRunInput m_input;
    d3d9::Script& m_device;
    const bool m_everyFrame;
    bool m_handedOver = false;
    bool m_recording = false;
    std::int32_t m_frame = -1;
    std::int32_t m_polls = 0;
    long m_bootFrames = 0;
    std::int32_t m_bootState = -1;
    std::string m_layers[2];
    std::string m_titleStep;
    std::string m_capturing;
    bool m_bootLogoSeen = false;
};

std::string readTitleRunFile(const char* relative) {
    const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer(relative);
    return std::string(bytes.begin(), bytes.end());
}

bool titleRunUpdating() {
    const char* v = std::getenv("Z64_UPDATE_TITLE_RUN");
    return v != nullptr && std::string(v) == "1";
}

class TitleRun : public SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        if (HasFatalFailure()) return;
        const std::string error =
            vantor::title_run::parseScript(readTitleRunFile(kTitleRunScript), script);
        ASSERT_EQ(error, "") << kTitleRunScript;
        outputFolder = fs::path(oldDirectory) / kTitleRunOutput;
        dinput::Hardware::reset();
        wmi::Host::reset();
        padDevice = dinput::Hardware::addPad(kTitleRunPad, 32);
        keyboardDevice = dinput::Hardware::addKeyboard();
        // Y axes at 1 read as centred (the pad reports 1 minus the raw value).
        dinput::Hardware::padState(padDevice).lY = 1;
        dinput::Hardware::padState(padDevice).lRz = 1;
        g_titleRunFrames = 0;
        g_titleRunHeldSteps = 0;
        // Z64_SNAPSHOT: every frame rasterised and the stand-in's snapshots written.
        d3d9::SnapshotPolicy policy;
        everyFrame = d3d9::snapshotPolicyFromSettings(std::getenv("Z64_SNAPSHOT"),
                                                      std::getenv("Z64_SNAPSHOT_EVERY"), policy);
        d3d9::setSnapshotPolicy(policy);
        factory->script().rasterize = everyFrame;
    }
    void TearDown() override {
        vantor::setGameDataPause(nullptr);
        d3d9::setSnapshotPolicy(d3d9::SnapshotPolicy());
        dinput::Hardware::reset();
        SampleDataRun::TearDown();
    }

    // One whole run; checks its trace and pictures (or rewrites them when asked to and allowed).
    void runAndCheck(TitleRunInput input, bool mayUpdate) {
        if (input == TitleRunInput::playback) {
            const std::vector<std::uint8_t> log = z64test::writeKeyLog(script.pad);
            std::ofstream(game / "keylog.dat", std::ios::binary)
                .write(reinterpret_cast<const char*>(log.data()),
                       static_cast<std::streamsize>(log.size()));
        }
        TitleRunApp app(script, input, factory->script(), everyFrame);
        app.padDevice = padDevice;
        app.keyboardDevice = keyboardDevice;
        const int code = run(app);
        for (const std::string& problem : app.problems) ADD_FAILURE() << problem;
        ASSERT_TRUE(app.handedOver()) << output;
        app.trace.push_back(std::to_string(app.lastFrame()) + " exit " + std::to_string(code));
        checkTrace(app.trace, mayUpdate);
        // The script's captures and the boot's logo.
        EXPECT_EQ(app.captures.size(), script.captures.size() + 1);
        for (const GoldenFrame& frame : app.captures) {
            checkPicture(frame, mayUpdate);
            if (frame.name == kTitleRunMovieCapture) checkMovieFrame(frame);
        }
        bootFrames = app.bootFrames();
        if (!app.polls.empty()) {
            // For the script's author: the pad's read numbers by frame.
            std::error_code error;
            fs::create_directories(outputFolder, error);
            std::ofstream out(outputFolder / "title_run_polls.txt", std::ios::binary);
            out << "# frame, number of the pad's first read in it (the script's pad lines)\n";
            for (const std::string& line : app.polls) out << line << "\n";
        }
    }

    void checkTrace(const std::vector<std::string>& trace, bool mayUpdate) {
        std::string text = kTitleRunTraceHeader;
        for (const std::string& line : trace) text += line + "\n";
        if (mayUpdate && titleRunUpdating()) {
            std::ofstream(z64test::sourceRoot() / kTitleRunTrace, std::ios::binary) << text;
            return;
        }
        const std::string difference = vantor::title_run::firstTraceDifference(
            vantor::title_run::traceLines(readTitleRunFile(kTitleRunTrace)), trace);
        if (difference.empty()) return;
        std::error_code error;
        fs::create_directories(outputFolder, error);
        const fs::path actual = outputFolder / ("title_run_" + caseName() + ".trace");
        std::ofstream(actual, std::ios::binary) << text;
        ADD_FAILURE() << difference << " (" << kTitleRunTrace << "; actual trace "
                      << actual.string() << ", rewrite with Z64_UPDATE_TITLE_RUN=1)";
    }

    // The whole picture is the colour of the sample movie's frame at the capture's time: the
    // movie starts on the hand-over's frame and runs one game frame of 1/60 s a frame.
    void checkMovieFrame(const GoldenFrame& frame) {
        SCOPED_TRACE(frame.name);
        std::int32_t captureFrame = -1;
        for (const vantor::title_run::Capture& c : script.captures)
            if (c.name == frame.name) captureFrame = c.frame;
        const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer(kTitleRunMovie);
        dshow::MovieFile movie;
        ASSERT_TRUE(dshow::parseMovie(bytes.data(), bytes.size(), &movie)) << kTitleRunMovie;
        const std::uint64_t elapsed =
            static_cast<std::uint64_t>(captureFrame + 1) * 10'000'000 / 60;
        const std::uint32_t index = static_cast<std::uint32_t>(elapsed / movie.frameDuration);
        ASSERT_LT(index, movie.frames.size());
        std::vector<std::uint8_t> pixel(static_cast<std::size_t>(movie.width) * movie.height * 4);
        ASSERT_TRUE(dshow::framePixels(movie, bytes.data(), index, pixel.data(), movie.width * 4));
        ASSERT_EQ(frame.bgra.size(), static_cast<std::size_t>(frame.width) * frame.height * 4);
        std::size_t off = 0;
        for (std::size_t i = 0; i < frame.bgra.size(); i += 4) {
            if (frame.bgra[i] != pixel[0] || frame.bgra[i + 1] != pixel[1] ||
                frame.bgra[i + 2] != pixel[2])
                ++off;
        }
        EXPECT_EQ(off, 0u) << "pixels not of movie frame " << index << "'s colour";
    }

    void checkPicture(const GoldenFrame& frame, bool mayUpdate) {
        SCOPED_TRACE(frame.name);
        const fs::path expected =
            z64test::sourceRoot() / kTitleRunGolden / ("title_" + frame.name + ".png");
        if (mayUpdate && z64test::goldenUpdating()) {
            EXPECT_TRUE(d3d9::writePng(expected.c_str(), frame.width, frame.height,
                                       frame.bgra.data(), frame.width * 4, false))
                << expected;
            return;
        }
        GoldenFrame named = frame;
        named.name = "title_" + frame.name;
        const std::string failure =
            z64test::goldenCompare(named, expected, outputFolder / caseName());
        if (!failure.empty()) ADD_FAILURE() << failure;
    }

    static std::string caseName() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // The game window's pump steps the clock by 1/60 s a pass.
    z64test::ScopedEnv steppedClock{"Z64_STEPPED_CLOCK", std::string("1")};
    Script script;
    fs::path outputFolder;
    int padDevice = -1;
    int keyboardDevice = -1;
    bool everyFrame = false;
    long bootFrames = 0;
};

TEST_F(TitleRun, Playback) { runAndCheck(TitleRunInput::playback, true); }

// The same pad lines on the pad itself, recorded from the hand-over: the key log written is the
// writer's (with the idle reads of the frame that ended the recording), and the run is the
// played one.
TEST_F(TitleRun, Recording) {
    runAndCheck(TitleRunInput::recording, false);
    std::ifstream file(game / "keylog.dat", std::ios::binary);
    const std::vector<std::uint8_t> recorded((std::istreambuf_iterator<char>(file)),
                                             std::istreambuf_iterator<char>());
    const std::int32_t records = static_cast<std::int32_t>(recorded.size() / 16);
    EXPECT_EQ(recorded.size() % 16, 0u);
    EXPECT_GE(records, z64test::keyLogLength(script.pad));
    z64test::KeyLogOptions options;
    options.frames = records;
    EXPECT_TRUE(recorded == z64test::writeKeyLog(script.pad, options))
        << "the recorded key log differs from the writer's";
}

// Each step of the data loaders held for many frames: the boot runs longer, the run is the same.
TEST_F(TitleRun, SlowedBoot) {
    vantor::setGameDataPause(&titleRunSlowPause);
    runAndCheck(TitleRunInput::playback, false);
    EXPECT_GT(g_titleRunHeldSteps.load(), 0);
    EXPECT_GE(bootFrames, g_titleRunHeldSteps.load() * kTitleRunHeldFrames / 2);
}

// The script's lines: what is read, and what is refused with its line number.
TEST(TitleRunScript, LinesAreReadOrRefusedWithTheirLineNumber) {
    Script script;
    ASSERT_EQ(vantor::title_run::parseScript("# comment\n"
                                             "pad 3 decide+down 2  # trailing\n"
                                             "pad 10 0+15 1\n"
                                             "escape 12\ncollapse 20\ncapture a_1 30\nend 40\n",
                                             script),
              "");
    ASSERT_EQ(script.pad.size(), 2u);
    EXPECT_EQ(script.pad[0].frame, 3);
    EXPECT_EQ(script.pad[0].buttons, (1u << 2) | (1u << 15));
    EXPECT_EQ(script.pad[0].framesHeld, 2);
    EXPECT_EQ(script.pad[1].buttons, (1u << 0) | (1u << 15));
    EXPECT_EQ(script.escapes, std::vector<std::int32_t>{12});
    EXPECT_EQ(script.collapses, std::vector<std::int32_t>{20});
    ASSERT_EQ(script.captures.size(), 1u);
    EXPECT_EQ(script.captures[0].name, "a_1");
    EXPECT_EQ(script.end, 40);

    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad bad[] = {
        {"end 9\npad 1 decide 0\n", "line 2: expected pad"},
        {"pad 1 16 1\nend 9\n", "line 1: expected pad"},
        {"pad 1 decide+ 1\nend 9\n", "line 1: expected pad"},
        {"pad -1 decide 1\nend 9\n", "line 1: expected pad"},
        {"escape x\nend 9\n", "line 1: expected escape"},
        {"capture Big 1\nend 9\n", "line 1: expected capture"},
        {"capture a 1\ncapture a 2\nend 9\n", "line 2: a second capture named a"},
        {"capture a 1\ncapture b 1\nend 9\n", "line 2: a second capture at frame 1"},
        {"jump 3\nend 9\n", "line 1: unknown"},
        {"end 9\nend 10\n", "line 2: a second end"},
        {"pad 1 decide 1\n", "no end line"},
        {"capture a 9\nend 9\n", "the end comes before"},
        {"escape 12\nend 9\n", "the end comes before"},
    };
    for (const Bad& b : bad) {
        const std::string error = vantor::title_run::parseScript(b.text, script);
        EXPECT_EQ(error.rfind(b.error, 0), 0u) << b.text << " gave '" << error << "'";
    }
}

TEST(TitleRunScript, TheFirstTraceDifferenceIsNamed) {
    using vantor::title_run::firstTraceDifference;
    using vantor::title_run::traceLines;
    const std::vector<std::string> expected = traceLines("# head\nboot 0\n\n3 title 2\r\n");
    ASSERT_EQ(expected, (std::vector<std::string>{"boot 0", "3 title 2"}));
    EXPECT_EQ(firstTraceDifference(expected, {"boot 0", "3 title 2"}), "");
    EXPECT_EQ(firstTraceDifference(expected, {"boot 0", "4 title 2"}),
              "trace line 2: expected '3 title 2', got '4 title 2'");
    EXPECT_EQ(firstTraceDifference(expected, {"boot 0"}),
              "trace line 2: expected '3 title 2', the trace ended");
    EXPECT_EQ(firstTraceDifference(expected, {"boot 0", "3 title 2", "x"}),
              "trace line 3: expected the end, got 'x'");
}

}  // namespace
