// The field's trace lines (state pushes and pops, map entries, event starts and ends): handed
// to a hook the golden key-log runs install; nothing without one. Game thread only.
#pragma once

#include <string>

using FieldTraceHook = void (*)(const std::string& line);

// Null removes the hook.
void setFieldTraceHook(FieldTraceHook hook);
// Hands the line to the hook, when one is installed.
void fieldTrace(const std::string& line);
