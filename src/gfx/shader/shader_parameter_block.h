// Shader parameter blocks: typed, named slots that hold values or point at caller arrays, track
// which slots and element ranges changed, and send exactly those to the current shaders, by
// constant-table handle or by register.
//
// A block is described by a chain of name tables; a parameter's global index (its slot) is its
// table's base plus its position. A block has at most 64 slots: a longer chain is refused at
// creation. The slot records follow the block header in the same memory. Blocks take no lock:
// they are changed and uploaded by the thread that draws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d3d9 {
class IDirect3DDevice9;
}

namespace mgfx {

class IMemoryAllocator;
class CDX9GraphicsDevice;
class CDX9HLVertexShader;
class CDX9HLPixelShader;
class ShaderRegisterSet;

// Parameter types (descriptor type byte).
enum : std::int32_t {
    SHADER_PARAM_FLOAT = 1,
    SHADER_PARAM_FLOAT2 = 2,
    SHADER_PARAM_FLOAT3 = 3,
    SHADER_PARAM_FLOAT4 = 4,
    SHADER_PARAM_INT = 5,
    SHADER_PARAM_BOOL = 6,
    SHADER_PARAM_MATRIX = 7,  // 4x4 floats, always held by pointer
    SHADER_PARAM_BYTE = 8,    // 8 and 9: one-byte kinds, never uploaded
    SHADER_PARAM_BYTE2 = 9,
};

// Storage kinds of a slot.
enum : std::uint16_t {
    SHADER_STORAGE_NONE = 0,
    SHADER_STORAGE_INLINE = 1,
    SHADER_STORAGE_POINTER_ALT = 2,
    SHADER_STORAGE_BUFFER_BLOCK = 3,
    SHADER_STORAGE_POINTER = 4,
};

// Descriptor flags: used by vertex shaders, used by pixel shaders (bits 2-5 are carried).
enum : std::uint8_t {
    SHADER_PARAM_VERTEX = 1,
    SHADER_PARAM_PIXEL = 2,
};

constexpr std::uint16_t kNoShaderRegister = 0xFFFF;
constexpr std::uint32_t kMaxShaderParamSlots = 64;
constexpr std::uint32_t kMaxGlobalSlotList = 52;

struct SShaderParamDesc {
    const char* name;
    std::uint8_t flags;
    std::uint8_t type;
    std::uint16_t count;  // 0: a single value; n: an array of n elements
};

// A table extends its parent: the parent's parameters take the lower global indices.
struct SShaderParamTable {
    const SShaderParamTable* parent;
    std::uint32_t base;
    std::uint32_t count;
    const SShaderParamDesc* params;
};

// A slot's bound caller storage: the data, its size in bytes (for a buffer block the negative
// distance from the data back to the block's header).
struct SShaderParamRef {
    void* data;
    std::int32_t size;
    std::uint32_t reserved;
};

union SShaderParamValue {
    float f[4];
    std::int32_t i[4];
    std::uint8_t bytes[16];
    SShaderParamRef ref;
};

struct SShaderParamSlot {
    std::uint32_t vertexHandle;  // constant-table handles; 0 = none
    std::uint32_t pixelHandle;
    std::uint16_t vertexRegister;  // register words; 0xFFFF = none
    std::uint16_t pixelRegister;
    std::int16_t type;
    std::uint16_t storage;
    std::uint16_t elementCount;  // 0 for single values
    std::uint16_t dirtyStart;
    std::uint16_t dirtyCount;
    std::uint16_t vertexRegisterCount;  // array elements the current shader declares
    std::uint16_t pixelRegisterCount;
    std::int16_t vertexOrder;  // position among the block's vertex parameters, or -1
    std::int16_t pixelOrder;
    std::uint16_t declaredCount;  // the descriptor's count
    SShaderParamValue value;
};

// One entry of a shader's constant map per parameter order number.
struct SShaderConstantMapEntry {
    std::uint32_t handle;        // 0 when the shader lacks the parameter
    std::uint16_t registerWord;  // register file x 4096 + index; 0xFFFF when absent
    std::uint16_t elements;      // the constant's element count
};

// A compiled shader's constant map: this header, then 'count' entries.
struct SShaderConstantMap {
    void* shader;  // the compiled shader wrapper the map belongs to
    std::uint32_t count;
    std::uint32_t reserved;

    SShaderConstantMapEntry* entries() {
        return reinterpret_cast<SShaderConstantMapEntry*>(this + 1);
    }
    const SShaderConstantMapEntry* entries() const {
        return reinterpret_cast<const SShaderConstantMapEntry*>(this + 1);
    }
    static std::size_t bytesFor(std::uint32_t count) {
        return sizeof(SShaderConstantMap) + count * sizeof(SShaderConstantMapEntry);
    }
};

// Registers laid out in advance for shaders that share one constant layout: entries as in a
// constant map, without handles. A side without entries (null) is not covered.
struct SShaderRegisterLayout {
    std::uint64_t globalMask;
    std::uint32_t vertexCount;
    std::uint32_t pixelCount;
    const SShaderConstantMapEntry* vertexEntries;
    const SShaderConstantMapEntry* pixelEntries;
};

// The header in front of the global block: the slots the current shader uses, ascending. Bits
// at or above the block's slot count are not kept.
struct SShaderGlobalSlotList {
    std::uint64_t mask;
    std::uint32_t count;
    std::uint8_t slots[kMaxGlobalSlotList];

