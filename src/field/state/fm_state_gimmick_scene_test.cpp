// The gimmicks with a scene before their hand-over (well, its pick variant, water, item-use spot,
// breakable object) and the message gimmicks (item and flag), over a bare field world with
// placed gimmicks, a scripted field mode and a scripted break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/last_location.h"
#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "data/items/item_data.h"
#include "data/items/item_services_test_support.h"
#include "data/tables/system_messages.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/services/event_area_services.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "field/state/fm_state_change_field_map.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_gimmick_item_scene.h"
#include "field/state/fm_state_gimmick_message.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_gimmick_warp.h"
#include "field/state/fm_state_normal.h"
#include "field/world/field_mode_link.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "scene/chara/chara_base.h"
#include "sound/calls/sound_calls.h"
#include "system/files/data/coded_file_test_support.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/screen/contrast.h"

namespace fm_state_gimmick_scene_test {

using fm_state_gimmick_test_support::QuietNormalLink;
using fm_state_gimmick_test_support::RecordingModeLink;
namespace {

using namespace gimmick_core_test_support;
using Lines = std::vector<std::string>;
using Words = std::vector<std::int32_t>;

// Map 20: the warp tests spell that number out in their expected lines ("changeMap 20 ...",
// "MAP_CHANGE_BEFORE 0 20 ..."), so those strings have to change with this value.
constexpr std::int32_t kFieldMap = fm_gimmick_test::kMap;
// Frame bounds in the tests follow from this step: a black-out of 0.3 s takes about 0.3 * 60 = 18
// frames.
constexpr float kFrame = 1.0f / 60.0f;
// Stands alone as the last list of a built event, and also closes the brain-mode command that
// controlGivenBack looks for.
constexpr std::int32_t kEnd = 0x7f000000;
constexpr std::int32_t kSetBrainMode = 0x71000009;
constexpr std::int32_t kWellKind = 26;       // action 26
constexpr std::int32_t kBarrelKind = 22;     // action 23, stands in for the other gimmicks
constexpr std::int32_t kTemplateGroup = 32;  // one row: item 421, quality 60..70
constexpr std::int32_t kTemplateItem = 421;

// The sound hook is a plain function pointer and carries no fixture, so its lines go into this
// static. It outlives each test, which is why SetUp clears it.
Lines& soundLines() {
    static Lines lines;
    return lines;
}
// Copies the text, so the caller's buffer may be reused once the hook returns.
void keepSound(const char* line) { soundLines().emplace_back(line); }

// The field mode as the states reach it: its runner and the commands it runs.
using SceneLink = RecordingModeLink;

// The chosen events start; the tests end them.
class SceneBridges : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    // Accepts each event and keeps only its index. Nothing runs here, so the event state stays on
    // the stack until a test pops it.
    bool startEvent(const EventStartParam& param) override {
        started.push_back(param.eventIndex);
        return true;
    }
    std::vector<std::int32_t> started;
};

// Lets a test choose the costume answer, which decides the voice pair, and records who was asked
// so that the number of questions can be checked too.
class Costumes : public EventDollMakeServices {
public:
    bool isWearingDefaultCostume(std::int32_t character) override {
        asked.push_back(character);
        return wearingDefault;
    }
    bool wearingDefault = true;
    std::vector<std::int32_t> asked;
};

// The break's calls, recorded; a model only when the test gives one.
class RecordingBreak : public FMBreakObjLink {
public:
    // Writes origin into `at` even when it returns null, so a test can tell apart "no model" and
    // "no position". The model is not owned here.
    vantor::VNCharacterBase* replaceModel(std::int32_t gimmickId, std::int32_t charaId,
                                          Vector4& at) override {
        calls.push_back("replace " + std::to_string(gimmickId) + " " + std::to_string(charaId));
        at = origin;
        return model;
    }
    void playMotion(vantor::VNCharacterBase& target) override {
        // Compares addresses, so the line "motion of the model" proves that the state passed on
        // the very model replaceModel returned.
        calls.push_back(&target == model ? "motion of the model" : "motion elsewhere");
    }
    void spawnEffect(std::int32_t number, const Vector4& at, const Vector4& scale, float startValue,
                     const Vector4& colour) override {
        spawned.push_back({number, at, scale, startValue, colour});
    }
    // Holds the vectors by value: spawnEffect receives references that need not outlive the call,
    // while the test reads them later.
    struct Spawn {
        std::int32_t number;
        Vector4 at, scale;
        float start;
        Vector4 colour;
    };
    // Null means the swap gave no model; the break then plays no motion and spawns no effect, but
    // is still heard and still hands over.
    vantor::VNCharacterBase* model = nullptr;
    Vector4 origin{0.0f, 0.0f, 0.0f, 0.0f};
    Lines calls;
    std::vector<Spawn> spawned;
};

// Drives the gimmick states on a real state stack, with recorders at each outlet. A test places a
// gimmick, requests its state and calls frame(); endBuiltEvent() and endHandOver() take the place
// of the event and the collect state, which do not end by themselves here. The normal state stays
// at the bottom, so a depth of 1 means that the gimmick's state has gone.
class ItemSceneStateTest : public fm_gimmick_test::GimmickFixture<z64test::RootFolderTest> {
protected:
    void SetUp() override {
        GimmickFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // setup would go on over a half-built world.
        if (HasFatalFailure()) return;
        soundLines().clear();
        // The hook and the links below are registered as raw pointers, most of them to members of
        // this fixture. TearDown has to set each back to null before those members die.
        setSoundCallHook(&keepSound);
        setFMStateNormalLink(&quiet);
        setFieldModeLink(&link);
        setEventBridgeServices(&bridges);
        setEventDollMakeServices(&costumes);
        setFMBreakObjLink(&breaks);
        resetEventProgress();
        // Takes each gather point off the field map, so that none is set to kFieldMap when a test
        // enters it.
        for (std::int32_t i = 0; i < kGatherPointCount; ++i) collect.pointForTest(i)->map = -1;
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // Item ids index this table, so 947 entries allow ids 0 to 946. That covers the small ids
        // the tests pick up and the template item 421.
        vantor::itemData().items.resize(947);
        // Starts the win32 random sequence at the same point for each test, so whatever draws from
        // it repeats from run to run.
        win32::srand(5);
        // Comes after the links are set, so the first state already finds the recorders. It takes
        // index 0 of the stack, and requested states go on top of it.
        states->pushNormal();
    }
    void TearDown() override {
        // States left on the stack are destroyed first, while the links, the item data and the
        // gimmicks they may reach as they leave are still there.
        FMStateCore::destroy();
        pad.reset();
        // The stack was just destroyed, so the fixture's pointer to it must not be used again.
        states = nullptr;
        vantor::ItemData::destroy();
        resetEventProgress();
        setFMBreakObjLink(nullptr);
        setEventDollMakeServices(nullptr);
        setEventBridgeServices(nullptr);
        setFieldModeLink(nullptr);
        setFMStateNormalLink(nullptr);
        setSoundCallHook(nullptr);
        vantor::SystemMessageTables::destroy();
        GimmickFixture::TearDown();
    }

