// Default delegates: per type, a table of native methods that every value of the type answers
// after its own slots (integers, floats, bools, strings, tables, arrays, functions, classes,
// instances, generators, threads, weak references). The VM makes them when it is created.
// Internal to the library.
#pragma once

#include "native.h"
#include "value.h"

namespace sq {

class VM;

// Makes the default-delegate tables and fills them; false when memory fails.
bool installDefaultDelegates(VM& vm);

// The method key of obj's default delegate (a raw read); false when the type has none or the
// delegate lacks key.
bool findDefaultMethod(VM& vm, const Value& obj, const Value& key, Value& out);

// ---- Methods, each implemented beside the type it serves ---------------------------------------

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
// g.getstatus() (delegate_methods.cpp): "suspended", "running" or "dead".
bool generatorMethodGetStatus(VM& vm, const Value* args, int count, Value& result);

// Threads (thread.cpp): t.call(args...), t.wakeup([v]), t.getstatus().
bool threadMethodCall(VM& vm, const Value* args, int count, Value& result);
bool threadMethodWakeup(VM& vm, const Value* args, int count, Value& result);
bool threadMethodGetStatus(VM& vm, const Value* args, int count, Value& result);

}  // namespace sq
