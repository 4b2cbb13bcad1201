// The use-item states (return, supplement, clear drop, tent) and the travel gate in direct mode,
// over the bare state stack with a scripted field mode, scripted place records and the sound and
// trace hooks.
#include "field/state/fm_state_use_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/framework/game_globals.h"
#include "app/modes/core/object_heap.h"
#include "data/items/item_data.h"
#include "event/script/event.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_character_core.h"
#include "field/data/fm_data_infomation.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_travel_gate.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/world_state.h"
#include "sound/calls/sound_calls.h"
#include "widgets/screen/contrast.h"

namespace fm_state_use_item_test {

using fm_state_gimmick_test_support::QuietNormalLink;
using fm_state_gimmick_test_support::RecordingModeLink;
namespace {

using Lines = std::vector<std::string>;
using Words = std::vector<std::int32_t>;

constexpr float kFrame = 1.0f / 60.0f;
// SetUp pairs this map with area kind 1, outside the kinds 19 to 21, so a gate opened from it
// counts as outside a town.
constexpr std::int32_t kPlainMap = 20;
// Closes both the command list of startScriptEvent and the word list that restored() looks for.
constexpr std::int32_t kEnd = 0x7f000000;
constexpr std::int32_t kSetBrainMode = 0x71000009;
// Also sets the table size: SetUp makes 6 rows, so 5 is the last valid index and kTentEffect + 40,
// which is 45, has no record.
constexpr std::int32_t kTentEffect = 5;

// The hooks are plain functions and carry no object, so their lines go to static lists. These
// outlive a test, which is why SetUp clears them.
Lines& soundLines() {
    static Lines lines;
    return lines;
}
void keepSound(const char* line) { soundLines().emplace_back(line); }
Lines& traceLines() {
    static Lines lines;
    return lines;
}
void keepTrace(const std::string& line) { traceLines().push_back(line); }

bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// A missing line gives -1, which sorts before every real position.
std::ptrdiff_t indexOf(const Lines& lines, const std::string& line) {
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found != lines.end() ? found - lines.begin() : -1;
}
// Recorded requests are lists of integers, so a float argument is compared by its bit pattern, not
// by a rounded value: 1.0f is 0x3f800000, not 1.
std::int32_t bits(float value) { return std::bit_cast<std::int32_t>(value); }

// The place table as the world map answers it.
class Places : public EventWorldMapServices {
public:
    // The question is recorded even when the answer is no, and out is then left untouched. With
    // idFromMap each map gets its own number as id, so a list of destinations can be told apart.
    bool placeOfMap(std::int32_t mapIndex, Place& out) override {
        asked.push_back(mapIndex);
        if (!hasPlace) return false;
        out = place;
        if (idFromMap) out.id = mapIndex;
        return true;
    }
    std::int32_t findMapLinkTarget(std::int32_t mapIndex) override {
        linkAsked.push_back(mapIndex);
        return linkTarget;
    }
    // Gives the same record for each index; a test checks which index was wanted through
    // indexAsked.
    bool placeAt(std::int32_t index, Place& out) override {
        indexAsked.push_back(index);
        out = indexPlace;
        return true;
    }
    bool hasPlace = true;
    bool idFromMap = false;
    // Every record by index.
    Place indexPlace{1, 12, 0.0f, {0.0f, 0.0f, 0.0f}};
    // A first value of 0 leads to a field map change and 1 to a world map change, with the second
    // value as the target. The 90, 1, 0 and 2.5 come back as bit patterns in the recorded request.
    Place place{0, 0, 90.0f, {1.0f, 0.0f, 2.5f}};
    std::vector<std::int32_t> indexAsked;
    std::int32_t linkTarget = -1;
    std::vector<std::int32_t> asked;
    std::vector<std::int32_t> linkAsked;
};

// A state on top of the default one that runs its action in its first update.
class Requester : public FMIState {
public:
    explicit Requester(std::function<void()> action)
        : FMIState("Requester"), m_action(std::move(action)) {}
    bool update(float) override {
        if (m_action) {
            // The action is moved out and the member cleared before the call, so it runs once even
            // if it leads back here. A moved-from function is not guaranteed to be empty, hence
            // the explicit null.
            auto action = std::move(m_action);
            m_action = nullptr;
            action();
        }
        return true;
    }
    bool draw() override {
        ++draws;
        return true;
    }
    int draws = 0;

private:
    std::function<void()> m_action;
};

class UseItemTest : public ::testing::Test {
protected:
    // Hooks, links and services are set before the state core exists, because its states use them
    // from their first push. The clock starts at 10:00, the base for the hours that the tests
    // compare.
    void SetUp() override {
        soundLines().clear();
        traceLines().clear();
        setSoundCallHook(&keepSound);
        setFieldTraceHook(&keepTrace);
        setFMStateNormalLink(&quiet);
        setFieldModeLink(&link);
        setEventWorldMapServices(&places);
        resetEventProgress();
        resetFieldItemRecords();
        setCurrentFieldMap(kPlainMap, 1);
        setClockTime(10, 0);
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // Makes rows 0 to 5 and gives the last one 6 hours of rest, the number the tent test
        // follows through to the clock.
        vantor::itemData().effects.resize(kTentEffect + 1);
        vantor::itemData().effects[kTentEffect].min_1 = 6;
        characters = std::make_unique<FMCharacterCore>();
        states = FMStateCore::create();
        // A failed assertion returns from this function alone; derived fixtures therefore check
        // HasFatalFailure before going on.
        ASSERT_NE(states, nullptr);
        states->pushNormal();
    }
    void TearDown() override {
        // The states go first: their destructors resume the brains and hand the player back, which
        // needs the characters, the links and the hooks still in place.
        FMStateCore::destroy();
        states = nullptr;
        characters.reset();
        vantor::ItemData::destroy();
        // Map knowledge, the marker's location and the records below are global and would carry
        // over into the next test.
        static_cast<void>(setFieldMapKnowledge(0, 0, true));
        setWorldMapCharaLocation(WorldMapCharaLocation{-1, -1});
        clearCurrentFieldMap();
        resetFieldItemRecords();
        resetEventProgress();
        setEventWorldMapServices(nullptr);
        setFieldModeLink(nullptr);
        setFMStateNormalLink(nullptr);
        setFieldTraceHook(nullptr);
        setSoundCallHook(nullptr);
    }

