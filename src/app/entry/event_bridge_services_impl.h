// The event bridges' services answered by the newest live game-mode manager (its event runner,
// routing, waits, value queries and mode lookup) and the framework's end request. The program's
// entry installs them for the run. Game thread only.
#pragma once

#include <cstdint>

#include "save/state/event_bridge_services.h"

class EventBridgeServicesImpl : public EventBridgeServices {
public:
    bool hasGameModeManager() override;
    bool startEvent(const EventStartParam& record) override;
    bool startScriptFile(const char* path) override;
    bool isEventRunning() override;
    bool pushEvent(Event* event, std::int32_t position) override;
    void dispatchEventCommands(Event& source, float dt, bool direct) override;
    void runEventCommand(const GameModeCommand& command, float dt, bool direct) override;
    // True while the manager does not report the wait over.
    bool isCommandWaiting(const GameModeCommand& command) override;
    GameModeQueryAnswer queryValue(const GameModeCommand& words) override;
    bool offerEventCommand(const GameModeCommand& command) override;
    // A mode of the type in either layer.
    IGameMode* findMode(std::int32_t type) override;
    // A library-kind request (layer 0) with the page, queued on the current sequence's manager.
    bool requestLibraryPage(const std::int32_t (&words)[4]) override;
    bool exitRequested() override;
};

// Installs the process's EventBridgeServicesImpl; uninstall restores the neutral services.
void installEventBridgeServices();
void uninstallEventBridgeServices();
bool eventBridgeServicesInstalled();

class ScopedEventBridgeServices {
public:
    ScopedEventBridgeServices() { installEventBridgeServices(); }
    ~ScopedEventBridgeServices() { uninstallEventBridgeServices(); }
    ScopedEventBridgeServices(const ScopedEventBridgeServices&) = delete;
    ScopedEventBridgeServices& operator=(const ScopedEventBridgeServices&) = delete;
};
