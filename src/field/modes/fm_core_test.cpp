// The field game mode: the start of a visit by its entry kind, the parts it makes and deletes,
// battles above it, the event notifications, the extra passes, the link it installs and the end
// of the visit.
#include "field/modes/fm_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/mode_frame.h"
#include "app/framework/now_loading.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/event_receiver_modes.h"
#include "app/modes/game_mode_manager.h"
#include "event/chara/chara_registry.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_runner.h"
#include "event/script/event_world_state.h"
#include "field/element/fm_effect_core.h"
#include "field/script/script_core.h"
#include "field/script/script_test_support.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "menu/calendar/calendar_hud.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_script_writer.h"

namespace fm_core_test {
namespace {

// A mode of another type for the manager to put above the field.
class OtherMode : public GameModeBase {
public:
    OtherMode(GameModeManager* manager, std::int32_t type) : GameModeBase(manager, type) {}
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
};

// The loading indicator the framework holds; it draws nothing.
class QuietIndicator : public vantor::VNNowLoading {
public:
    void update(float) override {}
    void draw(mgfx::CDX9GraphicsDevice*) override {}
};

// The mode's own trace lines (event starts and ends).
std::vector<std::string>* g_trace = nullptr;
void keepTrace(const std::string& line) {
    if (g_trace != nullptr && line.rfind("field event ", 0) == 0) g_trace->push_back(line);
}

// A state of a given type for the stack's top.
class TypedState : public FMIState {
public:
    explicit TypedState(std::int32_t type) : FMIState("TypedState"), m_declared(type) {}
    void begin() override { stateType = m_declared; }

private:
    std::int32_t m_declared;
};

// A manager whose field requests build the field mode and whose other requests build plain modes
// of their type; ROOT: at a folder for event scripts; a framework with a quiet indicator.
class FieldModeTest : public z64test::RootFolderTest {
protected:
    // Installed before any graphics system exists, so no indicator thread starts (showing it
    // waits for no drawing).
    FieldModeTest() { framework.setNowLoadingDrawer(indicator); }
    ~FieldModeTest() override { framework.setNowLoadingDrawer(nullptr); }

    void SetUp() override {
        RootFolderTest::SetUp();
        if (HasFatalFailure()) return;
        resetState();
        g_trace = &trace;
        setFieldTraceHook(&keepTrace);
    }
    void TearDown() override {
        manager.reset();
        setFieldTraceHook(nullptr);
        g_trace = nullptr;
        resetState();
        RootFolderTest::TearDown();
    }
    static void resetState() {
        resetEventProgress();
        resetEventWorldState();
        setFieldEntryKind(0);
        CalendarHud::instance().reset();
        resetCalendar();
        setClockTime(18, 0);
        setTimeZone(timeZoneOf(18, 0));
        emptyAllCharaRegistries();
    }

    void newManager() {
        manager.reset();
        manager = std::make_unique<GameModeManager>();
        manager->setCreateHook([](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            IGameMode* mode =
                data.type == GAME_MODE_TYPE_INFO_FIELDMAP
                    ? static_cast<IGameMode*>(vantor::newObject<FMCore>(&m, data.fieldEntry))
                    : vantor::newObject<OtherMode>(&m, data.type);
            return mode;
        });
    }
    // A fresh manager with the field mode pushed on layer 0 for the entry kind.
    FMCore* startField(std::int32_t entryKind) {
        newManager();
        setFieldEntryKind(entryKind);
        return pushField();
    }
    FMCore* pushField() {
        GAMEMODE_CREATE_DATA data;
        data.setFieldMapAt(GameModeFieldPlace{20, {0, 0, 0, 0, 0}}, 0);
        manager->requestAdd(0, data);
        manager->processRequests();
        return FMCore::instance();
    }
    void addAbove(std::int32_t type) {
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(type));
        manager->processRequests();
    }
    void removeAbove(std::int32_t type) {
        manager->requestRemoveType(0, GAMEMODE_CREATE_DATA(type));
        manager->processRequests();
    }

