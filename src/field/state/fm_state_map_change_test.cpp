// The map changes: the requests and the first step, the before-change event, the fades, the
// load's order, the arrival events on the workshop and elsewhere, the return after a collapse,
// the party's remark attempts, and the world-map leave with its departure day, clock, group
// replacement, work flag and unresolved destination.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/framework/battle_request.h"
#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/now_loading.h"
#include "data/party/party_member.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_tweet.h"
#include "field/hud/fm_tweet.h"
#include "field/state/fm_state_change_field_map.h"
#include "field/state/fm_state_change_world_map.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world_test_support.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"
#include "testing/event_check_writer.h"
#include "widgets/screen/contrast.h"

namespace fm_state_map_change_test {
namespace {

using Lines = std::vector<std::string>;
using fm_state_gimmick_test_support::BottomState;
using fm_state_gimmick_test_support::QuietIndicator;

// The frame step for input and update. The fade tests turn frame counts back into seconds with it,
// so 21 frames stand for 0.35 s.
constexpr float kFrame = 1.0f / 60.0f;
// Several expected texts spell this index out as 20, for example "trigger MAP_CHANGE_BEFORE 0 20 0
// 0" and "changeMap 20", so a change of the plain map's index breaks those literals.
constexpr std::int32_t kPlain = fm_world_test::kPlainMap;
// A valid map index in spite of being 0; "no map" is -1 in these tests.
constexpr std::int32_t kWorkshop = 0;
// Events 0 and 1 never answer a trigger of the check table; event 2 keeps its state going and
// event 3 ends it (its check record's fourth word).
constexpr std::int32_t kKeepsGoing = 2;
// Both names are indexes into the records that loadChecks writes, so they must follow the order of
// its vector.
constexpr std::int32_t kEnds = 3;

// The trace hook is a plain function without an object to write to, so the lines live in a
// function-local static. They outlast a test, which is why SetUp clears them before it installs
// the hook.
Lines& traceLines() {
    static Lines lines;
    return lines;
}
// Searching backwards from position 0 can match at position 0 alone, so this is a "starts with"
// test. Dropping the other trace lines lets the tests read traceLines().back() as the last state's
// outcome.
void keepTrace(const std::string& line) {
    if (line.rfind("field state", 0) == 0) traceLines().push_back(line);
}

// The field mode: the repeat passes (recorded by the base) and the destinations, scripted.
class MapModeLink : public fm_world_test::RecordingLink {
public:
    // The call goes to the inherited list and the scripted value comes back whatever the arguments
    // are, so a test checks the arguments through the recorded text.
    FieldDestination resolveDestination(std::int32_t kind, std::int32_t id,
                                        std::int32_t value) override {
        calls.add("resolve " + std::to_string(kind) + " " + std::to_string(id) + " " +
                  std::to_string(value));
        return destination;
    }
    // Answers with the type of the same scripted destination, so resolving and replacing agree
    // within a test.
    std::int32_t replaceWithDestination(std::int32_t kind, std::int32_t id,
                                        std::int32_t value) override {
        calls.add("replace " + std::to_string(kind) + " " + std::to_string(id) + " " +
                  std::to_string(value));
        return destination.type;
    }
    // Set it before the request. Of {12, 1, 55} the last two values reappear as the target in
    // "trigger MAP_CHANGE_BEFORE 0 20 1 55"; the unresolved case assigns an empty one.
    FieldDestination destination;
};

// The map changes' calls, recorded and carried out; the triggers named in `answers` choose
// their event, the others none (or the check table's choice with `realTriggers`). The load
// moves the world to the map without building it, unless `realChangeMap`.
class RecordingMapLink : public FMMapChangeLink {
public:
    // The line is recorded before any answer is looked up, so a trigger that chooses no event
    // still shows in the call order.
    EventStartParam checkTrigger(FMMapTrigger trigger, std::int32_t fromKind, std::int32_t fromId,
                                 std::int32_t toKind, std::int32_t toId) override {
        std::string line = std::string("trigger ") + fmMapTriggerName(trigger);
        // These two triggers carry the origin and the target in their line, for example "trigger
        // MAP_CHANGE_AFTER 0 0 0 20" from map 0 to map 20. The others are recorded by name alone.
        if (trigger == FMMapTrigger::kMapChangeBefore || trigger == FMMapTrigger::kMapChangeAfter)
            line += " " + std::to_string(fromKind) + " " + std::to_string(fromId) + " " +
                    std::to_string(toKind) + " " + std::to_string(toId);
        calls.push_back(line);
        // The real check table takes precedence; with this flag set the entries in `answers` are
        // not consulted.
        if (realTriggers)
            return FMMapChangeLink::checkTrigger(trigger, fromKind, fromId, toKind, toId);
        // A trigger without an entry returns the parameter as constructed, which stands for "no
        // event".
        EventStartParam chosen;
        const auto found = answers.find(trigger);
        if (found != answers.end()) chosen.eventIndex = found->second;
        return chosen;
    }
    // Like the overrides below, it records first and then hands over to the base, so the real
    // effect happens and the tests can check both the order of the calls and their results.
    std::int32_t visitLevel(std::int32_t map) override {
        calls.push_back("visitLevel " + std::to_string(map));
        return FMMapChangeLink::visitLevel(map);
    }
    void setEntryParam(std::int32_t value) override {
        calls.push_back("setEntryParam " + std::to_string(value));
        FMMapChangeLink::setEntryParam(value);
    }
    // The 0 after the name is fixed text and not an argument. One hour and thirty minutes with
    // cause 2 is recorded as "advanceClock 0 1 30 2".
    void advanceClock(std::int32_t hours, std::int32_t minutes, std::int32_t cause) override {
        calls.push_back("advanceClock 0 " + std::to_string(hours) + " " + std::to_string(minutes) +
                        " " + std::to_string(cause));
        FMMapChangeLink::advanceClock(hours, minutes, cause);
    }
    void changeMap(const FMEntryRecord& entry) override {
        calls.push_back("changeMap " + std::to_string(entry.mapIndex));
        // Without the real change two fields are enough for the tests to see the arrival through
        // getFieldMapId(). An entry with map index -1, or no world, is recorded but moves nothing.
        if (realChangeMap) {
            FMMapChangeLink::changeMap(entry);
        } else if (FMWorld* world = FMWorld::instance(); world != nullptr && entry.mapIndex != -1) {
            world->currentMap = entry.mapIndex;
            world->overrideMap = -1;
        }
    }
    void evaluateRecipeIdeas() override {
        calls.push_back("evaluateRecipeIdeas");
        FMMapChangeLink::evaluateRecipeIdeas();
    }
    void kickLoading() override {
        calls.push_back("kickLoading");
        FMMapChangeLink::kickLoading();
    }
    void storeDepartureDay(std::int32_t day) override {
        calls.push_back("storeDepartureDay " + std::to_string(day));
        FMMapChangeLink::storeDepartureDay(day);
    }
    // The base's result is passed on, and its call reaches the field mode link, where the tests
    // look for the matching "replace" line.
    std::int32_t leaveForDestination(std::int32_t kind, std::int32_t id,
                                     std::int32_t value) override {
        calls.push_back("leave " + std::to_string(kind) + " " + std::to_string(id) + " " +
                        std::to_string(value));
        return FMMapChangeLink::leaveForDestination(kind, id, value);
    }
    void clearEventFlag(std::int32_t flag) override {
        calls.push_back("clearEventFlag " + std::to_string(flag));
        FMMapChangeLink::clearEventFlag(flag);
    }
    // The calls whose line starts with the text.
    Lines callsOf(const std::string& prefix) const {
        // Copies keep the order of the calls. An empty result means that no such call was made,
        // which several tests compare with Lines{}.
        Lines out;
        for (const std::string& line : calls)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    // Entries stay until they are removed, so a test that loops over cases clears the map before
    // it sets the next case's answers.
    std::map<FMMapTrigger, std::int32_t> answers;
    // Both switches belong to the fixture's own link object. The test framework builds a new
    // fixture for each test, so they start as false without a reset in SetUp.
    bool realTriggers = false;
    bool realChangeMap = false;
    Lines calls;
};

// The triggers' events, started: each becomes the runner's current event.
class RunnerBridges : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    // The index is recorded before the push, so `started` also holds an event that the runner
    // refused. Without a runner the && stops first: no Event is created and the answer is false.
    bool startEvent(const EventStartParam& param) override {
        started.push_back(param.eventIndex);
        return runner != nullptr && runner->pushEvent(vantor::newObject<Event>(param, runner), 0);
    }
    // Borrowed from the fixture's runner in SetUp; this object does not delete it.
    EventRunner* runner = nullptr;
    std::vector<std::int32_t> started;
};

// A map has a rumor exactly when a test has put it into `maps`, so by default no map has one.
class RumorQuests : public EventQuestServices {
public:
    bool rumorPointsAtMap(std::int32_t map) override { return maps.count(map) != 0; }
    std::set<std::int32_t> maps;
};

// The fixture installs its own members as the global links and services, so TearDown must unhook
// them before the members are destroyed. The world, the state stack, the event runner and the data
// folder come from WorldTest. Each test begins on the plain map at day 4, 10:00, with one bottom
// state on the stack.
class MapChangeTest : public fm_world_test::WorldTest {
protected:
    // Before any graphics system exists, so that no indicator thread starts.
    MapChangeTest() { framework.setNowLoadingDrawer(indicator); }
    // The body runs before the members are destroyed, so the drawer is detached while the
    // framework still exists.
    ~MapChangeTest() override { framework.setNowLoadingDrawer(nullptr); }

