// Parameter blocks: name-table chains, slot initialisation, lookups and the setters.
#include "gfx/shader/shader_parameter_block.h"

#include <cstring>
#include <new>

#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

constexpr std::int32_t kParameterBlockTag = 6;
// A chain longer than this is taken as broken (a loop or garbage).
constexpr std::uint32_t kMaxChainTables = kMaxShaderParamSlots + 1;

// The slot count of a sound chain, or -1: at most 64 slots, and every table lying inside them.
std::int64_t chainSlotCount(const SShaderParamTable* table) {
    if (!table) return -1;
    // The head table's end gives the slot total, so base 10 with count 3 means 13 slots, and a
    // parent reaching past that makes the chain unsound. The sum is 64-bit so that large fields
    // cannot wrap under the limit.
    std::int64_t slots = std::int64_t{table->base} + table->count;
    if (slots > kMaxShaderParamSlots) return -1;
    std::uint32_t depth = 0;
    for (const SShaderParamTable* t = table; t; t = t->parent) {
        // This limit ends a looping chain and also guarantees that the fixed array in initialise
        // can hold every table.
        if (++depth > kMaxChainTables) return -1;
        if (std::int64_t{t->base} + t->count > slots) return -1;
        if (t->count != 0 && !t->params) return -1;
    }
    return slots;
}

bool typeIsIntLike(std::int32_t type) {
    return type == SHADER_PARAM_INT || type == SHADER_PARAM_BOOL;
}

// Int and bool arrays this short live inline.
bool arrayLivesInline(std::int32_t type, std::uint32_t declared) {
    return typeIsIntLike(type) && declared != 0 && declared <= 4;
}

// Takes the order counters by reference, because numbering runs on across the whole block. A
// parameter draws a number for each stage it is flagged for and gets -1 for the other.
void initialiseSlot(SShaderParamSlot& s, const SShaderParamDesc& d, std::uint32_t& vertexOrder,
                    std::uint32_t& pixelOrder) {
    std::memset(&s, 0, sizeof s);
    s.vertexRegister = kNoShaderRegister;
    s.pixelRegister = kNoShaderRegister;
    s.type = static_cast<std::int8_t>(d.type);
    s.elementCount = d.count;
    s.declaredCount = d.count;
    bool single = d.count == 0;
    // Single matrices and longer arrays are left with the zeroed storage value, since their data
    // lives in memory bound later by the caller.
    if ((single && s.type != SHADER_PARAM_MATRIX) || arrayLivesInline(s.type, d.count))
        s.storage = SHADER_STORAGE_INLINE;
    s.vertexOrder = (d.flags & SHADER_PARAM_VERTEX) ? static_cast<std::int16_t>(vertexOrder++) : -1;
    s.pixelOrder = (d.flags & SHADER_PARAM_PIXEL) ? static_cast<std::int16_t>(pixelOrder++) : -1;
}

// Keeps the dirty range inside a new element count: start 2 with 6 dirty, cut to 5 elements,
// leaves 3. A range starting at or past the end becomes empty.
void clipDirtyRange(SShaderParamSlot& s, std::uint32_t count) {
    if (s.dirtyStart >= count) {
        s.dirtyStart = 0;
        s.dirtyCount = 0;
    } else if (std::uint32_t{s.dirtyStart} + s.dirtyCount > count) {
        s.dirtyCount = static_cast<std::uint16_t>(count - s.dirtyStart);
    }
}

std::uint16_t blockClampCount(std::int64_t n) {
    return static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

}  // namespace

std::uint32_t shaderParamElementSize(std::int32_t type) {
    switch (type) {
        case SHADER_PARAM_FLOAT:
            return 4;
        case SHADER_PARAM_FLOAT2:
            return 8;
        case SHADER_PARAM_FLOAT3:
            return 12;
        case SHADER_PARAM_FLOAT4:
            return 16;
        case SHADER_PARAM_INT:
        case SHADER_PARAM_BOOL:
            return 4;
        case SHADER_PARAM_MATRIX:
            return 64;
        case SHADER_PARAM_BYTE:
        case SHADER_PARAM_BYTE2:
            return 1;
        default:
            return 0;
    }
}

std::uint32_t shaderParamRegisters(std::int32_t type) {
    if (type == SHADER_PARAM_MATRIX) return 4;
    return shaderParamElementSize(type) != 0 ? 1 : 0;
}

void SShaderGlobalSlotList::assign(std::uint64_t usedMask, std::uint32_t slotCount) {
    // Drops bits for slots that do not exist. The guard is needed because shifting a 64-bit value
    // by 64 is undefined.
    if (slotCount < 64) usedMask &= (std::uint64_t{1} << slotCount) - 1;
    mask = 0;
    count = 0;
    for (std::uint32_t s = 0; s < 64 && count < kMaxGlobalSlotList; ++s) {
        if (usedMask & (std::uint64_t{1} << s)) {
            slots[count++] = static_cast<std::uint8_t>(s);
            // The mask is rebuilt from the slots actually listed, so the two agree even when the
            // list fills up and higher slots are left out.
            mask |= std::uint64_t{1} << s;
        }
    }
}

