// PLACEHOLDER: replaced by its owner this session.
#include "api.h"
#include "default_delegates.h"
namespace sq {
bool classMethodInstance(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
bool classMethodGetAttributes(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
bool classMethodSetAttributes(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
bool instanceMethodGetClass(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
bool generatorMethodGetStatus(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
}  // namespace sq
