// Fuzz target of script files: arbitrary bytes as a script file under "ROOT:" go through the
// game's loader (mark detection, the three decoders, the compiler or the compiled-form verifier);
// what loads runs under the game's instruction budget with the io library on the engine's files.
// Every byte is returned when the VM is released, and every file stream is closed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "field/script/script_core.h"
#include "field/script/script_io.h"
#include "fuzz_decode.h"
#include "script/api.h"
#include "script/host.h"
#include "script/lib/std_libs.h"
#include "script/vm.h"
#include "script_fuzz_heap.h"
#include "testing/fuzz_data_root.h"
#include "testing/script_file_writer.h"

namespace z64fuzz_script_file {

namespace {

void scriptFileFuzzCheck(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "script_file: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(script_file)(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    const auto& root = z64test::fuzzDataRoot();
    scriptFileFuzzCheck(z64test::writeScriptFile(root / "Script" / "fuzz.nut",
                                                 std::vector<std::uint8_t>(data, data + size)),
                        "write");
    z64fuzz::ScriptFuzzHeap counter;
    const sq::Allocator hooks = counter.hooks();
    sq::VM* vm = sq::openVM(64, &hooks);
    if (vm == nullptr) return 0;
    sq::setPrintFunction(*vm, nullptr, nullptr);
    if (sq::registerBaseFunctions(*vm) && nspSQ::ScriptIo::registerIo(*vm) &&
        sq::registerBlobLibrary(*vm, vm->rootTable())) {
        sq::setInstructionBudget(*vm, nspSQ::kScriptInstructionBudget);
        const std::size_t height = sq::stackHeight(*vm);
        if (nspSQ::ScriptIo::loadFile(vm, "ROOT:Script/fuzz.nut", false) == 0) {
            scriptFileFuzzCheck(sq::stackType(*vm, -1) == sq::Type::Closure, "no closure");
            if (sq::pushRootTable(*vm))
                sq::callOnStack(*vm, 1, false, false);
            else
                sq::popValues(*vm, 1);
        }
        scriptFileFuzzCheck(sq::stackHeight(*vm) == height, "stack height");
    }
    sq::closeVM(vm);
    scriptFileFuzzCheck(counter.bytes == 0 && counter.blocks == 0, "leaked blocks");
    scriptFileFuzzCheck(nspSQ::ScriptIo::openFileCount() == 0, "open file streams");
    return 0;
}

// Its corpus keeps no valid/ folder: a load's result is a function, not a payload.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_script_file