    // An event of the index whose sequence 0 waits the hundredths of a second.
    void writeEvent(std::int32_t index, std::int32_t hundredths = 100) {
        z64test::EventScript script;
        z64test::EventScriptSequence sequence;
        sequence.commands = z64test::eventWords(
            {z64test::eventCommand(0x70000001, {hundredths}), z64test::eventEnd()});
        script.sequences.push_back(sequence);
        const std::vector<std::uint8_t> bytes = z64test::eventScriptFile(script);
        const std::filesystem::path path = folder / "Event" / getEventScriptPath(index);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // An event built in code, running on the manager's runner.
    Event* pushEvent(std::int32_t index = -1) {
        EventRunner& runner = *manager->getEventRunner();
        EventStartParam param;
        param.eventIndex = index;
        auto* event = vantor::newObject<Event>(param, &runner);
        event->prepare();
        const std::int32_t words[] = {0x70000001, 100000, 0x7F000000};
        event->addSequence(0, words);
        event->findSequence(0);
        EXPECT_TRUE(runner.pushEvent(event, 0));
        return event;
    }
    std::int32_t runningEvent() const {
        const Event* event = manager->getEventRunner()->currentEvent();
        return event != nullptr ? event->eventIndex() : -1;
    }
    static std::int32_t enterFieldRequests() {
        const FMStateCore* states = FMStateCore::instance();
        return states != nullptr ? states->requestCount("requestEnterField") : -1;
    }

    QuietIndicator* indicator = new QuietIndicator();  // the framework's
    vantor::VNFramework framework;
    std::unique_ptr<GameModeManager> manager;
    std::vector<std::string> trace;
};

// ---- The start of the visit -------------------------------------------------------------------

TEST_F(FieldModeTest, EntryKindsSetTheClockAndStartTheirEventsOnce) {
    struct Case {
        std::int32_t kind;
        std::int32_t executed;  // an event marked as run before, or -1
        bool newGameClock;      // 10:00, its period and the calendar display
        std::int32_t event;     // the event started, or -1
    };
    const Case cases[] = {
        {0, -1, false, -1},
        {1, -1, true, FMCore::kNewGameEvent},
        {1, FMCore::kNewGameEvent, true, -1},
        {2, -1, false, -1},
        {3, -1, false, FMCore::kFurtherStartEvent},
        {3, FMCore::kFurtherStartEvent, false, -1},
    };
    writeEvent(FMCore::kNewGameEvent);
    writeEvent(FMCore::kFurtherStartEvent);
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", executed " + std::to_string(c.executed));
        manager.reset();
        resetState();
        if (c.executed >= 0) setEventExecuted(c.executed, true);
        trace.clear();

        FMCore* field = startField(c.kind);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(getFieldEntryKind(), 2);
        const TimeOfDay time = getClockTime();
        const CalendarHud& calendar = CalendarHud::instance();
        if (c.newGameClock) {
            EXPECT_EQ(time.hour, 10);
            EXPECT_EQ(time.minute, 0);
            EXPECT_EQ(getTimeZone(), timeZoneOf(10, 0));
            EXPECT_EQ(calendar.hour(), 10);
            EXPECT_EQ(calendar.minute(), 0);
            EXPECT_EQ(calendar.timeOfDayIcon(), timeZoneOf(10, 0));
            EXPECT_EQ(calendar.clockSets(), 1);
        } else {
            EXPECT_EQ(time.hour, 18);
            EXPECT_EQ(getTimeZone(), timeZoneOf(18, 0));
            EXPECT_EQ(calendar.clockSets(), 0);
        }
        EXPECT_EQ(runningEvent(), c.event);
        // The event started drives the field: no enter-field state is asked for then.
        const FMStateCore::Request* enter =
            FMStateCore::instance()->lastRequest("requestEnterField");
        if (c.event >= 0) {
            EXPECT_EQ(enter, nullptr);
            EXPECT_EQ(trace,
                      std::vector<std::string>{"field event start " + std::to_string(c.event)});
        } else {
            ASSERT_NE(enter, nullptr);
            EXPECT_EQ(enter->count, 1);
            // The entry record (seven words), the entry flag, the battle kind, 1.
            ASSERT_EQ(enter->args.size(), 10u);
            EXPECT_EQ(enter->args[0], 20);
            EXPECT_EQ(enter->args[7], c.kind != 0 ? 1 : 0);
            EXPECT_EQ(enter->args[9], 1);
            EXPECT_TRUE(trace.empty());
        }
    }
}

