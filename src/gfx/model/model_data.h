// Model data: one model file read into one memory block (the object, then a front area of
// table heads, entries and names growing up, and a back area of bulk arrays growing down).
// Only the vertex and index streams and the vertex declarations live on the device.
//
// Every table begins with a 32-bit entry count; a table pointer is null when the file had no
// such table. Front tables keep an 8-byte head so that entries holding pointers stay aligned;
// the two back tables (matrices, kind-1 records) keep the file's 16-byte head. In-memory
// records are this program's own 64-bit layouts; bytes read from the file keep the file's
// layout. A model data is a plain CResource (one thread at a time); CreateModelData may run on
// a loading thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class IInputStream;
class IMemoryAllocator;
class CDX9GraphicsDevice;
class CDX9VertexStream;
class CDX9IndexStream;
class CDX9VertexDeclaration;

// A tag or version word from its four-character name ("V9MG" -> 0x56394D47).
constexpr std::uint32_t modelWord(const char (&name)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

// A count followed by entries; the head is HeadBytes long.
template <class T, std::size_t HeadBytes = 8>
struct S_MODEL_TABLE {
    std::uint32_t count;

    T* entries() { return reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(this) + HeadBytes); }
    const T* entries() const {
        return reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(this) + HeadBytes);
    }
    T& operator[](std::uint32_t i) { return entries()[i]; }
    const T& operator[](std::uint32_t i) const { return entries()[i]; }
};

// ---- skeletons ("V9MS")

// Bone record, and the pose record of model objects (48 bytes, the file's layout).
struct S_MODEL_BONE {
    float scale[3];
    std::int32_t parent;  // negative: none inside this skeleton
    float rotation[4];    // quaternion x, y, z, w
    float translation[3];
    float w;
};
static_assert(sizeof(S_MODEL_BONE) == 48);

// Skeleton head (12 bytes) followed by the index map (mapLength i16) and the segment table
// (segmentCount i16).
struct S_MODEL_SKELETON {
    std::uint32_t flags;  // bit 0: bones carry a scale; bits 1..15: root segments - 1
    std::uint16_t boneCount;
    std::int16_t mapLength;
    std::int16_t segmentCount;
    std::uint16_t nodeCount;  // computed at load

    std::int16_t* indexMap() { return reinterpret_cast<std::int16_t*>(this + 1); }
    const std::int16_t* indexMap() const { return reinterpret_cast<const std::int16_t*>(this + 1); }
    const std::int16_t* segments() const { return indexMap() + (mapLength > 0 ? mapLength : 0); }
    std::uint32_t rootSegments() const { return ((flags >> 1) & 0x7FFF) + 1; }
    bool hasScale() const { return (flags & 1) != 0; }
};
static_assert(sizeof(S_MODEL_SKELETON) == 12);

// ---- geometry ("V9MG")

struct S_MODEL_VERTEX_BUFFER {  // kind 4
    std::uint32_t stride;
    std::uint32_t zero;
    CDX9VertexStream* stream;
};

struct S_MODEL_INDEX_BUFFER {  // kind 7
    std::uint32_t zero;
    std::uint32_t reserved;
    CDX9IndexStream* stream;
};

// Kind 5: the declaration, then bufferCount buffer indices.
struct S_MODEL_ATTRIBUTE_SET {
    CDX9VertexDeclaration* declaration;
    std::uint32_t bufferCount;
    std::uint32_t reserved;

    std::uint32_t* buffers() { return reinterpret_cast<std::uint32_t*>(this + 1); }
    const std::uint32_t* buffers() const {
        return reinterpret_cast<const std::uint32_t*>(this + 1);
    }
};

// Kind 3: one named shader parameter of a material.
struct S_MODEL_MATERIAL_PARAM {
    std::uint32_t valueBytes;
    std::uint32_t nameLength;
    std::uint16_t kind;  // 2 for "fBW" whatever the file says
    std::uint16_t word1;
    std::uint16_t valueType;
    std::uint16_t word2;
    const char* name;  // null without a name
    void* value;       // null without value bytes
};