    // With the default of -1 the first effect slot is empty, which gives a tent 0 hours and a
    // clear drop its values without an effect.
    static FMUseItemRecord recordOf(std::int32_t itemId, std::int32_t firstEffect = -1) {
        FMUseItemRecord record;
        record.item.itemId = static_cast<std::int16_t>(itemId);
        record.item.effects[0] = static_cast<std::int16_t>(firstEffect);
        return record;
    }
    void frame() {
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // An event on the field mode's runner, as a script function would start one.
    void startScriptEvent() {
        // The event holds one sequence made of nothing but the end word. It stays current on the
        // runner until endScriptEvent finishes it, so a test decides how long a state has to wait.
        Event* event = vantor::newObject<Event>(EventStartParam{-1, 1, 1, 0}, &link.runner);
        ASSERT_NE(event, nullptr);
        event->prepare();
        const std::int32_t commands[] = {kEnd};
        event->addSequence(0, std::span<const std::int32_t>(commands));
        event->findSequence(0);
        ASSERT_TRUE(link.runner.pushEvent(event, 1));
    }
    // The event ends and the field mode pops its event state.
    void endScriptEvent() {
        // The runner's event ends first, then its state is popped. The type check covers a call
        // made before any event state is on top, which would otherwise pop the wrong state.
        link.runner.finishCurrentEvent();
        if (states->getCurrentStateType() == FMStateCore::kTypeEvent) states->popTop();
    }
    // The player handed back to the pad and the brains resumed, as the destructors do.
    bool restored() const {
        // Two traces are needed: the mode command for the player in the link's executed words and
        // the unpause call on the characters. They are searched, not consumed, so a true result
        // says it has happened at some point in the test.
        const Words back{kSetBrainMode, getPlayerCharaId(), 5, kEnd};
        return std::find(link.executed.begin(), link.executed.end(), back) != link.executed.end() &&
               characters->calls.has("setBrainsPaused 0");
    }
    // The top state's class name, "" on an empty stack.
    std::string topName() const {
        return states->top() != nullptr ? states->top()->className() : "";
    }
    // Frames until the named state has left the stack (bounded); whether it did.
    bool runUntilGone(const std::string& name) {
        // At 1/60 s a frame, 600 frames are 10 seconds. The whole stack is searched, not just its
        // top, since an event state may lie over the named one. The search comes before the frame,
        // so a state already gone costs no frame.
        for (int i = 0; i < 600; ++i) {
            bool present = false;
            for (std::size_t d = 0; d < states->depth(); ++d)
                present = present || name == states->at(d)->className();
            if (!present) return true;
            frame();
        }
        return false;
    }

    QuietNormalLink quiet;
    RecordingModeLink link;
    Places places;
    std::unique_ptr<FMCharacterCore> characters;
    FMStateCore* states = nullptr;
};

// ---- The return item and the travel gate --------------------------------------------------------

TEST_F(UseItemTest, TheReturnItemLeavesInItsRequestFrameAndTheGateTravelsHomeDirectly) {
    // A knowledge of 10 is enough to make map 0 a destination; the test after this one shows that
    // 9 is not.
    ASSERT_TRUE(setFieldMapKnowledge(0, 10, true));
    places.linkTarget = 6;
    // The request is made from inside an update, so that the pushes and the removal happen while
    // the stack is being run.
    auto* requester = new Requester([this] { states->requestUseItemReturn(recordOf(358)); });
    states->push(requester);
    frame();
    // The gate went in first, under the return state, which was removed in the same frame.
    const std::ptrdiff_t gate = indexOf(traceLines(), "field state push FMStateShortcut 39");
    const std::ptrdiff_t item = indexOf(traceLines(), "field state push FMStateUseItemReturn 50");
    const std::ptrdiff_t gone =
        indexOf(traceLines(), "field state finished FMStateUseItemReturn 50");
    // A missing line would count as -1 and pass as the earliest. With the gate's position known to
    // be at least 0, the two comparisons below prove that the other lines exist as well.
    ASSERT_GE(gate, 0);
    EXPECT_LT(gate, item);
    EXPECT_LT(item, gone);
    ASSERT_EQ(topName(), "FMStateShortcut");
    auto* shortcut = dynamic_cast<FMStateShortcut*>(states->top());
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->originMap(), kPlainMap);
    EXPECT_TRUE(shortcut->direct());
    EXPECT_TRUE(shortcut->outsideTown());
    ASSERT_EQ(shortcut->destinations().size(), 1u);
    const FMShortcutDestination& home = shortcut->destinations().front();
    EXPECT_EQ(home.gateFlag, 1);
    EXPECT_EQ(home.keepMarker, 0);
    EXPECT_EQ(home.spare, 0);
    // The table was asked once and for map 0 alone, so the direct variant looks at no other place.
    EXPECT_EQ(places.asked, (std::vector<std::int32_t>{0}));
    // The item's start, then the gate's sound; the item's restore when it left.
    EXPECT_LT(indexOf(soundLines(), "stopVoice 1"), indexOf(soundLines(), "playSe 260"));
    EXPECT_TRUE(restored());

