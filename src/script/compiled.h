// Compiled-script files: the writer, and the reader with its verifier. A file is the two bytes
// FA FA, our signature "VNSC", a 16-bit version and 16 reserved zero bits, the enumeration
// tables the literals refer to, then the main prototype with its nested prototypes (the layout
// is in DESIGN.md). Numbers are little-endian.
//
// Reading is all-or-nothing: every count, length, literal index, register, jump target, nested
// prototype, local range, line entry and free-variable source is checked against the bytes and
// the prototype it belongs to before a closure is made. A refused file leaves nothing in the VM.
// Functions of one VM, used from the thread that uses the VM.
#pragma once

#include <cstddef>

#include "value.h"

namespace sq {

class VM;

// The message of every refused file.
constexpr const char* kInvalidCompiledScript = "invalid compiled script";
// The version this build writes and the only one it reads.
constexpr unsigned kCompiledScriptVersion = 1;

// Receives the file's bytes in order; false stops the writer (the write fails).
using ByteSink = bool (*)(void* user, const unsigned char* bytes, std::size_t size);

// Whether the bytes start with FA FA (the mark of a compiled script rather than source text).
bool isCompiledScript(const unsigned char* bytes, std::size_t length);

// Writes a script closure of a function that captures no free variables, has no default values
// and is not bound (a compiled main function). Literal tables may hold only null, integers,
// floats, bools and strings, and no delegate. False when the closure cannot be written, memory
// fails or the sink refuses; *message (when not null) then says which ("cannot write this
// function", "out of memory", "io error").
bool writeCompiledScript(VM& vm, const Value& closure, ByteSink sink, void* user,
                         const char** message = nullptr);

// Reads a file written by writeCompiledScript into a new closure (in *closure). False with
// nothing kept when the bytes are refused (*message: kInvalidCompiledScript) or memory fails
// (*message: "out of memory"). Raises nothing itself.
bool readCompiledScript(VM& vm, const unsigned char* bytes, std::size_t length, Value& closure,
                        const char** message = nullptr);

}  // namespace sq