// A material: parameterCount parameters, then their names.
struct S_MODEL_MATERIAL {
    std::uint32_t parameterCount;
    std::uint32_t reserved;

    S_MODEL_MATERIAL_PARAM* parameters() {
        return reinterpret_cast<S_MODEL_MATERIAL_PARAM*>(this + 1);
    }
    const S_MODEL_MATERIAL_PARAM* parameters() const {
        return reinterpret_cast<const S_MODEL_MATERIAL_PARAM*>(this + 1);
    }
};

// One 12-byte texture-stage entry of a lighting record.
struct S_MODEL_LAYOUT_ENTRY {
    std::uint16_t index;  // texture index into the texture set; 0xFFFF: none
    std::int16_t kind;    // 17: light map
    std::uint16_t words[4];
};
static_assert(sizeof(S_MODEL_LAYOUT_ENTRY) == 12);

constexpr std::int16_t kModelLightMapEntry = 17;

// Kind 2 lighting record (200 bytes, cleared before it is filled): an 8-byte head, then up to
// 16 entries; the layout the shader's draw-state reader takes.
struct S_MODEL_KIND2_ENTRY {
    std::uint16_t itemCount;  // at most 16
    std::uint16_t word8;      // low half of head +8: the stage count
    std::uint16_t word12;     // low half of head +12: the special record, negative for none
    std::uint16_t reserved;
    std::uint8_t items[16 * 12];

    std::uint32_t stageCount() const { return word8; }
    std::int32_t specialRecord() const { return static_cast<std::int16_t>(word12); }
    // Entry i; itemCount says how many were read. Past the 16 entries: a cleared entry.
    S_MODEL_LAYOUT_ENTRY entry(std::uint32_t i) const {
        S_MODEL_LAYOUT_ENTRY e{};
        if (i < 16) std::memcpy(&e, items + sizeof e * i, sizeof e);
        return e;
    }
};
static_assert(sizeof(S_MODEL_KIND2_ENTRY) == 200);
static_assert(offsetof(S_MODEL_KIND2_ENTRY, items) == 8);

// A kind-1 material record (64 bytes as read).
struct S_MODEL_MATERIAL_RECORD {
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float emissive[4];
};
static_assert(sizeof(S_MODEL_MATERIAL_RECORD) == 64);

struct S_MODEL_JOINT_ITEM {
    std::uint32_t node;  // bit 31: a node of the attached second model
    std::uint32_t words[2];
};

// Kind 6: count items.
struct S_MODEL_JOINT_MAP {
    std::uint32_t count;

    S_MODEL_JOINT_ITEM* items() { return reinterpret_cast<S_MODEL_JOINT_ITEM*>(this + 1); }
    const S_MODEL_JOINT_ITEM* items() const {
        return reinterpret_cast<const S_MODEL_JOINT_ITEM*>(this + 1);
    }
};

// One 20-byte submesh item: an indexed draw over part of the index buffer.
struct S_MODEL_INDEX_RANGE {
    std::uint32_t type;  // primitive type
    std::uint32_t baseVertex;
    std::uint32_t minIndex;
    std::uint32_t startIndex;
    std::uint32_t primitiveCount;
};
static_assert(sizeof(S_MODEL_INDEX_RANGE) == 20);

// Kind 8: the 36-byte head as read, then itemCount() items of 20 bytes. The indices in the
// head are as the file gives them; users check them against their tables.
struct S_MODEL_SUBMESH {
    std::uint32_t head[9];

