// The field map change: its steps, the arrival events, the remark attempts and the link of the
// calls the map changes make.
#include "field/state/fm_state_change_field_map.h"

#include <vector>

#include "app/framework/battle_request.h"
#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/now_loading.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "data/party/party_member.h"
#include "event/script/event_runner.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/hud/fm_tweet.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"

namespace fm_change_field_map {

constexpr std::int32_t kFadeBlackOut = 2;
constexpr std::int32_t kFadeBlackIn = 3;
// A map whose level reads 10 before the load counts as already visited, and finishWithRemarks then
// skips the first-visit remark.
constexpr std::int32_t kVisitedLevel = 10;
constexpr std::int32_t kFirstVisitRemark = 2;
constexpr std::int32_t kLpParam = 2;
constexpr std::int32_t kLpMaxParam = 75;
constexpr std::int32_t kClockCauseFieldMap = 2;

FMMapChangeLink g_defaultLink;
// Borrowed, not owned. While it is null, fmMapChangeLink hands out g_defaultLink, so a link on a
// test's stack has to be uninstalled before it goes out of scope.
FMMapChangeLink* g_link = nullptr;

void setLoadingRequested() {
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->setRequested(true);
}

// Needs both a runner and an event in it. finishWithRemarks asks this so that the party makes no
// remark while an event is current.
bool eventIsCurrent() {
    const EventRunner* runner = fieldEventRunner();
    return runner != nullptr && runner->currentEvent() != nullptr;
}

// Stops at the first character whose alertWord is exactly 1; any other nonzero word does not
// count. Null entries in the collected list are skipped, and without a character core nobody is
// alerted.
bool someCharacterAlerted() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    if (characters == nullptr) return false;
    std::vector<FMICharacter*> all;
    characters->collectCharacters(all);
    for (const FMICharacter* character : all)
        if (character != nullptr && character->alertWord == 1) return true;
    return false;
}

}  // namespace fm_change_field_map

// ---- The link ------------------------------------------------------------------------------

const char* fmMapTriggerName(FMMapTrigger trigger) {
    switch (trigger) {
        case FMMapTrigger::kMapChangeBefore:
            return "MAP_CHANGE_BEFORE";
        case FMMapTrigger::kMapChangeAfter:
            return "MAP_CHANGE_AFTER";
        case FMMapTrigger::kCorvellItemReturn:
            return "CORVELL_ITEM_RETURN";
        case FMMapTrigger::kCorvellReturn:
            return "CORVELL_RETURN";
        case FMMapTrigger::kCorvellSleepMix:
            return "CORVELL_SLEEP_MIX";
        case FMMapTrigger::kAnnihilationReturn:
            return "ANNIHILATION_RETURN";
        case FMMapTrigger::kAnnihilation:
            return "ANNIHILATION";
    }
    // The cases above cover all seven enumerators, so only a value from outside the enum gets
    // here.
    return "?";
}

EventStartParam FMMapChangeLink::checkTrigger(FMMapTrigger trigger, std::int32_t fromKind,
                                              std::int32_t fromId, std::int32_t toKind,
                                              std::int32_t toId) {
    // The two map-change checks are the only ones that receive the four words. The other five drop
    // them, which is why enterArrival and enterCollapseReturn can pass zeros.
    switch (trigger) {
        case FMMapTrigger::kMapChangeBefore:
            return checkEventTriggerMapChangeBefore(fromKind, fromId, toKind, toId, false);
        case FMMapTrigger::kMapChangeAfter:
            return checkEventTriggerMapChangeAfter(fromKind, fromId, toKind, toId, false);
        case FMMapTrigger::kCorvellItemReturn:
            return checkEventTriggerCorvellItemReturn(false);
        case FMMapTrigger::kCorvellReturn:
            return checkEventTriggerCorvellReturn(false);
        case FMMapTrigger::kCorvellSleepMix:
            return checkEventTriggerCorvellSleepMix(false);
        case FMMapTrigger::kAnnihilationReturn:
            return checkEventTriggerAnnihilationReturn(false);
        case FMMapTrigger::kAnnihilation:
            return checkEventTriggerAnnihilation(false);
    }
    // A default EventStartParam means that no event was chosen. enterArrival relies on the same
    // default when it compares eventIndex with -1.
    return {};
}

std::int32_t FMMapChangeLink::visitLevel(std::int32_t map) { return getFieldMapKnowledge(map); }

void FMMapChangeLink::setEntryParam(std::int32_t value) { setFieldEntryParam(value); }

