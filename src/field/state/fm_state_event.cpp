// The least event state: the event's start and the field world's frame.
#include "field/state/fm_state_event.h"

#include "event/script/event_runner.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"

FMStateEvent::FMStateEvent(std::int32_t eventId, bool startIt, std::int32_t parameter)
    : FMIState("FMStateEvent"), m_startIt(startIt), m_parameter(parameter) {
    this->eventId = eventId;
}

void FMStateEvent::begin() {
    stateType = FMStateCore::kTypeEvent;
    if (!m_startIt) return;
    if (EventRunner* runner = fieldEventRunner()) {
        static_cast<void>(runner->startEventWithVariant(eventId, m_parameter, 1));
    }
}

bool FMStateEvent::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) world->update(dt);
    return true;
}

bool FMStateEvent::draw() {
    if (FMWorld* world = FMWorld::instance()) world->draw();
    return true;
}
