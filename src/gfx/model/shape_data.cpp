// Shape data: the shape file reader, position extraction, shape vertex tables and the blend.
#include "gfx/model/shape_data.h"

#include <cstring>
#include <new>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Reads shape files into parts and morphs a model's vertex positions with them. loadShapeData
// checks the header, then shapeReadPart builds each part, copying target and base positions out of
// locked vertex streams into packed arrays. createShapeVertexTable makes a vertex buffer table in
// which the buffers named by prepared parts have their own streams and the others are shared by
// reference. blend writes base plus weighted targets into such a table, so a part has to be
// prepared before the table is made, or the table would still share its buffer with the model.
constexpr S_ALLOCATION_INFO kShapeAllocInfo{7, 0};
constexpr std::uint32_t kShapeFileTag = modelWord("_H9V");
constexpr std::uint32_t kShapeFileVersion = modelWord("0020");
constexpr std::uint32_t kShapePartTag = modelWord("V9HP");
constexpr std::uint32_t kShapePartVersion = modelWord("0010");
constexpr std::uint8_t kShapeUsagePosition = 0;  // library usage code
constexpr std::uint8_t kShapeTypeFloat3 = 2;     // library type code
// Lower than CShapeData::kMaxParts: a file of 33 to 64 parts loads, but createShapeVertexTable
// refuses it because its list of buffer indices has only this many slots.
constexpr std::uint32_t kShapeMaxTableParts = 32;
constexpr std::uint32_t kShapeMaxWeights = 1024;
constexpr float kShapeMinWeight = 0.05f;