    void assign(std::uint64_t usedMask, std::uint32_t slotCount);
};

// Where an upload goes: the device for register uploads, the current shaders' constant tables
// for handle uploads (either may be null).
struct SShaderUploadTarget {
    d3d9::IDirect3DDevice9* device;
    CDX9HLVertexShader* vertexShader;
    CDX9HLPixelShader* pixelShader;
};

// The device's Direct3D device and the shaders bound through its caches.
SShaderUploadTarget uploadTargetOf(const CDX9GraphicsDevice& device);

class CShaderParameterBlock {
public:
    // Header and slot records of a block of this table chain; 0 when the chain is refused (more
    // than 64 slots, or a table lying outside its chain's slots).
    static std::size_t bytesFor(const SShaderParamTable* table);
    // Builds a block in caller memory of bytesFor(table) bytes (embedded: no allocator). Null
    // when the chain is refused.
    static CShaderParameterBlock* createAt(void* memory, const SShaderParamTable* table);

    // Clears masks and counters, count 1; initialises every slot of the chain. False (and no
    // slot touched) when the chain is refused.
    bool initialise(const SShaderParamTable* table);

    std::int32_t addRef() { return ++m_refCount; }
    // At zero a block made by createParameterBlock goes back to its allocator.
    std::int32_t release();

    SShaderParamSlot* slots() {
        return reinterpret_cast<SShaderParamSlot*>(reinterpret_cast<unsigned char*>(this) +
                                                   sizeof(*this));
    }
    const SShaderParamSlot* slots() const {
        return reinterpret_cast<const SShaderParamSlot*>(
            reinterpret_cast<const unsigned char*>(this) + sizeof(*this));
    }
    // Null for an index at or beyond the slot count.
    SShaderParamSlot* slot(std::uint32_t n) { return n < m_slotCount ? slots() + n : nullptr; }
    const SShaderParamSlot* slot(std::uint32_t n) const {
        return n < m_slotCount ? slots() + n : nullptr;
    }

    // A handle (bits 0-7 global index, bits 8-13 position) for the name, trying the hint first;
    // null name: the hint itself when its index is a slot. -1 when not found.
    std::int32_t resolveHandle(std::int32_t hint, const char* name) const;

    // Caller-owned array storage. Refused (false) for a single value other than a matrix, and
    // for int and bool arrays of at most 4 elements (those live inline). Null data or size 0
    // unbinds.
    bool setDataPointer(std::uint32_t slot, void* data, std::int32_t size);
    bool setDataPointerAlt(std::uint32_t slot, void* data, std::int32_t size);
    // A buffer block: {bytes per buffer, reserved, current buffer index, reserved}, then the
    // buffers; the slot points at the current buffer.
    bool setDataBlock(std::uint32_t slot, void* block);

    // One value of the slot's type (element-size bytes; a bool is a 32-bit BOOL). A value equal
    // to the stored one marks nothing. False for a wrong slot, type or an array slot.
    bool setValue(std::uint32_t slot, std::int32_t type, const void* value);
    // Elements first .. first + count of an array slot. False for a wrong slot or type, an
    // unbound array, or a range past the element count.
    bool setValues(std::uint32_t slot, std::int32_t type, std::uint32_t first, std::uint32_t count,
                   const void* data);
    void markAllDirty();

    // Attach the block to a shader's constant map; its entries start at entry 'first'. A null
    // or too short map drops the block's handles and registers for that shader kind.
    void bindVertexConstantTable(const SShaderConstantMap* map, std::uint32_t first, bool force);
    void bindPixelConstantTable(const SShaderConstantMap* map, std::uint32_t first, bool force);
    // The global block: only the listed slots take entries; the used mask keeps only them.
    void bindGlobalVertexConstantTable(const SShaderGlobalSlotList& list,
                                       const SShaderConstantMap* map, std::uint32_t first,
                                       bool force);
    void bindGlobalPixelConstantTable(const SShaderGlobalSlotList& list,
                                      const SShaderConstantMap* map, std::uint32_t first,
                                      bool force);
    // The same from a register layout; 'list' is given for the global block.
    void bindRegisterLayout(const SShaderRegisterLayout& layout, std::uint32_t firstVertex,
                            std::uint32_t firstPixel, bool forceVertex, bool forcePixel,
                            const SShaderGlobalSlotList* list = nullptr);

    // Each sends the slots whose dirty and used bits are set, then clears the dirty mask.
    void upload(const SShaderUploadTarget& target);
    void upload(const CDX9GraphicsDevice& device) { upload(uploadTargetOf(device)); }
    void uploadPixelByHandle(const SShaderUploadTarget& target);
    void uploadVertexByHandle(const SShaderUploadTarget& target);
    void uploadListed(const SShaderGlobalSlotList& list, const SShaderUploadTarget& target);