    // Bit 0: material and lighting records come from the secondary data; bits 8-15 the
    // skin-weight count; bits 16-23 the alpha reference.
    std::uint32_t flags() const { return head[0]; }
    bool usesSecondary() const { return (head[0] & 1) != 0; }
    std::uint32_t weightCount() const { return (head[0] >> 8) & 0xFF; }
    std::uint32_t alphaReference() const { return (head[0] >> 16) & 0xFF; }
    std::uint32_t materialRecord() const { return head[1]; }  // kind 1
    std::uint32_t jointMap() const { return head[2]; }        // kind 6, the bone list
    std::uint32_t lightingRecord() const { return head[3]; }  // kind 2
    std::uint32_t parameterList() const { return head[4]; }   // kind 3
    std::uint32_t attributeSet() const { return head[5]; }    // kind 5
    std::uint32_t indexBuffer() const { return head[6]; }     // kind 7
    std::uint32_t drawStateWord() const { return head[7]; }
    std::uint32_t itemCount() const { return head[8]; }
    std::uint8_t* items() { return reinterpret_cast<std::uint8_t*>(this + 1); }
    const std::uint8_t* items() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
    const S_MODEL_INDEX_RANGE* ranges() const {
        return reinterpret_cast<const S_MODEL_INDEX_RANGE*>(this + 1);
    }
};
static_assert(sizeof(S_MODEL_SUBMESH) == 36);

// Kind 9 mesh record, then submeshCount submesh indices.
struct S_MODEL_MESH {
    std::uint32_t nameHash;
    std::uint16_t marker;  // 0xFFFF
    std::uint16_t kind;
    std::uint8_t byteA;
    std::uint8_t byteB;  // position used to pair set-1 meshes with set-0 meshes
    std::uint16_t wordC;
    std::uint32_t offset;  // computed
    std::uint32_t submeshCount;

    // The slot of the scene's shader; -1 until the shaders are bound.
    std::int16_t shaderOffset() const { return static_cast<std::int16_t>(marker); }
    void setShaderOffset(std::int16_t slot) { marker = static_cast<std::uint16_t>(slot); }
    std::int16_t drawKind() const { return static_cast<std::int16_t>(kind); }
    std::uint8_t cullOverride() const { return byteA; }
    // Bit 15: from the secondary data; 10000 and above: the extended material table.
    std::uint16_t materialNumber() const { return wordC; }
    std::uint32_t firstBone() const { return offset; }  // palette position of the first bone

    std::uint32_t* submeshes() { return reinterpret_cast<std::uint32_t*>(this + 1); }
    const std::uint32_t* submeshes() const {
        return reinterpret_cast<const std::uint32_t*>(this + 1);
    }
};
static_assert(sizeof(S_MODEL_MESH) == 20);

// Kind 9 group record, then listOne + listTwo mesh pointers.
struct S_MODEL_MESH_GROUP {
    S_MODEL_SKELETON* skeleton;
    S_MODEL_BONE* bones;
    std::uint32_t flag;  // 0 or 1 (bit 31 of the file's set word)
    std::uint32_t listOne;
    std::uint32_t listTwo;
    std::uint32_t vertexTotal;  // computed
    std::uint32_t rangeOneFirst;
    std::uint32_t rangeOneCount;
    std::uint32_t rangeTwoFirst;
    std::uint32_t rangeTwoCount;

    S_MODEL_MESH** meshes() { return reinterpret_cast<S_MODEL_MESH**>(this + 1); }
    S_MODEL_MESH* const* meshes() const { return reinterpret_cast<S_MODEL_MESH* const*>(this + 1); }
};

// The mesh group table: head, then count group pointers (set 0 first, then set 1).
struct S_MODEL_MESH_GROUP_TABLE {
    std::uint32_t count;
    std::uint32_t setZeroCount;
    std::uint32_t setOneCount;
    std::uint32_t reserved;
    S_MODEL_MESH_GROUP** setZero;  // first set-0 entry of the pointer array
    S_MODEL_MESH_GROUP** setOne;   // first set-1 entry

    S_MODEL_MESH_GROUP** groups() { return reinterpret_cast<S_MODEL_MESH_GROUP**>(this + 1); }
    S_MODEL_MESH_GROUP* const* groups() const {
        return reinterpret_cast<S_MODEL_MESH_GROUP* const*>(this + 1);
    }
};

// ---- side tables