// ---- Creation ---------------------------------------------------------------------------------

std::size_t CShaderParameterBlock::bytesFor(const SShaderParamTable* table) {
    // The slots sit directly behind the block in one allocation. A result of 0 can only mean an
    // unsound chain, as an empty one still needs the header.
    std::int64_t slots = chainSlotCount(table);
    if (slots < 0) return 0;
    return sizeof(CShaderParameterBlock) +
           static_cast<std::size_t>(slots) * sizeof(SShaderParamSlot);
}

// The memory must be suitably aligned and hold at least bytesFor(table) bytes. No allocator is
// recorded here; createParameterBlock adds it afterwards.
CShaderParameterBlock* CShaderParameterBlock::createAt(void* memory,
                                                       const SShaderParamTable* table) {
    if (!memory || chainSlotCount(table) < 0) return nullptr;
    auto* block = new (memory) CShaderParameterBlock;
    block->initialise(table);
    return block;
}

bool CShaderParameterBlock::initialise(const SShaderParamTable* table) {
    std::int64_t count = chainSlotCount(table);
    if (count < 0) return false;
    m_dirty = 0;
    m_used = 0;
    m_reserved = 0;
    m_map = nullptr;
    // Only the pointer is kept, and resolveHandle walks the chain later, so the tables must
    // outlive the block.
    m_table = table;
    m_refCount = 1;
    m_slotCount = static_cast<std::uint32_t>(count);
    m_vertexCount = 0;
    m_pixelCount = 0;

    SShaderParamSlot* s = slots();
    static constexpr SShaderParamDesc kGap{nullptr, 0, 0, 0};
    // Tables may leave holes: with a parent on slots 0 to 1 and a child at base 4, slots 2 and 3
    // belong to neither. Filling every slot first gives holes defined contents, and the gap's zero
    // flags use up no order numbers.
    for (std::uint32_t i = 0; i < m_slotCount; ++i)
        initialiseSlot(s[i], kGap, m_vertexCount, m_pixelCount);

    // Parents first, so that order numbers follow the global indices.
    const SShaderParamTable* chain[kMaxChainTables];
    std::uint32_t depth = 0;
    for (const SShaderParamTable* t = table; t; t = t->parent) chain[depth++] = t;
    while (depth > 0) {
        const SShaderParamTable* t = chain[--depth];
        for (std::uint32_t p = 0; p < t->count; ++p)
            initialiseSlot(s[t->base + p], t->params[p], m_vertexCount, m_pixelCount);
    }
    return true;
}

std::int32_t CShaderParameterBlock::release() {
    std::int32_t count = --m_refCount;
    if (count == 0 && m_allocator) {
        // The pointer is copied out first because the block's members may not be read once its
        // destructor has run.
        IMemoryAllocator* allocator = m_allocator;
        this->~CShaderParameterBlock();
        allocator->free(this);
    }
    return count;
}

CShaderParameterBlock* createParameterBlock(IMemoryAllocator* allocator,
                                            const SShaderParamTable* table, std::size_t extra) {
    std::size_t bytes = CShaderParameterBlock::bytesFor(table);
    // Zero bytes means the chain was rejected. The second test stops the addition below from
    // wrapping into a too small allocation.
    if (bytes == 0 || extra > SIZE_MAX - bytes) return nullptr;
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
        if (!allocator) return nullptr;
    }
    S_ALLOCATION_INFO info{kParameterBlockTag, 0};
    void* memory = allocator->allocate(bytes + extra, &info);
    if (!memory) return nullptr;
    CShaderParameterBlock* block = CShaderParameterBlock::createAt(memory, table);
    // No null check is needed: the memory is non-null and bytesFor has already accepted the same
    // chain.
    block->m_allocator = allocator;
    return block;
}

// ---- Lookups ------------------------------------------------------------------------------------

std::int32_t findShaderParameterHandle(const SShaderParamTable* table, const char* name) {
    if (!name) return -1;
    std::uint32_t depth = 0;
    for (const SShaderParamTable* t = table; t && depth < kMaxChainTables; t = t->parent, ++depth) {
        for (std::uint32_t p = 0; p < t->count; ++p) {
            if (shaderNamesEqual(t->params[p].name, name))
                return static_cast<std::int32_t>(((t->base + p) & 0xFF) | ((p & 0xFF) << 8));
        }
    }
    return -1;
}

