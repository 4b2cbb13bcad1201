// The character commands on effects, sound, parts, weapons, visibility, attached characters, the
// face, the global curve, bone offsets and the event word, with their completion tests. The
// character's receiver hands these codes here.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"

class Chara;

// Whether the code is one of the commands below (handled or not).
bool isCharaExtraCommand(std::int32_t code);
// Runs the command on the character; false for a code it does not handle.
bool executeCharaExtraCommand(Chara& chara, const EventCommand& cmd);
// The command's completion test; true for codes without one.
bool isCharaExtraCommandFinished(Chara& chara, float dt, const EventCommand& cmd);