// The inner call takes days first, passed as 0, so travel times of a day or more have to be given
// in hours. The leading :: selects the free function instead of this member.
void FMMapChangeLink::advanceClock(std::int32_t hours, std::int32_t minutes, std::int32_t cause) {
    ::advanceClock(0, hours, minutes, cause);
}

// Without a field world nothing is entered, and the result of enterMap is dropped. The state
// therefore moves on to the fade-in whether or not the map was entered.
void FMMapChangeLink::changeMap(const FMEntryRecord& entry) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->enterMap(entry));
}

// The :: matters: without it the name would find this member and the function would call itself
// without end.
void FMMapChangeLink::evaluateRecipeIdeas() { static_cast<void>(::evaluateRecipeIdeas()); }

void FMMapChangeLink::kickLoading() {
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->kick();
}

void FMMapChangeLink::storeDepartureDay(std::int32_t day) { setWorkshopDepartureDay(day); }

std::int32_t FMMapChangeLink::leaveForDestination(std::int32_t kind, std::int32_t id,
                                                  std::int32_t value) {
    return fieldModeLink().replaceWithDestination(kind, id, value);
}

void FMMapChangeLink::clearEventFlag(std::int32_t flag) { setEventFlag(flag, 0); }

// The installed link is looked up at each call, so a newly installed one takes effect from the
// next call. Callers keep the reference for a single step method only and do not store it.
FMMapChangeLink& fmMapChangeLink() {
    using namespace fm_change_field_map;
    return g_link != nullptr ? *g_link : g_defaultLink;
}

void setFMMapChangeLink(FMMapChangeLink* link) { fm_change_field_map::g_link = link; }

// Looks at party slot 0 only; the health of the other members does not enter the ratio.
float partyHealthRatio() {
    using namespace fm_change_field_map;
    const vantor::PartyMember* member = getPartyData(0);
    if (member == nullptr) return 1.0f;
    const std::int32_t maximum = member->getParam(kLpMaxParam);
    // A maximum of 0 or below would divide by it: the party counts as healthy.
    if (maximum <= 0) return 1.0f;
    // Both values are cast before the division: 45 of 180 gives 0.25, where integer division would
    // give 0. The ratio is not clamped.
    return static_cast<float>(member->getParam(kLpParam)) / static_cast<float>(maximum);
}

// `fade` is the calling state's own member, passed by reference. Clearing it here is what makes
// the caller's updateCheck skip its fade-out step: with fade true and an event chosen, the field
// map change goes from kCheck straight to kLoad.
void runMapChangeBeforeCheck(FMIState& state, bool& fade, std::int32_t toKind, std::int32_t toId) {
    using namespace fm_change_field_map;
    std::int32_t kind = -1;
    std::int32_t id = 0;
    std::int32_t flag = 0;
    // The third word is fetched because the call delivers all three, but the trigger compares only
    // kind and id.
    getLastLocation(kind, id, flag);
    const EventStartParam chosen =
        fmMapChangeLink().checkTrigger(FMMapTrigger::kMapChangeBefore, kind, id, toKind, toId);
    if (runHandOverTrigger(state, chosen, false)) {
        if (!fade) {
            // The event shows on a clear screen.
            if (FMWorld* world = FMWorld::instance()) world->startFade(kFadeBlackIn, 0.0f);
        } else {
            // After the event the party changes map without a fade-out.
            fade = false;
        }
    }
    // Set with or without an event, so the check step asks for the extra pass in both cases.
    fieldModeLink().setRepeatPass(true);
}

// ---- The state -----------------------------------------------------------------------------

FMStateChangeFieldMap::FMStateChangeFieldMap(const FMEntryRecord& entry)
    : FMIState("FMStateChangeFieldMap"), m_entry(entry) {
    // addStep takes no id, so the order of the calls below has to match enum Step: a step inserted
    // in one place must be inserted in the other, or changeStep(kLoad) would run a different pair
    // of methods.
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateChangeFieldMap>>(m_heap, this);
    // begin, update and step test m_mode for this case. The step methods use it unchecked, because
    // they are reached only through the mode itself.
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateChangeFieldMap::drawWorld;
    m_mode->addStep(&FMStateChangeFieldMap::enterCheck, &FMStateChangeFieldMap::updateCheck,
                    nullptr);
    m_mode->addStep(&FMStateChangeFieldMap::enterFadeOut, &FMStateChangeFieldMap::updateFadeOut,
                    nullptr);
    m_mode->addStep(&FMStateChangeFieldMap::enterLoad, &FMStateChangeFieldMap::updateLoad, nullptr);
    m_mode->addStep(&FMStateChangeFieldMap::enterFadeIn, &FMStateChangeFieldMap::updateFadeIn,
                    nullptr);
    m_mode->addStep(&FMStateChangeFieldMap::enterArrival, &FMStateChangeFieldMap::updateArrival,
                    nullptr);
    m_mode->addStep(&FMStateChangeFieldMap::enterCollapseReturn,
                    &FMStateChangeFieldMap::updateCollapseReturn, nullptr);
}