std::int32_t findShaderParameterIndex(const SShaderParamTable* table, const char* name) {
    std::int32_t handle = findShaderParameterHandle(table, name);
    return handle < 0 ? -1 : handle & 0xFF;
}

// Tries the hint's global index first, then its position in each table, then a full search by
// name. A hint made for another table chain can therefore still resolve, provided a name is given
// to confirm it.
std::int32_t CShaderParameterBlock::resolveHandle(std::int32_t hint, const char* name) const {
    if (hint >= 0) {
        std::uint32_t index = shaderHandleIndex(hint);
        std::uint32_t position = shaderHandlePosition(hint);
        std::uint32_t depth = 0;
        for (const SShaderParamTable* t = m_table; t && depth < kMaxChainTables;
             t = t->parent, ++depth) {
            if (index < t->base || index - t->base >= t->count) continue;
            if (!name || shaderNamesEqual(t->params[index - t->base].name, name))
                return static_cast<std::int32_t>(index | ((index - t->base) << 8));
            // Only the first table covering the index is tested; a different name there means the
            // hint is stale.
            break;
        }
        if (!name) return -1;
        depth = 0;
        for (const SShaderParamTable* t = m_table; t && depth < kMaxChainTables;
             t = t->parent, ++depth) {
            // This catches a table whose base has moved: hint 781 has position 3, so with the
            // table now at base 20 the result is 23 + 768 = 791.
            if (position < t->count && shaderNamesEqual(t->params[position].name, name))
                return static_cast<std::int32_t>(((t->base + position) & 0xFF) | (position << 8));
        }
    }
    return findShaderParameterHandle(m_table, name);
}

// ---- Setters
// -------------------------------------------------------------------------------------

namespace {

// Accepts arrays too long to live inline and single matrices. The caller's memory is referenced,
// not copied, so it must stay valid while bound. A successful bind does not set the slot's dirty
// bit.
bool bindCallerStorage(CShaderParameterBlock& block, std::uint32_t n, void* data, std::int32_t size,
                       std::uint16_t kind, std::int64_t usableBytes) {
    SShaderParamSlot* s = block.slot(n);
    if (!s) return false;
    std::uint32_t declared = s->declaredCount;
    if (declared == 0 && s->type != SHADER_PARAM_MATRIX) return false;
    if (arrayLivesInline(s->type, declared)) return false;
    std::uint32_t elementSize = shaderParamElementSize(s->type);
    if (elementSize == 0) return false;
    // Null data or size 0 unbinds: the declared count returns and the dirty bit is cleared, as no
    // data is left to send.
    if (!data || size == 0) {
        s->storage = SHADER_STORAGE_NONE;
        std::memset(&s->value, 0, sizeof s->value);
        s->elementCount = static_cast<std::uint16_t>(declared);
        block.m_dirty &= ~(std::uint64_t{1} << n);
        return true;
    }
    if (usableBytes < elementSize) return false;  // not even one element
    s->storage = kind;
    s->value.ref.data = data;
    s->value.ref.size = size;
    s->value.ref.reserved = 0;
    if (declared != 0) {
        // The count follows the bound memory, not the declaration: 100 bytes of float4 give 6
        // elements and the last 4 bytes go unused.
        s->elementCount = blockClampCount(usableBytes / elementSize);
        clipDirtyRange(*s, s->elementCount);
    }
    return true;
}

}  // namespace

bool CShaderParameterBlock::setDataPointer(std::uint32_t n, void* data, std::int32_t size) {
    // Negative sizes are refused because setDataBlock uses them to store a distance.
    if (size < 0) return false;
    return bindCallerStorage(*this, n, data, size, SHADER_STORAGE_POINTER, size);
}

bool CShaderParameterBlock::setDataPointerAlt(std::uint32_t n, void* data, std::int32_t size) {
    if (size < 0) return false;
    return bindCallerStorage(*this, n, data, size, SHADER_STORAGE_POINTER_ALT, size);
}

bool CShaderParameterBlock::setDataBlock(std::uint32_t n, void* block) {
    if (!block) return bindCallerStorage(*this, n, nullptr, 0, SHADER_STORAGE_BUFFER_BLOCK, 0);
    std::int32_t header[4];
    std::memcpy(header, block, sizeof header);
    std::int64_t bytes = header[0];
    std::int64_t index = header[2];
    if (bytes <= 0 || index < 0) return false;
    // The data starts past 16 header bytes plus the given number of strides: 256 bytes at index 2
    // gives 528. The size is stored as -528, so adding it to the data pointer leads back to the
    // block's start.
    std::int64_t distance = 16 + bytes * index;
    // The distance has to fit the signed 32-bit size field before it is negated.
    if (distance > 0x7FFFFFFF) return false;
    void* data = static_cast<unsigned char*>(block) + distance;
    return bindCallerStorage(*this, n, data, static_cast<std::int32_t>(-distance),
                             SHADER_STORAGE_BUFFER_BLOCK, bytes);
}

