// The script machine's files and memory over the engine's file layer and heaps.
#include "field/script/script_io.h"

namespace nspSQ {

int ScriptIo::loadFile(sq::VM*, const char*, bool) { return -1; }

void* ScriptIo::vmMalloc(void*, std::size_t) { return nullptr; }
void* ScriptIo::vmRealloc(void*, void*, std::size_t, std::size_t) { return nullptr; }
void ScriptIo::vmFree(void*, void*, std::size_t) {}

sq::Allocator ScriptIo::vmAllocator() {
    sq::Allocator allocator;
    allocator.allocate = &ScriptIo::vmMalloc;
    allocator.reallocate = &ScriptIo::vmRealloc;
    allocator.free = &ScriptIo::vmFree;
    return allocator;
}

sq::FileProvider& ScriptIo::fileProvider() {
    static sq::MemoryFileProvider provider(true, false);
    return provider;
}

bool ScriptIo::registerIo(sq::VM&) { return false; }

}  // namespace nspSQ