TEST_F(FieldModeTest, AnEventRunningAtTheStartKeepsTheEnterFieldStateOnlyWithoutAReturn) {
    struct Case {
        std::int32_t returnKind;
        bool fieldChange;
        bool pushed;
    };
    const Case cases[] = {{0, false, false}, {1, false, true}, {0, true, true}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("return kind " + std::to_string(c.returnKind) + ", field change " +
                     std::to_string(c.fieldChange));
        manager.reset();
        resetState();
        newManager();
        eventReturnPoint().kind = c.returnKind;
        setEventFieldChangeRequested(c.fieldChange);
        pushEvent(2);
        setFieldEntryKind(2);
        ASSERT_NE(pushField(), nullptr);
        EXPECT_EQ(enterFieldRequests(), c.pushed ? 1 : 0);
        // The event's period began before the field; its end is traced with its index.
        trace.clear();
        manager->getEventRunner()->finishCurrentEvent();
        EXPECT_EQ(trace, std::vector<std::string>{"field event end 2"});
    }
    // Without an event the state is always asked for.
    manager.reset();
    resetState();
    ASSERT_NE(startField(2), nullptr);
    EXPECT_EQ(enterFieldRequests(), 1);
}

TEST_F(FieldModeTest, ThePartsAreMadeAndInitialisedInOrderAndDeletedInTheirOwn) {
    ASSERT_EQ(FMCore::instance(), nullptr);
    FMCore* field = startField(2);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(indicator->isActive());  // shown
    EXPECT_EQ(field->calls.lines(),
              (std::vector<std::string>{"create FMWorld", "create FMEffectCore",
                                        "create FMSoundCore", "create FMStateCore",
                                        "initialize FMWorld", "initialize FMEffectCore",
                                        "initialize FMSoundCore", "initialize FMStateCore"}));
    ASSERT_EQ(FMWorld::instance(), field->world());
    ASSERT_EQ(FMEffectCore::instance(), field->effectCore());
    ASSERT_EQ(FMSoundCore::instance(), field->soundCore());
    ASSERT_EQ(FMStateCore::instance(), field->stateCore());
    EXPECT_EQ(field->effectCore()->calls.countOf("initialize"), 1u);
    EXPECT_NE(field->effectCore()->effectManager(), nullptr);
    EXPECT_EQ(field->soundCore()->calls.countOf("initialize"), 1u);
    // The state stack's initialisation put the normal state in, under the map entry asked for.
    EXPECT_TRUE(field->stateCore()->hasStateOfType(FMStateCore::kTypeNormal));
    EXPECT_EQ(field->stateCore()->requestCount("requestEnterField"), 1);

    field->calls.clear();
    field->releaseCores();
    EXPECT_EQ(field->calls.lines(),
              (std::vector<std::string>{"delete FMStateCore", "delete FMEffectCore",
                                        "delete FMSoundCore", "delete FMWorld"}));
    EXPECT_EQ(FMStateCore::instance(), nullptr);
    EXPECT_EQ(FMEffectCore::instance(), nullptr);
    EXPECT_EQ(FMSoundCore::instance(), nullptr);
    EXPECT_EQ(FMWorld::instance(), nullptr);
    // Parts that are gone are not deleted again, and the frame and the commands skip them.
    field->releaseCores();
    EXPECT_EQ(field->calls.total(), 4u);
    const EventCommand command{0x71000002, 20};
    bool done = false;
    EXPECT_TRUE(field->preUpdate(0.1f));
    EXPECT_TRUE(field->update(0.1f));
    EXPECT_TRUE(field->postUpdate(0.1f));
    EXPECT_TRUE(field->draw());
    EXPECT_FALSE(field->dispatchCommand(command));
    EXPECT_FALSE(field->continueCommand(0.1f, command));
    EXPECT_FALSE(field->acceptsCommand(command));
    EXPECT_FALSE(field->queryWait(command, done));
    EXPECT_FALSE(field->queryValue(command, nullptr));
    EXPECT_EQ(field->getCamera(), nullptr);
    field->onModeAddedAbove(GAME_MODE_TYPE_INFO_BATTLE);
    field->onModeRemovedAbove(GAME_MODE_TYPE_INFO_BATTLE);
    manager.reset();
    EXPECT_EQ(FMCore::instance(), nullptr);
}