    void SetUp() override {
        WorldTest::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone. Without this check
        // the lines below would go on with a runner, world or stack that may not have been built.
        if (HasFatalFailure()) return;
        setFieldModeLink(&link);
        link.runner = runner.get();
        bridges.runner = runner.get();
        setFMMapChangeLink(&mapLink);
        setEventBridgeServices(&bridges);
        setEventQuestServices(&quests);
        traceLines().clear();
        setFieldTraceHook(&keepTrace);
        // Event progress, knowledge, the away flag, the battle request kind, the calendar and the
        // clock are global, so they are put to fixed values here and a test does not depend on the
        // ones run before it.
        resetEventProgress();
        resetKnowledge();
        setEventCheckSuppressed(false);
        setAwayFromCorvell(false);
        clearBattleRequestKind();
        setCalendarDay(4);
        setClockTime(10, 0);
        // Some tests overwrite the LP of party member 0, which is global data; TearDown writes
        // this copy back.
        savedMember = *getPartyData(0);
        loadChecks();
        enterPlain();
        // The stack rests on this state, so a depth of 1 means that every requested change is
        // over. runToBottom and the loops on depth() rely on it.
        states->pushBegun(new BottomState());
        forget();
        // Entering the plain map may have asked for the loading display. The flag starts as false
        // so that a later true, or a false as after the unresolved destination, comes from the
        // change under test.
        indicator->setRequested(false);
    }
    void TearDown() override {
        // States left over from a failed test go first, while the links, services and runner are
        // still in place. `states` is then pointed at the new core, since the old pointer is no
        // longer valid after destroy().
        FMStateCore::destroy();
        states = FMStateCore::create();
        *getPartyData(0) = savedMember;
        setFieldTraceHook(nullptr);
        releaseEventCheckTables();
        resetEventProgress();
        resetKnowledge();
        setAwayFromCorvell(false);
        clearBattleRequestKind();
        clearLastLocation();
        // The services and links point into this fixture, so the globals are reset to null before
        // its members disappear.
        setEventQuestServices(nullptr);
        setEventBridgeServices(nullptr);
        setFMMapChangeLink(nullptr);
        // The base goes last, in reverse of SetUp, because the steps above still use what it
        // built.
        WorldTest::TearDown();
    }

