// The seeded battle simulation: the program's whole run on a copy of sample-data/, in which the
// harness sets a case's party and values up on the first frame of the title's manager, seeds the
// game thread's generator, builds the case's encounter and files the battle's request on layer 0
// with a result record of its own; from the first frame the battle is shown the case's pad lines
// play through the key log, the run goes until no battle mode is left and ends through the
// end-game confirmation. Its trace is compared with testdata/battle_sim/<case>.trace.
//
// Frames and pad reads count from the first frame the battle is shown (its first "battle state
// 20" line), so the boot's and the loads' speed shift nothing; the lines before it are the
// opening's. Settings: Z64_UPDATE_BATTLE_SIM=1 rewrites the expectation (by the played cases).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/entry/battle_sim_test_support.h"
#include "app/entry/key_log_run_test_support.h"
#include "app/framework/battle_return.h"
#include "battle/damage/encounter.h"
#include "battle/modes/game_mode_battle.h"
#include "data/party/party_roster.h"
#include "menu/options/difficulty.h"
#include "save/state/global_state.h"
#include "save/state/new_game_reset.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace battle_sim_test {
namespace {

namespace fs = std::filesystem;
using vantor::battle_sim::SimCase;
using vantor::battle_sim::SimEvent;
using vantor::battle_sim::SimItem;
using vantor::battle_sim::SimMember;

constexpr char kCases[] = "src/app/entry/testdata/battle_sim/";
constexpr char kUpdateVariable[] = "Z64_UPDATE_BATTLE_SIM";
constexpr char kTraceHeader[] =
    "# The seeded battle simulation's flow (src/app/entry/battle_sim_test.cpp), compared line by\n"
    "# line; '#' lines are skipped. The battle's lines, each with its frame counted from the\n"
    "# first frame the battle is shown, the frame of its first 'battle state 20' line ('opening'\n"
    "# for the lines before that one): the battle group's push, every battle state entered\n"
    "# (ids), the participants after the set-up (kind, row, place, parameters, a monster's grid\n"
    "# cell), the music, the scripts started with their runner positions, the motions they play\n"
    "# and the attack's hit count, each hit, every change of a character's hit points, magic\n"
    "# points, stun gauge, alive flag and statuses, the deaths, the outcome when the battle first\n"
    "# decides one, then the result record once no battle mode is left (code,\n"
    "# the nine standing flags, the turn rating). Last, the exit code.\n"
    "# Rewrite with Z64_UPDATE_BATTLE_SIM=1.\n";

// Frames the title's manager may take to appear after the hand-over, the battle to be shown
// after its request, to end once shown, and the program to end after the battle.
constexpr std::int32_t kSetUpFrames = 600;
constexpr std::int32_t kOpeningFrames = 2000;
constexpr std::int32_t kBattleFrames = 6000;
constexpr std::int32_t kEndFrames = 3000;
// The end-game confirmation, from its first frame: up onto "Yes", then decide.
const std::vector<z64test::KeyLogPadLine> kConfirmLines = {
    {.frame = 20, .buttons = 1u << 14, .framesHeld = 3},
    {.frame = 21, .buttons = 1u << 2, .framesHeld = 1},
};
// The slowed loads: once the battle asks for its own textures (its field and characters stand
// by then), the loading channel they queue on is kept busy for this many of the game thread's
// frames by a request of the harness's, so that the opening waits for them over those frames. A
// hold that outlasts kHoldLimit (the game thread waiting behind it) gives up and fails the case.
constexpr long kHeldFrames = 30;
constexpr auto kHoldLimit = std::chrono::seconds(10);
constexpr char kBattleTextures[] = "ui/";
// The hold's own file, written into the copy of the data folder; its bytes are never read.
constexpr char kHoldFile[] = "battle_sim_hold.bin";
constexpr char kResourceFolder[] = "Data/Win32/";

enum class Pad { played, live };

// ---- The slowed loads --------------------------------------------------------------------------

std::atomic<long> g_frames{0};
std::atomic<long> g_holdUntil{0};
std::atomic<int> g_heldLoads{0};
std::atomic<int> g_heldTooLong{0};
std::atomic<int> g_openingWaits{0};
std::atomic<std::thread::id> g_gameThread{};
vantor::VNResourceHandle* g_hold = nullptr;

// The hold's load, on the loading channel: waits for the game thread's frames and builds nothing.
mgfx::CResource* holdChannel(mgfx::IInputStream*, vantor::VNResourceHandle*, std::uint32_t,
                             const void*) {
    g_heldLoads.fetch_add(1);
    const auto start = std::chrono::steady_clock::now();
    while (g_frames.load() < g_holdUntil.load() && !vantor::gameDataExitRequested()) {
        if (std::chrono::steady_clock::now() - start > kHoldLimit) {
            g_heldTooLong.fetch_add(1);
            break;
        }
        std::this_thread::yield();
    }
    return nullptr;
}

// The battle's first request of its own textures during its set-up: the hold goes on the same
// channel ahead of it.
void holdBattleTextures(const char* name, std::uint32_t) {
    if (g_hold != nullptr || std::this_thread::get_id() != g_gameThread.load()) return;
    if (name == nullptr || std::string_view(name).rfind(kBattleTextures, 0) != 0) return;
    const auto* battle =
        static_cast<const GameModeBattle*>(activeObjectRegistry().top(kSlotBattle));
    if (battle == nullptr || battle->setUpComplete()) return;
    g_holdUntil = g_frames.load() + kHeldFrames;
    g_hold = vantor::requestResource(kHoldFile, 0, &holdChannel, nullptr, 0);
}

void releaseHold() {
    if (g_hold == nullptr) return;
    g_hold->wait();
    g_hold->release();
    g_hold = nullptr;
}

// The opening's wait while loads are pending, counted and not waited: the frames pass.
void countOpeningWait(BtlContext&) { g_openingWaits.fetch_add(1); }

// ---- The run -----------------------------------------------------------------------------------

class BattleSimApp : public TolmApp {
public:
    BattleSimApp(const SimCase& simCase, Pad pad, bool slowed, int padDevice, int keyboardDevice)
        : m_case(simCase),
          m_pad(pad),
          m_slowed(slowed),
          m_padDevice(padDevice),
          m_keyboardDevice(keyboardDevice),
          m_lines(simCase.pad) {
        s_current = this;
        setFieldTraceHook(&onLine);
        setBattleLoadWait(slowed ? &countOpeningWait
                                 : &vantor::key_log_run::KeyLogRunApp::waitForBattleLoads);
    }
    ~BattleSimApp() override {
        vantor::setResourceRequestObserver(nullptr);
        setBattleLoadWait(nullptr);
        setFieldTraceHook(nullptr);
        s_current = nullptr;
    }