FMStateChangeFieldMap::~FMStateChangeFieldMap() {
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateChangeFieldMap::begin() {
    // mapChange wins over fade: with both true the state starts at kCheck, and updateCheck decides
    // about the fade afterwards. With mapChange false and fade true it starts at kFadeOut. Both
    // fields must therefore be filled in between construction and begin.
    if (m_mode != nullptr) m_mode->changeStep(mapChange ? kCheck : fade ? kFadeOut : kLoad);
    stateType = FMStateCore::kTypeChangeFieldMap;
    playPlayerStandingMotion();
}

// The world runs before the steps, so a step that asks isFading sees the world as this frame's
// update left it.
bool FMStateChangeFieldMap::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (m_mode != nullptr) m_mode->run(dt);
    return true;
}

bool FMStateChangeFieldMap::draw() { return drawSteps(m_mode); }

std::int32_t FMStateChangeFieldMap::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateChangeFieldMap::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

void FMStateChangeFieldMap::enterCheck() {
    // Kind 0 stands for a field map and the entry's map index is its id. enterArrival names the
    // destination by the same pair for the map-change-after trigger.
    runMapChangeBeforeCheck(*this, fade, 0, m_entry.mapIndex);
}

std::int32_t FMStateChangeFieldMap::updateCheck(float) {
    // fade is read here and not in begin, because the check just made may have cleared it.
    m_mode->changeStep(fade ? kFadeOut : kLoad);
    return 0;
}

void FMStateChangeFieldMap::enterFadeOut() {
    FMWorld* world = FMWorld::instance();
    if (world == nullptr) return;
    // The first map of a visit has nothing to fade from.
    const bool mapInUse = world->getFieldMapId() != -1;
    // With no map in use the fade still runs, but in 0 seconds instead of 0.3, so the screen is
    // black for the load and the fade-in in either case.
    world->startFade(fm_change_field_map::kFadeBlackOut, mapInUse ? kFadeSeconds : 0.0f);
}

std::int32_t FMStateChangeFieldMap::updateFadeOut(float) {
    FMWorld* world = FMWorld::instance();
    // Returning without a changeStep keeps this step current, so the test repeats until the fade
    // is over. Without a world there is nothing to wait for.
    if (world != nullptr && world->isFading()) return 0;
    // Requested only once the screen is black. A change that starts at kLoad, or whose fade was
    // cleared by the check, never passes here and gets only the kick in enterLoad.
    fm_change_field_map::setLoadingRequested();
    m_mode->changeStep(kLoad);
    return 0;
}

void FMStateChangeFieldMap::enterLoad() {
    using namespace fm_change_field_map;
    FMMapChangeLink& link = fmMapChangeLink();
    // Must be read before changeMap: finishWithRemarks compares it with 10 to choose the
    // first-visit remark, and a reading taken after the arrival could already include this visit.
    previousVisitLevel = link.visitLevel(m_entry.mapIndex);
    link.setEntryParam(m_entry.word6);
    // The clock moves before the map is entered, so the new map starts at the arrival time. A
    // travel time of 1 hour 30 minutes is passed on as (1, 30) with cause 2.
    link.advanceClock(travelHours, travelMinutes, kClockCauseFieldMap);
    link.changeMap(m_entry);
    // Comes after the clock and the map change, so the ideas are evaluated for the place and time
    // of arrival.
    link.evaluateRecipeIdeas();
    link.kickLoading();
}

// Has nothing to wait for: enterLoad has already made all its calls when this runs.
std::int32_t FMStateChangeFieldMap::updateLoad(float) {
    m_mode->changeStep(kFadeIn);
    return 0;
}

void FMStateChangeFieldMap::enterFadeIn() {
    if (FMWorld* world = FMWorld::instance())
        world->startFade(fm_change_field_map::kFadeBlackIn, kFadeSeconds);
}

// Does not wait for the fade-in to end; the next step is chosen while the screen may still be
// clearing. Arrival events come first, and a collapse is not lost by that, because updateArrival
// tests afterCollapse again.
std::int32_t FMStateChangeFieldMap::updateFadeIn(float) {
    if (arrivalEvents) {
        m_mode->changeStep(kArrival);
    } else if (afterCollapse) {
        m_mode->changeStep(kCollapseReturn);
    } else {
        finishWithRemarks();
    }
    return 0;
}

