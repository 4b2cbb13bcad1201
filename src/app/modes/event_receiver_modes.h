// The current sequence's list of modes that receive event commands: a mode joins it when it is
// built and leaves it when it goes. Game thread only.
#pragma once

class IGameMode;

// Appends the mode to the list of the current game-mode manager (currentSequence); nothing
// without one.
void addEventReceiverMode(IGameMode* mode);
// Erases the mode's first entry from the list of every live manager, so an entry never outlives
// its mode even when the current manager changed in between.
void removeEventReceiverMode(const IGameMode* mode);
// The newest listed mode of the current manager, or null.
IGameMode* lastEventReceiverMode();
