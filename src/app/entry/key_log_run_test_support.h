// The golden key-log runs' shared harness: the program's whole run on a copy of sample-data/ and
// of the documents folder, driven by a script of pad and stick lines played through the key log,
// keyboard events and the harness's own collapse (title_run_test_support.h reads it), its flow
// compared with a trace and the frames presented at the script's captures with golden pictures.
// One flow per run: testdata/<flow>_run.txt, testdata/<flow>_run.trace, golden/<flow>_<name>.png,
// ctest z64_<flow>_run_*.
//
// Determinism: the clock steps 1/60 s a frame; at the hand-over from the boot to the title the
// harness seeds the game thread's random generator and starts the key log, so the boot's length
// (the loading thread, the system file's poll) shifts neither the input, the random draws nor the
// pictures. A script with a field line plays its first part until the first frame of free walking
// on the field (the normal field state on top, no event running, a player), then restarts the
// key log with the rest: the later lines count from there, so no change before the field part
// (boot, title, events, map load) moves a line of it. The Direct3D stand-in rasterises only the
// captured frames (every frame clears and redraws its targets); with Z64_SNAPSHOT (and
// Z64_SNAPSHOT_EVERY) set, every frame, and the stand-in writes its snapshots for review.
//
// Settings: Z64_UPDATE_GOLDEN=1 rewrites the images, the flow's own variable (as
// Z64_UPDATE_TITLE_RUN=1) the trace, both by the cases allowed to. A trace that differs is also
// written under golden_output/.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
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
#include "app/framework/battle_request.h"
#include "app/framework/game_data_loaders.h"
#include "app/framework/sequence.h"
#include "app/input/input.h"
#include "app/input/pad_layout.h"
#include "app/main/sequence_boot.h"
#include "app/main/tolm_app.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "app/screens/title.h"
#include "camera/camera/camera.h"
#include "data/items/item_box.h"
#include "data/items/item_instance.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_player.h"
#include "field/hud/fm_marquee_manager.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "field/world/field_world_hooks.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/particle/effect_random.h"
#include "mix/recipeidea/goal_progress.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/png_image.h"
#include "platform/d3d9/snapshots.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/win32/win32.h"
#include "save/achievement/achievement_event.h"
#include "save/modes/slot_files.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_party.h"
#include "sound/calls/sound_calls.h"
#include "system/files/resource_service.h"
#include "system/input/standard_devices.h"
#include "testing/golden_image.h"
#include "testing/key_log_writer.h"
#include "testing/known_answer.h"
#include "testing/scoped_env.h"
#include "widgets/screen/ipu.h"
#include "widgets/screen/pad_log.h"