    // Fits the block's used slots into the registers of one shader; answers the first slot that
    // does not fit, or -1.
    std::int32_t checkVertexRegisterFit(const SShaderConstantMap* map, std::uint32_t first,
                                        ShaderRegisterSet& set);
    std::int32_t checkPixelRegisterFit(const SShaderConstantMap* map, std::uint32_t first,
                                       ShaderRegisterSet& set);

    std::uint64_t m_dirty = 0;  // bit n: slot n changed since the last upload
    std::uint64_t m_used = 0;   // bit n: slot n is in the current vertex or pixel shader
    std::uint32_t m_reserved = 0;
    const SShaderConstantMap* m_map = nullptr;  // the map last bound
    const SShaderParamTable* m_table = nullptr;
    IMemoryAllocator* m_allocator = nullptr;  // null when embedded
    std::int32_t m_refCount = 1;
    std::uint32_t m_slotCount = 0;
    std::uint32_t m_vertexCount = 0;
    std::uint32_t m_pixelCount = 0;
};

static_assert(sizeof(CShaderParameterBlock) % alignof(SShaderParamSlot) == 0);

// One allocation (tag 6) for the header, the slots and 'extra' bytes behind them; a null
// allocator means the system's. Null on failure or for a refused chain.
CShaderParameterBlock* createParameterBlock(IMemoryAllocator* allocator,
                                            const SShaderParamTable* table, std::size_t extra);

// base + position of the first parameter named 'name' from 'table' up its parents, or -1.
std::int32_t findShaderParameterIndex(const SShaderParamTable* table, const char* name);
// The same as a handle: global index in bits 0-7, position in its table in bits 8-15.
std::int32_t findShaderParameterHandle(const SShaderParamTable* table, const char* name);

// Element size in bytes and registers per element of a type; 0 for an unknown type.
std::uint32_t shaderParamElementSize(std::int32_t type);
std::uint32_t shaderParamRegisters(std::int32_t type);

// ---- Small operations the drawing code uses inline -----------------------------------------

inline SShaderParamSlot* slotAddress(CShaderParameterBlock* block, std::uint32_t n) {
    return block->slots() + n;
}

// True when the slot points at caller data (a bound array or a matrix with storage).
inline bool isBoundToCallerData(const SShaderParamSlot& slot) {
    if (slot.storage >= SHADER_STORAGE_POINTER_ALT) return slot.value.ref.data != nullptr;
    return slot.type == SHADER_PARAM_MATRIX && slot.storage != SHADER_STORAGE_NONE &&
           slot.value.ref.data != nullptr;
}

// The dirty element range grown to cover first .. first + count.
inline void widenDirtyRange(SShaderParamSlot* slot, std::uint32_t first, std::uint32_t count) {
    std::uint32_t start = slot->dirtyStart < first ? slot->dirtyStart : first;
    std::uint32_t endOld = std::uint32_t{slot->dirtyStart} + slot->dirtyCount;
    std::uint32_t endNew = first + count;
    if (endNew < first) endNew = 0xFFFFFFFFu;
    std::uint32_t end = endOld > endNew ? endOld : endNew;
    if (start > 0xFFFF) start = 0xFFFF;
    std::uint32_t n = end - start;
    slot->dirtyStart = static_cast<std::uint16_t>(start);
    slot->dirtyCount = static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

// Four floats into an inline slot; an equal inline value marks nothing.
inline void setCachedShaderVector(CShaderParameterBlock* block, std::uint32_t n, const float v[4]) {
    if (n >= block->m_slotCount) return;
    SShaderParamSlot* slot = block->slots() + n;
    if (slot->storage == SHADER_STORAGE_INLINE && slot->value.f[0] == v[0] &&
        slot->value.f[1] == v[1] && slot->value.f[2] == v[2] && slot->value.f[3] == v[3])
        return;
    for (int i = 0; i < 4; ++i) slot->value.f[i] = v[i];
    slot->storage = SHADER_STORAGE_INLINE;
    block->m_dirty |= std::uint64_t{1} << n;
}

// Marks elements first .. first + count of a slot bound to caller data as changed.
inline void markShaderConstantsDirty(CShaderParameterBlock* block, std::uint32_t n,
                                     std::uint32_t first, std::uint32_t count) {
    if (n >= block->m_slotCount) return;
    SShaderParamSlot* slot = block->slots() + n;
    if (!isBoundToCallerData(*slot)) return;
    block->m_dirty |= std::uint64_t{1} << n;
    widenDirtyRange(slot, first, count);
}

// Parts of a parameter handle.
inline std::uint32_t shaderHandleIndex(std::int32_t handle) {
    return static_cast<std::uint32_t>(handle) & 0xFF;
}
inline std::uint32_t shaderHandlePosition(std::int32_t handle) {
    return (static_cast<std::uint32_t>(handle) >> 8) & 0x3F;
}
inline std::uint32_t shaderHandleKind(std::int32_t handle) {
    return static_cast<std::uint32_t>(handle) >> 14;
}

// Byte-wise string equality.
inline bool shaderNamesEqual(const char* a, const char* b) {
    if (!a || !b) return a == b;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace mgfx