    // One gimmick of the kind on the field map; its id (0).
    std::int32_t placeOne(std::int32_t kind, const std::vector<std::int32_t>& params = {}) {
        // Starts from an empty list, so the one gimmick gets id 0 however often a test calls this.
        // Since the map is entered anew, callers look the gimmick up again after each call instead
        // of keeping an old pointer.
        placements = PlacementList{};
        placements.add(kind, 0.0f, 0.0f, params);
        placements.commit(info, kFieldMap);
        enterMap(core(), kFieldMap);
        EXPECT_NE(core().findGimmick(0), nullptr);
        return 0;
    }
    // Runs one whole frame in the order input, update, draw. A press is ignored when the test has
    // made no pad.
    void frame(bool press = false) {
        if (pad) {
            // The pad advances exactly once a frame, by a press or by an idle poll, and before the
            // states read their input.
            if (press) {
                pad->press();
            } else {
                pad->poll();
            }
        }
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // Listed from the bottom up, so the normal state comes first and {0} means that nothing else
    // is left.
    std::vector<std::int32_t> stackTypes() const {
        std::vector<std::int32_t> types;
        for (std::size_t i = 0; i < states->depth(); ++i) types.push_back(states->at(i)->type());
        return types;
    }
    // The commands of the built event the runner holds, one list each.
    std::vector<Words> builtCommands() {
        std::vector<Words> out;
        Event* event = link.runner.currentEvent();
        if (event == nullptr) return out;
        // The limit of 16 lists ends the loop even if the event never ran out of commands. The
        // well's event has 7 lists, its end included.
        Words command;
        while (out.size() < 16 && event->fetchCommand(command, true)) out.push_back(command);
        return out;
    }
    // The built event ends and the field mode pops its event state.
    void endBuiltEvent() {
        // Finishing the event in the runner does not by itself guarantee a pop here. The type
        // check keeps popTop() from removing the gimmick's own state when no event state is on
        // top.
        link.runner.finishCurrentEvent();
        if (states->getCurrentStateType() == FMStateCore::kTypeEvent) states->popTop();
    }
    // The hand-over's state (type 18) ends as its own steps would.
    void endHandOver() {
        // On failure this leaves only the helper, before the pop, so a wrong state is never
        // removed; the calling test runs on.
        ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickCollectMultiItem);
        states->popTop();
    }
    // Each entry is one piece of the id. Ids are narrowed to 16 bits, so they have to fit.
    // pickups({7, 9}) later shows up in the hand-over's arguments as 2, 7, 9.
    static std::vector<TreasureItem> pickups(const std::vector<std::int32_t>& ids) {
        std::vector<TreasureItem> out;
        for (const std::int32_t id : ids) {
            TreasureItem entry;
            entry.item.itemId = static_cast<std::int16_t>(id);
            entry.item.count = 1;
            out.push_back(entry);
        }
        return out;
    }
    Lines soundsStarting(const std::string& prefix) const {
        Lines kept;
        for (const std::string& line : soundLines())
            if (line.rfind(prefix, 0) == 0) kept.push_back(line);
        return kept;
    }
    // The call log also holds what happened before the step under test, so a test that wants only
    // that step clears characters().calls first.
    Lines pauseCalls() {
        Lines kept;
        for (const std::string& line : characters().calls.lines())
            if (line.rfind("setBrainsPaused", 0) == 0) kept.push_back(line);
        return kept;
    }
    // Looks for one whole command list: brain mode 5 for the player, closed by the end word.
    // link.executed keeps growing, so tests clear it just before the frame they ask about.
    bool controlGivenBack() const {
        const Words back{kSetBrainMode, getPlayerCharaId(), 5, kEnd};
        for (const Words& words : link.executed)
            if (words == back) return true;
        return false;
    }
    // A message in the system message table under the number.
    void systemMessage(std::int32_t number, const char* text) {
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        // Only ever grows the table, so messages set earlier stay. Number 40 needs 41 entries, and
        // the ones in between stay empty.
        if (messages.size() <= static_cast<std::size_t>(number))
            messages.resize(static_cast<std::size_t>(number) + 1);
        messages[static_cast<std::size_t>(number)].text = text;
    }
    // Frames, pressing the button when the balloon waits, until the message step is over.
    void closeBalloon(FMStateGimmickMessage& state) {
        // True when the last frame had no press. A press counts only after a release, so while the
        // balloon keeps waiting, the frames alternate: press, idle, press.
        bool released = true;
        // 400 frames are between 6 and 7 seconds of game time. A message that never closes thus
        // ends in the assertion below and not in an endless loop.
        for (int n = 0; n < 400 && state.step() == FMStateGimmickMessage::kStepMessage; ++n) {
            // The talk may not exist before the state's first frame, hence the null check.
            const bool waiting =
                state.talk() != nullptr && state.talk()->balloon().isWaitingForButton();
            frame(waiting && released);
            released = !(waiting && released);
        }
        ASSERT_NE(state.step(), FMStateGimmickMessage::kStepMessage);
    }

