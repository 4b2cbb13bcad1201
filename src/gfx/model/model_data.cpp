// Model data: the object, its default creation callback and the loader's outer frame (header,
// information chunk, block, chunk dispatch).
#include "gfx/model/model_data.h"

#include <cstring>
#include <new>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/model_loader_detail.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/string_hash.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace model_detail {
namespace {

constexpr std::uint32_t kModelFileTag = modelWord("_M9V");
constexpr std::int32_t kModelAllocTag = 7;

// Falls back to the system object's allocator, and gives null when there is no system object
// either; both creators test for that null before allocating.
IMemoryAllocator* modelDefaultAllocator(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    CDX9System* system = getSystem();
    return system ? system->getAllocator() : nullptr;
}

// Bytes one counted item costs in the block, and the takes it may start (each may lose up to
// 16 bytes to alignment; one of them stands for a table head it brings).
struct ModelBlockCost {
    // Index into the information words, not a count; modelBlockBytes multiplies the word found
    // there by this row's cost.
    int word;
    std::uint64_t bytes;
    std::uint64_t takes;
};

// The void* in some rows pays for the item's slot in a pointer table. Worked row: three skeletons
// cost 3 * (12 + 2 * 16) = 132 bytes. A loader that starts takes for an item beyond those its row
// allows can run the block out of room.
constexpr ModelBlockCost kModelBlockCosts[] = {
    {INFO_MAP_ENTRIES, 2, 0},
    {INFO_SEGMENTS, 2, 0},
    {INFO_SKELETONS, sizeof(S_MODEL_SKELETON), 2},
    {INFO_BONES, sizeof(S_MODEL_BONE), 0},
    {INFO_MATRICES, sizeof(Matrix4), 1},
    {INFO_KIND1, sizeof(Matrix4), 1},
    {INFO_KIND2, sizeof(S_MODEL_KIND2_ENTRY), 1},
    {INFO_MATERIALS, sizeof(void*) + sizeof(S_MODEL_MATERIAL), 2},
    {INFO_PARAMS, sizeof(S_MODEL_MATERIAL_PARAM), 1},
    {INFO_NAME_BYTES, 1, 0},
    {INFO_JOINT_MAPS, sizeof(void*) + sizeof(S_MODEL_JOINT_MAP), 2},
    {INFO_JOINT_ITEMS, sizeof(S_MODEL_JOINT_ITEM), 0},
    {INFO_SUBMESHES, sizeof(void*) + sizeof(S_MODEL_SUBMESH), 2},
    {INFO_SUBMESH_ITEMS, 20, 0},
    {INFO_GROUPS, sizeof(void*) + sizeof(S_MODEL_MESH_GROUP) + sizeof(S_MODEL_MESH_GROUP_TABLE), 2},
    {INFO_MESHES, sizeof(void*) + sizeof(S_MODEL_MESH), 1},
    {INFO_MESH_SUBMESHES, 4, 0},
    {INFO_VERTEX_BUFFERS, sizeof(S_MODEL_VERTEX_BUFFER), 1},
    {INFO_INDEX_BUFFERS, sizeof(S_MODEL_INDEX_BUFFER), 1},
    {INFO_SETS, sizeof(void*) + sizeof(S_MODEL_ATTRIBUTE_SET), 2},
    {INFO_SET_BUFFERS, 4, 0},
    {INFO_COLL_GROUPS, sizeof(S_MODEL_COLLISION_GROUP), 2},
    {INFO_BOXES, sizeof(S_MODEL_COLLISION_BOX), 0},
    {INFO_CLOTH_B, sizeof(S_MODEL_CLOTH_B), 3},
    {INFO_CLOTH_B_A, 32, 0},
    {INFO_CLOTH_B_B, 4, 0},
    {INFO_CLOTH_A, sizeof(S_MODEL_CLOTH_A), 6},
    {INFO_CLOTH_A_A, 16 + 24, 0},
    {INFO_CLOTH_A_B, 48, 0},
    {INFO_CLOTH_A_CD, 4, 0},
    {INFO_CLOTH_A_E, 4, 0},
    {INFO_EXTRAS, sizeof(S_MODEL_EXTRA_RECORD) + sizeof(S_MODEL_EXTRA_TABLE), 2},
    {INFO_CLOTH_V, sizeof(S_MODEL_CLOTH_V), 5},
    {INFO_CLOTH_V_A, 16 + 24, 0},
    {INFO_CLOTH_V_B, 48, 0},
    {INFO_CLOTH_V_C, 4, 0},
    {INFO_CLOTH_S, sizeof(S_MODEL_CLOTH_S) + 8, 9},
    {INFO_CLOTH_S_A, 16 + 32 + 4, 0},
    {INFO_CLOTH_S_B, 4, 0},
    {INFO_CLOTH_S_C, 48, 0},
    {INFO_CLOTH_S_D, 16, 0},
    {INFO_CLOTH_S_E, 1, 0},
    {INFO_CLOTH_S_F, 8, 0},
    {INFO_HAIR, sizeof(S_MODEL_HAIR), 2},
    {INFO_HAIR_L, 28, 0},
    {INFO_HAIR_G, 4, 0},
    {INFO_HAIR_H, 12, 0},
};

// Table heads that no count stands for (tables of zero entries, a lone "V9MM" head).
constexpr std::uint64_t kModelBlockSlack = 512;
// Covers the worst alignment loss of a single take: up to 7 bytes in takeFront and up to 15 in
// takeBack.
constexpr std::uint64_t kModelTakeSlack = 16;

// Rounds up to a multiple of 16: 20 becomes 32, while 32 stays 32.
std::uint64_t modelRound16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// Information body bytes by chunk version.
std::uint32_t modelInfoBodyBytes(std::uint32_t version) {
    // Each later layout is longer. A version word not listed here falls through to the full 192
    // bytes.
    if (version == modelWord("0020")) return 128;
    if (version == modelWord("0021")) return 132;
    if (version == modelWord("0022")) return 148;
    return 192;
}

// Drops one reference per declared set but leaves the pointers in the table. The caller must
// replace or clear its table pointer afterwards, or the same references would be dropped twice.
void releaseAttributeDeclarations(S_MODEL_TABLE<S_MODEL_ATTRIBUTE_SET*>* table) {
    if (!table) return;
    for (std::uint32_t i = 0; i < table->count; ++i) {
        S_MODEL_ATTRIBUTE_SET* set = (*table)[i];
        if (set && set->declaration) set->declaration->release();
    }
}

// Counting starts at 1 because the information chunk is included in chunkCount and CreateModelData
// has already read it. A count of 0 or 1 therefore reads nothing and succeeds.
bool readModelChunks(ModelLoader& loader, std::uint32_t chunkCount) {
    for (std::uint32_t c = 1; c < chunkCount; ++c) {
        std::uint32_t head[3];
        if (!loader.read(head, sizeof head)) return false;
        const std::uint32_t tag = head[0];
        const std::uint32_t version = head[1];
        const std::uint32_t size = head[2];
        // The announced size includes this 12-byte head; a smaller value would wrap in the
        // unsigned size - 12 below.
        if (size < 12) return false;
        const std::uint64_t start = loader.position;
        // The position where the chunk's body ends. With the body starting at 100 and a size of
        // 48, that is 136.
        loader.chunkEnd = start + size - 12;
        bool ok = true;
        switch (tag) {
            case modelWord("V9MG"): {
                float geometryHead[9];
                ok = loader.read(geometryHead, sizeof geometryHead);
                if (!ok) break;
                // The file gives three components per vector; the fourth is set to 1 here because
                // setBounds copies four floats.
                const float a[4] = {geometryHead[2], geometryHead[3], geometryHead[4], 1.0f};
                const float b[4] = {geometryHead[5], geometryHead[6], geometryHead[7], 1.0f};
                loader.data->setBounds(a, b);
                std::uint32_t count;
                // The ninth word is an integer that was read into a float array, so its bits are
                // copied rather than its value converted.
                std::memcpy(&count, &geometryHead[8], 4);
                // Kept beyond this chunk because CreateModelData hands it to finishMeshGroups
                // after the loop.
                loader.geometryVersion = version;
                ok = readGeometrySubChunks(loader, count, version);
                break;
            }
            case modelWord("V9MM"):
                ok = readMatrixChunk(loader, size);
                break;
            case modelWord("V9MS"):
                ok = readSkeletonChunk(loader, size);
                break;
            case modelWord("COLL"):
                ok = readCollisionChunk(loader, size);
                break;
            case modelWord("EXTR"):
            case modelWord("HAIR"):
            case modelWord("NUNO"):
            case modelWord("NUNS"):
            case modelWord("NUNV"):
                // One reader serves all five tags, so it needs the tag to tell them apart.
                ok = readFrameChunk(loader, tag, version, size);
                break;
            default:
                // An unknown chunk is stepped over by its announced size, so it does not fail the
                // load.
                ok = loader.skip(size - 12);
                break;
        }
        // A chunk never announces less than its readers consumed.
        if (!ok || loader.position - start > size - 12) return false;
    }
    return true;
}

}  // namespace

