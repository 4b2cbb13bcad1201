// Default-delegate methods of classes, instances and generators: instance() without the
// constructor, attribute tables read and replaced, rawin(), getclass(), a generator's status.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "api.h"
#include "class.h"
#include "default_delegates.h"
#include "generator.h"
#include "ops.h"
#include "value.h"
#include "vm.h"

namespace sq {

namespace {

// The member index named by key in cls; raises "the index '<k>' does not exist" when missing.
bool delegateMemberIndex(VM& vm, const Class& cls, const Value& key, std::size_t& index) {
    const std::int64_t found = cls.find(key);
    if (found < 0) {
        OpError err;
        opIndexError(key, err);
        raiseError(vm, err.text);
        return false;
    }
    index = static_cast<std::size_t>(found);
    return true;
}

// A method taken out of its delegate can be called with any `this`: refuse other types.
bool delegateCheckThis(VM& vm, const Value& self, Type type, const char* expected) {
    if (self.is(type)) return true;
    OpError err;
    opFail(err, "parameter 0 has an invalid type '%s' ; expected: '%s'", typeName(self.type()),
           expected);
    raiseError(vm, err.text);
    return false;
}

bool delegateAnswerString(VM& vm, const char* text, Value& result) {
    Value s = vm.makeString(text);
    if (s.isNull()) {
        raiseError(vm, "out of memory");
        return false;
    }
    result = std::move(s);
    return true;
}

}  // namespace

bool classMethodInstance(VM& vm, const Value* args, int, Value& result) {
    if (!delegateCheckThis(vm, args[0], Type::Class, "class")) return false;
    const Value cls = args[0];
    Class* c = cls.as<Class>();
    // A class the host closed to scripts is closed to this way of making instances too.
    if (c->constructionError() != nullptr) {
        raiseError(vm, c->constructionError());
        return false;
    }
    Value instance = Instance::create(vm, c);
    if (instance.isNull()) {
        raiseError(vm, "out of memory");
        return false;
    }
    result = std::move(instance);
    return true;
}

bool classMethodGetAttributes(VM& vm, const Value* args, int, Value& result) {
    if (!delegateCheckThis(vm, args[0], Type::Class, "class")) return false;
    const Class* c = args[0].as<Class>();
    if (args[1].isNull()) {
        result = c->attributes();
        return true;
    }
    std::size_t index = 0;
    if (!delegateMemberIndex(vm, *c, args[1], index)) return false;
    result = c->memberAttributes(index);
    return true;
}

bool classMethodSetAttributes(VM& vm, const Value* args, int, Value& result) {
    if (!delegateCheckThis(vm, args[0], Type::Class, "class")) return false;
    Class* c = args[0].as<Class>();
    const Value attributes = args[2];
    // Attributes are tables, or null for none.
    if (!attributes.isNull() && !attributes.is(Type::Table)) {
        OpError err;
        opFail(err, "parameter 2 has an invalid type '%s' ; expected: 'table|null'",
               typeName(attributes.type()));
        raiseError(vm, err.text);
        return false;
    }
    if (args[1].isNull()) {
        c->setAttributes(attributes);
    } else {
        std::size_t index = 0;
        if (!delegateMemberIndex(vm, *c, args[1], index)) return false;
        // Re-setting an existing member with its own value and kind allocates nothing.
        const Value key = args[1];
        const Value value = c->value(index);
        if (!c->setMember(key, value, c->kind(index) == MemberKind::Static, attributes)) {
            raiseError(vm, "out of memory");
            return false;
        }
    }
    result.setNull();
    return true;
}

bool instanceMethodGetClass(VM& vm, const Value* args, int, Value& result) {
    if (!delegateCheckThis(vm, args[0], Type::Instance, "instance")) return false;
    Class* c = args[0].as<Instance>()->cls();
    if (c == nullptr)
        result.setNull();
    else
        result = Value(c);
    return true;
}

bool classMethodRawIn(VM& vm, const Value* args, int, Value& result) {
    if (!delegateCheckThis(vm, args[0], Type::Class, "class")) return false;
    result = Value::boolean(args[0].as<Class>()->find(args[1]) >= 0);
    return true;
}

bool instanceMethodRawIn(VM& vm, const Value* args, int, Value& result) {
    if (!delegateCheckThis(vm, args[0], Type::Instance, "instance")) return false;
    const Class* c = args[0].as<Instance>()->cls();
    result = Value::boolean(c != nullptr && c->find(args[1]) >= 0);
    return true;
}

bool generatorMethodGetStatus(VM& vm, const Value* args, int, Value& result) {
    if (!delegateCheckThis(vm, args[0], Type::Generator, "generator")) return false;
    switch (args[0].as<Generator>()->state()) {
        case GeneratorState::Suspended:
            return delegateAnswerString(vm, "suspended", result);
        case GeneratorState::Running:
            return delegateAnswerString(vm, "running", result);
        case GeneratorState::Dead:
            break;
    }
    return delegateAnswerString(vm, "dead", result);
}

}  // namespace sq