TEST_F(FieldModeTest, TheEndOfTheVisitLeavesNothingBehind) {
    newManager();
    // A mode never pushed has no parts to delete.
    auto* unpushed = vantor::newObject<FMCore>(manager.get(), GameModeFieldEntry{});
    ASSERT_NE(unpushed, nullptr);
    EXPECT_EQ(FMWorld::instance(), nullptr);
    vantor::deleteObject(unpushed);
    EXPECT_EQ(FMCore::instance(), nullptr);

    setFieldEntryKind(2);
    FMCore* field = pushField();
    ASSERT_NE(field, nullptr);
    manager->update(1.0f / 60.0f);  // the map entry
    manager->update(1.0f / 60.0f);
    EXPECT_EQ(activeObjectRegistry().top(kSlotFieldMode), static_cast<GameModeBase*>(field));
    const auto& receivers = manager->eventReceiverModes();
    EXPECT_NE(std::find(receivers.begin(), receivers.end(), field), receivers.end());
    EXPECT_EQ(fieldEventRunner(), manager->getEventRunner());

    manager->removeMode(0, field);
    EXPECT_EQ(FMCore::instance(), nullptr);
    EXPECT_EQ(FMWorld::instance(), nullptr);
    EXPECT_EQ(FMEffectCore::instance(), nullptr);
    EXPECT_EQ(FMSoundCore::instance(), nullptr);
    EXPECT_EQ(FMStateCore::instance(), nullptr);
    EXPECT_EQ(activeObjectRegistry().top(kSlotFieldMode), nullptr);
    EXPECT_TRUE(manager->eventReceiverModes().empty());
    // The neutral link again.
    EXPECT_EQ(fieldEventRunner(), nullptr);
    const std::vector<std::string>& log = charaRegistryLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "empty 1");
}

// What the first visit makes for good (tables read on first use) aside, a visit gives back every
// block it took.
TEST_F(FieldModeTest, AVisitGivesBackItsMemory) {
    auto visit = [this] {
        ASSERT_NE(startField(2), nullptr);
        for (int frame = 0; frame < 3; ++frame) manager->update(1.0f / 60.0f);
        manager.reset();
        resetState();
    };
    visit();
    const std::size_t afterFirst = heaps.defaultHeap().getExactUsedSize();
    visit();
    EXPECT_EQ(heaps.defaultHeap().getExactUsedSize(), afterFirst);
}

// ---- Battles and other modes above ---------------------------------------------------------

