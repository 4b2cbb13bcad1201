// Free functions through which code outside any game mode reaches the current game-mode manager
// (the newest live one): start events and scripts, run or offer commands, ask about waits and
// values, find a mode, and project an actor to the screen. With no live manager each does
// nothing and answers its empty result (false, a null mode, an empty answer, zeros). Game thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "save/state/event_bridge_services.h"

// Screen bounds of an on-screen point, both included.
constexpr float kEventBridgeScreenWidth = 1280.0f;
constexpr float kEventBridgeScreenHeight = 720.0f;
// The value query that projects an actor's reference point to the screen.
constexpr std::int32_t kProjectActorQuery = 0x76000011;

// A screen position as a value query answers it (x, y and two more floats).
struct ScreenPoint {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

bool startEventViaGameMode(const EventStartParam& record);
bool startScriptFileViaGameMode(const char* path);
// True when the current manager's runner took the event (and owns it); false leaves it with the
// caller. A null event is refused.
bool pushEventViaGameMode(Event* event, std::int32_t position);
void dispatchEventCommandsViaGameMode(Event& source, float dt, bool direct);
void runEventCommandViaGameMode(const GameModeCommand& command, float dt, bool direct);
bool isEventRunningViaGameMode();
// True while the wait command still has to be waited for.
bool isCommandWaitingViaGameMode(const GameModeCommand& command);
GameModeQueryAnswer queryGameModeValue(const GameModeCommand& words);
// True when a mode took the command.
bool offerEventCommandViaGameMode(const GameModeCommand& command);
IGameMode* findGameModeViaManager(std::int32_t type);

// Whether the actor's reference point projects into 0..1280 x 0..720.
bool isActorOnScreen(std::int32_t actor, std::int32_t point);
// The answer's four position floats for the actor's point moved by the offset (sent in
// hundredths); zeros when nobody answers.
ScreenPoint projectActorPointToScreen(std::int32_t actor, const float offset[3],
                                      std::int32_t point);
ScreenPoint projectActorToScreen(std::int32_t actor, std::int32_t point);
// The position of the first actor whose query is answered; zeros when none is.
ScreenPoint projectFirstActorToScreen(const std::vector<std::int32_t>& actors,
                                      const float offset[3], std::int32_t point);

// A position in command words: the value times 100, truncated toward zero; NaN gives 0 and
// values beyond the 32-bit range give its nearest end.
std::int32_t eventBridgeHundredths(float value);
