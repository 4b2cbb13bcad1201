// Effect mesh files: the checked read of the whole file, the container and its default buffers.
#include "gfx/effect/effect_mesh.h"

#include <cstring>
#include <new>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/particle/effect.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kEffectMeshInfo{9, 0};
// Both read loops ask for this many bytes at a time, so memory grows with the data that really
// arrives and not with a size the file claims.
constexpr std::uint32_t kEffectMeshChunk = 4096;
// The largest byte count that fits the 32-bit sizes of the streams and buffers. It is a 64-bit
// constant so that widened products can be compared with it before they are narrowed.
constexpr std::uint64_t kEffectMeshWordLimit = 0xFFFFFFFFu;
constexpr std::uint32_t kEffectMeshEndStream = 0xFF;

// The 64-byte instance record on stream 1: the 3 x 4 transform rows, colour and texture
// coordinate (library type codes 3 FLOAT4 and 7 SHORT4).
constexpr S_DX9_GD_VERTEX_ELEMENT kEffectMeshInstance[kEffectMeshInstanceElements] = {
    {1, 0, 3, 0, 1, 0},  {1, 16, 3, 0, 2, 0}, {1, 32, 3, 0, 7, 0},
    {1, 48, 7, 0, 10, 1}, {1, 56, 7, 0, 5, 3},
};