    QuietNormalLink quiet;
    SceneLink link;
    SceneBridges bridges;
    Costumes costumes;
    RecordingBreak breaks;
    PlacementList placements;
    vantor::testing_support::RecordingItemServices itemServices;
    // Declared after itemServices, so it is built after the services it refers to and destroyed
    // before them.
    vantor::testing_support::ScopedItemServices itemScope{itemServices};
    // Made only by the tests that have to close a balloon; elsewhere it stays null and frame()
    // runs without input.
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
};

// ---- The summary --------------------------------------------------------------------------------

TEST_F(ItemSceneStateTest, EachSceneStateHasItsTypeSceneCollectKindAndOutcome) {
    // With the delay of 3 days given at placement, the gimmicks that come back are expected on day
    // 40 + 3 = 43.
    setCalendarDay(40);
    enum class Request { kWell, kPick, kWater, kUni, kBreak };
    struct Case {
        const char* name;
        Request request;
        std::int32_t type;
        bool builtEvent;
        std::int32_t motion;  // of the built event, -1 none
        const char* sound;    // played by the scene itself, null none
        bool voice;
        std::int32_t collectKind;
        bool hidden;
        bool disabled;
        // -1 marks a case that must leave the gimmick's day as it was; it is not a day to compare
        // with.
        std::int32_t day;
    };
    // The five requests all run on the same kind of gimmick, so the differences in the table come
    // from the requested state alone.
    const Case cases[] = {
        {"well", Request::kWell, 30, true, 66, nullptr, true, 6, true, true, 43},
        {"pick", Request::kPick, 30, true, 60, nullptr, false, 6, true, true, 43},
        {"water", Request::kWater, 29, false, -1, nullptr, true, 5, true, true, 43},
        {"uni", Request::kUni, 27, true, 62, nullptr, false, 7, false, false, -1},
        {"break", Request::kBreak, 16, false, -1, "playSe 294", false, 3, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third parameter is the delay in days until the gimmick returns.
        const std::int32_t id = placeOne(kWellKind, {0, 0, 3, 0, 0});
        FMGimmick* gimmick = core().findGimmick(id);
        ASSERT_NE(gimmick, nullptr);
        const std::int32_t dayBefore = gimmick->day;
        soundLines().clear();
        link.executed.clear();
        const std::vector<TreasureItem> items = pickups({7, 9});
        switch (c.request) {
            case Request::kWell:
                states->requestGimmickWell(id, items, false);
                break;
            case Request::kPick:
                states->requestGimmickWell(id, items, true);
                break;
            case Request::kWater:
                states->requestGimmickWater(id, items);
                break;
            case Request::kUni:
                states->requestGimmickUni(id, items);
                break;
            case Request::kBreak:
                states->requestGimmickBreakObj(id, items);
                break;
        }
        ASSERT_EQ(states->getCurrentStateType(), c.type);
        // The first frame starts the scene. States with a built event now have the event state
        // above them; the others have played their scene directly.
        frame();
        if (c.builtEvent) {
            ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
            const std::vector<Words> commands = builtCommands();
            // The motion is the second command of the event and its number that command's third
            // word, so at least two lists are needed before indexing.
            ASSERT_GE(commands.size(), 2u);
            EXPECT_EQ(commands[1][0], 0x73000005);
            EXPECT_EQ(commands[1][2], c.motion);
            endBuiltEvent();
            frame();
        }
        if (c.sound != nullptr) {
            EXPECT_EQ(soundsStarting("playSe"), Lines{c.sound});
        }
        EXPECT_EQ(soundsStarting("playVoice").size(), c.voice ? 1u : 0u);
        // Allows a few frames because the states reach their hand-over after different numbers of
        // steps. If it never comes, the assertion below reports it.
        for (int n = 0; n < 3 && states->getCurrentStateType() == c.type; ++n) frame();
        ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickCollectMultiItem);
        const FMStateCore::Request* handOver =
            states->lastRequest("requestGimmickCollectMultiItem");
        ASSERT_NE(handOver, nullptr);
        // The third word is the kind of the hand-over. The 2 is the number of items, followed by
        // their ids in the order they were given.
        EXPECT_EQ(handOver->args, (Words{-1, -1, c.collectKind, 0, 2, 7, 9}));
        EXPECT_EQ(gimmick->visible, 1) << "nothing changes before the hand-over has ended";
        endHandOver();
        // The gimmick's state resumes once the hand-over is popped, and some states need more than
        // one further frame before they leave.
        for (int n = 0; n < 3 && states->depth() > 1; ++n) frame();
        ASSERT_EQ(stackTypes(), (std::vector<std::int32_t>{0}));
        EXPECT_EQ(gimmick->visible, c.hidden ? 0 : 1);
        EXPECT_EQ(gimmick->isEnabled(), !c.disabled);
        EXPECT_EQ(gimmick->day, c.day == -1 ? dayBefore : c.day);
    }
}

// On day 12 a delay of 2 gives day 14. A delay of -1 writes no day at all, yet the gimmick is
// hidden just the same, so nothing brings it back.
TEST_F(ItemSceneStateTest, TheWellAndTheWaterComeBackOnTheirDayOrNeverWithANegativeDelay) {
    setCalendarDay(12);
    for (const std::int32_t delay : {2, -1}) {
        for (const bool water : {false, true}) {
            SCOPED_TRACE(std::to_string(delay) + (water ? " water" : " well"));
            const std::int32_t id = placeOne(kWellKind, {0, 0, delay, 0, 0});
            FMGimmick* gimmick = core().findGimmick(id);
            ASSERT_NE(gimmick, nullptr);
            const std::int32_t dayBefore = gimmick->day;
            if (water) {
                states->requestGimmickWater(id, pickups({1}));
            } else {
                states->requestGimmickWell(id, pickups({1}), false);
            }
            // Serves both states: the well's event is ended as soon as it shows up, while the
            // water has none and simply steps on. Type 18 is the hand-over, and 8 frames are the
            // upper limit.
            for (int n = 0; n < 8 && states->getCurrentStateType() != 18; ++n) {
                if (states->getCurrentStateType() == FMStateCore::kTypeEvent) endBuiltEvent();
                frame();
            }
            endHandOver();
            frame();
            ASSERT_EQ(states->depth(), 1u);
            EXPECT_EQ(gimmick->day, delay >= 0 ? 12 + delay : dayBefore);
            EXPECT_EQ(gimmick->visible, 0);
        }
    }
}

// Calls the voice helper directly, without a state. The default costume draws from 11902 and
// 11903, the other from 11904 and 11905.
TEST_F(ItemSceneStateTest, TheVoiceFollowsTheFirstPartyCharactersCostumeOnSlotOne) {
    struct Case {
        bool wearingDefault;
        std::int32_t low, high;
    };
    for (const Case c : {Case{true, 11902, 11903}, Case{false, 11904, 11905}}) {
        costumes.wearingDefault = c.wearingDefault;
        std::vector<std::int32_t> heard;
        // With two voices drawn evenly, twelve uses miss one of them about once in 2048 sequences,
        // so both ends can be expected.
        for (int use = 0; use < 12; ++use) {
            SCOPED_TRACE(use);
            soundLines().clear();
            costumes.asked.clear();
            const std::int32_t voice = fm_item_scene::playCostumeVoice();
            // The recorded line ends with the slot, here 1, after the voice number that the helper
            // returned.
            EXPECT_EQ(soundsStarting("playVoice"),
                      Lines{"playVoice " + std::to_string(voice) + " 1"});
            EXPECT_GE(voice, c.low);
            EXPECT_LE(voice, c.high);
            EXPECT_EQ(costumes.asked.size(), 1u) << "only the first party character is asked";
            heard.push_back(voice);
        }
        EXPECT_NE(std::find(heard.begin(), heard.end(), c.low), heard.end()) << "both ends drawn";
        EXPECT_NE(std::find(heard.begin(), heard.end(), c.high), heard.end());
    }
}

// Both states pause the characters in some way, but only the well takes control from the player
// with its event, so only the well's leaving has to run the command that gives it back.
TEST_F(ItemSceneStateTest,
       TheWellTakesControlAndGivesItBackWhileTheWaterOnlyReleasesTheCharacters) {
    const std::int32_t id = placeOne(kWellKind, {0, 0, 1, 0, 0});
    characters().calls.clear();
    states->requestGimmickWater(id, pickups({1}));
    frame();
    frame();
    endHandOver();
    // Only what the water's own leaving does.
    characters().calls.clear();
    link.executed.clear();
    frame();
    EXPECT_EQ(pauseCalls(), Lines{"setBrainsPaused 0"});
    EXPECT_FALSE(controlGivenBack()) << "the pick-up state does that for the water";

    const std::int32_t again = placeOne(kWellKind, {0, 0, 1, 0, 0});
    states->requestGimmickWell(again, pickups({1}), false);
    frame();
    // Read before the event is ended, since afterwards the runner no longer holds it as the
    // current one.
    const std::vector<Words> commands = builtCommands();
    const std::int32_t player = getPlayerCharaId();
    EXPECT_EQ(commands, (std::vector<Words>{{0x71000007, player},
                                            {0x73000005, player, 66, 0, 30},
                                            {0x73000006, player},
                                            {0x70000001, 20},
                                            {0x75100001, 295},
                                            {0x70000003, player},
                                            {kEnd}}));
    endBuiltEvent();
    frame();
    frame();
    endHandOver();
    // Drops the commands of the scene itself, so that a match below can only come from the well's
    // leaving.
    link.executed.clear();
    frame();
    EXPECT_TRUE(controlGivenBack());
}

// ---- The break ----------------------------------------------------------------------------------

TEST_F(ItemSceneStateTest, TheBreakSwapsInObject624PlaysItsMotionOnceUnderThreeEffectsAndSound294) {
    const std::int32_t id = placeOne(kBarrelKind);
    vantor::VNCharacterBase model;
    breaks.model = &model;
    // Differs from where placeOne puts the gimmick, at 0, so the effects' position can only have
    // come from replaceModel.
    breaks.origin = {10.0f, 55.0f, -20.0f, 0.0f};
    states->requestGimmickBreakObj(id, pickups({3}));
    // Swap, motion, effects and sound all happen within this single frame.
    frame();
    EXPECT_EQ(breaks.calls, (Lines{"replace 0 624", "motion of the model"}));
    struct Effect {
        std::int32_t number;
        Vector4 scale;
        float start;
        float r, g, b;
    };
    // Colours are listed on a scale of 0 to 255 and compared after division: 152 becomes about
    // 0.596. The fourth component is expected to be 0 for scale and colour alike.
    const Effect expected[] = {
        {38, {1.0f, 1.0f, 1.0f, 0.0f}, 0.1f, 152, 136, 112},
        {204, {0.55f, 0.8f, 0.55f, 0.0f}, 0.3f, 136, 128, 112},
        {251, {1.25f, 1.25f, 1.25f, 0.0f}, 0.2f, 152, 128, 112},
    };
    // Must stop the test on failure, as the loop below indexes three entries.
    ASSERT_EQ(breaks.spawned.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].number);
        const RecordingBreak::Spawn& s = breaks.spawned[i];
        EXPECT_EQ(s.number, expected[i].number);
        EXPECT_FLOAT_EQ(s.at.x, 10.0f);
        EXPECT_FLOAT_EQ(s.at.y, 55.0f) << "the raised origin";
        EXPECT_FLOAT_EQ(s.at.z, -20.0f);
        EXPECT_FLOAT_EQ(s.scale.x, expected[i].scale.x);
        EXPECT_FLOAT_EQ(s.scale.y, expected[i].scale.y);
        EXPECT_FLOAT_EQ(s.scale.z, expected[i].scale.z);
        EXPECT_FLOAT_EQ(s.scale.w, 0.0f);
        EXPECT_FLOAT_EQ(s.start, expected[i].start);
        EXPECT_FLOAT_EQ(s.colour.x, expected[i].r / 255.0f);
        EXPECT_FLOAT_EQ(s.colour.y, expected[i].g / 255.0f);
        EXPECT_FLOAT_EQ(s.colour.z, expected[i].b / 255.0f);
        EXPECT_FLOAT_EQ(s.colour.w, 0.0f);
    }
    EXPECT_EQ(soundsStarting("playSe"), Lines{"playSe 294"});
    EXPECT_EQ(pauseCalls(), Lines{}) << "the break pauses no character";
}

