// The default field state: the pad, the request polls in their order and the default link.
#include "field/state/fm_state_normal.h"

#include <cstddef>
#include <iterator>

#include "app/framework/battle_request.h"
#include "app/input/input.h"
#include "camera/camera/camera_controller.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/gimmick_core.h"
#include "field/script/fm_brain.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "save/state/global_state.h"

namespace {

constexpr std::uint32_t kNormalMenuButton = 3;
constexpr std::uint32_t kNormalTownMapButton = 4;
constexpr std::uint32_t kNormalClipButton = 7;
constexpr std::int32_t kNormalTownMapEvent = 921;
constexpr std::int32_t kNormalWaitMotion = 47;
constexpr float kNormalWaitMotionBlend = 0.3f;

// The polls of the update, in their order; the first that answers true ends the search.
constexpr FMNormalStep kNormalPolls[] = {
    FMNormalStep::kPollEncount,         FMNormalStep::kPollReadBook,
    FMNormalStep::kPollThrowContainer,  FMNormalStep::kPollShopAutoRep,
    FMNormalStep::kPollUseItem,         FMNormalStep::kPollPresentReturn,
    FMNormalStep::kCheckTalk,           FMNormalStep::kCheckGimmicks,
    FMNormalStep::kCheckEnemyContact,   FMNormalStep::kRunProgramEvent,
    FMNormalStep::kPollCalendar,        FMNormalStep::kPollRecipeIdea,
    FMNormalStep::kPollRecipeIdeaState,
};

// The steps' names, in the order of the enumeration.
constexpr const char* kNormalStepNames[] = {
    "cameraInput",   "playerInput",        "isFading",
    "canAct",        "menuButton",         "townMapUnlocked",
    "townMapButton", "clipAvailable",      "clipButton",
    "updateWorld",   "isQuitting",         "hasEventId",
    "pendingEvent",  "battleLost",         "pollEncount",
    "pollReadBook",  "pollThrowContainer", "pollShopAutoRep",
    "pollUseItem",   "pollPresentReturn",  "checkTalk",
    "checkGimmicks", "checkEnemyContact",  "runProgramEvent",
    "pollCalendar",  "pollRecipeIdea",     "pollRecipeIdeaState",
    "flushBgm",      "enableSound",        "markAway",
    "drawWorld",
};
// The names are looked up by the enum value, so both lists must grow together: kDrawWorld is 30,
// which asks for 31 names. The check sees the count but not the order, so a swapped pair would
// still compile.
static_assert(std::size(kNormalStepNames) ==
              static_cast<std::size_t>(FMNormalStep::kDrawWorld) + 1);

FMStateNormalLink g_defaultNormalStateLink;
FMStateNormalLink* g_normalStateLink = nullptr;

FMICharacter* normalStatePlayer() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr ? characters->getPlayer() : nullptr;
}

// The player may act, its own jump flag (busy) and its brain's are clear, and its brain takes
// commands (its action mode below 2).
bool normalPlayerCanAct() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    const FMPlayer* player = characters != nullptr ? characters->getPlayer() : nullptr;
    if (player == nullptr || !player->canAct() || player->brainBusy != 0) return false;
    const FMIBrain* brain = player->brain;
    return brain == nullptr || (!brain->isJumping() && brain->canInteract());
}

// The stick is read relative to the field camera's controller (0 without one).
float fieldCameraYaw() {
    const FMCamera* camera = FMCamera::instance();
    const CameraC* controller = camera != nullptr ? camera->getController() : nullptr;
    return controller != nullptr ? controller->getYaw() : 0.0f;
}

// Takes the poll as a member pointer so that the world check sits in one place; without a world
// the answer is false and the search goes on to the next poll.
bool normalWorldPoll(bool (FMWorld::*poll)()) {
    FMWorld* world = FMWorld::instance();
    return world != nullptr && (world->*poll)();
}

}  // namespace

const char* fmNormalStepName(FMNormalStep step) {
    // A negative value turns into a huge index through the unsigned cast, so the one comparison
    // catches values below and above the table.
    const auto index = static_cast<std::size_t>(step);
    return index < std::size(kNormalStepNames) ? kNormalStepNames[index] : "?";
}

