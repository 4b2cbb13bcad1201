// The event state: the event's start, the field world's frame while it runs, and the repairs
// after it.
#include "field/state/fm_state_event.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "data/party/party_member.h"
#include "event/screen/event_management_data.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_animation_core.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/party_accessors.h"

namespace {

// The events after which every present member's parameters are recomputed, in order.
constexpr std::int32_t kEventRecalcEvents[] = {
    41,  53,  85,  91,  94,  95,  117, 189, 190, 296, 299, 304, 315, 330, 335, 344, 356, 358, 361,
    363, 378, 386, 395, 398, 402, 411, 413, 415, 425, 434, 439, 442, 447, 455, 461, 468, 470};
// The build stops here when an id is added or dropped without changing the count; the test keeps
// its own copy of the 37 ids, which has to change too.
static_assert(std::size(kEventRecalcEvents) == 37);

// Indexed by the step's number, so a name has to stand at its enumerator's position: kResetGuide
// is 4 and finds "resetGuide".
constexpr const char* kEventStepNames[] = {
    "startEvent",      "clearPlayerMotion", "finishColorFades", "hidePromptIcon", "resetGuide",
    "refreshGimmicks", "recipeIdeas",       "eventManagement",  "recalcParams",
};
// Names the last enumerator: kRecalcParams is 8, so 9 names are required. A step appended after it
// has to take its place in this check.
static_assert(std::size(kEventStepNames) ==
              static_cast<std::size_t>(FMEventStep::kRecalcParams) + 1);

// The gimmicks whose state the gimmick data keeps (data kind 2).
constexpr std::int32_t kEventRefreshKind = 1;

FMStateEventLink g_defaultEventStateLink;
FMStateEventLink* g_eventStateLink = nullptr;

}  // namespace

const char* fmEventStepName(FMEventStep step) {
    // The unsigned cast lets one comparison reject both ends: a step of -1 becomes the largest
    // size_t and gives "?", as 9 does.
    const auto index = static_cast<std::size_t>(step);
    return index < std::size(kEventStepNames) ? kEventStepNames[index] : "?";
}

// Looks up the field part anew on each call and keeps no pointer between steps, so a part may
// appear or go away between begin and the destructor. Only kStartEvent reads the state.
void FMStateEventLink::run(FMEventStep step, const FMStateEvent& state) {
    switch (step) {
        case FMEventStep::kStartEvent:
            // The start's result is dropped, so begin carries on in the same way whether or not
            // the event started.
            if (EventRunner* runner = fieldEventRunner())
                static_cast<void>(
                    runner->startEventWithVariant(state.eventId, state.parameter(), 1));
            return;
        case FMEventStep::kClearPlayerMotion: {
            const FMCharacterCore* characters = FMCharacterCore::instance();
            FMPlayer* player = characters != nullptr ? characters->getPlayer() : nullptr;
            if (player != nullptr && player->brain != nullptr)
                player->brain->moveDelta = {0.0f, 0.0f, 0.0f, 0.0f};
            return;
        }
        case FMEventStep::kFinishColorFades:
            // A duration of 0 leaves nothing to run in later frames: the colour is white when the
            // call returns, and alpha keeps its value.
            if (FMAnimationCore* animation = FMAnimationCore::instance())
                animation->fadeGlowToWhite(0.0f);
            return;
        case FMEventStep::kHidePromptIcon:
            if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance())
                advertise->hidePromptIcon(true);
            return;
        case FMEventStep::kResetGuide:
            if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance()) advertise->resetGuide();
            return;
        case FMEventStep::kRefreshGimmicks:
            if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
                gimmicks->refreshStateGimmicks(kEventRefreshKind);
            return;
        case FMEventStep::kRecipeIdeas:
            static_cast<void>(evaluateRecipeIdeas());
            return;
        case FMEventStep::kEventManagement:
            // Without the ledger's tables no entry can run (and none are made here).
            if (EventManagementData::existing() != nullptr && hasRunningEventManagement())
                collectRunningEventManagement();
            return;
        case FMEventStep::kRecalcParams: {
            // The vector only borrows the members. They are collected afresh at this moment, so
            // the roster as the event left it decides who is recomputed.
            std::vector<vantor::PartyMember*> members;
            collectSquadRecords(members);
            for (vantor::PartyMember* member : members) member->recalcParams();
            return;
        }
    }
}

// Chosen at each call, so a link installed while an event state lives gets that state's repairs
// even though another one ran its begin.
FMStateEventLink& fmStateEventLink() {
    return g_eventStateLink != nullptr ? *g_eventStateLink : g_defaultEventStateLink;
}

void setFMStateEventLink(FMStateEventLink* link) { g_eventStateLink = link; }

// An exact match in a linear search, so the table's order does not matter to the result: 41 is
// found, 42 is not.
bool FMStateEvent::recomputesParams(std::int32_t eventId) {
    return std::find(std::begin(kEventRecalcEvents), std::end(kEventRecalcEvents), eventId) !=
           std::end(kEventRecalcEvents);
}

// Only prepares the state; no link step runs until begin. The base's eventId is assigned in the
// body, through this, because the argument hides it.
FMStateEvent::FMStateEvent(std::int32_t eventId, bool startIt, std::int32_t parameter)
    : FMIState("FMStateEvent"), m_startIt(startIt), m_parameter(parameter) {
    this->eventId = eventId;
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateEvent>>(m_heap, this);
    // Without a mode the state still works as a holder: begin and the repairs never touch m_mode,
    // and update tests it.
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateEvent::drawWorld;
    // The only step, and so number 0, which the next line enters.
    m_mode->addStep(nullptr, &FMStateEvent::stepWait, nullptr);
    m_mode->changeStep(0);
}

// The repairs sit here and not in an end method so that they run however the state goes, popped or
// deleted with the core. The mode goes first because it was given this state's pointer. The state
// is still whole while the link runs, so eventId can be read: 42 gives the common repairs, 41 adds
// kRecalcParams at the end.
FMStateEvent::~FMStateEvent() {
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
    FMStateEventLink& link = fmStateEventLink();
    link.run(FMEventStep::kHidePromptIcon, *this);
    link.run(FMEventStep::kResetGuide, *this);
    if (m_refreshGimmicks) link.run(FMEventStep::kRefreshGimmicks, *this);
    link.run(FMEventStep::kRecipeIdeas, *this);
    link.run(FMEventStep::kEventManagement, *this);
    if (recomputesParams(eventId)) link.run(FMEventStep::kRecalcParams, *this);
}

// With startIt false the event is taken to be running already, and only the calming steps run.
// They come after the start, so they also apply to what the start itself set in motion.
void FMStateEvent::begin() {
    FMStateEventLink& link = fmStateEventLink();
    if (m_startIt) link.run(FMEventStep::kStartEvent, *this);
    link.run(FMEventStep::kClearPlayerMotion, *this);
    link.run(FMEventStep::kFinishColorFades, *this);
    stateType = FMStateCore::kTypeEvent;
}

// True on every frame, even without a mode, so the state never asks to be removed.
bool FMStateEvent::update(float dt) {
    if (m_mode != nullptr) m_mode->run(dt);
    return true;
}

bool FMStateEvent::draw() { return drawSteps(m_mode); }

// Passes the frame time to the world unchanged and drops its result, so nothing the world reports
// can end the wait.
std::int32_t FMStateEvent::stepWait(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    return 0;
}

// Set as the mode's drawHook, apart from the step, so drawing does not advance the world.
void FMStateEvent::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}
