// The one device vertex buffer that every 2D primitive draws from. Regions are handed out from
// the front like a stack; released regions leave holes that only a compaction (run by an
// allocation that would not fit otherwise) reclaims by re-packing the live regions from vertex
// 0 and uploading them again.
//
// Allocate and free take the pool's lock and may run on any thread; uploads and drawing run on
// the game thread without it.
#pragma once

#include <cstdint>
#include <vector>

#include "system/lock/spin_lock.h"

namespace mgfx {
class CDX9GraphicsDevice;
class CDX9VertexDeclaration;
class CDX9VertexStream;
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

class VNPrim2DVertexPool;

// The 2D vertex: position (w = 1 from every setter), colour word (red in bits 0-7, alpha in
// 24-31) and texture coordinates; 28 bytes, the layout of the device buffer.
struct VNPrim2DVertex {
    float x, y, z, w;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(VNPrim2DVertex) == 28);

// A contiguous run of vertices in the pool's buffer with the CPU copy of them. Owned by its
// primitive; its first vertex can move at any later allocation, so read it at every draw.
class VNPrim2DVertexRegion {
public:
    VNPrim2DVertexRegion() = default;
    // Gives the vertices back to the pool that handed them out, if it still lists them.
    ~VNPrim2DVertexRegion();
    VNPrim2DVertexRegion(const VNPrim2DVertexRegion&) = delete;
    VNPrim2DVertexRegion& operator=(const VNPrim2DVertexRegion&) = delete;

    // Stores them and allocates a zero-filled CPU copy of count vertices. False (the region
    // then stays clear) when the copy cannot be had.
    bool assign(std::uint32_t firstVertex, std::uint32_t count, mgfx::CDX9VertexStream* buffer);
    // Copies the CPU copy to the device buffer at its place. False when the buffer could not
    // be locked in three tries 1 ms apart (or the region has no buffer); the caller keeps the
    // region marked for upload.
    bool upload();
    // First vertex, count and buffer become 0, the CPU copy is freed.
    void clear();

    std::uint32_t firstVertex() const { return m_firstVertex; }
    std::uint32_t vertexCount() const { return m_count; }
    mgfx::CDX9VertexStream* buffer() const { return m_buffer; }
    VNPrim2DVertex* vertices() { return m_vertices; }
    const VNPrim2DVertex* vertices() const { return m_vertices; }
    // True while the last upload of this region (its own or a compaction's) could not lock
    // the buffer: the device holds stale vertices until an upload succeeds.
    bool uploadPending() const { return m_uploadPending; }

private:
    friend class VNPrim2DVertexPool;
    std::uint32_t m_firstVertex = 0;
    std::uint32_t m_count = 0;
    mgfx::CDX9VertexStream* m_buffer = nullptr;
    VNPrim2DVertex* m_vertices = nullptr;
    mgfx::IMemoryAllocator* m_copyHeap = nullptr;  // where the copy came from (null: C runtime)
    VNPrim2DVertexPool* m_pool = nullptr;          // the pool that lists this region, if any
    bool m_uploadPending = false;
};

class VNPrim2DVertexPool {
public:
    static constexpr std::uint32_t kCapacity = 100000;
    static constexpr std::uint32_t kReservedRegions = 2048;

    // Takes the 2D declaration and creates the buffer on the device (none without a device).
    explicit VNPrim2DVertexPool(mgfx::CDX9GraphicsDevice* device);
    // Drops its references; regions still listed keep their copies but lose the buffer, so a
    // late upload fails instead of writing into a released buffer.
    ~VNPrim2DVertexPool();
    VNPrim2DVertexPool(const VNPrim2DVertexPool&) = delete;
    VNPrim2DVertexPool& operator=(const VNPrim2DVertexPool&) = delete;

    // The next count vertices (compacting first when only that makes them fit) with a zeroed
    // copy. False, with the region left clear, when they do not fit even after compaction or
    // memory fails. A region that still holds vertices of a pool gives them back first.
    bool allocate(VNPrim2DVertexRegion* region, std::uint32_t count);
    // Takes the region out of the live list (its vertices count as freed) and clears it; a
    // region not in the list is only cleared.
    void free(VNPrim2DVertexRegion* region);

    // Under the lock: the capacity, the next free vertex, and the next free vertex minus the
    // vertices freed since the last compaction.
    std::uint32_t getCapacity();
    std::uint32_t getUsedVertexCount();
    std::uint32_t getLiveVertexCount();

    mgfx::CDX9VertexDeclaration* declaration() const { return m_declaration; }
    mgfx::CDX9VertexStream* buffer() const { return m_buffer; }

private:
    // Re-packs the live regions from vertex 0 in list order and uploads each; the caller holds
    // the lock.
    void compact();
    // Takes the region out of the list (its vertices count as freed); the caller holds the lock.
    void unlist(VNPrim2DVertexRegion* region);

    SpinLock m_lock{-1, 0};
    mgfx::CDX9VertexDeclaration* m_declaration = nullptr;
    mgfx::CDX9VertexStream* m_buffer = nullptr;
    std::uint32_t m_nextFree = 0;
    std::uint32_t m_capacity = kCapacity;
    std::uint32_t m_freed = 0;
    std::vector<VNPrim2DVertexRegion*> m_regions;
};

// Creates the engine's pool on the graphics device (none when the allocation fails).
void createPrim2DVertexPool();
// Destroys the engine's pool if there is one.
void destroyPrim2DVertexPool();
// The engine's pool, or null.
VNPrim2DVertexPool* getPrim2DVertexPool();

}  // namespace vantor