// Joins four bytes with the lowest first, so the result depends neither on the alignment of p nor
// on the byte order of the machine. The bytes 14 00 00 00 in hexadecimal give 20.
std::uint32_t shapeWordAt(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool shapeReadAll(IInputStream* stream, void* out, std::uint32_t size) {
    return stream->read(out, 0, size) == size;
}

bool shapeSkipAll(IInputStream* stream, std::uint32_t size) {
    return size == 0 || stream->skip(size) == size;
}

// Where an attribute set keeps its three-float positions.
struct ShapePositionSource {
    CDX9VertexStream* stream = nullptr;
    std::uint32_t stride = 0;
    std::uint32_t bufferIndex = 0;
    std::uint32_t offset = 0;
    std::uint32_t vertices = 0;
};

// False when the set has no usable position element (not an error).
bool shapeFindPositions(const CModelData* model, std::uint32_t set, ShapePositionSource* out) {
    if (model == nullptr || model->attributeSets == nullptr || model->vertexBuffers == nullptr) {
        return false;
    }
    if (set >= model->attributeSets->count) return false;
    const S_MODEL_ATTRIBUTE_SET* attributes = (*model->attributeSets)[set];
    if (attributes == nullptr || attributes->declaration == nullptr) return false;
    S_DX9_GD_VERTEX_ELEMENT elements[65];
    const std::int32_t count = attributes->declaration->getElements(elements);
    for (std::int32_t i = 0; i < count; ++i) {
        const S_DX9_GD_VERTEX_ELEMENT& e = elements[i];
        // Elements of another usage or type are passed over, but the first float3 position decides
        // the outcome: if its buffer or range does not fit, the search ends with false instead of
        // trying later elements.
        if (e.usage != kShapeUsagePosition || e.type != kShapeTypeFloat3) continue;
        if (e.stream >= attributes->bufferCount) return false;
        const std::uint32_t buffer = attributes->buffers()[e.stream];
        if (buffer >= model->vertexBuffers->count) return false;
        const S_MODEL_VERTEX_BUFFER& entry = (*model->vertexBuffers)[buffer];
        if (entry.stream == nullptr || entry.stride == 0) return false;
        // All 12 bytes must lie inside one vertex, and the 64-bit sum cannot wrap. Offset 4 in a
        // stride of 20 ends at 16 and passes; offset 12 ends at 24 and is refused.
        if (std::uint64_t{e.offset} + 12 > entry.stride) return false;
        out->stream = entry.stream;
        out->stride = entry.stride;
        out->bufferIndex = buffer;
        out->offset = e.offset;
        out->vertices = entry.stream->m_size / entry.stride;
        return true;
    }
    return false;
}

// Copies the set's positions as (x, y, z, 0) into a new 128-byte aligned array. False only
// when the array cannot be had; a set without positions leaves the record empty.
bool shapeExtractPositions(const CModelData* model, std::uint32_t set, IMemoryAllocator* allocator,
                           ICreateModelDataCallBack* callback, S_SHAPE_POSITIONS* out,
                           ShapePositionSource* where) {
    out->positions = nullptr;
    out->count = 0;
    ShapePositionSource source;
    if (!shapeFindPositions(model, set, &source)) return true;
    if (where != nullptr) *where = source;
    if (source.vertices == 0) return true;
    auto* positions = static_cast<float*>(
        allocator->allocateAligned(std::size_t{source.vertices} * 16, 128, &kShapeAllocInfo));
    if (positions == nullptr) return false;
    void* locked = nullptr;
    if (callback != nullptr) {
        callback->lockStream(&locked, 0, source.stream);
    } else {
        locked = source.stream->lock(0);
    }
    if (locked == nullptr) {
        allocator->free(positions);
        return true;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(locked);
    for (std::uint32_t i = 0; i < source.vertices; ++i) {
        // Source vertices are stride bytes apart, results four floats apart. With stride 20 and
        // offset 4, vertex 2 is read from byte 44 and lands in floats 8 to 10.
        std::memcpy(positions + 4 * std::size_t{i},
                    bytes + std::size_t{i} * source.stride + source.offset, 12);
        positions[4 * std::size_t{i} + 3] = 0.0f;
    }
    if (callback != nullptr) {
        callback->unlockStream(source.stream);
    } else {
        source.stream->unlock();
    }
    out->positions = positions;
    out->count = source.vertices;
    return true;
}

// 1 prepared, 0 prepared before, -1 the positions could not be allocated.
int shapePrepareBase(CShapePartData* part, CModelData* base, IMemoryAllocator* allocator,
                     ICreateModelDataCallBack* callback) {
    // A stored record marks the part as prepared even when it holds no positions, so a later call
    // with another model changes nothing.
    if (part->base != nullptr) return 0;
    auto* record = static_cast<S_SHAPE_POSITIONS*>(
        allocator->allocate(sizeof(S_SHAPE_POSITIONS), &kShapeAllocInfo));
    if (record == nullptr) return -1;
    ShapePositionSource where;
    if (!shapeExtractPositions(base, part->attributeSet, allocator, callback, record, &where)) {
        allocator->free(record);
        return -1;
    }
    part->base = record;
    // Without a position element both indices keep their -1, which makes blend return at once and
    // createShapeVertexTable ignore the part.
    if (where.stream != nullptr) {
        part->bufferIndex = static_cast<std::int32_t>(where.bufferIndex);
        part->positionOffset = static_cast<std::int32_t>(where.offset);
    }
    return 1;
}

IMemoryAllocator* shapeAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// Reads a 20-byte head, one word per target and the embedded target models from the current stream
// position. Returns the part with one reference, or null with its allocations given back. partSize
// receives the size the head declares, which loadShapeData needs to find the next part.
CShapePartData* shapeReadPart(IInputStream* stream, CModelData* base, CDX9GraphicsDevice* device,
                              IMemoryAllocator* allocator, ICreateModelDataCallBack* callback,
                              std::uint32_t* partSize) {
    std::uint8_t head[20];
    if (!shapeReadAll(stream, head, sizeof head)) return nullptr;
    if (shapeWordAt(head) != kShapePartTag || shapeWordAt(head + 4) != kShapePartVersion) {
        return nullptr;
    }
    // The count is the low half of this word. It is bounded here because blend keeps its chosen
    // targets in stack arrays of kMaxTargets entries.
    const std::uint32_t targets = shapeWordAt(head + 16) & 0xFFFF;
    if (targets > CShapePartData::kMaxTargets) return nullptr;
    *partSize = shapeWordAt(head + 8);

    void* memory = allocator->allocate(sizeof(CShapePartData), &kShapeAllocInfo);
    if (memory == nullptr) return nullptr;
    auto* part = new (memory) CShapePartData();
    part->allocator = allocator;
    // The first reference is taken before any step that can fail, so each release() below is the
    // last one and frees the part with whatever it holds by then.
    part->addRef();
    part->attributeSet = static_cast<std::uint16_t>(shapeWordAt(head + 12) >> 16);
    if (targets > 0) {
        // Zeroed so that targets not yet read have null positions, which onFinalRelease skips if a
        // later model fails to load.
        part->targets = static_cast<S_SHAPE_POSITIONS*>(
            allocator->allocateZeroed(sizeof(S_SHAPE_POSITIONS) * targets, &kShapeAllocInfo));
        if (part->targets == nullptr) {
            part->release();
            return nullptr;
        }
        part->targetCount = targets;
    }
    // One word per target, not used here.
    if (!shapeSkipAll(stream, 4 * targets)) {
        part->release();
        return nullptr;
    }
    for (std::uint32_t j = 0; j < targets; ++j) {
        CModelData* model = CModelData::CreateModelData(stream, device, allocator, callback);
        if (model == nullptr) {
            part->release();
            return nullptr;
        }
        const bool ok =
            shapeExtractPositions(model, 0, allocator, callback, &part->targets[j], nullptr);
        model->release();
        if (!ok) {
            part->release();
            return nullptr;
        }
    }
    if (base != nullptr && shapePrepareBase(part, base, allocator, callback) < 0) {
        part->release();
        return nullptr;
    }
    return part;
}

}  // namespace

// Serves parts loaded without a base. onFinalRelease frees the record through the part's own
// allocator, so memory passed here has to be compatible with it.
bool CShapePartData::prepareBase(CModelData* model, IMemoryAllocator* memory,
                                 ICreateModelDataCallBack* callback) {
    IMemoryAllocator* from = memory != nullptr ? memory : allocator;
    if (from == nullptr) return false;
    return shapePrepareBase(this, model, from, callback) != 0;
}

// Each call starts again from the base positions, so results do not build up from one call to the
// next, and zero weights restore the base shape. Only the 12 position bytes of a vertex are
// written; the rest of the stream must already hold the model's data, which shapeStreamCopy sees
// to.
void CShapePartData::blend(SShapeVertexTable* table, const float* weights, std::uint32_t count) {
    if (bufferIndex < 0 || positionOffset < 0 || base == nullptr || base->positions == nullptr) {
        return;
    }
    if (table == nullptr || static_cast<std::uint32_t>(bufferIndex) >= table->count) return;
    const S_MODEL_VERTEX_BUFFER& entry = (*table)[static_cast<std::uint32_t>(bufferIndex)];
    if (entry.stream == nullptr || entry.stride == 0) return;
    const std::uint32_t offset = static_cast<std::uint32_t>(positionOffset);
    if (std::uint64_t{offset} + 12 > entry.stride) return;

    // Reduced step by step to the shortest array in use, so no read or write leaves an array.
    // Three vertices in the stream and two in a used target give 2, and vertex 2 keeps its old
    // bytes. A skipped target does not shorten it.
    std::uint32_t vertices = entry.stream->m_size / entry.stride;
    if (base->count < vertices) vertices = base->count;
    const float* chosen[kMaxTargets];
    float chosenWeight[kMaxTargets];
    std::uint32_t used = 0;
    std::uint32_t limit = count < targetCount ? count : targetCount;
    if (limit > kShapeMaxWeights) limit = kShapeMaxWeights;
    for (std::uint32_t j = 0; j < limit && weights != nullptr; ++j) {
        // Written as a negated comparison so that a NaN weight is skipped as well; negative
        // weights are dropped too.
        if (!(weights[j] >= kShapeMinWeight)) continue;
        const S_SHAPE_POSITIONS& target = targets[j];
        // A target without positions adds nothing.
        if (target.positions == nullptr) continue;
        if (target.count < vertices) vertices = target.count;
        chosen[used] = target.positions;
        chosenWeight[used] = weights[j];
        ++used;
    }
    if (vertices == 0) return;
    auto* bytes = static_cast<std::uint8_t*>(entry.stream->lock(1));
    if (bytes == nullptr) return;
    // Four lanes per vertex (the fourth is the zero pad) and four vertices at a time, so that
    // each weighted target is a few independent vector steps; each sum keeps the order
    // base + w0 t0 + w1 t1 + ...
    const float* from = base->positions;
    constexpr std::uint32_t kGroup = 4;
    std::uint32_t i = 0;
    // Runs while a whole group fits: with 10 vertices this handles 0 to 7 and the loop after it 8
    // and 9.
    for (; i + kGroup <= vertices; i += kGroup) {
        const std::size_t at = 4 * std::size_t{i};
        float p[4 * kGroup];
        std::memcpy(p, from + at, sizeof p);
        for (std::uint32_t k = 0; k < used; ++k) {
            const float w = chosenWeight[k];
            const float* t = chosen[k] + at;
            for (std::uint32_t c = 0; c < 4 * kGroup; ++c) p[c] += w * t[c];
        }
        for (std::uint32_t v = 0; v < kGroup; ++v) {
            // Takes three of the four lanes, so the pad never overwrites the bytes after the
            // position.
            std::memcpy(bytes + std::size_t{i + v} * entry.stride + offset, p + 4 * v, 12);
        }
    }
    for (; i < vertices; ++i) {
        const std::size_t at = 4 * std::size_t{i};
        float p[4] = {from[at], from[at + 1], from[at + 2], from[at + 3]};
        for (std::uint32_t k = 0; k < used; ++k) {
            const float w = chosenWeight[k];
            const float* t = chosen[k] + at;
            for (int c = 0; c < 4; ++c) p[c] += w * t[c];
        }
        std::memcpy(bytes + std::size_t{i} * entry.stride + offset, p, 12);
    }
    entry.stream->unlock();
}

// Runs when the last reference is gone. The allocator is copied out first because the member no
// longer exists once the destructor has run, and the memory is freed after that.
void CShapePartData::onFinalRelease() {
    IMemoryAllocator* memory = allocator;
    if (base != nullptr) {
        if (base->positions != nullptr) memory->free(base->positions);
        memory->free(base);
    }
    if (targets != nullptr) {
        for (std::uint32_t j = 0; j < targetCount; ++j) {
            if (targets[j].positions != nullptr) memory->free(targets[j].positions);
        }
        memory->free(targets);
    }
    this->~CShapePartData();
    memory->free(this);
}

namespace {

// A new stream of the same size filled from the given one, its usage made dynamic; null when
// it cannot be had.
CDX9VertexStream* shapeStreamCopy(CDX9VertexStream* from) {
    CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance();
    if (device == nullptr || from == nullptr) return nullptr;
    void* data = from->lock(0);
    if (data == nullptr) return nullptr;
    // Clears bits 1 to 7 and sets bit 0, keeping the higher bits as they are: 0x108 becomes 0x101.
    const std::uint32_t usage = (from->m_usage & ~0xFEu) | 1u;
    CDX9VertexStream* made = device->createVertexStream(data, from->m_size, usage);
    from->unlock();
    return made;
}

}  // namespace

// Needs prepared parts and a model laid out like the base they were prepared from, since only
// buffer indices link the two. The caller returns the table through releaseShapeVertexTable.
SShapeVertexTable* CShapeData::createShapeVertexTable(CModelData* model) {
    if (model == nullptr || model->vertexBuffers == nullptr) return nullptr;
    if (partCount > kShapeMaxTableParts) return nullptr;
    std::int32_t animated[kShapeMaxTableParts];
    std::uint32_t animatedCount = 0;
    for (std::uint32_t i = 0; i < partCount; ++i) {
        if (parts[i] != nullptr) animated[animatedCount++] = parts[i]->bufferIndex;
    }
    const std::uint32_t count = model->vertexBuffers->count;
    const std::size_t bytes = 8 + sizeof(S_MODEL_VERTEX_BUFFER) * std::size_t{count};
    auto* table =
        static_cast<SShapeVertexTable*>(allocator->allocateZeroed(bytes, &kShapeAllocInfo));
    if (table == nullptr) return nullptr;
    // Counts only entries that own a reference. If copying buffer 2 fails, count is 2, and the
    // release drops just entries 0 and 1, not the borrowed pointer already written into entry 2.
    table->count = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_MODEL_VERTEX_BUFFER& from = (*model->vertexBuffers)[i];
        S_MODEL_VERTEX_BUFFER& to = (*table)[i];
        to = from;
        bool isAnimated = false;
        for (std::uint32_t k = 0; k < animatedCount; ++k) {
            if (animated[k] >= 0 && static_cast<std::uint32_t>(animated[k]) == i) isAnimated = true;
        }
        if (!isAnimated || from.stream == nullptr) {
            if (from.stream != nullptr) from.stream->addRef();
            table->count = i + 1;
            continue;
        }
        CDX9VertexStream* made = shapeStreamCopy(from.stream);
        if (made == nullptr) {
            releaseShapeVertexTable(table);
            return nullptr;
        }
        to.stream = made;
        table->count = i + 1;
    }
    return table;
}