bool CShaderParameterBlock::setValue(std::uint32_t n, std::int32_t type, const void* value) {
    SShaderParamSlot* s = slot(n);
    if (!s || !value || s->type != type || s->declaredCount != 0) return false;
    std::uint32_t size = shaderParamElementSize(type);
    if (size == 0) return false;
    std::uint64_t bit = std::uint64_t{1} << n;
    if (type == SHADER_PARAM_MATRIX) {
        // A single matrix has no room in the slot, so memory must be bound before the first set;
        // the 16 floats are then written into the caller's memory.
        if (s->storage == SHADER_STORAGE_NONE || !s->value.ref.data) return false;
        float* target = static_cast<float*>(s->value.ref.data);
        float source[16];
        // The local copy lets the source be unaligned or overlap the target, which a direct memcpy
        // would not allow.
        std::memcpy(source, value, sizeof source);
        bool equal = true;
        for (int i = 0; i < 16 && equal; ++i) equal = target[i] == source[i];
        // Equal contents are skipped only once a set has marked the storage inline. The first set
        // after a bind therefore marks the slot dirty even if the memory already holds these
        // values.
        if (equal && s->storage == SHADER_STORAGE_INLINE) return true;
        std::memcpy(target, source, sizeof source);
        s->storage = SHADER_STORAGE_INLINE;
        m_dirty |= bit;
        return true;
    }
    // Starts zeroed because the whole value is copied below, so setting a float2 also clears the
    // bytes behind it.
    SShaderParamValue incoming{};
    std::memcpy(incoming.bytes, value, size);
    bool equal = true;
    if (type <= SHADER_PARAM_FLOAT4) {
        // Compared as floats, -0 equals 0 and causes no update, while a NaN never equals itself
        // and marks the slot dirty on every set.
        for (std::uint32_t i = 0; i < size / 4 && equal; ++i)
            equal = s->value.f[i] == incoming.f[i];
    } else {
        equal = std::memcmp(s->value.bytes, incoming.bytes, size) == 0;
    }
    if (equal && s->storage == SHADER_STORAGE_INLINE) return true;
    std::memcpy(s->value.bytes, incoming.bytes, sizeof incoming.bytes);
    s->storage = SHADER_STORAGE_INLINE;
    m_dirty |= bit;
    return true;
}

bool CShaderParameterBlock::setValues(std::uint32_t n, std::int32_t type, std::uint32_t first,
                                      std::uint32_t count, const void* data) {
    SShaderParamSlot* s = slot(n);
    if (!s || s->type != type || s->declaredCount == 0) return false;
    std::uint32_t size = shaderParamElementSize(type);
    if (size == 0) return false;
    if (count == 0) return true;
    // The limit is the current element count, which a bind may have changed from the declared one.
    // Widening to 64 bits keeps first + count from wrapping.
    if (!data || std::uint64_t{first} + count > s->elementCount) return false;
    std::uint64_t bit = std::uint64_t{1} << n;
    if (s->storage == SHADER_STORAGE_INLINE) {
        // Short int and bool arrays: only a changed element marks the slot.
        if ((std::uint64_t{first} + count) * size > sizeof s->value) return false;
        if (std::memcmp(s->value.bytes + first * size, data, count * size) == 0) return true;
        std::memcpy(s->value.bytes + first * size, data, count * size);
    } else {
        if (!isBoundToCallerData(*s)) return false;
        // Writes to bound memory are not compared first, so even identical data marks the slot
        // dirty. The source must not overlap the target.
        std::memcpy(static_cast<unsigned char*>(s->value.ref.data) + std::size_t{first} * size,
                    data, std::size_t{count} * size);
    }
    m_dirty |= bit;
    widenDirtyRange(s, first, count);
    return true;
}

void CShaderParameterBlock::markAllDirty() {
    SShaderParamSlot* s = slots();
    for (std::uint32_t n = 0; n < m_slotCount; ++n) {
        // A slot without storage has nothing to send, so its bit is left alone.
        if (s[n].storage == SHADER_STORAGE_NONE) continue;
        m_dirty |= std::uint64_t{1} << n;
        std::uint32_t registers = s[n].vertexRegisterCount > s[n].pixelRegisterCount
                                      ? s[n].vertexRegisterCount
                                      : s[n].pixelRegisterCount;
        s[n].dirtyStart = 0;
        // The range is limited to what the larger stage takes: 10 elements with 4 vertex and 6
        // pixel registers gives 6. A single value has element count 0, so its range is empty and
        // the bit alone marks it.
        s[n].dirtyCount = static_cast<std::uint16_t>(
            s[n].elementCount < registers ? s[n].elementCount : registers);
    }
}

}  // namespace mgfx
