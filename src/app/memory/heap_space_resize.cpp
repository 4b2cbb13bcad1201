// The heap's resizing, aligned and grouped allocation, bulk free, statistics and parameters.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/memory/heap_space.h"
#include "app/memory/heap_space_chunks.h"

namespace vantor::heap {

namespace detail {

namespace {

// Resizes p to nb bytes without moving it; null when the neighbours cannot make room.
Chunk* resizeInPlace(Space* m, Chunk* p, std::size_t nb) {
    const std::size_t oldSize = sizeOf(p);
    Chunk* next = plus(p, oldSize);
    if (oldSize >= nb) {
        const std::size_t rsize = oldSize - nb;
        if (rsize >= kMinChunk) {
            Chunk* r = plus(p, nb);
            setInUse(p, nb);
            setInUse(r, rsize);
            disposeChunk(m, r, rsize);
        }
        return p;
    }
    if (next == m->top) {
        if (oldSize + m->topSize <= nb) return nullptr;
        const std::size_t newTopSize = oldSize + m->topSize - nb;
        Chunk* newTop = plus(p, nb);
        setInUse(p, nb);
        newTop->head = newTopSize | kPinuse;
        m->top = newTop;
        m->topSize = newTopSize;
        return p;
    }
    if (next == m->dv) {
        const std::size_t dvs = m->dvSize;
        if (oldSize + dvs < nb) return nullptr;
        const std::size_t dsize = oldSize + dvs - nb;
        if (dsize >= kMinChunk) {
            Chunk* r = plus(p, nb);
            Chunk* n = plus(r, dsize);
            setInUse(p, nb);
            setSizeAndPinuseOfFree(r, dsize);
            n->head &= ~kPinuse;
            m->dvSize = dsize;
            m->dv = r;
        } else {
            setInUse(p, oldSize + dvs);
            m->dvSize = 0;
            m->dv = nullptr;
        }
        return p;
    }
    if (!cinuse(next)) {
        const std::size_t nextSize = sizeOf(next);
        if (oldSize + nextSize < nb) return nullptr;
        const std::size_t rsize = oldSize + nextSize - nb;
        unlinkChunk(m, next, nextSize);
        if (rsize < kMinChunk) {
            setInUse(p, oldSize + nextSize);
        } else {
            Chunk* r = plus(p, nb);
            setInUse(p, nb);
            setInUse(r, rsize);
            disposeChunk(m, r, rsize);
        }
        return p;
    }
    return nullptr;
}

// Over-allocates, then gives back the lead before an aligned payload and the spare tail.
void* memalignChunk(Space* m, std::size_t alignment, std::size_t bytes) {
    if (alignment < kMinChunk) alignment = kMinChunk;
    if (alignment > kMaxRequest / 2) return nullptr;
    alignment = std::bit_ceil(alignment);
    if (bytes >= kMaxRequest - alignment) return nullptr;
    const std::size_t nb = requestToSize(bytes);
    void* mem = mallocChunk(m, nb + alignment + kMinChunk - kOverhead);
    if (mem == nullptr) return nullptr;
    Chunk* p = toChunk(mem);
    if ((addr(mem) & (alignment - 1)) != 0) {
        const std::uintptr_t aligned = (addr(mem) + alignment - 1) & ~(alignment - 1);
        std::size_t leadSize = aligned - 2 * kWord - addr(p);
        if (leadSize < kMinChunk) leadSize += alignment;
        Chunk* newP = plus(p, leadSize);
        setInUse(newP, sizeOf(p) - leadSize);
        setInUse(p, leadSize);
        disposeChunk(m, p, leadSize);
        p = newP;
    }
    const std::size_t size = sizeOf(p);
    if (size > nb + kMinChunk) {
        Chunk* r = plus(p, nb);
        setInUse(p, nb);
        setInUse(r, size - nb);
        disposeChunk(m, r, size - nb);
    }
    return toMem(p);
}

// One chunk carved into count blocks (sizes[0] each when sameSize), optionally cleared, the
// pointer array placed behind them when the caller gives none.
void** groupAllocate(Space* m, std::size_t count, const std::size_t* sizes, bool sameSize,
                     bool clear, void** blocks) {
    checkSpace(m);
    void** array = blocks;
    std::size_t arraySize = 0;
    if (array != nullptr) {
        if (count == 0) return array;
    } else {
        if (count == 0) return static_cast<void**>(allocate(m, 0));
        if (count >= kMaxRequest / sizeof(void*)) return nullptr;
        arraySize = requestToSize(count * sizeof(void*));
    }
    std::size_t elementSize = 0;
    std::size_t contentsSize = 0;
    if (sameSize) {
        if (sizes[0] >= kMaxRequest) return nullptr;
        elementSize = requestToSize(sizes[0]);
        if (__builtin_mul_overflow(count, elementSize, &contentsSize)) return nullptr;
    } else {
        for (std::size_t i = 0; i != count; ++i) {
            if (sizes[i] >= kMaxRequest) return nullptr;
            if (__builtin_add_overflow(contentsSize, requestToSize(sizes[i]), &contentsSize)) {
                return nullptr;
            }
        }
    }
    std::size_t total;
    if (__builtin_add_overflow(contentsSize, arraySize, &total) || total >= kMaxRequest) {
        return nullptr;
    }
    void* mem = mallocChunk(m, total - kOverhead);
    if (mem == nullptr) return nullptr;

    Chunk* p = toChunk(mem);
    std::size_t remainder = sizeOf(p);
    if (clear) {
        const std::size_t n = remainder - kOverhead - arraySize;
        asan::unpoison(mem, n);
        std::memset(mem, 0, n);
    }
    if (array == nullptr) {
        Chunk* arrayChunk = plus(p, contentsSize);
        setSizeAndPinuseOfInUse(arrayChunk, remainder - contentsSize);
        markAllocated(arrayChunk, count * sizeof(void*));
        array = static_cast<void**>(toMem(arrayChunk));
        remainder = contentsSize;
    }
    for (std::size_t i = 0;; ++i) {
        array[i] = toMem(p);
        const std::size_t request = sameSize ? sizes[0] : sizes[i];
        if (i == count - 1) {
            // The last block takes any slack.
            setSizeAndPinuseOfInUse(p, remainder);
            markAllocated(p, request);
            break;
        }
        const std::size_t size = sameSize ? elementSize : requestToSize(sizes[i]);
        remainder -= size;
        setSizeAndPinuseOfInUse(p, size);
        markAllocated(p, request);
        p = plus(p, size);
    }
    return array;
}

}  // namespace

}  // namespace detail

using namespace detail;

void* allocateZeroed(Space* space, std::size_t count, std::size_t elementSize) {
    std::size_t bytes;
    if (__builtin_mul_overflow(count, elementSize, &bytes)) bytes = SIZE_MAX;
    void* mem = allocate(space, bytes);
    if (mem != nullptr) std::memset(mem, 0, bytes);
    return mem;
}

void* allocateAligned(Space* space, std::size_t alignment, std::size_t bytes) {
    checkSpace(space);
    void* mem =
        alignment <= kAlign ? mallocChunk(space, bytes) : memalignChunk(space, alignment, bytes);
    if (mem != nullptr) markAllocated(toChunk(mem), bytes);
    return mem;
}

void* reallocate(Space* space, void* block, std::size_t bytes) {
    if (block == nullptr) return allocate(space, bytes);
    checkSpace(space);
    Chunk* p = inUseChunk(space, block);
    if (bytes >= kMaxRequest) return nullptr;
    const std::size_t oldSize = sizeOf(p);
    if (resizeInPlace(space, p, requestToSize(bytes)) != nullptr) {
        markAllocated(p, std::max(oldSize, sizeOf(p)), bytes);
        return block;
    }
    void* mem = allocate(space, bytes);
    if (mem == nullptr) return nullptr;
    const std::size_t n = std::min(oldSize - kOverhead, bytes);
    asan::unpoison(block, n);
    std::memcpy(mem, block, n);
    free(space, block);
    return mem;
}

void* reallocateInPlace(Space* space, void* block, std::size_t bytes) {
    if (block == nullptr) return nullptr;
    checkSpace(space);
    Chunk* p = inUseChunk(space, block);
    if (bytes >= kMaxRequest) return nullptr;
    const std::size_t oldSize = sizeOf(p);
    if (resizeInPlace(space, p, requestToSize(bytes)) == nullptr) return nullptr;
    markAllocated(p, std::max(oldSize, sizeOf(p)), bytes);
    return block;
}

void** independentCalloc(Space* space, std::size_t count, std::size_t elementSize, void** blocks) {
    const std::size_t sizes[1] = {elementSize};
    return groupAllocate(space, count, sizes, true, true, blocks);
}

void** independentComalloc(Space* space, std::size_t count, const std::size_t sizes[],
                           void** blocks) {
    return groupAllocate(space, count, sizes, false, false, blocks);
}

std::size_t bulkFree(Space* space, void** blocks, std::size_t count) {
    checkSpace(space);
    std::size_t unfreed = 0;
    void** const fence = blocks + count;
    for (void** a = blocks; a != fence; ++a) {
        void* mem = *a;
        if (mem == nullptr) continue;
        if (!inBlock(space, mem)) {
            ++unfreed;
            continue;
        }
        Chunk* p = inUseChunk(space, mem);
        const std::size_t psize = sizeOf(p);
        *a = nullptr;
        void** b = a + 1;
        Chunk* next = plus(p, psize);
        if (b != fence && *b == toMem(next)) {
            // Freed next anyway: merge it into this block and free both as one.
            inUseChunk(space, *b);
            next->head &= ~kCinuse;
            setInUse(p, psize + sizeOf(next));
            *b = toMem(p);
        } else {
            markReleased(p, psize);
            p->head &= ~kCinuse;
            disposeChunk(space, p, psize);
        }
    }
    if (space->topSize > space->trimCheck) trimTop(space, 0);
    return unfreed;
}

int trim(Space* space, std::size_t pad) {
    checkSpace(space);
    trimTop(space, pad);
    return 0;
}

std::size_t footprint(Space* space) {
    checkSpace(space);
    return space->footprint;
}

std::size_t peakFootprint(Space* space) {
    checkSpace(space);
    return space->maxFootprint;
}

std::size_t footprintLimit(Space* space) {
    checkSpace(space);
    return space->footprintLimit == 0 ? SIZE_MAX : space->footprintLimit;
}

std::size_t setFootprintLimit(Space* space, std::size_t bytes) {
    checkSpace(space);
    const std::size_t g = params().granularity;
    std::size_t limit = 0;
    if (bytes == 0) {
        limit = g;  // the smallest limit, not "none"
    } else if (bytes != SIZE_MAX) {
        limit = (bytes + (g - 1)) & ~(g - 1);
    }
    space->footprintLimit = limit;
    return limit == 0 ? SIZE_MAX : limit;
}

Statistics statistics(Space* space) {
    checkSpace(space);
    std::size_t freeChunks = 1;  // the top
    std::size_t freeBytes = space->topSize + kTopFoot;
    for (Chunk* q = stateChunk(space); q != space->top;) {
        const std::size_t size = sizeOf(q);
        if (size < kMinChunk || size > addr(space->top) - addr(q)) fail("corrupted chunk header");
        if (!cinuse(q)) {
            freeBytes += size;
            ++freeChunks;
        }
        q = plus(q, size);
    }
    Statistics s{};
    s.arena = space->footprint;
    s.ordblks = freeChunks;
    s.usmblks = space->maxFootprint;
    s.uordblks = space->footprint - freeBytes;
    s.fordblks = freeBytes;
    s.keepcost = space->topSize;
    return s;
}

std::size_t totalFree(Space* space) { return statistics(space).fordblks; }
std::size_t bytesInUse(Space* space) { return statistics(space).uordblks; }
std::size_t peakFootprintOf(Space* space) { return statistics(space).usmblks; }

void printStatistics(Space* space) {
    const Statistics s = statistics(space);
    std::fprintf(stderr, "max system bytes = %10lu\n", static_cast<unsigned long>(s.usmblks));
    std::fprintf(stderr, "system bytes     = %10lu\n", static_cast<unsigned long>(s.arena));
    std::fprintf(stderr, "in use bytes     = %10lu\n", static_cast<unsigned long>(s.uordblks));
}

int setParameter(int number, int value) {
    Params& mp = params();
    const std::size_t v = value == -1 ? SIZE_MAX : static_cast<std::size_t>(value);
    switch (number) {
        case PARAM_TRIM_THRESHOLD:
            mp.trimThreshold = v;
            return 1;
        case PARAM_GRANULARITY:
            if (v >= mp.pageSize && std::has_single_bit(v)) {
                mp.granularity = v;
                return 1;
            }
            return 0;
        case PARAM_MMAP_THRESHOLD:
            mp.mmapThreshold = v;
            return 1;
        default:
            return 0;
    }
}

}  // namespace vantor::heap
