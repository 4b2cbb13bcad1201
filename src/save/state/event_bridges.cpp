// The event bridges: forwarding to the current game-mode manager, and the screen projection query.
#include "save/state/event_bridges.h"

#include <cmath>

namespace {

// Each bridge asks eventBridgeServices() afresh at every call and keeps no state of its own, so a
// replaced services object takes effect at once. The projections share one path: projectionQuery
// builds the command words, queryGameModeValue sends them, and positionOf copies the four floats
// out of the answer. The on-screen test takes the same path without an offset and compares the
// first two floats itself.
GameModeCommand projectionQuery(std::int32_t actor, std::int32_t point, const float* offset) {
    GameModeCommand words;
    words.reserve(6);
    words.push_back(kProjectActorQuery);
    words.push_back(actor);
    words.push_back(point);
    // A null offset gives a three-word query, while an offset of zeros still gives six words.
    if (offset) {
        for (int i = 0; i < 3; ++i) words.push_back(eventBridgeHundredths(offset[i]));
    }
    return words;
}

ScreenPoint positionOf(const GameModeQueryAnswer& answer) {
    ScreenPoint p;
    for (int i = 0; i < 4; ++i) p.v[i] = answer.position[i];
    return p;
}

}  // namespace

std::int32_t eventBridgeHundredths(float value) {
    const double scaled = static_cast<double>(value) * 100.0;
    // NaN compares false with both limits below, so without this test it would reach the cast.
    if (std::isnan(scaled)) return 0;
    // The limits come before the cast because converting a double outside the 32-bit range is
    // undefined. 3.0e8f scales to 3e10 and stops here.
    if (scaled >= 2147483647.0) return 2147483647;
    if (scaled <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(scaled);
}

bool startEventViaGameMode(const EventStartParam& record) {
    return eventBridgeServices().startEvent(record);
}

bool startScriptFileViaGameMode(const char* path) {
    return path != nullptr && eventBridgeServices().startScriptFile(path);
}

bool pushEventViaGameMode(Event* event, std::int32_t position) {
    return event != nullptr && eventBridgeServices().pushEvent(event, position);
}

void dispatchEventCommandsViaGameMode(Event& source, float dt, bool direct) {
    eventBridgeServices().dispatchEventCommands(source, dt, direct);
}

void runEventCommandViaGameMode(const GameModeCommand& command, float dt, bool direct) {
    eventBridgeServices().runEventCommand(command, dt, direct);
}

bool isEventRunningViaGameMode() { return eventBridgeServices().isEventRunning(); }

bool isCommandWaitingViaGameMode(const GameModeCommand& command) {
    return eventBridgeServices().isCommandWaiting(command);
}

GameModeQueryAnswer queryGameModeValue(const GameModeCommand& words) {
    return eventBridgeServices().queryValue(words);
}

bool offerEventCommandViaGameMode(const GameModeCommand& command) {
    return eventBridgeServices().offerEventCommand(command);
}

IGameMode* findGameModeViaManager(std::int32_t type) {
    return eventBridgeServices().findMode(type);
}

bool isActorOnScreen(std::int32_t actor, std::int32_t point) {
    // An empty answer holds position 0, 0, which lies within the inclusive bounds, so a missing
    // manager has to be ruled out first.
    if (!eventBridgeServices().hasGameModeManager()) return false;
    const GameModeQueryAnswer answer = queryGameModeValue(projectionQuery(actor, point, nullptr));
    const float x = answer.position[0];
    const float y = answer.position[1];
    // A NaN coordinate fails its comparisons and so counts as off screen.
    return x >= 0.0f && x <= kEventBridgeScreenWidth && y >= 0.0f && y <= kEventBridgeScreenHeight;
}

ScreenPoint projectActorPointToScreen(std::int32_t actor, const float offset[3],
                                      std::int32_t point) {
    return positionOf(queryGameModeValue(projectionQuery(actor, point, offset)));
}

ScreenPoint projectActorToScreen(std::int32_t actor, std::int32_t point) {
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    return projectActorPointToScreen(actor, zero, point);
}

ScreenPoint projectFirstActorToScreen(const std::vector<std::int32_t>& actors,
                                      const float offset[3], std::int32_t point) {
    for (std::int32_t actor : actors) {
        const GameModeQueryAnswer answer =
            queryGameModeValue(projectionQuery(actor, point, offset));
        // The position of an answer that is not found is ignored, whatever floats it carries.
        if (answer.found) return positionOf(answer);
    }
    return ScreenPoint();
}