// Copies the word instead of casting the pointer, because elements and vertex data of odd lengths
// can leave a record unaligned. The caller must already know that 4 bytes are there.
std::uint32_t meshWordAt(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// Everything left in the stream; false when it holds more than a 32-bit count.
bool readMeshRest(IInputStream& stream, std::vector<std::uint8_t>& out) {
    for (;;) {
        const std::size_t at = out.size();
        // Tested before growing, so the offset passed to read() and the final size both still fit
        // 32 bits.
        if (at > kEffectMeshWordLimit - kEffectMeshChunk) return false;
        out.resize(at + kEffectMeshChunk);
        const std::uint32_t got =
            stream.read(out.data(), static_cast<std::uint32_t>(at), kEffectMeshChunk);
        // Cuts the vector back to what arrived: at 4096 with 100 bytes read it goes to 8192 and
        // then to 4196. A count above the request is clamped, so the vector cannot claim bytes the
        // buffer never had.
        out.resize(at + (got < kEffectMeshChunk ? got : kEffectMeshChunk));
        // A short read does not end the loop; a read of nothing does.
        if (got == 0) break;
    }
    std::uint8_t byte = 0;
    // Collects whatever single-byte reads still deliver after a block read has answered 0. With
    // nothing left the loop ends at once.
    while (stream.readByte(byte) == 1) {
        if (out.size() >= kEffectMeshWordLimit) return false;
        out.push_back(byte);
    }
    return true;
}

// Whether count x size bytes stay within 32 bits and within the bytes left.
bool meshDataFits(std::uint32_t count, std::uint32_t size, std::uint64_t& at, std::uint64_t end) {
    // Widened before multiplying: 0x80000000 x 2 is 0x100000000 here but would wrap to 0 in 32
    // bits and seem to fit.
    const std::uint64_t bytes = std::uint64_t{count} * size;
    // The subtraction relies on at <= end, which the caller's checks and the step below keep true.
    if (bytes > kEffectMeshWordLimit || bytes > end - at) return false;
    at += bytes;
    return true;
}

// Every record of the file behind its header, against the bytes there are.
bool meshFileFits(const std::vector<std::uint8_t>& rest, std::uint32_t meshes,
                  std::uint32_t parts) {
    const std::uint64_t end = rest.size();
    std::uint64_t at = 0;
    for (std::uint32_t m = 0; m < meshes; ++m) {
        if (end - at < 4) return false;
        const std::uint32_t elements = meshWordAt(rest.data() + at);
        at += 4;
        // The element limit is tested first, so the 32-bit sum stays small: at most 11 x 8 + 16 =
        // 104 bytes.
        if (elements > kEffectMeshMaxElements || end - at < elements * 8u + 16u) return false;
        at += elements * 8u;
        // Four words: vertex count, stride, index count and index format. The vertex data follows
        // them directly, then the index data.
        const std::uint8_t* desc = rest.data() + at;
        at += 16;
        // The order matters: the first call moves at past the vertex data, so the second measures
        // the index data from there.
        if (!meshDataFits(meshWordAt(desc), meshWordAt(desc + 4), at, end) ||
            !meshDataFits(meshWordAt(desc + 8), effectMeshIndexSize(meshWordAt(desc + 12)), at,
                          end)) {
            return false;
        }
    }
    // Counts the whole records that remain instead of multiplying: 79 bytes hold 4 records of 16,
    // so a count of 5 is refused. Bytes behind the last record are accepted.
    if ((end - at) / kEffectMeshPartBytes < parts) return false;
    for (std::uint32_t p = 0; p < parts; ++p) {
        // Mesh indices start at 0, so with 3 meshes an index of 3 is refused, and a file without
        // meshes can have no sub-meshes.
        if (meshWordAt(rest.data() + at + p * kEffectMeshPartBytes) >= meshes) return false;
    }
    return true;
}

// At most limit bytes of another stream, so that a callback cannot read past its data.
class EffectMeshDataStream : public IInputStream {
public:
    EffectMeshDataStream(IInputStream& inner, std::uint32_t limit) : m_inner(inner), m_left(limit) {}

    std::uint32_t readByte(std::uint8_t& out) override {
        // The limit is tested before the inner stream is touched, so the byte that belongs to the
        // next record stays there. The budget shrinks only when a byte arrived.
        if (m_left == 0 || m_inner.readByte(out) != 1) return 0;
        --m_left;
        return 1;
    }
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override {
        if (size > m_left) size = m_left;
        std::uint32_t got = size == 0 ? 0 : m_inner.read(buffer, offset, size);
        // Keeps m_left from wrapping below zero if the inner stream reports more than it was asked
        // for.
        if (got > size) got = size;
        m_left -= got;
        return got;
    }
    // Consumes what the callback left; false when the inner stream ends first.
    bool finish() {
        // The skipped bytes go through a small stack buffer, so finishing a large unread remainder
        // needs no allocation.
        std::uint8_t scratch[256];
        while (m_left > 0) {
            const std::uint32_t n = m_left < sizeof scratch ? m_left : sizeof scratch;
            if (!readEffectStream(m_inner, scratch, n)) return false;
            m_left -= n;
        }
        return true;
    }

private:
    IInputStream& m_inner;
    std::uint32_t m_left;
};

// size bytes from the stream, grown as they arrive so a false size never reserves memory.
bool readMeshBytes(IInputStream& input, std::uint32_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    while (out.size() < size) {
        const std::size_t at = out.size();
        // The last piece is just the remainder: 5000 bytes arrive as 4096 and then 904.
        const std::size_t n = size - at < kEffectMeshChunk ? size - at : kEffectMeshChunk;
        out.resize(at + n);
        if (!readEffectStream(input, out.data() + at, static_cast<std::uint32_t>(n))) return false;
    }
    return true;
}

}  // namespace

// The file check, readMesh and the default callback all take the index size from here. They must
// agree, or the records behind the index data would be read from the wrong place.
std::uint32_t effectMeshIndexSize(std::uint32_t format) {
    return format == 2 ? 4 : format == 1 ? 2 : 1;
}