TEST_F(FieldModeTest, NestedBattlesSuspendAndResumeTheFieldOnce) {
    FMCore* field = startField(2);
    ASSERT_NE(field, nullptr);
    const FMCallLog& effects = field->effectCore()->calls;
    const FMCallLog& sounds = field->soundCore()->calls;
    auto pop = [this] {
        manager->requestPopGroup(0);
        manager->processRequests();
    };

    // A world map or a menu above changes nothing.
    for (const std::int32_t type : {GAME_MODE_TYPE_INFO_WORLDMAP, GAME_MODE_TYPE_INFO_MENU}) {
        addAbove(type);
        pop();
    }
    EXPECT_EQ(field->battleNesting(), 0);
    EXPECT_EQ(effects.countOf("suspend") + effects.countOf("resume"), 0u);
    EXPECT_EQ(sounds.countOf("setEnabled 0"), 0u);

    // A battle above, and one above it (the manager tells the group below of the first only).
    addAbove(GAME_MODE_TYPE_INFO_BATTLE);
    addAbove(GAME_MODE_TYPE_INFO_BATTLE);
    EXPECT_EQ(field->battleNesting(), 1);
    EXPECT_EQ(effects.countOf("suspend"), 1u);
    EXPECT_EQ(sounds.countOf("setEnabled 0"), 1u);
    pop();
    EXPECT_EQ(effects.countOf("resume"), 0u);
    pop();
    EXPECT_EQ(field->battleNesting(), 0);
    EXPECT_EQ(effects.countOf("resume"), 1u);

    // Two battles told to the field itself: one suspension, one resumption.
    field->onModeAddedAbove(GAME_MODE_TYPE_INFO_BATTLE);
    field->onModeAddedAbove(GAME_MODE_TYPE_INFO_BATTLE);
    EXPECT_EQ(field->battleNesting(), 2);
    EXPECT_EQ(effects.countOf("suspend"), 2u);
    EXPECT_EQ(sounds.countOf("setEnabled 0"), 2u);
    field->onModeRemovedAbove(GAME_MODE_TYPE_INFO_BATTLE);
    EXPECT_EQ(field->battleNesting(), 1);
    EXPECT_EQ(effects.countOf("resume"), 1u);
    field->onModeRemovedAbove(GAME_MODE_TYPE_INFO_BATTLE);
    EXPECT_EQ(field->battleNesting(), 0);
    EXPECT_EQ(effects.countOf("resume"), 2u);

    // A removal at 0 stays at 0 and resumes nothing.
    field->onModeRemovedAbove(GAME_MODE_TYPE_INFO_BATTLE);
    EXPECT_EQ(field->battleNesting(), 0);
    EXPECT_EQ(effects.countOf("resume"), 2u);
    // The field's states switch its sounds back on, not the mode.
    EXPECT_EQ(sounds.countOf("setEnabled 1"), 0u);
}

// ---- Event notifications --------------------------------------------------------------------

TEST_F(FieldModeTest, EventsStartAndEndTheFieldsPartUnlessAStateStartedThem) {
    for (const bool ownEvent : {false, true}) {
        SCOPED_TRACE(ownEvent ? "the field's own event" : "an event from outside");
        manager.reset();
        resetState();
        FMCore* field = startField(2);
        ASSERT_NE(field, nullptr);
        FMStateCore* states = field->stateCore();
        const FMCallLog& sounds = field->soundCore()->calls;
        manager->setFixedStep(false, 0);
        manager->update(1.0f / 60.0f);  // settles the start's requests
        ASSERT_FALSE(manager->isRestartSet());
        states->eventHandledByState = ownEvent;
        trace.clear();

        pushEvent(77);
        EXPECT_EQ(sounds.countOf("setEnabled 0"), ownEvent ? 0u : 1u);
        // Either way the manager settles in this frame and steps the next one fixed.
        EXPECT_TRUE(manager->isRestartSet());
        EXPECT_TRUE(manager->isFixedStep());
        EXPECT_EQ(manager->fixedStepFrames(), 1);

        // The event state on top leaves with the event; the world resumes unless a state
        // started the event.
        const std::size_t depth = states->depth();
        states->push(new TypedState(FMStateCore::kTypeEvent));
        ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
        const FMCallLog& world = field->world()->calls;
        const std::size_t resumed = world.countOf("resumeAfterEvent");
        manager->getEventRunner()->finishCurrentEvent();
        EXPECT_NE(states->getCurrentStateType(), FMStateCore::kTypeEvent);
        EXPECT_EQ(states->depth(), depth);
        EXPECT_EQ(world.countOf("resumeAfterEvent"), resumed + (ownEvent ? 0u : 1u));
        EXPECT_FALSE(states->eventHandledByState);
        EXPECT_EQ(trace, (std::vector<std::string>{"field event start 77", "field event end 77"}));

        // Another state on top stays when the events end; the flag is cleared all the same.
        states->eventHandledByState = ownEvent;
        states->push(new TypedState(FMStateCore::kTypeMessage));
        pushEvent(78);
        manager->getEventRunner()->finishCurrentEvent();
        EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeMessage);
        EXPECT_EQ(states->depth(), depth + 1);
        EXPECT_FALSE(states->eventHandledByState);
        states->popTop();
    }
}

// ---- The extra passes ---------------------------------------------------------------------------

