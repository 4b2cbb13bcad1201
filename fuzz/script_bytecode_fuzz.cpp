// Fuzz target of the compiled-script reader: arbitrary bytes go through the reader and its
// verifier; whatever is accepted runs under an instruction budget. Every byte is returned when
// the VM is released.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_decode.h"
#include "script/api.h"
#include "script/compiled.h"
#include "script/table.h"
#include "script/value.h"
#include "script/vm.h"
#include "script_fuzz_heap.h"

namespace z64fuzz_script_bytecode {

namespace {

void bytecodeFuzzCheck(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "script_bytecode: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(script_bytecode)(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    z64fuzz::ScriptFuzzHeap counter;
    const sq::Allocator hooks = counter.hooks();
    sq::VM* vm = sq::VM::create(&hooks, 64);
    if (vm == nullptr) return 0;
    bytecodeFuzzCheck(sq::registerBaseFunctions(*vm), "base functions");
    sq::setPrintFunction(*vm, nullptr, nullptr);
    sq::setInstructionBudget(*vm, 20000);
    {
        sq::Value closure;
        const char* message = nullptr;
        if (sq::readCompiledScript(*vm, data, size, closure, &message)) {
            sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, nullptr);
        } else {
            bytecodeFuzzCheck(message != nullptr, "no message");
            bytecodeFuzzCheck(closure.isNull(), "a closure from refused bytes");
        }
    }
    vm->release();
    bytecodeFuzzCheck(counter.bytes == 0 && counter.blocks == 0, "leaked blocks");
    return 0;
}

// Its corpus keeps no valid/ folder: the reader's result is a function, not a payload.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_script_bytecode
