// PLACEHOLDER: replaced by its owner this session.
#include "api.h"
#include "default_delegates.h"
namespace sq {
bool threadMethodCall(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
bool threadMethodWakeup(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
bool threadMethodGetStatus(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
}  // namespace sq