// The table must come from this model: an entry that still holds the same stream pointer is a
// shared one, and a differing pointer is what marks a buffer as animated. The copy is made before
// the old reference is dropped, so a failure leaves that entry unchanged.
bool CShapeData::privatiseAnimatedStreams(CModelData* model, const SShapeVertexTable* table) {
    if (model == nullptr || model->vertexBuffers == nullptr || table == nullptr) return false;
    const std::uint32_t count =
        table->count < model->vertexBuffers->count ? table->count : model->vertexBuffers->count;
    for (std::uint32_t i = 0; i < count; ++i) {
        CDX9VertexStream*& drawn = (*model->vertexBuffers)[i].stream;
        if (drawn == nullptr || (*table)[i].stream == drawn) continue;  // not animated
        CDX9VertexStream* made = shapeStreamCopy(drawn);
        if (made == nullptr) return false;
        drawn->release();
        drawn = made;
    }
    return true;
}

void CShapeData::releaseShapeVertexTable(SShapeVertexTable* table) {
    if (table == nullptr) return;
    for (std::uint32_t i = 0; i < table->count; ++i) {
        if ((*table)[i].stream != nullptr) (*table)[i].stream->release();
    }
    allocator->free(table);
}

// Parts hold their own counts, so a part referenced elsewhere outlives the shape data. After a
// failed load partCount covers just the parts that were read.
void CShapeData::onFinalRelease() {
    IMemoryAllocator* memory = allocator;
    if (parts != nullptr) {
        for (std::uint32_t i = 0; i < partCount; ++i) {
            if (parts[i] != nullptr) parts[i]->release();
        }
        memory->free(parts);
    }
    this->~CShapeData();
    memory->free(this);
}