    int onUpdate(float frameTime) override {
        g_frames.fetch_add(1);
        g_gameThread = std::this_thread::get_id();
        if (m_shown) ++m_frame;
        if (m_requested && !m_shown && ++m_openingFrames > kOpeningFrames)
            fail("the battle was not shown within " + std::to_string(kOpeningFrames) +
                 " frames of its request");
        if (m_shown && !m_gone && m_frame > kBattleFrames)
            fail("a battle mode was left after frame " + std::to_string(kBattleFrames));
        if (m_gone && m_frame > m_goneFrame + kEndFrames)
            fail("the program had not ended " + std::to_string(kEndFrames) +
                 " frames after the battle");
        return TolmApp::onUpdate(frameTime);
    }

    int onLateUpdate(float frameTime) override {
        const int result = TolmApp::onLateUpdate(frameTime);
        if (exitRequested.load() != 0) {
            releasePadLog();
            return result;
        }
        if (!m_handedOver) {
            // The boot rests in its last state until the load step is done.
            if (SequenceBoot::publishedState() == SequenceBoot::kStateDone)
                std::this_thread::yield();
            if (++m_bootFrames >= vantor::key_log_run::kBootFrames)
                fail("no hand-over to the title");
            return result;
        }
        GameModeManager* manager = currentSequence();
        if (!m_requested) {
            if (manager != nullptr) {
                setUp(*manager);
            } else if (++m_setUpWait > kSetUpFrames) {
                fail("no title manager after the hand-over");
            }
            return result;
        }
        if (m_shown && !m_padStarted) startPad();
        if (m_recording && m_polls >= z64test::keyLogLength(m_lines)) stopRecording();
        if (m_shown && !m_gone && manager != nullptr &&
            manager->findMode(GAME_MODE_TYPE_INFO_BATTLE, 2) == nullptr)
            battleGone();
        if (m_gone && manager != nullptr) endGame(*manager);
        return result;
    }

