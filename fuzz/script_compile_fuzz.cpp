// Fuzz target of the script compiler: arbitrary bytes as source text go through the compiler and,
// when they compile, the disassembler. Every input compiles or fails with a message and a
// position; every byte is returned when the VM is released.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_decode.h"
#include "script/compiler.h"
#include "script/disassembler.h"
#include "script/function_proto.h"
#include "script/vm.h"

namespace z64fuzz_script_compile {

namespace {

struct ScriptFuzzReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    static int next(void* user) {
        auto* self = static_cast<ScriptFuzzReader*>(user);
        return self->at < self->size ? self->data[self->at++] : 0;
    }
};

void scriptFuzzCheck(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "script_compile: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(script_compile)(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    sq::VM* vm = sq::VM::create(nullptr, 16);
    if (vm == nullptr) return 0;
    ScriptFuzzReader reader{data, size, 0};
    sq::CompileError error;
    sq::FunctionProto* proto =
        sq::compile(*vm, &ScriptFuzzReader::next, &reader, "fuzz.nut", false, &error);
    if (proto == nullptr) {
        scriptFuzzCheck(error.message != nullptr && error.message[0] != '\0', "no message");
        scriptFuzzCheck(error.line >= 1 && error.column >= 1, "no position");
    } else {
        std::size_t length = 0;
        sq::disassemble(
            *proto,
            [](void* user, const char*, std::size_t n) { *static_cast<std::size_t*>(user) += n; },
            &length);
        scriptFuzzCheck(length > 0, "empty disassembly");
        proto->decRef();
    }
    vm->release();
    return 0;
}

// Its corpus keeps no valid/ folder: a script has no payload of its own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_script_compile
