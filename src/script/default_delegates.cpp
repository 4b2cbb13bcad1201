// The default-delegate tables: which methods each type answers.
#include "default_delegates.h"

#include <cstdint>

#include "table.h"
#include "vm.h"

namespace sq {

namespace {

constexpr std::uint32_t typeBit(Type t) { return 1u << static_cast<unsigned>(t); }

constexpr std::uint32_t kEveryType =
    typeBit(Type::Integer) | typeBit(Type::Float) | typeBit(Type::Bool) |
    typeBit(Type::String) | typeBit(Type::Table) | typeBit(Type::Array) |
    typeBit(Type::Closure) | typeBit(Type::Generator) | typeBit(Type::Class) |
    typeBit(Type::Instance) | typeBit(Type::WeakRef) | typeBit(Type::Thread);

struct DefaultMethod {
    const char* name;
    NativeFunction function;
    int paramCheck;  // counts this, as NativeClosure does
    std::uint32_t types;
};

constexpr DefaultMethod kDefaultMethods[] = {
    {"weakref", &defaultMethodWeakRef, 1, kEveryType},
    {"ref", &weakRefMethodRef, 1, typeBit(Type::WeakRef)},
    {"instance", &classMethodInstance, 1, typeBit(Type::Class)},
    {"getattributes", &classMethodGetAttributes, 2, typeBit(Type::Class)},
    {"setattributes", &classMethodSetAttributes, 3, typeBit(Type::Class)},
    {"getclass", &instanceMethodGetClass, 1, typeBit(Type::Instance)},
    {"getstatus", &generatorMethodGetStatus, 1, typeBit(Type::Generator)},
    {"call", &threadMethodCall, -1, typeBit(Type::Thread)},
    {"wakeup", &threadMethodWakeup, -1, typeBit(Type::Thread)},
    {"getstatus", &threadMethodGetStatus, 1, typeBit(Type::Thread)},
};

// Script and native closures share the function delegate.
Type defaultDelegateType(Type t) { return t == Type::NativeClosure ? Type::Closure : t; }

}  // namespace

bool installDefaultDelegates(VM& vm) {
    for (int t = 0; t <= static_cast<int>(Type::FunctionProto); ++t) {
        const auto type = static_cast<Type>(t);
        if ((kEveryType & typeBit(type)) == 0) continue;
        Value table = vm.makeTable();
        if (table.isNull()) return false;
        for (const DefaultMethod& m : kDefaultMethods) {
            if ((m.types & typeBit(type)) == 0) continue;
            Value name = vm.makeString(m.name);
            if (name.isNull()) return false;
            Value function(NativeClosure::create(vm, m.function, m.paramCheck, m.name));
            if (function.isNull()) return false;
            if (!table.as<Table>()->newSlot(name, function)) return false;
        }
        vm.setDefaultDelegate(type, table);
    }
    return true;
}

bool findDefaultMethod(VM& vm, const Value& obj, const Value& key, Value& out) {
    const Table* d = vm.defaultDelegate(defaultDelegateType(obj.type()));
    if (d == nullptr) return false;
    const Value* v = d->find(key);
    if (v == nullptr) return false;
    out = *v;
    return true;
}

}  // namespace sq