// Makes the buffer without initial data, then reads the file's bytes straight into the locked
// memory, with no copy in between. The outputs are cleared first and set again only after success,
// so a failed call hands out no stream.
bool CDefaultEffectMeshCallBack::createVertexBuffer(CDX9VertexStream** stream,
                                                    std::uint32_t* offset,
                                                    std::uint32_t* bytesRead,
                                                    const S_EFFECT_MESH_VERTEX_DESC& desc,
                                                    IInputStream* input,
                                                    CDX9GraphicsDevice* device) {
    *stream = nullptr;
    *offset = 0;
    *bytesRead = 0;
    const std::uint64_t size = std::uint64_t{desc.count} * desc.stride;
    if (input == nullptr || device == nullptr || size > kEffectMeshWordLimit) return false;
    CDX9VertexStream* made =
        device->createVertexStream(nullptr, static_cast<std::uint32_t>(size), 0);
    if (made == nullptr) return false;
    // A mesh without vertex bytes skips the lock and the read and still succeeds with an empty
    // buffer.
    void* at = size > 0 ? made->lock(1) : nullptr;
    const bool ok =
        size == 0 || (at != nullptr && readEffectStream(*input, at, static_cast<std::uint32_t>(size)));
    // Unlocks after a failed read too, before the buffer is released.
    if (at != nullptr) made->unlock();
    if (!ok) {
        made->release();
        return false;
    }
    *stream = made;
    *bytesRead = static_cast<std::uint32_t>(size);
    return true;
}

// Unlike the vertex path, this collects the bytes in memory first, because one-byte indices have
// to be widened before the buffer is made. The reported byte count is what was taken from the
// file: four one-byte indices answer 4 although the buffer holds 8 bytes.
bool CDefaultEffectMeshCallBack::createIndexBuffer(CDX9IndexStream** stream, std::uint32_t* offset,
                                                   std::uint32_t* bytesRead,
                                                   const S_EFFECT_MESH_INDEX_DESC& desc,
                                                   IInputStream* input,
                                                   CDX9GraphicsDevice* device) {
    *stream = nullptr;
    *offset = 0;
    *bytesRead = 0;
    const std::uint32_t indexSize = effectMeshIndexSize(desc.format);
    const std::uint64_t size = std::uint64_t{desc.count} * indexSize;
    if (input == nullptr || device == nullptr || size > kEffectMeshWordLimit) return false;
    std::vector<std::uint8_t> bytes;
    if (!readMeshBytes(*input, static_cast<std::uint32_t>(size), bytes)) return false;
    if (indexSize == 1) {
        std::vector<std::uint8_t> wide(bytes.size() * 2, 0);
        // The low byte comes first and the high byte stays 0, so 0xFE is stored as FE 00 and keeps
        // its value.
        for (std::size_t i = 0; i < bytes.size(); ++i) wide[2 * i] = bytes[i];
        bytes.swap(wide);
    }
    // Widening doubles the size, so a count that fitted before may not fit now: 0x80000000
    // one-byte indices would need 0x100000000 bytes.
    if (bytes.size() > kEffectMeshWordLimit) return false;
    CDX9IndexStream* made = device->createIndexStream(
        bytes.data(), static_cast<std::uint32_t>(bytes.size()), indexSize == 4 ? 2 : 1, 0);
    if (made == nullptr) return false;
    *stream = made;
    *bytesRead = static_cast<std::uint32_t>(size);
    return true;
}

// Releases just the completed entries. Entries from m_meshCount on are raw memory or were already
// emptied by readMesh. Sub-meshes own nothing; they point into the mesh array.
CEffectMeshContainer::~CEffectMeshContainer() {
    for (std::uint32_t i = 0; i < m_meshCount; ++i) releaseMesh(m_meshes[i]);
}

void CEffectMeshContainer::onFinalRelease() {
    // Copied out first, because the member is gone once the destructor has run. The object was
    // built by placement in the allocator's block, so it is destroyed by hand and the block,
    // arrays included, is freed in one call.
    IMemoryAllocator* owner = m_allocator;
    this->~CEffectMeshContainer();
    owner->free(this);
}

void CEffectMeshContainer::releaseMesh(S_EFFECT_MESH& mesh) {
    safeRelease(mesh.declaration);
    safeRelease(mesh.vertexStream);
    safeRelease(mesh.indexStream);
}