struct S_MODEL_COLLISION_BOX {  // 96 bytes
    float centre[4];
    float extents[4];
    float axes[3][4];  // scaled at load so that each row's length is its extent
    float extra[4];
};
static_assert(sizeof(S_MODEL_COLLISION_BOX) == 96);

struct S_MODEL_COLLISION_GROUP {
    std::uint32_t groupWord;
    std::uint32_t count;
    S_MODEL_COLLISION_BOX* boxes;
};

struct S_MODEL_CLOTH_A {  // "NUNO" kind 1
    std::uint32_t head[25];
    std::uint32_t reserved;
    void* data[5];
};
struct S_MODEL_CLOTH_B {  // "NUNO" kind 2
    std::uint32_t head[20];
    void* data[2];
};
struct S_MODEL_CLOTH_S {  // "NUNS" kind 1
    std::uint32_t head[48];
    void* data[8];
};
struct S_MODEL_CLOTH_V {  // "NUNV" kind 1
    std::uint32_t head[25];
    std::uint32_t reserved;
    void* data[4];
};
struct S_MODEL_HAIR {  // "HAIR" kind 1
    std::uint32_t head[13];
    std::uint32_t reserved;
    void* data[3];
};

struct S_MODEL_EXTRA_RECORD {
    std::int32_t words[12];
};
struct S_MODEL_EXTRA_TABLE {  // "EXTR" kind 1
    std::uint32_t count;
    std::uint32_t negative;  // 1 when word 0 or 1 of any record is negative
    S_MODEL_EXTRA_RECORD* records;
};

// ---- loading

// How the loader makes device streams and hashes names. CCreateModelDataCallBack is the
// default; a caller may derive from it to change one step.
class ICreateModelDataCallBack {
public:
    virtual ~ICreateModelDataCallBack() = default;
    // head: {not read, stride, vertex count, usage}. Creates, fills and enters the stream;
    // false when the stream cannot be made or not every byte was read.
    virtual bool createVertexStream(S_MODEL_VERTEX_BUFFER* entry, std::uint32_t* bytesRead,
                                    const std::uint32_t* head, IInputStream* stream,
                                    CDX9GraphicsDevice* device) = 0;
    // head: {index count, bits per index, usage}.
    virtual bool createIndexStream(S_MODEL_INDEX_BUFFER* entry, std::uint32_t* bytesRead,
                                   const std::uint32_t* head, IInputStream* stream,
                                   CDX9GraphicsDevice* device) = 0;
    // The whole buffer for mode 0 (read), 1 or 2; null without a device buffer.
    virtual void lockStream(void** out, std::uint32_t mode, CDX9VertexStream* stream) = 0;
    virtual void unlockStream(CDX9VertexStream* stream) = 0;
    virtual std::uint32_t hashName(const char* text, std::uint32_t limit) = 0;
    virtual bool equalNames(const char* a, const char* b) = 0;
};

class CCreateModelDataCallBack : public ICreateModelDataCallBack {
public:
    bool createVertexStream(S_MODEL_VERTEX_BUFFER* entry, std::uint32_t* bytesRead,
                            const std::uint32_t* head, IInputStream* stream,
                            CDX9GraphicsDevice* device) override;
    bool createIndexStream(S_MODEL_INDEX_BUFFER* entry, std::uint32_t* bytesRead,
                           const std::uint32_t* head, IInputStream* stream,
                           CDX9GraphicsDevice* device) override;
    void lockStream(void** out, std::uint32_t mode, CDX9VertexStream* stream) override;
    void unlockStream(CDX9VertexStream* stream) override;
    std::uint32_t hashName(const char* text, std::uint32_t limit) override;
    bool equalNames(const char* a, const char* b) override;
};

class CModelData : public CResource {
public:
    // A model file read from the stream; null on any fault, leaving nothing allocated. A null
    // allocator means the system object's; a null callback the default one. One reference.
    static CModelData* CreateModelData(IInputStream* stream, CDX9GraphicsDevice* device,
                                       IMemoryAllocator* allocator,
                                       ICreateModelDataCallBack* callback);
    // An object with no tables from the allocator (the system object's when null); one
    // reference, or null.
    static CModelData* createEmpty(IMemoryAllocator* allocator);