    int onFinalize() override {
        releasePadLog();
        releaseHold();
        return TolmApp::onFinalize();
    }

    // The key log the run plays for lines: the lines, then idle reads.
    static std::vector<std::uint8_t> keyLogOf(const std::vector<z64test::KeyLogPadLine>& lines) {
        z64test::KeyLogOptions options;
        options.frames = z64test::keyLogLength(lines) + vantor::key_log_run::kIdleReads;
        return z64test::writeKeyLog(lines, options);
    }

    std::vector<std::string> trace;
    std::vector<std::string> problems;
    std::int32_t frame() const { return m_shown ? m_frame : -1; }
    bool battleShown() const { return m_shown; }
    bool battleEnded() const { return m_gone; }

protected:
    void onTitleHandOver() override { m_handedOver = true; }

private:
    static void onLine(const std::string& line) {
        if (BattleSimApp* app = s_current) app->noteLine(line);
    }

    void noteLine(const std::string& line) {
        if (!m_requested) return;
        if (!m_shown && line == "battle state 20") {
            m_shown = true;
            m_frame = 0;
        }
        traceLine(line);
        if (m_shown && !m_gone && line.rfind("battle state ", 0) == 0) noteOutcome();
    }

    // The outcome the battle decides, once it first decides one (the states' lines come as the
    // flow moves on).
    void noteOutcome() {
        auto* battle = static_cast<GameModeBattle*>(activeObjectRegistry().top(kSlotBattle));
        if (battle == nullptr) return;
        const std::int32_t outcome = battle->getOutcome();
        if (outcome == m_outcome) return;
        m_outcome = outcome;
        if (outcome != -1) traceLine("battle outcome " + std::to_string(outcome));
    }

    void traceLine(const std::string& line) {
        trace.push_back((m_shown ? std::to_string(m_frame) : std::string("opening")) + " " + line);
    }

    void fail(const std::string& problem) {
        problems.push_back(problem);
        vantor::requestExit();
    }

    // ---- The set-up, the seed, the encounter and the request ----

    void setUp(GameModeManager& manager) {
        m_requested = true;
        // A new game's state, as the title's New game leaves it, then the case's party.
        clearAllUserData(true);
        clearLastBattleFlags();
        for (std::int32_t slot = 0; slot < vantor::kFormationSlots; ++slot)
            vantor::formationClearSlot(slot);
        for (const SimMember& m : m_case.members) {
            if (!vantor::isInRoster(m.member)) vantor::partyRosterAdd(m.member);
            vantor::formationSet(m.member, m.slot);
            if (vantor::PartyMember* member = getPartyData(m.member)) member->setLevel(m.level);
        }
        for (const SimItem& i : m_case.items) {
            vantor::ItemInstance item(i.item);
            item.quality = static_cast<float>(i.quality);
            if (vantor::PartyMember* member = getPartyData(i.member))
                member->setItemSlot(i.slot, &item);
        }
        if (m_case.hasBurstCarry) setGlobalWord(kGlobalBattleValue, m_case.burstCarry);
        for (const SimEvent& e : m_case.events) setEventExecuted(e.event, e.executed);
        if (m_case.difficulty >= 0) setDifficulty(static_cast<std::int16_t>(m_case.difficulty));
        checkSetUp();

        win32::srand(m_case.seed);
        // The effects' own generator too, so that their draws come from the case alone.
        mgfx::effectRandomSeed(m_case.seed);
        Encounter* encounter = Encounter::create(m_case.row);
        if (encounter == nullptr) {
            fail("no encounter");
            return;
        }
        if (m_case.row < 0) {
            for (const std::int32_t id : m_case.monsters) {
                EncounterMonster monster;
                monster.monsterId = id;
                encounter->monsterList.push_back(monster);
            }
            encounter->nextWaveKey = m_case.nextWave;
        }
        if (m_case.field >= 0) encounter->battleFieldNumber = m_case.field;
        if (m_slowed) vantor::setResourceRequestObserver(&holdBattleTextures);
        // The title's demo movie goes as its end would take it: it plays on the clock beneath the
        // battle, so its end would move the program's with the opening's length.
        const GameModeManager::GroupStack& groups = manager.groups(0);
        if (!groups.empty() && groups.back().size() == 1 &&
            groups.back().front()->getType() == GAME_MODE_TYPE_INFO_MOVIE)
            manager.requestPopGroup(0);
        GAMEMODE_CREATE_DATA request;
        request.setBattle(encounter, &m_result, m_case.flags[0], m_case.flags[1], m_case.flags[2]);
        manager.requestAdd(0, request);
    }