// Without items the state is gone after the frame of the break. With items it waits under the
// hand-over, then needs one frame to resume and another to leave. Either way the gimmick is
// disabled but stays visible.
TEST_F(ItemSceneStateTest, WithoutItemsTheBreakEndsAfterItsSceneAndWithItemsOneFrameLater) {
    for (const bool withItems : {false, true}) {
        SCOPED_TRACE(withItems);
        const std::int32_t id = placeOne(kBarrelKind);
        states->requestGimmickBreakObj(id, withItems ? pickups({3}) : std::vector<TreasureItem>{});
        frame();  // the break
        if (!withItems) {
            EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{0})) << "no hand-over";
            // The pass without items has to come first, since the second pass does make this
            // request.
            EXPECT_EQ(states->requestCount("requestGimmickCollectMultiItem"), 0);
        } else {
            frame();  // the hand-over is pushed
            endHandOver();
            frame();  // step 1 resumed: on to step 2
            EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickBreakObj);
            frame();  // step 2
            EXPECT_EQ(stackTypes(), (std::vector<std::int32_t>{0}));
        }
        FMGimmick* gimmick = core().findGimmick(id);
        ASSERT_NE(gimmick, nullptr);
        EXPECT_FALSE(gimmick->isEnabled());
        EXPECT_EQ(gimmick->visible, 1) << "the broken model stays";
    }
}

