// The default-delegate tables: which methods each type answers.
#include "default_delegates.h"

#include <cstdint>

#include "api.h"
#include "exec_meta.h"
#include "ops.h"
#include "table.h"
#include "vm.h"

namespace sq {

namespace {

// Builds one method table per type and looks methods up in it. Installation walks the types, makes
// a table for each one in this mask and fills it from four row lists, where a row's own type bits
// decide which tables it enters. Native closures are left out of the mask because lookup sends
// them to the table of script closures. Lookup finds nothing for a type until its table has been
// installed.
constexpr std::uint32_t kEveryType =
    delegateTypeBit(Type::Integer) | delegateTypeBit(Type::Float) | delegateTypeBit(Type::Bool) |
    delegateTypeBit(Type::String) | delegateTypeBit(Type::Table) | delegateTypeBit(Type::Array) |
    delegateTypeBit(Type::Closure) | delegateTypeBit(Type::Generator) |
    delegateTypeBit(Type::Class) | delegateTypeBit(Type::Instance) |
    delegateTypeBit(Type::WeakRef) | delegateTypeBit(Type::Thread);

// A name may appear twice as long as the type bits differ: getstatus goes once into the generator
// table and once into the thread table. Parameter counts include this, so setattributes has 3 for
// the class, the key and the attributes.
constexpr DefaultMethod kObjectMethods[] = {
    {"tostring", &defaultMethodToString, 1, nullptr, kEveryType},
    {"weakref", &defaultMethodWeakRef, 1, nullptr, kEveryType},
    {"ref", &weakRefMethodRef, 1, nullptr, delegateTypeBit(Type::WeakRef)},
    {"instance", &classMethodInstance, 1, nullptr, delegateTypeBit(Type::Class)},
    {"getattributes", &classMethodGetAttributes, 2, nullptr, delegateTypeBit(Type::Class)},
    {"setattributes", &classMethodSetAttributes, 3, nullptr, delegateTypeBit(Type::Class)},
    {"getclass", &instanceMethodGetClass, 1, nullptr, delegateTypeBit(Type::Instance)},
    {"getstatus", &generatorMethodGetStatus, 1, nullptr, delegateTypeBit(Type::Generator)},
    {"call", &threadMethodCall, -1, nullptr, delegateTypeBit(Type::Thread)},
    {"wakeup", &threadMethodWakeup, -1, nullptr, delegateTypeBit(Type::Thread)},
    {"getstatus", &threadMethodGetStatus, 1, nullptr, delegateTypeBit(Type::Thread)},
    {"rawin", &classMethodRawIn, 2, nullptr, delegateTypeBit(Type::Class)},
    {"rawin", &instanceMethodRawIn, 2, nullptr, delegateTypeBit(Type::Instance)},
};

// Script and native closures share the function delegate.
Type defaultDelegateType(Type t) { return t == Type::NativeClosure ? Type::Closure : t; }

bool addDefaultMethods(VM& vm, Table* table, Type type, DefaultMethodList list) {
    for (std::size_t i = 0; i < list.count; ++i) {
        const DefaultMethod& m = list.rows[i];
        // For Type::Table, for instance, only tostring and weakref of kObjectMethods pass this
        // test.
        if ((m.types & delegateTypeBit(type)) == 0) continue;
        Value name = vm.makeString(m.name);
        if (name.isNull()) return false;
        Value function(NativeClosure::create(vm, m.function, m.paramCheck, m.name, m.typeMask));
        if (function.isNull()) return false;
        if (!table->newSlot(name, function)) return false;
    }
    return true;
}

}  // namespace

bool defaultMethodToString(VM& vm, const Value* args, int /*count*/, Value& result) {
    OpError err;
    // Three outcomes: on Error the call fails without raising another error, on None the plain
    // conversion fills result, and otherwise result already holds the metamethod's answer.
    const MetaResult r = metaToString(vm, args[0], result);
    if (r == MetaResult::Error) return false;
    if (r == MetaResult::None && !toStringValue(vm, args[0], result, err)) {
        raiseError(vm, err.text);
        return false;
    }
    return true;
}

// Stops at the first failure, and the types handled before it keep their tables.
bool installDefaultDelegates(VM& vm) {
    for (int t = 0; t <= static_cast<int>(Type::FunctionProto); ++t) {
        const auto type = static_cast<Type>(t);
        if ((kEveryType & delegateTypeBit(type)) == 0) continue;
        Value table = vm.makeTable();
        if (table.isNull()) return false;
        const DefaultMethodList lists[] = {
            {kObjectMethods, sizeof kObjectMethods / sizeof kObjectMethods[0]},
            defaultMethodsOfValues(),
            defaultMethodsOfArrays(),
            defaultMethodsOfFunctions()};
        for (const DefaultMethodList& list : lists) {
            if (!addDefaultMethods(vm, table.as<Table>(), type, list)) return false;
        }
        // The table is handed over only after all four lists are in, so no type gets a half-filled
        // one.
        vm.setDefaultDelegate(type, table);
    }
    return true;
}

// On false, out keeps its old value, whether the type has no table or the table lacks the key.
bool findDefaultMethod(VM& vm, const Value& obj, const Value& key, Value& out) {
    const Table* d = vm.defaultDelegate(defaultDelegateType(obj.type()));
    if (d == nullptr) return false;
    const Value* v = d->find(key);
    if (v == nullptr) return false;
    out = *v;
    return true;
}

}  // namespace sq
