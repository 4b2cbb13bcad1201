// The steps every gimmick state is made of: the triggered event, the built event, immediate and
// polled commands, the characters paused, the player at rest and given control back, and the used
// gimmick hidden and disabled. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class FMIState;
struct EventStartParam;

// The triggered event: `chosen` is what a trigger check answered with its start flag set, so the
// check has started the event itself. A chosen event that runs is kept as the state's event
// (abandoned when its check record ends the state) and its event state pushed without starting it
// again. Nothing when none was chosen, or when it did not start (no event state could end).
// Answers whether the event state was pushed.
bool gimmickTriggeredEvent(FMIState& state, const EventStartParam& chosen);

// The built event: the commands (ended by ECT_END) become sequence 0 of a new event, pushed on
// the field mode's runner with flag 1 while the stack's eventHandledByState is set, then the
// pending-mode event state is asked for. False, nothing pushed, without a runner or memory.
bool gimmickBuiltEvent(const std::vector<std::int32_t>& commands);
// Whether the field mode's runner still runs an event (the built event's step waits so).
bool gimmickEventRunning();

// An immediate command list (ended by ECT_END), run at once through the field mode.
void gimmickImmediateCommand(const std::vector<std::int32_t>& commands);
// Whether the wait command is satisfied; a wait nobody holds is.
bool gimmickWaitDone(const std::vector<std::int32_t>& command);

// The field characters' brains paused (begin) or running again (the destructor).
void gimmickPauseCharacters(bool paused);
// The player plays MOTION_F_WAIT (sub-index 0, 0.3 s blend, looping, not forced).
void gimmickPlayerAtRest();
// The player's brain mode back to the default one, as an immediate command.
void gimmickPlayerControlBack();
// The used gimmick hidden and disabled; with respawn its respawn day set.
void gimmickUsed(std::int32_t gimmickId, bool respawn);
