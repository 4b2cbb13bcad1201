// The field's trace hook.
#include "field/world/field_trace.h"

namespace {
FieldTraceHook g_hook = nullptr;
}  // namespace

void setFieldTraceHook(FieldTraceHook hook) { g_hook = hook; }

void fieldTrace(const std::string& line) {
    if (g_hook != nullptr) g_hook(line);
}
