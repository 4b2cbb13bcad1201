// The heap's core: parameters, spaces, allocation, freeing and the checks on caller blocks.
#include "app/memory/heap_space.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/memory/heap_space_chunks.h"
#include "platform/win32/win32.h"

namespace vantor::heap {

namespace detail {

namespace {

Params makeParams() {
    win32::SYSTEM_INFO info{};
    win32::GetSystemInfo(&info);
    Params p{};
    p.pageSize = info.dwPageSize;
    p.granularity = info.dwAllocationGranularity;
    if (!std::has_single_bit(p.pageSize) || !std::has_single_bit(p.granularity)) {
        fail("page size or allocation granularity is not a power of two");
    }
    p.trimThreshold = std::size_t{2} << 20;
    p.mmapThreshold = SIZE_MAX;
    std::size_t magic = std::size_t{win32::GetTickCount()} ^ std::size_t{0x55555555};
    magic |= 8;                // never zero
    magic &= ~std::size_t{7};  // a stray small value never matches
    p.magic = magic;
    return p;
}

void initTop(Space* m, Chunk* p, std::size_t psize) {
    m->top = p;
    m->topSize = psize;
    p->head = psize | kPinuse;
    plus(p, psize)->head = kTopFoot;  // fencepost behind the top
    m->trimCheck = params().trimThreshold;
}

}  // namespace

Params& params() {
    static Params p = makeParams();
    return p;
}

void fail(const char* reason) {
    std::fprintf(stderr, "heap: %s\n", reason);
    std::abort();
}

void checkSpace(const Space* m) {
    if (m == nullptr || m->magic != params().magic) fail("not a live heap space");
}

bool inBlock(const Space* m, const void* mem) {
    return addr(mem) >= addr(m->segmentBase) && addr(mem) - addr(m->segmentBase) < m->segmentSize;
}

Chunk* inUseChunk(Space* m, const void* mem) {
    const std::uintptr_t a = addr(mem);
    if ((a & kAlignMask) != 0) fail("block is not a heap block (misaligned)");
    const std::uintptr_t c = a - 2 * kWord;
    if (a < 2 * kWord || c < addr(firstChunk(m)) || c >= addr(m->top)) {
        fail("block does not belong to this heap space");
    }
    Chunk* p = toChunk(mem);
    if (!cinuse(p)) fail("block is not in use (freed twice?)");
    const std::size_t size = sizeOf(p);
    if (size < kMinChunk || (size & kAlignMask) != 0 || size > addr(m->top) - c) {
        fail("corrupted chunk header");
    }
    if (!pinuse(plus(p, size))) fail("corrupted neighbour chunk header");
    return p;
}

void* mallocChunk(Space* m, std::size_t bytes) {
    std::size_t nb;
    if (bytes <= kMaxSmallRequest) {
        nb = requestToSize(bytes);
        unsigned idx = smallIndex(nb);
        const BinMap smallBits = m->smallMap >> idx;
        if ((smallBits & 3u) != 0) {
            // An exact fit (or the next bin up): no remainder.
            idx += ~smallBits & 1u;
            Chunk* p = takeFirstSmall(m, idx);
            setInUseAndPinuse(p, smallIndexToSize(idx));
            return toMem(p);
        }
        if (nb > m->dvSize) {
            if (smallBits != 0) {
                // The next non-empty small bin; the remainder becomes the victim.
                const unsigned i = bitIndex((smallBits << idx) & leftBitsOf(bitOf(idx)));
                Chunk* p = takeFirstSmall(m, i);
                const std::size_t rsize = smallIndexToSize(i) - nb;
                if (rsize < kMinChunk) {
                    setInUseAndPinuse(p, smallIndexToSize(i));
                } else {
                    setSizeAndPinuseOfInUse(p, nb);
                    Chunk* r = plus(p, nb);
                    setSizeAndPinuseOfFree(r, rsize);
                    replaceDv(m, r, rsize);
                }
                return toMem(p);
            }
            if (m->treeMap != 0) {
                if (void* mem = treeAllocSmall(m, nb)) return mem;
            }
        }
    } else if (bytes >= kMaxRequest) {
        return nullptr;
    } else {
        nb = padRequest(bytes);
        if (m->treeMap != 0) {
            if (void* mem = treeAllocLarge(m, nb)) return mem;
        }
    }

    if (nb <= m->dvSize) {
        const std::size_t rsize = m->dvSize - nb;
        Chunk* p = m->dv;
        if (rsize >= kMinChunk) {
            Chunk* r = m->dv = plus(p, nb);
            m->dvSize = rsize;
            setSizeAndPinuseOfFree(r, rsize);
            setSizeAndPinuseOfInUse(p, nb);
        } else {
            const std::size_t dvs = m->dvSize;
            m->dvSize = 0;
            m->dv = nullptr;
            setInUseAndPinuse(p, dvs);
        }
        return toMem(p);
    }
    if (nb < m->topSize) {
        const std::size_t rsize = m->topSize -= nb;
        Chunk* p = m->top;
        Chunk* r = m->top = plus(p, nb);
        r->head = rsize | kPinuse;
        setSizeAndPinuseOfInUse(p, nb);
        return toMem(p);
    }
    // The space never grows: nothing holds the request.
    return nullptr;
}

bool disposeChunk(Space* m, Chunk* p, std::size_t psize) {
    Chunk* next = plus(p, psize);
    if (!pinuse(p)) {
        const std::size_t prevSize = p->prevFoot;
        if (prevSize < kMinChunk || prevSize > addr(p) - addr(firstChunk(m))) {
            fail("corrupted chunk foot");
        }
        Chunk* prev = minus(p, prevSize);
        if (cinuse(prev) || sizeOf(prev) != prevSize) fail("corrupted neighbour chunk header");
        psize += prevSize;
        p = prev;
        if (p != m->dv) {
            unlinkChunk(m, p, prevSize);
        } else if ((next->head & kInuseBits) == kInuseBits) {
            m->dvSize = psize;
            setFreeWithPinuse(p, psize, next);
            return false;
        }
    }
    if (addr(next) > addr(m->top)) fail("corrupted chunk header");
    if (!cinuse(next)) {
        if (next == m->top) {
            const std::size_t tsize = m->topSize += psize;
            m->top = p;
            p->head = tsize | kPinuse;
            if (p == m->dv) {
                m->dv = nullptr;
                m->dvSize = 0;
            }
            return true;
        }
        if (next == m->dv) {
            const std::size_t dsize = m->dvSize += psize;
            m->dv = p;
            setSizeAndPinuseOfFree(p, dsize);
            return false;
        }
        const std::size_t nsize = sizeOf(next);
        psize += nsize;
        unlinkChunk(m, next, nsize);
        setSizeAndPinuseOfFree(p, psize);
        if (p == m->dv) {
            m->dvSize = psize;
            return false;
        }
    } else {
        setFreeWithPinuse(p, psize, next);
    }
    insertChunk(m, p, psize);
    return false;
}

void trimTop(Space* m, std::size_t pad) {
    if (pad < kMaxRequest && m->topSize > m->trimCheck) m->trimCheck = SIZE_MAX;
}

}  // namespace detail

using namespace detail;

Space* createSpace(void* base, std::size_t capacity) {
    const Params& mp = params();
    if (base == nullptr) return nullptr;
    char* tbase = static_cast<char*>(base);
    const std::size_t offset = (~(addr(tbase) + 2 * kWord) + 1) & kAlignMask;
    if (capacity < offset + kStateChunk + kTopFoot + kMinChunk) return nullptr;
    if (capacity >= (std::uint64_t{1} << 32) - 520 - mp.pageSize) return nullptr;

    asan::unpoison(base, capacity);
    Chunk* sp = reinterpret_cast<Chunk*>(tbase + offset);
    sp->head = kStateChunk | kInuseBits;
    Space* m = new (toMem(sp)) Space{};
    m->magic = mp.magic;
    m->leastAddr = tbase;
    m->segmentBase = tbase;
    m->segmentSize = capacity;
    m->footprint = m->maxFootprint = capacity;
    Chunk* top = firstChunk(m);
    initTop(m, top, (addr(tbase) + capacity - addr(top) - kTopFoot) & ~kAlignMask);
    asan::poison(base, capacity);
    return m;
}

std::size_t destroySpace(Space* space) {
    checkSpace(space);
    space->magic = 0;
    asan::unpoison(space->segmentBase, space->segmentSize);
    return 0;
}

void* allocate(Space* space, std::size_t bytes) {
    checkSpace(space);
    void* mem = mallocChunk(space, bytes);
    if (mem != nullptr) markAllocated(toChunk(mem), bytes);
    return mem;
}

void free(Space* space, void* block) {
    if (block == nullptr) return;
    checkSpace(space);
    Chunk* p = inUseChunk(space, block);
    const std::size_t psize = sizeOf(p);
    markReleased(p, psize);
    p->head &= ~kCinuse;  // a second free sees the block free even once it is merged away
    if (disposeChunk(space, p, psize) && space->topSize > space->trimCheck) trimTop(space, 0);
}

std::size_t usableSize(const void* block) {
    if (block == nullptr) return 0;
    const Chunk* p = toChunk(block);
    return cinuse(p) ? sizeOf(p) - kOverhead : 0;
}

}  // namespace vantor::heap
