// Helpers of the compiler tests: compiling a text in a VM and the disassembly as a string.
#pragma once

#include <cstddef>
#include <string>

#include "compiler.h"
#include "disassembler.h"
#include "function_proto.h"
#include "vm.h"

namespace sq_test {

struct TextReader {
    const std::string* text;
    std::size_t at = 0;
    static int next(void* user) {
        auto* self = static_cast<TextReader*>(user);
        if (self->at >= self->text->size()) return 0;
        return static_cast<unsigned char>((*self->text)[self->at++]);
    }
};

// The prototype (one reference) or null with *error.
inline sq::FunctionProto* compileText(sq::VM& vm, const std::string& text, sq::CompileError* error,
                                      const char* sourceName = "test.nut") {
    TextReader reader{&text};
    sq::CompileError local;
    return sq::compile(vm, &TextReader::next, &reader, sourceName, false,
                       error != nullptr ? error : &local);
}

inline std::string disassembly(const sq::FunctionProto& proto) {
    std::string out;
    sq::disassemble(
        proto,
        [](void* user, const char* text, std::size_t size) {
            static_cast<std::string*>(user)->append(text, size);
        },
        &out);
    return out;
}

// The disassembly, or "error: <message> at <line>:<column>".
inline std::string compileToText(sq::VM& vm, const std::string& text) {
    sq::CompileError error;
    sq::FunctionProto* proto = compileText(vm, text, &error);
    if (proto == nullptr) {
        return std::string("error: ") + error.message + " at " + std::to_string(error.line) + ":" +
               std::to_string(error.column) + "\n";
    }
    std::string out = disassembly(*proto);
    proto->decRef();
    return out;
}

}  // namespace sq_test
