// Weak references and their default-delegate methods.
#include "weakref.h"

#include <cstdio>

#include "api.h"
#include "default_delegates.h"
#include "vm.h"

namespace sq {

// Links a weakref and its object by two plain pointers, one each way, so that neither keeps the
// other alive. The constructor sets the object's pointer and forgetTarget clears both. One script
// method goes from a value to its shared weakref through of, the other goes back through get.
WeakRef::WeakRef(VM& vm, Object* target) : Object(vm, Type::WeakRef, false), m_target(target) {
    target->m_weakRef = this;
}

WeakRef::~WeakRef() { forgetTarget(); }

void WeakRef::forgetTarget() {
    // The object's pointer goes first, while m_target still leads to it; a repeated call finds
    // null and does nothing.
    if (m_target != nullptr) m_target->m_weakRef = nullptr;
    m_target = nullptr;
}

Value WeakRef::of(VM& vm, Object* target) {
    if (target->m_weakRef != nullptr) return Value(target->m_weakRef);
    return Value(vm.memory().create<WeakRef>(vm, target));
}

void WeakRef::destroy() { destroyFixedObject(this, memory()); }

bool defaultMethodWeakRef(VM& vm, const Value* args, int /*count*/, Value& result) {
    const Value& self = args[0];
    // Numbers, bools and a weakref itself give themselves.
    if (!self.isReference() || self.is(Type::WeakRef)) {
        result = self;
        return true;
    }
    result = WeakRef::of(vm, self.asObject());
    // Here self is a reference, so null can only mean that the weakref could not be created.
    if (result.isNull()) {
        raiseError(vm, "out of memory");
        return false;
    }
    return true;
}

bool weakRefMethodRef(VM& vm, const Value* args, int /*count*/, Value& result) {
    if (!args[0].is(Type::WeakRef)) {
        char text[96];
        std::snprintf(text, sizeof text, "parameter 0 has an invalid type '%s' ; expected: '%s'",
                      typeName(args[0].type()), "weakref");
        raiseError(vm, text);
        return false;
    }
    result = args[0].as<WeakRef>()->get();
    return true;
}

}  // namespace sq
