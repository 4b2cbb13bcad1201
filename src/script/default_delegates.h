// Default delegates: per type, a table of native methods that every value of the type answers
// after its own slots (integers, floats, bools, strings, tables, arrays, functions, classes,
// instances, generators, threads, weak references). The VM makes them when it is created.
// Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "native.h"
#include "value.h"

namespace sq {

class VM;

// Makes the default-delegate tables and fills them; false when memory fails.
bool installDefaultDelegates(VM& vm);

// The bit of a type in DefaultMethod::types (script and native closures: Type::Closure).
constexpr std::uint32_t delegateTypeBit(Type t) { return 1u << static_cast<unsigned>(t); }

// A row of a default delegate: the method name, the native, its parameter check (counting this,
// as NativeClosure takes it), its type mask (NativeClosure's form, null for none) and the types
// whose delegate gets it.
struct DefaultMethod {
    const char* name;
    NativeFunction function;
    int paramCheck;
    const char* typeMask;
    std::uint32_t types;
};

struct DefaultMethodList {
    const DefaultMethod* rows;
    std::size_t count;
};

// The rows of each module, gathered by installDefaultDelegates.
// integer, float, bool, string and table methods (delegates_values.cpp).
DefaultMethodList defaultMethodsOfValues();
// array methods (delegates_array.cpp).
DefaultMethodList defaultMethodsOfArrays();
// function methods (delegates_function.cpp).
DefaultMethodList defaultMethodsOfFunctions();

// The method key of obj's default delegate (a raw read); false when the type has none or the
// delegate lacks key.
bool findDefaultMethod(VM& vm, const Value& obj, const Value& key, Value& out);

// ---- Methods, each implemented beside the type it serves ---------------------------------------

// tostring() of any value (default_delegates.cpp): as `tostring` converts (_tostring of tables
// and instances included).
bool defaultMethodToString(VM& vm, const Value* args, int count, Value& result);

// weakref() of any value (weakref.cpp): a weak reference to a reference value; integers, floats
// and bools give themselves.
bool defaultMethodWeakRef(VM& vm, const Value* args, int count, Value& result);
// w.ref() (weakref.cpp): the object, or null once it has died.
bool weakRefMethodRef(VM& vm, const Value* args, int count, Value& result);

// Classes and instances (delegate_methods.cpp).
bool classMethodInstance(VM& vm, const Value* args, int count, Value& result);
bool classMethodGetAttributes(VM& vm, const Value* args, int count, Value& result);
bool classMethodSetAttributes(VM& vm, const Value* args, int count, Value& result);
bool instanceMethodGetClass(VM& vm, const Value* args, int count, Value& result);
// rawin(k) of a class or an instance: whether the class has member k (inherited copies included).
bool classMethodRawIn(VM& vm, const Value* args, int count, Value& result);
bool instanceMethodRawIn(VM& vm, const Value* args, int count, Value& result);
// g.getstatus() (delegate_methods.cpp): "suspended", "running" or "dead".
bool generatorMethodGetStatus(VM& vm, const Value* args, int count, Value& result);

// Threads (thread.cpp): t.call(args...), t.wakeup([v]), t.getstatus().
bool threadMethodCall(VM& vm, const Value* args, int count, Value& result);
bool threadMethodWakeup(VM& vm, const Value* args, int count, Value& result);
bool threadMethodGetStatus(VM& vm, const Value* args, int count, Value& result);

}  // namespace sq