bool CEffectMeshContainer::readMesh(S_EFFECT_MESH& mesh, CDX9GraphicsDevice* device,
                                    IInputStream* stream,
                                    ICreateEffectMeshContainerCallBack* callback) {
    // The entry may be raw memory. Clearing it first means that releaseMesh on the failure path
    // meets only objects this call made.
    mesh = S_EFFECT_MESH{};
    if (device == nullptr || stream == nullptr || callback == nullptr) return false;
    std::uint8_t countBytes[4];
    if (!readEffectStream(*stream, countBytes, 4)) return false;
    const std::uint32_t count = meshWordAt(countBytes);
    // Also guards the array below, which has room for 5 + 11 = 16 elements.
    if (count > kEffectMeshMaxElements) return false;
    S_DX9_GD_VERTEX_ELEMENT elements[kEffectMeshInstanceElements + kEffectMeshMaxElements];
    std::memcpy(elements, kEffectMeshInstance, sizeof kEffectMeshInstance);
    // The file's elements are read directly behind the five instance elements, so one array can be
    // handed to the device.
    S_DX9_GD_VERTEX_ELEMENT* file = elements + kEffectMeshInstanceElements;
    std::uint8_t descBytes[16];
    if (!readEffectStream(*stream, file, count * 8u) ||
        !readEffectStream(*stream, descBytes, sizeof descBytes)) {
        return false;
    }
    // The end marker closes the file's list; every element is the mesh's, on stream 0.
    std::uint32_t used = 0;
    while (used < count && file[used].stream != kEffectMeshEndStream) file[used++].stream = 0;
    const S_EFFECT_MESH_VERTEX_DESC vertices{meshWordAt(descBytes), meshWordAt(descBytes + 4)};
    const S_EFFECT_MESH_INDEX_DESC indices{meshWordAt(descBytes + 8), meshWordAt(descBytes + 12)};
    const std::uint64_t vertexBytes = std::uint64_t{vertices.count} * vertices.stride;
    const std::uint64_t indexBytes =
        std::uint64_t{indices.count} * effectMeshIndexSize(indices.format);
    // Repeats the size limit of the whole-file check, because this method is public and can be
    // called without it. The casts to 32 bits below depend on it.
    if (vertexBytes > kEffectMeshWordLimit || indexBytes > kEffectMeshWordLimit) return false;

    // The end marker is not counted: two elements and a marker in the file give 5 + 2 = 7.
    mesh.declaration = device->getVertexDeclaration(elements, kEffectMeshInstanceElements + used);
    bool ok = mesh.declaration != nullptr;
    std::uint32_t read = 0;
    if (ok) {
        EffectMeshDataStream data(*stream, static_cast<std::uint32_t>(vertexBytes));
        // A callback that reports success without a stream still fails. finish() then skips what
        // the callback left unread, so the index data starts at the right byte; the reported count
        // in read is not consulted.
        ok = callback->createVertexBuffer(&mesh.vertexStream, &mesh.vertexOffset, &read, vertices,
                                          &data, device) &&
             mesh.vertexStream != nullptr && data.finish();
    }
    if (ok) {
        EffectMeshDataStream data(*stream, static_cast<std::uint32_t>(indexBytes));
        ok = callback->createIndexBuffer(&mesh.indexStream, &mesh.indexBase, &read, indices, &data,
                                         device) &&
             mesh.indexStream != nullptr && data.finish();
    }
    // Covers a callback that stored a stream and then answered false: that stream is released here
    // together with the declaration and any earlier stream.
    if (!ok) {
        releaseMesh(mesh);
        return false;
    }
    mesh.stride = vertices.stride;
    return true;
}

bool CEffectMeshContainer::readMeshPart(S_EFFECT_MESH_PART& part,
                                        const CEffectMeshContainer& container,
                                        IInputStream* stream) {
    std::uint8_t bytes[kEffectMeshPartBytes];
    if (stream == nullptr || !readEffectStream(*stream, bytes, sizeof bytes)) return false;
    const std::uint32_t index = meshWordAt(bytes);
    // Compares with the meshes completed so far, so the meshes must be read before the sub-meshes.
    // On failure part is left untouched.
    if (index >= container.m_meshCount) return false;
    // Points into the container's own array, so a sub-mesh is valid only as long as its container
    // lives.
    part.mesh = &container.m_meshes[index];
    part.primitiveType = meshWordAt(bytes + 4);
    std::memcpy(&part.minVertex, bytes + 8, 2);
    std::memcpy(&part.vertexCount, bytes + 10, 2);
    std::memcpy(&part.startIndex, bytes + 12, 2);
    std::memcpy(&part.indexCount, bytes + 14, 2);
    return true;
}

