// The character manager's frame: the update's order, the talk and present check, the talk
// balloons, the timed player aura and the rebuild of the player after a model change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "event/chara/chara.h"
#include "event/chara/chara_registry.h"
#include "event/chara/chara_services.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_people_data_test_support.h"
#include "field/hud/fm_advertise_core.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_party.h"
#include "testing/expect_vector4.h"
#include "widgets/balloon/balloon.h"

namespace fm_character_core_test {
namespace {

using Lines = std::vector<std::string>;

// ---- the update's order ------------------------------------------------------------------------

TEST(FieldCharacterCoreFrame, UpdatesInItsFixedOrderAndStepsTheSymbolsInAPlainLoop) {
    FMCharacterCore core;
    core.player = made<ProbePlayer>();
    // Added as 3 then 1 so that list order and key order differ: below, the people update in the
    // order they were added and the balloons in the order of their ids.
    core.addPerson(made<ProbeNpc>(3));
    core.addPerson(made<ProbeNpc>(1));
    core.openTalkBalloon(3);
    core.openTalkBalloon(1);
    // The second number is the symbol id, the one the log lines and findEnemyBySymbolId use.
    ProbeEnemy* staying = made<ProbeEnemy>(20, 40);
    ProbeEnemy* leaving = made<ProbeEnemy>(21, 41);
    ProbeEnemy* fading = made<ProbeEnemy>(22, 42);
    for (ProbeEnemy* e : {staying, leaving, fading}) core.addEnemy(e);
    // Two symbols leave the map (AI mode 2); the one whose colour is gone is removed.
    for (ProbeEnemy* e : {leaving, fading}) {
        e->adoptBrain(made<FMIBrain>(e));
        e->setAiMode(2);
        e->setupChara(e->charaId, 0, -1, true);
        ASSERT_NE(e->chara, nullptr);
    }
    // The fourth component is the alpha. Both symbols are in AI mode 2, so the alpha alone
    // decides: 0 gets symbol 41 removed, 0.5 keeps symbol 42 on the map.
    leaving->setColor({1.0f, 1.0f, 1.0f, 0.0f});
    fading->setColor({1.0f, 1.0f, 1.0f, 0.5f});
    // On the field already: a first activation would reset their colours.
    for (ProbeEnemy* e : {staying, leaving, fading}) e->activated = 1;
    core.objects.push_back(made<ProbeObject>(9));
    // The whole log is compared below, so whatever the setup wrote has to go first.
    core.calls.clear();

    EXPECT_TRUE(core.update(0.1f));
    // Each symbol pass runs over the whole list before the next pass starts. The removal follows
    // the last late pass, so symbol 41 still gets its full frame, and the list does not change
    // while the passes walk it.
    EXPECT_EQ(core.calls.lines(),
              (Lines{"player update", "person 3 update", "person 1 update", "balloon update 1",
                     "balloon update 3", "symbol 40 pre", "symbol 41 pre", "symbol 42 pre",
                     "symbol 40 update late 1", "symbol 41 update late 1",
                     "symbol 42 update late 1", "symbol 40 late", "symbol 41 late",
                     "symbol 42 late", "remove symbol 41", "object 9 update"}));
    EXPECT_EQ(core.getEnemyCount(), 2);
    EXPECT_EQ(core.findEnemyBySymbolId(41), nullptr);
    EXPECT_EQ(core.findEnemyBySymbolId(42), fading) << "its colour is still there";
    for (FMEnemy* e : core.enemies) EXPECT_EQ(e->lateUpdated, 0) << "the update cleared it";

    // Nothing of the removed symbol runs the next frame.
    core.calls.clear();
    core.update(0.1f);
    EXPECT_EQ(core.calls.countOf("symbol 41 pre"), 0u);
    EXPECT_EQ(core.calls.countOf("symbol 42 pre"), 1u);
}

// ---- the talk and present check ----------------------------------------------------------------

// The screen projection of the game-mode manager: a person on screen or off it.
class ScreenBridge : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    // The command is ignored and every query gets the same point. An x of 640 counts as on screen;
    // -20 lies left of the edge at 0.
    GameModeQueryAnswer queryValue(const GameModeCommand&) override {
        GameModeQueryAnswer answer;
        answer.found = true;
        answer.position[0] = onScreen ? 640.0f : -20.0f;
        answer.position[1] = 360.0f;
        return answer;
    }
    bool onScreen = true;
};

// The starting position for one case, in which a talk would be queued: person 40 stands 50 units
// ahead, the player is on the ground and idle, and confirm is pressed. Each arrange function then
// spoils or changes one part of it, so a refusal can be traced to that part.
struct TalkScene {
    FMCharacterCore core;
    FMPlayer* player = nullptr;
    BusyBrain* brain = nullptr;
    // A person is given the address of its record here, so a case that edits records[0] after the
    // person was made still reaches the check.
    FieldNpcData records[2];
    FMNpc* people[2] = {nullptr, nullptr};
    std::uint32_t button = scripted_pad::kConfirm;
    bool press = true;

