// The effect duplicator: draws one effect object at many placements. It keeps entries (an
// effect object, a bounding radius and a run of placement matrices) in one buffer behind the
// object, culls every placement against the effect camera, sorts the visible ones near to far
// and registers the effect's draw records once per placement, wrapped as kind-8 records that
// carry the placement matrix, with the real display list.
//
// Buffer: placement matrices (64 bytes) grow up from the start, entries grow down from the end;
// a collect puts its sorted items above the matrices and the wrapped records above those, where
// they stay until the next collect or clear. A placement's weight is its element [1][3] scaled
// by 2^112; placements of weight <= 0 are skipped. The owner fills an entry's placements and
// its matrixCount; entry pointers are invalid after removeEntries. Drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/effect/effect_engine.h"
#include "gfx/effect/particle/effect_draw_record.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CEffectCamera;
class CEffectObject;
class IMemoryAllocator;

class CEffectDuplicatorBase : public CResource {
public:
    // Destroys the object and gives its memory back to its allocator.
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
    virtual void destroy();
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
    // A visible placement of a collect, by clip w ascending.
    struct S_SORTED_ITEM {
        S_ENTRY* entry;
        const float* matrix;
        float w;
    };

    static constexpr std::size_t kMatrixBytes = 64;
    static constexpr std::size_t kEntryBytes = sizeof(S_ENTRY);
    static constexpr std::size_t kItemBytes = sizeof(S_SORTED_ITEM);
    static constexpr std::size_t kRecordBytes = sizeof(S_EFFECT_INDIRECT_RECORD);

    // Null for a null effect, a capacity over 65535, or when the capacity's placements and one
    // entry do not leave room before the entries (an exact fit is refused).
    S_ENTRY* addEntry(CEffectObject* effect, std::uint32_t capacity, float radius);
    // The first entry of the effect, or null.
    S_ENTRY* findEntry(const CEffectObject* effect);
    // Every entry of the effect goes; the placements above them move down, so the placement
    // area stays contiguous.
    void removeEntries(const CEffectObject* effect);
    // No entries, no placements; the cursors cleared.
    void clear();
    // Culls and sorts every placement, then registers the effect's draws once per visible
    // placement with displayList through a copy of the camera that sees the placement. When the
    // sorted list runs out of room nothing is registered; registration stops once fewer than a
    // wrapped record's bytes remain. The draw-group value is 0: objects keep none.
    void collect(IEffectEngine* displayList, const CEffectCamera& camera);
    // The engine slot: wraps the record with the current placement and the registration's mesh
    // part (its extra) and registers it with the real list at the same depth and the draw-group
    // value. Nothing when fewer than a wrapped record's bytes remain, and nothing until a collect
    // has placed its records (entries added or removed since end that).
    void registerDraw(std::uint8_t* record, float depth, std::uintptr_t extra) override;

    IEffectEngine* displayList = nullptr;
    std::uintptr_t drawGroup = 0;
    std::uint32_t sortedCount = 0;

protected:
    void destroy() override;

private:
    friend CEffectDuplicator* createDuplicator(IMemoryAllocator* allocator, std::size_t bytes);
    CEffectDuplicator() = default;
    ~CEffectDuplicator() override = default;

    S_ENTRY* entryAt(std::uint32_t i) {
        return reinterpret_cast<S_ENTRY*>(bufferEnd - (i + 1) * kEntryBytes);
    }
};

// The object and a buffer of bytes (rounded up to 8) in one allocation ({tag 9, flags 0}) from
// the allocator (the graphics system's without one); null for 0 bytes or a failed allocation.
// One reference; the last release clears and frees it.
CEffectDuplicator* createDuplicator(IMemoryAllocator* allocator, std::size_t bytes);
// bytes = (sortedItems + 4 placements) sorted items + records wrapped records: each placement
// takes four sorted items' room, which holds its matrix.
CEffectDuplicator* createDuplicatorFor(IMemoryAllocator* allocator, std::uint32_t sortedItems,
                                       std::uint32_t placements, std::uint32_t records);

}  // namespace mgfx
