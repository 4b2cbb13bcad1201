// The shared steps of the states that open another screen over the field.
#include "field/state/fm_state_handover.h"

#include "event/script/event.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_player.h"
#include "field/state/fm_state_core.h"
#include "field/world/fm_sound_core.h"
#include "save/state/event_bridges.h"

// The sounds go off after the request, so the link still finds them as they were.
void openFieldScreen(const FieldModeRequest& request) {
    fieldModeLink().requestModeNow(request);
    if (FMSoundCore* sound = FMSoundCore::instance()) sound->setEnabled(false);
}

// A screen that was never made answers false like a closed one, so a waiting state does not hang
// on it.
bool isFieldScreenOpen(std::int32_t type) { return fieldModeLink().hasMode(type); }

bool runHandOverTrigger(FMIState& state, const EventStartParam& chosen, bool keepGoing) {
    // Callers can pass on a trigger's answer untested.
    if (chosen.eventIndex == -1) return false;
    if (!startEventViaGameMode(chosen)) return false;
    // Set only after a successful start; a failed one leaves the state without an event.
    state.setEvent(chosen.eventIndex, keepGoing);
    if (FMStateCore* states = FMStateCore::instance())
        states->requestEvent(chosen.eventIndex, 0, 0);
    return true;
}

void playPlayerStandingMotion() {
    if (FMPlayer* player = FMPlayer::instance())
        static_cast<void>(player->changeMotion(kMotionFWait, 0, 0.3f, true, false));
}