// Works in two passes. The stream is drained into memory and all records are checked there; then
// one block is allocated and the records are read again from memory to build the entries. A later
// failure, such as a buffer that cannot be made, releases the half-built container, which frees
// what was completed.
CEffectMeshContainer* CEffectMeshContainer::CreateEffectMeshContainer(
    CDX9GraphicsDevice* device, IInputStream* stream, IMemoryAllocator* allocator,
    ICreateEffectMeshContainerCallBack* callback) {
    if (stream == nullptr || device == nullptr) return nullptr;
    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system != nullptr ? system->getAllocator() : nullptr;
        if (allocator == nullptr) return nullptr;
    }
    // Lives on this call's stack, which is enough because the container does not keep the
    // callback.
    CDefaultEffectMeshCallBack fallback;
    if (callback == nullptr) callback = &fallback;

    std::uint8_t header[kEffectMeshHeaderBytes];
    // The tag must match and the second word must be 0. The third word is not examined; the two
    // 16-bit counts fill the fourth.
    if (!readEffectStream(*stream, header, sizeof header) || meshWordAt(header) != kEffectMeshTag ||
        meshWordAt(header + 4) != 0) {
        return nullptr;
    }
    std::uint16_t meshes = 0, parts = 0;
    std::memcpy(&meshes, header + 12, 2);
    std::memcpy(&parts, header + 14, 2);
    std::vector<std::uint8_t> rest;
    if (!readMeshRest(*stream, rest) || !meshFileFits(rest, meshes, parts)) return nullptr;

    // Adding 15 and clearing the low four bits rounds up to a multiple of 16: 40 becomes 48, and
    // 48 stays 48.
    const std::size_t meshesAt = (sizeof(CEffectMeshContainer) + 15) & ~std::size_t{15};
    const std::size_t partsAt = (meshesAt + meshes * sizeof(S_EFFECT_MESH) + 15) & ~std::size_t{15};
    const std::size_t total = (partsAt + parts * sizeof(S_EFFECT_MESH_PART) + 15) & ~std::size_t{15};
    // The first request to the allocator; a file refused above has cost it nothing.
    auto* block = static_cast<std::uint8_t*>(allocator->allocateAligned(total, 16, &kEffectMeshInfo));
    if (block == nullptr) return nullptr;
    // Constructs the object alone. Both arrays stay raw and both counts stay 0 until the loops
    // below fill the entries.
    auto* container = new (block) CEffectMeshContainer(
        allocator, reinterpret_cast<S_EFFECT_MESH*>(block + meshesAt),
        reinterpret_cast<S_EFFECT_MESH_PART*>(block + partsAt));
    // The one reference the caller receives. On the failure paths below, release() drops it and so
    // destroys the container.
    container->addRef();

    // The caller's stream is already at its end, so the records are read from the copy, which
    // starts right behind the header.
    CByteArrayInputStream records;
    records.setBuffer(rest.data(), 0, static_cast<std::uint32_t>(rest.size()));
    for (std::uint32_t i = 0; i < meshes; ++i) {
        if (!readMesh(container->m_meshes[i], device, &records, callback)) {
            container->release();
            return nullptr;
        }
        // Raised after each success, so a failure at mesh 2 leaves the destructor meshes 0 and 1
        // to release.
        container->m_meshCount = i + 1;
    }
    for (std::uint32_t i = 0; i < parts; ++i) {
        if (!readMeshPart(container->m_parts[i], *container, &records)) {
            container->release();
            return nullptr;
        }
        container->m_partCount = i + 1;
    }
    return container;
}

CEffectMeshContainer* loadEffectMeshContainer(CDX9GraphicsDevice* device, IInputStream* stream,
                                              IMemoryAllocator* allocator,
                                              ICreateEffectMeshContainerCallBack* callback) {
    return CEffectMeshContainer::CreateEffectMeshContainer(device, stream, allocator, callback);
}

}  // namespace mgfx