TEST_F(ItemSceneStateTest, ABreakWithoutGimmickObjectOrModelIsHeardAndStillHandsOver) {
    // The scripted break has no model; then the default link without a gimmick.
    for (const bool scripted : {true, false}) {
        SCOPED_TRACE(scripted);
        setFMBreakObjLink(scripted ? &breaks : nullptr);
        breaks.calls.clear();
        soundLines().clear();
        // Only id 0 is ever placed, so 55 names no gimmick and the default link finds nothing to
        // replace.
        states->requestGimmickBreakObj(scripted ? placeOne(kBarrelKind) : 55, pickups({3}));
        frame();
        if (scripted) {
            EXPECT_EQ(breaks.calls, Lines{"replace 0 624"}) << "no motion";
        }
        EXPECT_TRUE(breaks.spawned.empty()) << "no effects";
        EXPECT_EQ(soundsStarting("playSe"), Lines{"playSe 294"});
        frame();
        EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickCollectMultiItem);
        EXPECT_EQ(states->lastRequest("requestGimmickCollectMultiItem")->args,
                  (Words{-1, -1, 3, 0, 1, 3}));
        endHandOver();
        // Two frames, as with the normal break: one to resume and one to leave.
        frame();
        frame();
        EXPECT_EQ(states->depth(), 1u);
    }
}

