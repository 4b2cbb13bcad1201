// Allocator hooks for the script fuzz targets: the C heap, counting the bytes and blocks still
// out, so a target can check that every byte came back. Like a machine with little memory it
// refuses what would take more than kLimit bytes in all, so a script asking for a huge block
// meets the interpreter's "out of memory" rather than the sanitiser's allocation limit.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "script/memory.h"

namespace z64fuzz {

struct ScriptFuzzHeap {
    static constexpr long long kLimit = 16ll << 20;

    long long bytes = 0;
    long long blocks = 0;

    sq::Allocator hooks() {
        sq::Allocator a;
        a.user = this;
        a.allocate = &allocate;
        a.reallocate = &reallocate;
        a.free = &release;
        return a;
    }

    static void* allocate(void* user, std::size_t size) {
        auto* self = static_cast<ScriptFuzzHeap*>(user);
        if (size > static_cast<std::size_t>(kLimit - self->bytes)) return nullptr;
        void* p = std::malloc(size);
        if (p != nullptr) {
            self->bytes += static_cast<long long>(size);
            ++self->blocks;
        }
        return p;
    }
    static void* reallocate(void* user, void* block, std::size_t oldSize, std::size_t newSize) {
        auto* self = static_cast<ScriptFuzzHeap*>(user);
        if (newSize > oldSize && newSize - oldSize > static_cast<std::size_t>(kLimit - self->bytes))
            return nullptr;
        void* p = std::realloc(block, newSize);
        if (p != nullptr) {
            self->bytes += static_cast<long long>(newSize) - static_cast<long long>(oldSize);
            if (block == nullptr) ++self->blocks;
        }
        return p;
    }
    static void release(void* user, void* block, std::size_t size) {
        if (block == nullptr) return;
        auto* self = static_cast<ScriptFuzzHeap*>(user);
        self->bytes -= static_cast<long long>(size);
        --self->blocks;
        std::free(block);
    }
};

}  // namespace z64fuzz