bool FMStateNormalLink::run(FMNormalStep step, float dt) {
    // Both singletons are looked up again on every call, so a step sees the world and the states
    // as they are now, possibly null; each case that uses them checks.
    FMWorld* world = FMWorld::instance();
    FMStateCore* states = FMStateCore::instance();
    switch (step) {
        case FMNormalStep::kCameraInput:
            if (FMCamera* camera = FMCamera::instance()) static_cast<void>(camera->handleInput(dt));
            return true;
        case FMNormalStep::kPlayerInput:
            if (FMCharacterCore* characters = FMCharacterCore::instance())
                static_cast<void>(characters->playerInput(dt, fieldCameraYaw()));
            return true;
        case FMNormalStep::kIsFading:
            return world != nullptr && world->isContrastRunning();
        case FMNormalStep::kCanAct:
            return normalPlayerCanAct();
        case FMNormalStep::kMenuButton:
            return vantor::isPadButton(kNormalMenuButton, vantor::PAD_QUERY_PRESSED, "Menu");
        case FMNormalStep::kTownMapUnlocked:
            // Both must hold: with event 921 executed, area kind 20 unlocks the map and kind 22
            // does not.
            return isEventExecuted(kNormalTownMapEvent) && isCurrentFieldMapKind19to21();
        case FMNormalStep::kTownMapButton:
            return vantor::isPadButton(kNormalTownMapButton, vantor::PAD_QUERY_PRESSED, "Town Map");
        case FMNormalStep::kClipAvailable:
            return eventLibraryServices().isLibraryClipAvailable();
        case FMNormalStep::kClipButton:
            return vantor::isPadButton(kNormalClipButton, vantor::PAD_QUERY_PRESSED, "Clip");
        case FMNormalStep::kUpdateWorld:
            if (world != nullptr) static_cast<void>(world->update(dt));
            return true;
        case FMNormalStep::kIsQuitting:
            return fieldModeLink().isQuitting();
        case FMNormalStep::kHasEventId:
            return fieldHasCurrentEventId();
        case FMNormalStep::kPendingEvent:
            // Motion 47 is started with a blend of 0.3 before the event state is asked for;
            // without a player the request is still made.
            if (FMICharacter* player = normalStatePlayer()) {
                static_cast<void>(player->changeMotion(kNormalWaitMotion, 0, kNormalWaitMotionBlend,
                                                       true, false));
            }
            if (states != nullptr) states->requestPendingModeEvent();
            return true;
        case FMNormalStep::kBattleLost:
            return isBattleRequestKindZero();
        case FMNormalStep::kPollEncount:
            return normalWorldPoll(&FMWorld::pollEncountRequest);
        case FMNormalStep::kPollReadBook:
            return normalWorldPoll(&FMWorld::pollReadBookRequest);
        case FMNormalStep::kPollThrowContainer:
            return normalWorldPoll(&FMWorld::pollThrowContainerRequest);
        case FMNormalStep::kPollShopAutoRep:
            return normalWorldPoll(&FMWorld::pollShopAutoRepRequest);
        case FMNormalStep::kPollUseItem:
            return normalWorldPoll(&FMWorld::pollUseItemRequest);
        case FMNormalStep::kPollPresentReturn:
            return normalWorldPoll(&FMWorld::pollPresentReturnRequest);
        case FMNormalStep::kCheckTalk: {
            FMCharacterCore* characters = FMCharacterCore::instance();
            return characters != nullptr && characters->checkTalkTarget();
        }
        case FMNormalStep::kCheckGimmicks: {
            FMGimmickCore* gimmicks = FMGimmickCore::instance();
            return gimmicks != nullptr && gimmicks->checkTriggers();
        }
        case FMNormalStep::kCheckEnemyContact: {
            // Only with the player's contact switch on; while its grace countdown runs (it
            // blinks) only a wand strike counts.
            FMCharacterCore* characters = FMCharacterCore::instance();
            const FMPlayer* player = characters != nullptr ? characters->getPlayer() : nullptr;
            // A player that exists also proves that characters is not null, so the call below
            // needs no check of its own.
            if (player == nullptr || player->enemyContactEnabled == 0) return false;
            return characters->checkEnemyContact(player->isBlinking());
        }
        case FMNormalStep::kRunProgramEvent:
            return normalWorldPoll(&FMWorld::runQueuedProgramEvent);
        case FMNormalStep::kPollCalendar:
            return normalWorldPoll(&FMWorld::pollCalendarRequest);
        case FMNormalStep::kPollRecipeIdea:
            return normalWorldPoll(&FMWorld::pollRecipeIdeaRequest);
        case FMNormalStep::kPollRecipeIdeaState:
            return normalWorldPoll(&FMWorld::pollRecipeIdeaLearnRequest);
        case FMNormalStep::kFlushBgm:
            if (world != nullptr) world->flushPendingBgm();
            return true;
        case FMNormalStep::kEnableSound:
            if (FMSoundCore* sound = FMSoundCore::instance()) sound->setEnabled(true);
            return true;
        case FMNormalStep::kMarkAway:
            // Written from the map each time the step runs: map 0 clears the flag and map 228 sets
            // it. Without a world the flag keeps its last value.
            if (world != nullptr) setAwayFromCorvell(!isFieldMapZero(world->getFieldMapId()));
            return true;
        case FMNormalStep::kDrawWorld:
            if (world != nullptr) static_cast<void>(world->draw());
            return true;
    }
    // Reached only by a value outside the enumeration, since each case returns.
    return false;
}

