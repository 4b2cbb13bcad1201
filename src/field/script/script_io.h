// The script machine's files and memory: scripts and the io library read through the engine's
// file layer (path aliases, archives, the in-memory file table), read-only; the machine's memory
// comes from the framework's unaligned heap (tag 44).
//
// Script files are read whole and decoded by their first bytes: FA FA our compiled form (checked
// by its verifier), EF BB BF UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, anything
// else (or fewer than two bytes) plain 8-bit text. A missing file reads as empty. Streams and
// other objects of the script layer come from the default heap with tag 45. The provider serves
// the thread that runs the machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/lib/file_provider.h"
#include "script/memory.h"

namespace sq {
class VM;
}

namespace nspSQ {

inline constexpr std::int32_t kScriptMemoryTag = 44;
inline constexpr std::int32_t kScriptObjectTag = 45;
// The io library's file class: its name and type tag.
inline constexpr const char* kScriptFileTypeName = "std_file";
inline constexpr std::uint32_t kScriptFileTypeTag = 0x80000001u;

class ScriptIo {
public:
    // Compiles the file at path (an engine path such as "ROOT:Script/x.nut"): 0 with the closure
    // pushed on the machine's stack, or -1 with an error raised in the machine (the compile error
    // handler receives compile errors when printErrors is set).
    static int loadFile(sq::VM* vm, const char* path, bool printErrors);

    // The machine's memory hooks over the framework's unaligned allocator, tag 44.
    static void* vmMalloc(void* user, std::size_t size);
    static void* vmRealloc(void* user, void* block, std::size_t oldSize, std::size_t newSize);
    static void vmFree(void* user, void* block, std::size_t size);
    static sq::Allocator vmAllocator();

    // The io library's files over the engine's in-memory file streams: reads all-or-nothing,
    // read-only, mode ignored. Process-wide; it holds no state between opens beyond its count.
    static sq::FileProvider& fileProvider();
    // Streams the provider has open now.
    static int openFileCount();

    // Registers the io library on provider into the root table: the file class "std_file" with
    // tag 0x80000001 and the standard streams. False when memory fails.
    static bool registerIo(sq::VM& vm);
};

}  // namespace nspSQ