// Turns the counts into an upper bound for the single block, before anything is allocated. The sum
// is 64-bit and compared with the limit after every row, so large counts cannot wrap it. Zero is
// the answer for a model over the limit, and the caller must treat it as a refusal.
std::uint64_t modelBlockBytes(const std::uint32_t* info) {
    std::uint64_t total =
        modelRound16(sizeof(CModelData)) + kModelBlockSlack + modelRound16(info[INFO_VALUE_BYTES]);
    for (const ModelBlockCost& cost : kModelBlockCosts) {
        total += std::uint64_t{info[cost.word]} * (cost.bytes + cost.takes * kModelTakeSlack);
        if (total > kMaxModelBlockBytes) return 0;
    }
    return modelRound16(total);
}

namespace {
// One value per thread, so loads on different threads do not overwrite each other's figure.
// CreateModelData sets it only on success; after a failed load it still holds the earlier figure.
thread_local std::uint64_t modelRoomLeft = 0;
}  // namespace

std::uint64_t lastModelRoomLeft() { return modelRoomLeft; }
void setLastModelRoomLeft(std::uint64_t bytes) { modelRoomLeft = bytes; }

// The stream takes 32-bit sizes, hence the range check before narrowing. Position advances by what
// actually arrived, even on a short read that returns false, so chunk lengths are measured against
// real consumption. Zero bytes succeed without touching the stream.
bool ModelLoader::read(void* out, std::uint64_t bytes) {
    if (bytes > 0xFFFFFFFFu) return false;
    const auto n = static_cast<std::uint32_t>(bytes);
    if (n == 0) return true;
    const std::uint32_t got = stream->read(out, 0, n);
    position += got;
    return got == n;
}

