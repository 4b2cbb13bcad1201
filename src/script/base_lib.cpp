// The base functions every VM's root table can hold: print, type, collectgarbage, assert,
// newthread, suspend.
#include <cstddef>
#include <cstdio>

#include "api.h"
#include "collector.h"
#include "exec.h"
#include "exec_meta.h"
#include "native.h"
#include "ops.h"
#include "string_table.h"
#include "table.h"
#include "thread.h"
#include "vm.h"

namespace sq {

namespace {

bool baseLibPrint(VM& vm, const Value* args, int /*count*/, Value& /*result*/) {
    Value text;
    OpError err;
    const MetaResult r = metaToString(vm, args[1], text);
    if (r == MetaResult::Error) return false;
    if (r == MetaResult::None && !toStringValue(vm, args[1], text, err)) {
        raiseError(vm, err.text);
        return false;
    }
    printText(vm, text.as<String>()->bytes(), text.as<String>()->length());
    return true;
}

bool baseLibType(VM& vm, const Value* args, int /*count*/, Value& result) {
    result = vm.makeString(typeName(args[1].type()));
    if (result.isNull()) {
        raiseError(vm, "out of memory");
        return false;
    }
    return true;
}

bool baseLibCollectGarbage(VM& vm, const Value* /*args*/, int /*count*/, Value& result) {
    result = Value::integer(static_cast<std::int32_t>(collectGarbage(vm)));
    return true;
}

bool baseLibAssert(VM& vm, const Value* args, int /*count*/, Value& /*result*/) {
    if (isTrue(args[1])) return true;
    raiseError(vm, "assertion failed");
    return false;
}

bool baseLibNewThread(VM& vm, const Value* args, int /*count*/, Value& result) {
    if (!args[1].is(Type::Closure) && !args[1].is(Type::NativeClosure)) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "parameter 1 has an invalid type '%s' ; expected: 'function'",
                      typeName(args[1].type()));
        raiseError(vm, text);
        return false;
    }
    result = Thread::create(vm, args[1]);
    if (result.isNull()) {
        raiseError(vm, "out of memory");
        return false;
    }
    return true;
}

bool baseLibSuspend(VM& vm, const Value* args, int count, Value& /*result*/) {
    return Thread::requestSuspend(vm, count >= 2 ? args[1] : Value());
}

struct BaseLibEntry {
    const char* name;
    NativeFunction function;
    int paramCheck;
};

constexpr BaseLibEntry kBaseLibEntries[] = {
    {"print", &baseLibPrint, 2},
    {"type", &baseLibType, 2},
    {"collectgarbage", &baseLibCollectGarbage, 1},
    {"assert", &baseLibAssert, 2},
    {"newthread", &baseLibNewThread, 2},
    {"suspend", &baseLibSuspend, -1},
};

}  // namespace

bool registerBaseFunctions(VM& vm) {
    if (!execPrepare(vm)) return false;
    for (const BaseLibEntry& entry : kBaseLibEntries) {
        Value name = vm.makeString(entry.name);
        if (name.isNull()) return false;
        Value function(NativeClosure::create(vm, entry.function, entry.paramCheck, entry.name));
        if (function.isNull()) return false;
        if (!vm.rootTable()->newSlot(name, function)) return false;
    }
    return true;
}

}  // namespace sq