    // The scene, waiting for the event the script started.
    startScriptEvent();
    frame();
    EXPECT_EQ(shortcut->step(), FMStateShortcut::kScene);
    EXPECT_TRUE(states->eventHandledByState);
    EXPECT_TRUE(has(soundLines(), "playVoice 11878 0"));
    EXPECT_TRUE(has(traceLines(), "field script travelGate " + std::to_string(getPlayerCharaId())));
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    // The event still holds the gate in its scene, so no departure may have been requested yet.
    EXPECT_EQ(states->requestCount("requestChangeFieldMap"), 0);
    // Set to 1 here so that the 0 checked at the end can only come from the departure.
    setEventFlag(FMStateShortcut::kTownFlag, 1);
    endScriptEvent();
    for (int i = 0; i < 8 && states->requestCount("requestChangeFieldMap") == 0; ++i) frame();
    // The departure: no fade, no travel time, the item-return check; the marker moved.
    ASSERT_EQ(states->requestCount("requestChangeFieldMap"), 1);
    // Origin 20 and destination 0 come second and third, then the rotation and position of
    // places.place as bits. The 1 next to the end stands for the item-return check, and the 0 last
    // is where a workshop entry chosen from the menu has 1.
    const Words expected{-1, kPlainMap, 0, bits(90.0f), bits(1.0f), bits(0.0f), bits(2.5f), 0,
                         0,  -1,        0, 0,           0,          1,          0};
    EXPECT_EQ(states->lastRequest("requestChangeFieldMap")->args, expected);
    EXPECT_TRUE(states->hasStateOfType(FMStateCore::kTypeChangeFieldMap));
    EXPECT_EQ(places.linkAsked, (std::vector<std::int32_t>{0}));
    // The marker's point is the 6 given as linkTarget, found by asking for the link of map 0.
    EXPECT_EQ(getWorldMapCharaLocation().point, 6);
    EXPECT_EQ(getWorldMapCharaLocation().route, -1);
    EXPECT_EQ(getEventFlag(FMStateShortcut::kTownFlag), 0) << "the workshop is no town here";
    EXPECT_EQ(requester->draws, 0) << "the gate was on top before the frame drew";
}

TEST_F(UseItemTest, WithoutAWorkshopDestinationTheGateEndsAtOnce) {
    struct Case {
        std::int32_t knowledge;
        bool hasPlace;
    };
    // Map 0 never visited; visited, but the place table has no record of it.
    for (const Case c : {Case{9, true}, Case{0, true}, Case{10, false}}) {
        SCOPED_TRACE(c.knowledge);
        places.hasPlace = c.hasPlace;
        ASSERT_TRUE(setFieldMapKnowledge(0, c.knowledge, true));
        traceLines().clear();
        states->requestShortcut(kPlainMap, 1);
        ASSERT_EQ(topName(), "FMStateShortcut");
        // The gate is finished as soon as it is requested, but it stays on the stack until the
        // next frame removes it.
        EXPECT_TRUE(states->top()->finished);
        frame();
        EXPECT_EQ(topName(), "FMStateNormal");
        EXPECT_FALSE(has(traceLines(), "field script travelGate 0"));
    }
    EXPECT_EQ(states->requestCount("requestChangeFieldMap"), 0);
    EXPECT_EQ(states->requestCount("requestChangeWorldMap"), 0);
    // The calls add up over the loop, so three cases give 3, one for each gate that left.
    EXPECT_EQ(characters->calls.countOf("setBrainsPaused 0"), 3) << "brains resumed each time";
}

TEST_F(UseItemTest, AWorldMapPointDestinationGoesThroughTheWorldMapChange) {
    ASSERT_TRUE(setFieldMapKnowledge(0, 10, true));
    places.place = EventWorldMapServices::Place{1, 7, 0.0f, {0.0f, 0.0f, 0.0f}};
    places.linkTarget = 3;
    states->requestShortcut(kPlainMap, 1);
    for (int i = 0; i < 8 && states->requestCount("requestChangeWorldMap") == 0; ++i) frame();
    ASSERT_EQ(states->requestCount("requestChangeWorldMap"), 1);
    // The 7 is the second value of the place record. The last two words are 0 because a direct
    // gate asks for neither travel time nor a fade; the menu test below gets kTravelMinutes and 1
    // there.
    EXPECT_EQ(states->lastRequest("requestChangeWorldMap")->args,
              (Words{7, getFieldEntryParam(), -1, 0, 0, 0}));
    EXPECT_EQ(states->requestCount("requestChangeFieldMap"), 0);
    EXPECT_TRUE(places.linkAsked.empty()) << "the marker follows field maps only";
}

TEST_F(UseItemTest, FromMap228ToMap228TheMapIsReloadedInFull) {
    // The reload is read from the world's rebuild mark, so this test needs a world, which the
    // fixture does not make.
    auto world = std::make_unique<FMWorld>();
    ASSERT_TRUE(setFieldMapKnowledge(0, 10, true));
    struct Case {
        std::int32_t origin, destination;
        bool reload;
    };
    // The pairs show that both ends must be 228: arriving there from 20 or leaving it for 0 does
    // not set the mark.
    for (const Case c : {Case{228, 228, true}, Case{20, 228, false}, Case{228, 0, false}}) {
        // Packs both maps into one number for the failure text: 228 to 228 reads 228228 and 20 to
        // 228 reads 20228.
        SCOPED_TRACE(c.origin * 1000 + c.destination);
        world->rebuild = false;
        places.place = EventWorldMapServices::Place{0, c.destination, 0.0f, {0.0f, 0.0f, 0.0f}};
        // Requests are counted over the whole test, so each case waits for one more than it
        // started with.
        const std::int32_t before = states->requestCount("requestChangeFieldMap");
        states->requestShortcut(c.origin, 1);
        for (int i = 0; i < 8 && states->requestCount("requestChangeFieldMap") == before; ++i)
            frame();
        ASSERT_EQ(states->requestCount("requestChangeFieldMap"), before + 1);
        EXPECT_EQ(states->lastRequest("requestChangeFieldMap")->args[2], c.destination);
        EXPECT_EQ(world->rebuild, c.reload);
        while (states->depth() > 1) states->popTop();
    }
}

// The menu variant with the menu's answers scripted: nothing for a few frames, then the answer.
class ScriptedMenuShortcut : public FMStateShortcut {
public:
    // The false picks the variant with a menu, where requestShortcut(map, 1) and the return item
    // give a direct gate.
    ScriptedMenuShortcut(std::int32_t origin, std::int32_t answer, std::int32_t row)
        : FMStateShortcut(origin, false), m_answer(answer), m_row(row) {}

protected:
    std::int32_t menuInput(float, std::int32_t& cursor) override {
        cursor = m_row;
        // The counter goes up before the comparison, so the first two calls return -1 for no
        // answer yet and the third returns the scripted one. The cursor is set on each call,
        // answered or not.
        return ++m_frames < 3 ? -1 : m_answer;
    }

private:
    std::int32_t m_answer;
    std::int32_t m_row;
    int m_frames = 0;
};

class TravelGateMenuTest : public UseItemTest {
protected:
    void SetUp() override {
        UseItemTest::SetUp();
        // An assertion that fails in the base SetUp returns from that function only, so without
        // this check the code below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        maps = std::make_unique<FMDataInfomation>();
        maps->load();
        // All five units are emptied, so a travel item is carried only where a test puts one in.
        for (std::int32_t i = 0; i < 5; ++i) *getExploreUnit(i) = vantor::ItemInstance();
    }
    void TearDown() override {
        for (std::int32_t i = 0; i < 5; ++i) *getExploreUnit(i) = vantor::ItemInstance();
        // Each map noted by visit() is put back to 0, as the base TearDown resets map 0 alone.
        for (const std::int32_t map : visited)
            static_cast<void>(setFieldMapKnowledge(map, 0, true));
        maps.reset();
        UseItemTest::TearDown();
    }
    void visit(std::int32_t map) {
        ASSERT_TRUE(setFieldMapKnowledge(map, 10, true));
        visited.push_back(map);
    }
    // The new gate is handed to the state stack. The pointer returned is for looking at it while
    // it is still there, not for deleting it.
    ScriptedMenuShortcut* request(std::int32_t origin, std::int32_t answer, std::int32_t row) {
        auto* gate = new ScriptedMenuShortcut(origin, answer, row);
        states->push(gate);
        return gate;
    }
    std::unique_ptr<FMDataInfomation> maps;
    std::vector<std::int32_t> visited;
};

// The table's gate record: from map 0 to place 73 once event 0 has run.
TEST_F(TravelGateMenuTest, OutsideATownTheGateLinkAndTheWorkshopAreListed) {
    // Area kind 1 puts map 0 outside a town, and the executed event 0 opens the table's link.
    // Visiting map 0 and carrying the travel item add the workshop as the second entry.
    maps->mapInfoForTest(0)->areaKind = 1;
    setEventExecuted(0, true);
    visit(0);
    vantor::ItemInstance carried;
    carried.itemId = FMStateShortcut::kTravelItem;
    carried.uses = 2;
    *getExploreUnit(3) = carried;

    // Row 1 is the second entry, the workshop; row 0 would be the link's place.
    ScriptedMenuShortcut* gate = request(0, FMStateShortcut::kMenuDecided, 1);
    EXPECT_EQ(gate->type(), FMStateCore::kTypeShortcut);
    EXPECT_TRUE(gate->outsideTown());
    EXPECT_EQ(gate->travelItem(), getExploreUnit(3));
    frame();
    ASSERT_EQ(gate->destinations().size(), 2u);
    EXPECT_EQ(gate->destinations()[0].gateFlag, 0) << "the link's place";
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(places.indexAsked.empty());
    for (const std::int32_t index : places.indexAsked) EXPECT_EQ(index, 73);
    EXPECT_EQ(gate->destinations()[1].gateFlag, 1) << "the workshop";
    EXPECT_TRUE(gate->workshopEntryAdded());
    // The workshop chosen: the scene first, which takes a use of the travel item.
    for (int i = 0; i < 8 && states->requestCount("requestChangeFieldMap") == 0; ++i) frame();
    // The item started with 2 uses and the scene takes one.
    EXPECT_EQ(getExploreUnit(3)->uses, 1);
    EXPECT_TRUE(has(traceLines(), "field script travelGate " + std::to_string(getPlayerCharaId())));
    ASSERT_EQ(states->requestCount("requestChangeFieldMap"), 1);
    const Words& args = states->lastRequest("requestChangeFieldMap")->args;
    // These six words match the end of the return item's request except for the last, which is 1
    // here and 0 there.
    EXPECT_EQ(Words(args.end() - 6, args.end()), (Words{-1, 0, 0, 0, 1, 1}))
        << "direct after the scene, with the workshop entry flag";
}

TEST_F(TravelGateMenuTest, TheLinksWorldMapPointDepartsWithTravelTimeAndAFade) {
    maps->mapInfoForTest(0)->areaKind = 1;
    setEventExecuted(0, true);
    // Row 0 is the link's place, which Places answers with indexPlace: first value 1 for a world
    // map point and second value 12, the first word of the expected request.
    ScriptedMenuShortcut* gate = request(0, FMStateShortcut::kMenuDecided, 0);
    EXPECT_FALSE(gate->workshopAllowed()) << "no travel item carried";
    for (int i = 0; i < 8 && states->requestCount("requestChangeWorldMap") == 0; ++i) frame();
    ASSERT_EQ(states->requestCount("requestChangeWorldMap"), 1);
    EXPECT_EQ(states->lastRequest("requestChangeWorldMap")->args,
              (Words{12, getFieldEntryParam(), -1, 0, FMStateShortcut::kTravelMinutes, 1}));
    // The scene belongs to the workshop entry, so a departure to the link's place must not start
    // its script.
    EXPECT_FALSE(has(traceLines(), "field script travelGate 0"));
}

TEST_F(TravelGateMenuTest, InsideATownTheOtherVisitedTownsAreListedAndACancelTravelsNowhere) {
    std::vector<std::int32_t> towns;
    maps->collectMapsOfArea(19, towns, true);
    // The highest town used below is towns[3], so four are needed.
    ASSERT_GE(towns.size(), 4u);
    visit(towns[0]);
    visit(towns[1]);
    visit(towns[3]);
    places.idFromMap = true;
    // Standing in towns[0], the gate should list towns[1] and towns[3]: the origin is left out
    // although visited, and towns[2] because it was not.
    ScriptedMenuShortcut* gate = request(towns[0], FMStateShortcut::kMenuCancelled, 0);
    EXPECT_FALSE(gate->outsideTown());
    frame();
    std::vector<std::int32_t> listed;
    for (const FMShortcutDestination& destination : gate->destinations())
        listed.push_back(destination.id);
    EXPECT_EQ(listed, (std::vector<std::int32_t>{towns[1], towns[3]}));
    for (int i = 0; i < 8 && topName() != "FMStateNormal"; ++i) frame();
    EXPECT_EQ(topName(), "FMStateNormal");
    EXPECT_EQ(states->requestCount("requestChangeFieldMap"), 0);
    EXPECT_EQ(states->requestCount("requestChangeWorldMap"), 0);
    EXPECT_FALSE(has(traceLines(), "field script travelGate 0"));
}

// ---- Supplement, clear drop and tent ----------------------------------------------------------

TEST_F(UseItemTest, TheSupplementTakesEffectOnlyWhenItLeavesAfterTheScriptsEvent) {
    // Started before the request so that the state already finds an event to wait for once it has
    // run its script.
    startScriptEvent();
    states->requestUseItemUprate(recordOf(356));
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeUseItemUprate);
    frame();
    EXPECT_TRUE(
        has(traceLines(), "field script uprateSupplement " + std::to_string(getPlayerCharaId())));
    EXPECT_LT(indexOf(soundLines(), "stopVoice 1"), indexOf(soundLines(), "playVoice 11880 0"));
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    frame();
    EXPECT_EQ(getFieldItemRecord(0)->itemId, -1) << "not while the event runs";
    endScriptEvent();
    // Ending the event is not enough: the state has to get one more frame to see it and leave, and
    // the record changes from -1 to 356 in that frame.
    EXPECT_EQ(getFieldItemRecord(0)->itemId, -1);
    EXPECT_FALSE(restored());
    frame();
    EXPECT_EQ(topName(), "FMStateNormal");
    EXPECT_EQ(getFieldItemRecord(0)->itemId, 356);
    EXPECT_TRUE(restored());
}

TEST_F(UseItemTest, AClearDropWithoutItsEffectLimitsTheRangeForNoHoursAtFullRate) {
    // The record has no effect, so the expected values are those used without one: strength 100
    // and an end hour of 10 + 0 = 10.
    states->requestUseItemClearDrop(recordOf(360));
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeUseItemClearDrop);
    EXPECT_EQ(characters->auraActive, 0);
    ASSERT_TRUE(runUntilGone("FMStateUseItemClearDrop"));
    EXPECT_TRUE(has(soundLines(), "playVoice 11880 0"));
    EXPECT_LT(indexOf(soundLines(), "playVoice 11880 0"), indexOf(soundLines(), "playSe 355"));
    EXPECT_EQ(characters->auraActive, 1);
    EXPECT_EQ(characters->auraStrength, 100);
    EXPECT_EQ(characters->auraEndHour, 10) << "now plus 0 hours";
    EXPECT_TRUE(restored());
}