    // Records 0..3 as the constants say; `extra` follows as event 4.
    void loadChecks(const std::vector<std::vector<std::int32_t>>& extra = {}) {
        // One shared condition makes this the pattern for the records that none of the tested
        // triggers choose.
        const z64test::EventCheckRecordSpec idle = z64test::eventCheckRecord(5, {{0x700000C9}});
        z64test::EventCheckRecordSpec ends = idle;
        // Setting this field is the sole difference between event 3 and the idle records, and it
        // is what makes a before-change event abandon the map change.
        ends.closeFlag = 1;
        // The position in this vector is the event index: the three idle records are 0 to 2, the
        // ending one is 3, and an extra record becomes 4.
        std::vector<z64test::EventCheckRecordSpec> records{idle, idle, idle, ends};
        if (!extra.empty()) records.push_back(z64test::eventCheckRecord(5, extra));
        const std::filesystem::path file =
            folder / "Event" / "eventCheck" / "EventCheckDataAll.ecd";
        // The output stream creates the file but not its folders, so they have to exist first.
        std::filesystem::create_directories(file.parent_path());
        const std::vector<std::uint8_t> bytes = z64test::eventCheckFile(records);
        // The stream is a temporary that is destroyed at the end of this statement. That flushes
        // and closes the file before the table is read from it below.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // A test may call this again after SetUp has loaded the default records, so the old tables
        // are released before new ones are created.
        releaseEventCheckTables();
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
    }

    // The entry word is the value that the load stores as the field's entry parameter:
    // entryTo(kPlain, 6) leads to "setEntryParam 6". Facing and position are arbitrary.
    static FMEntryRecord entryTo(std::int32_t map, std::int32_t entryWord = 0) {
        FMEntryRecord entry;
        entry.mapIndex = map;
        entry.facing = 90.0f;
        entry.x = 1.0f;
        entry.z = 2.0f;
        entry.word6 = entryWord;
        return entry;
    }
    // A portal's map change from the map in use to the map.
    void portalTo(std::int32_t map, std::int32_t hours = 0, std::int32_t minutes = 30,
                  std::int32_t fade = 1, std::int32_t itemReturn = 0) {
        // The origin is read from the world at the moment of the call, so a test has to set
        // currentMap before it. From map 20 to map 0 the check then records "trigger
        // MAP_CHANGE_BEFORE 0 20 0 0".
        states->requestChangeFieldMap(-1, world->getFieldMapId(), entryTo(map), -1, hours, minutes,
                                      fade, itemReturn, 0);
    }

