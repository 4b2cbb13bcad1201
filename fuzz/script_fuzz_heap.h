// Allocator hooks for the script fuzz targets: the C heap, counting the bytes and blocks still
// out, so a target can check that every byte came back.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "script/memory.h"

namespace z64fuzz {

struct ScriptFuzzHeap {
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
        void* p = std::malloc(size);
        if (p != nullptr) {
            self->bytes += static_cast<long long>(size);
            ++self->blocks;
        }
        return p;
    }
    static void* reallocate(void* user, void* block, std::size_t oldSize, std::size_t newSize) {
        auto* self = static_cast<ScriptFuzzHeap*>(user);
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
