// The shared 2D vertex pool: stack-like hand-out, compaction, and uploads of region copies.
#include "scene/prim2d/prim2d_vertex_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/memory/memory_allocator.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "platform/win32/win32.h"

namespace vantor {
namespace {

// Unit of every offset and length in the device buffer: vertex 40 starts at byte 1120.
constexpr std::uint32_t kPrim2DVertexBytes = sizeof(VNPrim2DVertex);
// A failed lock of the device buffer is tried again this often, 1 ms apart.
constexpr int kPrim2DUploadTries = 3;
constexpr win32::DWORD kPrim2DUploadRetrySleep = 1;
constexpr std::uint32_t kPrim2DStreamLockPlain = 1;

// Position four floats at 0, colour four normalised bytes at 16, texture coordinates two
// floats at 20 (library type and usage codes).
constexpr mgfx::S_DX9_GD_VERTEX_ELEMENT kPrim2DElements[3] = {
    {0, 0, 3, 0, 0, 0},
    {0, 16, 13, 0, 10, 0},
    {0, 20, 1, 0, 5, 0},
};

VNPrim2DVertexPool* g_prim2DPool = nullptr;
mgfx::IMemoryAllocator* g_prim2DPoolHeap = nullptr;  // where the pool came from (null: C runtime)

}  // namespace

// ---- Region ----------------------------------------------------------------------------------

VNPrim2DVertexRegion::~VNPrim2DVertexRegion() {
    // The pool's free unlists the region and frees its copy. Without a pool, as after the pool's
    // destruction, just the copy is left to free.
    if (m_pool != nullptr) {
        m_pool->free(this);
    } else {
        clear();
    }
}

bool VNPrim2DVertexRegion::assign(std::uint32_t firstVertex, std::uint32_t count,
                                  mgfx::CDX9VertexStream* buffer) {
    // Frees an earlier copy, which would otherwise leak when the pointer is overwritten.
    clear();
    if (count > 0) {
        const std::size_t bytes = std::size_t{count} * kPrim2DVertexBytes;
        mgfx::IMemoryAllocator* heap = heapForType(HEAP_DEFAULT);
        void* copy = heap != nullptr ? heap->allocateZeroed(bytes, &kObjectAllocInfo)
                                     : std::calloc(count, kPrim2DVertexBytes);
        if (copy == nullptr) return false;
        m_vertices = static_cast<VNPrim2DVertex*>(copy);
        // Remembered for clear, which must return the copy to the heap or C runtime it came from.
        m_copyHeap = heap;
    }
    // The place is stored after the copy is had, so a failed allocation leaves the region clear. A
    // count of 0 succeeds without a copy.
    m_firstVertex = firstVertex;
    m_count = count;
    m_buffer = buffer;
    return true;
}

bool VNPrim2DVertexRegion::upload() {
    if (m_count == 0) {
        m_uploadPending = false;
        return true;
    }
    const std::size_t offset = std::size_t{m_firstVertex} * kPrim2DVertexBytes;
    const std::size_t bytes = std::size_t{m_count} * kPrim2DVertexBytes;
    // The end of the region is checked against the buffer size in bytes: 10 vertices at 40 end at
    // 1120 + 280 = 1400. No retry follows, as waiting would not change any of these conditions.
    if (m_buffer == nullptr || m_vertices == nullptr || offset + bytes > m_buffer->m_size) {
        m_uploadPending = true;
        return false;
    }
    for (int attempt = 0; attempt < kPrim2DUploadTries; ++attempt) {
        // Sleeps come between tries and not after the last, so three failed locks cost two sleeps.
        if (attempt > 0) win32::Sleep(kPrim2DUploadRetrySleep);
        void* data = m_buffer->lock(kPrim2DStreamLockPlain);
        if (data == nullptr) continue;
        std::memcpy(static_cast<std::uint8_t*>(data) + offset, m_vertices, bytes);
        m_buffer->unlock();
        m_uploadPending = false;
        return true;
    }
    m_uploadPending = true;
    return false;
}

void VNPrim2DVertexRegion::clear() {
    if (m_vertices != nullptr) {
        if (m_copyHeap != nullptr) {
            m_copyHeap->free(m_vertices);
        } else {
            std::free(m_vertices);
        }
    }
    m_vertices = nullptr;
    m_copyHeap = nullptr;
    m_firstVertex = 0;
    m_count = 0;
    m_buffer = nullptr;
    m_uploadPending = false;
}

// ---- Pool ------------------------------------------------------------------------------------

VNPrim2DVertexPool::VNPrim2DVertexPool(mgfx::CDX9GraphicsDevice* device) {
    if (device != nullptr) {
        // Without a device the declaration and buffer stay null. Regions can still be allocated
        // with their copies, but uploading them fails.
        m_declaration = device->getVertexDeclaration(kPrim2DElements, 3);
        m_buffer = device->createVertexStream(nullptr, kCapacity * kPrim2DVertexBytes, 0);
    }
    try {
        m_regions.reserve(kReservedRegions);
    } catch (const std::bad_alloc&) {
        // The list grows when it is needed; an allocation that cannot grow it fails.
    }
}

VNPrim2DVertexPool::~VNPrim2DVertexPool() {
    for (VNPrim2DVertexRegion* region : m_regions) {
        // Without this link a region destroyed later frees its own copy instead of calling into
        // the destroyed pool.
        region->m_pool = nullptr;
        region->m_buffer = nullptr;
    }
    if (m_declaration != nullptr) {
        mgfx::CDX9VertexDeclaration* declaration = m_declaration;
        m_declaration = nullptr;
        declaration->release();
    }
    mgfx::safeRelease(m_buffer);
}

bool VNPrim2DVertexPool::allocate(VNPrim2DVertexRegion* region, std::uint32_t count) {
    if (region == nullptr) return false;
    // The other pool is dealt with before this pool's lock is taken, so the two locks are not held
    // together.
    if (region->m_pool != nullptr && region->m_pool != this) region->m_pool->free(region);
    m_lock.acquire();
    // A region that still holds vertices of this pool gives them back first, so that it is
    // never listed twice.
    if (region->m_pool == this) unlist(region);
    // Comes after unlist, which needs the count that clear sets to 0.
    region->clear();
    bool fits = std::uint64_t{m_nextFree} + count <= m_capacity;
    // Compaction is worth its uploads only if the holes make up the difference. With 60000 handed
    // out and all freed, a request for 60000 gives 120000 - 60000 = 60000, which fits. The sums
    // are 64-bit so that a huge count cannot wrap round and seem to fit.
    if (!fits && std::uint64_t{m_nextFree} + count - m_freed <= m_capacity) {
        compact();
        fits = std::uint64_t{m_nextFree} + count <= m_capacity;
    }
    bool listed = false;
    if (fits && region->assign(m_nextFree, count, m_buffer)) {
        try {
            m_regions.push_back(region);
            listed = true;
        } catch (const std::bad_alloc&) {
            // The next free vertex has not moved yet, so dropping the copy undoes the whole
            // allocation.
            region->clear();
        }
    }
    if (listed) {
        region->m_pool = this;
        m_nextFree += count;
    }
    m_lock.release();
    return listed;
}

void VNPrim2DVertexPool::free(VNPrim2DVertexRegion* region) {
    if (region == nullptr) return;
    m_lock.acquire();
    if (region->m_pool == this) unlist(region);
    region->clear();
    m_lock.release();
}

void VNPrim2DVertexPool::unlist(VNPrim2DVertexRegion* region) {
    const auto it = std::find(m_regions.begin(), m_regions.end(), region);
    if (it != m_regions.end()) {
        // The next free vertex stays where it is, even when the last region goes: after 100 are
        // allocated and freed, the next region starts at 100.
        m_freed += region->m_count;
        m_regions.erase(it);
    }
    region->m_pool = nullptr;
}

// Places are computed from the counts alone, and the CPU copies are the source of the uploads, so
// moving a region onto its own old place does no harm. Regions of 10 and 30 with a hole of 20
// between them move from 0 and 30 to 0 and 10, and the next free vertex becomes 40. Changes to a
// copy that were not uploaded yet reach the device too.
void VNPrim2DVertexPool::compact() {
    m_nextFree = 0;
    m_freed = 0;
    for (VNPrim2DVertexRegion* region : m_regions) {
        region->m_firstVertex = m_nextFree;
        m_nextFree += region->m_count;
    }
    // A region whose upload fails stays marked; its next upload puts it in place.
    for (VNPrim2DVertexRegion* region : m_regions) region->upload();
}

std::uint32_t VNPrim2DVertexPool::getCapacity() {
    m_lock.acquire();
    const std::uint32_t capacity = m_capacity;
    m_lock.release();
    return capacity;
}

std::uint32_t VNPrim2DVertexPool::getUsedVertexCount() {
    m_lock.acquire();
    const std::uint32_t used = m_nextFree;
    m_lock.release();
    return used;
}

std::uint32_t VNPrim2DVertexPool::getLiveVertexCount() {
    m_lock.acquire();
    // With 30 vertices handed out and 10 of them freed since the last compaction, 20 are live.
    const std::uint32_t live = m_nextFree - m_freed;
    m_lock.release();
    return live;
}

// ---- The engine's pool -----------------------------------------------------------------------

void createPrim2DVertexPool() {
    // An existing pool is replaced, and if the new one cannot be had there is none afterwards.
    destroyPrim2DVertexPool();
    mgfx::IMemoryAllocator* heap = nullptr;
    VNPrim2DVertexPool* pool =
        defaultHeapNew<VNPrim2DVertexPool>(heap, mgfx::CDX9GraphicsDevice::instance());
    if (pool == nullptr) return;
    g_prim2DPoolHeap = heap;
    g_prim2DPool = pool;
}

void destroyPrim2DVertexPool() {
    VNPrim2DVertexPool* pool = g_prim2DPool;
    if (pool == nullptr) return;
    // Cleared before the destruction, so the getter does not answer a pool that is being taken
    // down.
    g_prim2DPool = nullptr;
    defaultHeapDestroy(pool, g_prim2DPoolHeap);
    g_prim2DPoolHeap = nullptr;
}

VNPrim2DVertexPool* getPrim2DVertexPool() { return g_prim2DPool; }

}  // namespace vantor
