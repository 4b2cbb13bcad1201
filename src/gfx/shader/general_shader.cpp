// The general shader's parameter table: checked reading, the own block it builds, defaults.
#include "gfx/shader/general_shader.h"

#include <cmath>
#include <cstring>

#include "gfx/shader/general_shader_table.h"
#include "system/mgfx/allocator.h"

namespace mgfx {

namespace general_shader_detail {

namespace {

// Indexed by the low byte of a type. Kind 0 takes no bytes and a matrix, kind 7, takes 64.
constexpr std::uint32_t kGeneralElementBytes[8] = {0, 4, 8, 12, 16, 4, 4, 64};
constexpr S_ALLOCATION_INFO kGeneralAllocation{6, 0};

// Kinds of 8 and above give 0, which the callers take as no storage and no default. Type 0x104 is
// masked to 4 and gives 16.
std::uint32_t generalElementBytes(std::uint32_t type) {
    const std::uint32_t kind = type & 0xFF;
    return kind < 8 ? kGeneralElementBytes[kind] : 0;
}

bool generalIsIntKind(std::uint32_t type) {
    const std::uint32_t kind = type & 0xFF;
    return kind == SHADER_PARAM_INT || kind == SHADER_PARAM_BOOL;
}

// Copied byte by byte because a default may lie at any offset in the file, so its address need not
// be aligned for a float.
float generalFloatAt(const std::uint8_t* p) {
    float f = 0.0f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

// Truncation toward zero; values an int cannot hold are clamped, NaN gives 0.
std::int32_t generalTruncate(float f) {
    // NaN goes first: it fails both range comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(f)) return 0;
    if (f >= 2147483648.0f) return 0x7FFFFFFF;
    if (f <= -2147483648.0f) return -0x7FFFFFFF - 1;
    return static_cast<std::int32_t>(f);
}

// Writes the default of one added record through the block's setters.
void generalWriteDefault(CShaderParameterBlock* block, std::uint32_t slot,
                         const GeneralParamRecord& r) {
    const std::uint32_t kind = r.type & 0xFF;
    const std::uint32_t element = generalElementBytes(kind);
    const auto type = static_cast<std::int32_t>(kind);
    // Without a default, or with an unknown kind, the slot keeps the value it got when the block
    // was created.
    if (!r.defaults || element == 0) return;
    if (r.count != 0) {
        if (!generalIsIntKind(kind)) {
            block->setValues(slot, type, 0, r.count, r.defaults);
            return;
        }
        // The table holds int and bool defaults as floats, so each element is converted and set on
        // its own. Other kinds are passed on in one call, unconverted.
        for (std::uint32_t e = 0; e < r.count; ++e) {
            const std::int32_t v = generalTruncate(generalFloatAt(r.defaults + 4 * std::size_t{e}));
            block->setValues(slot, type, e, 1, &v);
        }
        return;
    }
    if (kind == SHADER_PARAM_MATRIX) {
        std::uint8_t matrix[64];
        // A single matrix has only one 16-byte row in the table, so 1 2 3 4 becomes all four rows.
        for (int row = 0; row < 4; ++row) std::memcpy(matrix + 16 * row, r.defaults, 16);
        block->setValue(slot, type, matrix);
    } else if (generalIsIntKind(kind)) {
        const std::int32_t v = generalTruncate(generalFloatAt(r.defaults));
        block->setValue(slot, type, &v);
    } else {
        block->setValue(slot, type, r.defaults);
    }
}

}  // namespace

// Zero means the value lives inside the slot: single values except a matrix, and arrays of up to
// four ints or bools. Five ints need 20 bytes. A float array gets storage at any length.
std::size_t storageBytes(std::uint32_t type, std::uint32_t count) {
    const std::uint32_t kind = type & 0xFF;
    if (count == 0) return kind == SHADER_PARAM_MATRIX ? 64 : 0;
    if (generalIsIntKind(kind) && count <= 4) return 0;
    return std::size_t{generalElementBytes(kind)} * count;
}

std::size_t defaultBytes(std::uint32_t type, std::uint32_t count) {
    const std::uint32_t kind = type & 0xFF;
    const std::size_t element = generalElementBytes(kind);
    if (count == 0) return kind == SHADER_PARAM_MATRIX ? 16 : element;
    return element * count;
}

// True with table left at 0 means there is nothing to read, which is not an error. The first 8
// bytes are checked before the version is compared, and 28 bytes before the counts and list
// offsets are read.
bool GeneralTableView::open(const CShaderFile* file) {
    table = 0;
    if (!file) return false;
    data = file->data();
    size = file->sizeA();
    const std::uint64_t at = file->headerWord(172);
    if (at == 0 || !fits(at, 8)) return at == 0;
    if (std::memcmp(data + at + 4, "4000", 4) != 0 && std::memcmp(data + at + 4, "5000", 4) != 0)
        return true;  // another version: no table
    if (!fits(at, 28)) return false;
    table = at;
    parameterCount = word(at + 8);
    textureCount = word(at + 12);
    parameterList = at + word(at + 20);
    textureList = at + word(at + 24);
    // The products are 64-bit: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
    // The offset of an empty list is not checked.
    return (parameterCount == 0 || fits(parameterList, std::uint64_t{parameterCount} * 4)) &&
           (textureCount == 0 || fits(textureList, std::uint64_t{textureCount} * 4));
}

bool GeneralTableView::text(std::uint64_t at) const {
    return at < size && std::memchr(data + at, 0, size - at) != nullptr;
}

bool GeneralTableView::parameter(std::uint32_t i, GeneralParamRecord& out) const {
    if (i >= parameterCount) return false;
    // Record offsets count from the start of the list, while name and default offsets count from
    // the record itself.
    const std::uint64_t at = parameterList + word(parameterList + 4 * std::uint64_t{i});
    if (!fits(at, 36)) return false;
    out.flags = word(at);
    out.type = word(at + 4);
    out.count = word(at + 8) & 0xFFFF;  // the count a descriptor keeps
    const std::uint64_t name = at + word(at + 16);
    if (!text(name)) return false;
    out.name = reinterpret_cast<const char*>(data + name);
    const std::uint32_t def = word(at + 32);
    out.defaults = nullptr;
    if (def != 0) {
        // The size is taken from the masked count, the same one generalWriteDefault later reads
        // with, so its reads stay inside the checked range.
        if (!fits(at + def, defaultBytes(out.type, out.count))) return false;
        out.defaults = data + at + def;
    }
    return true;
}

const std::uint8_t* GeneralTableView::texture(std::uint32_t i) const {
    if (i >= textureCount) return nullptr;
    const std::uint64_t at = textureList + word(textureList + 4 * std::uint64_t{i});
    if (!fits(at, 32) || !text(at + word(at + 28))) return nullptr;
    return data + at;
}

}  // namespace general_shader_detail

// Builds on the first call. One pass checks and measures the records, a single allocation follows,
// then two passes fill descriptors and slots. All three passes must skip the same records in the
// same order, or sizes and slot numbers drift apart.
bool CGeneralShader::isReady() {
    namespace d = general_shader_detail;
    using shader_detail::alignUp;
    if (!m_data) return false;
    if (m_built) return true;
    d::GeneralTableView view;
    if (!view.open(m_data)) return false;
    if (view.table == 0) {
        m_built = true;
        return true;
    }

    // Records to add and their storage; every record and texture entry must lie in part A.
    std::uint32_t added = 0;
    std::size_t storage = 0;
    const SShaderParamTable* parent = m_ownBlock ? m_ownBlock->m_table : nullptr;
    const std::uint32_t base = m_ownBlock ? m_ownBlock->m_slotCount : 0;
    for (std::uint32_t i = 0; i < view.parameterCount; ++i) {
        d::GeneralParamRecord r;
        // Checked before the skip test, so a bad record fails the creation even when it would not
        // be added.
        if (!view.parameter(i, r)) return false;
        if ((r.flags & 8) || findShaderParameterIndex(parent, r.name) >= 0) continue;
        // Tested before counting: with base 2, the 62nd added record takes slot 63 and the next
        // one is refused.
        if (base + added >= kMaxShaderParamSlots) return false;  // past the block's 64 slots
        ++added;
        storage += alignUp(d::storageBytes(r.type, r.count));
    }
    std::uint32_t stageEnd = 0;
    for (std::uint32_t i = 0; i < view.textureCount; ++i) {
        const std::uint8_t* entry = view.texture(i);
        if (!entry) return false;
        const auto stage = static_cast<std::int32_t>(d::generalWord(entry + 24));
        if (stage >= 0 && stage < 16 && static_cast<std::uint32_t>(stage) >= stageEnd)
            stageEnd = static_cast<std::uint32_t>(stage) + 1;
    }

    m_addedTable = {parent, base, added, nullptr};
    const std::size_t textureBytes = std::size_t{view.textureCount} * 2 * sizeof(void*);
    const std::size_t descBytes = alignUp(std::size_t{added} * sizeof(SShaderParamDesc));
    const std::size_t blockBytes = alignUp(sizeof(CShaderParameterBlock) +
                                           std::size_t{base + added} * sizeof(SShaderParamSlot));
    // The memory holds descriptors, block, value storage and texture arrays, in that order. With
    // no record to add, only the arrays are needed and the present own block stays.
    std::size_t total = 0;
    if (added != 0)
        total = descBytes + blockBytes + storage + textureBytes;
    else if (view.textureCount != 0)
        total = alignUp(textureBytes);
    if (total != 0 && !m_allocator) return false;
    auto* memory = static_cast<std::uint8_t*>(
        total ? m_allocator->allocateAligned(total, 16, &d::kGeneralAllocation) : nullptr);
    if (total != 0 && !memory) return false;

    if (added != 0) {
        auto* desc = reinterpret_cast<SShaderParamDesc*>(memory);
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < view.parameterCount; ++i) {
            d::GeneralParamRecord r;
            // The result can be ignored because the first pass already accepted every record of
            // the same data.
            view.parameter(i, r);
            if ((r.flags & 8) || findShaderParameterIndex(parent, r.name) >= 0) continue;
            // Bits 1 and 2 exclude a stage: flags 0 gives vertex and pixel, 1 gives pixel only, 2
            // gives vertex only.
            const auto flags = static_cast<std::uint8_t>(((r.flags & 1) ? 0 : SHADER_PARAM_VERTEX) |
                                                         ((r.flags & 2) ? 0 : SHADER_PARAM_PIXEL));
            // The name still points into the file's data, which must therefore outlive this table.
            desc[k++] = {r.name, flags, static_cast<std::uint8_t>(r.type & 0xFF),
                         static_cast<std::uint16_t>(r.count)};
        }
        m_addedTable.params = desc;
        CShaderParameterBlock* block =
            CShaderParameterBlock::createAt(memory + descBytes, &m_addedTable);
        if (!block) {
            // The block failed, so the table is cleared along with the memory its descriptors were
            // in.
            m_allocator->free(memory);
            m_addedTable = {nullptr, 0, 0, nullptr};
            return false;
        }
        m_ownBlock = block;
        std::uint8_t* piece = memory + descBytes + blockBytes;
        k = 0;
        for (std::uint32_t i = 0; i < view.parameterCount; ++i) {
            d::GeneralParamRecord r;
            view.parameter(i, r);
            if ((r.flags & 8) || findShaderParameterIndex(parent, r.name) >= 0) continue;
            const std::uint32_t slot = base + k++;
            const std::size_t need = d::storageBytes(r.type, r.count);
            if (need != 0) {
                // Storage must be bound before the default is written, since array and matrix
                // values go there.
                block->setDataPointerAlt(slot, piece, static_cast<std::int32_t>(need));
                piece += alignUp(need);
            }
            d::generalWriteDefault(block, slot, r);
        }
    }
    if (memory) {
        std::uint8_t* arrays = memory + (added != 0 ? descBytes + blockBytes + storage : 0);
        m_textureResources = reinterpret_cast<CResource**>(arrays);
        m_textureValues =
            reinterpret_cast<const S_DX9_GD_TEXTURE**>(arrays + view.textureCount * sizeof(void*));
        for (std::uint32_t i = 0; i < view.textureCount; ++i) {
            m_textureResources[i] = nullptr;
            m_textureValues[i] = nullptr;
        }
    }
    m_memory = memory;
    m_table = view.data + view.table;
    // Without arrays the count stays 0, so loops and getters see no entries.
    m_textureCount = m_textureResources ? view.textureCount : 0;
    m_fixedStageEnd = stageEnd;
    m_built = true;
    return true;
}

}  // namespace mgfx
