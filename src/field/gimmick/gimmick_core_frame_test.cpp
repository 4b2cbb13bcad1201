// The gimmick core's frame on a bare field world: the trigger check (one execution a frame, the
// earlier of equals, the action types handled at once, contact kinds, the tool position, the
// gimmick-stop byte, no player), the hint and highlight, the call gimmick's talk and present, map
// effects during events, the fade out, the change of the time of day, the map effects over every
// map list and the release of the placed gimmicks with the field's elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/input/input_test_support.h"
#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_npc.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "field/world/field_mode_link.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "scene/curve/curve_file.h"

namespace gimmick_core_frame_test {

using namespace gimmick_core_test_support;

// The map the tests enter. The support code's kMap serves as a second map whose gimmicks are built
// but not placed.
constexpr std::int32_t kFieldMap = fm_gimmick_test::kMap;
constexpr float kDt = 1.0f / 60.0f;
constexpr std::int32_t kPerson = 7;

// The player's brain with a swing the tests set.
class SwingBrain : public fm_gimmick_test::GimmickTestBrain {
public:
    using GimmickTestBrain::GimmickTestBrain;
    // Fixed answers in place of a real swing animation, so a test can put the player at an exact
    // point of the action window.
    bool isSwinging() const override { return swinging; }
    float getSwingProgress() const override { return progress; }
    bool swinging = false;
    float progress = 0.0f;
};

// The game mode as the core asks it: the gimmick-stop byte and a runner with an event.
class ModeLink : public FieldModeLink {
public:
    // The runner holds an event from SetUp on, but the core sees it only while eventRunning is
    // set. Flipping that flag starts and ends an event without running a script.
    EventRunner* eventRunner() override { return eventRunning ? &runner : nullptr; }
    bool commandFlag() override { return stop; }
    EventRunner runner{nullptr};
    bool eventRunning = false;
    bool stop = false;
};

// Sets up a field with no gimmicks of its own, the player at the origin and a replaceable mode
// link, so ids and distances follow from each test's placements alone.
class GimmickFrameTest : public fm_gimmick_test::GimmickFixture<vantor::testing::InputTest> {
protected:
    void SetUp() override {
        GimmickFixture::SetUp();
        // A fatal failure in the base set-up does not leave this function, so it is checked before
        // the members it should have made are used.
        if (HasFatalFailure()) return;
        // No gathering point of the table on the map: only what the tests place.
        for (std::int32_t i = 0; i < kGatherPointCount; ++i) collect.pointForTest(i)->map = -1;
        // Both maps lose their table gimmicks, so the first placement a test adds gets id 0.
        info.mapInfoForTest(kFieldMap)->gimmicks = nullptr;
        info.mapInfoForTest(kMap)->gimmicks = nullptr;
        // The player adopts the brain; swing is a plain pointer to the same object, through which
        // tests set the swing.
        swing = vantor::newObject<SwingBrain>(player.get());
        ASSERT_NE(swing, nullptr);
        player->adoptBrain(swing);
        brain = swing;
        // With the player at the origin, a placement's x is its distance from the player.
        stand({0.0f, 0.0f, 0.0f, 0.0f});
        savedDay = getCalendarDay();
        // No stored curves and easing base 0: curve number k is easing k.
        vantor::loadCurveDocument(nullptr, 0);
        vantor::releaseCurveFile();
        setFieldModeLink(&link);
        EventStartParam param;
        param.eventIndex = -1;
        // Pushed once for the whole test.
        ASSERT_TRUE(link.runner.pushEvent(vantor::newObject<Event>(param, &link.runner), 0));
    }
    void TearDown() override {
        // The link is a member of the fixture, so the global pointer to it is cleared first,
        // before the fixture goes away.
        setFieldModeLink(nullptr);
        // Events marked as run and the calendar day are state outside the fixture and would leak
        // into later tests.
        resetEventProgress();
        setCalendarDay(savedDay);
        GimmickFixture::TearDown();
    }
    // The placements become the field map's and the map is entered.
    void place() {
        // The placements must be in the map's record before the map is entered, because entering
        // builds the gimmicks from it.
        placements.commit(info, kFieldMap);
        enterMap(core(), kFieldMap);
    }
    FMGimmick* placedGimmick(std::int32_t id) { return core().findGimmick(id); }
    std::int32_t lastExecuted() const {
        // With no request or one without arguments the result is -1, which no placement has as its
        // id.
        const FMStateCore::Request* request = states->lastRequest("requestGimmickExec");
        return request != nullptr && !request->args.empty() ? request->args[0] : -1;
    }
    // The engine character of the gimmick's object, its colour curve stopped.
    Chara* objectChara(std::int32_t id) {
        FMGimmick* gimmick = placedGimmick(id);
        if (gimmick == nullptr || gimmick->object == nullptr) return nullptr;
        Chara* chara = gimmick->object->chara;
        // The highlight does not replace a running colour curve, so one left over from the
        // object's creation would hide the effect under test.
        if (chara != nullptr) chara->colorCurve.clearKeys();
        return chara;
    }