// ---- The message gimmicks -----------------------------------------------------------------------

TEST_F(ItemSceneStateTest, TheMessageItemShowsItsMessageHandsOverKindFourAndGoesByState3) {
    systemMessage(40, "A stone tablet. Something glints beneath it.");
    // The message closes only on a button press, which frame() can deliver only through a pad.
    pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
    const std::int32_t id = placeOne(kBarrelKind);
    characters().calls.clear();
    // The item is drawn within the request itself, so the entries can be checked before the first
    // frame runs.
    ASSERT_TRUE(states->requestGimmickMessageItem(id, 40, kTemplateGroup));
    // The item and the flag variant share one state type, so only the cast tells which of them is
    // on top.
    auto* state = dynamic_cast<FMStateGimmickMessageItem*>(states->top());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->type(), FMStateCore::kTypeGimmickMessage);
    ASSERT_EQ(state->entries.size(), 1u);
    EXPECT_EQ(state->entries[0].item.itemId, kTemplateItem);
    EXPECT_EQ(pauseCalls(), Lines{"setBrainsPaused 1"});
    EXPECT_EQ(player->motionTag, 47) << "the player at rest";
    frame();
    ASSERT_NE(state->talk(), nullptr);
    ASSERT_EQ(state->talk()->balloon().pages().size(), 1u);
    EXPECT_EQ(state->talk()->balloon().pages()[0].text,
              "A stone tablet. Something glints beneath it.");
    closeBalloon(*state);
    // A fatal failure inside closeBalloon leaves only the helper, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
    for (int n = 0; n < 3 && states->getCurrentStateType() == 24; ++n) frame();
    EXPECT_EQ(states->lastRequest("requestGimmickCollectMultiItem")->args,
              (Words{-1, -1, 4, 0, 1, kTemplateItem}));
    FMGimmick* gimmick = core().findGimmick(id);
    ASSERT_NE(gimmick, nullptr);
    EXPECT_EQ(gimmick->state, 0) << "the gimmick waits for the hand-over";
    endHandOver();
    // Clears the pause made when the state began, so the release is the only call left to find.
    characters().calls.clear();
    frame();
    EXPECT_EQ(states->depth(), 1u) << "finished in the frame it was resumed";
    EXPECT_EQ(gimmick->state, 3);
    EXPECT_EQ(pauseCalls(), Lines{"setBrainsPaused 0"}) << "released as it leaves";
}

// The item is drawn before anything is pushed. A group that yields none makes the request return
// false, and the stack, the characters and the gimmick stay untouched, though the request itself
// is still recorded.
TEST_F(ItemSceneStateTest, AGroupWithoutRowsPushesNothingAndRepeatedUsesDrawAnew) {
    for (const std::int32_t group : {-1, 78, 500}) {
        SCOPED_TRACE(group);
        EXPECT_FALSE(states->requestGimmickMessageItem(0, 40, group));
        EXPECT_EQ(states->depth(), 1u) << "no message, the envelope goes on";
        EXPECT_EQ(states->lastRequest("requestGimmickMessageItem")->args, (Words{0, 40, group}));
    }
    EXPECT_EQ(pauseCalls(), Lines{}) << "a state never begun released nothing";

    std::vector<float> qualities;
    // No frame runs between request and pop, so no message is shown. The item is always the same
    // because the group has one row; only its quality, drawn between 60 and 70, can differ.
    for (int use = 0; use < 4; ++use) {
        ASSERT_TRUE(states->requestGimmickMessageItem(0, 40, kTemplateGroup));
        auto* state = dynamic_cast<FMStateGimmickMessageItem*>(states->top());
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->entries.size(), 1u);
        EXPECT_EQ(state->entries[0].item.itemId, kTemplateItem);
        qualities.push_back(state->entries[0].item.quality);
        states->popTop();
    }
    bool differ = false;
    for (const float q : qualities) differ = differ || q != qualities[0];
    EXPECT_TRUE(differ) << "each use draws its own item";
}

// The flag variant hands nothing over: it marks event 17 as executed, or none for -1, and removes
// its gimmick only as the state is destroyed. Until the pop the gimmick therefore has to stay
// visible.
TEST_F(ItemSceneStateTest, TheMessageFlagMarksItsEventAndGoesInItsDestructor) {
    systemMessage(41, "Carved letters: the old road.");
    pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
    for (const std::int32_t event : {17, -1}) {
        SCOPED_TRACE(event);
        // Clears the mark of the previous pass, so an executed event can only come from this one.
        resetEventProgress();
        const std::int32_t id = placeOne(kBarrelKind);
        FMGimmick* gimmick = core().findGimmick(id);
        ASSERT_NE(gimmick, nullptr);
        states->requestGimmickMessageFlag(id, 41, event);
        auto* state = dynamic_cast<FMStateGimmickMessageFlag*>(states->top());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->type(), FMStateCore::kTypeGimmickMessage) << "as the message item";
        frame();
        closeBalloon(*state);
        if (HasFatalFailure()) return;
        EXPECT_EQ(gimmick->visible, 1) << "still there while the state lives";
        // The state is deleted somewhere in these frames, so `state` must not be used after them.
        for (int n = 0; n < 3 && states->depth() > 1; ++n) frame();
        ASSERT_EQ(states->depth(), 1u);
        EXPECT_EQ(gimmick->visible, 0);
        EXPECT_FALSE(gimmick->isEnabled());
        EXPECT_EQ(states->requestCount("requestGimmickCollectMultiItem"), 0);
        if (event != -1) {
            EXPECT_TRUE(isEventExecuted(event));
        }
    }
}