// Chooses at most one event. Each check runs only while eventIndex is still -1, so the order is
// the priority: item return, return, sleep mix, then the map-change-after trigger.
void FMStateChangeFieldMap::enterArrival() {
    FMMapChangeLink& link = fmMapChangeLink();
    const auto run = [&link](FMMapTrigger trigger) {
        return link.checkTrigger(trigger, 0, 0, 0, 0);
    };
    EventStartParam chosen;
    if (isCurrentFieldMapZero()) {
        // Happens on every arrival at map 0 that reaches this step, whether or not an event is
        // chosen afterwards.
        recoverActivePartyMembers();
        if (itemReturnCheck) chosen = run(FMMapTrigger::kCorvellItemReturn);
        if (chosen.eventIndex == -1 && isAwayFromCorvell()) {
            chosen = run(FMMapTrigger::kCorvellReturn);
            // The away mark is cleared only when the return event was really chosen. If an item
            // return event took its place, or no event was found, the mark stays and the return is
            // checked again on a later arrival.
            if (chosen.eventIndex != -1) setAwayFromCorvell(false);
        }
        if (chosen.eventIndex == -1) chosen = run(FMMapTrigger::kCorvellSleepMix);
    }
    // Reached by all other maps, and by map 0 too when none of its own checks found an event.
    if (chosen.eventIndex == -1) {
        std::int32_t kind = -1;
        std::int32_t id = 0;
        std::int32_t flag = 0;
        getLastLocation(kind, id, flag);
        chosen = link.checkTrigger(FMMapTrigger::kMapChangeAfter, kind, id, 0, m_entry.mapIndex);
    }
    // An arrival event never ends the map change.
    static_cast<void>(runHandOverTrigger(*this, chosen, true));
}

std::int32_t FMStateChangeFieldMap::updateArrival(float) {
    if (afterCollapse) {
        m_mode->changeStep(kCollapseReturn);
    } else {
        finishWithRemarks();
    }
    return 0;
}

void FMStateChangeFieldMap::enterCollapseReturn() {
    EventStartParam chosen;
    // Without a battle request of kind one `chosen` keeps its default, and the hand-over below
    // gets no event.
    if (isBattleRequestKindOne())
        chosen = fmMapChangeLink().checkTrigger(FMMapTrigger::kAnnihilationReturn, 0, 0, 0, 0);
    // Has to follow the test above, which reads the kind. It is cleared in both cases, so a later
    // return does not find it again.
    clearBattleRequestKind();
    static_cast<void>(runHandOverTrigger(*this, chosen, false));
}

// This way out makes no remark: it sets the repeat pass and the end itself and does not go through
// finishWithRemarks.
std::int32_t FMStateChangeFieldMap::updateCollapseReturn(float) {
    fieldModeLink().setRepeatPass(true);
    finished = true;
    return 0;
}

void FMStateChangeFieldMap::finishWithRemarks() {
    using namespace fm_change_field_map;
    const FMWorld* world = FMWorld::instance();
    FMTweet* tweet = world != nullptr ? world->tweet() : nullptr;
    // A missing world, a missing tweet object or a current event only drops the remarks; the state
    // still finishes below.
    if (tweet != nullptr && !eventIsCurrent()) {
        std::int32_t members[FMTweet::kFormationSlots];
        getFormationMembers(members);
        const std::int32_t map = getCurrentFieldMapId();
        // The || chain stops at the first remark that reports success, so the order is the
        // priority: the map's own remark, the first visit, then a rumor about this map. With a
        // previous level of 10 the second is skipped without being asked.
        const bool done =
            tweet->tweetMapEnter(members, map) ||
            (previousVisitLevel != kVisitedLevel &&
             tweet->showRemarkByKey(kFirstVisitRemark, members, map)) ||
            (eventQuestServices().rumorPointsAtMap(map) && tweet->tweetRumor(members));
        // The general remarks are a fallback for when no remark on the place was made, and maps of
        // kind 19 to 21 get none. Health and alert are both asked for, as neither result is looked
        // at.
        if (!done && !isCurrentFieldMapKind19to21()) {
            static_cast<void>(tweet->tweetHealth(members, partyHealthRatio()));
            if (someCharacterAlerted()) static_cast<void>(tweet->tweetEnemyAlert(members));
        }
    }
    fieldModeLink().setRepeatPass(true);
    finished = true;
}