namespace vantor::key_log_run {

namespace fs = std::filesystem;
using title_run::Capture;
using title_run::Script;
using title_run::ScriptPart;
using z64test::GoldenFrame;

// What makes one flow's run: its name and the lines its trace keeps.
struct Flow {
    const char* name;            // "title": testdata/title_run.txt, golden/title_<name>.png
    const char* updateVariable;  // rewrites the trace when "1"
    const char* traceHeader;     // the trace file's comment
    bool bootLogo;               // the boot's first fully opaque logo captured as "boot_logo"
    bool titleSteps;             // the title's step as each frame ends
    bool fieldLines;             // the field's lines and the player's every 30 frames
    bool clockLines = false;     // the game clock's day and time whenever they change
    bool slotLines = false;      // every slot file written: its slot, bytes and result
};

constexpr char kTestData[] = "src/app/entry/testdata/";
constexpr char kGolden[] = "src/app/entry/golden";
constexpr char kOutput[] = "golden_output";
// The capture the run takes of its own during the boot: the first frame on which the boot shows
// its first logo fully opaque.
constexpr char kBootLogo[] = "boot_logo";
// Canonical button order equals the device's (the recorded menu run's pad).
constexpr std::uint32_t kPad = 0x333111FF;
constexpr unsigned kSeed = 62;
// Frames the boot may take before the run gives up (it rests in its last state until the load
// step is done; frames without pixels are cheap).
constexpr long kBootFrames = 2'000'000;
// Frames each step of the slowed boot's data loaders is held for.
constexpr long kHeldFrames = 30;
// Frames the first part may run before free walking on the field.
constexpr std::int32_t kFieldWaitFrames = 20'000;
// Idle reads after each part's last line, so that playback never loops back to its start within
// a run.
constexpr std::int32_t kIdleReads = 40'000;
// The player's line every so many frames.
constexpr std::int32_t kPlayerLineFrames = 30;
// The recipe-idea goal a run's goal lines set.
constexpr char kRunGoalName[] = "Learn the healing salve";
constexpr std::int32_t kRunGoalAchievement = 120;
// Enemy symbols farther than this (centimetres, in the ground plane) from the player are not
// traced.
constexpr float kSymbolLineReach = 4000.0f;

enum class Input { playback, recording };

// Frames the game thread has begun, for the slowed boot's pause (loading threads read it).
inline std::atomic<long> g_frames{0};
inline std::atomic<long> g_heldSteps{0};

// The slowed boot: once the logos show (the game thread then waits for no loader), each data
// loader step waits for the game thread to run kHeldFrames frames.
inline void slowPause() {
    if (SequenceBoot::publishedState() < 3) return;
    const long until = g_frames.load() + kHeldFrames;
    g_heldSteps.fetch_add(1);
    while (g_frames.load() < until && !vantor::gameDataExitRequested()) std::this_thread::yield();
}

inline std::string describeLayer(const GameModeManager* manager, int layer) {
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

// The first frame of free walking: the normal field state on top, no event running, a player.
inline bool isFreeWalking() {
    const FMStateCore* states = FMStateCore::instance();
    if (states == nullptr || states->getCurrentStateType() != FMStateCore::kTypeNormal)
        return false;
    const GameModeManager* manager = currentSequence();
    const EventRunner* runner = manager != nullptr ? manager->getEventRunner() : nullptr;
    if (runner == nullptr || runner->isRunning()) return false;
    return FMPlayer::instance() != nullptr;
}

inline std::string roundedCentimetres(float value) {
    return std::to_string(static_cast<long>(std::lround(value)));
}

class KeyLogRunApp : public TolmApp {
public:
    KeyLogRunApp(const Flow& flow, const Script& script, Input input, d3d9::Script& device,
                 bool everyFrame)
        : m_flow(flow),
          m_script(script),
          m_input(input),
          m_device(device),
          m_everyFrame(everyFrame) {
        s_current = this;
        setSoundCallHook(&onSoundCall);
        if (m_flow.fieldLines) setFieldTraceHook(&onFieldLine);
        if (m_flow.slotLines) setSlotWriteObserver(&onSlotWritten);
        setBattleLoadWait(&waitForBattleLoads);
    }
    ~KeyLogRunApp() override {
        setBattleLoadWait(nullptr);
        if (m_flow.slotLines) setSlotWriteObserver(nullptr);
        if (m_flow.fieldLines) setFieldTraceHook(nullptr);
        setSoundCallHook(nullptr);
        s_current = nullptr;
    }

    // A battle's opening waits here for the loading thread (bounded: a loader held by the frame
    // count gives up), so that its start does not move with the thread's speed.
    static void waitForBattleLoads(BtlContext& battle) {
        for (int i = 0; i < 5000 && !battle.sceneReady(); ++i) {
            for (int channel = 0; channel < vantor::kResourceChannels; ++channel)
                vantor::drainResourceChannel(channel);
            if (!battle.sceneReady()) win32::Sleep(1);
        }
    }

    int onUpdate(float frameTime) override {
        g_frames.fetch_add(1);
        keepCapture();
        if (m_handedOver) {
            ++m_frame;
            const ScriptPart& part = m_script.parts[m_part];
            for (const std::int32_t f : part.collapses)
                if (f == m_frame) collapse();
            for (const title_run::Pending& p : part.pendings)
                if (p.frame == m_frame) raisePending(p.request);
            for (const title_run::LifePoints& l : part.lifePoints)
                if (l.frame == m_frame) setLifePoints(l);
            for (const title_run::Goal& g : part.goals)
                if (g.frame == m_frame) setGoal(g);
            for (const title_run::Post& p : part.posts)
                if (p.frame == m_frame) postMarquee(p);
            for (const title_run::FillBasket& f : part.fills)
                if (f.frame == m_frame) fillBasket(f.free);
            for (const title_run::Setting& t : part.settings)
                if (t.frame == m_frame) applySetting(t);
            for (const Capture& c : part.captures) {
                if (c.frame != m_frame) continue;
                m_capturing = c.name;
                m_device.rasterize = true;
            }
            if (m_part + 1 == m_script.parts.size() && m_frame == stopFrame) {
                traceLine("stop");
                vantor::requestExit();
            } else if (m_part + 1 == m_script.parts.size() && m_frame > m_script.end) {
                problems.push_back("the run had not ended by frame " +
                                   std::to_string(m_script.end) + partName());
                vantor::requestExit();
            } else if (m_part + 1 < m_script.parts.size() && m_frame > kFieldWaitFrames) {
                problems.push_back("no free walking on the field by frame " +
                                   std::to_string(kFieldWaitFrames));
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
            if (++m_bootFrames >= kBootFrames) {
                problems.push_back("no hand-over to the title");
                vantor::requestExit();
            }
            return result;
        }
        noteModes();
        if (m_flow.clockLines) noteClock();
        if (m_flow.fieldLines) {
            notePlayer();
            checkFinite();
        }
        if (exitRequested.load() != 0) {
            releasePadLog();
            return result;
        }
        if (m_part + 1 < m_script.parts.size() && isFreeWalking()) startFieldPart();
        prepareInput(m_frame + 1);
        return result;
    }

    int onFinalize() override {
        keepCapture();
        releasePadLog();
        return TolmApp::onFinalize();
    }

    // The key log of a part as the run plays it: its lines, then idle reads.
    static std::vector<std::uint8_t> keyLogOf(const ScriptPart& part) {
        z64test::KeyLogOptions options;
        options.frames = z64test::keyLogLength(part.pad) + kIdleReads;
        return z64test::writeKeyLog(part.pad, options);
    }
    static bool writeKeyLogFile(const fs::path& path, const ScriptPart& part) {
        const std::vector<std::uint8_t> log = keyLogOf(part);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(log.data()),
                  static_cast<std::streamsize>(log.size()));
        return static_cast<bool>(out);
    }

    // The trace (boot states, then frame lines), the captured frames and what went wrong.
    std::vector<std::string> trace;
    std::vector<GoldenFrame> captures;
    std::vector<std::string> problems;
    // Recording: each frame with the number of the pad's first read in it.
    std::vector<std::string> polls;
    std::int32_t lastFrame() const { return m_frame; }
    bool handedOver() const { return m_handedOver; }
    // Whether the run reached the script's field part (always, for a script of one part).
    bool reachedLastPart() const { return m_part + 1 == m_script.parts.size(); }
    long bootFrames() const { return m_bootFrames; }

    int padDevice = -1;
    int keyboardDevice = -1;
    // A frame of the last part at which the run ends as a window closed would end it (-1: the
    // script's own end).
    std::int32_t stopFrame = -1;

protected:
    void onTitleHandOver() override {
        m_handedOver = true;
        m_frame = -1;
        win32::srand(kSeed);
        // The effects' own generator too: draws before the hand-over (the boot's length) do not
        // reach the run's particles.
        mgfx::effectRandomSeed(kSeed);
        m_polls = 0;
        auto* log = new PadLog();
        log->createStreams();
        if (m_input == Input::playback) {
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
        if (KeyLogRunApp* app = s_current) app->setPadHardware(++app->m_polls);
    }

    static void onSoundCall(const char* line) {
        KeyLogRunApp* app = s_current;
        if (app != nullptr && app->m_handedOver) app->traceLine(line);
    }

    static void onSlotWritten(const char* path, std::uint64_t bytes, std::int32_t result) {
        KeyLogRunApp* app = s_current;
        if (app == nullptr || !app->m_handedOver) return;
        // The slot is the number that ends the path ("SAVEDATA:SAVEDATA/GAMEDATA00").
        const std::string name = path != nullptr ? path : "";
        const std::size_t digits = name.find_last_not_of("0123456789") + 1;
        const std::string number = name.substr(digits);
        app->traceLine("slot " + (number.empty() ? "?" : std::to_string(std::stoi(number))) +
                       " written " + std::to_string(bytes) + " result " + std::to_string(result));
    }

    // A member's LP set to a share of its maximum, as a battle would leave it.
    void setLifePoints(const title_run::LifePoints& line) {
        vantor::PartyMember* member = getPartyData(line.member);
        if (member == nullptr) {
            problems.push_back("frame " + std::to_string(m_frame) + ": lp of member " +
                               std::to_string(line.member) + " without its record");
            return;
        }
        member->setParam(2, member->getParam(75) * line.percent / 100);
        traceLine("lp " + std::to_string(line.member) + " " + std::to_string(member->getParam(2)) +
                  " of " + std::to_string(member->getParam(75)));
    }

    // The recipe-idea goal's progress as synthesis would leave it: shown at `from`, now at
    // `to`.
    void setGoal(const title_run::Goal& line) {
        setGoalRecord(kRunGoalName, kRunGoalAchievement, line.from, line.to);
        traceLine("goal " + std::to_string(line.from) + " " + std::to_string(line.to));
    }

    // A marquee message posted as its sources post theirs.
    void postMarquee(const title_run::Post& line) {
        FMMarqueeManager* marquee = FMMarqueeManager::instance();
        if (marquee == nullptr) {
            problems.push_back("frame " + std::to_string(m_frame) + ": post without a field");
            return;
        }
        const bool posted = marquee->post(line.key, line.value, line.kind);
        traceLine("post " + std::to_string(line.key) + " " + std::to_string(line.value) + " " +
                  std::to_string(line.kind) + (posted ? "" : " refused"));
    }

    // The basket filled with materials 0..3 of quality 10, one a slot, until `free` slots are
    // left.
    void fillBasket(std::int32_t free) {
        vantor::ItemBasket& basket = vantor::itemBasket();
        std::int32_t added = 0;
        while (basket.capacity() - basket.usedCount() > free) {
            vantor::ItemInstance item;
            item.clear();
            item.setItem(added % 4);
            item.quality = 10.0f;
            item.size = 1;
            item.updateShape();
            if (basket.add(item, 1, false) < 0) break;
            ++added;
        }
        // With fewer slots free, the filler stacks (items 0..3) go, the last first.
        std::int32_t taken = 0;
        while (basket.capacity() - basket.usedCount() < free) {
            std::vector<vantor::ItemRef> stacks;
            basket.collectAll(stacks);
            const vantor::ItemInstance* filler = nullptr;
            for (const vantor::ItemRef& ref : stacks)
                if (ref.item != nullptr && ref.item->itemId >= 0 && ref.item->itemId <= 3)
                    filler = ref.item;
            if (filler == nullptr) break;
            const vantor::ItemInstance copy = *filler;
            if (!basket.remove(copy)) break;
            ++taken;
        }
        traceLine("fill-basket " + std::to_string(added) + " added, " +
                  (taken > 0 ? std::to_string(taken) + " taken, " : std::string()) +
                  std::to_string(basket.usedCount()) + " of " + std::to_string(basket.capacity()));
    }

    // The harness's settings: the party's level and an event work flag, standing for the story.
    void applySetting(const title_run::Setting& line) {
        if (line.kind == "level") {
            for (std::int32_t i = 0; i < kLastBattleFlagCount; ++i)
                if (vantor::PartyMember* member = getPartyData(i)) member->setLevel(line.a);
            traceLine("level " + std::to_string(line.a));
        } else if (line.kind == "flag") {
            setEventFlag(line.a, line.b);
            traceLine("flag " + std::to_string(line.a) + " " + std::to_string(line.b));
        } else if (line.kind == "result") {
            battleRunOutcome = line.a;
            traceLine("result " + std::to_string(line.a));
        } else if (line.kind == "item") {
            putItem(line);
        } else if (line.kind == "clock") {
            // As the calendar menu moves it on (the time of day and its effects follow); a time
            // before the clock's is set as it stands.
            const TimeOfDay now = getClockTime();
            const std::int64_t minutes =
                (static_cast<std::int64_t>(line.a) - getCalendarDay()) * 24 * 60 +
                (line.b - now.hour) * 60 + (line.c - now.minute);
            if (minutes >= 0 && minutes <= INT32_MAX) {
                advanceClock(0, 0, static_cast<std::int32_t>(minutes), 1);
            } else {
                setCalendarDay(line.a);
                setClockTime(line.b, line.c);
            }
            traceLine("clock set day " + std::to_string(line.a) + " " + std::to_string(line.b) +
                      ":" + std::to_string(line.c));
        } else if (line.kind == "idea") {
            setRecipeIdeaState(line.a, line.b);
            fieldWorldHooks().recipeIdeaPending = true;
            traceLine("idea " + std::to_string(line.a) + " " + std::to_string(line.b));
        } else {
            useItem(line.a);
        }
    }

    // Count single copies of the item (of the line's quality when it gives one) into the basket,
    // the workshop container or the temporary container, each in a slot of its own, standing for
    // what trips and screens bring.
    void putItem(const title_run::Setting& line) {
        vantor::ItemBox* box = &vantor::itemBasket();
        if (line.box == "container") box = &vantor::itemContainer();
        if (line.box == "temporary") box = &vantor::itemTempContainer();
        vantor::ItemInstance item;
        item.clear();
        item.setItem(line.a);
        if (line.d >= 0) item.quality = static_cast<float>(line.d);
        std::int32_t stored = 0;
        if (box->add(item, line.b, false, &stored) < 0 || stored != line.b) {
            problems.push_back("frame " + std::to_string(m_frame) + ": no room for item " +
                               std::to_string(line.a) + " in the " + line.box);
            return;
        }
        traceLine("item " + line.box + " " + std::to_string(line.a) + " x" +
                  std::to_string(line.b) + ", " + std::to_string(box->usedCount()) + " used");
    }

    // The sample items' effects the use-item states read, given to a stack the run makes.
    static std::int32_t fieldItemEffect(std::int32_t item) {
        switch (item) {
            case 356:
                return 1471;
            case 357:
                return 1472;
            case 359:
                return 1473;
            case 360:
                return 1474;
            case 364:
                return 1475;
            default:
                return -1;
        }
    }

    // What the main menu's item screen does: a stack of the item into the basket when the party
    // carries none, one use taken off it, the item-used event, and the field's request.
    void useItem(std::int32_t itemId) {
        vantor::ItemBasket& basket = vantor::itemBasket();
        std::vector<vantor::ItemRef> found;
        if (basket.collectItemId(itemId, found) == 0 || found.empty()) {
            vantor::ItemInstance item(itemId);
            if (const std::int32_t effect = fieldItemEffect(itemId); effect >= 0)
                item.addEffect(effect);
            if (item.uses <= 0) item.uses = 1;
            if (basket.add(item, 1, false) < 0) {
                problems.push_back("frame " + std::to_string(m_frame) + ": no room for item " +
                                   std::to_string(itemId));
                return;
            }
            found.clear();
            basket.collectItemId(itemId, found);
        }
        if (found.empty() || found.front().item == nullptr) return;
        vantor::ItemInstance& stack = *found.front().item;
        if (stack.uses > 0) --stack.uses;
        AchievementEvent event;
        event.setItemUsed(&stack, nullptr);
        FMWorld* world = FMWorld::instance();
        const FMCharacterCore* characters = FMCharacterCore::instance();
        if (world == nullptr || characters == nullptr) {
            problems.push_back("frame " + std::to_string(m_frame) + ": use without a field");
            return;
        }
        world->pushUseItemRequest(stack, characters->getPlayerCharaId());
        traceLine("use " + std::to_string(itemId) + " uses " + std::to_string(stack.uses));
    }

    // A pending request of the field world whose source comes later.
    void raisePending(const std::string& request) {
        FMWorld* world = FMWorld::instance();
        if (world == nullptr) {
            problems.push_back("frame " + std::to_string(m_frame) + ": pending " + request +
                               " without a field");
            return;
        }
        if (request == "discard") {
            world->containerCheckArmed = true;
            fieldWorldHooks().containerItemsToGiveUp = 1;
        } else {
            world->autoReplenishCheckArmed = true;
            fieldWorldHooks().replenishDue = true;
        }
        traceLine("pending " + request);
    }

    void noteClock() {
        const std::int32_t day = getCalendarDay();
        const TimeOfDay time = getClockTime();
        char text[48];
        std::snprintf(text, sizeof text, "clock day %d %02d:%02d", static_cast<int>(day),
                      static_cast<int>(time.hour), static_cast<int>(time.minute));
        if (m_clock == text) return;
        m_clock = text;
        traceLine(text);
    }

    static void onFieldLine(const std::string& line) {
        KeyLogRunApp* app = s_current;
        if (app != nullptr && app->m_handedOver) app->traceLine(line);
    }

    void traceLine(const std::string& line) {
        trace.push_back(std::to_string(m_frame) + " " + line);
    }

    std::string partName() const {
        return m_script.hasFieldPart() ? (m_part == 0 ? " (before the field)" : " of the field")
                                       : "";
    }

    void noteBootState() {
        const std::int32_t state = SequenceBoot::publishedState();
        if (state < 0 || state == m_bootState) return;
        m_bootState = state;
        trace.push_back("boot " + std::to_string(state));
    }

    void noteModes() {
        const GameModeManager* manager = currentSequence();
        for (int layer = 0; layer < 2; ++layer) {
            const std::string stack = describeLayer(manager, layer);
            if (stack == m_layers[layer]) continue;
            m_layers[layer] = stack;
            traceLine("layer" + std::to_string(layer) + " " + stack);
        }
        if (!m_flow.titleSteps) return;
        const Title* title = currentTitle();
        const std::string step = title != nullptr ? std::to_string(title->currentStep()) : "-";
        if (step != m_titleStep) {
            m_titleStep = step;
            traceLine("title " + step);
        }
    }

    // The player's position in centimetres and its motion tag; the sound listener's position and
    // each line voice's sound and position; then each enemy symbol within kSymbolLineReach of
    // it: its symbol id, position and AI mode.
    void notePlayer() {
        const FMPlayer* player = FMPlayer::instance();
        if (player == nullptr || m_frame < 0 || m_frame % kPlayerLineFrames != 0) return;
        const Vector4 at = player->getPosition();
        traceLine("player " + roundedCentimetres(at.x) + " " + roundedCentimetres(at.y) + " " +
                  roundedCentimetres(at.z) + " motion " + std::to_string(player->motionTag));
        if (const FMSoundCore* sound = FMSoundCore::instance()) {
            const FMSoundCore::Listener& listener = sound->lastListener();
            if (listener.set)
                traceLine("listener " + roundedCentimetres(listener.position.x) + " " +
                          roundedCentimetres(listener.position.y) + " " +
                          roundedCentimetres(listener.position.z));
            for (const FMSoundCore::LineVoice& voice : sound->lineVoices())
                traceLine("line voice " + std::to_string(voice.id) + " " +
                          roundedCentimetres(voice.position.x) + " " +
                          roundedCentimetres(voice.position.y) + " " +
                          roundedCentimetres(voice.position.z));
        }
        const FMCharacterCore* characters = FMCharacterCore::instance();
        if (characters == nullptr) return;
        for (std::int32_t i = 0; i < characters->getEnemyCount(); ++i) {
            const FMEnemy* symbol = characters->getEnemyAt(i);
            if (symbol == nullptr) continue;
            const Vector4 p = symbol->getPosition();
            if (std::hypot(p.x - at.x, p.z - at.z) > kSymbolLineReach) continue;
            traceLine("symbol " + std::to_string(symbol->getSymbolId()) + " " +
                      roundedCentimetres(p.x) + " " + roundedCentimetres(p.y) + " " +
                      roundedCentimetres(p.z) + " ai " + std::to_string(symbol->getAiMode()));
        }
    }

    // Every frame: the player's position and the field camera's eye, target and view-projection
    // are finite numbers (the first frame that breaks it is named).
    void checkFinite() {
        if (m_nonFiniteSeen) return;
        const auto finite = [](const float* values, int count) {
            for (int i = 0; i < count; ++i)
                if (!std::isfinite(values[i])) return false;
            return true;
        };
        std::string what;
        if (const FMPlayer* player = FMPlayer::instance()) {
            const Vector4 at = player->getPosition();
            const float p[3] = {at.x, at.y, at.z};
            if (!finite(p, 3)) what = "the player's position";
        }
        const FMCamera* holder = FMCamera::instance();
        if (const Camera* camera = holder != nullptr ? holder->camera() : nullptr) {
            if (!finite(camera->eye, 3) || !finite(camera->target, 3) ||
                !finite(camera->viewProjection, 16))
                what += what.empty() ? "the field camera" : " and the field camera";
        }
        if (what.empty()) return;
        m_nonFiniteSeen = true;
        problems.push_back("frame " + std::to_string(m_frame) + partName() + ": " + what +
                           " not finite");
    }

    // The end of the first part: the field part's lines count from the next frame, its key log
    // plays from the next read.
    void startFieldPart() {
        trace.push_back("field");
        ++m_part;
        m_frame = -1;
        if (m_input == Input::recording) {
            // The field part's lines from the next read on; the recording goes on.
            polls.push_back("field");
            m_polls = 0;
            setPadHardware(0);
            return;
        }
        PadLog* log = PadLog::instance();
        if (log == nullptr) {
            problems.push_back("no key log at the field point");
            return;
        }
        log->stopPlayback();
        if (!writeKeyLogFile("keylog.dat", m_script.parts[m_part]))
            problems.push_back("the field part's key log could not be written");
        log->startPlayback();
    }

    // The keyboard's Escape for the next frame's poll; the recording ends once the pad has been
    // read for every line.
    void prepareInput(std::int32_t next) {
        const ScriptPart& part = m_script.parts[m_part];
        // A press held over the field point is let go.
        if (next == 0 && m_part > 0) dinput::Hardware::keyUp(keyboardDevice, dinput::DIK_ESCAPE);
        for (const std::int32_t f : part.escapes) {
            if (f == next) dinput::Hardware::keyDown(keyboardDevice, dinput::DIK_ESCAPE);
            if (f == next - 1) dinput::Hardware::keyUp(keyboardDevice, dinput::DIK_ESCAPE);
        }
        if (m_input != Input::recording) return;
        polls.push_back(std::to_string(next) + " " + std::to_string(m_polls));
        if (m_recording && m_part + 1 == m_script.parts.size() &&
            m_polls >= z64test::keyLogLength(part.pad)) {
            if (PadLog* log = PadLog::instance()) log->stopRecording();
            m_recording = false;
        }
    }

    // The script's pad lines on the pad itself for its read number 'poll' since the hand-over.
    void setPadHardware(std::int32_t poll) {
        z64test::KeyLogHardware hardware;
        if (!z64test::keyLogHardwareAt(m_script.parts[m_part].pad, poll, true, &hardware)) {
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
        if (!m_flow.bootLogo || m_bootLogoSeen) return;
        vantor::VNSequenceManager* sequences = getSequenceManager();
        auto* boot = sequences != nullptr ? dynamic_cast<SequenceBoot*>(sequences->top()) : nullptr;
        const Ipu* logo = boot != nullptr ? boot->picture(1) : nullptr;
        if (logo == nullptr || !logo->isShown() || logo->isFading() || logo->opacity() < 1.0f)
            return;
        m_bootLogoSeen = true;
        m_capturing = kBootLogo;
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

    static inline KeyLogRunApp* s_current = nullptr;

    const Flow& m_flow;
    const Script& m_script;
    const Input m_input;
    d3d9::Script& m_device;
    const bool m_everyFrame;
    bool m_handedOver = false;
    bool m_recording = false;
    std::size_t m_part = 0;
    std::int32_t m_frame = -1;
    std::int32_t m_polls = 0;
    long m_bootFrames = 0;
    std::int32_t m_bootState = -1;
    std::string m_layers[2];
    std::string m_titleStep;
    std::string m_clock;
    std::string m_capturing;
    bool m_bootLogoSeen = false;
    bool m_nonFiniteSeen = false;
};

inline std::string readRunFile(const std::string& relative) {
    const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer(relative);
    return std::string(bytes.begin(), bytes.end());
}

// The fixture of one flow's runs: a fresh copy of sample-data/ and of the documents folder, the
// stepped clock, a pad and a keyboard, the snapshot policy. The flow is given by the test class
// that derives from it.
class KeyLogRun : public framework_test::SampleDataRun {
protected:
    explicit KeyLogRun(const Flow& runFlow) : flow(runFlow) {}

    std::string scriptPath() const { return std::string(kTestData) + flow.name + "_run.txt"; }
    std::string tracePath() const { return std::string(kTestData) + flow.name + "_run.trace"; }

    void SetUp() override {
        SampleDataRun::SetUp();
        if (HasFatalFailure()) return;
        const std::string error = title_run::parseScript(readRunFile(scriptPath()), script);
        ASSERT_EQ(error, "") << scriptPath();
        outputFolder = fs::path(oldDirectory) / kOutput;
        dinput::Hardware::reset();
        wmi::Host::reset();
        padDevice = dinput::Hardware::addPad(kPad, 32);
        keyboardDevice = dinput::Hardware::addKeyboard();
        // Y axes at 1 read as centred (the pad reports 1 minus the raw value).
        dinput::Hardware::padState(padDevice).lY = 1;
        dinput::Hardware::padState(padDevice).lRz = 1;
        g_frames = 0;
        g_heldSteps = 0;
        // The pending requests a run's `pending` lines raised are not the next run's.
        fieldWorldHooks() = FieldWorldHooks{};
        // Nor are the battle results its `result` lines named.
        battleRunOutcome = -1;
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

    // One whole run; checks its trace (from the field line on when fieldPartOnly) and pictures,
    // or rewrites them when asked to and allowed.
    void runAndCheck(Input input, bool mayUpdate, bool fieldPartOnly = false) {
        runScript(input);
        if (HasFatalFailure()) return;
        checkTrace(trace, mayUpdate, fieldPartOnly);
        // The script's captures and the boot's logo.
        std::size_t expected = flow.bootLogo ? 1 : 0;
        for (const ScriptPart& part : script.parts) expected += part.captures.size();
        EXPECT_EQ(captures.size(), expected);
        for (const GoldenFrame& frame : captures) checkPicture(frame, mayUpdate);
    }

    // One whole run without comparing: its trace (ending with the exit line), exit code and
    // captures kept; what went wrong in the run itself fails the test.
    void runScript(Input input) {
        if (input == Input::playback) {
            ASSERT_TRUE(KeyLogRunApp::writeKeyLogFile(game / "keylog.dat", script.parts[0]));
        }
        KeyLogRunApp app(flow, script, input, factory->script(), everyFrame);
        app.padDevice = padDevice;
        app.keyboardDevice = keyboardDevice;
        app.stopFrame = stopFrame;
        const int code = run(app);
        for (const std::string& problem : app.problems) ADD_FAILURE() << problem;
        trace = app.trace;
        captures = app.captures;
        ASSERT_TRUE(app.handedOver()) << output;
        EXPECT_TRUE(app.reachedLastPart()) << "the field part was not reached";
        trace.push_back(std::to_string(app.lastFrame()) + " exit " + std::to_string(code));
        exitCode = code;
        bootFrames = app.bootFrames();
        if (!app.polls.empty()) {
            // For the script's author: the pad's read numbers by frame.
            std::error_code error;
            fs::create_directories(outputFolder, error);
            std::ofstream out(outputFolder / (std::string(flow.name) + "_run_polls.txt"),
                              std::ios::binary);
            out << "# frame, number of the pad's first read in it (the script's pad lines)\n";
            for (const std::string& line : app.polls) out << line << "\n";
        }
    }

    bool traceUpdating() const {
        const char* v = std::getenv(flow.updateVariable);
        return v != nullptr && std::string(v) == "1";
    }

    // The lines from the field line on (all of them without one).
    static std::vector<std::string> fieldPart(const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == "field")
                return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
        }
        return lines;
    }

    void checkTrace(const std::vector<std::string>& trace, bool mayUpdate, bool fieldPartOnly) {
        std::string text = flow.traceHeader;
        for (const std::string& line : trace) text += line + "\n";
        if (mayUpdate && traceUpdating()) {
            std::ofstream(z64test::sourceRoot() / tracePath(), std::ios::binary) << text;
            return;
        }
        std::vector<std::string> expected = title_run::traceLines(readRunFile(tracePath()));
        std::vector<std::string> actual = trace;
        if (fieldPartOnly) {
            expected = fieldPart(expected);
            actual = fieldPart(actual);
        }
        const std::string difference = title_run::firstTraceDifference(expected, actual);
        if (difference.empty()) return;
        std::error_code error;
        fs::create_directories(outputFolder, error);
        const fs::path written =
            outputFolder / (std::string(flow.name) + "_run_" + caseName() + ".trace");
        std::ofstream(written, std::ios::binary) << text;
        ADD_FAILURE() << difference << (fieldPartOnly ? " in the field part" : "") << " ("
                      << tracePath() << "; actual trace " << written.string() << ", rewrite with "
                      << flow.updateVariable << "=1)";
    }

    void checkPicture(const GoldenFrame& frame, bool mayUpdate) {
        SCOPED_TRACE(frame.name);
        const std::string name = std::string(flow.name) + "_" + frame.name;
        const fs::path expected = z64test::sourceRoot() / kGolden / (name + ".png");
        if (mayUpdate && z64test::goldenUpdating()) {
            EXPECT_TRUE(d3d9::writePng(expected.c_str(), frame.width, frame.height,
                                       frame.bgra.data(), frame.width * 4, false))
                << expected;
            return;
        }
        GoldenFrame named = frame;
        named.name = name;
        const std::string failure =
            z64test::goldenCompare(named, expected, outputFolder / caseName());
        if (!failure.empty()) ADD_FAILURE() << failure;
    }

    // The capture the script names at a frame of a part; -1 when none.
    std::int32_t captureFrame(const std::string& name) const {
        for (const ScriptPart& part : script.parts) {
            for (const Capture& c : part.captures)
                if (c.name == name) return c.frame;
        }
        return -1;
    }

    static std::string caseName() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    const Flow& flow;
    // The game window's pump steps the clock by 1/60 s a pass.
    z64test::ScopedEnv steppedClock{"Z64_STEPPED_CLOCK", std::string("1")};
    Script script;
    fs::path outputFolder;
    int padDevice = -1;
    int keyboardDevice = -1;
    bool everyFrame = false;
    // The field part's frame at which the run is ended early (-1: it plays to its end).
    std::int32_t stopFrame = -1;
    long bootFrames = 0;
    int exitCode = -1;
    std::vector<std::string> trace;
    std::vector<GoldenFrame> captures;
};

}  // namespace vantor::key_log_run