    TalkScene() {
        player = made<FMPlayer>();
        core.player = player;
        // This brain has jumping and swinging flags that a case can set directly, without playing
        // the motions.
        brain = made<BusyBrain>(player);
        player->adoptBrain(brain);
        player->setCollisionEnabled(false);  // stands on the ground
        addPerson(0, 40, {0.0f, 0.0f, 50.0f, 0.0f});
    }
    // A talkable, activated person, the player facing it at yaw 0.
    FMNpc* addPerson(int slot, std::int32_t id, const Vector4& at) {
        records[slot].charaTag = id;
        records[slot].isTalk = 1;
        FMNpc* person = made<FMNpc>(id, kMotionFWait, kBrainKindNpc, 0, -1, &records[slot]);
        // Needed for a talk: the case that clears the activation again expects a refusal.
        person->activate(true);
        person->setPosition(at);
        core.addPerson(person);
        people[slot] = person;
        return person;
    }
};

TEST(FieldCharacterCoreTalk, ChecksTheNearestPersonAndQueuesTheTalkOrThePresent) {
    scripted_pad::ScopedScriptedPad pad;
    ScreenBridge screen;
    // The bridge is a global pointer to a local object, so it has to be reset before this function
    // ends.
    setEventBridgeServices(&screen);
    FMAdvertiseCore advertise;
    // The requests are recorded here and outlive each scene, which is why they can still be read
    // after the scene is gone.
    FMStateCore* states = FMStateCore::create();
    ASSERT_NE(states, nullptr);
    // The friendship rules read event 193 through the save data.
    installPartySaveServices();
    // The cases switch this event on and off; the value found here is written back at the end.
    const bool friendshipStarted = isEventExecuted(193);

    // One row of the table. A null request means that neither request count may rise, and the
    // requested id is then not looked at. A null advertised means that the prompt is left
    // unchecked.
    struct Case {
        const char* name;
        std::function<void(TalkScene&)> arrange;
        bool queued;
        const char* request;     // the state request made, if any
        std::int32_t requested;  // its character id
        const char* advertised;  // the prompt hide expected, if checked
        std::int32_t interactKind;
    };
    const auto removeBrain = [](TalkScene& s) {
        // The scene's own pointer is cleared together with the player's brain, so nothing can
        // reach the brain through it afterwards.
        s.player->adoptBrain(nullptr);
        s.brain = nullptr;
    };
    const Case cases[] = {
        {"no player", [](TalkScene& s) { s.core.player = nullptr; }, false, nullptr, 0, nullptr, 0},
        {"in the air",
         [](TalkScene& s) {
             // With collision off the player counts as standing on the ground, so grounded = 0 has
             // an effect only after collision is switched on again.
             s.player->setCollisionEnabled(true);
             s.player->grounded = 0;
         },
         false, nullptr, 0, "hideTalkPromptIcon", 0},
        {"busy", [](TalkScene& s) { s.player->brainBusy = 1; }, false, nullptr, 0,
         "hideTalkPromptIcon", 0},
        {"no brain", removeBrain, false, nullptr, 0, "hideTalkPromptIcon", 0},
        {"jumping", [](TalkScene& s) { s.brain->jumping = true; }, false, nullptr, 0,
         "hideTalkPromptIcon", 0},
        {"swinging", [](TalkScene& s) { s.brain->swinging = true; }, false, nullptr, 0,
         "hideTalkPromptIcon", 0},
        {"nobody", [](TalkScene& s) { s.core.clearPeople(); }, false, nullptr, 0, nullptr, 0},
        {"talk", [](TalkScene&) {}, true, "requestTalk", 40, nullptr, 0},
        {"no press", [](TalkScene& s) { s.press = false; }, false, nullptr, 0, nullptr, 0},
        {"no record", [](TalkScene& s) { s.people[0]->placement = nullptr; }, false, nullptr, 0,
         nullptr, 0},
        {"no talk", [](TalkScene& s) { s.records[0].isTalk = 0; }, false, nullptr, 0, nullptr, 0},
        {"not activated", [](TalkScene& s) { s.people[0]->clearActivated(); }, false, nullptr, 0,
         nullptr, 0},
        {"fading in", [](TalkScene& s) { s.people[0]->alphaMove.remaining = 0.1f; }, false, nullptr,
         0, nullptr, 0},
        {"event brain", [](TalkScene& s) { s.people[0]->brainKind = kBrainKindEvent; }, false,
         nullptr, 0, nullptr, 0},
        {"default kind is the event brain",
         [](TalkScene& s) {
             // For the default kind, defaultBrainKind decides. It names the event brain here, so
             // the refusal is the same as in the case above.
             s.people[0]->brainKind = kBrainKindDefault;
             s.people[0]->defaultBrainKind = kBrainKindEvent;
         },
         false, nullptr, 0, nullptr, 0},
        {"off screen", [](TalkScene&) {}, false, nullptr, 0, "hidePromptIcon 1", 0},
        {"equally near: the first stays the target",
         [](TalkScene& s) {
             // Both people are exactly 50 away: 30 and 40 are the sides of a right triangle with
             // 50 as the long one. The first has its talk switched off, so if the second one won
             // the tie, a talk to 41 would be queued.
             s.records[0].isTalk = 0;
             s.people[0]->setPosition({30.0f, 0.0f, 40.0f, 0.0f});
             s.addPerson(1, 41, {-30.0f, 0.0f, 40.0f, 0.0f});
         },
         false, nullptr, 0, nullptr, 0},
        {"a nearer one replaces it",
         [](TalkScene& s) {
             // The same arrangement with the second person one unit closer in x: 29² + 40² = 2441,
             // about 49.4 away against 50. That is enough to make 41 the target, and its talk is
             // allowed.
             s.records[0].isTalk = 0;
             s.people[0]->setPosition({30.0f, 0.0f, 40.0f, 0.0f});
             s.addPerson(1, 41, {-29.0f, 0.0f, 40.0f, 0.0f});
         },
         true, "requestTalk", 41, nullptr, 0},
        {"no distance limit for the target",
         [](TalkScene& s) {
             // The only person is 5000 units ahead and is still picked as the target. Being that
             // far off it cannot be talked to, so nothing is queued and the talk prompt is taken
             // away.
             s.people[0]->setPosition({0.0f, 0.0f, 5000.0f, 0.0f});
         },
         false, nullptr, 0, "hideTalkPromptIcon", 0},
        {"a present in town",
         [](TalkScene& s) {
             // The people go first because slot 0 is used again: person 1 takes over the record
             // and the pointer that belonged to person 40.
             s.core.clearPeople();
             s.addPerson(0, 1, {0.0f, 0.0f, 50.0f, 0.0f});  // friend 0
             setCurrentFieldMap(0, 19);
             setEventExecuted(193, true);
             // The button is not confirm here, and the present is queued all the same: it does not
             // wait for the press that a talk needs.
             s.button = 0;
         },
         true, "requestPresent", 1, nullptr, 1},
        {"no presents before the friendship starts",
         [](TalkScene& s) {
             s.core.clearPeople();
             s.addPerson(0, 1, {0.0f, 0.0f, 50.0f, 0.0f});
             // Event 193 is still false from the reset at the start of each round. The same friend
             // in the same town therefore gets a talk instead of a present, while interactKind is
             // 1 in both cases.
             setCurrentFieldMap(0, 19);
         },
         true, "requestTalk", 1, nullptr, 1},
        {"a friend on a field map only talks",
         [](TalkScene& s) {
             s.core.clearPeople();
             s.addPerson(0, 1, {0.0f, 0.0f, 50.0f, 0.0f});
             // Event 193 is done, as in the present case, but the map differs. That turns the
             // present into a talk and leaves interactKind at 0.
             setCurrentFieldMap(20, 18);
             setEventExecuted(193, true);
         },
         true, "requestTalk", 1, nullptr, 0},
        {"no friend index in town", [](TalkScene&) { setCurrentFieldMap(0, 19); }, true,
         "requestTalk", 40, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The current map and event 193 are global and some cases change them, so each round
        // starts from no map and an event not yet done.
        clearCurrentFieldMap();
        setEventExecuted(193, false);
        // This case is recognised by its name: if the text in the table changes, this line has to
        // change with it, or the person stays on screen.
        screen.onScreen = std::string(c.name) != "off screen";
        // A prompt the expected hide removes: the talk prompt, or another one for the forced hide.
        const bool forcedHide =
            c.advertised != nullptr && std::string(c.advertised) == "hidePromptIcon 1";
        // The advertised text is not compared with a call log. It selects the icon to set, 5 for
        // the forced hide and 999 for the others, and the check after the round is that no icon is
        // left, which reads as -1.
        if (c.advertised != nullptr) advertise.setPromptIcon(forcedHide ? 5 : 999, 0, -1);
        // The state core lives through all the rounds and its counts keep growing, so each round
        // compares with the counts taken just before it.
        const std::int32_t talks = states->requestCount("requestTalk");
        const std::int32_t presents = states->requestCount("requestPresent");
        {
            // The inner block ends the scene, with its core and people, before the next round
            // builds another.
            TalkScene scene;
            c.arrange(scene);
            pad.poll();  // the last case's button is up
            if (scene.press) pad.press(scene.button);
            FMPlayer* player = scene.player;
            EXPECT_EQ(scene.core.checkTalkTarget(), c.queued);
            EXPECT_EQ(player->interactKind, c.interactKind);
            // The case without a player took it out of the core by setting the pointer to null, so
            // the core no longer reaches it and the test has to delete it itself.
            if (scene.core.player == nullptr) vantor::deleteObject(player);
        }
        const bool talk = c.request != nullptr && std::string(c.request) == "requestTalk";
        const bool present = c.request != nullptr && std::string(c.request) == "requestPresent";
        EXPECT_EQ(states->requestCount("requestTalk"), talks + (talk ? 1 : 0));
        EXPECT_EQ(states->requestCount("requestPresent"), presents + (present ? 1 : 0));
        if (c.request != nullptr) {
            const FMStateCore::Request* last = states->lastRequest(c.request);
            // An ASSERT would leave the function at once and skip the cleanup below, with the
            // bridge still pointing to the local screen; hence the EXPECT followed by the null
            // check.
            EXPECT_NE(last, nullptr);
            if (last != nullptr) {
                EXPECT_EQ(last->args, (std::vector<std::int32_t>{c.requested}));
            }
        }
        if (c.advertised != nullptr) {
            EXPECT_EQ(advertise.promptIconId(), -1) << c.advertised;
        }
    }
    clearCurrentFieldMap();
    // The event is stored through the save services, so it has to be put back before they are
    // uninstalled.
    setEventExecuted(193, friendshipStarted);
    uninstallPartySaveServices();
    FMStateCore::destroy();
    setEventBridgeServices(nullptr);
}

// ---- talk balloons -----------------------------------------------------------------------------

TEST(FieldCharacterCoreBalloons, OpenedAdvancedAndClosedInKeyOrder) {
    // Each person's message chain is two pages long.
    fm_people_data_test::ScopedPeopleData data;
    using Data = fm_people_data_test::ScopedPeopleData;
    // The second number is the id of the following message and -1 ends the chain. Both people
    // start at message 11, so their balloons have the pages "one" and "two".
    data.addMessage(Data::message(11, 12, "one"));
    data.addMessage(Data::message(12, -1, "two"));
    data.apply();
    const FieldNpcData three = Data::person(3, Data::message(11, 12, "one"));
    const FieldNpcData one = Data::person(1, Data::message(11, 12, "one"));
    // The character core is obtained from the element core, so the reference is good for as long
    // as elements lives.
    FMElementCore elements;
    FMCharacterCore& core = *elements.characterCore();
    core.createPerson(3, 0, &three, {});
    core.createPerson(1, 0, &one, {});

    core.openTalkBalloon(99);
    EXPECT_TRUE(core.talkBalloons.empty()) << "no person of that id: nothing opens";

    core.openTalkBalloon(3);
    core.openTalkBalloon(1);
    ASSERT_EQ(core.talkBalloons.size(), 2u);
    const Balloon* first = core.talkBalloons.at(1);
    EXPECT_EQ(first->pageCount(), 2);
    EXPECT_EQ(first->getCurrentPageIndex(), 0);
    // The range holds page indices and includes its last one: 0 to 1 for two pages.
    EXPECT_EQ(first->getRangeFirst(), 0);
    EXPECT_EQ(first->getRangeLast(), 1);
    EXPECT_EQ(first->voiceBase(), 0);
    // The balloons are kept in a map by person id. Opening one for an id that already has one
    // leaves the size at 2.
    core.openTalkBalloon(3);  // the entry is replaced
    EXPECT_EQ(core.talkBalloons.size(), 2u);

    core.calls.clear();
    // Person 3 was created first and its balloon opened both first and last, yet 1 comes before 3
    // in the update as well as in the drawing: the map's key order decides.
    core.update(0.0f);
    EXPECT_TRUE(core.drawTalkBalloons());
    EXPECT_EQ(core.calls.lines(),
              (Lines{"balloon update 1", "balloon update 3", "balloon draw 1", "balloon draw 3"}));

    // Advancing moves from page 0 to page 1. On page 1, the last, the same call erases the entry
    // instead, so the map has to be asked again after each step and no balloon pointer kept.
    core.advanceTalkBalloon(1);
    EXPECT_EQ(core.talkBalloons.at(1)->getCurrentPageIndex(), 1) << "the next page";
    core.advanceTalkBalloon(1);
    EXPECT_EQ(core.talkBalloons.count(1), 0u) << "closed on its last page";
    core.advanceTalkBalloon(1);  // nothing open: nothing happens
    core.closeTalkBalloon(7);
    core.closeTalkBalloon(3);
    EXPECT_TRUE(core.talkBalloons.empty());

    core.openTalkBalloon(3);
    EXPECT_TRUE(core.clearPeople());
    EXPECT_TRUE(core.talkBalloons.empty()) << "the balloons go with the people";
}

// ---- the player aura ---------------------------------------------------------------------------

class EventLink : public FieldModeLink {
public:
    // The runner holds a running event from SetUp on. The flag merely decides whether the core
    // gets to see it, so a test can start and end an event without touching the runner.
    EventRunner* eventRunner() override { return running ? &runner : nullptr; }
    EventRunner runner{nullptr};
    bool running = false;
};

class FieldCharacterCoreAura : public ::testing::Test {
protected:
    // Keeps the global calendar and clock for TearDown, installs the link and gives its runner one
    // event. The event has index -1 and still counts as running, which the last line makes sure
    // of.
    void SetUp() override {
        savedDay = getCalendarDay();
        savedTime = getClockTime();
        setFieldModeLink(&link);
        EventStartParam param;
        param.eventIndex = -1;
        ASSERT_TRUE(link.runner.pushEvent(vantor::newObject<Event>(param, &link.runner), 0));
        ASSERT_TRUE(link.runner.isRunning());
    }
    void TearDown() override {
        // The link is a member of the fixture and is destroyed after TearDown, so the global
        // pointer to it has to be cleared here.
        setFieldModeLink(nullptr);
        setCalendarDay(savedDay);
        setClockTime(savedTime.hour, savedTime.minute);
    }
    void at(std::int32_t day, std::int32_t hour, std::int32_t minute) {
        setCalendarDay(day);
        setClockTime(hour, minute);
    }

    std::int32_t savedDay = 0;
    TimeOfDay savedTime;
    EventLink link;
    FMCharacterCore core;
};

TEST_F(FieldCharacterCoreAura, SetAtHalfPastElevenForTwoHoursItEndsAtHalfPastOneNextDay) {
    // Constructing the effect core is enough for the aura to find it. The test that wants none
    // simply does not declare one.
    FMEffectCore effects;
    at(10, 23, 30);
    // The end is worked out once, when the aura is set: hour 23 + 2 = 25, of which 24 carry into
    // day 11 and leave hour 1. The minute 30 is taken over unchanged.
    core.setPlayerAura(true, 2, 50);
    EXPECT_EQ(core.auraActive, 1);
    EXPECT_EQ(core.auraEndDay, 11);
    EXPECT_EQ(core.auraEndHour, 1);
    EXPECT_EQ(core.auraEndMinute, 30);
    EXPECT_EQ(core.auraStrength, 50);

    struct Step {
        std::int32_t day, hour, minute;
        bool active;
    };
    // The day has to be compared before the hour. At 23:59 on day 10 the hour is already past the
    // end hour 1, yet the aura goes on; at 1:30 on day 11 it stops, so the end minute itself no
    // longer belongs to it.
    const Step steps[] = {
        {10, 23, 59, true}, {11, 0, 45, true}, {11, 1, 29, true}, {11, 1, 30, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.day) + " " + std::to_string(s.hour) + ":" +
                     std::to_string(s.minute));
        at(s.day, s.hour, s.minute);
        core.update(0.1f);
        EXPECT_EQ(core.auraActive != 0, s.active);
    }
    // Running out also puts the strength back from 50 to 100.
    EXPECT_EQ(core.auraStrength, 100);
    EXPECT_EQ(effects.calls.lines(), (Lines{"fadePlayerAura"})) << "ended at that minute";
    core.update(0.1f);
    EXPECT_EQ(effects.calls.total(), 1u) << "an ended aura is not updated";
}

TEST_F(FieldCharacterCoreAura, AnEventStopsTheEffectWhichComesBackAfterItWhileTimeIsLeft) {
    FMEffectCore effects;
    at(3, 8, 0);
    // One hour from 8:00, so the aura ends at 9:00 on day 3.
    core.setPlayerAura(true, 1, 100);
    link.running = true;
    // The stop is sent in every frame of the event, not just in the first, so two updates give two
    // calls.
    core.update(0.1f);
    core.update(0.1f);
    EXPECT_EQ(core.auraPaused, 1);
    EXPECT_EQ(effects.calls.lines(), (Lines{"stopPlayerAura", "stopPlayerAura"}));
    // Half an hour past the end. While the aura is paused the end time is not looked at.
    at(3, 9, 30);
    core.update(0.1f);
    EXPECT_EQ(core.auraActive, 1) << "the time does not run out during the event";

    // The event ends with time left; the next update without time left ends it.
    link.running = false;
    // The clock is set back to one minute before the end, as if the event had taken 59 minutes.
    at(3, 8, 59);
    effects.calls.clear();
    // The first update respawns the effect and lifts the pause; the second finds nothing to do, so
    // a single call is logged.
    core.update(0.1f);
    core.update(0.1f);
    EXPECT_EQ(core.auraPaused, 0);
    EXPECT_EQ(effects.calls.lines(), (Lines{"respawnPlayerAura"}));
    at(3, 9, 0);
    core.update(0.1f);
    EXPECT_EQ(effects.calls.lines(), (Lines{"respawnPlayerAura", "fadePlayerAura"}));
}

TEST_F(FieldCharacterCoreAura, WithoutAnEffectCoreTheEventDoesNotPauseIt) {
    at(3, 8, 0);
    core.setPlayerAura(true, 1, 100);
    link.running = true;
    core.update(0.1f);
    EXPECT_EQ(core.auraPaused, 0);
    // The event is still running, but no pause was set, so the end at 9:00 takes effect, unlike in
    // the test above.
    at(3, 9, 0);
    core.update(0.1f);
    EXPECT_EQ(core.auraActive, 0);
}

TEST_F(FieldCharacterCoreAura, LongAurasCarryEveryFullDayAndOffKeepsTheEnd) {
    struct Case {
        std::int32_t hour, minute, hours;
        std::int32_t day, endHour;
    };
    // Each row starts on day 5. 10 + 13 = 23 stays on that day, while 10 + 14 = 24 becomes hour 0
    // of day 6. 10 + 50 = 60 holds two full days and leaves hour 12 on day 7. Zero hours end at
    // the starting time itself.
    const Case cases[] = {
        {10, 15, 0, 5, 10}, {10, 15, 13, 5, 23}, {10, 15, 14, 6, 0},
        {23, 0, 24, 6, 23}, {10, 15, 50, 7, 12}, {0, 0, 72, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hours) + " hours from " + std::to_string(c.hour));
        at(5, c.hour, c.minute);
        core.setPlayerAura(true, c.hours, 70);
        EXPECT_EQ(core.auraEndDay, c.day);
        EXPECT_EQ(core.auraEndHour, c.endHour);
        EXPECT_EQ(core.auraEndMinute, c.minute);
    }
    // The hours 5 and the strength 30 are ignored when switching off: the strength returns to 100,
    // and the end day 8 is still that of the last row.
    core.setPlayerAura(false, 5, 30);
    EXPECT_EQ(core.auraActive, 0);
    EXPECT_EQ(core.auraStrength, 100);
    EXPECT_EQ(core.auraEndDay, 8) << "off changes nothing else";
}

