// Chunk layout, space state and internal operations shared by the heap's implementation files.
//
// A chunk starts with the previous chunk's foot (its size, meaningful only while that chunk is
// free) and its own head word: size | CINUSE (this chunk in use) | PINUSE (previous in use).
// The payload starts 16 bytes after the chunk; an in-use chunk's payload runs through the next
// chunk's foot word, so its usable size is its size less the 8-byte head. Free chunks hold
// list links after the head; no two free chunks are adjacent. Internal operations leave the
// sanitiser's poisoning to the public entry points.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "app/memory/asan_poison.h"
#include "app/memory/heap_space.h"

namespace vantor::heap {

namespace detail {

using BinMap = std::uint32_t;

constexpr std::size_t kWord = sizeof(std::size_t);
constexpr std::size_t kSizeBits = kWord * 8;
constexpr std::size_t kAlign = 16;
constexpr std::size_t kAlignMask = kAlign - 1;
constexpr std::size_t kOverhead = kWord;  // the head word of an in-use chunk
constexpr std::size_t kMinChunk = 32;
constexpr std::size_t kMinRequest = kMinChunk - kOverhead - 1;
constexpr std::size_t kMaxRequest = (~kMinChunk + 1) << 2;

constexpr std::size_t kPinuse = 1;
constexpr std::size_t kCinuse = 2;
constexpr std::size_t kInuseBits = kPinuse | kCinuse;
constexpr std::size_t kFlagBits = 7;

constexpr unsigned kSmallBins = 32;
constexpr unsigned kTreeBins = 32;
constexpr unsigned kSmallShift = 3;
constexpr unsigned kTreeShift = 8;
constexpr std::size_t kMaxSmallSize = (std::size_t{1} << kTreeShift) - 1;
constexpr std::size_t kMaxSmallRequest = kMaxSmallSize - kAlignMask - kOverhead;

constexpr std::size_t padRequest(std::size_t request) {
    return (request + kOverhead + kAlignMask) & ~kAlignMask;
}
constexpr std::size_t requestToSize(std::size_t request) {
    return request < kMinRequest ? kMinChunk : padRequest(request);
}

// Kept free behind the top chunk: room for a segment record and a fencepost chunk.
constexpr std::size_t kTopFoot = padRequest(4 * kWord) + kMinChunk;

struct Chunk {
    std::size_t prevFoot;
    std::size_t head;
    Chunk* fd;
    Chunk* bk;
    // Free chunks of tree size only. The index sits where a following chunk's foot could
    // fall, never where its head could: a stale head read after a merge never looks in use.
    Chunk* child[2];
    std::uint32_t index;
    Chunk* parent;
};
static_assert(offsetof(Chunk, index) % kAlign == 0);
static_assert(offsetof(Chunk, parent) % kAlign == kWord);
static_assert(sizeof(Chunk) <= kMaxSmallSize + 1);

}  // namespace detail

// The state record, itself the payload of the first chunk of the block.
struct Space {
    std::size_t magic;
    detail::BinMap smallMap;  // bit i: smallBins[i] is not empty
    detail::BinMap treeMap;   // bit i: treeBins[i] is not empty
    std::size_t dvSize;
    std::size_t topSize;
    char* leastAddr;
    detail::Chunk* dv;  // the designated victim: last split remainder, used before the bins
    detail::Chunk* top;
    std::size_t trimCheck;
    detail::Chunk* smallBins[detail::kSmallBins];  // null-terminated lists, newest first
    detail::Chunk* treeBins[detail::kTreeBins];    // tries keyed on size bits
    std::size_t footprint;
    std::size_t maxFootprint;
    std::size_t footprintLimit;  // 0: none
    // The one segment: the caller's block, never released.
    char* segmentBase;
    std::size_t segmentSize;
};

namespace detail {

constexpr std::size_t kStateChunk = padRequest(sizeof(Space));

struct Params {
    std::size_t magic;
    std::size_t pageSize;
    std::size_t granularity;
    std::size_t mmapThreshold;
    std::size_t trimThreshold;
};
// The process-wide parameters, set on first use.
Params& params();

// Prints "heap: <reason>" on standard error and aborts.
[[noreturn]] void fail(const char* reason);

inline std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
inline Chunk* plus(Chunk* p, std::size_t n) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(p) + n);
}
inline Chunk* minus(Chunk* p, std::size_t n) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(p) - n);
}
inline void* toMem(Chunk* p) { return reinterpret_cast<char*>(p) + 2 * kWord; }
inline Chunk* toChunk(const void* mem) {
    return reinterpret_cast<Chunk*>(const_cast<char*>(static_cast<const char*>(mem)) - 2 * kWord);
}
inline std::size_t sizeOf(const Chunk* p) { return p->head & ~kFlagBits; }
inline bool cinuse(const Chunk* p) { return (p->head & kCinuse) != 0; }
inline bool pinuse(const Chunk* p) { return (p->head & kPinuse) != 0; }