// Follows the same rules as read, so skipped bytes count towards position and the chunk's length.
bool ModelLoader::skip(std::uint64_t bytes) {
    if (bytes > 0xFFFFFFFFu) return false;
    const auto n = static_cast<std::uint32_t>(bytes);
    if (n == 0) return true;
    const std::uint32_t got = stream->skip(n);
    position += got;
    return got == n;
}

// Hands out memory from the low end, aligned to 8. With front at 20, a take of 12 bytes starts at
// 24 and leaves front at 36. A take of zero bytes succeeds with a null pointer, so callers must
// tell failure by the result and not by the pointer. The memory is not cleared here.
bool ModelLoader::takeFront(std::uint64_t bytes, void*& out) {
    out = nullptr;
    if (bytes == 0) return true;
    const std::uint64_t at = (front + 7) & ~std::uint64_t{7};
    // Testing at against back first keeps back - at from wrapping; comparing by subtraction also
    // avoids overflow in at + bytes.
    if (at > back || bytes > back - at) return false;
    out = block + at;
    front = at + bytes;
    return true;
}

// Hands out memory from the high end, with offsets aligned to 16. With back at 1000, a take of 100
// bytes gives 900, rounded down to 896, which becomes the new back.
bool ModelLoader::takeBack(std::uint64_t bytes, void*& out) {
    out = nullptr;
    if (bytes == 0) return true;
    if (bytes > back - front) return false;
    const std::uint64_t at = (back - bytes) & ~std::uint64_t{15};
    // Rounding down can cross front even though the bytes themselves fit: front 24, back 40 and 10
    // bytes give 30, rounded to 16.
    if (at < front) return false;
    out = block + at;
    back = at;
    return true;
}

}  // namespace model_detail

// ---- the default callback

