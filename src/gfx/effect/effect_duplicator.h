// The effect duplicator: draws one effect object at many placements. It keeps entries (an
// effect object, a bounding radius and a run of placement matrices) in one buffer behind the
// object, culls every placement against the effect camera, sorts the visible ones near to far
// and registers the effect's draw records once per placement, wrapped as kind-8 records that
// carry the placement matrix, with the real display list.
//
// Buffer: placement matrices grow up from the start, entries (16 bytes in the design; ours hold
// pointers) grow down from the end; sorted items and wrapped records go above the matrices.
// Drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/effect/effect_engine.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CEffectCamera;
class CEffectObject;
class IMemoryAllocator;

class CEffectDuplicatorBase : public CResource {
public:
    void onFinalRelease() override;

    IMemoryAllocator* allocator = nullptr;
    std::uint8_t* bufferStart = nullptr;
    std::uint8_t* bufferEnd = nullptr;
    std::uint8_t* matrixCursor = nullptr;
    std::uint8_t* entryTop = nullptr;
    std::uint32_t entryCount = 0;
    std::uint8_t* recordCursor = nullptr;
    const float* currentMatrix = nullptr;

protected:
    CEffectDuplicatorBase() = default;
    ~CEffectDuplicatorBase() override = default;
};

class CEffectDuplicator : public CEffectDuplicatorBase, public IEffectEngine {
public:
    struct S_ENTRY {
        CEffectObject* effect;
        float* matrices;
        float radius;
        std::uint16_t matrixCapacity;
        std::uint16_t matrixCount;
    };

    // Null when the buffer was never given memory, or when the capacity's placements and one
    // entry do not leave room before the entries (an exact fit is refused).
    S_ENTRY* addEntry(CEffectObject* effect, std::uint32_t capacity, float radius);
    S_ENTRY* findEntry(const CEffectObject* effect);
    // Every entry of the effect goes; the placements above them move down.
    void removeEntries(const CEffectObject* effect);
    void clear();
    // Culls, sorts and registers every placement with the list through the camera.
    void collect(IEffectEngine* displayList, const CEffectCamera& camera);
    // The engine slot: wraps the record with the current placement and registers it with the
    // real list; nothing when fewer than the wrapped record's bytes remain.
    void registerDraw(std::uint8_t* record, float sortValue, std::uintptr_t extra) override;

    IEffectEngine* displayList = nullptr;
    std::uintptr_t drawGroup = 0;
    std::uint32_t sortedCount = 0;

private:
    friend CEffectDuplicator* createDuplicator(IMemoryAllocator* allocator, std::size_t bytes);
    CEffectDuplicator() = default;
    ~CEffectDuplicator() override = default;
};

// The object and a buffer of bytes in one allocation (tag 9) from the allocator (the graphics
// system's without one); null for 0 bytes or a failed allocation. One reference.
CEffectDuplicator* createDuplicator(IMemoryAllocator* allocator, std::size_t bytes);
// bytes = room for the sorted items, the placements (four sorted-item sizes each) and records.
CEffectDuplicator* createDuplicatorFor(IMemoryAllocator* allocator, std::uint32_t sortedItems,
                                       std::uint32_t placements, std::uint32_t records);

}  // namespace mgfx
