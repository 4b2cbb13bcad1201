// The effect duplicator: entries, placements, culling and the wrapped records.
#include "gfx/effect/effect_duplicator.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "gfx/effect/effect_camera.h"
#include "gfx/effect/effect_system.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kDuplicatorInfo{9, 0};
// Matches the 64-byte placement matrices and the aligned allocation, so rounding the object's size
// up to it keeps the buffer start on the same boundary.
constexpr std::size_t kBufferAlignment = 16;
// The buffer starts behind the object on a matrix boundary.
constexpr std::size_t kHeadBytes =
    (sizeof(CEffectDuplicator) + kBufferAlignment - 1) & ~(kBufferAlignment - 1);
// S_ENTRY stores the capacity in 16 bits; this limit keeps the cast in addEntry lossless.
constexpr std::uint32_t kMaxCapacity = std::numeric_limits<std::uint16_t>::max();

// out = (v0, v1, v2, v3) x m.
void transformRow(float* out, const float* v, const float* m) {
    // Row-vector convention, with the translation in m[12..14]: v = (0, 0, 0, 1) yields that row.
    // out must not overlap v, which is still read after out[0] is written.
    for (int c = 0; c < 4; ++c)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
}

}  // namespace

// ---- Lifetime --------------------------------------------------------------------------------

void CEffectDuplicatorBase::onFinalRelease() { destroy(); }

void CEffectDuplicatorBase::destroy() {
    // The allocator pointer lives in the object, so it is copied out before the destructor ends
    // the object's lifetime.
    IMemoryAllocator* from = allocator;
    // Gives the start of the complete object, the address the allocator returned, whichever base
    // the call came through. It needs the live object, so it precedes the destructor.
    void* memory = dynamic_cast<void*>(this);
    this->~CEffectDuplicatorBase();
    from->free(memory);
}

// The base call frees the memory holding this object, so it comes last and no member may be
// touched after it.
void CEffectDuplicator::destroy() {
    clear();
    CEffectDuplicatorBase::destroy();
}

CEffectDuplicator* createDuplicator(IMemoryAllocator* allocator, std::size_t bytes) {
    if (bytes == 0) return nullptr;
    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system != nullptr ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr) return nullptr;
    // Without this bound the rounding or the added head could wrap around and yield a block far
    // smaller than the buffer it should hold.
    if (bytes > std::numeric_limits<std::size_t>::max() - kHeadBytes - 8) return nullptr;
    // Entries and sorted items hold pointers: the buffer ends on an 8-byte boundary.
    const std::size_t room = (bytes + 7) & ~std::size_t{7};
    void* memory =
        allocator->allocateAligned(kHeadBytes + room, kBufferAlignment, &kDuplicatorInfo);
    if (memory == nullptr) return nullptr;
    auto* duplicator = new (memory) CEffectDuplicator();
    duplicator->allocator = allocator;
    // Both areas start empty at opposite ends; the bytes between matrixCursor and entryTop are the
    // free room.
    duplicator->bufferStart = static_cast<std::uint8_t*>(memory) + kHeadBytes;
    duplicator->bufferEnd = duplicator->bufferStart + room;
    duplicator->matrixCursor = duplicator->bufferStart;
    duplicator->entryTop = duplicator->bufferEnd;
    duplicator->addRef();
    return duplicator;
}

CEffectDuplicator* createDuplicatorFor(IMemoryAllocator* allocator, std::uint32_t sortedItems,
                                       std::uint32_t placements, std::uint32_t records) {
    // With 8-byte pointers a sorted item is 24 bytes, so a placement gets 96: 64 for its matrix
    // and 32 spare, enough for an entry of 24. For example, 10 items and 5 placements give (10 +
    // 20) * 24 = 720 bytes before the records.
    const std::size_t bytes =
        (std::size_t{sortedItems} + std::size_t{placements} * 4) * CEffectDuplicator::kItemBytes +
        std::size_t{records} * CEffectDuplicator::kRecordBytes;
    return createDuplicator(allocator, bytes);
}

// ---- Entries ---------------------------------------------------------------------------------

CEffectDuplicator::S_ENTRY* CEffectDuplicator::addEntry(CEffectObject* effect,
                                                        std::uint32_t capacity, float radius) {
    // The entry keeps the plain effect pointer without taking a reference, so the effect must
    // outlive it. An effect already present gets another entry.
    if (bufferStart == nullptr || effect == nullptr || capacity > kMaxCapacity) return nullptr;
    const std::size_t room = static_cast<std::size_t>(entryTop - matrixCursor);
    if (kMatrixBytes * capacity + kEntryBytes >= room) return nullptr;
    entryTop -= kEntryBytes;
    // matrixCount starts at 0, so a collect skips the entry's placements until the owner raises
    // it.
    auto* entry = new (entryTop) S_ENTRY{effect, reinterpret_cast<float*>(matrixCursor), radius,
                                         static_cast<std::uint16_t>(capacity), 0};
    ++entryCount;
    matrixCursor += kMatrixBytes * capacity;
    // Records of an earlier collect may lie where the placements now go.
    recordCursor = nullptr;
    return entry;
}

CEffectDuplicator::S_ENTRY* CEffectDuplicator::findEntry(const CEffectObject* effect) {
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        if (entryAt(i)->effect == effect) return entryAt(i);
    }
    return nullptr;
}

