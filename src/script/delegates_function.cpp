// Default-delegate methods of functions: calls with an explicit this (arguments listed or in an
// array, errors kept from the runtime error handler or not) and binding an environment.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "api.h"
#include "array.h"
#include "closure.h"
#include "default_delegates.h"
#include "exec.h"
#include "native.h"
#include "value.h"
#include "vm.h"
#include "weakref.h"

namespace sq {

namespace {

// After a failed protected call: the error goes on to the caller, never to the error handler.
bool functionKeepFromHandler(VM& vm) {
    ExecState& ex = vm.exec();
    ex.handledSeq = ex.errorSeq;
    return false;
}

// f(self, args...): args may lie on the stack (call copies them before anything moves).
bool functionCallWith(VM& vm, const Value* args, int count, Value& result, bool isProtected) {
    const Value function = args[0];
    const Value self = args[1];
    Value answer;
    if (!call(vm, function, self, args + 2, count - 2, &answer))
        return isProtected ? functionKeepFromHandler(vm) : false;
    result = std::move(answer);
    return true;
}

// f with an array [self, args...]; an empty array calls with a null this and no arguments.
bool functionCallArray(VM& vm, const Value* args, Value& result, bool isProtected) {
    const Value function = args[0];
    const Value list = args[1];
    const ValueVector& values = list.as<Array>()->values();
    const int n = static_cast<int>(values.size());
    const Value self = n > 0 ? values[0] : Value();
    Value answer;
    if (!call(vm, function, self, n > 1 ? values.data() + 1 : nullptr, n > 1 ? n - 1 : 0, &answer))
        return isProtected ? functionKeepFromHandler(vm) : false;
    result = std::move(answer);
    return true;
}

bool functionCall(VM& vm, const Value* args, int count, Value& result) {
    return functionCallWith(vm, args, count, result, false);
}

bool functionPCall(VM& vm, const Value* args, int count, Value& result) {
    return functionCallWith(vm, args, count, result, true);
}

bool functionACall(VM& vm, const Value* args, int, Value& result) {
    return functionCallArray(vm, args, result, false);
}

bool functionPACall(VM& vm, const Value* args, int, Value& result) {
    return functionCallArray(vm, args, result, true);
}

bool functionBindEnv(VM& vm, const Value* args, int, Value& result) {
    const Value& env = args[1];
    if (!args[0].is(Type::Closure) ||
        !(env.is(Type::Table) || env.is(Type::Class) || env.is(Type::Instance))) {
        raiseError(vm, "invalid param");
        return false;
    }
    Value weak = WeakRef::of(vm, env.asObject());
    if (weak.isNull()) {
        raiseError(vm, "out of memory");
        return false;
    }
    Closure* copy = Closure::copyOf(vm, *args[0].as<Closure>());
    if (copy == nullptr) {
        raiseError(vm, "out of memory");
        return false;
    }
    Value bound(copy);
    copy->setEnv(weak);
    result = std::move(bound);
    return true;
}

constexpr std::uint32_t kFunctionBit = delegateTypeBit(Type::Closure);

constexpr DefaultMethod kFunctionMethods[] = {
    {"call", &functionCall, -2, "function", kFunctionBit},
    {"pcall", &functionPCall, -2, "function", kFunctionBit},
    {"acall", &functionACall, 2, "function array", kFunctionBit},
    {"pacall", &functionPACall, 2, "function array", kFunctionBit},
    {"bindenv", &functionBindEnv, 2, "function", kFunctionBit},
};

}  // namespace

DefaultMethodList defaultMethodsOfFunctions() {
    return {kFunctionMethods, sizeof kFunctionMethods / sizeof kFunctionMethods[0]};
}

}  // namespace sq
