// The least event state: the event's start and the field world's frame.
#include "field/state/fm_state_event.h"

#include "event/script/event_runner.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"

FMStateEvent::FMStateEvent(std::int32_t eventId, bool startIt, std::int32_t parameter)
    : FMIState(FMStateCore::kTypeEvent),
      m_eventId(eventId),
      m_startIt(startIt),
      m_parameter(parameter) {}

void FMStateEvent::begin() {
    if (!m_startIt) return;
    if (EventRunner* runner = fieldEventRunner()) {
        static_cast<void>(runner->startEventWithVariant(m_eventId, m_parameter, 1));
    }
}

void FMStateEvent::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) world->update(dt);
}

void FMStateEvent::draw() {
    if (FMWorld* world = FMWorld::instance()) world->draw();
}