TEST_F(FieldModeTest, TheRepeatPassSettlesAndEventFlagEightKeepsAnExtraPass) {
    FMCore* field = startField(2);
    ASSERT_NE(field, nullptr);
    // The map entry's steps ask for passes of their own until it has finished.
    for (int frame = 0;
         frame < 10 && field->stateCore()->hasStateOfType(FMStateCore::kTypeChangeFieldMap);
         ++frame)
        manager->update(1.0f / 60.0f);
    ASSERT_FALSE(field->stateCore()->hasStateOfType(FMStateCore::kTypeChangeFieldMap));
    manager->update(1.0f / 60.0f);

    // The repeat-pass flag asks the manager to settle, once.
    vantor::clearModeFrameMark();
    field->setRepeat(true);
    ASSERT_FALSE(manager->isRestartSet());
    field->postUpdate(1.0f / 60.0f);
    EXPECT_TRUE(vantor::isModeFrameMarked());
    EXPECT_TRUE(manager->isRestartSet());
    EXPECT_FALSE(field->wantsRepeat());

    // Each frame's passes, counted by the effect core's updates.
    const FMCallLog& effects = field->effectCore()->calls;
    auto passesOfAFrame = [&] {
        const std::uint64_t before = effects.total();
        manager->update(1.0f / 60.0f);
        return effects.total() - before;
    };
    EXPECT_EQ(passesOfAFrame(), 1u);
    setEventFlagSilently(FMCore::kExtraPassFlag, 1);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_GT(passesOfAFrame(), 1u);
    }
    setEventFlagSilently(FMCore::kExtraPassFlag, 0);
    passesOfAFrame();
    EXPECT_EQ(passesOfAFrame(), 1u);
    EXPECT_FALSE(field->wantsRepeat());
}

// ---- The link and the frame --------------------------------------------------------------------

TEST_F(FieldModeTest, TheLinkReachesTheModeAndItsManager) {
    FMCore* field = startField(2);
    ASSERT_NE(field, nullptr);
    manager->update(1.0f / 60.0f);
    FieldModeLink& link = fieldModeLink();
    EXPECT_EQ(link.eventRunner(), manager->getEventRunner());
    EXPECT_EQ(link.postEffectManager(), manager->getPostEffectManager());
    link.setRepeatPass(true);
    EXPECT_TRUE(field->wantsRepeat());
    EXPECT_TRUE(link.repeatPass());
    link.setRepeatPass(false);
    EXPECT_FALSE(link.repeatPass());
    manager->setFixedStep(false, 0);
    ASSERT_FALSE(manager->isRestartSet());
    link.requestSettle();
    EXPECT_TRUE(manager->isRestartSet());
    link.requestFixedStep();
    EXPECT_TRUE(manager->isFixedStep());
    EXPECT_EQ(manager->fixedStepFrames(), 1);
    EXPECT_FALSE(field->commandFlag());
    link.setCommandFlag();
    EXPECT_TRUE(field->commandFlag());
    EXPECT_FALSE(link.isQuitting());
    framework.exitRequested.store(1);
    EXPECT_TRUE(link.isQuitting());
    framework.exitRequested.store(0);
}

TEST_F(FieldModeTest, ABuiltCommandListRunsAtOnceThroughTheWorld) {
    FMCore* field = startField(2);
    ASSERT_NE(field, nullptr);
    manager->update(1.0f / 60.0f);
    ASSERT_FALSE(field->commandFlag());
    // The world's command that raises the mode's command flag, then the end of the list.
    fieldModeLink().executeCommand({0x7800000d, 0x7f000000});
    EXPECT_TRUE(field->commandFlag());
}

TEST_F(FieldModeTest, MapLoadingStatesKeepTheLoadingIndicatorActive) {
    FMCore* field = startField(2);
    ASSERT_NE(field, nullptr);
    for (const std::int32_t type : {0, 1, 2, 8}) {
        SCOPED_TRACE(type);
        indicator->setActive(false, false);
        field->stateCore()->setCurrentStateType(type);
        field->update(1.0f / 60.0f);
        EXPECT_EQ(indicator->isActive(), type == 1 || type == 2);
    }
    field->stateCore()->setCurrentStateType(-1);
}

