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
// describe it until the next call.
bool call(VM& vm, const Value& function, const Value& self, const Value* args, int count,
          Value* result);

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

// The base functions (print, type, collectgarbage, assert) in the root table; VM creation does
// not add them. False when memory fails.
bool registerBaseFunctions(VM& vm);

}  // namespace sq
