// Older include of the game's sound calls (sound/calls/sound_calls.h).
#pragma once

#include "sound/calls/sound_calls.h"

// Advances the scripted fades of the music channels' record.
void updateBgm(float dt);
