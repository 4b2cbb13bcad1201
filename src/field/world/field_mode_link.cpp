// The installed field-mode link and its neutral default.
#include "field/world/field_mode_link.h"

#include "event/script/event_runner.h"

namespace {
// Holds one global link pointer and sends each question through it, or through a neutral link when
// none is installed, so callers need no null test for the link. The runner it returns may be null,
// which both event queries answer with false.
FieldModeLink g_neutral;
FieldModeLink* g_link = nullptr;
}  // namespace

FieldModeLink& fieldModeLink() { return g_link != nullptr ? *g_link : g_neutral; }

void setFieldModeLink(FieldModeLink* link) { g_link = link; }

EventRunner* fieldEventRunner() { return fieldModeLink().eventRunner(); }

bool isFieldEventRunning() {
    const EventRunner* runner = fieldEventRunner();
    return runner != nullptr && runner->isRunning();
}

bool fieldHasCurrentEventId() {
    const EventRunner* runner = fieldEventRunner();
    return runner != nullptr && runner->hasCurrentEventId();
}
