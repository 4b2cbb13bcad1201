// The caption mode: its registration and the forwarding to its receiver.
#include "event/modes/event_telop_mode.h"

#include "app/framework/active_object_registry.h"
#include "app/modes/core/object_heap.h"
#include "event/screen/event_telop.h"

// Ties one caption receiver to the life of a game mode and passes the manager's calls on to it.
// The constructor enters the mode in the registry before it allocates the receiver, and the
// destructor undoes both. The forwarding methods test the pointer first, so a mode whose
// allocation failed still updates and draws with true but takes no command.
EventTelopGameMode::EventTelopGameMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_EVENT_TELOP) {
    activeObjectRegistry().push(kSlotEventTelop, this);
    m_telop = vantor::newObject<EventTelop>();
}

EventTelopGameMode::~EventTelopGameMode() {
    vantor::deleteObject(m_telop);
    m_telop = nullptr;
    activeObjectRegistry().remove(kSlotEventTelop, this);
}

bool EventTelopGameMode::postUpdate(float dt) {
    if (m_telop != nullptr) m_telop->step(dt);
    return true;
}

bool EventTelopGameMode::draw() {
    if (m_telop != nullptr) m_telop->draw();
    return true;
}

bool EventTelopGameMode::dispatchCommand(const EventCommand& cmd) {
    return m_telop != nullptr && m_telop->dispatchStart(cmd);
}

bool EventTelopGameMode::continueCommand(float dt, const EventCommand& cmd) {
    return m_telop != nullptr && m_telop->dispatchContinue(dt, cmd);
}

bool EventTelopGameMode::acceptsCommand(const EventCommand& cmd) {
    return m_telop != nullptr && m_telop->accepts(cmd);
}

void EventTelopGameMode::runCommandQueue(float dt) {
    if (m_telop != nullptr) m_telop->runQueue(dt);
}

// Without a receiver this returns false and leaves `done` untouched, so look at the return value
// before reading `done`.
bool EventTelopGameMode::queryWait(const EventCommand& cmd, bool& done) {
    return m_telop != nullptr && m_telop->queryWait(cmd, done);
}

bool EventTelopGameMode::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    return m_telop != nullptr && m_telop->queryValue(cmd, result);
}
