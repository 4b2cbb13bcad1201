// What the event bridges and the store bridge ask of the application above the save data: the
// newest live game-mode manager's event runner, command routing, waits, value queries and mode
// lookup, the encyclopedia page request, and whether the application has been asked to end. The
// program's entry installs the application's implementation; until then, and after a null install,
// the neutral services answer as when no manager is live: false, nothing, a null mode or an empty
// answer. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/memory/std_allocator.h"

struct EventStartParam;
class Event;
class IGameMode;

// Event command words: the code, then its arguments (the end word is not stored).
using GameModeCommand = vantor::Vector<std::int32_t>;

// A value query's answer as the save data reads it: whether someone answered, the value (word 1),
// the four screen-position floats (x 0..1280, y 0..720 on screen), an object when the answer is
// one (not owned; query 0x76000001 answers an effect manager), and the answer's 25 words as the
// answering receiver left them (all 0 when nobody answered).
struct GameModeQueryAnswer {
    bool found = false;
    std::int32_t value = 0;
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    void* object = nullptr;
    std::array<std::int32_t, 25> words{};
};

class EventBridgeServices {
public:
    virtual ~EventBridgeServices() = default;

    // Whether a game-mode manager is live.
    virtual bool hasGameModeManager() { return false; }

    // The current manager's event runner: start a numbered event or a script file (position 1),
    // and whether an event runs.
    virtual bool startEvent(const EventStartParam&) { return false; }
    virtual bool startScriptFile(const char*) { return false; }
    virtual bool isEventRunning() { return false; }
    // Hands an event built in code to the current manager's runner at the position (0 behind the
    // queued events, 1 ahead of them, 2 ahead of the last one); true when the runner took it and
    // now owns it, false leaving it with the caller.
    virtual bool pushEvent(Event*, std::int32_t) { return false; }
    // The current manager's routing: the commands of an event (dt, direct flag), one command
    // (dt, direct flag), whether a wait command still has to be waited for, a value query,
    // offering a command to the modes (true when one took it), and a mode of a type in either
    // layer.
    virtual void dispatchEventCommands(Event&, float, bool) {}
    virtual void runEventCommand(const GameModeCommand&, float, bool) {}
    virtual bool isCommandWaiting(const GameModeCommand&) { return false; }
    virtual GameModeQueryAnswer queryValue(const GameModeCommand&) { return {}; }
    virtual bool offerEventCommand(const GameModeCommand&) { return false; }
    virtual IGameMode* findMode(std::int32_t) { return nullptr; }
    // Queues an encyclopedia mode (layer 0) at the page (a library page request's four words)
    // on the current sequence's manager; false when there is none.
    virtual bool requestLibraryPage(const std::int32_t (&/*words*/)[4]) { return false; }

    // Whether the application has been asked to end.
    virtual bool exitRequested() { return false; }
};

// The installed services (the neutral ones when none is installed).
EventBridgeServices& eventBridgeServices();
// Installs services that outlive their use; null restores the neutral ones.
void setEventBridgeServices(EventBridgeServices* services);