    // A new model data sharing this one's tables (the hair table excepted) with its own copies
    // of the vertex and index buffer tables, holding a reference on this one and on every
    // stream and declaration; null when it cannot be had.
    CModelData* createInstance();
    // A null argument leaves its vector as it is.
    void setBounds(const float* a, const float* b);
    // Releases the old table's declarations and takes a reference on the new one's.
    void setVertexDeclarations(S_MODEL_TABLE<S_MODEL_ATTRIBUTE_SET*>* table);

    // Runs the destructor and frees the block through the owning allocator.
    void onFinalRelease() override;

    IMemoryAllocator* allocator = nullptr;
    CModelData* source = nullptr;  // the model data an instance copy shares, one reference
    float boundsA[4] = {};
    float boundsB[4] = {};
    S_MODEL_MESH_GROUP_TABLE* meshGroups = nullptr;
    S_MODEL_TABLE<S_MODEL_INDEX_BUFFER>* indexBuffers = nullptr;
    S_MODEL_TABLE<S_MODEL_VERTEX_BUFFER>* vertexBuffers = nullptr;
    S_MODEL_TABLE<S_MODEL_ATTRIBUTE_SET*>* attributeSets = nullptr;
    S_MODEL_TABLE<Matrix4, 16>* matrices = nullptr;
    S_MODEL_TABLE<S_MODEL_JOINT_MAP*>* jointMaps = nullptr;  // kind 6
    S_MODEL_TABLE<Matrix4, 16>* kind1 = nullptr;             // 64-byte records as read
    S_MODEL_TABLE<S_MODEL_MATERIAL*>* materials = nullptr;
    S_MODEL_TABLE<S_MODEL_KIND2_ENTRY>* kind2 = nullptr;
    S_MODEL_TABLE<S_MODEL_SUBMESH*>* submeshes = nullptr;  // kind 8
    S_MODEL_TABLE<S_MODEL_COLLISION_GROUP>* collisionGroups = nullptr;
    S_MODEL_TABLE<S_MODEL_CLOTH_B>* clothB = nullptr;
    S_MODEL_TABLE<S_MODEL_CLOTH_A>* clothA = nullptr;
    S_MODEL_EXTRA_TABLE* extras = nullptr;
    S_MODEL_TABLE<S_MODEL_CLOTH_V>* clothV = nullptr;
    S_MODEL_TABLE<S_MODEL_CLOTH_S>* clothS = nullptr;
    S_MODEL_TABLE<S_MODEL_HAIR>* hair = nullptr;
    std::uint32_t instanced = 0;  // non-zero: drawn with instance data
    // Materials numbered 10000 and above; set by the owner, never by a file.
    S_MODEL_TABLE<S_MODEL_MATERIAL*>* extendedMaterials = nullptr;

    // Kind-1 record i as a material, or null past the table.
    const S_MODEL_MATERIAL_RECORD* materialRecord(std::uint32_t i) const;
    // Kind-2 lighting record i, or null past the table.
    const S_MODEL_KIND2_ENTRY* lightingRecord(std::uint32_t i) const;

protected:
    // Made inside its block by the loader; tests may derive to build records by hand.
    CModelData() = default;
    ~CModelData() override;

private:
    // An object followed by room zeroed bytes in the same block; one reference, or null.
    static CModelData* createWithRoom(IMemoryAllocator* allocator, std::size_t room);
};

// Bytes of a stream table (head and entries); 0 for none.
template <class Entry>
std::size_t modelStreamTableBytes(const S_MODEL_TABLE<Entry>* table) {
    return table ? 8 + sizeof(Entry) * std::size_t{table->count} : 0;
}

// Locks a whole index stream (bytes per index x index count) for mode 0..2 when it has a
// device buffer and its kind is 1; otherwise *out is null.
void lockIndexStream(CDX9IndexStream* stream, void** out, std::uint32_t mode);

}  // namespace mgfx