CShapeData* loadShapeData(IInputStream* stream, CModelData* base, CDX9GraphicsDevice* device,
                          IMemoryAllocator* allocator, ICreateModelDataCallBack* callback) {
    allocator = shapeAllocator(allocator);
    if (stream == nullptr || allocator == nullptr) return nullptr;
    void* memory = allocator->allocate(sizeof(CShapeData), &kShapeAllocInfo);
    if (memory == nullptr) return nullptr;
    std::uint8_t header[16];
    if (!shapeReadAll(stream, header, sizeof header) || shapeWordAt(header) != kShapeFileTag ||
        shapeWordAt(header + 4) != kShapeFileVersion) {
        allocator->free(memory);
        return nullptr;
    }
    const std::uint32_t totalSize = shapeWordAt(header + 8);
    const std::uint32_t count = static_cast<std::uint32_t>(header[14]) | header[15] << 8;
    if (count > CShapeData::kMaxParts) {
        allocator->free(memory);
        return nullptr;
    }
    std::uint32_t offsets[CShapeData::kMaxParts];
    std::uint8_t raw[4 * CShapeData::kMaxParts];
    if (!shapeReadAll(stream, raw, 4 * count)) {
        allocator->free(memory);
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) offsets[i] = shapeWordAt(raw + 4 * i);
    // First byte after the offset table: two parts give 16 + 8 = 24. The first part may start
    // later, and the bytes between are skipped, but an earlier offset is refused.
    const std::uint32_t tableEnd = 16 + 4 * count;
    if (count > 0 && (offsets[0] < tableEnd || !shapeSkipAll(stream, offsets[0] - tableEnd))) {
        allocator->free(memory);
        return nullptr;
    }

    auto* shape = new (memory) CShapeData();
    shape->allocator = allocator;
    shape->addRef();
    if (count > 0) {
        shape->parts = static_cast<CShapePartData**>(
            allocator->allocateZeroed(sizeof(CShapePartData*) * count, &kShapeAllocInfo));
        if (shape->parts == nullptr) {
            shape->release();
            return nullptr;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t partSize = 0;
        CShapePartData* part = shapeReadPart(stream, base, device, allocator, callback, &partSize);
        if (part == nullptr) {
            shape->release();
            return nullptr;
        }
        shape->parts[i] = part;
        // Raised only after the part is stored, so release() on a failure drops exactly the parts
        // read so far.
        shape->partCount = i + 1;
        // Offsets count from the start of the file, and the last part is bounded by totalSize.
        // Testing the order first keeps the unsigned differences from wrapping: with offsets 100
        // and 180 and a part of 64 bytes, 16 bytes are skipped.
        const std::uint32_t end = i + 1 < count ? offsets[i + 1] : totalSize;
        // The next part starts at its offset; a part that ends past it fails.
        if (end < offsets[i] || end - offsets[i] < partSize ||
            !shapeSkipAll(stream, end - offsets[i] - partSize)) {
            shape->release();
            return nullptr;
        }
    }
    return shape;
}

}  // namespace mgfx