FMStateNormalLink& fmStateNormalLink() {
    return g_normalStateLink != nullptr ? *g_normalStateLink : g_defaultNormalStateLink;
}

void setFMStateNormalLink(FMStateNormalLink* link) { g_normalStateLink = link; }

bool FMStateNormal::input(float dt) {
    FMStateNormalLink& link = fmStateNormalLink();
    FMStateCore* states = FMStateCore::instance();
    // The two flags differ in how long they last: talkCameraReturning holds the input back for as
    // long as it stays set, while skipNormalInput is cleared below after one call.
    const bool skip = states != nullptr && (states->talkCameraReturning || states->skipNormalInput);
    if (!skip) {
        // The fade is asked before the camera and player steps but withholds only the commands;
        // looking and walking go on during a fade.
        const bool fading = link.run(FMNormalStep::kIsFading, dt);
        // Camera first: the player's step reads the stick against the camera's yaw, so swapping
        // them would steer by the yaw from before this frame's camera input.
        link.run(FMNormalStep::kCameraInput, dt);
        link.run(FMNormalStep::kPlayerInput, dt);
        // Asked after the player's step, so it judges the player as this frame's input left it.
        // The states are needed for the requests below.
        if (!fading && states != nullptr && link.run(FMNormalStep::kCanAct, dt)) {
            if (link.run(FMNormalStep::kMenuButton, dt)) {
                // The menu wins over the town map when both buttons go down in one frame, and the
                // town map's button is read only once the map is unlocked.
                states->requestMenuMain(0);
            } else if (link.run(FMNormalStep::kTownMapUnlocked, dt) &&
                       link.run(FMNormalStep::kTownMapButton, dt)) {
                states->requestTownMap();
            }
            // Not part of the chain above: the clip list is asked even after the menu was
            // requested, so one frame can request both.
            if (link.run(FMNormalStep::kClipAvailable, dt) &&
                link.run(FMNormalStep::kClipButton, dt)) {
                states->requestClip();
            }
        }
    }
    // Cleared outside the skip test, so a set flag costs exactly one input call, even when the
    // talk camera was also a reason to skip.
    if (states != nullptr) states->skipNormalInput = false;
    return true;
}

bool FMStateNormal::update(float dt) {
    FMStateNormalLink& link = fmStateNormalLink();
    // The world runs first, so the steps below can answer in the same frame to what its update
    // brought about.
    link.run(FMNormalStep::kUpdateWorld, dt);
    if (link.run(FMNormalStep::kIsQuitting, dt)) return false;
    // A running event goes before a lost battle, and both go before the polls: when either
    // answers, no poll is asked, and music and sound are left as they are.
    if (link.run(FMNormalStep::kHasEventId, dt)) {
        link.run(FMNormalStep::kPendingEvent, dt);
    } else if (link.run(FMNormalStep::kBattleLost, dt)) {
        if (FMStateCore* states = FMStateCore::instance()) states->requestCollapse();
    } else {
        bool found = false;
        // Stops at the first true, because a poll that answers may have put a state on top; later
        // polls are not asked this frame. With kCheckTalk true, the seventh, six polls came before
        // it and six are left out.
        for (const FMNormalStep poll : kNormalPolls) {
            if (link.run(poll, dt)) {
                found = true;
                break;
            }
        }
        // Only a frame in which nothing was pending flushes the waiting music and switches the
        // sound on; a frame that starts something leaves both to a later one.
        if (!found) {
            link.run(FMNormalStep::kFlushBgm, dt);
            link.run(FMNormalStep::kEnableSound, dt);
        }
    }
    // Runs on each path that did not quit, also after an event, a collapse or an answered poll, so
    // the flag follows the map in every such frame.
    link.run(FMNormalStep::kMarkAway, dt);
    return true;
}

bool FMStateNormal::draw() {
    fmStateNormalLink().run(FMNormalStep::kDrawWorld, 0.0f);
    return true;
}
