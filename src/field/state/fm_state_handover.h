// What the states that open another screen over the field share: the screen requested at once
// with the field sounds off, the poll for it, the trigger step and the player's standing motion.
// Game thread only.
#pragma once

#include <cstdint>

#include "field/world/field_mode_link.h"

class FMIState;
struct EventStartParam;

// The request carried out at once through the field mode, then the field sounds off.
void openFieldScreen(const FieldModeRequest& request);
// Whether a mode of the type is left in the top group of layer 0.
bool isFieldScreenOpen(std::int32_t type);
// The trigger step of a state: the chosen event (none: nothing) is started, kept as the state's
// event (the state ends after it when its check record says so, unless keepGoing) and its event
// state pushed. An event that does not start is dropped, as no event state could end. Answers
// whether the event state was pushed.
bool runHandOverTrigger(FMIState& state, const EventStartParam& chosen, bool keepGoing);
// The player's standing motion (MOTION_F_WAIT, 0.3 s blend); nothing without a player.
void playPlayerStandingMotion();