    // What the set-up set reads back through the accessors.
    void checkSetUp() {
        for (const SimMember& m : m_case.members) {
            const vantor::PartyMember* member = getPartyData(m.member);
            if (vantor::formationAt(m.slot) != m.member)
                problems.push_back("member " + std::to_string(m.member) + " not in slot " +
                                   std::to_string(m.slot));
            if (member == nullptr || member->level != m.level)
                problems.push_back("member " + std::to_string(m.member) + " not at level " +
                                   std::to_string(m.level));
        }
        for (const SimItem& i : m_case.items) {
            const vantor::PartyMember* member = getPartyData(i.member);
            const vantor::ItemInstance* item =
                member != nullptr ? member->getItemSlot(i.slot) : nullptr;
            if (item == nullptr || item->itemId != i.item ||
                item->quality != static_cast<float>(i.quality))
                problems.push_back("member " + std::to_string(i.member) + "'s slot " +
                                   std::to_string(i.slot) + " does not hold item " +
                                   std::to_string(i.item));
        }
        if (m_case.hasBurstCarry && getGlobalWord(kGlobalBattleValue) != m_case.burstCarry)
            problems.push_back("the burst carry did not take");
        for (const SimEvent& e : m_case.events) {
            if (isEventExecuted(e.event) != e.executed)
                problems.push_back("event " + std::to_string(e.event) + " did not take");
        }
        if (m_case.difficulty >= 0 && getDifficulty() != m_case.difficulty)
            problems.push_back("the difficulty did not take");
    }

    // ---- The pad ----

    // From the first shown frame: the case's key log played, or its lines on the pad itself
    // with the key log recording them.
    void startPad() {
        m_padStarted = true;
        m_polls = 0;
        auto* log = new PadLog();
        log->createStreams();
        if (m_pad == Pad::played) {
            log->startPlayback();
        } else {
            mgfx::CDX9StandardPad* pad = vantor::getInputPad();
            if (pad == nullptr) {
                problems.push_back("no pad when the battle is shown");
            } else {
                pad->setLayoutCallback(&onPadRead);
                setPadHardware(0);
            }
            log->startRecording();
            m_recording = true;
        }
        if (log->getMode() == PadLog::MODE_IDLE) problems.push_back("the key log did not start");
    }

    // After each read of the live pad: the input layer's layout, then the state of the next read.
    static void onPadRead(mgfx::S_DX9_PAD_STATE* state, std::int32_t xLow, std::int32_t yLow,
                          std::int32_t xHigh, std::int32_t yHigh) {
        vantor::padLayoutCallback(state, xLow, yLow, xHigh, yHigh);
        if (BattleSimApp* app = s_current) app->setPadHardware(++app->m_polls);
    }

    void setPadHardware(std::int32_t poll) {
        z64test::KeyLogHardware hardware;
        if (!z64test::keyLogHardwareAt(m_lines, poll, true, &hardware)) {
            problems.push_back("pad read " + std::to_string(poll) +
                               ": no hat position holds the lines' directions");
            return;
        }
        for (int raw = 0; raw < 12; ++raw)
            dinput::Hardware::setButton(m_padDevice, raw, ((hardware.rawButtons >> raw) & 1u) != 0);
        dinput::Hardware::setHat(m_padDevice, hardware.hat);
        dinput::DIJOYSTATE2& state = dinput::Hardware::padState(m_padDevice);
        state.lX = hardware.axes[0];
        state.lY = hardware.axes[1];
        state.lZ = hardware.axes[2];
        state.lRz = hardware.axes[3];
    }