void CEffectDuplicator::removeEntries(const CEffectObject* effect) {
    // Placements lie in entry order from the start: repack both areas in that order.
    std::uint8_t* write = bufferStart;
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        // Works on a copy whose matrices pointer is rewritten before it is stored. As kept never
        // exceeds i, the store cannot overwrite an entry still to be read.
        S_ENTRY entry = *entryAt(i);
        if (entry.effect == effect) continue;
        const std::size_t bytes = kMatrixBytes * entry.matrixCapacity;
        auto* from = reinterpret_cast<std::uint8_t*>(entry.matrices);
        // The ranges can overlap, hence memmove. Removing a first entry of capacity 2 moves a
        // following one of capacity 3 down 128 bytes, less than its own 192.
        if (from != write && bytes != 0) std::memmove(write, from, bytes);
        entry.matrices = reinterpret_cast<float*>(write);
        write += bytes;
        *entryAt(kept++) = entry;
    }
    entryCount = kept;
    entryTop = bufferEnd - kEntryBytes * kept;
    matrixCursor = write;
    recordCursor = nullptr;
}

void CEffectDuplicator::clear() {
    matrixCursor = bufferStart;
    entryTop = bufferEnd;
    entryCount = 0;
    sortedCount = 0;
    recordCursor = nullptr;
    currentMatrix = nullptr;
}

// ---- Drawing ---------------------------------------------------------------------------------

void CEffectDuplicator::collect(IEffectEngine* list, const CEffectCamera& camera) {
    displayList = list;
    sortedCount = 0;
    recordCursor = nullptr;
    currentMatrix = nullptr;
    const float* clip = camera.effectViewProjection;
    const float* projection = camera.effectProjection;
    auto* items = reinterpret_cast<S_SORTED_ITEM*>(matrixCursor);
    const std::size_t itemRoom = static_cast<std::size_t>(entryTop - matrixCursor) / kItemBytes;

    for (std::uint32_t i = 0; i < entryCount; ++i) {
        S_ENTRY* entry = entryAt(i);
        CEffectContainer* first = entry->effect->getContainer(0);
        if (first == nullptr) continue;
        float node[16];
        first->getNodeMatrix(0, node);
        const float centre[4] = {node[12], node[13], node[14], 1.0f};
        const float r = entry->radius;
        // The radius in clip units, added as a margin on each axis. With r = 2 and projection[0] =
        // 1.5, rx is 3: at w = 10 a centre at x = 12 stays (9 < 10), one at 13.5 is culled.
        const float rx = std::fabs(r * projection[0]);
        const float ry = std::fabs(r * projection[5]);
        const float rz = std::fabs(r * (-projection[10] - projection[11]));
        const std::uint16_t count =
            entry->matrixCount < entry->matrixCapacity ? entry->matrixCount : entry->matrixCapacity;
        for (std::uint16_t j = 0; j < count; ++j) {
            const float* placement = entry->matrices + 16 * j;
            // Written as a negated test so that a NaN weight is skipped too.
            if (!(effectMatrixWeight(placement) > 0.0f)) continue;
            float placed[4];
            float p[4];
            transformRow(placed, centre, placement);
            transformRow(p, placed, clip);
            const float w = std::fabs(p[3]);
            const bool visible = -w < p[2] + rz && p[2] - rz < w && -w < p[0] + rx &&
                                 p[0] - rx < w && -w < p[1] + ry && p[1] - ry < w;
            if (!visible) continue;
            // Running out leaves recordCursor null as well, so registerDraw stays inert until
            // another collect succeeds.
            if (sortedCount >= itemRoom) {
                sortedCount = 0;
                return;
            }
            std::uint32_t at = sortedCount;
            // Insertion sort: with 5 and 9 stored, 7 shifts 9 up and takes its slot. Equal w keeps
            // entry and placement order.
            while (at > 0 && items[at - 1].w > w) {
                items[at] = items[at - 1];
                --at;
            }
            items[at] = S_SORTED_ITEM{entry, placement, w};
            ++sortedCount;
        }
    }

    // Records start behind the items because the loop below still reads the items while records
    // are being written.
    recordCursor = matrixCursor + kItemBytes * sortedCount;
    for (std::uint32_t k = 0; k < sortedCount; ++k) {
        // A fresh copy for each placement, so the transforms do not accumulate.
        CEffectCamera placed(camera);
        transformCameraMatrices(placed, items[k].matrix);
        // Must be set before registerDraws, since registerDraw stores it in each record it wraps.
        currentMatrix = items[k].matrix;
        drawGroup = 0;
        CEffectObject* effect = items[k].entry->effect;
        for (std::uint32_t c = 0; c < effect->getContainerCount(); ++c)
            effect->getContainer(c)->registerDraws(this, &placed);
        // Checked only between placements; registerDraw repeats the test because one placement can
        // register several draws.
        if (static_cast<std::size_t>(entryTop - recordCursor) < kRecordBytes) break;
    }
}

void CEffectDuplicator::registerDraw(std::uint8_t* record, float depth, std::uintptr_t extra) {
    if (recordCursor == nullptr || displayList == nullptr) return;
    if (static_cast<std::size_t>(entryTop - recordCursor) < kRecordBytes) return;
    auto* wrapped = new (recordCursor) S_EFFECT_INDIRECT_RECORD{};
    wrapped->kind = DRAW_KIND_INDIRECT;
    // Only addresses are stored: the original record and the placement matrix must stay in place
    // while the display list uses the wrapped record.
    wrapped->record = record;
    wrapped->matrix = currentMatrix;
    wrapped->meshPart = reinterpret_cast<const S_EFFECT_MESH_PART*>(extra);
    recordCursor += kRecordBytes;
    displayList->registerDraw(reinterpret_cast<std::uint8_t*>(wrapped), depth, drawGroup);
}

}  // namespace mgfx