// A map-link resolver that sends every destination to world-map point 55.
MapLinkDestination g_resolvedDestination;
void resolveToWorldPoint(MapLinkPlace& place, const MapLinkDestination& destination, std::int32_t,
                         std::int32_t) {
    g_resolvedDestination = destination;
    place.kind = 1;
    place.entry.mapIndex = 55;
}

TEST_F(FieldModeTest, AWorldMapExitReplacesTheFieldOnlyWhenItsDestinationResolves) {
    for (const bool resolves : {false, true}) {
        SCOPED_TRACE(resolves);
        setMapLinkResolver(resolves ? &resolveToWorldPoint : nullptr);
        g_resolvedDestination = {};
        FMCore* field = startField(2);
        ASSERT_NE(field, nullptr);
        for (int frame = 0; frame < 5; ++frame) manager->update(1.0f / 60.0f);  // the map entry
        setClockTime(10, 0);
        field->stateCore()->requestChangeWorldMap(20, 7, -1, 0, 30, 0);
        for (int frame = 0; frame < 6 && FMCore::instance() != nullptr &&
                            field->stateCore()->hasStateOfType(FMStateCore::kTypeChangeWorldMap);
             ++frame)
            manager->update(1.0f / 60.0f);
        manager->update(1.0f / 60.0f);
        const TimeOfDay time = getClockTime();
        EXPECT_EQ(time.hour * 60 + time.minute, 10 * 60 + 30) << "the travel time in every case";
        if (resolves) {
            EXPECT_EQ(FMCore::instance(), nullptr) << "the field's group was replaced";
            EXPECT_NE(manager->findMode(GAME_MODE_TYPE_INFO_WORLDMAP, 0), nullptr);
            EXPECT_EQ(g_resolvedDestination.words[0], 0);
            EXPECT_EQ(g_resolvedDestination.words[1], 20);
            EXPECT_EQ(g_resolvedDestination.words[2], 7);
        } else {
            ASSERT_EQ(FMCore::instance(), field) << "the party stays on the field";
            EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_INFO_WORLDMAP, 0), nullptr);
            EXPECT_FALSE(field->stateCore()->hasStateOfType(FMStateCore::kTypeChangeWorldMap));
        }
    }
    setMapLinkResolver(nullptr);
}

}  // namespace
}  // namespace fm_core_test

namespace fm_core_end_test {

// The framework's heaps, a folder mounted as "ROOT:" and a script core on them.
class FieldEndScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {1 << 20, 2 << 20, 1 << 20, 16 << 20, 1 << 20}));
        core = std::make_unique<nspSQ::ScriptCore>();
        ASSERT_TRUE(core->initialize());
    }
    void TearDown() override {
        core.reset();
        root.close();
    }
    void write(const std::string& name, const std::string& text) { root.writeScript(name, text); }

    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::unique_ptr<nspSQ::ScriptCore> core;
};

TEST_F(FieldEndScriptsTest, TheFieldModesEndDropsTheVisitsScriptsAndTheirCycles) {
    // Each run of the visit's script leaves a table that holds itself.
    write("visit", "local t = {}; t.self <- t;");
    ASSERT_EQ(core->loadScript("kept", 1), 0);
    ASSERT_EQ(core->loadScript("visit", 0), 0);
    ASSERT_EQ(core->runScript("visit"), 0);
    EXPECT_GT(core->collectGarbage(), 0) << "a run leaves a cycle";
    ASSERT_EQ(core->runScript("visit"), 0);

    GameModeManager manager;
    vantor::deleteObject(vantor::newObject<FMCore>(&manager, GameModeFieldEntry{}));
    EXPECT_EQ(core->runScript("visit"), 3);
    EXPECT_TRUE(core->isLoaded("kept"));
    EXPECT_EQ(core->collectGarbage(), 0) << "the field mode's end collected the cycle";
}

TEST(FieldEndScripts, WithoutAScriptCoreTheFieldModeEndsAsBefore) {
    ASSERT_EQ(nspSQ::ScriptCore::instance(), nullptr);
    GameModeManager manager;
    vantor::deleteObject(vantor::newObject<FMCore>(&manager, GameModeFieldEntry{}));
    EXPECT_EQ(nspSQ::ScriptCore::instance(), nullptr);
}

}  // namespace fm_core_end_test