    PlacementList placements;
    ModeLink link;
    SwingBrain* swing = nullptr;
    std::int32_t savedDay = 0;
};

// Each case checks twice, first without a button for the hint alone, then with it for the request.
TEST_F(GimmickFrameTest, OneExecutionAFrameForTheNearestAndTheEarlierOfEquals) {
    struct Case {
        const char* what;
        float first;
        float second;
        std::int32_t chosen;
    };
    // Placement units are a hundred times the position's: 0.6 and -0.5 compare as 3600 and 2500,
    // so id 1 wins. At 0.6 and -0.6 both are 3600, and the strict comparison keeps id 0.
    const Case cases[] = {
        {"equally near", 0.6f, -0.6f, 0},
        {"the second nearer", 0.6f, -0.5f, 1},
        {"the first nearer", 0.5f, -0.6f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty list starts the ids at 0 again, which the expected values rely on.
        placements = PlacementList{};
        placements.add(kMix, c.first, 0.0f);
        placements.add(kMix, c.second, 0.0f);
        place();
        // Clears the requests of the case before, so the count of 1 below belongs to this case.
        freshStates();
        frame();
        EXPECT_FALSE(core().checkTriggers()) << "nothing pressed";
        EXPECT_EQ(states->depth(), 0u);
        EXPECT_EQ(hud().promptIconId(), c.chosen) << "the hint is the nearest's";
        press(dinput::DIK_SEMICOLON);
        EXPECT_TRUE(core().checkTriggers());
        EXPECT_EQ(states->requestCount("requestGimmickExec"), 1);
        EXPECT_EQ(lastExecuted(), c.chosen);
        EXPECT_EQ(states->depth(), 1u);
        // A key still held would break the next case's check that nothing is requested without a
        // press.
        release(dinput::DIK_SEMICOLON);
    }
}

// Gimmick 0 is nearer, at 0.5 against 0.6, so only its disabled state can explain that id 1 is
// chosen.
TEST_F(GimmickFrameTest, ADisabledGimmickOffersNothingAndTheNextNearestIsChosen) {
    // A taken loose item stays active but disabled: neither its hint nor a second use.
    placements = PlacementList{};
    placements.add(kMix, 0.5f, 0.0f);
    placements.add(kMix, -0.6f, 0.0f);
    place();
    freshStates();
    core().setGimmickEnabled(0, false);
    frame();
    EXPECT_FALSE(core().checkTriggers());
    EXPECT_EQ(hud().promptIconId(), 1) << "the farther, enabled gimmick's hint";
    press(dinput::DIK_SEMICOLON);
    EXPECT_TRUE(core().checkTriggers());
    EXPECT_EQ(lastExecuted(), 1);
    release(dinput::DIK_SEMICOLON);

    // With the second one off as well the search finds no candidate, and the held button requests
    // nothing.
    core().setGimmickEnabled(1, false);
    freshStates();
    frame();
    press(dinput::DIK_SEMICOLON);
    EXPECT_FALSE(core().checkTriggers()) << "both disabled";
    EXPECT_EQ(states->requestCount("requestGimmickExec"), 0);
    release(dinput::DIK_SEMICOLON);
}

TEST_F(GimmickFrameTest, TheEnvelopeIsRequestedForEveryActionTypeNotHandledAtOnce) {
    // One by-button kind whose action type is rewritten.
    struct Case {
        std::int32_t action;
        bool envelope;
    };
    // The first five are the types handled at once, the rest a sample of those that go through the
    // state stack. Both halves use the same kind and position, so only the action type differs.
    const Case cases[] = {{0, false}, {14, false}, {15, false}, {18, false}, {43, false},
                          {10, true}, {23, true},  {30, true},  {1, true},   {38, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Changed before the gimmick is placed, in the kind table that the whole fixture shares.
        kinds.kindForTest(kMix)->actionType = c.action;
        placements = PlacementList{};
        placements.add(kMix, 0.5f, 0.0f);
        place();
        freshStates();
        press(dinput::DIK_SEMICOLON);
        EXPECT_EQ(core().checkPlayerContact(), c.envelope);
        EXPECT_EQ(states->requestCount("requestGimmickExec"), c.envelope ? 1 : 0);
        // A current state type of -1 stands for an empty stack.
        EXPECT_EQ(states->getCurrentStateType(), c.envelope ? FMStateCore::kTypeGimmickExec : -1);
        release(dinput::DIK_SEMICOLON);
    }
    // Loads the table again to undo the rewritten action type.
    kinds.load();
}

// The notice at 0.1 is much nearer than the mix at 0.6. It is handled in the first pass and left
// out of the search, so request and hint both go to id 1.
TEST_F(GimmickFrameTest, ContactKindsAreNeverTheNearest) {
    placements.add(kNotice, 0.1f, 0.0f);
    placements.add(kMix, 0.6f, 0.0f);
    place();
    press(dinput::DIK_SEMICOLON);
    EXPECT_TRUE(core().checkTriggers());
    EXPECT_TRUE(placedGimmick(0)->inRange) << "the contact gimmick is reached";
    EXPECT_EQ(lastExecuted(), 1);
    EXPECT_EQ(hud().promptIconId(), 1);
}

TEST_F(GimmickFrameTest, TheToolPositionCountsWhileTheActionWindowIsOpen) {
    placements.add(kMix, 0.5f, 0.0f);   // nearer the body
    placements.add(kMix, -0.6f, 0.0f);  // under the tool
    place();
    // Seen from the tool, gimmick 1 is 0 away and gimmick 0 is 110; seen from the body they are 60
    // and 50. The choice therefore tells which point was measured from.
    player->anchor2 = {-60.0f, 0.0f, -150.0f, 1.0f};  // the tool 150 ahead: at (-60, 0, 0)
    struct Case {
        const char* what;
        bool swinging;
        float progress;
        std::int32_t chosen;
    };
    // The start of the window, 0.2, is still inside and 0.45 is outside. The first row has a
    // progress within the window but no swing, so the body counts.
    const Case cases[] = {
        {"no swing", false, 0.3f, 0},
        {"inside the window", true, 0.3f, 1},
        {"at its start", true, 0.2f, 1},
        {"past its end", true, 0.45f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        swing->swinging = c.swinging;
        swing->progress = c.progress;
        // Takes down the icon of the case before, so the id read below was set by this check.
        hud().hidePromptIcon(true);
        EXPECT_FALSE(core().checkTriggers());
        EXPECT_EQ(hud().promptIconId(), c.chosen);
    }
}

// The key is held from the start, so the stop flag is the only thing that keeps the request from
// being made.
TEST_F(GimmickFrameTest, TheGimmickStopByteTestsNothing) {
    placements.add(kMix, 0.6f, 0.0f);
    place();
    link.stop = true;
    press(dinput::DIK_SEMICOLON);
    EXPECT_FALSE(core().checkTriggers());
    // Still false because the check returns before the pass that tests the reach.
    EXPECT_FALSE(placedGimmick(0)->inRange);
    EXPECT_EQ(states->depth(), 0u);
    EXPECT_EQ(hud().promptIconId(), -1);
    link.stop = false;
    // Same key, same position: lifting the flag is enough.
    EXPECT_TRUE(core().checkTriggers());
}

TEST_F(GimmickFrameTest, TheHighlightFadesUpAndWithoutAPlayerTheHintGoesAndItFadesBack) {
    placements.add(kBoxWithObject, 0.9f, 0.0f, {0, 1, 1, 0, 0});
    place();
    Chara* chara = objectChara(0);
    ASSERT_NE(chara, nullptr);
    chara->renderFlags |= 0x400u;  // a model the field may light up
    // An alpha other than 1 shows whether the highlight keeps the model's own value or writes a
    // full one.
    chara->setColor({1.0f, 1.0f, 1.0f, 0.8f});

    // False because nothing is pressed; prompt and highlight begin all the same.
    EXPECT_FALSE(core().checkTriggers());
    EXPECT_EQ(hud().promptIconId(), 0);
    ASSERT_TRUE(chara->colorCurve.isRunning());
    EXPECT_FLOAT_EQ(chara->colorCurve.getLength(), 2.0f);
    EXPECT_FLOAT_EQ(chara->colorCurve.endValue().x, 1.25f);
    EXPECT_FLOAT_EQ(chara->colorCurve.endValue().z, 1.25f);
    EXPECT_FLOAT_EQ(chara->colorCurve.endValue().w, 0.8f) << "its alpha kept";
    // A quarter of the two-second fade. Had the second check started it again, the time would read
    // 0 and not 0.5.
    chara->advance(0.5f);
    EXPECT_FALSE(core().checkTriggers());
    EXPECT_FLOAT_EQ(chara->colorCurve.getTime(), 0.5f) << "a running fade is not restarted";

    // The manager's pointer is cleared before the player is destroyed, so nothing is left pointing
    // at it.
    characters().player = nullptr;
    player.reset();
    EXPECT_FALSE(core().checkTriggers());
    EXPECT_EQ(hud().promptIconId(), -1);
    ASSERT_TRUE(chara->colorCurve.isRunning());
    // The length of 0.5 instead of 2 shows that the fade back to white replaced the highlight,
    // although that was still running.
    EXPECT_FLOAT_EQ(chara->colorCurve.getLength(), 0.5f);
    EXPECT_FLOAT_EQ(chara->colorCurve.endValue().x, 1.0f);
}

// The counterpart of the test above: without the flag there is no highlight target, and the prompt
// does not depend on one.
TEST_F(GimmickFrameTest, AnObjectNotMarkedForHighlightStaysAsItIs) {
    placements.add(kBoxWithObject, 0.9f, 0.0f, {0, 1, 1, 0, 0});
    place();
    Chara* chara = objectChara(0);
    ASSERT_NE(chara, nullptr);
    chara->renderFlags &= ~0x400u;
    EXPECT_FALSE(core().checkTriggers());
    EXPECT_EQ(hud().promptIconId(), 0) << "the hint still shows";
    EXPECT_FALSE(chara->colorCurve.isRunning());
}

TEST_F(GimmickFrameTest, ACallGimmickTalksOrGivesAPresentThroughThePerson) {
    placements.add(kCall, 0.6f, 0.0f, {kPerson});
    place();
    // The id matches the call gimmick's first parameter, by which the core finds the person.
    FMNpc* person = vantor::newObject<FMNpc>(kPerson, -1, kBrainKindNpc, 0, -1, nullptr);
    ASSERT_NE(person, nullptr);
    characters().addPerson(person);
    struct Case {
        const char* what;
        bool active;
        bool presents;  // event 193 has run
        dinput::DWORD key;
        std::int32_t talks;
        std::int32_t presentsGiven;
    };
    // The third and fourth rows press the same key and differ only in event 193. The fifth shows
    // that open presents do not take the talk button away.
    const Case cases[] = {
        {"nothing pressed", true, false, 0, 0, 0},
        {"the talk button", true, false, dinput::DIK_SEMICOLON, 1, 0},
        {"the present button before presents", true, false, dinput::DIK_K, 0, 0},
        {"the present button", true, true, dinput::DIK_K, 0, 1},
        {"talking while presents are open", true, true, dinput::DIK_SEMICOLON, 1, 0},
        {"the person inactive", false, false, dinput::DIK_SEMICOLON, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStates();
        person->active = c.active ? 1 : 0;
        // Written in both directions, since the flag would otherwise carry over from one case to
        // the next.
        setEventExecuted(193, c.presents);
        if (c.key != 0) press(c.key);
        // The request is made while the hint is updated, so the check itself still reports no
        // execution.
        EXPECT_FALSE(core().checkTriggers()) << "a call is never executed";
        EXPECT_EQ(states->requestCount("requestTalk"), c.talks);
        EXPECT_EQ(states->requestCount("requestPresent"), c.presentsGiven);
        // lastRequest is followed only when a request is expected, as it may be null otherwise.
        if (c.talks + c.presentsGiven != 0) {
            const char* kind = c.talks != 0 ? "requestTalk" : "requestPresent";
            EXPECT_EQ(states->lastRequest(kind)->args, (std::vector<std::int32_t>{kPerson}));
        }
        if (c.key != 0) release(c.key);
    }
}

TEST_F(GimmickFrameTest, MapEffectsVanishDuringEventsAndAGatheredPointStaysOut) {
    placements.add(kMapEffect, 5.0f, 0.0f);
    // The two gathering points differ only in revive, which alone decides between them when the
    // period changes.
    FMGimmickPlacement& point = placements.add(kGather, 8.0f, 0.0f, {0, 1});
    point.revive = 1;
    placements.add(kGather, 9.0f, 0.0f, {0, 1});  // without revive
    place();
    FMGimmick* effect = placedGimmick(0);
    FMGimmick* gathered = placedGimmick(1);
    FMGimmick* spent = placedGimmick(2);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(gathered, nullptr);
    ASSERT_NE(spent, nullptr);
    for (FMGimmick* g : {gathered, spent}) {
        // Both flags have to be off: a point that is disabled but active would be switched on
        // again by the next update.
        g->setEnabled(false, false);  // what the gathering state leaves
        g->active = false;
    }

    core().update(kDt);
    EXPECT_TRUE(effect->isEnabled());
    // From here the runner is visible to the core, and one update is enough to hide the effect.
    link.eventRunning = true;
    core().update(kDt);
    EXPECT_FALSE(effect->isEnabled()) << "gone while the event runs";
    link.eventRunning = false;
    core().update(kDt);
    EXPECT_TRUE(effect->isEnabled());
    // The event's end enabled the map effect, but update passes over an inactive point with the
    // same visual.
    EXPECT_FALSE(gathered->isEnabled()) << "a gathered point stays out";

    core().onTimePassed();
    EXPECT_TRUE(gathered->isEnabled()) << "revived with the new period";
    EXPECT_TRUE(gathered->active);
    EXPECT_FALSE(spent->isEnabled());
    // Without revive the new period leaves both flags as they were.
    EXPECT_FALSE(spent->active);
}

TEST_F(GimmickFrameTest, ANewPeriodRefillsPickupsAndSwitchesOffEmptyOnes) {
    // Point 0 gives item 10 from its group at every period; point 1's group has no entry.
    GatherPoint& full = *collect.pointForTest(0);
    // Every group of the point gets the same number, so the result does not depend on which one
    // the current period picks.
    for (std::int32_t& group : full.groups) group = 9000;
    GatherPoint& empty = *collect.pointForTest(1);
    for (std::int32_t& group : empty.groups) group = 9001;
    GatherItemEntry& entry = *collect.entryForTest(0);
    entry.group = 9000;
    entry.item = 10;
    entry.weight = 100;
    entry.startEvent = -1;
    entry.endEvent = -1;
    placements.add(kPickup, 3.0f, 0.0f, {0, 1});
    placements.add(kPickup, 4.0f, 0.0f, {1, 1});
    placements.add(kMultiPickup, 5.0f, 0.0f, {0, 2});
    place();
    FMGimmick* pickup = placedGimmick(0);
    FMGimmick* barren = placedGimmick(1);
    FMGimmick* multi = placedGimmick(2);
    ASSERT_NE(pickup, nullptr);
    // Emptied by hand, so anything found afterwards comes from the new period's refill.
    pickup->items.clear();
    multi->items.clear();
    // An item is planted in the point whose group has no entry. Finding it gone proves that the
    // old contents are cleared and not merely added to.
    barren->items.emplace_back(12);

    core().onTimePassed();
    EXPECT_FALSE(pickup->items.empty()) << "refilled";
    EXPECT_FALSE(multi->items.empty());
    EXPECT_TRUE(pickup->isEnabled());
    EXPECT_TRUE(multi->active);
    EXPECT_TRUE(barren->items.empty()) << "rolled again: nothing";
    EXPECT_FALSE(barren->isEnabled());
    EXPECT_FALSE(barren->active);
}

// Covers both ways out: the box with an object has to fade first, the one without goes within the
// call.
TEST_F(GimmickFrameTest, AFadingGimmickGoesOnceItsObjectIsFullyFaded) {
    placements.add(kBoxWithObject, 3.0f, 0.0f, {0, 1, 1, 0, 0});
    placements.add(kBox, 5.0f, 0.0f);
    place();
    Chara* chara = objectChara(0);
    ASSERT_NE(chara, nullptr);
    core().fadeOutGimmick(0);
    FMGimmick* box = placedGimmick(0);
    ASSERT_NE(box, nullptr);
    // Marked and inactive, but still placed, so it can be looked up while the model fades.
    EXPECT_TRUE(box->removing);
    EXPECT_FALSE(box->isActive());
    EXPECT_FLOAT_EQ(chara->colorCurve.getLength(), 3.0f);
    EXPECT_FLOAT_EQ(chara->colorCurve.endValue().w, 0.0f);
    // Half of the three seconds: the alpha is still above 0, and update must keep the gimmick.
    chara->advance(1.5f);
    core().update(kDt);
    EXPECT_EQ(placedGimmick(0), box) << "half faded";
    chara->advance(1.5f);
    // One frame more than the full length, so the curve is past its end and not just at it.
    chara->advance(kDt);
    ASSERT_LE(chara->color.w, 0.0f);
    core().update(kDt);
    EXPECT_EQ(placedGimmick(0), nullptr);
    // It has to leave the owning list as well as the placed one.
    EXPECT_EQ(builtGimmick(core(), kFieldMap, 0), nullptr) << "deleted from its map's list";

    // Without an object there is nothing to fade: the gimmick goes at once.
    core().fadeOutGimmick(1);
    EXPECT_EQ(placedGimmick(1), nullptr);
    EXPECT_EQ(builtGimmick(core(), kFieldMap, 1), nullptr);
    EXPECT_TRUE(core().activeList().empty());
}

TEST_F(GimmickFrameTest, MapEffectsAreSwitchedOverTheCurrentAndTheOtherLists) {
    placements.add(kMapEffect, 5.0f, 0.0f);
    placements.add(kMapEffect, 6.0f, 0.0f);
    placements.add(kBox, 7.0f, 0.0f);
    place();
    // The same records on a second map give its gimmicks the ids 0 to 2 again, so the two sets can
    // be compared one to one.
    placements.commit(info, kMap);
    core().createMapGimmicks(kMap);  // another map's list, never placed
    // One effect on each map is made inactive, since the rule for inactive ones differs between
    // the current map and the others.
    placedGimmick(1)->active = false;
    FMGimmick* otherActive = builtGimmick(core(), kMap, 0);
    FMGimmick* otherInactive = builtGimmick(core(), kMap, 1);
    ASSERT_NE(otherActive, nullptr);
    ASSERT_NE(otherInactive, nullptr);
    otherInactive->active = false;

    core().setMapEffectsEnabled(false);
    EXPECT_FALSE(placedGimmick(0)->isEnabled());
    EXPECT_FALSE(placedGimmick(1)->isEnabled()) << "the current map's, active or not";
    EXPECT_TRUE(placedGimmick(2)->isEnabled()) << "not a map effect";
    EXPECT_FALSE(otherActive->isEnabled());
    // It was enabled when built, and the switch passed over it.
    EXPECT_TRUE(otherInactive->isEnabled()) << "another map's only while active";
    core().setMapEffectsEnabled(true);
    EXPECT_TRUE(placedGimmick(1)->isEnabled());
    EXPECT_TRUE(otherActive->isEnabled());

    // The event state's refresh goes the same way, counted with its flag.
    core().refreshStateGimmicks(0);
    EXPECT_FALSE(placedGimmick(0)->isEnabled());
    EXPECT_FALSE(otherActive->isEnabled());
    EXPECT_TRUE(placedGimmick(2)->isEnabled());
    // Both directions are driven through the flag, leaving a count of 2 and a last flag of 1.
    core().refreshStateGimmicks(1);
    EXPECT_TRUE(placedGimmick(0)->isEnabled());
    EXPECT_TRUE(otherActive->isEnabled());
    EXPECT_EQ(core().refreshStateGimmicksCount, 2);
    EXPECT_EQ(core().lastRefreshStateGimmicksFlag, 1);
}

TEST_F(GimmickFrameTest, ReleasingTheElementsLetsThePlacedGimmicksGoBeforeTheirObjects) {
    placements.add(kBoxWithObject, 3.0f, 0.0f, {0, 1, 1, 0, 0});
    placements.add(kMix, 5.0f, 0.0f);
    place();
    ASSERT_NE(placedGimmick(0)->object, nullptr);
    // Kept in a local because the id can no longer be looked up after the release. The gimmick
    // itself lives on in its map's list, so reading it stays valid.
    FMGimmick* box = placedGimmick(0);
    characters().player = nullptr;  // the fixture's own
    world->elementCore()->releaseElements();
    EXPECT_TRUE(core().activeList().empty());
    EXPECT_EQ(box->object, nullptr) << "its object went with the character manager's call";
    EXPECT_TRUE(characters().objects.empty());
    // A frame over the empty placed list must run through without touching the released objects.
    core().update(kDt);  // nothing placed points at a character that is gone
    EXPECT_EQ(core().getMapList(kFieldMap)->size(), 2u) << "kept until the map is cleared";
}

TEST_F(GimmickFrameTest, LookupsAndSettersByIdAndTheExecutionOfAnId) {
    placements.add(kMix, 0.6f, 0.0f);
    placements.add(kWell, 3.0f, 0.0f, {0, 1, 4, 0, 0});
    placements.add(kMix, 5.0f, 0.0f);
    place();
    std::vector<FMGimmick*> mixes;
    // Action 10 belongs to the mix kind; the well between the two must be left out and their order
    // kept.
    core().listByAction(10, mixes);
    EXPECT_EQ(mixes, (std::vector<FMGimmick*>{placedGimmick(0), placedGimmick(2)}));
    EXPECT_TRUE(core().execute(99)) << "no such gimmick: the execution ends";
    // No key is pressed, yet the mix starts: an execution by id does not repeat the trigger check.
    EXPECT_TRUE(core().execute(0));
    EXPECT_EQ(states->requestCount("requestMix"), 1);

    setCalendarDay(30);
    core().setRespawnDay(1);
    // Day 30 plus the 4 in word 2 gives 34.
    EXPECT_EQ(placedGimmick(1)->day, 34) << "a well: parameter word 2";
    core().setRespawnDay(0);
    EXPECT_EQ(placedGimmick(0)->day, 0) << "other actions keep their day";
    core().setGimmickActive(2, false);
    EXPECT_FALSE(placedGimmick(2)->active);
    core().setGimmickEnabled(2, false);
    EXPECT_FALSE(placedGimmick(2)->isEnabled());
    core().setGimmickVisible(2, false);
    EXPECT_EQ(placedGimmick(2)->visible, 0);
    // Below the first id, just past the last, and far beyond it. None of the setters may fail or
    // change a gimmick for these.
    for (const std::int32_t missing : {-1, 3, 101}) {
        core().setGimmickActive(missing, false);
        core().setGimmickState(missing, 2, true);
        core().setRespawnDay(missing);
        core().fadeOutGimmick(missing);
    }
    // fadeOutGimmick can remove a gimmick at once, so the unchanged size shows that the unknown
    // ids removed none.
    EXPECT_EQ(core().activeList().size(), 3u);
}

}  // namespace gimmick_core_frame_test