TEST_F(UseItemTest, TheTentBlacksOutRestsSleepsBlacksOutAgainAndKeepsTypeZero) {
    states->requestUseItemTent(recordOf(357, kTentEffect));
    auto* tent = dynamic_cast<FMStateUseItemTent*>(states->top());
    ASSERT_NE(tent, nullptr);
    EXPECT_EQ(tent->restHours(), 6);
    ASSERT_NE(tent->overlay(), nullptr);
    EXPECT_FALSE(has(soundLines(), "stopVoice 1")) << "the tent keeps the voice";
    // The overlay's modes as they change, with the clock's hour at each change; the sleep
    // script's event is held for a while.
    startScriptEvent();
    std::vector<std::int32_t> modes;
    std::vector<std::int32_t> hours;
    bool typeZero = true;
    bool sawEvent = false;
    // Compares addresses without reading through tent, so it may be called after the tent has left
    // the stack.
    const auto tentPresent = [&] {
        for (std::size_t d = 0; d < states->depth(); ++d)
            if (states->at(d) == tent) return true;
        return false;
    };
    for (int i = 0; i < 600 && tentPresent(); ++i) {
        if (states->getCurrentStateType() == FMStateCore::kTypeEvent) {
            // The first sight of the event state is the moment to check the sleep step: the clock
            // has already gone from 10 to 16 while the overlay is still in its fade in.
            if (!sawEvent) {
                sawEvent = true;
                EXPECT_EQ(tent->step(), FMStateUseItemTent::kSleep);
                EXPECT_EQ(getClockTime().hour, 16);
                EXPECT_EQ(tent->overlay()->mode(), CONTRAST_MODE_BLACK_IN) << "fading back in";
            }
            endScriptEvent();
            // No frame has run in this round, so the loop goes back to test the stack the pop has
            // left.
            continue;
        }
        frame();
        // The frame may have pushed an event state or removed the tent, so its overlay is read
        // only while it is known to be on top.
        if (states->top() != tent) continue;
        typeZero = typeZero && states->getCurrentStateType() == 0;
        const std::int32_t mode = tent->overlay()->mode();
        // Notes a mode when it differs from the last one, so a fade lasting many frames gives one
        // entry.
        if (modes.empty() || modes.back() != mode) {
            modes.push_back(mode);
            hours.push_back(getClockTime().hour);
        }
    }
    EXPECT_TRUE(sawEvent);
    EXPECT_EQ(topName(), "FMStateNormal");
    EXPECT_TRUE(typeZero);
    EXPECT_EQ(modes, (std::vector<std::int32_t>{CONTRAST_MODE_BLACK_OUT, CONTRAST_MODE_BLACK_IN,
                                                CONTRAST_MODE_BLACK_OUT, CONTRAST_MODE_BLACK_IN}));
    // The first fade in still shows 10 because updateBlackOut starts it, and the step that moves
    // the clock is entered in a later frame. The second pair falls after the rest, at 10 + 6 = 16.
    EXPECT_EQ(hours, (std::vector<std::int32_t>{10, 10, 16, 16}));
    EXPECT_TRUE(
        has(traceLines(), "field script sleepWellTent " + std::to_string(getPlayerCharaId())));
    EXPECT_TRUE(characters->calls.has("setBrainsPaused 1"));
    EXPECT_TRUE(restored()) << "the tent restores like the other use-item states";
}

TEST_F(UseItemTest, ATentWithoutAFirstEffectRestsNoHours) {
    // An empty first slot, and a slot naming an effect the table does not have.
    for (const std::int32_t effect : {-1, kTentEffect + 40}) {
        SCOPED_TRACE(effect);
        states->requestUseItemTent(recordOf(357, effect));
        auto* tent = dynamic_cast<FMStateUseItemTent*>(states->top());
        ASSERT_NE(tent, nullptr);
        EXPECT_EQ(tent->restHours(), 0);
        // No event is started here, so the sleep step is left at once, and the tent still goes
        // through its fades before it leaves.
        ASSERT_TRUE(runUntilGone("FMStateUseItemTent"));
        EXPECT_EQ(getClockTime().hour, 10);
    }
}

}  // namespace
}  // namespace fm_state_use_item_test
