// The command groups an event executes besides its sequence control and its own waits, each in
// its own file: game state, party, sound, screens and requests, and the world. Each executes
// answers true when the opcode is one of its own (and then has done its work); each completion
// test answers true, with done set, when the opcode's wait is its own. Operands without a
// default must be present: a command without them does nothing. Internal to the event; game
// thread only.
#pragma once

#include "app/modes/core/event_exec.h"

class Event;

// Flags, executed marks, the achievement, money, items, knowledge, the clock and the calendar.
bool executeStateCommand(Event& event, const EventCommand& cmd);
// Party members and their stats.
bool executePartyCommand(Event& event, const EventCommand& cmd);
// Voices, sound effects and music.
bool executeSoundCommand(Event& event, const EventCommand& cmd);
// Portraits, forwarded commands, values into variables and game-mode requests.
bool executeScreenCommand(Event& event, const EventCommand& cmd);
bool screenCommandWaitDone(Event& event, float dt, const EventCommand& cmd, bool& done);
// Return points, scripted battles, the field sky, the costume, the system save and the runner
// flag.
bool executeWorldCommand(Event& event, const EventCommand& cmd);
bool worldCommandWaitDone(Event& event, float dt, const EventCommand& cmd, bool& done);