// ---- the rebuild after a model change
// ------------------------------------------------------------

TEST(FieldCharacterCoreRebuild, ThePlayerComesBackWhereItStoodInItsMotion) {
    FMCharacterCore core;
    FMPlayer* before = core.createPlayer(0);
    ASSERT_NE(before, nullptr);
    before->setPosition({120.0f, 10.0f, -340.0f, 0.0f});
    before->setRotationY(2.0f);
    ASSERT_TRUE(before->setMotion(49, 1, 0.0f, true, true));
    before->setMotionFrame(0.5f);
    // Read back instead of assuming 0.5, so that the comparison after the rebuild uses the frame
    // the player really had.
    const float frame = before->getMotionFrame();
    core.createPerson(3, 0, nullptr, {});
    clearCharaRegistryLog();

    // The ids are read and written: an entry that was dealt with becomes -1. Id 77 is flagged but
    // in no registered list, and 0 is the player's id without a flag, so the two entries show that
    // the player needs no flag.
    std::int32_t ids[] = {77, 0};
    const std::uint8_t flags[] = {1, 0};
    core.rebuildCharacters(ids, flags, 2);
    EXPECT_EQ(ids[0], 77) << "not registered: not marked";
    EXPECT_EQ(ids[1], -1) << "the player's entry is taken";
    // The rebuild creates the player anew, so it is fetched again and the pointer from before the
    // call is not used any more.
    FMPlayer* after = core.getPlayer();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(FMPlayer::instance(), after);
    EXPECT_EQ(after->charaId, 0);
    Z64_EXPECT_VEC4_EQ(after->getPosition(), 120.0f, 10.0f, -340.0f, 0.0f);
    EXPECT_FLOAT_EQ(after->yaw(), 2.0f);
    EXPECT_EQ(after->motionTag, 49);
    EXPECT_EQ(after->motionVariant, 1);
    EXPECT_FLOAT_EQ(after->getMotionFrame(), frame);
    EXPECT_EQ(core.getPersonCount(), 0) << "the people are cleared";
    EXPECT_TRUE(charaRegistryLog().empty()) << "no registered list was marked";

    // An id that is not the player's leaves the player alone.
    std::int32_t other[] = {5};
    // The flags may be null. The id 5 belongs neither to the player nor to a registered list, so
    // its entry stays as it is.
    core.rebuildCharacters(other, nullptr, 1);
    EXPECT_EQ(core.getPlayer(), after);
    EXPECT_EQ(other[0], 5);
}