bool CCreateModelDataCallBack::createVertexStream(S_MODEL_VERTEX_BUFFER* entry,
                                                  std::uint32_t* bytesRead,
                                                  const std::uint32_t* head, IInputStream* stream,
                                                  CDX9GraphicsDevice* device) {
    *bytesRead = 0;
    // Stride times vertex count, widened first so that the product can be checked before it is
    // narrowed to 32 bits.
    const std::uint64_t bytes = std::uint64_t{head[1]} * head[2];
    if (!device || bytes > 0xFFFFFFFFu) return false;
    const auto size = static_cast<std::uint32_t>(bytes);
    CDX9VertexStream* vertices = device->createVertexStream(nullptr, size, head[3]);
    if (!vertices) return false;
    entry->stride = head[1];
    entry->zero = 0;
    // The entry takes over the stream before the bytes are read, so after a short read the stream
    // is still reachable through the entry for its release.
    entry->stream = vertices;
    void* target = nullptr;
    lockStream(&target, 1, vertices);
    // Without locked memory the bytes are skipped instead, which keeps the input at the start of
    // whatever follows; the result then depends on the skip being complete.
    if (target) {
        *bytesRead = stream->read(target, 0, size);
        unlockStream(vertices);
    } else {
        *bytesRead = stream->skip(size);
    }
    return *bytesRead == size;
}

bool CCreateModelDataCallBack::createIndexStream(S_MODEL_INDEX_BUFFER* entry,
                                                 std::uint32_t* bytesRead,
                                                 const std::uint32_t* head, IInputStream* stream,
                                                 CDX9GraphicsDevice* device) {
    *bytesRead = 0;
    // Only these two widths pass. 16 bits give 2 bytes per index and a size argument of 1, 32 bits
    // give 4 and 2; 3000 indices of 16 bits need 6000 bytes.
    const std::uint32_t bits = head[1];
    if (!device || (bits != 16 && bits != 32)) return false;
    const std::uint64_t bytes = std::uint64_t{bits / 8} * head[0];
    if (bytes > 0xFFFFFFFFu) return false;
    const auto size = static_cast<std::uint32_t>(bytes);
    CDX9IndexStream* indices = device->createIndexStream(nullptr, size, bits / 16, head[2]);
    if (!indices) return false;
    entry->zero = 0;
    entry->reserved = 0;
    entry->stream = indices;
    void* target = nullptr;
    lockIndexStream(indices, &target, 1);
    if (target) {
        *bytesRead = stream->read(target, 0, size);
        // m_buffer cannot be null here, because lockIndexStream yields a pointer only for a stream
        // that has a buffer.
        indices->m_buffer->Unlock();
    } else {
        *bytesRead = stream->skip(size);
    }
    return *bytesRead == size;
}

void CCreateModelDataCallBack::lockStream(void** out, std::uint32_t mode,
                                          CDX9VertexStream* stream) {
    *out = stream && mode <= 2 ? stream->lock(mode) : nullptr;
}

void CCreateModelDataCallBack::unlockStream(CDX9VertexStream* stream) {
    if (stream) stream->unlock();
}

std::uint32_t CCreateModelDataCallBack::hashName(const char* text, std::uint32_t limit) {
    return hashString31(text, limit);
}