// ---- The warp ----------------------------------------------------------------------------------

// The triggers named in `answers` choose their event; the moves are recorded and carried out
// (the world only takes the map index).
class WarpLink : public FMMapChangeLink {
public:
    // Only the two map-change triggers add their places, as kind and id of the start and then of
    // the goal: "MAP_CHANGE_BEFORE 0 20 0 -1" is from map 20 to map -1. The other triggers are
    // recorded by name alone.
    EventStartParam checkTrigger(FMMapTrigger trigger, std::int32_t fromKind, std::int32_t fromId,
                                 std::int32_t toKind, std::int32_t toId) override {
        std::string line = fmMapTriggerName(trigger);
        if (trigger == FMMapTrigger::kMapChangeBefore || trigger == FMMapTrigger::kMapChangeAfter)
            line += " " + std::to_string(fromKind) + " " + std::to_string(fromId) + " " +
                    std::to_string(toKind) + " " + std::to_string(toId);
        calls.push_back(line);
        EventStartParam chosen;
        // Uses find() and not the index operator, which would add an entry just by asking. A
        // trigger without an answer returns the default parameter, which starts no event.
        const auto found = answers.find(trigger);
        if (found != answers.end()) chosen.eventIndex = found->second;
        return chosen;
    }
    // to_string prints floats with six decimals, hence "4.000000 90.000000" in the expected lines.
    // Only x and the facing are recorded, not z.
    void changeMap(const FMEntryRecord& entry) override {
        calls.push_back("changeMap " + std::to_string(entry.mapIndex) + " " +
                        std::to_string(entry.x) + " " + std::to_string(entry.facing));
        // Map -1 means "stay on this map": the move is recorded, but neither the world nor the
        // global map index changes.
        if (entry.mapIndex != -1) {
            if (FMWorld* world = FMWorld::instance()) world->currentMap = entry.mapIndex;
            setCurrentFieldMap(entry.mapIndex, 18);
        }
    }
    Lines calls;
    std::map<FMMapTrigger, std::int32_t> answers;
};

// Adds a recorder for triggers and moves to the scene fixture, and starts each test at home with a
// known last location.
class WarpStateTest : public ItemSceneStateTest {
protected:
    void SetUp() override {
        ItemSceneStateTest::SetUp();
        if (HasFatalFailure()) return;
        setFMMapChangeLink(&warps);
        setAwayFromCorvell(false);
        // Differs from what the warp should store in kind, id and flag, so a warp that forgot to
        // write one of them would be noticed.
        setLastLocation(2, 7, 1);
    }
    void TearDown() override {
        setAwayFromCorvell(false);
        clearLastLocation();
        setFMMapChangeLink(nullptr);
        ItemSceneStateTest::TearDown();
    }
    static FMEntryRecord entryTo(std::int32_t map) {
        FMEntryRecord entry;
        entry.mapIndex = map;
        entry.facing = 90.0f;
        entry.x = 4.0f;
        entry.z = -2.0f;
        return entry;
    }
    // The warp's frames until it has gone, ending each event at once (at most limit); what each
    // frame left the overlay doing ("out", "in" or "-").
    Lines runWarp(int limit = 80) {
        Lines fades;
        // Ends when only the normal state is left, or after 80 frames, about 1.3 seconds, if the
        // warp hangs.
        for (int n = 0; n < limit && states->depth() > 1; ++n) {
            // Popped before the frame, so the warp is on top again and resumes within that same
            // frame.
            if (states->getCurrentStateType() == FMStateCore::kTypeEvent) states->popTop();
            frame();
            // Read once the frame has run, so each entry is the overlay's mode after that frame,
            // the warp's last one included.
            const std::int32_t mode = world->contrast()->mode();
            fades.push_back(mode == CONTRAST_MODE_BLACK_OUT  ? "out"
                            : mode == CONTRAST_MODE_BLACK_IN ? "in"
                                                             : "-");
        }
        return fades;
    }
    static std::size_t count(const Lines& lines, const std::string& value) {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), value));
    }

    WarpLink warps;
};

