// The shared steps of the gimmick states.
#include "field/state/fm_state_gimmick_idioms.h"

#include <span>

#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_event.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"

namespace {

// Closes the one list built here, in gimmickPlayerControlBack. The functions that receive a list
// pass it on as it is, so their callers must put the end mark in themselves.
constexpr std::int32_t kIdiomCommandEnd = 0x7f000000;  // ECT_END
constexpr std::int32_t kIdiomDefaultBrain = 5;         // BRAIN_MODE_DEFAULT
constexpr float kIdiomRestBlend = 0.3f;
// Runner position 1: the event goes first.
constexpr std::int32_t kIdiomPushFirst = 1;

}  // namespace

bool gimmickTriggeredEvent(FMIState& state, const EventStartParam& chosen) {
    if (chosen.eventIndex < 0) return false;
    // The check started it; one that failed to start would leave an event state no end removes.
    if (!isEventRunningViaGameMode()) return false;
    state.setEvent(chosen.eventIndex, false);
    if (FMStateCore* states = FMStateCore::instance())
        states->requestEvent(chosen.eventIndex, 0, 0);
    return true;
}

bool gimmickBuiltEvent(const std::vector<std::int32_t>& commands) {
    EventRunner* runner = fieldEventRunner();
    if (runner == nullptr) return false;
    const EventStartParam param{-1, 1, 1, 0};
    // The event belongs to this function until the runner accepts it, so a refused push has to
    // delete it below.
    Event* event = vantor::newObject<Event>(param, runner);
    if (event == nullptr) return false;
    event->prepare();
    event->addSequence(0, std::span<const std::int32_t>(commands.data(), commands.size()));
    event->findSequence(0);
    FMStateCore* states = FMStateCore::instance();
    // Set before the push, so that the flag already stands when the runner takes the event.
    if (states != nullptr) states->eventHandledByState = true;
    if (!runner->pushEvent(event, kIdiomPushFirst)) {
        vantor::deleteObject(event);
        return false;
    }
    // Asked for only after a successful push, so no event state is requested for an event the
    // runner refused.
    if (states != nullptr) states->requestPendingModeEvent();
    return true;
}

bool gimmickEventRunning() { return isFieldEventRunning(); }

void gimmickImmediateCommand(const std::vector<std::int32_t>& commands) {
    fieldModeLink().executeCommand(commands);
}

bool gimmickWaitDone(const std::vector<std::int32_t>& command) {
    bool done = false;
    // queryWait answers whether anyone holds the wait and writes its state to done. An unheld wait
    // counts as satisfied, since a step polling it would otherwise never go on; a held one that is
    // still pending gives false.
    if (!fieldModeLink().queryWait(command, done)) return true;
    return done;
}

// Nothing here undoes a pause by itself. The well, water and item-use states call this with false
// in their destructors, so the brains run again however the state ends.
void gimmickPauseCharacters(bool paused) {
    if (FMCharacterCore* characters = FMCharacterCore::instance())
        characters->setBrainsPaused(paused);
}

void gimmickPlayerAtRest() {
    if (FMPlayer* player = FMPlayer::instance())
        static_cast<void>(player->changeMotion(kMotionFWait, 0, kIdiomRestBlend, true, false));
}

void gimmickPlayerControlBack() {
    // The list reads command, character id, brain mode, end mark. The id is fetched at the call,
    // so the command reaches whoever is the player character at that moment, not the one the scene
    // began with.
    gimmickImmediateCommand(
        {kEctFieldmapCharaSetBrainMode, getPlayerCharaId(), kIdiomDefaultBrain, kIdiomCommandEnd});
}

// Hiding and disabling are separate settings and a used gimmick gets both. With respawn false no
// return is scheduled from here.
void gimmickUsed(std::int32_t gimmickId, bool respawn) {
    FMGimmickCore* gimmicks = FMGimmickCore::instance();
    if (gimmicks == nullptr) return;
    gimmicks->setGimmickVisible(gimmickId, false);
    gimmicks->setGimmickEnabled(gimmickId, false);
    if (respawn) gimmicks->scheduleGimmickRespawn(gimmickId);
}
