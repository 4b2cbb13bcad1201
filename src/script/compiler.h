// The compiler: reads source text through a reader and makes the prototype of its main function
// (a function of no parameters besides this), or fails with the first error's message and
// position. Constants and enumerations enter the VM's const table while compiling.
//
// Nesting of expressions, blocks and functions is limited (kMaxNesting); the compiler never
// recurses deeper than that limit allows, so no input exhausts the native stack. A compilation
// uses the VM from one thread.
#pragma once

#include <cstddef>

#include "lexer.h"

namespace sq {

class VM;
class FunctionProto;

// More nested expressions, blocks or functions than this are "nesting too deep".
constexpr int kMaxNesting = 200;

// A Reader over a buffer of length bytes: compile(vm, &BufferReader::next, &reader, ...). A NUL
// byte inside the buffer ends the text, as the end of the buffer does.
struct BufferReader {
    const char* text;
    std::size_t length;
    std::size_t at;
    static int next(void* user) {
        auto* self = static_cast<BufferReader*>(user);
        if (self->at >= self->length) return 0;
        return static_cast<unsigned char>(self->text[self->at++]);
    }
};

struct CompileError {
    // Static text, or text kept in `buffer` ("expected ')'", "invalid constant [E.X]").
    const char* message = nullptr;
    const char* sourceName = nullptr;  // the name given to compile (not copied)
    int line = 0;
    int column = 0;
    char buffer[160] = {};
};

// The main function's prototype, holding one reference for the caller (release it with
// decRef), or null with *error filled in (when error is not null). When raiseErrors is set a
// failure is also handed to the VM's compile error handler.
FunctionProto* compile(VM& vm, Reader reader, void* user, const char* sourceName, bool raiseErrors,
                       CompileError* error);

}  // namespace sq
