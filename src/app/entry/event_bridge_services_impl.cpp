// The event bridges' services over the innermost live game-mode manager.
#include "app/entry/event_bridge_services_impl.h"

#include "app/framework/active_object_registry.h"
#include "app/framework/framework.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/game_mode_manager.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"

namespace {

// Forwards the event bridges' calls to the manager that currentSequence() returns at that moment.
// No manager pointer is kept between calls, so a change of manager takes effect with the next
// call. Without a manager, questions get false, null or an empty answer and commands are dropped.
// The end request is read from the framework instead. One static object serves the process.
EventBridgeServicesImpl g_eventBridgeServicesImpl;
bool g_eventBridgeServicesInstalled = false;

// Null covers both a missing manager and a missing runner, so callers test a single pointer.
EventRunner* currentEventRunner() {
    GameModeManager* manager = currentSequence();
    return manager ? manager->getEventRunner() : nullptr;
}

}  // namespace

bool EventBridgeServicesImpl::hasGameModeManager() { return currentSequence() != nullptr; }

bool EventBridgeServicesImpl::startEvent(const EventStartParam& record) {
    EventRunner* runner = currentEventRunner();
    return runner && runner->startEvent(record, 1);
}

// A null path is refused before it reaches the runner. The -1 leaves the event unnumbered and the
// 1 puts it in front of the running one.
bool EventBridgeServicesImpl::startScriptFile(const char* path) {
    EventRunner* runner = currentEventRunner();
    return runner && path && runner->startScriptFile(-1, path, 1);
}

bool EventBridgeServicesImpl::isEventRunning() {
    EventRunner* runner = currentEventRunner();
    return runner && runner->isRunning();
}

// Without a runner the event is left untouched and stays with the caller.
bool EventBridgeServicesImpl::pushEvent(Event* event, std::int32_t position) {
    EventRunner* runner = currentEventRunner();
    return runner && runner->pushEvent(event, position);
}

void EventBridgeServicesImpl::dispatchEventCommands(Event& source, float dt, bool direct) {
    if (GameModeManager* manager = currentSequence()) {
        manager->runEventCommandsOf(source, dt, direct);
    }
}

void EventBridgeServicesImpl::runEventCommand(const GameModeCommand& command, float dt,
                                              bool direct) {
    if (GameModeManager* manager = currentSequence()) {
        manager->runEventCommand(command, dt, direct);
    }
}

// Without a manager nothing counts as waiting, so a script is not held up by a wait that nobody
// could end.
bool EventBridgeServicesImpl::isCommandWaiting(const GameModeCommand& command) {
    GameModeManager* manager = currentSequence();
    return manager && !manager->queryWait(command);
}

// Value and position are copied even when nobody answered, so callers must look at found first.
GameModeQueryAnswer EventBridgeServicesImpl::queryValue(const GameModeCommand& words) {
    GameModeQueryAnswer answer;
    GameModeManager* manager = currentSequence();
    if (!manager) return answer;
    const EventQueryResult result = manager->queryEvent(words);
    answer.found = result.answered();
    answer.value = result.value();
    answer.words = result.words;
    for (int i = 0; i < 4; ++i) answer.position[i] = result.position(static_cast<std::size_t>(i));
    answer.object = result.object;
    return answer;
}

bool EventBridgeServicesImpl::offerEventCommand(const GameModeCommand& command) {
    GameModeManager* manager = currentSequence();
    return manager && manager->dispatchToModes(command);
}

// The 2 makes the search cover both layers.
IGameMode* EventBridgeServicesImpl::findMode(std::int32_t type) {
    GameModeManager* manager = currentSequence();
    return manager ? manager->findMode(type, 2) : nullptr;
}

// True means queued only; the mode is created later, when the manager processes its requests.
bool EventBridgeServicesImpl::requestLibraryPage(const std::int32_t (&words)[4]) {
    GameModeManager* manager = currentSequence();
    if (!manager) return false;
    LibraryPageRequest page;
    for (int i = 0; i < 4; ++i) page.words[i] = words[i];
    GAMEMODE_CREATE_DATA data;
    data.addLibraryPage(page);
    manager->requestAdd(0, data);
    return true;
}

bool EventBridgeServicesImpl::exitRequested() {
    const vantor::VNFramework* framework = vantor::getFramework();
    return framework && framework->exitRequested.load() != 0;
}

// Installing twice changes nothing, but installs are not counted: a single uninstall ends them
// all.
void installEventBridgeServices() {
    setEventBridgeServices(&g_eventBridgeServicesImpl);
    g_eventBridgeServicesInstalled = true;
}

void uninstallEventBridgeServices() {
    setEventBridgeServices(nullptr);
    g_eventBridgeServicesInstalled = false;
}

bool eventBridgeServicesInstalled() { return g_eventBridgeServicesInstalled; }