TEST(FieldCharacterCoreRebuild, ARebuiltRegisteredModelEmptiesAndPreparesItsListAgain) {
    // The registry is global. It is created here only if list 1 is missing, and the same flag
    // decides at the end whether this test destroys it.
    const bool made = charaRegistryList(1) == nullptr;
    if (made) {
        ASSERT_TRUE(createCharaRegistry());
    }
    CharaRegistryList& party = *charaRegistryList(1);
    const std::size_t before = party.charas.size();
    Chara* member = acquireChara(77, nullptr);
    ASSERT_NE(member, nullptr);
    // Putting the character into list 1 by hand is what makes id 77 a registered one.
    party.charas.push_back(member);
    FMCharacterCore core;
    core.createPerson(3, 0, nullptr, {});
    clearCharaRegistryLog();

    // The same id stands in both entries, so the flag is the one thing that can make them differ.
    // The first call flags neither and leaves the array untouched for the second.
    std::int32_t ids[] = {77, 77};
    const std::uint8_t unflagged[] = {0, 0};
    core.rebuildCharacters(ids, unflagged, 2);
    EXPECT_EQ(ids[0], 77) << "registered but not rebuilt: not marked";
    EXPECT_TRUE(charaRegistryLog().empty());

    const std::uint8_t flagged[] = {0, 1};
    // Only the second entry is flagged, so only that one turns into -1. List 1 is emptied before
    // it is prepared, and each happens once.
    core.rebuildCharacters(ids, flagged, 2);
    EXPECT_EQ(ids[0], 77);
    EXPECT_EQ(ids[1], -1);
    EXPECT_EQ(charaRegistryLog(), (Lines{"empty 1", "prepare 1 1"}))
        << "list 1 is built again later";
    EXPECT_EQ(party.charas.size(), before) << "its characters went";
    // There is no player in this core; the people are cleared without one as well.
    EXPECT_EQ(core.getPersonCount(), 0);
    if (made) destroyCharaRegistry();
}

}  // namespace
}  // namespace fm_character_core_test
