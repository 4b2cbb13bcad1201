// The minimal host interface: the print function, compiling into a closure, calling a function
// with a `this` and arguments, reading a failure's error value and call stack, the instruction
// budget and the run-time error report.
//
// A failed call leaves the VM usable and its stack as high as it was before the call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler.h"
#include "lexer.h"
#include "native.h"
#include "object.h"
#include "value.h"

namespace sq {

class VM;

// Receives text from `print` and from the error report (not NUL-terminated).
using PrintFunction = void (*)(void* user, const char* text, std::size_t length);

// Sets the print function (null silences print).
void setPrintFunction(VM& vm, PrintFunction print, void* user);
// Hands text to the print function.
void printText(VM& vm, const char* text, std::size_t length);

// Compiles source text into a closure of its main function (in *out); false with *error filled
// when compilation fails (error may be null). Out of memory is a compile error too.
bool compileReader(VM& vm, Reader reader, void* user, const char* sourceName, Value& out,
                   CompileError* error);
bool compileString(VM& vm, const char* text, std::size_t length, const char* sourceName, Value& out,
                   CompileError* error);

// Calls function with `this` = self and count arguments. True with the return value in *result
// (when result is not null); false when the call raised an error: lastError and callStack then
// describe it until the next call. With raise set, an error that no try region of the call
// catches is first handed to the runtime error handler, while the failing frames still exist
// (once per error; not for an error a native such as pcall marked handled).
bool call(VM& vm, const Value& function, const Value& self, const Value* args, int count,
          Value* result, bool raise = false);

// The value raised by the last failed call (a string for the VM's own errors).
const Value& lastError(VM& vm);

// Raises an error from a native function (which then answers false): a value, or a message
// (copied into a string; "out of memory" when even that fails).
void raiseError(VM& vm, const Value& error);
void raiseError(VM& vm, const char* message);

// A frame of the call stack recorded when an error left the outermost host call; innermost
// first. Native frames have source "NATIVE" and line -1.
struct CallFrameInfo {
    const char* function;  // the function's name, "unknown" for anonymous ones
    const char* source;
    int line;
    int localCount;  // named locals live at that point (this and parameters included)
};

class CallStack {
public:
    explicit CallStack(const VM& vm) : m_vm(&vm) {}
    int size() const;
    CallFrameInfo frame(int level) const;
    // Local index of frame level: its name and value.
    const char* localName(int level, int index) const;
    const Value& localValue(int level, int index) const;

private:
    const VM* m_vm;
};

CallStack callStack(const VM& vm);

// Instructions allowed per outermost host call (0, the default: no limit). Running past it
// raises "instruction budget exceeded".
void setInstructionBudget(VM& vm, std::uint64_t budget);

// Values in use on the VM's stack (the height a failed call leaves as it found it).
std::size_t stackHeight(const VM& vm);

// Writes the report of the last failure: "AN ERROR HAS OCCURRED [<error>]", "CALLSTACK", one
// line per frame, "LOCALS", one line per local of each frame; each line ends with a line feed.
void formatErrorReport(VM& vm, PrintFunction sink, void* user);

// The base functions and values (print, type, array, assert, compilestring, getstackinfos,
// the root/const table, error handler and debug hook functions, collectgarbage, newthread,
// suspend, _version_ ...) in the root table; VM creation does not add them. False when memory
// fails.
bool registerBaseFunctions(VM& vm);

// ---- Runtime error handler and debug hook ------------------------------------------------------

// The runtime error handler: a function called as handler(error) with the root table as this,
// while the failing frames still exist, for calls made with raise set. It runs with itself
// disabled (an error inside it is dropped) and counts against the native nesting limit. The null
// value removes it.
void setErrorHandler(VM& vm, const Value& handler);
const Value& errorHandler(const VM& vm);

// The debug hook: a function called as hook(event, source, line, function name) with the root
// table as this; event "c" when a script function's frame is entered (a call, a tail call, a
// generator resumed), "r" when it is left normally (a return, a tail call, a yield; not when an
// error unwinds it), "l" when the line changes in a function compiled with debug info. Not called
// for natives nor for its own frames; its errors are dropped. The null value removes it.
void setDebugHook(VM& vm, const Value& hook);
// Whether later compilations carry debug info (line events).
void setDebugInfo(VM& vm, bool enabled);

// ---- Userdata and host-made classes -------------------------------------------------------------
// Userpointers are plain values: Value::userPointer(p) and asUserPointer().

// A new userdata: size zeroed bytes (aligned for any scalar) tagged tag, no delegate, no hook.
// The null value when memory fails.
Value newUserData(VM& vm, std::size_t size, TypeTag tag);
// The userdata's bytes, their size and its tag (null, 0 and 0 for any other value).
void* userDataMemory(const Value& userData);
std::size_t userDataSize(const Value& userData);
TypeTag userDataTypeTag(const Value& userData);
// Sets the delegate that provides the userdata's metamethods: a table, or null to remove it.
// False (nothing changed) for other values.
bool setUserDataDelegate(const Value& userData, const Value& delegate);
// The hook run once with (memory, size) just before the block goes (by counting, by the collector
// or at VM release); null removes it. False for other values.
bool setUserDataReleaseHook(const Value& userData, HostReleaseHook hook);

// A new class deriving from base (a class, or null for none) with tag. The null value when
// memory fails or base is neither.
Value newClass(VM& vm, const Value& base, TypeTag tag);
// The class's own tag (0 for other values).
TypeTag classTypeTag(const Value& cls);
// Whether a class, or an instance's class, or one of their bases carries tag (never for 0).
bool hasTypeTag(const Value& classOrInstance, TypeTag tag);
// Calling the class from a script then raises message (static text, kept as a pointer); null
// allows it again. Classes derived afterwards start with the same refusal. False for non-classes.
bool refuseClassConstruction(const Value& cls, const char* message);
// The hook run once with (host pointer, size) when an instance of the class holding a host
// pointer goes; instances made later take it, as do classes derived later. False for
// non-classes.
bool setInstanceReleaseHook(const Value& cls, HostReleaseHook hook);
// A new instance of cls with its field defaults, its constructor not run (also for a class that
// refuses scripts). The null value when memory fails or cls is not a class.
Value newInstance(VM& vm, const Value& cls);
// Ties host memory to an instance (the release hook gets it). False for non-instances.
bool setInstanceHostPointer(const Value& instance, void* pointer, std::size_t size);
// The instance's host pointer (null when none; a clone has none).
void* instanceHostPointer(const Value& instance);

}  // namespace sq