    void frame() {
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // Frames until only the bottom state is left, ending each event as the field mode does when
    // its script is over (at most limit frames); the frames taken, -1 when the limit is reached.
    int runToBottom(int limit = 120) {
        // The depth is checked after each frame, so at least one frame runs and a stack already at
        // the bottom gives 1, not 0.
        for (int n = 1; n <= limit; ++n) {
            // The event is ended before the frame, so the map change below it gets that same frame
            // and the count has no idle frame in it.
            if (states->getCurrentStateType() == FMStateCore::kTypeEvent) endEvent();
            frame();
            if (states->depth() == 1) return n;
        }
        return -1;
    }
    // The runner's current event ends and the field mode pops the event state.
    void endEvent() {
        // Both halves are guarded. The runner may have no current event, and popping without
        // looking at the top could remove the map change itself.
        if (runner->currentEvent() != nullptr) runner->finishCurrentEvent();
        if (states->getCurrentStateType() == FMStateCore::kTypeEvent) states->popTop();
    }
    // Searches the whole stack, because an event state may lie on top of the change. The result is
    // null when no change is running, and the pointer holds just as long as the state stays on the
    // stack.
    FMStateChangeFieldMap* fieldMapChange() const {
        for (std::size_t d = 0; d < states->depth(); ++d)
            if (auto* s = dynamic_cast<FMStateChangeFieldMap*>(states->at(d))) return s;
        return nullptr;
    }
    FMStateChangeWorldMap* worldMapChange() const {
        for (std::size_t d = 0; d < states->depth(); ++d)
            if (auto* s = dynamic_cast<FMStateChangeWorldMap*>(states->at(d))) return s;
        return nullptr;
    }
    // Keeps the remark attempts in their order and drops the tweet object's other calls. An
    // attempt appears here whether or not a remark came of it.
    Lines tweets() const {
        Lines out;
        for (const std::string& line : world->tweet()->calls.lines())
            if (line.rfind("tweet", 0) == 0 || line.rfind("showRemark", 0) == 0)
                out.push_back(line);
        return out;
    }
    // 10:00 gives 600 and 12:15 gives 735. The tests subtract two such values, which works as long
    // as the clock does not pass midnight in between; the largest step they measure is 135
    // minutes.
    static std::int32_t minutesOfDay() {
        const TimeOfDay time = getClockTime();
        return time.hour * 60 + time.minute;
    }
    // A map index of a town (area kind 19..21) or of elsewhere, other than 0 and 20.
    static std::int32_t mapOfKind(bool town) {
        // The search starts at 1 to leave out the workshop and skips the plain map by name. It
        // gives -1 when no map fits, which the caller has to check.
        for (std::int32_t map = 1; map < FMWorld::kMapCount; ++map)
            if (map != kPlain && FMDataInfomation::isFieldMapKind19to21(map) == town) return map;
        return -1;
    }

    QuietIndicator* indicator = new QuietIndicator();  // the framework's
    vantor::VNFramework framework;
    MapModeLink link;
    RecordingMapLink mapLink;
    RunnerBridges bridges;
    RumorQuests quests;
    vantor::PartyMember savedMember;
};

// ---- The requests and the first step ------------------------------------------------------------

TEST_F(MapChangeTest, TheRequestsStartTheirStepAndTheMapRequestSetsTheLastLocation) {
    struct Case {
        const char* name;
        bool enterField;
        std::int32_t fade;
        std::int32_t step;
    };
    // The first step is read before any frame runs. A map request begins at the check whatever its
    // fade is; a visit skips the check, and without a fade it skips the fade-out as well.
    const Case cases[] = {
        {"a portal", false, 1, FMStateChangeFieldMap::kCheck},
        {"the town map", false, 0, FMStateChangeFieldMap::kCheck},
        {"a visit with its fade", true, 1, FMStateChangeFieldMap::kFadeOut},
        {"a visit without", true, 0, FMStateChangeFieldMap::kLoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values that no request here writes, so a kept last location can be told from an
        // overwritten one.
        setLastLocation(1, 9, 9);
        if (c.enterField) {
            states->requestEnterField(entryTo(kWorkshop), true, false, c.fade);
            EXPECT_EQ(lastLocation().kind, 1) << "the visit's entry keeps the last location";
        } else {
            // The origin 33 becomes the id of the last location, with kind 0 and flag 0.
            states->requestChangeFieldMap(-1, 33, entryTo(kWorkshop), -1, 0, 0, c.fade, 0, 0);
            EXPECT_EQ(lastLocation().kind, 0);
            EXPECT_EQ(lastLocation().id, 33);
            EXPECT_EQ(lastLocation().flag, 0);
        }
        ASSERT_EQ(states->depth(), 2u);
        EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeChangeFieldMap);
        ASSERT_NE(fieldMapChange(), nullptr);
        EXPECT_EQ(fieldMapChange()->step(), c.step);
        // The change is dropped before its first frame, so the next case again starts from the
        // bottom state alone.
        states->popTop();
    }
    // The world-map request also records the last location, but its second value, 7, goes into the
    // flag, where a field map request leaves 0.
    states->requestChangeWorldMap(kPlain, 7, -1, 0, 0, 1);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeChangeWorldMap);
    EXPECT_EQ(lastLocation().kind, 0);
    EXPECT_EQ(lastLocation().id, kPlain);
    EXPECT_EQ(lastLocation().flag, 7);
    ASSERT_NE(worldMapChange(), nullptr);
    EXPECT_EQ(worldMapChange()->step(), FMStateChangeWorldMap::kCheck);
}

// ---- The before-change event and the fades --------------------------------------------------

TEST_F(MapChangeTest, TheBeforeChangeEventDecidesTheFadeOutAndWhetherThePartyLeaves) {
    struct Case {
        const char* name;
        std::int32_t fade;
        std::int32_t event;  // -1 none
        bool fadesOut;       // a black-out is started
        bool blackInAtOnce;  // the screen is cleared for the event
        bool changesMap;
    };
    const Case cases[] = {
        {"no event", 1, -1, true, false, true},
        {"an event that keeps going", 1, kKeepsGoing, false, false, true},
        {"an event that ends the change", 1, kEnds, false, false, false},
        {"the town map's, with an event", 0, kKeepsGoing, false, true, true},
        {"the town map's, without", 0, -1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapLink.calls.clear();
        mapLink.answers.clear();
        if (c.event != -1) mapLink.answers[FMMapTrigger::kMapChangeBefore] = c.event;
        link.calls.clear();
        traceLines().clear();
        // A case that changes the map leaves the world in the workshop, so the origin is set again
        // for each one.
        world->currentMap = kPlain;
        // A finished white-in serves as a marker. None of the steps tested here sets this mode, so
        // a black-in or black-out seen later was started by the change.
        world->startFade(CONTRAST_MODE_WHITE_IN, 0.0f);

        portalTo(kWorkshop, 0, 30, c.fade);
        frame();
        EXPECT_EQ(mapLink.calls.front(), "trigger MAP_CHANGE_BEFORE 0 20 0 0");
        EXPECT_TRUE(link.calls.has("setRepeatPass 1")) << "another pass in every case";
        // This is the state after the check's frame. Even the case that fades out still shows the
        // marker here, because the black-out begins with the following frame.
        EXPECT_EQ(world->contrast()->mode(),
                  c.blackInAtOnce ? CONTRAST_MODE_BLACK_IN : CONTRAST_MODE_WHITE_IN);
        if (c.blackInAtOnce) {
            // A rate of 1 means that the black-in is complete at once, so the event can be seen
            // from its first frame.
            EXPECT_FLOAT_EQ(world->contrast()->rate(), 1.0f);
        }
        EXPECT_EQ(states->getCurrentStateType(),
                  c.event != -1 ? FMStateCore::kTypeEvent : FMStateCore::kTypeChangeFieldMap);

        bool fadedOut = false;
        for (int n = 0; n < 120 && states->depth() > 1; ++n) {
            if (states->getCurrentStateType() == FMStateCore::kTypeEvent) endEvent();
            frame();
            // The mode has to be sampled after every frame, because the fade-in replaces the
            // black-out before the change is over.
            fadedOut = fadedOut || world->contrast()->mode() == CONTRAST_MODE_BLACK_OUT;
        }
        EXPECT_EQ(states->depth(), 1u);
        EXPECT_EQ(fadedOut, c.fadesOut);
        EXPECT_EQ(mapLink.callsOf("changeMap").size(), c.changesMap ? 1u : 0u);
        EXPECT_EQ(world->getFieldMapId(), c.changesMap ? kWorkshop : kPlain);
        // For the ending event the stack also returns to depth 1, but without a changeMap call,
        // with the world still on map 20, and with "abandoned" in the trace.
        EXPECT_EQ(traceLines().back(), std::string("field state ") +
                                           (c.changesMap ? "finished" : "abandoned") +
                                           " FMStateChangeFieldMap 1");
    }
}

TEST_F(MapChangeTest, TheTownMapsRequestGoesFromTheCheckStraightToTheLoad) {
    portalTo(kWorkshop, 0, 0, 0);
    frame();  // the check
    // Each step takes its own frame: the first one runs the check and just selects the load, and
    // the second one loads and selects the fade-in.
    EXPECT_EQ(mapLink.callsOf("changeMap"), Lines{});
    EXPECT_EQ(fieldMapChange()->step(), FMStateChangeFieldMap::kLoad);
    frame();  // the load
    EXPECT_EQ(mapLink.callsOf("changeMap"), Lines{"changeMap 0"});
    EXPECT_EQ(fieldMapChange()->step(), FMStateChangeFieldMap::kFadeIn);
    EXPECT_NE(world->contrast()->mode(), CONTRAST_MODE_BLACK_OUT);
}

TEST_F(MapChangeTest, TheFadeOutTakesAThirdOfASecondOrNoTimeWithoutAMapInUse) {
    for (const bool mapInUse : {true, false}) {
        SCOPED_TRACE(mapInUse);
        mapLink.calls.clear();
        indicator->setRequested(false);
        // With -1 there is no picture to fade, and the fade-out is expected to take no time.
        world->currentMap = mapInUse ? kPlain : -1;
        states->requestEnterField(entryTo(kWorkshop), false, false, 1);
        int frames = 0;
        // Counts frames up to and including the one that loads, recognised by the recorded
        // changeMap call.
        while (frames < 60 && mapLink.callsOf("changeMap").empty()) {
            frame();
            ++frames;
            if (mapLink.callsOf("changeMap").empty()) {
                EXPECT_EQ(world->contrast()->mode(), CONTRAST_MODE_BLACK_OUT) << frames;
            }
        }
        // The load's frame follows the fade-out's last.
        if (mapInUse) {
            // The lower bound proves that the whole fade ran before the load. The upper one, 21
            // frames or 0.35 s, leaves a few frames for the changes of step.
            EXPECT_GE(frames * kFrame, FMStateChangeFieldMap::kFadeSeconds);
            EXPECT_LE(frames, 18 + 3);
        } else {
            EXPECT_LE(frames, 3);
        }
        EXPECT_TRUE(indicator->isRequested()) << "the loading request flag is set";
        ASSERT_EQ(runToBottom(), 1) << "the fade-in's frame ends it";
        EXPECT_EQ(world->contrast()->mode(), CONTRAST_MODE_BLACK_IN);
    }
}

// ---- The load -----------------------------------------------------------------------------------

TEST_F(MapChangeTest, TheLoadReadsTheVisitLevelBeforeTheWorldEntersTheMapInItsOrder) {
    // The world has to enter the map for real here, because it is the world that raises the map's
    // knowledge.
    mapLink.realChangeMap = true;
    // Entering raises the level from 3 to 10. previousVisitLevel can therefore be 3 only if the
    // load read it before changeMap; read afterwards, it would be 10 and a first visit would be
    // lost.
    setFieldMapKnowledge(kPlain, 3, true);
    setFieldEntryParam(-1);
    // The counter is global and keeps running, so the test compares it with its value from before
    // the load.
    const std::int32_t evaluations = recipeIdeaEvaluations();
    const std::int32_t before = minutesOfDay();
    states->requestChangeFieldMap(-1, kPlain, entryTo(kPlain, 6), -1, 1, 30, 0, 0, 0);
    frame();
    frame();
    // The first recorded call is the check's before-change trigger. It is skipped so that the list
    // holds the load's calls alone.
    const Lines load(mapLink.calls.begin() + 1, mapLink.calls.end());
    EXPECT_EQ(load, (Lines{"visitLevel 20", "setEntryParam 6", "advanceClock 0 1 30 2",
                           "changeMap 20", "evaluateRecipeIdeas", "kickLoading"}));
    EXPECT_EQ(fieldMapChange()->previousVisitLevel, 3);
    EXPECT_EQ(getFieldMapKnowledge(kPlain), 10) << "the world marked the map visited";
    EXPECT_EQ(getFieldEntryParam(), 6);
    EXPECT_EQ(minutesOfDay() - before, 90);
    EXPECT_EQ(recipeIdeaEvaluations(), evaluations + 1);
    EXPECT_TRUE(world->calls.has("player at 20"));
}

// ---- The arrival
// ----------------------------------------------------------------------------------

TEST_F(MapChangeTest, TheWorkshopsArrivalTriesItsReturnsInOrderAndClearsTheAwayFlagOnlyOnAReturn) {
    // The record that abandons a change when chosen before it is used on purpose: chosen on
    // arrival it must leave the change to finish.
    constexpr std::int32_t kItemEvent = kEnds;  // arrival events never end the state
    constexpr std::int32_t kReturnEvent = kKeepsGoing;
    struct Case {
        const char* name;
        bool itemReturnCheck;
        bool itemReturnAnswers;
        bool away;
        bool returnAnswers;
        Lines triggers;
        std::int32_t event;
        bool awayAfter;
    };
    // The triggers tried when no return event was chosen. No case answers them, so both appear and
    // the arrival ends without an event.
    const Lines tail = {"trigger CORVELL_SLEEP_MIX", "trigger MAP_CHANGE_AFTER 0 20 0 0"};
    // The first trigger that answers ends the row. With "no items to return" the item return
    // chooses nothing, the return chooses event 2, and the tail is not reached. At home the return
    // is skipped although it would answer. The away flag falls only with a return event, so it
    // stays set when the return chooses nothing or when the item event comes first.
    const Case cases[] = {
        {"at home", false, false, false, true, tail, -1, false},
        {"back home", false, false, true, true, {"trigger CORVELL_RETURN"}, kReturnEvent, false},
        {"back home, no return event",
         false,
         false,
         true,
         false,
         {"trigger CORVELL_RETURN", tail[0], tail[1]},
         -1,
         true},
        {"items returned",
         true,
         true,
         true,
         true,
         {"trigger CORVELL_ITEM_RETURN"},
         kItemEvent,
         true},
        {"no items to return",
         true,
         false,
         true,
         true,
         {"trigger CORVELL_ITEM_RETURN", "trigger CORVELL_RETURN"},
         kReturnEvent,
         false},
        {"no items to return, at home",
         true,
         false,
         false,
         true,
         {"trigger CORVELL_ITEM_RETURN", tail[0], tail[1]},
         -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapLink.calls.clear();
        mapLink.answers.clear();
        bridges.started.clear();
        traceLines().clear();
        world->tweet()->calls.clear();
        world->currentMap = kPlain;
        if (c.itemReturnAnswers) mapLink.answers[FMMapTrigger::kCorvellItemReturn] = kItemEvent;
        if (c.returnAnswers) mapLink.answers[FMMapTrigger::kCorvellReturn] = kReturnEvent;
        setAwayFromCorvell(c.away);

        // The last argument asks for the item return to be tried before the ordinary return.
        portalTo(kWorkshop, 0, 30, 0, c.itemReturnCheck ? 1 : 0);
        ASSERT_GE(runToBottom(), 0);
        // The two prefixes leave out the before-change trigger, which the check records as well.
        Lines arrival = mapLink.callsOf("trigger CORVELL");
        for (const std::string& line : mapLink.callsOf("trigger MAP_CHANGE_AFTER"))
            arrival.push_back(line);
        EXPECT_EQ(arrival, c.triggers);
        EXPECT_EQ(isAwayFromCorvell(), c.awayAfter);
        EXPECT_EQ(bridges.started,
                  c.event == -1 ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{c.event});
        EXPECT_EQ(traceLines().back(), "field state finished FMStateChangeFieldMap 1")
            << "an arrival event never ends the change early";
        // With an event the remark comes once the event is over.
        EXPECT_EQ(tweets().empty(), false);
    }
}

TEST_F(MapChangeTest, OtherMapsRunTheMapChangeAfterTriggerAndLeaveTheAwayFlag) {
    // This answer is there to be ignored: if the workshop's return were tried on another map,
    // event 2 would start and the away flag would be cleared.
    mapLink.answers[FMMapTrigger::kCorvellReturn] = kKeepsGoing;
    mapLink.answers[FMMapTrigger::kMapChangeAfter] = kEnds;
    setAwayFromCorvell(true);
    world->currentMap = kWorkshop;
    portalTo(kPlain, 0, 30, 0);
    ASSERT_GE(runToBottom(), 0);
    Lines arrival;
    // The check's trigger shares the prefix "trigger", so it is filtered out by its name.
    for (const std::string& line : mapLink.callsOf("trigger"))
        if (line.find("BEFORE") == std::string::npos) arrival.push_back(line);
    EXPECT_EQ(arrival, Lines{"trigger MAP_CHANGE_AFTER 0 0 0 20"});
    EXPECT_TRUE(isAwayFromCorvell());
    EXPECT_EQ(bridges.started, std::vector<std::int32_t>{kEnds});
    EXPECT_EQ(traceLines().back(), "field state finished FMStateChangeFieldMap 1");

    // Without arrival events (a visit's entry kind 0) no arrival trigger runs.
    mapLink.calls.clear();
    // A visit skips the check too, so not even the before-change trigger is recorded and the list
    // is empty.
    states->requestEnterField(entryTo(kPlain), false, false, 0);
    ASSERT_GE(runToBottom(), 0);
    EXPECT_EQ(mapLink.callsOf("trigger"), Lines{});
}

TEST_F(MapChangeTest, AfterACollapseTheReturnRunsOnlyForKindOneAndTheKindIsAlwaysCleared) {
    struct Case {
        std::int32_t kind;
        bool answers;
        bool runs;
    };
    // Only kind 1 leads to the trigger. The second case shows that the kind is cleared even when
    // the trigger chooses no event, and the last one starts with the kind already cleared.
    const Case cases[] = {{1, true, true}, {1, false, true}, {0, true, false}, {-1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " answers " << c.answers);
        mapLink.calls.clear();
        mapLink.answers.clear();
        bridges.started.clear();
        if (c.answers) mapLink.answers[FMMapTrigger::kAnnihilationReturn] = kKeepsGoing;
        if (c.kind == -1) {
            clearBattleRequestKind();
        } else {
            setBattleRequestKind(c.kind);
        }
        world->tweet()->calls.clear();
        // The third argument marks the return after a collapse, which takes the place of the usual
        // arrival and its remarks.
        states->requestEnterField(entryTo(kPlain), false, true, 0);
        ASSERT_GE(runToBottom(), 0);
        EXPECT_EQ(mapLink.callsOf("trigger ANNIHILATION_RETURN").size(), c.runs ? 1u : 0u);
        EXPECT_EQ(bridges.started.size(), c.runs && c.answers ? 1u : 0u);
        EXPECT_EQ(getBattleRequestKind(), -1);
        EXPECT_EQ(tweets(), Lines{}) << "the collapse return ends without a remark";
    }
}

// ---- The remark attempts ------------------------------------------------------------------------

TEST_F(MapChangeTest, TheRemarkAttemptsComeInTheirOrderAndStopAtTheFirstThatShows) {
    const std::int32_t town = mapOfKind(true);
    const std::int32_t elsewhere = mapOfKind(false);
    ASSERT_NE(town, -1);
    ASSERT_NE(elsewhere, -1);
    // Member 0 alone has a map-enter remark for map 4 (never passing its 0 %) and a first-visit
    // remark for map 60; no remark of either kind is keyed by the other maps.
    constexpr std::int32_t kMapEnterMap = 4;
    constexpr std::int32_t kFirstVisitMap = 60;
    struct Case {
        const char* name;
        std::int32_t map;
        std::int32_t visitLevel;
        bool rumor;
        bool alert;
        bool eventCurrent;
        Lines tweets;
        bool queued;
    };
    // These build the expected lines: map 60 gives "tweetMapEnter 60" and "showRemarkByKey 2 60".
    const auto enter = [](std::int32_t map) { return "tweetMapEnter " + std::to_string(map); };
    const auto firstVisit = [](std::int32_t map) {
        return "showRemarkByKey 2 " + std::to_string(map);
    };
    // Levels 0 and 9 count as a first visit and 10 does not. A remark that shows ends the row, so
    // at map 60 neither the rumor nor the alert is tried although both are set. In a town the row
    // stops after the first-visit attempt, and a running event prevents all attempts.
    const Case cases[] = {
        {"none shows",
         elsewhere,
         0,
         false,
         false,
         false,
         {enter(elsewhere), firstVisit(elsewhere), "tweetHealth 0.50"},
         false},
        {"the map-enter remark",
         kMapEnterMap,
         0,
         false,
         false,
         false,
         {enter(kMapEnterMap)},
         false},
        {"visited before",
         elsewhere,
         10,
         false,
         false,
         false,
         {enter(elsewhere), "tweetHealth 0.50"},
         false},
        {"the first visit",
         kFirstVisitMap,
         9,
         true,
         true,
         false,
         {enter(kFirstVisitMap), firstVisit(kFirstVisitMap)},
         true},
        {"a rumor not told",
         elsewhere,
         0,
         true,
         false,
         false,
         {enter(elsewhere), firstVisit(elsewhere), "tweetRumor", "tweetHealth 0.50"},
         false},
        {"in a town", town, 0, false, true, false, {enter(town), firstVisit(town)}, false},
        {"an alerted enemy",
         elsewhere,
         10,
         false,
         true,
         false,
         {enter(elsewhere), "tweetHealth 0.50", "tweetEnemyAlert"},
         true},
        {"an event running", elsewhere, 0, true, true, true, {}, false},
    };
    FMDataTweet remarkTable;
    remarkTable.load();
    const vantor::RosterWords savedWords = userDataParty().words;
    // With member 0 alone in the party the speakers, and with them the remarks that can show, do
    // not depend on the saved roster.
    for (std::int32_t& slot : userDataParty().words.roster) slot = -1;
    userDataParty().words.roster[0] = 0;
    FMPlayer* player = FMCharacterCore::instance()->getPlayer();
    ASSERT_NE(player, nullptr);
    vantor::PartyMember* member = getPartyData(0);
    // The maximum is set to 60 and the current LP to 30, which gives the "tweetHealth 0.50" of the
    // expected lines. The value is read back to make sure that 30 was really stored.
    member->setParam(75, 60);
    member->setParam(2, 30);
    ASSERT_EQ(member->getParam(2), 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMTweet* tweet = world->tweet();
        tweet->calls.clear();
        // The lists of said remarks grow over the cases, so a case counts as queued when the sum
        // is greater than it was here.
        const std::size_t said = tweet->saidSingles().size() + tweet->saidPairs().size();
        // The level is written again for each case, since several use the same map with different
        // levels.
        setFieldMapKnowledge(c.map, c.visitLevel, true);
        quests.maps.clear();
        if (c.rumor) quests.maps.insert(c.map);
        player->alertWord = c.alert ? 1 : 0;
        if (c.eventCurrent) startEvent(600);

        states->requestEnterField(entryTo(c.map), false, false, 0);
        // The frames are run directly and not through runToBottom, since no arrival events are
        // asked for and the event of the last case must stay current during the whole visit.
        for (int n = 0; n < 10 && states->depth() > 1; ++n) frame();
        EXPECT_EQ(states->depth(), 1u);
        EXPECT_EQ(tweets(), c.tweets);
        EXPECT_EQ(tweet->saidSingles().size() + tweet->saidPairs().size() > said, c.queued);
        if (c.eventCurrent) runner->finishCurrentEvent();
    }
    player->alertWord = 0;
    // The roster is global user data, which TearDown does not restore.
    userDataParty().words = savedWords;
}

// Needs no world or fixture, because the ratio is worked out from the global party data; the
// member is therefore saved and restored here.
TEST(MapChangeHealth, TheHealthRatioIsCurrentOverMaximumLpAndOneWithoutAMaximum) {
    vantor::PartyMember* member = getPartyData(0);
    const vantor::PartyMember saved = *member;
    struct Case {
        std::int32_t maximum;
        std::int32_t current;
        float ratio;
    };
    // 20 of 80 gives 0.25. A maximum of 0 or below gives 1, which avoids a division by zero and
    // counts as full health.
    for (const Case& c : {Case{80, 20, 0.25f}, Case{80, 80, 1.0f}, Case{80, 0, 0.0f},
                          Case{0, 0, 1.0f}, Case{-4, 0, 1.0f}}) {
        SCOPED_TRACE(c.maximum);
        member->setParam(75, c.maximum);
        member->setParam(2, c.current);
        // Proves that the maximum was stored unchanged, -4 included, so the case tests the ratio
        // and not a limit in the setter.
        ASSERT_EQ(member->getParam(75), c.maximum);
        EXPECT_FLOAT_EQ(partyHealthRatio(), c.ratio);
    }
    *member = saved;
}

// ---- The world map
// --------------------------------------------------------------------------------

TEST_F(MapChangeTest, TheWorldMapLeaveKeepsTheDepartureDayOnlyFromTheWorkshopAndMovesTheClock) {
    for (const std::int32_t from : {kWorkshop, kPlain}) {
        SCOPED_TRACE(from);
        mapLink.calls.clear();
        // A value that cannot be mistaken for the calendar day 4, so an untouched departure day is
        // still -7 afterwards.
        setWorkshopDepartureDay(-7);
        world->currentMap = from;
        link.destination = {12, 1, 55};
        const std::int32_t before = minutesOfDay();

        states->requestChangeWorldMap(from, 7, -1, 2, 15, 0);
        ASSERT_EQ(runToBottom(), 3) << "the check, the leave, the end";
        // The list is compared as a whole, so it fixes the order and rules out further calls
        // through this link. The trigger already carries the target 1 55, so the destination has
        // to be resolved before it. Leaving from the workshop adds the departure day ahead of the
        // clock, which keeps the day from before the journey.
        const Lines expected =
            from == kWorkshop
                ? Lines{"trigger MAP_CHANGE_BEFORE 0 " + std::to_string(from) + " 1 55",
                        "storeDepartureDay 4", "advanceClock 0 2 15 3",
                        "leave 0 " + std::to_string(from) + " 7", "clearEventFlag 4"}
                : Lines{"trigger MAP_CHANGE_BEFORE 0 " + std::to_string(from) + " 1 55",
                        "advanceClock 0 2 15 3", "leave 0 " + std::to_string(from) + " 7",
                        "clearEventFlag 4"};
        EXPECT_EQ(mapLink.calls, expected);
        EXPECT_EQ(getWorkshopDepartureDay(), from == kWorkshop ? 4 : -7);
        // 2 * 60 + 15 = 135 minutes.
        EXPECT_EQ(minutesOfDay() - before, 135);
        // The field mode link is not cleared between the two origins, but the map index in the
        // text keeps them apart: "resolve 0 0 7" and "resolve 0 20 7".
        EXPECT_TRUE(link.calls.has("resolve 0 " + std::to_string(from) + " 7"));
        EXPECT_TRUE(link.calls.has("replace 0 " + std::to_string(from) + " 7"));
    }
}

TEST_F(MapChangeTest, WorkFlagFourIsClearedOnlyWhenTheLeaveRequestedNoEvent) {
    struct Case {
        const char* name;
        std::int32_t event;
        std::int32_t fade;
        bool leaves;
        std::int32_t flagAfter;
    };
    // An event that keeps going still lets the party leave but keeps the flag, with or without a
    // fade. The ending event keeps the flag as well, because the leave is not reached.
    const Case cases[] = {
        {"no event", -1, 1, true, 0},
        {"an event that keeps going", kKeepsGoing, 1, true, 1},
        {"an event that keeps the party on the field", kEnds, 1, false, 1},
        {"without a fade, an event", kKeepsGoing, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapLink.calls.clear();
        mapLink.answers.clear();
        if (c.event != -1) mapLink.answers[FMMapTrigger::kMapChangeBefore] = c.event;
        // Set again for each case, since the first one clears it and the others must show that it
        // survives.
        setEventFlag(4, 1);
        link.destination = {12, 1, 55};
        world->startFade(CONTRAST_MODE_WHITE_IN, 0.0f);

        states->requestChangeWorldMap(kPlain, 7, -1, 0, 30, c.fade);
        bool fadedOut = false;
        for (int n = 0; n < 120 && states->depth() > 1; ++n) {
            if (states->getCurrentStateType() == FMStateCore::kTypeEvent) endEvent();
            frame();
            fadedOut = fadedOut || world->contrast()->mode() == CONTRAST_MODE_BLACK_OUT;
        }
        EXPECT_EQ(states->depth(), 1u);
        EXPECT_EQ(mapLink.callsOf("leave").size(), c.leaves ? 1u : 0u);
        EXPECT_EQ(getEventFlag(4), c.flagAfter);
        EXPECT_EQ(fadedOut, c.event == -1 && c.fade == 1) << "an event skips the fade-out";
    }
}

TEST_F(MapChangeTest, AnUnresolvedDestinationLeavesThePartyOnTheFieldWithTheClockAdvanced) {
    // An empty destination makes both the resolving and the replacing fail to find a place to go.
    link.destination = {};
    const std::int32_t before = minutesOfDay();
    states->requestChangeWorldMap(kPlain, 7, -1, 0, 30, 1);
    int frames = 0;
    while (frames < 60 && states->depth() > 1) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames * kFrame, FMStateChangeWorldMap::kFadeSeconds) << "after the fade-out";
    EXPECT_EQ(states->depth(), 1u);
    // The clock is moved before the leave is tried, so the 30 minutes stay spent although the
    // party does not go.
    EXPECT_EQ(minutesOfDay() - before, 30);
    EXPECT_TRUE(link.calls.has("replace 0 20 7"));
    // The change counts as finished and not as abandoned, which is kept for a before-change event
    // that ends it.
    EXPECT_EQ(traceLines().back(), "field state finished FMStateChangeWorldMap 2");
    EXPECT_EQ(world->getFieldMapId(), kPlain);
    // The field it stays on comes back from black, and nothing is loading.
    EXPECT_EQ(world->contrast()->mode(), CONTRAST_MODE_BLACK_IN);
    EXPECT_FALSE(indicator->isRequested());
}

// ---- The check table's trigger
// -------------------------------------------------------------------

TEST_F(MapChangeTest, TheCheckTablesBeforeChangeTriggerMatchesTheLastLocationAndTheTarget) {
    mapLink.realTriggers = true;
    using z64test::eventCheckCondition;
    // The four values are the origin's kind and id and the target's kind and id, so the record
    // matches a change from map 20 to map 0. It is the extra record and therefore event 4.
    loadChecks({eventCheckCondition(z64test::kCheckTriggerMapChangeBefore, {0, kPlain, 0, 0})});
    portalTo(kWorkshop);
    frame();
    EXPECT_EQ(bridges.started, std::vector<std::int32_t>{4});
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    ASSERT_GE(runToBottom(), 0);

    bridges.started.clear();
    // The first change ended in the workshop, so a new origin is set. The request stores 33 as the
    // last location, the condition asks for 20, and event 4 is not chosen.
    world->currentMap = 33;
    portalTo(kWorkshop);
    frame();
    EXPECT_EQ(bridges.started, std::vector<std::int32_t>{}) << "from another map";
    ASSERT_GE(runToBottom(), 0);
}

}  // namespace
}  // namespace fm_state_map_change_test