inline bool okAddress(const Space* m, const void* a) { return addr(a) >= addr(m->leastAddr); }
inline Chunk* stateChunk(const Space* m) { return toChunk(m); }
inline Chunk* firstChunk(const Space* m) { return plus(stateChunk(m), kStateChunk); }

inline void setInUseAndPinuse(Chunk* p, std::size_t s) {
    p->head = s | kPinuse | kCinuse;
    plus(p, s)->head |= kPinuse;
}
inline void setSizeAndPinuseOfInUse(Chunk* p, std::size_t s) { p->head = s | kPinuse | kCinuse; }
inline void setSizeAndPinuseOfFree(Chunk* p, std::size_t s) {
    p->head = s | kPinuse;
    plus(p, s)->prevFoot = s;
}
inline void setFreeWithPinuse(Chunk* p, std::size_t s, Chunk* next) {
    next->head &= ~kPinuse;
    setSizeAndPinuseOfFree(p, s);
}
// Keeps p's PINUSE; marks the next chunk's.
inline void setInUse(Chunk* p, std::size_t s) {
    p->head = (p->head & kPinuse) | s | kCinuse;
    plus(p, s)->head |= kPinuse;
}

inline bool isSmall(std::size_t s) { return (s >> kSmallShift) < kSmallBins; }
inline unsigned smallIndex(std::size_t s) { return static_cast<unsigned>(s >> kSmallShift); }
inline std::size_t smallIndexToSize(unsigned i) { return std::size_t{i} << kSmallShift; }
inline BinMap bitOf(unsigned i) { return BinMap{1} << i; }
inline BinMap leftBitsOf(BinMap x) { return (x << 1) | (~(x << 1) + 1); }
inline unsigned bitIndex(BinMap x) { return static_cast<unsigned>(std::countr_zero(x)); }

// Sanitiser marks: a chunk owns its head word and its usable bytes, [mem - 8, mem - 8 + span).
inline void markAllocated(Chunk* p, std::size_t span, std::size_t requested) {
    if constexpr (asan::enabled()) {
        char* mem = static_cast<char*>(toMem(p));
        asan::poison(mem - kWord, span);
        asan::unpoison(mem, requested);
    }
}
inline void markAllocated(Chunk* p, std::size_t requested) {
    markAllocated(p, sizeOf(p), requested);
}
inline void markReleased(Chunk* p, std::size_t span) {
    asan::poison(static_cast<char*>(toMem(p)) - kWord, span);
}

// Aborts unless m is a live space.
void checkSpace(const Space* m);
// The chunk of a block in use in m; aborts on a foreign, free or corrupted block.
Chunk* inUseChunk(Space* m, const void* mem);
// True when mem lies inside m's block.
bool inBlock(const Space* m, const void* mem);

// Plain allocation without poisoning; null when nothing holds the request.
void* mallocChunk(Space* m, std::size_t bytes);
// Returns a chunk that is not in use (p's CINUSE already clear or ignored) to the free
// structures, merging it with free neighbours. True when it went into the top.
bool disposeChunk(Space* m, Chunk* p, std::size_t psize);
// The trim step: never releases memory, only stops further checks once the top is large.
void trimTop(Space* m, std::size_t pad);

// Bins (heap_space_bins.cpp).
void insertChunk(Space* m, Chunk* p, std::size_t s);
void unlinkChunk(Space* m, Chunk* p, std::size_t s);
Chunk* takeFirstSmall(Space* m, unsigned index);
void replaceDv(Space* m, Chunk* p, std::size_t s);
void* treeAllocSmall(Space* m, std::size_t nb);
void* treeAllocLarge(Space* m, std::size_t nb);

}  // namespace detail
}  // namespace vantor::heap