    void stopRecording() {
        if (PadLog* log = PadLog::instance()) log->stopRecording();
        m_recording = false;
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

    // ---- The end ----

    void battleGone() {
        m_gone = true;
        m_goneFrame = m_frame;
        std::string flags;
        for (const std::uint8_t flag : m_result.flags) flags += " " + std::to_string(flag);
        traceLine("battle result " + std::to_string(m_result.result) + " flags" + flags +
                  " rating " + std::to_string(m_result.turnRating));
        // The case's pad ends with the battle, and the hold of the slowed loads.
        releasePadLog();
        releaseHold();
        m_lines = kConfirmLines;
    }

    // Escape once the title's demo movie has gone (it keeps the key from the manager), then up
    // and decide on the confirmation's "Yes".
    void endGame(GameModeManager& manager) {
        if (m_escapeFrame < 0) {
            if (manager.findMode(GAME_MODE_TYPE_INFO_MOVIE, 0) != nullptr) return;
            dinput::Hardware::keyDown(m_keyboardDevice, dinput::DIK_ESCAPE);
            m_escapeFrame = m_frame + 1;
            return;
        }
        if (m_frame == m_escapeFrame) dinput::Hardware::keyUp(m_keyboardDevice, dinput::DIK_ESCAPE);
        if (m_confirming || manager.findMode(GAME_MODE_TYPE_INFO_EVENT_INFOMATION, 0) == nullptr)
            return;
        m_confirming = true;
        m_polls = 0;
        if (m_pad == Pad::played) {
            std::vector<std::uint8_t> log = keyLogOf(m_lines);
            std::ofstream("keylog.dat", std::ios::binary)
                .write(reinterpret_cast<const char*>(log.data()),
                       static_cast<std::streamsize>(log.size()));
            auto* padLog = new PadLog();
            padLog->createStreams();
            padLog->startPlayback();
        } else if (mgfx::CDX9StandardPad* pad = vantor::getInputPad()) {
            pad->setLayoutCallback(&onPadRead);
            setPadHardware(0);
        }
    }

    static inline BattleSimApp* s_current = nullptr;

    const SimCase& m_case;
    const Pad m_pad;
    const bool m_slowed;
    const int m_padDevice;
    const int m_keyboardDevice;
    std::vector<z64test::KeyLogPadLine> m_lines;
    BtlReturn m_result;
    bool m_handedOver = false;
    bool m_requested = false;
    bool m_shown = false;
    bool m_padStarted = false;
    bool m_recording = false;
    bool m_gone = false;
    bool m_confirming = false;
    std::int32_t m_frame = -1;
    std::int32_t m_goneFrame = -1;
    std::int32_t m_escapeFrame = -1;
    std::int32_t m_polls = 0;
    std::int32_t m_outcome = -1;
    std::int32_t m_openingFrames = 0;
    std::int32_t m_setUpWait = 0;
    long m_bootFrames = 0;
};

// ---- The cases ---------------------------------------------------------------------------------

class BattleSim : public vantor::framework_test::SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        if (HasFatalFailure()) return;
        dinput::Hardware::reset();
        wmi::Host::reset();
        padDevice = dinput::Hardware::addPad(vantor::key_log_run::kPad, 32);
        keyboardDevice = dinput::Hardware::addKeyboard();
        // Y axes at 1 read as centred (the pad reports 1 minus the raw value).
        dinput::Hardware::padState(padDevice).lY = 1;
        dinput::Hardware::padState(padDevice).lRz = 1;
        battleRunOutcome = -1;
        g_frames = 0;
        g_holdUntil = 0;
        g_heldLoads = 0;
        g_heldTooLong = 0;
        g_openingWaits = 0;
        factory->script().rasterize = false;
    }
    void TearDown() override {
        dinput::Hardware::reset();
        SampleDataRun::TearDown();
    }

    static std::string casePath(const std::string& name, const char* extension) {
        return std::string(kCases) + name + extension;
    }