bool CCreateModelDataCallBack::equalNames(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Our index streams carry no separate kind word: any stream with a buffer is locked.
void lockIndexStream(CDX9IndexStream* stream, void** out, std::uint32_t mode) {
    *out = nullptr;
    if (!stream || !stream->m_buffer || mode > 2) return;
    const std::uint32_t bytes = std::uint32_t{stream->m_indexSize} * stream->m_count;
    void* data = nullptr;
    // Mode 0 asks for a read-only lock; modes 1 and 2 both lock without flags.
    const d3d9::DWORD flags = mode == 0 ? d3d9::D3DLOCK_READONLY : 0;
    // A failed lock leaves the null stored at the start, so callers need to test only the pointer.
    if (d3d9::FAILED(stream->m_buffer->Lock(0, bytes, &data, flags))) return;
    *out = data;
}

// ---- the object

CModelData::~CModelData() {
    if (indexBuffers) {
        for (std::uint32_t i = 0; i < indexBuffers->count; ++i) {
            // A reference to the table's own field, so the null written below lands in the table
            // and not in a local copy.
            CDX9IndexStream*& stream = (*indexBuffers)[i].stream;
            if (stream) stream->release();
            stream = nullptr;
        }
    }
    if (vertexBuffers) {
        for (std::uint32_t i = 0; i < vertexBuffers->count; ++i) {
            CDX9VertexStream*& stream = (*vertexBuffers)[i].stream;
            if (stream) stream->release();
            stream = nullptr;
        }
    }
    // An instance shares this table with its source but holds its own reference on each
    // declaration, so every object drops exactly the ones it took.
    model_detail::releaseAttributeDeclarations(attributeSets);
    attributeSets = nullptr;
    // Must come last. In an instance, attributeSets lies in the source's block, and this release
    // may free that block; doing it earlier would leave the declaration loop reading freed memory.
    if (source) {
        CModelData* shared = source;
        source = nullptr;
        shared->release();
    }
}

void CModelData::onFinalRelease() {
    // Copied out first because the member no longer exists once the destructor has run. The object
    // sits at the start of its block, so freeing this also frees the tables behind it.
    IMemoryAllocator* owner = allocator;
    this->~CModelData();
    if (owner) owner->free(this);
}

CModelData* CModelData::createEmpty(IMemoryAllocator* allocator) {
    return createWithRoom(allocator, 0);
}

CModelData* CModelData::createWithRoom(IMemoryAllocator* allocator, std::size_t room) {
    IMemoryAllocator* owner = model_detail::modelDefaultAllocator(allocator);
    if (!owner) return nullptr;
    const S_ALLOCATION_INFO info{model_detail::kModelAllocTag, 0};
    void* memory = owner->allocate(sizeof(CModelData) + room, &info);
    if (!memory) return nullptr;
    // Clears the room as well as the object; the constructor's member initialisers then set the
    // object's fields.
    std::memset(memory, 0, sizeof(CModelData) + room);
    auto* data = new (memory) CModelData();
    data->allocator = owner;
    // Takes the one reference that the caller receives.
    data->addRef();
    return data;
}

void CModelData::setBounds(const float* a, const float* b) {
    if (a) std::memcpy(boundsA, a, sizeof boundsA);
    if (b) std::memcpy(boundsB, b, sizeof boundsB);
}

void CModelData::setVertexDeclarations(S_MODEL_TABLE<S_MODEL_ATTRIBUTE_SET*>* table) {
    if (table) {
        // New references are taken before old ones are dropped. If both tables name the same
        // declaration and this object holds its last reference, the count goes 1, 2, 1 instead of
        // reaching 0 and destroying it.
        for (std::uint32_t i = 0; i < table->count; ++i) {
            S_MODEL_ATTRIBUTE_SET* set = (*table)[i];
            if (set && set->declaration) set->declaration->addRef();
        }
    }
    model_detail::releaseAttributeDeclarations(attributeSets);
    attributeSets = table;
}

namespace {

// A copy of a stream table behind the object's end, each stream with a reference of its own.
template <class Entry>
S_MODEL_TABLE<Entry>* copyStreamTable(const S_MODEL_TABLE<Entry>* table, std::uint8_t*& room) {
    if (!table) return nullptr;
    auto* copy = reinterpret_cast<S_MODEL_TABLE<Entry>*>(room);
    copy->count = table->count;
    for (std::uint32_t i = 0; i < table->count; ++i) {
        (*copy)[i] = (*table)[i];
        if ((*copy)[i].stream) (*copy)[i].stream->addRef();
    }
    // room is passed by reference, so the next table starts right behind this one. Two 16-byte
    // entries advance it by 8 + 32 = 40 bytes; a null table advances nothing.
    room += modelStreamTableBytes(table);
    return copy;
}

}  // namespace

CModelData* CModelData::createInstance() {
    // The stream tables are the copy's own, so that a stream can be exchanged in one model
    // data without touching the other; every other table is shared.
    CModelData* copy = createWithRoom(
        allocator, modelStreamTableBytes(indexBuffers) + modelStreamTableBytes(vertexBuffers));
    if (!copy) return nullptr;
    copy->setBounds(boundsA, boundsB);
    copy->meshGroups = meshGroups;
    copy->matrices = matrices;
    copy->jointMaps = jointMaps;
    copy->kind1 = kind1;
    copy->materials = materials;
    copy->kind2 = kind2;
    copy->instanced = instanced;
    copy->submeshes = submeshes;
    copy->collisionGroups = collisionGroups;
    copy->clothA = clothA;
    copy->clothB = clothB;
    copy->clothV = clothV;
    copy->extras = extras;
    copy->clothS = clothS;
    // The room begins directly behind the object and was sized for exactly these two tables, so
    // nothing else may be placed there without enlarging the request above.
    std::uint8_t* room = reinterpret_cast<std::uint8_t*>(copy) + sizeof(CModelData);
    copy->indexBuffers = copyStreamTable(indexBuffers, room);
    copy->vertexBuffers = copyStreamTable(vertexBuffers, room);
    // The copy has no table yet, so this only adds references and shares the pointer.
    copy->setVertexDeclarations(attributeSets);
    // The shared tables live in this object's block, or further back along its own source chain,
    // so the copy must keep it alive. The destructor gives this reference back.
    copy->source = this;
    addRef();
    return copy;
}

CModelData* CModelData::CreateModelData(IInputStream* stream, CDX9GraphicsDevice* device,
                                        IMemoryAllocator* allocator,
                                        ICreateModelDataCallBack* callback) {
    IMemoryAllocator* owner = model_detail::modelDefaultAllocator(allocator);
    if (!stream || !owner) return nullptr;
    // Lives on the stack for this call only, so the pointer to it must not be kept after loading.
    CCreateModelDataCallBack defaultCallback;
    model_detail::ModelLoader loader;
    loader.stream = stream;
    loader.device = device;
    loader.callback = callback ? callback : &defaultCallback;

    std::uint32_t header[6];
    // Version words hold their first character in the highest byte, so comparing them as integers
    // orders them like their digits. header[3] is the header's full length including the 24 bytes
    // just read; a length of 64 skips 40 more, and one below 24 would wrap.
    if (!loader.read(header, sizeof header) || header[0] != model_detail::kModelFileTag ||
        header[1] < modelWord("0033") || header[1] > modelWord("0036") || header[3] < 24 ||
        !loader.skip(header[3] - 24)) {
        return nullptr;
    }
    std::uint32_t infoHead[3];
    if (!loader.read(infoHead, sizeof infoHead) || infoHead[0] != modelWord("V9MF")) {
        return nullptr;
    }
    const std::uint32_t infoBytes = model_detail::modelInfoBodyBytes(infoHead[1]);
    // The chunk must announce at least its head and the body its version calls for; the counts
    // read here size the whole block.
    if (infoHead[2] < 12 + infoBytes || !loader.read(loader.info, infoBytes)) return nullptr;
    const std::uint64_t blockBytes = model_detail::modelBlockBytes(loader.info);
    if (blockBytes == 0) return nullptr;

    const S_ALLOCATION_INFO info{model_detail::kModelAllocTag, 0};
    void* memory = owner->allocate(static_cast<std::size_t>(blockBytes), &info);
    if (!memory) return nullptr;
    // Only the object is cleared. The rest of the block keeps whatever the allocator returned
    // until the chunk readers fill it.
    std::memset(memory, 0, sizeof(CModelData));
    auto* data = new (memory) CModelData();
    data->allocator = owner;
    data->addRef();
    loader.data = data;
    loader.block = static_cast<std::uint8_t*>(memory);
    // Front and back start at opposite ends and move towards each other; the load fails when a
    // take would make them cross.
    loader.front = sizeof(CModelData);
    loader.back = blockBytes;

    if (!model_detail::readModelChunks(loader, header[5])) {
        // Dropping the only reference runs the destructor, which releases the streams and
        // declarations already entered, and then frees the block.
        data->release();
        return nullptr;
    }
    // Runs only after every chunk has been read, with the version noted from the geometry chunk.
    if (!model_detail::finishMeshGroups(data, loader.geometryVersion)) {
        data->release();
        return nullptr;
    }
    model_detail::setLastModelRoomLeft(loader.back - loader.front);
    return data;
}

const S_MODEL_MATERIAL_RECORD* CModelData::materialRecord(std::uint32_t i) const {
    if (!kind1 || i >= kind1->count) return nullptr;
    // The table is declared with Matrix4 entries, so the cast below finds record i only while both
    // types have the same size.
    static_assert(sizeof(Matrix4) == sizeof(S_MODEL_MATERIAL_RECORD));
    return reinterpret_cast<const S_MODEL_MATERIAL_RECORD*>(&(*kind1)[i]);
}

const S_MODEL_KIND2_ENTRY* CModelData::lightingRecord(std::uint32_t i) const {
    if (!kind2 || i >= kind2->count) return nullptr;
    return &(*kind2)[i];
}

}  // namespace mgfx