TEST_F(WarpStateTest, TheWarpRemembersTheMapFadesOutMovesFadesInAndAsksTheAfterTrigger) {
    const std::int32_t id = placeOne(kBarrelKind);
    // The last location is written by the request itself, before any frame, as the checks right
    // below show.
    states->requestGimmickWarp(id, kFieldMap, entryTo(-1));
    EXPECT_EQ(lastLocation().kind, 0);
    EXPECT_EQ(lastLocation().id, kFieldMap);
    EXPECT_EQ(lastLocation().flag, 0);
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickWarp);
    auto* warp = dynamic_cast<FMStateGimmickWarp*>(states->top());
    ASSERT_NE(warp, nullptr);
    EXPECT_EQ(warp->gimmickId(), id);
    EXPECT_EQ(player->motionTag, 47) << "the player at rest";

    const Lines fades = runWarp();
    ASSERT_EQ(states->depth(), 1u);
    EXPECT_EQ(warps.calls, (Lines{"MAP_CHANGE_BEFORE 0 20 0 -1", "changeMap -1 4.000000 90.000000",
                                  "MAP_CHANGE_AFTER 0 20 0 -1"}));
    // 0.3 s of black-out at 60 frames a second, then the move and the black-in.
    EXPECT_GE(count(fades, "out"), 17u);
    EXPECT_LE(count(fades, "out"), 22u);
    // The warp does not wait for the black-in: it leaves while the overlay is still near the start
    // of it, and the world goes on fading.
    EXPECT_EQ(fades.back(), "in");
    EXPECT_LT(world->contrast()->rate(), 0.5f) << "the fade-in runs on after the warp";
    EXPECT_TRUE(world->isFading());
    FMGimmick* stone = core().findGimmick(id);
    ASSERT_NE(stone, nullptr);
    // The warp leaves its gimmick in state 4, where the message item leaves its own in state 3.
    EXPECT_EQ(stone->state, 4);
    EXPECT_EQ(world->getFieldMapId(), kFieldMap) << "map -1 keeps the map";
}

TEST_F(WarpStateTest, ABeforeChangeEventSkipsTheFadeOutButTheWarpStillFadesIn) {
    // Event 9 answers the trigger asked before the move. The warp then starts that event in place
    // of the black-out and moves once it has ended.
    warps.answers[FMMapTrigger::kMapChangeBefore] = 9;
    states->requestGimmickWarp(-1, kFieldMap, entryTo(kFieldMap));
    frame();
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{9}));
    // Index 0 is the normal state, 1 the warp and 2 the event now running on top of it.
    auto* warp = dynamic_cast<FMStateGimmickWarp*>(states->at(1));
    ASSERT_NE(warp, nullptr);
    EXPECT_FALSE(warp->noEventBefore);
    const Lines fades = runWarp();
    EXPECT_EQ(count(fades, "out"), 0u);
    EXPECT_GE(count(fades, "in"), 1u);
    EXPECT_EQ(count(warps.calls, "changeMap 20 4.000000 90.000000"), 1u);
}

// Only a move to map 0 asks the workshop's triggers. Away from home the return is asked first: if
// it answers, the flag is cleared and nothing else is asked; if not, the flag stays and the sleep
// and after-change triggers follow. At home the return is not asked at all.
TEST_F(WarpStateTest, OnTheWorkshopTheReturnTriggerClearsTheAwayFlagElseSleepSynthesisComesFirst) {
    struct Case {
        const char* name;
        bool away;
        bool returnAnswers;
        std::int32_t map;
        Lines after;  // the triggers asked after the move
        bool awayAfter;
    };
    const Case cases[] = {
        {"away, the return answers", true, true, 0, {"CORVELL_RETURN"}, false},
        {"away, no return",
         true,
         false,
         0,
         {"CORVELL_RETURN", "CORVELL_SLEEP_MIX", "MAP_CHANGE_AFTER 0 20 0 0"},
         true},
        {"at home", false, false, 0, {"CORVELL_SLEEP_MIX", "MAP_CHANGE_AFTER 0 20 0 0"}, false},
        {"elsewhere", true, true, 21, {"MAP_CHANGE_AFTER 0 20 0 21"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have moved to map 0 or 21, so both records of the current map are
        // set back to keep each warp starting from map 20.
        setCurrentFieldMap(kFieldMap, 18);
        world->currentMap = kFieldMap;
        setAwayFromCorvell(c.away);
        warps.calls.clear();
        warps.answers.clear();
        if (c.returnAnswers) warps.answers[FMMapTrigger::kCorvellReturn] = 12;
        states->requestGimmickWarp(-1, kFieldMap, entryTo(c.map));
        static_cast<void>(runWarp());
        ASSERT_EQ(states->depth(), 1u);
        ASSERT_GE(warps.calls.size(), 2u);
        // The first two calls are the trigger before the change and the move itself. The size
        // check above keeps this offset within the list.
        const Lines after(warps.calls.begin() + 2, warps.calls.end());
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(isAwayFromCorvell(), c.awayAfter);
    }
}

TEST_F(WarpStateTest, WithoutAFieldMapInUseTheFadeOutStepPassesInItsFirstUpdate) {
    // The map in use is taken as none only with both the current and the override map at -1, as
    // the assertion below confirms.
    world->currentMap = -1;
    world->overrideMap = -1;
    ASSERT_EQ(getCurrentFieldMapId(), -1);
    states->requestGimmickWarp(-1, -1, entryTo(kFieldMap));
    auto* warp = dynamic_cast<FMStateGimmickWarp*>(states->top());
    ASSERT_NE(warp, nullptr);
    frame();  // step 0
    frame();  // step 1 entered: no fade started, and passed
    EXPECT_NE(world->contrast()->mode(), CONTRAST_MODE_BLACK_OUT);
    // The third frame makes the move. With a fade-out it would come only after about 18 more
    // frames.
    frame();
    EXPECT_EQ(count(warps.calls, "changeMap 20 4.000000 90.000000"), 1u)
        << "moved in the frame after the fade-out step";
}

}  // namespace
}  // namespace fm_state_gimmick_scene_test