    // One whole run of the case; its trace (ending with the exit line) kept.
    void runCase(const std::string& name, Pad pad, bool slowed) {
        const std::string text = vantor::key_log_run::readRunFile(casePath(name, ".txt"));
        ASSERT_FALSE(text.empty()) << casePath(name, ".txt");
        ASSERT_EQ(vantor::battle_sim::parseCase(text, simCase), "") << casePath(name, ".txt");
        if (pad == Pad::played) {
            const std::vector<std::uint8_t> log = BattleSimApp::keyLogOf(simCase.pad);
            std::ofstream(game / "keylog.dat", std::ios::binary)
                .write(reinterpret_cast<const char*>(log.data()),
                       static_cast<std::streamsize>(log.size()));
        }
        if (slowed) {
            std::ofstream(game / kResourceFolder / kHoldFile, std::ios::binary) << "hold";
        }
        BattleSimApp app(simCase, pad, slowed, padDevice, keyboardDevice);
        const int code = run(app);
        for (const std::string& problem : app.problems) ADD_FAILURE() << problem;
        EXPECT_TRUE(app.battleShown()) << output;
        EXPECT_TRUE(app.battleEnded());
        EXPECT_EQ(g_heldTooLong.load(), 0) << "a held load was waited for on the game thread";
        trace = app.trace;
        trace.push_back(std::to_string(app.frame()) + " exit " + std::to_string(code));
        exitCode = code;
    }

    void checkTrace(const std::string& name, bool mayUpdate) {
        std::string text = kTraceHeader;
        for (const std::string& line : trace) text += line + "\n";
        const char* update = std::getenv(kUpdateVariable);
        if (mayUpdate && update != nullptr && std::string(update) == "1") {
            std::ofstream(z64test::sourceRoot() / casePath(name, ".trace"), std::ios::binary)
                << text;
            return;
        }
        const std::vector<std::string> expected = vantor::title_run::traceLines(
            vantor::key_log_run::readRunFile(casePath(name, ".trace")));
        const std::string difference = vantor::title_run::firstTraceDifference(expected, trace);
        if (difference.empty()) return;
        const fs::path written = fs::path(oldDirectory) / vantor::key_log_run::kOutput /
                                 ("battle_sim_" + caseName() + ".trace");
        std::error_code error;
        fs::create_directories(written.parent_path(), error);
        std::ofstream(written, std::ios::binary) << text;
        ADD_FAILURE() << difference << " (" << casePath(name, ".trace") << "; actual trace "
                      << written.string() << ", rewrite with " << kUpdateVariable << "=1)";
    }

    static std::string caseName() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    z64test::ScopedEnv steppedClock{"Z64_STEPPED_CLOCK", std::string("1")};
    SimCase simCase;
    std::vector<std::string> trace;
    int exitCode = -1;
    int padDevice = -1;
    int keyboardDevice = -1;
};

// Member 0 against the sample enemy's row; decide ends it as a victory.
TEST_F(BattleSim, Victory) {
    runCase("victory", Pad::played, false);
    if (HasFatalFailure()) return;
    checkTrace("victory", true);
    EXPECT_EQ(exitCode, 0);
}

// The same pad lines on the pad itself through the DirectInput stand-in, the key log
// recording them: the recording is the writer's key log, the run the played one.
TEST_F(BattleSim, VictoryLivePad) {
    runCase("victory", Pad::live, false);
    if (HasFatalFailure()) return;
    checkTrace("victory", false);
    EXPECT_EQ(exitCode, 0);
    std::ifstream in(game / "keylog.dat", std::ios::binary);
    const std::vector<std::uint8_t> recorded{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
    const auto records = static_cast<std::int32_t>(recorded.size() / z64test::kKeyLogRecordBytes);
    ASSERT_GE(records, z64test::keyLogLength(simCase.pad));
    z64test::KeyLogOptions options;
    options.frames = records;
    EXPECT_EQ(recorded, z64test::writeKeyLog(simCase.pad, options));
}

// The battle's loads held for frames once its field stands: its opening takes longer, its trace
// is the same.
TEST_F(BattleSim, VictorySlowedLoads) {
    runCase("victory", Pad::played, true);
    if (HasFatalFailure()) return;
    checkTrace("victory", false);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(g_heldLoads.load(), 1);
    EXPECT_GE(g_openingWaits.load(), kHeldFrames - 1);
}

}  // namespace
}  // namespace battle_sim_test
