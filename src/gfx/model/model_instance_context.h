// Model instance contexts and their instance batch records.
//
// A context holds one mesh's instance streams and a list of batch records, one per scene object,
// that count the instances falling into each drawing cell (two pass kinds by eight sub-passes)
// and hand each cell a run of instance slots from the context's per-frame slot counter. The
// records live in their caller's storage; the context only links them. A plain CResource: one
// thread at a time.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9VertexStream;
class CModelInstanceContext;
class IMemoryAllocator;

// Cell = pass kind x 8 + sub-pass.
inline constexpr int kInstanceCellCount = 16;
// starts[0] holding this means the starts are still to be computed.
inline constexpr std::uint16_t kInstanceStartsPending = 0xFFFF;

struct InstanceBatch {
    std::uint16_t counts[kInstanceCellCount];  // instances per cell
    std::uint16_t starts[kInstanceCellCount];  // first instance slot per cell
    std::uint16_t fills[kInstanceCellCount];   // instances written so far per cell
    const void* key;                           // the scene object the record belongs to
    InstanceBatch* next;                       // next record of the context's list
    std::uint16_t* slotCounter;                // the context's slot counter
    CModelInstanceContext* context;            // the owning context
    std::uint16_t users;                       // instances still to be drawn from this record

    // starts[0] is the slot counter's value, each later cell follows the one before it, and the
    // counter moves past the last cell (all in 16-bit arithmetic). Needs a linked record.
    void computeStarts();
};

class CModelInstanceContext : public CResource {
public:
    static constexpr int kStreamCopies = 3;
    static constexpr int kStreamsPerCopy = 4;

    // An empty, disabled context in one block of tag 7 with one reference; null allocator: the
    // system object's. Null when the allocation fails. Nothing in the program makes contexts
    // yet; this is how one comes to exist.
    static CModelInstanceContext* create(IMemoryAllocator* allocator);

    // The first record of the list whose key is key, or null.
    InstanceBatch* findBatch(const void* key) const;
    // Stores the key in the record, puts it at the head of the list and points it at this
    // context and its slot counter.
    void linkBatch(const void* key, InstanceBatch* batch);
    // Removes the first record with that key and clears its slot-counter and context pointers;
    // nothing happens when no record has the key.
    void unlinkBatch(const void* key);

    void onFinalRelease() override;

    IMemoryAllocator* allocator = nullptr;
    // Three copies of up to four streams (copies 1 and 2 may share copy 0's); not owned here.
    CDX9VertexStream* streams[kStreamCopies][kStreamsPerCopy] = {};
    std::uint16_t reserved0 = 0;
    std::uint16_t capacity = 0;  // instances per draw
    std::uint8_t elementFormats[kStreamsPerCopy] = {};
    std::uint8_t streamCount = 0;
    std::uint8_t currentCopy = 0;
    std::uint8_t reserved1 = 0;
    std::uint8_t created = 0;
    std::uint16_t slotCounter = 0;  // instance slots handed out in the current frame
    InstanceBatch* batches = nullptr;
    std::uint32_t enabled = 0;
    void* locks[kStreamsPerCopy] = {};  // lock pointers of the current copy's streams
};

}  // namespace mgfx
