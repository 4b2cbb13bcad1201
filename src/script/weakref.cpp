// PLACEHOLDER: replaced by its owner this session.
#include "api.h"
#include "default_delegates.h"
namespace sq {
bool defaultMethodWeakRef(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
bool weakRefMethodRef(VM& vm, const Value*, int, Value&) { raiseError(vm, "not available"); return false; }
}  // namespace sq
